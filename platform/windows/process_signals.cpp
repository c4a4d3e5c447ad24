// Windows passes a process no signal mask or dispositions. What it does
// pass on is the parent's error mode: korvil asks that a drive without its
// medium, or a file that cannot be read, be reported to it as a failure
// instead of a system box that waits for someone to answer it.

#include "platform/process_signals.h"

#include <windows.h>

void prepareProcessSignals() { SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX); }
