// Each acquisition of a load failing in turn: its one text, no picture, and
// nothing left behind.

#include <gtest/gtest.h>

#include <string>

#include "platform/test_seams.h"
#include "tests/support/load_fixture.h"

namespace {

using FaultInjection = LoaderTest;

// Each round sets the countdown so the n-th acquisition of a load fails, in the order listed. It
// expects exactly that acquisition's text, no picture, no leaked file descriptor and no remaining
// mapping of the file.
TEST_F(FaultInjection, EachAcquisitionFailingGivesItsTextAndLeavesNothingBehind) {
    ASSERT_TRUE(
        writeBytes(path, buildBmp(uncompressedPicture(3, 2, 8, {{0, 1, 0}, {1, 1, 0}}, {0x102030, 0x405060}, 2))));

    const std::string openFailure = promised::openFailureTextFor(path);
    const struct {
        const char* acquisition;
        std::string text;
    } acquisitions[] = {
        {"file", openFailure},
        {"bitmap description", promised::outOfMemoryText},
        {"destination header", promised::outOfMemoryText},
        {"24-bit picture", promised::outOfMemoryText},
        {"mapping of the pixels", openFailure},
        {"output pixels", promised::outOfMemoryText},
        {"record", promised::outOfMemoryText},
    };
    // A baseline taken before any load; every round must return to it.
    const int descriptorsBefore = countOpenFiles();
    int number = 1;
    for (const auto& acquisition : acquisitions) {
        // Round 1 fails the file itself, round 7 the record; `number` ends at 8.
        failingAcquisitionCountdown = number++;
        LoadOutcome outcome = loadFile();
        EXPECT_FALSE(outcome.loaded) << acquisition.acquisition;
        EXPECT_EQ(outcome.texts, std::vector<std::string>{acquisition.text}) << acquisition.acquisition;
        EXPECT_EQ(countOpenFiles(), descriptorsBefore) << acquisition.acquisition;
        EXPECT_EQ(countMappingsOf(path), 0) << acquisition.acquisition;
    }

    // With one acquisition more than the load makes, it loads.
    failingAcquisitionCountdown = number;
    // With the countdown at 8, one past the seven acquisitions, none fails.
    LoadOutcome outcome = loadFile();
    // Reset right after the load, so the countdown does not reach later loads.
    failingAcquisitionCountdown = 0;
    EXPECT_TRUE(outcome.loaded);
    // The 3 x 2 indices {0,1,0} and {1,1,0} map through the two-entry palette, row after row, to
    // these six colours.
    EXPECT_EQ(outcome.colors, (std::vector<uint32_t>{0x102030, 0x405060, 0x102030, 0x405060, 0x405060, 0x102030}));
}

}  // namespace
