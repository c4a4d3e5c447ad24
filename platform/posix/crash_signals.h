// The signals whose default action ends korvil after a crash, which the
// crash report takes (platform/crash_report.h).
#pragma once

#include <signal.h>

#include <cstddef>

// They, in the order of the causes the crash report names for them.
constexpr int crashSignals[] = {SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL};
constexpr size_t crashSignalCount = sizeof crashSignals / sizeof crashSignals[0];

// Puts each of them back to its default action: in a process korvil forks
// (the message box's), whose crash is not korvil's, and which says nothing
// of its own.
void restoreDefaultCrashSignals();
