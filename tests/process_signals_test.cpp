// The signal state korvil puts in place as it starts, from whatever mask and
// dispositions the program that started it left behind, and the line a
// crash leaves on standard error before korvil ends by its signal.

#include "platform/posix/process_signals.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <string>

#include "platform/crash_report.h"
#include "platform/process_start.h"
#include "tests/support/another_program.h"
#include "tests/support/guarded_read.h"

namespace {

TEST(ProcessSignals, UnblocksWhatKorvilReliesOnAndKeepsWhatTheParentIgnored) {
    sigset_t maskBefore;
    sigprocmask(SIG_SETMASK, nullptr, &maskBefore);
    struct sigaction hangUpBefore, childBefore, pipeBefore, fileSizeBefore;
    sigaction(SIGHUP, nullptr, &hangUpBefore);
    sigaction(SIGCHLD, nullptr, &childBefore);
    sigaction(SIGPIPE, nullptr, &pipeBefore);
    sigaction(SIGXFSZ, nullptr, &fileSizeBefore);

    // As a parent may leave them: much blocked, SIGHUP ignored (nohup), and
    // SIGCHLD ignored.
    sigset_t blocked;
    sigemptyset(&blocked);
    for (int signalNumber : {SIGBUS, SIGTERM, SIGHUP, SIGINT, SIGUSR1, SIGSEGV, SIGABRT, SIGFPE, SIGILL}) {
        sigaddset(&blocked, signalNumber);
    }
    sigprocmask(SIG_BLOCK, &blocked, nullptr);
    signal(SIGHUP, SIG_IGN);
    signal(SIGCHLD, SIG_IGN);
    signal(SIGPIPE, SIG_DFL);
    signal(SIGXFSZ, SIG_DFL);

    prepareProcessSignals();

    sigset_t mask;
    sigprocmask(SIG_SETMASK, nullptr, &mask);
    for (int signalNumber : {SIGBUS, SIGTERM, SIGHUP, SIGINT, SIGSEGV, SIGABRT, SIGFPE, SIGILL}) {
        EXPECT_FALSE(sigismember(&mask, signalNumber)) << strsignal(signalNumber) << " is still blocked";
    }
    EXPECT_TRUE(sigismember(&mask, SIGUSR1)) << "a signal korvil does not rely on was unblocked";
    struct sigaction hangUp, child, brokenPipe, fileSize;
    sigaction(SIGHUP, nullptr, &hangUp);
    sigaction(SIGCHLD, nullptr, &child);
    sigaction(SIGPIPE, nullptr, &brokenPipe);
    sigaction(SIGXFSZ, nullptr, &fileSize);
    EXPECT_EQ(hangUp.sa_handler, SIG_IGN) << "SIGHUP, ignored by the parent, is no longer ignored";
    EXPECT_EQ(child.sa_handler, SIG_DFL) << "SIGCHLD is still ignored";
    EXPECT_EQ(brokenPipe.sa_handler, SIG_IGN) << "a write to a reader-less pipe would end korvil";
    EXPECT_EQ(fileSize.sa_handler, SIG_IGN) << "a write past the file-size limit would end korvil";

    sigaction(SIGHUP, &hangUpBefore, nullptr);
    sigaction(SIGCHLD, &childBefore, nullptr);
    sigaction(SIGPIPE, &pipeBefore, nullptr);
    sigaction(SIGXFSZ, &fileSizeBefore, nullptr);
    sigprocmask(SIG_SETMASK, &maskBefore, nullptr);
}

// Past the file-size limit, a write to standard error fails with EFBIG and
// korvil goes on, as it does for a pipe nobody reads.
[[noreturn]] void writePastTheFileSizeLimit() {
    char name[] = "/tmp/korvil-limit-XXXXXX";
    int file = mkstemp(name);
    unlink(name);
    const struct rlimit none = {0, 0};
    if (file < 0 || setrlimit(RLIMIT_FSIZE, &none) != 0) _exit(2);
    prepareProcessSignals();
    bool refused = write(file, "text", 4) < 0 && errno == EFBIG;
    _exit(refused ? 0 : 1);
}

TEST(ProcessSignals, AWritePastTheFileSizeLimitFailsInsteadOfEndingKorvil) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(writePastTheFileSizeLimit(), ::testing::ExitedWithCode(0), "");
}

// How a crash comes about: a fault the kernel raises, or a signal raised.
enum class Crash { unmappedRead, stackOverflow, raisedIll, abortCall, raisedFpe, sigbusOutsideTheGuard };

// Calls itself, a kilobyte of stack a call, until the stack runs out: the
// call is not the last thing it does, so it cannot become a loop. (The depth
// that ends it is never reached; it keeps the recursion finite as written.)
[[gnu::noinline]] int overflowTheStack(volatile char* caller, size_t depth) {
    volatile char frame[1024];
    frame[0] = caller != nullptr ? caller[0] : 1;
    if (depth == SIZE_MAX) return frame[0];
    return overflowTheStack(frame, depth + 1) + frame[0];
}

struct CrashCase {
    const char* name;
    Crash crash;
    ViewerPhase phase;
    int signalNumber;
    const char* signalName;
    const char* phaseWords;
};

void PrintTo(const CrashCase& c, std::ostream* out) { *out << c.name; }

[[noreturn]] void crashAs(const CrashCase& c) {
    const struct rlimit noCoreDump = {0, 0};
    setrlimit(RLIMIT_CORE, &noCoreDump);
    char program[] = "korvil";
    char* argv[] = {program, nullptr};
    prepareProcessStart(1, argv);
    enterViewerPhase(c.phase);
    switch (c.crash) {
        case Crash::unmappedRead: {
            void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            (void)*static_cast<volatile char*>(page);
            break;
        }
        case Crash::stackOverflow: overflowTheStack(nullptr, 0); break;
        case Crash::raisedIll: raise(SIGILL); break;
        case Crash::abortCall: abort();
        case Crash::raisedFpe: raise(SIGFPE); break;
        case Crash::sigbusOutsideTheGuard: {
            // A guarded read first, which puts the guard's handler in front
            // of the crash report's.
            VanishedPage pages;
            if (!makeVanishedPage(&pages) ||
                readGuarded(pages.bytes, 2 * pages.pageBytes, [&] { (void)*pages.second(); })) {
                _exit(2);
            }
            (void)*pages.second();
            break;
        }
    }
    _exit(3);  // the crash did not end the process
}

class CrashReport : public ::testing::TestWithParam<CrashCase> {};

// One line on standard error, naming the signal and what korvil was doing,
// then the end by that signal, as without the line. (Under user-mode
// emulation, qemu adds a line of its own about the signal after it.)
TEST_P(CrashReport, WritesOneLineThenEndsByTheSameSignal) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const CrashCase& c = GetParam();
    const std::string line =
        std::string("^korvil: [^\n]*") + c.signalName + "[^\n]* while " + c.phaseWords + "[^\n]*\n";
    EXPECT_EXIT(crashAs(c), ::testing::KilledBySignal(c.signalNumber), line);
}

INSTANTIATE_TEST_SUITE_P(
    Crashes, CrashReport,
    ::testing::Values(
        CrashCase{"ReadOfUnmappedMemoryWhileOpeningTheWindow", Crash::unmappedRead, ViewerPhase::openingWindow, SIGSEGV,
                  "SIGSEGV", "opening the window"},
        CrashCase{"StackOverflowWhileDrawing", Crash::stackOverflow, ViewerPhase::drawing, SIGSEGV, "SIGSEGV",
                  "drawing"},
        CrashCase{"RaisedIllWhileDrawing", Crash::raisedIll, ViewerPhase::drawing, SIGILL, "SIGILL", "drawing"},
        CrashCase{"AbortWhileDrawing", Crash::abortCall, ViewerPhase::drawing, SIGABRT, "SIGABRT", "drawing"},
        CrashCase{"RaisedFpeWhileLoading", Crash::raisedFpe, ViewerPhase::loadingPicture, SIGFPE, "SIGFPE",
                  "loading the picture"},
        CrashCase{"SigbusOutsideTheGuardedReadWhileLoading", Crash::sigbusOutsideTheGuard, ViewerPhase::loadingPicture,
                  SIGBUS, "SIGBUS", "loading the picture"}),
    [](const ::testing::TestParamInfo<CrashCase>& info) { return std::string(info.param.name); });

// A page that vanished under a guarded read is still the guard's: the read
// is abandoned, nothing is written, and korvil goes on.
[[noreturn]] void readAVanishedPageUnderTheGuard() {
    char program[] = "korvil";
    char* argv[] = {program, nullptr};
    prepareProcessStart(1, argv);
    VanishedPage pages;
    if (!makeVanishedPage(&pages)) _exit(2);
    bool readToTheEnd = readGuarded(pages.bytes, 2 * pages.pageBytes, [&] { (void)*pages.second(); });
    _exit(readToTheEnd ? 1 : 0);
}

TEST(CrashReport, LeavesTheGuardedReadsFaultsToTheGuard) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(readAVanishedPageUnderTheGuard(), ::testing::ExitedWithCode(0), "^$");
}

}  // namespace
