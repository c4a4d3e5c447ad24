// What korvil puts in place as it starts on Windows: its error mode adds
// the reports it needs to whatever the parent passed on, and a crash leaves
// its line on standard error.

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>

#include "platform/crash_report.h"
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

void crashWhileDrawing() {
    char program[] = "korvil.exe";
    char* argv[] = {program, nullptr};
    prepareProcessStart(1, argv);
    enterViewerPhase(ViewerPhase::drawing);
    (void)*static_cast<const volatile uint8_t*>(nullptr);
    ExitProcess(0);
}

bool endedByAnAccessViolation(int status) { return static_cast<DWORD>(status) == EXCEPTION_ACCESS_VIOLATION; }

// An exception nothing handles leaves one line on standard error, naming it
// and what korvil was doing, then ends the process as without the line,
// with the exception's code as its status.
TEST(WindowsProcessStart, ACrashLeavesItsLineThenEndsAsWithoutIt) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(crashWhileDrawing(), endedByAnAccessViolation,
                "^korvil: .*EXCEPTION_ACCESS_VIOLATION.* while drawing\\.\\s*$");
}

}  // namespace
