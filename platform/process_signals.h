// The process state korvil relies on, put in place as it starts, whatever
// the program that started it left behind.
#pragma once

// On POSIX systems, where a blocked signal mask and ignored signals survive
// exec: unblocks SIGBUS (the page-fault guard's, see page_fault_guard.h) and
// the signals that end korvil while a message box is up (SIGTERM, SIGHUP,
// SIGINT, see message_box.h), and sets SIGCHLD back to its default, so that
// korvil and the box's process can wait for their children. Signals the
// parent chose to ignore (as nohup does SIGHUP) stay ignored. On Windows:
// failures to read a drive come back to korvil, never as a system box.
void prepareProcessSignals();
