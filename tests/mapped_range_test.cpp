// What a load maps of its file: the range the picture's pixels can occupy,
// not the whole file, so that a small picture at the start of a huge file
// takes little address space; the pixels still come whole from anywhere in
// the file.

#include <filesystem>
#include <fstream>
#include <string>

#include "dib/load_steps.h"
#include "platform/test_seams.h"
#include "tests/support/load_fixture.h"

namespace {

std::string mappedPath;
uint64_t mappedWhileConverting = 0;
bool conversionReached = false;

void measureMapping(LoadStep step) {
    if (step != LoadStep::pixelsAboutToBeConverted) return;
    conversionReached = true;
    mappedWhileConverting = mappedBytesOf(mappedPath);
}

// 64 x 48 pixels: of 24 bits, or of 8 bits run-length encoded in runs of 2.
DibContents smallPicture(bool runLength) {
    DibContents dib;
    dib.width = 64;
    dib.height = 48;
    if (!runLength) {
        std::vector<std::vector<uint32_t>> rows(48);
        for (uint32_t y = 0; y < 48; ++y) {
            for (uint32_t x = 0; x < 64; ++x) rows[y].push_back(0x010000 * (4 * x) + 0x000100 * (4 * y) + 0x40);
        }
        dib.pixels = packRows(rows, 24);
        return dib;
    }
    dib.bitCount = 8;
    dib.compression = 1;
    dib.colorsUsed = 2;
    dib.palette = {0x102030, 0x405060};
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 64; x += 2)
            dib.pixels.insert(dib.pixels.end(), {0x02, static_cast<uint8_t>((x / 2 + y) % 2)});
        dib.pixels.insert(dib.pixels.end(), {0x00, 0x00});
    }
    dib.pixels.insert(dib.pixels.end(), {0x00, 0x01});
    return dib;
}

using MappedRange = LoaderTest;

TEST_F(MappedRange, ASmallPictureAtTheStartOfAnEightGigabyteFileMapsLittle) {
    const struct {
        const char* name;
        bool runLength;
        uint64_t mostMapped;
    } kinds[] = {
        // The pixels' rows, in whole pages.
        {"24 bits", false, 3 * 4096},
        // Every command that could change a pixel, at its longest: 258 bytes
        // for each of (64 + 1) x 48 moves of the decoder.
        {"8-bit run-length", true, 258 * 65 * 48 + 2 + 2 * 4096},
    };
    mappedPath = path;
    for (const auto& kind : kinds) {
        ASSERT_TRUE(writeBytes(path, buildBmp(smallPicture(kind.runLength))));
        LoadOutcome small = loadFile();
        ASSERT_TRUE(small.loaded) << kind.name;

        std::error_code grown;
        std::filesystem::resize_file(path, uint64_t{8} << 30, grown);
        ASSERT_FALSE(grown) << grown.message();
        loadStepReached = measureMapping;
        mappedWhileConverting = 0;
        LoadOutcome huge = loadFile();
        loadStepReached = nullptr;
        ASSERT_TRUE(huge.loaded) << kind.name;
        EXPECT_EQ(huge.colors, small.colors) << kind.name;
        EXPECT_GT(mappedWhileConverting, 0u) << kind.name;
        EXPECT_LE(mappedWhileConverting, kind.mostMapped) << kind.name;
        EXPECT_EQ(countMappingsOf(path), 0) << kind.name;
    }
}

// A width of no pixels gives rows of no bytes: none of an 8 GiB file is
// mapped for them, however many rows there are.
TEST_F(MappedRange, AWidthOfNoPixelsMapsNothingOfAnEightGigabyteFile) {
    mappedPath = path;
    for (int32_t width : {-4, 0}) {
        ASSERT_TRUE(
            writeBytes(path, withField(buildBmp(smallPicture(false)), widthField, static_cast<uint32_t>(width))));
        std::error_code grown;
        std::filesystem::resize_file(path, uint64_t{8} << 30, grown);
        ASSERT_FALSE(grown) << grown.message();
        loadStepReached = measureMapping;
        conversionReached = false;
        mappedWhileConverting = 0;
        loadFile();
        loadStepReached = nullptr;
        ASSERT_TRUE(conversionReached) << width;
        EXPECT_LE(mappedWhileConverting, 4096u) << width;
        EXPECT_EQ(countMappingsOf(path), 0) << width;
    }
}

// Pixels 3 GiB and a few bytes into a file, not on a page boundary.
TEST_F(MappedRange, PixelsFarIntoTheFileOffAPageBoundaryLoadWhole) {
    for (bool runLength : {false, true}) {
        DibContents dib = smallPicture(runLength);
        Bytes pixels = dib.pixels;
        Bytes file = buildBmp(dib);
        const uint32_t pixelOffset = (uint32_t{3} << 30) + 4099;
        file.resize(file.size() - pixels.size());
        file = withField(file, pixelOffsetField, pixelOffset);
        ASSERT_TRUE(writeBytes(path, file));
        std::fstream stream(path, std::ios::in | std::ios::out | std::ios::binary);
        stream.seekp(std::streamoff{pixelOffset});
        stream.write(reinterpret_cast<const char*>(pixels.data()), static_cast<std::streamsize>(pixels.size()));
        stream.close();
        ASSERT_TRUE(stream.good());

        LoadOutcome far = loadFile();
        ASSERT_TRUE(far.loaded) << (runLength ? "run-length" : "24 bits");
        EXPECT_EQ(far.colors, load(buildBmp(smallPicture(runLength))).colors) << (runLength ? "run-length" : "24 bits");
    }
}

}  // namespace
