// The signal state korvil relies on, put in place as it starts, whatever the
// program that started it left behind: a blocked signal mask and ignored
// signals survive exec.
#pragma once

// Unblocks SIGBUS (the page-fault guard's, see page_fault_guard.h) and the
// signals that end korvil while a message box is up (SIGTERM, SIGHUP,
// SIGINT, see message_box.h), sets SIGCHLD back to its default, so that
// korvil and the box's process can wait for their children, and ignores
// SIGPIPE, so that writing to a reader-less pipe fails with EPIPE instead of
// ending korvil. Signals the parent chose to ignore (as nohup does SIGHUP)
// stay ignored.
void prepareProcessSignals();
