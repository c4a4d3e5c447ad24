// Run-length encoded bitmaps (8- and 4-bit): runs, escapes, clipping, and
// streams that are cut short or hostile.

#include "pixels/rle_decoding.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "dib/normalized_dib.h"
#include "tests/support/load_fixture.h"

namespace {

// Four colours for the indices 0-3; index 0 is not black, so that pixels
// left unwritten show as black. Indices from 4 on have no entry: black too.
const uint32_t A = 0x102030, B = 0xA0B0C0, C = 0x0F1E2D, D = 0xFFEEDD, K = 0;

// A run-length picture of `stream` in the four colours.
DibContents fourColorPicture(int bitCount, int32_t width, int32_t height, const Bytes& stream) {
    DibContents dib = runLengthPicture(width, height, static_cast<uint16_t>(bitCount), stream, {A, B, C, D});
    dib.sizeImage = 1;  // wrong on purpose: the stream is bounded by the file alone
    return dib;
}

struct StreamCase {
    const char* name;
    int bitCount;
    int32_t width;
    int32_t height;
    Bytes stream;
    std::vector<uint32_t> expected;  // 0xRRGGBB, bottom row first
};

// Colours given as spans of (colour, pixel count), bottom row first.
std::vector<uint32_t> spans(std::initializer_list<std::pair<uint32_t, int>> list) {
    std::vector<uint32_t> colors;
    for (const std::pair<uint32_t, int>& span : list) colors.insert(colors.end(), span.second, span.first);
    return colors;
}

// `count` pixels alternating between `first` and `second`, as a 4-bit encoded
// run writes them.
std::vector<uint32_t> alternating(uint32_t first, uint32_t second, int count) {
    std::vector<uint32_t> colors;
    for (int pixel = 0; pixel < count; ++pixel) colors.push_back(pixel % 2 == 0 ? first : second);
    return colors;
}

std::vector<uint32_t> operator+(std::vector<uint32_t> colors, const std::vector<uint32_t>& more) {
    colors.insert(colors.end(), more.begin(), more.end());
    return colors;
}

using RunLengthLoad = LoaderTest;

TEST_F(RunLengthLoad, DecodesEachStreamToExactPixels) {
    // clang-format off
    const StreamCase cases[] = {
        // 8 bits a pixel.
        {"encoded runs, one a row", 8, 4, 2,
         {3, 1, 1, 2, 0, 0, 4, 3, 0, 1}, {B, B, B, C, D, D, D, D}},
        {"absolute run of even length", 8, 4, 1,
         {0, 4, 0, 1, 2, 3, 0, 1}, {A, B, C, D}},
        {"absolute run of odd length skips its pad byte", 8, 5, 1,
         {0, 3, 2, 1, 0, 0xEE, 2, 3, 0, 1}, {C, B, A, D, D}},
        {"indices without an entry are black", 8, 4, 1,
         {1, 200, 0, 3, 9, 4, 1, 0, 0, 1}, {K, K, K, B}},
        {"early end of line leaves the row's rest black", 8, 3, 2,
         {1, 1, 0, 0, 2, 2, 0, 1}, {B, K, K, C, C, K}},
        {"end of picture leaves the rest black", 8, 2, 2,
         {2, 1, 0, 1, 2, 2}, {B, B, K, K}},
        {"delta skips right and up", 8, 4, 3,
         {1, 1, 0, 2, 2, 1, 1, 2, 0, 0, 1, 3, 0, 1}, {B, K, K, K, K, K, K, C, D, K, K, K}},
        {"runs past the row's end are clipped to it", 8, 3, 2,
         {5, 1, 1, 2, 0, 0, 0, 4, 3, 3, 3, 3, 1, 2, 0, 1}, {B, B, B, D, D, D}},
        {"no end marker keeps what was decoded", 8, 3, 2,
         {2, 1, 0, 0, 1, 2}, {B, B, K, C, K, K}},
        {"cut inside an absolute run keeps its present pixels", 8, 4, 1,
         {0, 4, 1, 2}, {B, C, K, K}},
        {"cut inside a delta", 8, 2, 1,
         {1, 1, 0, 2, 1}, {B, K}},
        {"hostile: huge counts, a far delta, a cut 255-pixel run", 8, 2, 3,
         {255, 1, 0, 2, 255, 1, 255, 2, 0, 4, 3, 3, 3, 3, 0, 0, 0, 255, 1, 2, 3}, {B, B, K, K, B, C}},
        {"hostile: a delta just past the last row ends the picture", 8, 2, 2,
         {2, 1, 0, 0, 0, 2, 0, 1, 2, 2, 0, 0, 2, 3}, {B, B, K, K}},
        {"hostile: ends of line past the last row", 8, 1, 1,
         {0, 0, 0, 0, 0, 0, 1, 1, 0, 2, 255, 255}, {K}},
        // Wider pictures, whose runs are written in whole blocks: nothing of a
        // block may show past its run.
        {"wide: each escape ends a run's block", 8, 20, 5,
         {2, 1, 0, 0, 0, 3, 0, 1, 2, 0, 0, 2, 5, 1, 1, 3, 0, 1},
         spans({{B, 2}, {K, 18}, {A, 1}, {B, 1}, {C, 1}, {K, 17}, {K, 8}, {D, 1}, {K, 11}, {K, 40}})},
        {"wide: the stream's end ends a run's block", 8, 20, 3,
         {3, 2}, spans({{C, 3}, {K, 57}})},
        {"wide: encoded run past the row's end", 8, 20, 3,
         {25, 1, 0, 0, 0, 1}, spans({{B, 20}, {K, 40}})},
        {"wide: absolute run past the row's end", 8, 8, 8,
         {1, 1, 0, 9, 2, 2, 2, 2, 2, 2, 2, 2, 3, 0, 0, 0, 0, 1}, spans({{B, 1}, {C, 7}, {K, 56}})},
        {"wide: encoded runs of three blocks and more, then a short one", 8, 70, 3,
         {60, 1, 10, 2, 0, 0, 255, 3, 0, 1}, spans({{B, 60}, {C, 10}, {D, 70}, {K, 70}})},
        // 4 bits a pixel.
        {"encoded run alternates two indices", 4, 5, 1,
         {5, 0x12, 0, 1}, {B, C, B, C, B}},
        {"encoded runs of odd length each start on the high index", 4, 4, 1,
         {3, 0x31, 1, 0x20, 0, 1}, {D, B, D, C}},
        {"absolute run of 5 takes 3 bytes and a pad byte", 4, 7, 1,
         {0, 5, 0x01, 0x23, 0x10, 0xEE, 2, 0x33, 0, 1}, {A, B, C, D, B, D, D}},
        {"absolute run of 3 takes 2 bytes and no pad", 4, 5, 1,
         {0, 3, 0x12, 0x3F, 2, 0x00, 0, 1}, {B, C, D, A, A}},
        {"absolute run of 4 with an index without entry", 4, 4, 1,
         {0, 4, 0x3F, 0x21, 0, 1}, {D, K, C, B}},
        {"delta, then a run clipped at the row's end", 4, 3, 2,
         {0, 2, 1, 1, 4, 0x23, 0, 1}, {K, K, K, K, C, D}},
        {"absolute run past the row's end is clipped", 4, 2, 2,
         {0, 5, 0x12, 0x31, 0x20, 0, 0, 0, 2, 0x33}, {B, C, D, D}},
        {"cut inside an absolute run keeps its present pixels", 4, 4, 1,
         {0, 4, 0x12}, {B, C, K, K}},
        {"hostile: huge counts and deltas past the picture", 4, 2, 2,
         {255, 0x12, 0, 2, 255, 0, 255, 0x33, 0, 2, 255, 255, 2, 0x33}, {B, C, K, K}},
        {"wide: an odd absolute run, then the end", 4, 20, 3,
         {3, 0x12, 0, 0, 0, 3, 0x12, 0x30, 0, 1}, spans({{B, 1}, {C, 1}, {B, 1}, {K, 17}, {B, 1}, {C, 1}, {D, 1}, {K, 37}})},
        {"wide: an absolute run of 13, written four pixels a step", 4, 20, 3,
         {0, 13, 0x01, 0x23, 0x01, 0x23, 0x12, 0x30, 0x20, 0x00, 0, 1},
         spans({{A, 1}, {B, 1}, {C, 1}, {D, 1}, {A, 1}, {B, 1}, {C, 1}, {D, 1},
                {B, 1}, {C, 1}, {D, 1}, {A, 1}, {C, 1}, {K, 47}})},
        {"wide: encoded runs alternating over three blocks and more", 4, 70, 3,
         {51, 0x12, 19, 0x30, 0, 0, 255, 0x21, 0, 1},
         alternating(B, C, 51) + alternating(D, A, 19) + alternating(C, B, 70) + spans({{K, 70}})},
        {"wide: an absolute run whose bytes hold index pairs 0x00", 4, 70, 3,
         {0, 12, 0x00, 0x12, 0x00, 0x30, 0x00, 0x00, 0, 1},
         spans({{A, 2}, {B, 1}, {C, 1}, {A, 2}, {D, 1}, {A, 5}, {K, 58}, {K, 140}})},
    };
    // clang-format on
    for (const StreamCase& c : cases) {
        std::string name = std::to_string(c.bitCount) + "-bit: " + c.name;
        LoadOutcome outcome = load(buildBmp(fourColorPicture(c.bitCount, c.width, c.height, c.stream)));
        ASSERT_TRUE(outcome.loaded) << name;
        EXPECT_EQ(outcome.width, c.width) << name;
        EXPECT_EQ(outcome.height, c.height) << name;
        EXPECT_EQ(outcome.colors, c.expected) << name;
        EXPECT_TRUE(outcome.texts.empty()) << name;
    }
}

TEST_F(RunLengthLoad, RefusesTopDownPicturesAndMismatchedBitCounts) {
    const Bytes stream = {2, 1, 0, 0, 2, 1, 0, 1};
    DibContents topDown8 = fourColorPicture(8, 2, -2, stream);
    DibContents topDown4 = fourColorPicture(4, 2, -2, stream);
    DibContents rle8AtFourBits = fourColorPicture(8, 2, 2, stream);
    rle8AtFourBits.bitCount = 4;
    DibContents rle4AtEightBits = fourColorPicture(4, 2, 2, stream);
    rle4AtEightBits.bitCount = 8;
    DibContents noPixels = fourColorPicture(8, 2, 2, {});
    for (const DibContents* dib : {&topDown8, &topDown4, &rle8AtFourBits, &rle4AtEightBits, &noPixels}) {
        LoadOutcome outcome = load(buildBmp(*dib));
        EXPECT_FALSE(outcome.loaded);
        EXPECT_EQ(outcome.texts, std::vector<std::string>{promised::conversionErrorText});
    }
}

// The loader maps the file, where a read a little past its end goes unseen;
// here the stream lies in a heap block of exactly its size, so that the
// address sanitizer catches any read past it, at every place it may be cut,
// in a small picture (written pixel by pixel) and a wide one (in blocks).
TEST(RunLengthDecoding, ReadsNothingPastTheBytesPresentWhereverTheStreamIsCut) {
    const Bytes streams[] = {
        {0, 5, 1, 2, 3, 0, 1, 0, 3, 1, 2, 1, 0, 0, 4, 3, 0, 2, 1, 1, 0, 3, 0x12, 0x34, 2, 1, 0, 1},
        {0, 255, 1, 2, 3, 4, 5, 6, 7},
        {0, 2, 255},
        {0, 4, 1, 2, 3, 1, 0, 0, 1},  // an absolute run of four, taken four at a time
    };
    for (int bitCount : {8, 4}) {
        for (int32_t width : {3, 64}) {
            const int32_t height = 4;
            BitmapInfoHeader description = {40, width, height, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
            for (const Bytes& stream : streams) {
                for (size_t cut = 1; cut <= stream.size(); ++cut) {
                    Bgr24Picture* picture = createBgr24Picture(&description);
                    ASSERT_NE(picture, nullptr);
                    NormalizedDib* source = static_cast<NormalizedDib*>(calloc(1, normalizedDibSize(4)));
                    source->header = description;
                    source->header.biBitCount = static_cast<uint16_t>(bitCount);
                    source->header.biCompression = bitCount == 8 ? BI_RLE8 : BI_RLE4;
                    source->header.biClrUsed = 4;
                    source->colorTableLength = 4;
                    source->colors[1] = {0xC0, 0xB0, 0xA0, 0};
                    uint8_t* bytes = static_cast<uint8_t*>(malloc(cut));
                    memcpy(bytes, stream.data(), cut);
                    EXPECT_EQ(decodeRunLengthToBgr24(picture, height, bytes, cut, source), height)
                        << bitCount << "-bit, width " << width << ", cut at " << cut;
                    free(bytes);
                    free(source);
                    deleteBgr24Picture(picture);
                }
            }
        }
    }
}

}  // namespace
