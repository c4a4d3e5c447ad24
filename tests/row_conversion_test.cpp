// Every uncompressed encoding over every row width from 1 to 40, which takes
// the row converters through both their wide steps and their pixel-by-pixel
// ends, against colours worked out here one pixel at a time; and the rows
// repacked without their padding.

#include <gtest/gtest.h>

#include <memory>

#include "pixels/packed_palette.h"
#include "tests/support/load_fixture.h"

namespace {

// One case of the conversion test: how the file stores its pixels and what colour each stored
// value should give. `masks` are used to work out expected colours even when `compression` is 0,
// and `colorsPresent` is the number of table entries written for indexed encodings.
struct Encoding {
    const char* name;
    uint16_t bitCount;
    uint32_t compression;
    std::vector<uint32_t> masks;  // red, green, blue; also the implied ones
    uint32_t colorsPresent;       // palette entries the file holds
};

// Scales the field `mask` selects to 0..255, rounding to nearest. A zero mask gives 0, and that
// early return also keeps the shift loop from running forever.
uint32_t scaledField(uint32_t pixel, uint32_t mask) {
    if (mask == 0) return 0;
    int shift = 0;
    while (((mask >> shift) & 1) == 0) ++shift;
    uint64_t largest = mask >> shift, value = (pixel & mask) >> shift;
    // Rounds by adding half the divisor. For example, with mask 0x7C00, largest is 31; a field
    // value of 16 gives (16*510+31)/62 = 8191/62 = 132, the nearest integer to 16*255/31 ≈ 131.6.
    return static_cast<uint32_t>((value * 255 * 2 + largest) / (2 * largest));
}

// The table entry for each index comes from a fixed formula kept to 24 bits, so the table written
// to the file and the colours expected here agree without storing the table twice.
uint32_t paletteColor(uint32_t index) { return (index * 0x2F1D0B + 0x405060) & 0xFFFFFF; }

uint32_t expectedColor(const Encoding& encoding, uint32_t value) {
    // An index at or past the entries the file holds is expected as black. The 8-bit case with 200
    // entries draws values up to 255, so it checks this path.
    if (encoding.bitCount <= 8) return value < encoding.colorsPresent ? paletteColor(value) : 0;
    // A 24-bit value is already 0xRRGGBB, because packRows writes its low byte (blue) first.
    if (encoding.bitCount == 24) return value;
    const std::vector<uint32_t>& masks = encoding.masks;
    // A channel whose mask is 0 comes out as 0, as in the "bytes and empty" cases.
    return scaledField(value, masks[0]) << 16 | scaledField(value, masks[1]) << 8 | scaledField(value, masks[2]);
}

using RowConversion = LoaderTest;

// The palette of indexed sources: the colour table's entries, at most 256,
// then black, into a block of exactly 256 entries and nothing past it,
// whether the block stands alone (the address sanitizer guards its end) or
// before a neighbour in a record (a guard word here).
TEST(Palette, FillsExactlyItsTwoHundredAndFiftySixEntries) {
    // Written into the neighbour words before building and checked afterwards, so a write past
    // entry 255 of the record's palette shows up as a changed word.
    constexpr uint32_t guardWord = 0xa5a5a5a5;
    for (uint32_t present : {0u, 2u, 255u, 256u, 300u}) {
        // Room for the header and 300 colour entries, plus one word for the division's rounding
        // down. A vector of 32-bit words gives the cast header suitable alignment.
        std::vector<uint32_t> block((sizeof(NormalizedDib) + 300 * sizeof(RgbQuad)) / 4 + 1);
        NormalizedDib* source = reinterpret_cast<NormalizedDib*>(block.data());
        // A count above 256 (300) checks that only 256 entries are ever filled. Counts of 0 and
        // 255 check the black that fills the rest.
        source->colorTableLength = present;
        for (uint32_t i = 0; i < present; ++i) {
            source->colors[i] = {static_cast<uint8_t>(i), static_cast<uint8_t>(i + 1), static_cast<uint8_t>(i + 2), 0};
        }
        std::unique_ptr<PackedColor[]> alone(new PackedColor[256]);
        struct {
            PackedColor palette[256];
            uint32_t neighbour[4];
        } inRecord;
        for (uint32_t& word : inRecord.neighbour) word = guardWord;
        buildPalette(source, alone.get());
        buildPalette(source, inRecord.palette);
        for (uint32_t i = 0; i < 256; ++i) {
            const PackedColor expected = i < present ? packColor(static_cast<uint8_t>(i), static_cast<uint8_t>(i + 1),
                                                                 static_cast<uint8_t>(i + 2))
                                                     : 0;
            ASSERT_EQ(alone[i], expected) << present << " present, entry " << i;
            ASSERT_EQ(inRecord.palette[i], expected) << present << " present, entry " << i;
        }
        for (uint32_t word : inRecord.neighbour) EXPECT_EQ(word, guardWord) << present << " present";
    }
}

TEST_F(RowConversion, EveryEncodingAtEveryWidthFrom1To40) {
    const Encoding encodings[] = {
        {"1-bit", 1, 0, {}, 2},
        {"2-bit", 2, 0, {}, 3},
        {"4-bit", 4, 0, {}, 11},
        {"8-bit", 8, 0, {}, 200},
        {"16-bit 5-5-5", 16, 0, {0x7C00, 0x03E0, 0x001F}, 0},
        {"16-bit 5-6-5", 16, 3, {0xF800, 0x07E0, 0x001F}, 0},
        {"16-bit bytes and empty", 16, 3, {0xFF00, 0x00FF, 0}, 0},
        {"24-bit", 24, 0, {}, 0},
        {"32-bit", 32, 0, {0xFF0000, 0x00FF00, 0x0000FF}, 0},
        {"32-bit bytes reversed", 32, 3, {0x000000FF, 0x0000FF00, 0x00FF0000}, 0},
        {"32-bit bytes, top and empty", 32, 3, {0xFF000000, 0x000000FF, 0}, 0},
        {"32-bit 10-10-10", 32, 3, {0x3FF00000, 0x000FFC00, 0x000003FF}, 0},
    };
    uint32_t seed = 12345;
    for (const Encoding& encoding : encodings) {
        // A 32-bit count needs 64 bits, since shifting a 32-bit 1 by 32 is undefined.
        const uint64_t valueCount = encoding.bitCount >= 32 ? uint64_t{1} << 32 : uint64_t{1} << encoding.bitCount;
        std::vector<uint32_t> palette;
        for (uint32_t index = 0; index < encoding.colorsPresent; ++index) palette.push_back(paletteColor(index));
        for (int width = 1; width <= 40; ++width) {
            PixelRows rows(2);
            std::vector<uint32_t> expected;
            for (std::vector<uint32_t>& row : rows) {
                for (int x = 0; x < width; ++x) {
                    // A linear congruential step, wrapping modulo 2^32. The seed carries across
                    // encodings and widths, so each case draws different pixels.
                    seed = seed * 1103515245 + 12345;
                    // The xor folds high bits into the low ones before the modulo, which keeps the
                    // value within the encoding's range of values.
                    uint32_t value = static_cast<uint32_t>((seed ^ seed >> 13) % valueCount);
                    row.push_back(value);
                    expected.push_back(expectedColor(encoding, value));
                }
            }
            // Only compression 3 writes masks into the file. The 5-5-5 and 32-bit cases with
            // compression 0 rely on the loader's implied masks, which the Encoding lists only for
            // working out expected colours.
            DibContents dib =
                encoding.compression == 3
                    ? bitfieldsPicture(width, 2, encoding.bitCount, rows, encoding.masks)
                    : uncompressedPicture(width, 2, encoding.bitCount, rows, palette, encoding.colorsPresent);
            LoadOutcome outcome = load(buildBmp(dib));
            ASSERT_TRUE(outcome.loaded) << encoding.name << ", width " << width;
            EXPECT_EQ(outcome.width, width) << encoding.name;
            EXPECT_EQ(outcome.height, 2) << encoding.name;
            ASSERT_EQ(outcome.colors, expected) << encoding.name << ", width " << width;
            // A correct picture is expected to load without any texts.
            EXPECT_TRUE(outcome.texts.empty()) << encoding.name << ", width " << width;
        }
    }
}

}  // namespace
