// The signal state korvil puts in place as it starts, from whatever mask and
// dispositions the program that started it left behind.

#include "platform/linux/process_signals.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <initializer_list>

namespace {

TEST(ProcessSignals, UnblocksWhatKorvilReliesOnAndKeepsWhatTheParentIgnored) {
    sigset_t maskBefore;
    sigprocmask(SIG_SETMASK, nullptr, &maskBefore);
    struct sigaction hangUpBefore, childBefore, pipeBefore;
    sigaction(SIGHUP, nullptr, &hangUpBefore);
    sigaction(SIGCHLD, nullptr, &childBefore);
    sigaction(SIGPIPE, nullptr, &pipeBefore);

    // As a parent may leave them: much blocked, SIGHUP ignored (nohup), and
    // SIGCHLD ignored.
    sigset_t blocked;
    sigemptyset(&blocked);
    for (int signalNumber : {SIGBUS, SIGTERM, SIGHUP, SIGINT, SIGUSR1}) sigaddset(&blocked, signalNumber);
    sigprocmask(SIG_BLOCK, &blocked, nullptr);
    signal(SIGHUP, SIG_IGN);
    signal(SIGCHLD, SIG_IGN);
    signal(SIGPIPE, SIG_DFL);

    prepareProcessSignals();

    sigset_t mask;
    sigprocmask(SIG_SETMASK, nullptr, &mask);
    for (int signalNumber : {SIGBUS, SIGTERM, SIGHUP, SIGINT}) {
        EXPECT_FALSE(sigismember(&mask, signalNumber)) << strsignal(signalNumber) << " is still blocked";
    }
    EXPECT_TRUE(sigismember(&mask, SIGUSR1)) << "a signal korvil does not rely on was unblocked";
    struct sigaction hangUp, child, brokenPipe;
    sigaction(SIGHUP, nullptr, &hangUp);
    sigaction(SIGCHLD, nullptr, &child);
    sigaction(SIGPIPE, nullptr, &brokenPipe);
    EXPECT_EQ(hangUp.sa_handler, SIG_IGN) << "SIGHUP, ignored by the parent, is no longer ignored";
    EXPECT_EQ(child.sa_handler, SIG_DFL) << "SIGCHLD is still ignored";
    EXPECT_EQ(brokenPipe.sa_handler, SIG_IGN) << "a write to a reader-less pipe would end korvil";

    sigaction(SIGHUP, &hangUpBefore, nullptr);
    sigaction(SIGCHLD, &childBefore, nullptr);
    sigaction(SIGPIPE, &pipeBefore, nullptr);
    sigprocmask(SIG_SETMASK, &maskBefore, nullptr);
}

}  // namespace
