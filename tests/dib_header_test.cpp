// The colour-count rule and the normalised info header's masks.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "dib/normalized_dib.h"
#include "tests/support/test_pictures.h"

namespace {

struct ColorCountCase {
    uint32_t headerSize;
    uint16_t bitCount;
    uint32_t colorsUsed;
    uint16_t expected;
};

TEST(DibColorCount, FollowsTheBitCountUnlessColorsUsedIsSet) {
    const ColorCountCase cases[] = {
        {40, 1, 0, 2}, {40, 4, 0, 16},  {40, 8, 0, 256}, {40, 16, 0, 0},    {40, 24, 0, 0},    {40, 32, 0, 0},
        {40, 2, 0, 4}, {40, 8, 20, 20}, {40, 24, 5, 5},  {40, 8, 65536, 0}, {40, 8, 65537, 1}, {40, 1, 0x12345, 0x2345},
        {12, 1, 0, 2}, {12, 8, 0, 256}, {12, 24, 0, 0},  {108, 8, 7, 7},
    };
    for (const ColorCountCase& c : cases) {
        Bytes header = c.headerSize == 12
                           ? headersOnly(corePicture(1, 1, c.bitCount, {}))
                           : withField(infoHeaderOnly(c.bitCount, c.colorsUsed), headerSizeInHeader, c.headerSize);
        EXPECT_EQ(dibColorCount(header.data(), header.size()), c.expected)
            << "header " << c.headerSize << ", " << c.bitCount << " bits, biClrUsed " << c.colorsUsed;
    }
}

TEST(DibColorCount, ReadsNothingPastTheBytesGiven) {
    Bytes header = infoHeaderOnly(8, 20);
    EXPECT_EQ(dibColorCount(header.data(), 16), 256);  // biClrUsed lies beyond: from the bit count
    EXPECT_EQ(dibColorCount(header.data(), 0), 0);
}

// Normalises `header` as the load does: the header and its masks, then the
// colour table, which must end with the bytes given.
NormalizedDib* normalize(const Bytes& header, uint16_t colorCount) {
    NormalizedDib* dib = static_cast<NormalizedDib*>(malloc(normalizedDibSize(colorCount)));
    uint64_t tableOffset = normalizeInfoHeader(header.data(), header.size(), colorCount, dib);
    EXPECT_EQ(tableOffset + 4 * colorCount, header.size());
    memcpy(dib->colors, header.data() + tableOffset, 4 * colorCount);
    dib->colorTableLength = colorCount;
    applyDibDefaults(dib, colorCount);
    return dib;
}

TEST(NormalizedDib, CarriesTheMasksOfABitfieldsPicture) {
    Bytes header = headersOnly(bitfieldsPicture(1, 1, 16, {}, {0xF800, 0x07E0, 0x001F}));
    NormalizedDib* dib = normalize(header, 0);
    EXPECT_EQ(dib->colorMasks[0], 0xF800u);
    EXPECT_EQ(dib->colorMasks[1], 0x07E0u);
    EXPECT_EQ(dib->colorMasks[2], 0x001Fu);
    free(dib);
}

TEST(NormalizedDib, ReadsNoFieldOrMaskPastTheBytesGiven) {
    Bytes header = headersOnly(bitfieldsPicture(7, 1, 32, {}, {0xFF0000, 0x00FF00, 0x0000FF}));
    NormalizedDib* dib = static_cast<NormalizedDib*>(malloc(normalizedDibSize(0)));
    // The masks lie past the first 44 bytes: the blue mask reads as 0, and the
    // table would start after all three.
    EXPECT_EQ(normalizeInfoHeader(header.data(), 48, 0, dib), 52u);
    EXPECT_EQ(dib->header.biWidth, 7);
    EXPECT_EQ(dib->colorMasks[1], 0x00FF00u);
    EXPECT_EQ(dib->colorMasks[2], 0u);
    free(dib);
}

}  // namespace
