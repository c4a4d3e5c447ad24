// Windows passes a process no signal mask or dispositions, its standard
// handles are its own, and its boxes go to the one desktop it runs on. What
// it does pass on is the parent's error mode: korvil adds to it that a drive
// without its medium, or a file that cannot be read, be reported to it as a
// failure instead of a system box that waits for someone to answer it, and
// keeps whatever else the parent asked for (no box for a crash, say).

#include <windows.h>

#include "platform/system.h"

void systemPrepareProcessStart(int, char**) {
    SetErrorMode(GetErrorMode() | SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
}
