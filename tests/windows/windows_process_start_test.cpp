// What korvil puts in place as it starts on Windows: its error mode adds
// the reports it needs to whatever the parent passed on.

#include <gtest/gtest.h>
#include <windows.h>

#include "platform/process_start.h"

namespace {

TEST(WindowsProcessStart, AddsToTheErrorModeThatTheParentPassedOn) {
    const UINT before = GetErrorMode();
    const UINT inherited = SEM_NOGPFAULTERRORBOX | SEM_NOALIGNMENTFAULTEXCEPT;
    SetErrorMode(inherited);
    char program[] = "korvil.exe";
    char* argv[] = {program, nullptr};
    prepareProcessStart(1, argv);
    const UINT mode = GetErrorMode();
    SetErrorMode(before);
    EXPECT_EQ(mode, inherited | SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
}

}  // namespace
