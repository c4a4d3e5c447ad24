// Files that declare hostile sizes: dimensions whose products overflow 32 or
// 64 bits, offsets and colour tables past the file's end, colour counts of
// 65,536 and more, empty and negative dimensions. Each is refused with its
// text before anything near its size is allocated (pictures stop at 1 GiB),
// or loads what the file really holds.

#include <gtest/gtest.h>

#include <string>

#include "tests/support/load_fixture.h"

namespace {

const char* const conversion = promised::conversionErrorText;
const char* const memory = promised::outOfMemoryText;

Bytes withSize(Bytes bytes, uint32_t width, uint32_t height) {
    return withField(withField(bytes, widthField, width), heightField, height);
}

// The small pictures whose headers the cases below change: 4 x 2 pixels of
// 24 bits; of 8 bits in two colours; the same colours run-length encoded, a
// run of 4 on each row; and 3 x 2 pixels of 24 bits behind a 12-byte core
// header, declaring `width` x `height`.
const std::vector<uint32_t> twoColors = {0x102030, 0x405060};
const PixelRows twoColorIndices = {{0, 1, 0, 1}, {1, 1, 0, 0}};

Bytes direct24() { return buildBmp(uncompressedPicture(4, 2, 24, {{1, 2, 3, 4}, {5, 6, 7, 8}})); }

DibContents indexed8() { return uncompressedPicture(4, 2, 8, twoColorIndices, twoColors, 2); }

Bytes runLength8() {
    return buildBmp(runLengthPicture(4, 2, 8, {0x04, 0x01, 0x00, 0x00, 0x04, 0x00, 0x00, 0x01}, twoColors));
}

Bytes core24(uint16_t width, uint16_t height) {
    Bytes bytes = buildBmp(corePicture(3, 2, 24, {{1, 2, 3}, {4, 5, 6}}));
    return withField16(withField16(bytes, fileHeaderBytes + coreWidthInHeader, width),
                       fileHeaderBytes + coreHeightInHeader, height);
}

struct HostileCase {
    const char* name;
    Bytes bytes;
    const char* text;  // null: it loads
};

using HostileSizes = LoaderTest;

TEST_F(HostileSizes, AreRefusedWithTheirText) {
    const Bytes good = direct24();
    const Bytes rle = runLength8();
    const Bytes core = core24(3, 2);
    const DibContents oneBit = uncompressedPicture(4, 2, 1, twoColorIndices, twoColors, 2);
    const DibContents masks = bitfieldsPicture(4, 2, 16, {{1, 2, 3, 4}, {5, 6, 7, 8}}, {0xF800, 0x07E0, 0x001F});
    DibContents headerless = indexed8();
    headerless.withFileHeader = false;

    const HostileCase cases[] = {
        // |height| x width x 3 overflowing 32 bits: wrapped, it would be small.
        {"width x 3 wraps 32 bits to 2", withSize(good, 0x55555556, 1), memory},
        {"width x height x 3 wraps 32 bits to 0", withSize(good, 65536, 65536), memory},
        {"largest width and height, 1 bit", withSize(buildBmp(oneBit), 0x7FFFFFFF, 0x7FFFFFFF), memory},
        {"largest width, top-down largest height", withSize(good, 0x7FFFFFFF, static_cast<uint32_t>(-0x7FFFFFFF)),
         memory},
        {"largest width, one row", withSize(good, 0x7FFFFFFF, 1), memory},
        {"one column, largest height", withSize(good, 1, 0x7FFFFFFF), memory},
        // The default image size, width x bits x height, overflows 64 bits.
        {"bit count 65535 and largest dimensions",
         withField16(withSize(good, 0x7FFFFFFF, 0x7FFFFFFF), bitCountField, 0xFFFF), memory},
        {"bit count 65535", withField16(good, bitCountField, 0xFFFF), conversion},
        {"run-length, largest width and height", withSize(rle, 0x7FFFFFFF, 0x7FFFFFFF), memory},
        {"run-length, top-down largest height", withSize(rle, 4, 0x80000001), memory},
        {"core header, largest width and height", core24(65535, 65535), memory},
        // The bound counts the 24-bit picture's rows padded to 4 bytes: rows of
        // 1365 pixels take 4096 bytes, and 262,144 of them exactly 1 GiB, which
        // may be allocated (the file then holds too few pixels).
        {"exactly 1 GiB of padded rows", withSize(good, 1365, 262144), conversion},
        {"one padded row past 1 GiB", withSize(good, 1365, 262145), memory},

        // Empty and negative dimensions.
        {"smallest width", withField(good, widthField, 0x80000000), conversion},
        {"width -1", withField(good, widthField, 0xFFFFFFFF), conversion},
        {"negative width and height", withSize(good, static_cast<uint32_t>(-4), static_cast<uint32_t>(-2)), conversion},
        {"width 0, largest height", withSize(good, 0, 0x7FFFFFFF), conversion},
        {"largest width, height 0", withSize(good, 0x7FFFFFFF, 0), conversion},
        {"run-length, width 0", withField(rle, widthField, 0), conversion},
        {"run-length, height 0", withField(rle, heightField, 0), conversion},
        {"run-length, negative width", withField(rle, widthField, 0xFFFFFFFC), conversion},
        {"core header, width 0", core24(0, 2), conversion},
        {"core header, height 0", core24(3, 0), conversion},

        // Pixel offsets past the end, or with the sign bit set.
        {"pixel offset at the end", withField(good, pixelOffsetField, static_cast<uint32_t>(good.size())), conversion},
        {"pixel offset leaving one byte", withField(good, pixelOffsetField, static_cast<uint32_t>(good.size() - 1)),
         conversion},
        {"pixel offset 2^31", withField(good, pixelOffsetField, 0x80000000), conversion},
        {"run-length, pixel offset at the end", withField(rle, pixelOffsetField, static_cast<uint32_t>(rle.size())),
         conversion},
        {"run-length, pixel offset 2^31", withField(rle, pixelOffsetField, 0x80000000), conversion},
        {"run-length, pixel offset far past the end", withField(rle, pixelOffsetField, 0xFFFFFFFF), conversion},

        // Colour tables and masks past the end.
        {"65,535 colours in a small file", withField(buildBmp(indexed8()), colorsUsedField, 0xFFFF), conversion},
        {"the largest colour count in a small file", withField(buildBmp(indexed8()), colorsUsedField, 0xFFFFFFFF),
         conversion},
        {"65,535 colours on 24 bits", withField(good, colorsUsedField, 0xFFFF), conversion},
        {"65,535 colours without a file header", withField(buildBmp(headerless), colorsUsedInHeader, 0xFFFF),
         conversion},
        {"masks cut short", truncated(buildBmp(masks), headersEnd + 10), conversion},
    };
    for (const HostileCase& c : cases) {
        LoadOutcome outcome = load(c.bytes);
        EXPECT_FALSE(outcome.loaded) << c.name;
        EXPECT_EQ(outcome.texts, std::vector<std::string>{c.text}) << c.name;
    }
}

TEST_F(HostileSizes, PicturesStopAt1GiB) {
    // 24-bit rows of 4 pixels take 12 bytes: 89,478,485 of them fit in 1 GiB.
    // The file holds no such pixels, so a picture that may be allocated
    // fails in the conversion, and one row more is refused before that.
    const Bytes good = direct24();
    EXPECT_EQ(load(withSize(good, 4, 89478485)).texts, std::vector<std::string>{conversion});
    EXPECT_EQ(load(withSize(good, 4, 89478486)).texts, std::vector<std::string>{memory});
    EXPECT_EQ(load(withSize(good, 4, static_cast<uint32_t>(-89478486))).texts, std::vector<std::string>{memory});
}

TEST_F(HostileSizes, ColorCountsOf65536AndMoreCountModulo65536) {
    const uint32_t first = 0x102030;
    DibContents dib = indexed8();  // pixels 0 1 0 1 / 1 1 0 0
    struct {
        const char* name;
        uint32_t colorsUsed;
        std::vector<uint32_t> palette;
        std::vector<uint32_t> expected;
    } cases[] = {
        {"65,536: no entries", 65536, {}, {0, 0, 0, 0, 0, 0, 0, 0}},
        {"65,537: one entry", 65537, {first}, {first, 0, first, 0, 0, 0, first, first}},
        {"the largest multiple of 65,536: no entries", 0xFFFF0000, {}, {0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        dib.colorsUsed = c.colorsUsed;
        dib.palette = c.palette;
        for (bool withFileHeader : {true, false}) {
            // Without a file header the pixels follow the entries present.
            dib.withFileHeader = withFileHeader;
            LoadOutcome outcome = load(buildBmp(dib));
            ASSERT_TRUE(outcome.loaded) << c.name;
            EXPECT_EQ(outcome.colors, c.expected) << c.name << (withFileHeader ? "" : ", no file header");
        }
    }
}

}  // namespace
