// Windows passes a process no signal mask or dispositions, its standard
// handles are its own, and its boxes go to the one desktop it runs on. What
// it does pass on is the parent's error mode: korvil asks that a drive
// without its medium, or a file that cannot be read, be reported to it as a
// failure instead of a system box that waits for someone to answer it.

#include <windows.h>

#include "platform/system.h"

void systemPrepareProcessStart(int, char**) { SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX); }
