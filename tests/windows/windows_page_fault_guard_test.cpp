// The page-fault guard on Windows: a page of the guarded range that can no
// longer be read abandons the read, in the thread that read it, as often as
// it happens; any other fault still ends the process.

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <thread>

#include "platform/page_fault_guard.h"
#include "tests/support/another_program.h"
#include "tests/support/guarded_read.h"

namespace {

// (Reads in one thread, one guard inside another: guarded_reads_test.cpp.)
TEST(WindowsPageFaultGuard, AVanishedPageAbandonsTheReadInAnotherThreadToo) {
    VanishedPage pages;
    ASSERT_TRUE(makeVanishedPage(&pages));
    const size_t size = 2 * pages.pageBytes;
    bool otherCompleted = true;
    std::thread other([&] { otherCompleted = readGuarded(pages.bytes, size, [&] { (void)*pages.second(); }); });
    other.join();
    EXPECT_FALSE(otherCompleted);
    removeVanishedPage(&pages);
}

// An in-page error, as Windows raises it when a page of a mapped file
// cannot be read in (a network file's I/O error): a read of `address`
// failed with STATUS_DEVICE_DATA_ERROR. Wine never raises one (a page gone
// is an access violation there), so it is raised here as Windows would.
void raiseInPageError(const volatile void* address) {
    const ULONG_PTR information[3] = {0, reinterpret_cast<ULONG_PTR>(address), 0xc000009c};
    RaiseException(EXCEPTION_IN_PAGE_ERROR, 0, 3, information);
}

TEST(WindowsPageFaultGuard, AnInPageErrorInTheRangeAbandonsTheRead) {
    VanishedPage pages;
    ASSERT_TRUE(makeVanishedPage(&pages));
    for (int round = 0; round < 2; ++round) {
        bool readOn = false;
        EXPECT_FALSE(readGuarded(pages.bytes, 2 * pages.pageBytes, [&] {
            raiseInPageError(pages.first() + 5);
            readOn = true;
        })) << round;
        EXPECT_FALSE(readOn) << round;
        EXPECT_FALSE(pageFaultGuardIsArmed()) << round;
    }
    removeVanishedPage(&pages);
}

// What a death test's process does.
enum class StrayFault {
    outsideTheRange,
    withNothingGuarded,
    inAnotherThreadWhileGuarded,
    nullRead,
    inPageErrorOutsideTheRange
};

void readStrayly(StrayFault fault) {
    VanishedPage pages;
    makeVanishedPage(&pages);
    switch (fault) {
        case StrayFault::outsideTheRange:
            readGuarded(pages.bytes, pages.pageBytes, [&] { (void)*pages.second(); });
            break;
        case StrayFault::withNothingGuarded: (void)*pages.second(); break;
        case StrayFault::inAnotherThreadWhileGuarded:
            readGuarded(pages.bytes, 2 * pages.pageBytes, [&] {
                std::thread other([&] { (void)*pages.second(); });
                other.join();
            });
            break;
        case StrayFault::inPageErrorOutsideTheRange:
            readGuarded(pages.bytes, pages.pageBytes, [&] { raiseInPageError(pages.second()); });
            break;
        case StrayFault::nullRead:
            readGuarded(pages.bytes, 2 * pages.pageBytes, [] { (void)*static_cast<const volatile uint8_t*>(nullptr); });
            break;
    }
    ExitProcess(0);
}

bool crashed(int status) { return static_cast<DWORD>(status) == EXCEPTION_ACCESS_VIOLATION; }

bool crashedInPage(int status) { return static_cast<DWORD>(status) == EXCEPTION_IN_PAGE_ERROR; }

TEST(WindowsPageFaultGuard, EveryOtherFaultEndsTheProcess) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(readStrayly(StrayFault::outsideTheRange), crashed, "");
    EXPECT_EXIT(readStrayly(StrayFault::withNothingGuarded), crashed, "");
    EXPECT_EXIT(readStrayly(StrayFault::inAnotherThreadWhileGuarded), crashed, "");
    EXPECT_EXIT(readStrayly(StrayFault::nullRead), crashed, "");
    EXPECT_EXIT(readStrayly(StrayFault::inPageErrorOutsideTheRange), crashedInPage, "");
}

}  // namespace
