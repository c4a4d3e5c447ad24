// The page-fault guard on every system: a vanished page of the guarded
// range abandons the read, as often as it happens, and a guard inside
// another takes the faults of its own read while the outer read goes on.

#include <gtest/gtest.h>

#include "platform/page_fault_guard.h"
#include "tests/support/another_program.h"
#include "tests/support/guarded_read.h"

namespace {

class GuardedReads : public ::testing::Test {
   protected:
    void SetUp() override { ASSERT_TRUE(makeVanishedPage(&pages)); }
    void TearDown() override { removeVanishedPage(&pages); }
    size_t size() const { return 2 * pages.pageBytes; }
    VanishedPage pages;
};

TEST_F(GuardedReads, AVanishedPageAbandonsTheReadEachTime) {
    unsigned sum = 0;
    EXPECT_TRUE(readGuarded(pages.bytes, pages.pageBytes, [&] {
        for (size_t i = 0; i < pages.pageBytes; ++i) sum += pages.first()[i];
    }));
    EXPECT_EQ(sum, 0x5au * pages.pageBytes);
    // Each guard is left behind once its read is abandoned, and the next
    // fault finds the next one.
    for (int round = 0; round < 3; ++round) {
        EXPECT_FALSE(pageFaultGuardIsArmed()) << round;
        EXPECT_FALSE(readGuarded(pages.bytes, size(), [&] { (void)*pages.second(); })) << round;
        EXPECT_FALSE(pageFaultGuardIsArmed()) << round;
    }
}

TEST_F(GuardedReads, AnInnerGuardTakesItsReadsFaultsAndTheOuterReadGoesOn) {
    int innerAbandoned = 0;
    bool armedBetween = false;
    // The outer read runs two inner reads that each fault: each inner guard
    // takes its own, the outer one is armed again between and after them,
    // and then takes a fault of its own.
    EXPECT_FALSE(readGuarded(pages.bytes, size(), [&] {
        for (int inner = 0; inner < 2; ++inner) {
            innerAbandoned += !readGuarded(pages.bytes, size(), [&] { (void)*pages.second(); });
            armedBetween = pageFaultGuardIsArmed();
        }
        (void)*pages.second();
        ADD_FAILURE() << "the outer read went on past its fault";
    }));
    EXPECT_EQ(innerAbandoned, 2);
    EXPECT_TRUE(armedBetween);
    EXPECT_FALSE(pageFaultGuardIsArmed());

    // An inner read that ends well leaves the outer one whole.
    bool innerCompleted = false;
    EXPECT_TRUE(readGuarded(pages.bytes, size(), [&] {
        innerCompleted = readGuarded(pages.bytes, pages.pageBytes, [&] { (void)*pages.first(); });
    }));
    EXPECT_TRUE(innerCompleted);
}

}  // namespace
