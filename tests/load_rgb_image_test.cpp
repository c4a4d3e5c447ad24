// Loading bitmap files of every encoding the viewer reads, and every way a
// load can fail.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "tests/support/load_fixture.h"

namespace {

using Rows = PixelRows;

// 24-bit rows where pixel (x, y) has a colour of its own.
Rows distinctColorRows(int width, int height) {
    Rows rows;
    for (int y = 0; y < height; ++y) {
        std::vector<uint32_t> row;
        // The product binds before the xor, so each colour is (0x010203 * n) ^ 0x804020 with n
        // counting pixels from 1; for n = 1 that is 0x814223, and small n give distinct values
        // within 24 bits.
        for (int x = 0; x < width; ++x) row.push_back(0x010203u * (y * width + x + 1) ^ 0x804020u);
        rows.push_back(row);
    }
    return rows;
}

std::vector<uint32_t> flatten(const Rows& rows) {
    std::vector<uint32_t> all;
    // Rows are appended in the order given, so bottom-first rows give the bottom-first colour
    // order a load reports.
    for (const std::vector<uint32_t>& row : rows) all.insert(all.end(), row.begin(), row.end());
    return all;
}

using LoadRgbImage = LoaderTest;

struct EncodingCase {
    const char* name;
    DibContents dib;
    std::vector<uint32_t> expected;  // 0xRRGGBB, bottom row first
};

// One row of `values`; `tables` are the masks of a BI_BITFIELDS (3) picture,
// else its colour table.
EncodingCase encodingCase(const char* name, int32_t width, uint16_t bitCount, uint32_t compression,
                          std::vector<uint32_t> tables, std::vector<uint32_t> values, std::vector<uint32_t> expected,
                          uint32_t colorsUsed = 0) {
    // A compression of 3 makes `tables` the three masks; any other value makes them the colour
    // table, with `colorsUsed` as the header's count.
    return {name,
            compression == 3 ? bitfieldsPicture(width, 1, bitCount, {values}, tables)
                             : uncompressedPicture(width, 1, bitCount, {values}, tables, colorsUsed),
            expected};
}

TEST_F(LoadRgbImage, ConvertsEachEncodingToExactColors) {
    const uint32_t a = 0x102030, b = 0xA0B0C0, c = 0x0F1E2D, d = 0xFFEEDD;
    // Direct and masked fields are scaled to 0..255 with rounding: 5-bit 16 becomes 16 * 255 / 31
    // = 131.6, so 0x84; 6-bit 1 becomes 4; a 10-bit 512 becomes 127.6, so 0x80. Indexes past the
    // table's count, like 200 or 5, give black, and an empty mask gives 0.
    const EncodingCase cases[] = {
        encodingCase("1-bit", 9, 1, 0, {a, b}, {1, 0, 1, 1, 0, 0, 1, 0, 1}, {b, a, b, b, a, a, b, a, b}),
        encodingCase("2-bit", 5, 2, 0, {a, b, c, d}, {3, 2, 1, 0, 3}, {d, c, b, a, d}, 4),
        encodingCase("2-bit, biClrUsed 0 carries 4 entries", 5, 2, 0, {a, b, c, d}, {3, 2, 1, 0, 3}, {d, c, b, a, d}),
        encodingCase("4-bit, entries past biClrUsed are black", 3, 4, 0, {a, b, c}, {2, 5, 0}, {c, 0, a}, 3),
        encodingCase("8-bit", 4, 8, 0, {a, b}, {1, 0, 1, 200}, {b, a, b, 0}, 2),
        encodingCase("16-bit 5-5-5", 4, 16, 0, {}, {0x7FFF, 0x7C00, 0x0001, 0x0210},
                     {0xFFFFFF, 0xFF0000, 0x000008, 0x008484}),
        encodingCase("16-bit 5-6-5 masks", 3, 16, 3, {0xF800, 0x07E0, 0x001F}, {0xF800, 0x0020, 0xFFFF},
                     {0xFF0000, 0x000400, 0xFFFFFF}),
        encodingCase("16-bit 2-3-1 masks", 3, 16, 3, {0x30, 0x0E, 0x01}, {0x3F, 0x10, 0x02},
                     {0xFFFFFF, 0x550000, 0x002400}),
        // The next pixel's bytes lie above a 16-bit pixel: none of them count.
        encodingCase("16-bit, a mask above the pixel's 16 bits", 3, 16, 3, {0xFF0000, 0x07E0, 0x001F},
                     {0xFFFF, 0xFFFF, 0xFFFF}, {0x00FFFF, 0x00FFFF, 0x00FFFF}),
        encodingCase("24-bit", 2, 24, 0, {}, {0x123456, 0xFEDCBA}, {0x123456, 0xFEDCBA}),
        encodingCase("32-bit, top byte ignored", 2, 32, 0, {}, {0xAABBCCDD, 0x00010203}, {0xBBCCDD, 0x010203}),
        encodingCase("32-bit 10-10-10 masks", 2, 32, 3, {0x3FF00000, 0x000FFC00, 0x000003FF}, {0x3FFFFC01, 0x20080200},
                     {0xFFFF00, 0x808080}),
        encodingCase("32-bit masks, a 32-bit field and an empty one", 2, 32, 3, {0xFFFFFFFF, 0, 0},
                     {0x80000000, 0xFFFFFFFF}, {0x800000, 0xFF0000}),
    };
    for (const EncodingCase& c : cases) {
        LoadOutcome outcome = load(buildBmp(c.dib));
        ASSERT_TRUE(outcome.loaded) << c.name;
        EXPECT_EQ(outcome.colors, c.expected) << c.name;
        EXPECT_TRUE(outcome.texts.empty()) << c.name;
    }
}

TEST_F(LoadRgbImage, ReadsEveryFieldWidthOntoTheFullRange) {
    for (int bits = 1; bits <= 16; ++bits) {
        // Each pass puts the field in the low `bits` bits of a 32-bit pixel, with a red mask only,
        // so green and blue read as 0.
        uint32_t largest = (1u << bits) - 1;
        LoadOutcome outcome = load(buildBmp(bitfieldsPicture(3, 1, 32, {{largest, largest / 2, 0}}, {largest, 0, 0})));
        ASSERT_TRUE(outcome.loaded);
        // Rounded scaling done in integers, (v * 255 / largest + 1/2) floored: for 4 bits, v = 7
        // gives (3570 + 15) / 30 = 119; for 1 bit, v = 0 gives 0.
        uint32_t half = (largest / 2 * 510 + largest) / (2 * largest);
        EXPECT_EQ(outcome.colors, (std::vector<uint32_t>{0xFF0000, half << 16, 0})) << bits << " bits";
    }
}

TEST_F(LoadRgbImage, TakesThePixelsAfterTheTablesWithoutAFileHeader) {
    DibContents indexed = uncompressedPicture(3, 2, 8, {{0, 1, 2}, {2, 1, 0}}, {0x111111, 0x222222, 0x333333}, 3);
    DibContents direct = uncompressedPicture(2, 1, 24, {{0xABCDEF, 0x010203}});
    DibContents masked = bitfieldsPicture(1, 1, 16, {{0x0F00}}, {0x0F00, 0x00F0, 0x000F});
    for (DibContents* dib : {&indexed, &direct, &masked}) {
        LoadOutcome withHeader = load(buildBmp(*dib));
        // The same picture is loaded twice, the second time with no file header, so the pixels
        // must be found right after the info header and its tables.
        dib->withFileHeader = false;
        LoadOutcome without = load(buildBmp(*dib));
        ASSERT_TRUE(without.loaded);
        EXPECT_EQ(without.colors, withHeader.colors);
    }
    // Row {0, 1, 2} is stored first and so is the bottom row, which comes first in the colours.
    EXPECT_EQ(load(buildBmp(indexed)).colors,
              (std::vector<uint32_t>{0x111111, 0x222222, 0x333333, 0x333333, 0x222222, 0x111111}));
}

TEST_F(LoadRgbImage, TakesThePixelsAtTheirOffsetWithAFileHeader) {
    Bytes bytes = buildBmp(uncompressedPicture(1, 1, 24, {{0x445566}}));
    // Six filler bytes between headers and pixels, with the offset moved past them: reading from
    // the headers' end would take the 9s as pixel bytes.
    bytes.insert(bytes.begin() + headersEnd, {9, 9, 9, 9, 9, 9});
    bytes = withField(bytes, pixelOffsetField, headersEnd + 6);
    EXPECT_EQ(load(bytes).colors, std::vector<uint32_t>{0x445566});
}

TEST_F(LoadRgbImage, ShowsATopDownPictureUprightWithAPositiveHeight) {
    Rows rows = distinctColorRows(3, 4);  // bottom row first
    // A height of -4 stores the top row first, so the rows are passed reversed; the outcome must
    // come back bottom first with a height of 4.
    LoadOutcome outcome = load(buildBmp(uncompressedPicture(3, -4, 24, Rows(rows.rbegin(), rows.rend()))));
    ASSERT_TRUE(outcome.loaded);
    EXPECT_EQ(outcome.height, 4);
    EXPECT_EQ(outcome.colors, flatten(rows));

    DibContents indexed = uncompressedPicture(2, -2, 1, {{1, 0}, {0, 0}}, {0x000000, 0xFFFFFF});
    // With height -2 the stored row {1, 0} is the top, so it comes last: black, black, then white,
    // black.
    EXPECT_EQ(load(buildBmp(indexed)).colors, (std::vector<uint32_t>{0, 0, 0xFFFFFF, 0}));
}

struct FailureCase {
    const char* name;
    Bytes bytes;
    const char* text;
};

// Unknown-format cases fail while the headers are read; conversion cases fail on table, pixels or
// fields; memory cases on a picture too big to hold.
TEST_F(LoadRgbImage, ReportsEachFailureWithItsOneText) {
    const char* unknown = promised::unknownFormatText;
    const char* conversion = promised::conversionErrorText;
    const char* memory = promised::outOfMemoryText;
    // The pictures the cases change, each of which loads as it is: so that
    // every case fails for its own change alone. `roomy` holds pixel bytes
    // enough for 64 bits a pixel: two rows of 32 bytes, where 24 bits take
    // two of 12.
    const DibContents indexed = uncompressedPicture(4, 2, 8, {{0, 1, 2, 3}, {3, 2, 1, 0}}, {1, 2, 3, 4}, 4);
    const Bytes good = buildBmp(uncompressedPicture(4, 2, 24, distinctColorRows(4, 2)));
    Bytes roomy = good;
    // Four pixels at 64 bits take 32 bytes a row, against 12 at 24 bits, so 40 more bytes keep the
    // bit-count cases from failing for short pixels instead.
    roomy.resize(good.size() + 2 * 32 - 2 * 12);
    const DibContents scatteredBase = bitfieldsPicture(1, 1, 16, {{0}}, {0xF000, 0x00F0, 0x0F00});
    const DibContents jpegBase = uncompressedPicture(1, 1, 24, {{0}});
    // Every base must load unchanged, so the one edit each case makes is the cause of its failure.
    for (const Bytes& base : {buildBmp(indexed), good, roomy, buildBmp(scatteredBase), buildBmp(jpegBase)}) {
        ASSERT_TRUE(load(base).loaded);
    }
    DibContents bitfields8 = indexed;
    bitfields8.compression = 3;
    bitfields8.masks = {0xE0, 0x1C, 0x03};
    DibContents scattered = scatteredBase;
    scattered.masks[0] = 0xF00F;
    DibContents jpeg = jpegBase;
    // Compression 4, which the case table names as JPEG.
    jpeg.compression = 4;

    // The colour table of 4 entries takes 16 bytes, so cutting at 15 past the headers leaves it
    // one byte short. 20000 x 20000 x 3 bytes is 1.2e9, over 1 GiB; a height of 0x80000000 reads
    // as -2147483648.
    const FailureCase cases[] = {
        {"108-byte header", withField(good, headerSizeField, 108), unknown},
        {"124-byte header", withField(good, headerSizeField, 124), unknown},
        {"header size 0", withField(good, headerSizeField, 0), unknown},
        {"file header alone", truncated(good, fileHeaderBytes), unknown},
        {"file header cut short", truncated(good, 12), unknown},
        {"info header cut short", truncated(good, headersEnd - 1), unknown},
        {"colour table cut short", truncated(buildBmp(indexed), headersEnd + 15), conversion},
        {"pixels cut short", truncated(good, good.size() - 1), conversion},
        {"no pixels at all", truncated(good, headersEnd), conversion},
        {"pixel offset past the end", withField(good, pixelOffsetField, 1000), conversion},
        {"pixel offset far past the end", withField(good, pixelOffsetField, 0xFFFFFFFF), conversion},
        {"negative width", withField(good, widthField, static_cast<uint32_t>(-4)), conversion},
        {"width 0", withField(good, widthField, 0), conversion},
        {"height 0", withField(good, heightField, 0), conversion},
        {"bit count 0", withField16(roomy, bitCountField, 0), conversion},
        {"bit count 64", withField16(roomy, bitCountField, 64), conversion},
        {"masks on an 8-bit picture", buildBmp(bitfields8), conversion},
        {"a mask with a gap", buildBmp(scattered), conversion},
        {"JPEG compression", buildBmp(jpeg), conversion},
        {"24-bit picture over 1 GiB", withField(withField(good, widthField, 20000), heightField, 20000), memory},
        {"largest width and height", withField(withField(good, widthField, 0x7FFFFFFF), heightField, 0x7FFFFFFF),
         memory},
        {"largest top-down height", withField(good, heightField, 0x80000000), memory},
    };
    for (const FailureCase& c : cases) {
        LoadOutcome outcome = load(c.bytes);
        EXPECT_FALSE(outcome.loaded) << c.name;
        // Each failure reports exactly one text, the one its case names.
        EXPECT_EQ(outcome.texts, std::vector<std::string>{c.text}) << c.name;
    }
}

TEST_F(LoadRgbImage, ReportsAFileThatCannotBeOpenedWithItsName) {
    LoadOutcome missing = loadFile();
    EXPECT_FALSE(missing.loaded);
    EXPECT_EQ(missing.texts, std::vector<std::string>{promised::openFailureTextFor(path)});

    // A load of no bytes at all reports the same text as a file that cannot be opened.
    LoadOutcome empty = load({});
    EXPECT_EQ(empty.texts, std::vector<std::string>{promised::openFailureTextFor(path)});

    // With the directory in front, the name makes the open-failure text longer than 255
    // characters.
    std::string longName = directory + "/" + std::string(250, 'n') + ".BMP";
    shownTexts().clear();
    EXPECT_EQ(loadRgbImage(longName.c_str()), nullptr);
    ASSERT_EQ(shownTexts().size(), 1u);
    // The text shown is the full one cut to its first 255 characters.
    EXPECT_EQ(shownTexts()[0].text, promised::openFailureTextFor(longName).substr(0, 255));
}

// Whatever errno the caller left behind, a load opens its file once and
// leaves nothing of it open.
TEST_F(LoadRgbImage, LoadsAlikeWhateverErrnoTheCallerLeft) {
    ASSERT_TRUE(writeBytes(path, buildBmp(uncompressedPicture(2, 1, 24, {{0x102030, 0x405060}}))));
    const int filesBefore = countOpenFiles();
    for (int left : {0, ENOENT, EINTR, EAGAIN, EBADF}) {
        // errno is set before each load, so a load must not depend on what a caller left in it.
        errno = left;
        RgbImage* image = loadRgbImage(path.c_str());
        ASSERT_NE(image, nullptr) << strerror(left);
        EXPECT_EQ(pixelColors(image), (std::vector<uint32_t>{0x102030, 0x405060})) << strerror(left);
        // The image and its pixels are released with free, one after the other, the caller owning
        // both.
        free(image->pixels);
        free(image);
        // The count taken before the first load must hold after each, so no descriptor stays open.
        EXPECT_EQ(countOpenFiles(), filesBefore) << strerror(left);
    }
}

// Reads that come back short, as from a FUSE or network file, one byte or a
// few at a time: the headers and the colour table arrive whole, in order.
TEST_F(LoadRgbImage, LoadsAlikeWhenReadsComeBackShort) {
    const uint32_t a = 0x102030, b = 0xA0B0C0, c = 0x0F1E2D;
    ASSERT_TRUE(writeBytes(path, buildBmp(uncompressedPicture(3, 2, 4, {{2, 1, 0}, {0, 2, 1}}, {a, b, c}, 3))));
    for (size_t largest : {1, 5, 64}) {
        // Each read returns at most `largest` bytes; at 1, even the 14-byte file header arrives
        // byte by byte.
        largestFileRead = largest;
        LoadOutcome outcome = loadFile();
        // Set back to 0 before the checks and the next turn.
        largestFileRead = 0;
        EXPECT_TRUE(outcome.texts.empty()) << largest << " bytes a read";
        // Rows {2, 1, 0} and {0, 2, 1} through the table {a, b, c} give c, b, a, then a, c, b.
        EXPECT_EQ(outcome.colors, (std::vector<uint32_t>{c, b, a, a, c, b})) << largest << " bytes a read";
    }
}

TEST_F(LoadRgbImage, ShowsNothingWhilePopupsAreOff) {
    // With popups off, neither a missing file nor a header size of 124 may show any text, though
    // both fail.
    errorPopupsEnabled = 0;
    EXPECT_FALSE(loadFile().loaded);
    LoadOutcome unknown = load(withField(buildBmp(uncompressedPicture(1, 1, 24, {{0}})), headerSizeField, 124));
    EXPECT_FALSE(unknown.loaded);
    EXPECT_TRUE(unknown.texts.empty());
    EXPECT_TRUE(shownTexts().empty());
}

}  // namespace
