#include "platform/process_signals.h"

#include <signal.h>

#include <initializer_list>

void prepareProcessSignals() {
    sigset_t relied;
    sigemptyset(&relied);
    for (int signalNumber : {SIGBUS, SIGTERM, SIGHUP, SIGINT}) sigaddset(&relied, signalNumber);
    sigprocmask(SIG_UNBLOCK, &relied, nullptr);
    // A handler does not survive exec: SIGCHLD is at its default or ignored,
    // and ignored, children vanish without a status to wait for.
    struct sigaction byDefault = {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    sigaction(SIGCHLD, &byDefault, nullptr);
}
