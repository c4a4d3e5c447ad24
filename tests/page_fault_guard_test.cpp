// The page-fault guard: each thread's guard takes only the faults of that
// thread's reads inside its range; every other SIGBUS goes on to what was
// there before the guard, in processes of their own where the guard's
// handler is installed over a disposition each case chooses.

#include "platform/page_fault_guard.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include "tests/support/guarded_read.h"

namespace {

// A file of two pages, mapped, whose second page has vanished: the file was
// cut to one page after it was mapped. Reading `second` raises SIGBUS.
struct ShrunkMapping {
    std::string path;
    uint8_t* bytes = nullptr;
    size_t pageBytes = 0;
    const volatile uint8_t* first() const { return bytes; }
    const volatile uint8_t* second() const { return bytes + pageBytes; }
};

bool makeShrunkMapping(ShrunkMapping* mapping, bool shrink) {
    char pattern[] = "/tmp/korvil-guard-XXXXXX";
    int file = mkstemp(pattern);
    if (file < 0) return false;
    mapping->path = pattern;
    mapping->pageBytes = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    std::string pages(2 * mapping->pageBytes, '\x5a');
    bool written = write(file, pages.data(), pages.size()) == static_cast<ssize_t>(pages.size());
    void* bytes = mmap(nullptr, pages.size(), PROT_READ, MAP_SHARED, file, 0);
    bool shrunk = !shrink || ftruncate(file, static_cast<off_t>(mapping->pageBytes)) == 0;
    close(file);
    if (bytes == MAP_FAILED) return false;
    mapping->bytes = static_cast<uint8_t*>(bytes);
    return written && shrunk;
}

void removeShrunkMapping(ShrunkMapping* mapping) {
    if (mapping->bytes != nullptr) munmap(mapping->bytes, 2 * mapping->pageBytes);
    if (!mapping->path.empty()) unlink(mapping->path.c_str());
}

// Makes two threads take their turns in a fixed order: step n waits until
// step n - 1 is done.
struct Turns {
    std::mutex lock;
    std::condition_variable changed;
    int done = 0;
    void waitFor(int step) {
        std::unique_lock<std::mutex> held(lock);
        changed.wait(held, [&] { return done >= step - 1; });
    }
    void finish(int step) {
        std::lock_guard<std::mutex> held(lock);
        done = step;
        changed.notify_all();
    }
};

// Two threads' guarded reads at once, the first to start ending first (the
// other way round from nesting): a fault in one thread resumes
// at that thread's guard, the other reads on undisturbed, and a later fault
// there still resumes at its own guard.
TEST(PageFaultGuard, TwoThreadsArmedAtOnceEachTakeOnlyTheirOwnFaults) {
    ShrunkMapping mappingA, mappingB;
    ASSERT_TRUE(makeShrunkMapping(&mappingA, true));
    ASSERT_TRUE(makeShrunkMapping(&mappingB, false));
    Turns turns;
    bool aResumed = false, bResumed = false;
    unsigned bSum = 0;

    std::thread a([&] {
        turns.waitFor(1);
        aResumed = !readGuarded(mappingA.bytes, 2 * mappingA.pageBytes, [&] {
            turns.finish(1);
            turns.waitFor(3);
            (void)*mappingA.second();  // vanished
        });
        turns.finish(3);
    });
    std::thread b([&] {
        turns.waitFor(2);
        bResumed = !readGuarded(mappingB.bytes, 2 * mappingB.pageBytes, [&] {
            turns.finish(2);
            turns.waitFor(4);
            // Thread A has faulted and left its guard meanwhile; both pages
            // are here.
            unsigned sum = 0;
            for (size_t i = 0; i < 2 * mappingB.pageBytes; ++i) sum += mappingB.first()[i];
            bSum = sum;
            EXPECT_EQ(truncate(mappingB.path.c_str(), 0), 0);
            (void)*mappingB.second();  // vanished now
        });
        turns.finish(4);
    });
    a.join();
    b.join();
    EXPECT_TRUE(aResumed);
    EXPECT_EQ(bSum, 0x5au * 2 * mappingB.pageBytes);
    EXPECT_TRUE(bResumed);
    removeShrunkMapping(&mappingA);
    removeShrunkMapping(&mappingB);
}

// --- Every other SIGBUS, each in a process of its own -----------------------

// What a case's process does after arming, or without arming at all.
enum class Happening {
    faultOutsideArmedRange,      // a vanished page the armed guard does not cover
    faultAfterOverlappingPairs,  // two threads' arm/disarm pairs overlapped, then a fault with none armed
    killWhileArmed,              // kill(getpid(), SIGBUS): SI_USER
    threadKillWhileArmed,        // tgkill to the thread: SI_TKILL
    queuedWithAddressInRange,    // a forged siginfo, SI_QUEUE, whose address lies in the armed range
    queuedAlignmentFault,        // a forged fault's siginfo, BUS_ADRALN, outside the armed range
};

enum class Previous { byDefault, ignored, plainHandler, infoHandler };

// Exit statuses of the case's process.
constexpr int carriedOn = 0;          // the guarded reads went on as if nothing happened
constexpr int resumedAtGuard = 3;     // the guard took the signal
constexpr int plainHandlerRan = 41;   // the previous handler got SIGBUS
constexpr int infoHandlerRan = 42;    // the previous SA_SIGINFO handler got SIGBUS, its code and address
constexpr int infoHandlerWrong = 43;  // ... with other values than sent

const volatile uint8_t* expectedAddress = nullptr;
int expectedCode = 0;

void plainHandler(int signalNumber) { _exit(signalNumber == SIGBUS ? plainHandlerRan : 1); }

void infoHandler(int signalNumber, siginfo_t* info, void*) {
    bool same = signalNumber == SIGBUS && info->si_code == expectedCode &&
                (expectedAddress == nullptr || info->si_addr == expectedAddress);
    _exit(same ? infoHandlerRan : infoHandlerWrong);
}

void setPrevious(Previous previous) {
    struct sigaction action = {};
    sigemptyset(&action.sa_mask);
    switch (previous) {
        case Previous::byDefault: action.sa_handler = SIG_DFL; break;
        case Previous::ignored: action.sa_handler = SIG_IGN; break;
        case Previous::plainHandler: action.sa_handler = plainHandler; break;
        case Previous::infoHandler:
            action.sa_sigaction = infoHandler;
            action.sa_flags = SA_SIGINFO;
            break;
    }
    sigaction(SIGBUS, &action, nullptr);
}

void queueToThisThread(int code, const volatile void* address) {
    siginfo_t info = {};
    info.si_signo = SIGBUS;
    info.si_code = code;
    info.si_addr = const_cast<void*>(address);
    syscall(SYS_rt_tgsigqueueinfo, getpid(), gettid(), SIGBUS, &info);
}

[[noreturn]] void runCase(Previous previous, Happening happening) {
    setPrevious(previous);
    ShrunkMapping guarded, other;
    if (!makeShrunkMapping(&guarded, false) || !makeShrunkMapping(&other, true)) _exit(2);
    unlink(guarded.path.c_str());
    unlink(other.path.c_str());

    if (happening == Happening::faultAfterOverlappingPairs) {
        // Armed in A, armed in B, disarmed in A, disarmed in B.
        Turns turns;
        auto armedInTurn = [&](int armTurn, int disarmTurn) {
            turns.waitFor(armTurn);
            readGuarded(guarded.bytes, 2 * guarded.pageBytes, [&] {
                turns.finish(armTurn);
                turns.waitFor(disarmTurn);
            });
            turns.finish(disarmTurn);
        };
        std::thread a(armedInTurn, 1, 3), b(armedInTurn, 2, 4);
        a.join();
        b.join();
        (void)*other.second();
        _exit(carriedOn);
    }

    unsigned sum = 0;
    bool readToTheEnd = readGuarded(guarded.bytes, 2 * guarded.pageBytes, [&] {
        expectedAddress = nullptr;
        switch (happening) {
            case Happening::faultOutsideArmedRange:
                expectedCode = BUS_ADRERR;
                expectedAddress = other.second();
                (void)*other.second();
                break;
            case Happening::killWhileArmed:
                expectedCode = SI_USER;
                kill(getpid(), SIGBUS);
                break;
            case Happening::threadKillWhileArmed:
                expectedCode = SI_TKILL;
                syscall(SYS_tgkill, getpid(), gettid(), SIGBUS);
                break;
            case Happening::queuedWithAddressInRange:
                expectedCode = SI_QUEUE;
                expectedAddress = guarded.second();
                queueToThisThread(SI_QUEUE, guarded.second());
                break;
            case Happening::queuedAlignmentFault:
                expectedCode = BUS_ADRALN;
                expectedAddress = other.second();
                queueToThisThread(BUS_ADRALN, other.second());
                break;
            case Happening::faultAfterOverlappingPairs: break;
        }
        for (size_t i = 0; i < 2 * guarded.pageBytes; ++i) sum += guarded.first()[i];
    });
    if (!readToTheEnd) _exit(resumedAtGuard);
    _exit(sum == 0x5au * 2 * guarded.pageBytes ? carriedOn : 1);
}

struct PassedOnCase {
    const char* name;
    Previous previous;
    Happening happening;
    bool killedBySigbus;
    int exitStatus;  // when not killed
};

void PrintTo(const PassedOnCase& c, std::ostream* out) { *out << c.name; }

class PassedOn : public ::testing::TestWithParam<PassedOnCase> {};

TEST_P(PassedOn, GoesToTheDispositionThatWasThereBefore) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const PassedOnCase& c = GetParam();
    if (c.killedBySigbus) {
        EXPECT_EXIT(runCase(c.previous, c.happening), ::testing::KilledBySignal(SIGBUS), "");
    } else {
        EXPECT_EXIT(runCase(c.previous, c.happening), ::testing::ExitedWithCode(c.exitStatus), "");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Signals, PassedOn,
    ::testing::Values(
        PassedOnCase{"FaultOutsideTheRangeEndsTheProcess", Previous::byDefault, Happening::faultOutsideArmedRange, true,
                     0},
        PassedOnCase{"FaultWithNoneArmedAfterTwoThreadsOverlappedEndsTheProcess", Previous::byDefault,
                     Happening::faultAfterOverlappingPairs, true, 0},
        PassedOnCase{"KillWhileArmedEndsTheProcess", Previous::byDefault, Happening::killWhileArmed, true, 0},
        PassedOnCase{"ThreadKillWhileArmedEndsTheProcess", Previous::byDefault, Happening::threadKillWhileArmed, true,
                     0},
        PassedOnCase{"ForgedSiginfoInTheRangeEndsTheProcess", Previous::byDefault, Happening::queuedWithAddressInRange,
                     true, 0},
        PassedOnCase{"ForgedSiginfoReachesTheHandlerBefore", Previous::infoHandler, Happening::queuedWithAddressInRange,
                     false, infoHandlerRan},
        PassedOnCase{"KillReachesTheHandlerBefore", Previous::infoHandler, Happening::killWhileArmed, false,
                     infoHandlerRan},
        PassedOnCase{"FaultOutsideTheRangeReachesTheHandlerBefore", Previous::infoHandler,
                     Happening::faultOutsideArmedRange, false, infoHandlerRan},
        PassedOnCase{"FaultOutsideTheRangeReachesThePlainHandlerBefore", Previous::plainHandler,
                     Happening::faultOutsideArmedRange, false, plainHandlerRan},
        PassedOnCase{"KillIgnoredBeforeIsIgnored", Previous::ignored, Happening::killWhileArmed, false, carriedOn},
        PassedOnCase{"FaultOutsideTheRangeEndsTheProcessEvenWhereIgnored", Previous::ignored,
                     Happening::faultOutsideArmedRange, true, 0},
        // Its code that of a fault, nothing tells it from one.
        PassedOnCase{"AlignmentFaultOutsideTheRangeEndsTheProcessEvenWhereIgnored", Previous::ignored,
                     Happening::queuedAlignmentFault, true, 0}),
    [](const ::testing::TestParamInfo<PassedOnCase>& info) { return std::string(info.param.name); });

}  // namespace
