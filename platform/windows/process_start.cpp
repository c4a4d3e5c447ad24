// Windows passes a process no signal mask or dispositions, its standard
// handles are its own, and its boxes go to the one desktop it runs on. What
// it does pass on is the parent's error mode: korvil adds to it that a drive
// without its medium, or a file that cannot be read, be reported to it as a
// failure instead of a system box that waits for someone to answer it, and
// keeps whatever else the parent asked for (no box for a crash, say).
//
// Ctrl-C and Ctrl-Break end korvil.exe as Windows' own default handler
// does, with STATUS_CONTROL_C_EXIT (0xC000013A) as its status: said once
// here, since Wine's default ends a program with 0, as if it had ended well.

#include <windows.h>

#include "platform/system.h"

namespace {

BOOL WINAPI endOnControlC(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
    ExitProcess(STATUS_CONTROL_C_EXIT);
}

}  // namespace

void systemPrepareProcessStart(int, char**) {
    SetErrorMode(GetErrorMode() | SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    SetConsoleCtrlHandler(endOnControlC, TRUE);
}
