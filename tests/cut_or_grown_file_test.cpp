// A file that another program cuts short or grows while it loads, before its
// pixels are mapped, on every system: the conversion error or the picture
// its headers described, and nothing left behind. (Cut while its pixels are
// mapped, and rewritten: changing_file_test.cpp on Linux,
// windows/windows_files_test.cpp on Windows.)

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dib/load_steps.h"
#include "platform/test_seams.h"
#include "tests/support/another_program.h"
#include "tests/support/load_fixture.h"

namespace {

struct SizeChange {
    const char* name;
    LoadStep step;
    uint64_t newSize;
    bool loads;  // false: the conversion error
};

const SizeChange* pendingChange = nullptr;
std::string pendingPath;
bool changed = false;

void resizeFileAtItsStep(LoadStep step) {
    const SizeChange* change = pendingChange;
    if (change == nullptr || step != change->step) return;
    pendingChange = nullptr;
    changed = resizeFileAsAnotherProgram(pendingPath, change->newSize);
}

using CutOrGrownFile = LoaderTest;

TEST_F(CutOrGrownFile, YieldsTheConversionErrorOrThePictureItsHeadersDescribed) {
    // 64 x 64 indices into two colours: a colour table, and 4 KiB of pixels.
    PixelRows indices(64, std::vector<uint32_t>(64));
    for (uint32_t y = 0; y < 64; ++y) {
        for (uint32_t x = 0; x < 64; ++x) indices[y][x] = (x + y) % 2;
    }
    const Bytes picture = buildBmp(uncompressedPicture(64, 64, 8, indices, {0x102030, 0x405060}, 2));
    const SizeChange changes[] = {
        {"cut to nothing once opened", LoadStep::fileObtained, 0, false},
        {"cut inside the headers once opened", LoadStep::fileObtained, 30, false},
        {"cut inside the colour table after the headers", LoadStep::headersCopied, headersEnd + 4, false},
        {"grown to 1 MiB once opened", LoadStep::fileObtained, 1 << 20, true},
    };
    ASSERT_TRUE(writeBytes(path, picture));
    const LoadOutcome unchanged = loadFile();
    ASSERT_TRUE(unchanged.loaded);
    const int filesBefore = countOpenFiles();
    loadStepReached = resizeFileAtItsStep;
    pendingPath = path;
    for (const SizeChange& change : changes) {
        ASSERT_TRUE(writeBytes(path, picture));
        pendingChange = &change;
        changed = false;
        const LoadOutcome outcome = loadFile();
        EXPECT_EQ(pendingChange, nullptr) << change.name << ": the load never reached the step";
        if (!changed) {
            loadStepReached = nullptr;
            GTEST_SKIP() << "no other program can change the file here";
        }
        if (change.loads) {
            EXPECT_TRUE(outcome.texts.empty()) << change.name;
            EXPECT_EQ(outcome.width, unchanged.width) << change.name;
            EXPECT_EQ(outcome.height, unchanged.height) << change.name;
            EXPECT_EQ(outcome.colors, unchanged.colors) << change.name;
        } else {
            EXPECT_FALSE(outcome.loaded) << change.name;
            EXPECT_EQ(outcome.texts, std::vector<std::string>{promised::conversionErrorText}) << change.name;
        }
        EXPECT_EQ(countOpenFiles(), filesBefore) << change.name;
        EXPECT_EQ(countMappingsOf(path), 0) << change.name;
    }
    loadStepReached = nullptr;
}

}  // namespace
