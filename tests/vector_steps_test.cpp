// The x86 vector steps (the 24-bit repack, 32-bit pixels whose channels are
// whole bytes) against the pixel-by-pixel steps that every other machine
// runs: the same bytes for every encoding at every row width from 1 to 70,
// bottom-up and top-down. Elsewhere both loads would take the same steps, so
// it says it is skipped.

#include "pixels/vector_steps.h"

#include <gtest/gtest.h>

#include "tests/support/load_fixture.h"

namespace {

// One pixel layout to compare: bit count, compression (0 for BI_RGB, 3 for BI_BITFIELDS) and the
// red, green and blue masks that follow the header when compression is 3.
struct Encoding {
    const char* name;
    uint16_t bitCount;
    uint32_t compression;
    std::vector<uint32_t> masks;
};

using VectorSteps = LoaderTest;

TEST_F(VectorSteps, GiveTheBytesOfThePixelByPixelSteps) {
    if (!vectorStepsUsable()) {
        GTEST_SKIP() << "no vector steps here: they are built for x86 only and run with SSSE3 only";
    }
    const Encoding encodings[] = {
        {"1-bit", 1, 0, {}},
        {"2-bit", 2, 0, {}},
        {"4-bit", 4, 0, {}},
        {"8-bit", 8, 0, {}},
        {"16-bit 5-5-5", 16, 0, {}},
        {"16-bit 5-6-5", 16, 3, {0xF800, 0x07E0, 0x001F}},
        {"24-bit", 24, 0, {}},
        {"32-bit", 32, 0, {}},
        {"32-bit bytes reversed", 32, 3, {0x000000FF, 0x0000FF00, 0x00FF0000}},
        {"32-bit bytes, top and empty", 32, 3, {0xFF000000, 0x000000FF, 0}},
        {"32-bit bytes, green empty", 32, 3, {0x0000FF00, 0, 0xFF000000}},
        {"32-bit 10-10-10", 32, 3, {0x3FF00000, 0x000FFC00, 0x000003FF}},
    };
    // A fixed seed, so every run builds the same pixel bytes; it carries on across encodings and
    // widths, so each picture's bytes differ.
    uint32_t seed = 2024;
    for (const Encoding& encoding : encodings) {
        for (int width = 1; width <= 70; ++width) {
            // A positive height stores rows bottom-up, a negative one top-down.
            for (int32_t height : {3, -3}) {
                DibContents dib;
                dib.width = width;
                dib.height = height;
                dib.bitCount = encoding.bitCount;
                dib.compression = encoding.compression;
                dib.masks = encoding.masks;
                if (encoding.bitCount <= 8) {
                    // A full palette of 2 to the bit count entries, so every index the random
                    // bytes hold names a colour: index 1 is 0x405060 + 0x2F1D0B = 0x6F6D6B.
                    for (uint32_t index = 0; index < (1u << encoding.bitCount); ++index) {
                        dib.palette.push_back(index * 0x2F1D0B + 0x405060);
                    }
                    dib.colorsUsed = static_cast<uint32_t>(dib.palette.size());
                }
                // Rows are padded to whole 32-bit words: width 3 at 24 bits gives (72 + 31) / 32 *
                // 4 = 12 bytes, and three rows need 36.
                const size_t rowBytes = (static_cast<size_t>(width) * encoding.bitCount + 31) / 32 * 4;
                for (size_t i = 0; i < rowBytes * 3; ++i) {
                    // A linear congruential step; bits 16 to 23 of each new state give one pixel
                    // byte.
                    seed = seed * 1103515245 + 12345;
                    dib.pixels.push_back(static_cast<uint8_t>(seed >> 16));
                }
                const Bytes file = buildBmp(dib);

                // The same file loads once with the vector steps and once without, and they are
                // turned back on so later tests run with them.
                vectorStepsDisabled = false;
                LoadOutcome vector = load(file);
                vectorStepsDisabled = true;
                LoadOutcome byPixel = load(file);
                vectorStepsDisabled = false;
                ASSERT_TRUE(vector.loaded) << encoding.name << ", width " << width << ", height " << height;
                ASSERT_TRUE(byPixel.loaded) << encoding.name << ", width " << width << ", height " << height;
                // Each failure names the encoding, width and height, so the failing picture can be
                // rebuilt from the loops.
                ASSERT_EQ(vector.colors, byPixel.colors)
                    << encoding.name << ", width " << width << ", height " << height;
            }
        }
    }
}

}  // namespace
