// Writes the load fuzzer's seed corpus: small bitmap files of every header,
// encoding and failure the loader knows, each preceded by the fuzzer's mode
// byte (0: no acquisition fails; 1 to 15: that acquisition fails).
// Usage: make_seeds FOLDER (which must exist).

#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/test_pictures.h"

namespace {

// The folder given on the command line; main sets it before any seed is written, and each seed's
// path is this folder, a slash and the seed's name.
std::string folder;
// Counts every seed attempted, including those whose write failed, so the total main prints is not
// a count of files that exist.
int written = 0;
// Cleared by any failed write so that main exits with 1, while the remaining seeds are still
// written.
bool allWritten = true;

// Puts the mode byte first and the file's bytes after it, the layout LLVMFuzzerTestOneInput splits
// back into mode and file; the default mode 0 lets every acquisition succeed.
void seed(const std::string& name, const Bytes& file, uint8_t mode = 0) {
    Bytes bytes{mode};
    bytes.insert(bytes.end(), file.begin(), file.end());
    if (!writeBytes(folder + "/" + name, bytes)) {
        fprintf(stderr, "make_seeds: cannot write %s/%s\n", folder.c_str(), name.c_str());
        allWritten = false;
    }
    ++written;
}

// The file, and the same without its file header.
void seedBoth(const std::string& name, DibContents dib) {
    // The same contents are built twice, so each case is seeded with a file header and, under the
    // name with -headerless added, without one.
    dib.withFileHeader = true;
    seed(name, buildBmp(dib));
    dib.withFileHeader = false;
    seed(name + "-headerless", buildBmp(dib));
}

// Rows of `width` pixels where each value differs from its neighbours.
PixelRows patternRows(int width, int height, uint32_t valueCount) {
    PixelRows rows;
    for (int y = 0; y < height; ++y) {
        std::vector<uint32_t> row;
        // Values always stay below valueCount, which must not be 0; with valueCount 2 and y 0, x
        // 0, 1 and 2 give 1, 8 % 2 = 0 and 15 % 2 = 1, so neighbours alternate.
        for (int x = 0; x < width; ++x) row.push_back((uint32_t(x) * 7 + uint32_t(y) * 3 + 1) % valueCount);
        rows.push_back(row);
    }
    return rows;
}

std::vector<uint32_t> grayPalette(int entries) {
    std::vector<uint32_t> palette;
    for (int i = 0; i < entries; ++i)
        palette.push_back(0x010101u * uint32_t(i * 255 / (entries > 1 ? entries - 1 : 1)));
    return palette;
}

// Whole pixels of `bitCount` bits, scattered over all their values.
PixelRows directRows(int width, int height, uint16_t bitCount) {
    // 1u << 32 is undefined for a 32-bit unsigned, so a 32-bit count takes the full mask directly;
    // 24 gives 0xFFFFFF and 16 gives 0xFFFF.
    uint32_t largest = bitCount == 32 ? 0xFFFFFFFFu : (1u << bitCount) - 1;
    PixelRows rows = patternRows(width, height, 1000);
    for (std::vector<uint32_t>& row : rows) {
        // The multiplication wraps modulo 2^32 and scatters the small pattern values over the
        // whole range before the mask cuts them to bitCount bits.
        for (uint32_t& value : row) value = (value * 2654435761u) & largest;
    }
    return rows;
}

DibContents indexed(int width, int height, uint16_t bitCount, int paletteEntries) {
    // The pattern values stay below paletteEntries, so every pixel indexes an entry of the gray
    // palette built with the same count.
    return uncompressedPicture(width, height, bitCount, patternRows(width, height, uint32_t(paletteEntries)),
                               grayPalette(paletteEntries), uint32_t(paletteEntries));
}

// Uncompressed (compression 0) or BI_BITFIELDS (3) with `masks`.
DibContents direct(int width, int height, uint16_t bitCount, uint32_t compression = 0,
                   std::vector<uint32_t> masks = {}) {
    // Masks reach the builder only when compression is 3; any other value builds an uncompressed
    // picture and the masks are dropped.
    PixelRows rows = directRows(width, height, bitCount);
    return compression == 3 ? bitfieldsPicture(width, height, bitCount, rows, masks)
                            : uncompressedPicture(width, height, bitCount, rows);
}

// A 12-byte core header picture; its colour entries are 3 bytes.
DibContents core(int width, int height, uint16_t bitCount) {
    // Any bit count above 8 becomes a 24-bit core picture with no palette.
    if (bitCount > 8) return corePicture(width, height, 24, directRows(width, height, 24));
    // 1 << bitCount gives the table the bit count implies, 2, 16 or 256 entries, and the pattern
    // values cover all of them.
    return corePicture(width, height, bitCount, patternRows(width, height, 1u << bitCount), grayPalette(1 << bitCount));
}

DibContents runLength(int width, int height, uint16_t bitCount, Bytes stream) {
    // The gray palette has 8 entries for 8-bit streams and 16 for any other bit count.
    return runLengthPicture(width, height, bitCount, stream, grayPalette(bitCount == 8 ? 8 : 16));
}

void uncompressedSeeds() {
    seedBoth("1bit", indexed(9, 3, 1, 2));
    seedBoth("2bit", indexed(5, 3, 2, 4));
    seedBoth("4bit", indexed(5, 3, 4, 16));
    seedBoth("8bit", indexed(6, 3, 8, 20));
    // 256 entries with colorsUsed cleared to 0, so the table's length can come only from the bit
    // count.
    DibContents fullTable = indexed(3, 2, 8, 256);
    fullTable.colorsUsed = 0;
    seedBoth("8bit-full-table", fullTable);
    seedBoth("16bit-555", direct(5, 3, 16));
    seedBoth("16bit-565-masks", direct(3, 3, 16, 3, {0xF800, 0x07E0, 0x001F}));
    seedBoth("16bit-444-masks", direct(3, 2, 16, 3, {0x0F00, 0x00F0, 0x000F}));
    seedBoth("24bit", direct(5, 3, 24));
    seedBoth("32bit", direct(3, 3, 32));
    seedBoth("32bit-888-masks", direct(3, 2, 32, 3, {0xFF0000, 0x00FF00, 0x0000FF}));
    seedBoth("32bit-101010-masks", direct(2, 2, 32, 3, {0x3FF00000, 0x000FFC00, 0x000003FF}));
    // Seeded only with a file header: one mask of all ones, one empty and one of a single bit.
    seed("32bit-wide-and-empty-masks", buildBmp(direct(2, 1, 32, 3, {0xFFFFFFFF, 0, 0x1})));

    DibContents topDown24 = direct(3, 3, 24);
    // A negative height marks rows stored top down; the row count is its absolute value, 3 here.
    topDown24.height = -3;
    seedBoth("24bit-top-down", topDown24);
    DibContents topDown1 = indexed(9, 2, 1, 2);
    topDown1.height = -2;
    seed("1bit-top-down", buildBmp(topDown1));
    DibContents topDownMasks = direct(3, 2, 16, 3, {0xF800, 0x07E0, 0x001F});
    topDownMasks.height = -2;
    seed("16bit-masks-top-down", buildBmp(topDownMasks));

    // Colour counts from biClrUsed rather than the bit count.
    DibContents fewColors = indexed(4, 2, 8, 3);
    seed("8bit-3-colors", buildBmp(fewColors));
    DibContents noColors = indexed(4, 2, 8, 2);
    noColors.palette.clear();
    // Both values exceed 16 bits: 65536 keeps 0 in its low 16 bits and 65537 keeps 1, matching the
    // single palette entry given to the second seed.
    noColors.colorsUsed = 65536;
    seed("8bit-colors-used-65536", buildBmp(noColors));
    noColors.colorsUsed = 65537;
    noColors.palette = {0xFF0000};
    seed("8bit-colors-used-65537", buildBmp(noColors));
    DibContents tableOn24 = direct(2, 2, 24);
    // A 24-bit picture takes no colours from its bit count, so only colorsUsed of 2 declares this
    // table ahead of the pixels.
    tableOn24.palette = grayPalette(2);
    tableOn24.colorsUsed = 2;
    seedBoth("24bit-with-table", tableOn24);
    DibContents sized = direct(3, 2, 24);
    // A non-zero sizeImage equal to the byte count of the built pixels.
    sized.sizeImage = uint32_t(sized.pixels.size());
    seed("24bit-size-image", buildBmp(sized));
}

void coreHeaderSeeds() {
    seedBoth("core-1bit", core(9, 3, 1));
    seedBoth("core-4bit", core(5, 3, 4));
    seedBoth("core-8bit", core(4, 2, 8));
    seedBoth("core-24bit", core(3, 3, 24));
    // Widths and heights past 32,767 are unsigned; the pixels are missing.
    DibContents wide = core(1, 1, 1);
    // Only the header field changes; the pixel bytes remain those built for a width of 1, so the
    // file is far too short.
    wide.width = 40000;
    seed("core-1bit-width-40000-truncated", buildBmp(wide));
    DibContents large = core(1, 1, 24);
    large.width = 65535;
    large.height = 65535;
    // Its 24-bit rows are 65535 * 3 = 196605 bytes padded to 196608, times 65535 rows is
    // 12,884,705,280 bytes, past the fuzzer's 1 GiB bound, so the fuzzer hands it to the loader
    // rather than skipping it.
    seed("core-24bit-65535-square", buildBmp(large));
    // Cut 100 bytes past the headers, inside the 256 entries of 3 bytes, 768 bytes, that the
    // colour table of an 8-bit core header needs.
    seed("core-8bit-table-truncated", truncated(buildBmp(core(2, 2, 8)), fileHeaderBytes + coreHeaderBytes + 100));
}

// Run-length streams: runs, and after a 0 byte the escapes 0 (end of line),
// 1 (end of picture), 2 (move right and up) and 3 or more (literal pixels,
// padded to an even byte count).
void runLengthSeeds() {
    const Bytes rle8EveryEscape = {
        0x03, 0x01, 0x00, 0x03, 0x02, 0x03, 0x01, 0x00, 0x02, 0x00, 0x00, 0x00,  // row 0: run, odd literal, run
        0x00, 0x04, 0x01, 0x02, 0x03, 0x04, 0x00, 0x00,                          // row 1: even literal, end of line
        0x00, 0x02, 0x03, 0x01,                                                  // move 3 right, 1 up
        0x05, 0x02, 0x00, 0x01,                                                  // run, end of picture
    };
    seedBoth("rle8-every-escape", runLength(8, 4, 8, rle8EveryEscape));
    DibContents rle8TopDown = runLength(8, 4, 8, rle8EveryEscape);
    rle8TopDown.height = -4;
    seed("rle8-top-down", buildBmp(rle8TopDown));
    DibContents rle8NoSize = runLength(8, 4, 8, rle8EveryEscape);
    // The same stream with sizeImage cleared, so the header gives no length for it.
    rle8NoSize.sizeImage = 0;
    seed("rle8-size-image-0", buildBmp(rle8NoSize));
    // Each of the following seeds breaks one rule of the stream: no end of picture, a run or
    // literal longer than its row, a move beyond the picture, a stream that ends inside an escape,
    // more lines than rows, or no bytes at all.
    seed("rle8-no-end-of-picture", buildBmp(runLength(4, 2, 8, {0x04, 0x01, 0x00, 0x00, 0x04, 0x02})));
    seed("rle8-run-past-row-end", buildBmp(runLength(4, 2, 8, {0x09, 0x01, 0x00, 0x00, 0x00, 0x01})));
    seed("rle8-literal-past-row-end",
         buildBmp(runLength(2, 2, 8, {0x00, 0x05, 0x01, 0x02, 0x03, 0x04, 0x05, 0x00, 0x00, 0x01})));
    seed("rle8-move-past-picture", buildBmp(runLength(4, 2, 8, {0x00, 0x02, 0xFF, 0xFF, 0x02, 0x01, 0x00, 0x01})));
    seed("rle8-literal-cut-short", buildBmp(runLength(8, 2, 8, {0x00, 0x08, 0x01, 0x02, 0x03})));
    seed("rle8-escape-cut-short", buildBmp(runLength(8, 2, 8, {0x02, 0x01, 0x00})));
    seed("rle8-move-cut-short", buildBmp(runLength(8, 2, 8, {0x00, 0x02, 0x01})));
    seed("rle8-lines-past-picture",
         buildBmp(runLength(2, 1, 8, {0x02, 0x01, 0x00, 0x00, 0x02, 0x02, 0x00, 0x00, 0x02, 0x03, 0x00, 0x01})));
    seed("rle8-empty-stream", buildBmp(runLength(2, 2, 8, {})));

    const Bytes rle4EveryEscape = {
        0x04, 0x12, 0x00, 0x03, 0x34, 0x50, 0x01, 0x60, 0x00, 0x00,  // row 0: run, odd literal, run
        0x00, 0x05, 0x12, 0x34, 0x50, 0x00, 0x00, 0x00,              // row 1: literal padded, end of line
        0x00, 0x02, 0x02, 0x01,                                      // move 2 right, 1 up
        0x06, 0x77, 0x00, 0x01,                                      // run, end of picture
    };
    seedBoth("rle4-every-escape", runLength(8, 4, 4, rle4EveryEscape));
    DibContents rle4TopDown = runLength(8, 4, 4, rle4EveryEscape);
    rle4TopDown.height = -4;
    seed("rle4-top-down", buildBmp(rle4TopDown));
    // Five 4-bit pixels fill 20 bits, so each row ends in a byte whose low half is unused.
    seed("rle4-odd-width", buildBmp(runLength(5, 2, 4, {0x05, 0xAB, 0x00, 0x00, 0x00, 0x03, 0x12, 0x30, 0x00, 0x01})));
    seed("rle4-run-past-row-end", buildBmp(runLength(3, 1, 4, {0x07, 0x12, 0x00, 0x01})));
    seed("rle4-literal-cut-short", buildBmp(runLength(8, 1, 4, {0x00, 0x08, 0x12})));
    seed("rle4-move-past-picture", buildBmp(runLength(4, 2, 4, {0x00, 0x02, 0x04, 0x02, 0x01, 0x12, 0x00, 0x01})));

    // Run-length compressions with the other one's bit count, or none.
    DibContents rle8On4 = runLength(8, 4, 8, rle8EveryEscape);
    // Only the bit count changes; compression and stream stay those of the 8-bit stream, so the
    // two disagree.
    rle8On4.bitCount = 4;
    seed("rle8-on-4bit", buildBmp(rle8On4));
    DibContents rle4On8 = runLength(8, 4, 4, rle4EveryEscape);
    rle4On8.bitCount = 8;
    seed("rle4-on-8bit", buildBmp(rle4On8));
    DibContents rle8On24 = runLength(8, 4, 8, rle8EveryEscape);
    rle8On24.bitCount = 24;
    seed("rle8-on-24bit", buildBmp(rle8On24));
    // A large picture from a short stream.
    seed("rle8-large-picture", buildBmp(runLength(500, 500, 8, {0x00, 0x02, 0xFF, 0xFF, 0x04, 0x01, 0x00, 0x01})));
}

void failureSeeds() {
    // Every seed below changes one field of these two small files or cuts them short.
    const Bytes good = buildBmp(direct(4, 2, 24));
    const Bytes goodIndexed = buildBmp(indexed(4, 2, 8, 16));
    seed("empty", {});
    // The cut points fall around the 14-byte file header and the 40-byte info header: 14 ends the
    // first, 54 ends both.
    for (size_t size : {1, 2, 10, 13, 14, 18, 30, 53, 54, 60}) {
        seed("24bit-truncated-" + std::to_string(size), truncated(good, size));
    }
    // Cut 30 bytes past the headers, inside the 16 entries of 4 bytes, 64 bytes, of its colour
    // table.
    seed("8bit-table-truncated", truncated(goodIndexed, headersEnd + 30));
    for (uint32_t headerSize : {0u, 16u, 52u, 56u, 64u, 108u, 124u}) {
        // None of these sizes is 40 or 12, so headerKindOfSize finds no kind for them; the 124
        // zero bytes appended keep a header of up to 124 bytes within the file.
        Bytes bytes = withField(good, headerSizeField, headerSize);
        bytes.resize(bytes.size() + 124, 0);
        seed("header-size-" + std::to_string(headerSize), bytes);
    }
    // Compression codes past 3, the highest any builder here writes.
    for (uint32_t compression : {4u, 5u, 6u, 7u}) {
        seed("compression-" + std::to_string(compression), withField(good, compressionField, compression));
    }
    // Bit counts that none of the builders use.
    for (uint16_t bitCount : {0, 3, 15, 64}) {
        seed("bit-count-" + std::to_string(bitCount), withField16(good, bitCountField, bitCount));
    }
    seed("masks-on-8bit", buildBmp(direct(2, 2, 8, 3, {0xE0, 0x1C, 0x03})));
    // 0xF00F has two separate runs of set bits.
    seed("mask-with-gap", buildBmp(direct(1, 1, 16, 3, {0xF00F, 0x00F0, 0x0F00})));
    // Cut 6 bytes past the headers, inside the 12 bytes the three masks take.
    seed("masks-cut-short", truncated(buildBmp(direct(1, 1, 16, 3, {0xF800, 0x07E0, 0x001F})), headersEnd + 6));
    seed("pixel-offset-past-end", withField(good, pixelOffsetField, 1000));
    seed("pixel-offset-far-past-end", withField(good, pixelOffsetField, 0xFFFFFFFF));
    // An offset equal to the file's size leaves no pixel bytes; 0 points at the file header
    // itself.
    seed("pixel-offset-at-end", withField(good, pixelOffsetField, uint32_t(good.size())));
    seed("pixel-offset-0", withField(good, pixelOffsetField, 0));
    seed("width-0", withField(good, widthField, 0));
    seed("height-0", withField(good, heightField, 0));
    seed("width-negative", withField(good, widthField, uint32_t(-4)));
    // 0x80000000 read as a signed 32-bit value is the smallest one, whose negation does not fit in
    // 32 bits.
    seed("width-smallest", withField(good, widthField, 0x80000000));
    seed("height-smallest", withField(good, heightField, 0x80000000));
    seed("largest-square", withField(withField(good, widthField, 0x7FFFFFFF), heightField, 0x7FFFFFFF));
    seed("largest-square-top-down",
         withField(withField(good, widthField, 0x7FFFFFFF), heightField, uint32_t(-0x7FFFFFFF)));
    // 20000 * 20000 * 3 = 1,200,000,000 bytes, just past the 1 GiB bound of 1,073,741,824, so the
    // fuzzer loads it too.
    seed("over-1-GiB", withField(withField(good, widthField, 20000), heightField, 20000));
    // Three bytes a pixel make 0x55555556 * 3 = 0x100000002, which wraps to 2 in 32 bits.
    seed("size-wraps-32-bits", withField(good, widthField, 0x55555556));
    seed("bit-count-65535-largest",
         withField16(withField(withField(good, widthField, 0x7FFFFFFF), heightField, 0x7FFFFFFF), bitCountField,
                     0xFFFF));
    // 0xFFFF is the largest 16-bit count; 0xFFFFFFFF has the same low 16 bits but is out of 16-bit
    // range.
    seed("colors-used-65535", withField(goodIndexed, colorsUsedField, 0xFFFF));
    seed("colors-used-largest", withField(goodIndexed, colorsUsedField, 0xFFFFFFFF));
}

// The same good picture with each acquisition failing in turn.
void faultSeeds() {
    const Bytes good = buildBmp(indexed(3, 2, 8, 4));
    // Modes 1 to 8 on the same file, each failing the acquisition of that number.
    for (uint8_t acquisition = 1; acquisition <= 8; ++acquisition) {
        seed("fail-acquisition-" + std::to_string(acquisition), good, acquisition);
    }
    // Repeats acquisition 5, the mapping of the pixels, on a run-length file, and 3 on a
    // core-header file.
    seed("fail-acquisition-5-rle8", buildBmp(runLength(4, 2, 8, {0x04, 0x01, 0x00, 0x01})), 5);
    seed("fail-acquisition-3-core", buildBmp(core(2, 2, 1)), 3);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    folder = argv[1];
    uncompressedSeeds();
    coreHeaderSeeds();
    runLengthSeeds();
    failureSeeds();
    faultSeeds();
    printf("make_seeds: %d seeds in %s\n", written, folder.c_str());
    // Exits with 1 if any write failed, even though every seed was attempted.
    return allWritten ? 0 : 1;
}
