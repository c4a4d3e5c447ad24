// Bitmaps with the 12-byte core header and 3-byte colour entries.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "dib/normalized_dib.h"
#include "tests/support/load_fixture.h"

namespace {

// Index i gives ((i × 0x030507) ^ 0x8040C0) masked to 24 bits. For example, i = 0 gives 0x8040C0
// and i = 1 gives 0x8345C7.
std::vector<uint32_t> palette(int count) {
    std::vector<uint32_t> colors;
    for (int i = 0; i < count; ++i) colors.push_back((0x030507u * i ^ 0x8040C0u) & 0xFFFFFF);
    return colors;
}

TEST(CoreHeader, NormalizesIntoTheInfoHeaderWithWidenedEntries) {
    Bytes bytes = headersOnly(corePicture(3, 2, 1, {}, {0x112233, 0x445566}));
    NormalizedDib* normalized = static_cast<NormalizedDib*>(malloc(normalizedDibSize(2)));
    // Filling with 0xAB means the zero compression and zero masks checked below must have been
    // written by normalizeCoreHeader, not left over from the allocation.
    memset(normalized, 0xAB, normalizedDibSize(2));
    // The expected 12 is the core header's length, where the 3-byte colour table begins, as the
    // copy on the next line assumes.
    ASSERT_EQ(normalizeCoreHeader(bytes.data(), bytes.size(), 2, normalized), 12u);
    memcpy(normalized->colors, bytes.data() + coreHeaderBytes, 2 * 3);  // as the load reads the table
    // The entries were copied packed, 3 bytes each. Widening spreads them into 4-byte quads with a
    // zero fourth byte.
    widenColorEntries(normalized, 2, 3);
    // The fields the conversion reads; the others it never looks at.
    const BitmapInfoHeader& header = normalized->header;
    EXPECT_EQ(header.biWidth, 3);
    EXPECT_EQ(header.biHeight, 2);
    EXPECT_EQ(header.biBitCount, 1);
    EXPECT_EQ(header.biCompression, 0u);
    const uint32_t noMasks[3] = {0, 0, 0};
    EXPECT_EQ(memcmp(normalized->colorMasks, noMasks, sizeof noMasks), 0);
    // Each 0xRRGGBB entry lands with blue first, so 0x112233 becomes 33, 22, 11, 0.
    const RgbQuad expected[] = {{0x33, 0x22, 0x11, 0}, {0x66, 0x55, 0x44, 0}};
    EXPECT_EQ(memcmp(normalized->colors, expected, sizeof expected), 0);
    free(normalized);
}

using CoreHeaderLoad = LoaderTest;

TEST_F(CoreHeaderLoad, LoadsEachBitCountWithAndWithoutTheFileHeader) {
    const std::vector<uint32_t> colors16 = palette(16), colors256 = palette(256);
    struct {
        DibContents dib;
        std::vector<uint32_t> expected;
    } cases[] = {
        {corePicture(9, 2, 1, {{1, 0, 1, 1, 0, 0, 1, 0, 1}, {0, 0, 0, 0, 0, 0, 0, 0, 1}}, {0x102030, 0xF0E0D0}),
         {0xF0E0D0, 0x102030, 0xF0E0D0, 0xF0E0D0, 0x102030, 0x102030, 0xF0E0D0, 0x102030, 0xF0E0D0, 0x102030, 0x102030,
          0x102030, 0x102030, 0x102030, 0x102030, 0x102030, 0x102030, 0xF0E0D0}},
        {corePicture(3, 1, 4, {{15, 0, 7}}, colors16), {colors16[15], colors16[0], colors16[7]}},
        {corePicture(5, 1, 8, {{255, 0, 128, 1, 254}}, colors256),
         {colors256[255], colors256[0], colors256[128], colors256[1], colors256[254]}},
        {corePicture(2, 2, 24, {{0x010203, 0xA0B0C0}, {0xFFFFFF, 0x7F0080}}), {0x010203, 0xA0B0C0, 0xFFFFFF, 0x7F0080}},
    };
    // The loop takes `c` by reference because it sets withFileHeader on each case before building
    // the file. Each picture is therefore loaded twice. The 9-pixel 1-bit rows run past one byte,
    // and their first row comes out first in the expected colours.
    for (auto& c : cases) {
        for (bool withFileHeader : {true, false}) {
            c.dib.withFileHeader = withFileHeader;
            LoadOutcome outcome = load(buildBmp(c.dib));
            ASSERT_TRUE(outcome.loaded) << c.dib.bitCount << " bits";
            EXPECT_EQ(outcome.width, c.dib.width);
            EXPECT_EQ(outcome.height, c.dib.height);
            EXPECT_EQ(outcome.colors, c.expected) << c.dib.bitCount << " bits, file header " << withFileHeader;
            EXPECT_TRUE(outcome.texts.empty());
        }
    }
}

// The core header's width field is 16 bits wide. A width of 40000 must come back as 40000, not as
// a negative value.
TEST_F(CoreHeaderLoad, KeepsAWidthAbove32767) {
    std::vector<uint32_t> row(40000, 0);
    row[39999] = 1;
    LoadOutcome outcome = load(buildBmp(corePicture(40000, 1, 1, {row}, {0x000000, 0x00FF00})));
    ASSERT_TRUE(outcome.loaded);
    EXPECT_EQ(outcome.width, 40000);
    // Only the last pixel is index 1. Green there and black just before it show the row was read
    // to its full length, with nothing shifted.
    EXPECT_EQ(outcome.colors[39999], 0x00FF00u);
    EXPECT_EQ(outcome.colors[39998], 0u);
}

TEST_F(CoreHeaderLoad, RefusesAColorTableOrHeaderCutShort) {
    DibContents dib = corePicture(2, 1, 8, {{0, 1}}, palette(256));
    // The cut leaves room for 255 of the table's 256 three-byte entries. The headers are whole, so
    // the failure comes during conversion.
    Bytes cutInTable = truncated(buildBmp(dib), fileHeaderBytes + coreHeaderBytes + 3 * 255);
    EXPECT_EQ(load(cutInTable).texts, std::vector<std::string>{promised::conversionErrorText});

    dib.withFileHeader = false;
    // Without a file header, 11 bytes cannot hold the 12-byte core header. The file is then
    // reported as an unknown format rather than a conversion error.
    Bytes cutInHeader = truncated(buildBmp(dib), coreHeaderBytes - 1);
    EXPECT_EQ(load(cutInHeader).texts, std::vector<std::string>{promised::unknownFormatText});
}

}  // namespace
