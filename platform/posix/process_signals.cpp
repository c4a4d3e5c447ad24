#include "platform/posix/process_signals.h"

#include <signal.h>
#include <unistd.h>

#include <initializer_list>

#include "platform/posix/crash_signals.h"

void setDisposition(int signalNumber, void (*handler)(int)) {
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    sigaction(signalNumber, &action, nullptr);
}

void prepareProcessSignals() {
    sigset_t relied;
    sigemptyset(&relied);
    for (int signalNumber : {SIGTERM, SIGHUP, SIGINT}) sigaddset(&relied, signalNumber);
    for (int signalNumber : crashSignals) sigaddset(&relied, signalNumber);  // SIGBUS among them
    sigprocmask(SIG_UNBLOCK, &relied, nullptr);
    // A handler does not survive exec: SIGCHLD is at its default or ignored,
    // and ignored, children vanish without a status to wait for.
    setDisposition(SIGCHLD, SIG_DFL);
    // A write to a pipe or socket nobody reads any more (standard error,
    // where a text goes when no box can be shown) fails instead of ending
    // korvil.
    setDisposition(SIGPIPE, SIG_IGN);
    // Likewise, a write that would take a file past the size limit (standard
    // error, a file under `ulimit -f`) fails with EFBIG instead of ending
    // korvil.
    setDisposition(SIGXFSZ, SIG_IGN);
}

void endBySignal(int signalNumber) {
    sigset_t raised;
    sigemptyset(&raised);
    sigaddset(&raised, signalNumber);
    sigprocmask(SIG_UNBLOCK, &raised, nullptr);
    raise(signalNumber);  // delivered before it returns, unless dropped
    _exit(128 + signalNumber);
}
