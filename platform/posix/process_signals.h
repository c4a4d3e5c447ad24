// The signal state korvil relies on, put in place as it starts, whatever the
// program that started it left behind: a blocked signal mask and ignored
// signals survive exec.
#pragma once

// Unblocks SIGBUS (the page-fault guard's, see page_fault_guard.h), the
// signals that end korvil while a message box is up (SIGTERM, SIGHUP,
// SIGINT, see message_box.h) and those whose crash line korvil writes
// (SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL, see crash_report.h); sets
// SIGCHLD back to its default, so that korvil and the box's process can
// wait for their children; and ignores SIGPIPE and SIGXFSZ, so that writing
// to a reader-less pipe fails with EPIPE, and to a file past the size limit
// (`ulimit -f`) with EFBIG, instead of ending korvil. Signals the parent
// chose to ignore (as nohup does SIGHUP) stay ignored.
void prepareProcessSignals();

// Sets what `signalNumber` does to `handler` (a function, SIG_DFL or
// SIG_IGN), with no flags and no other signal blocked while it runs.
void setDisposition(int signalNumber, void (*handler)(int));

// From a signal handler, once `signalNumber` is back at its default action:
// unblocks and raises it, so that the process ends by it; should it be
// dropped (as for the first process of a PID namespace), exits with 128 +
// the signal, as a shell reports such an end. Async-signal-safe.
[[noreturn]] void endBySignal(int signalNumber);
