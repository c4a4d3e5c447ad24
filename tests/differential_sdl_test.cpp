// The loader against SDL2's SDL_LoadBMP, on Linux, where korvil's tests have
// SDL2: run-length pictures, and the uncompressed kinds stb_image does not
// read (differential_test.cpp compares the rest with stb_image, on every
// system, and says what the comparisons leave out).

#define SDL_MAIN_HANDLED
#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "tests/support/differential_pictures.h"
#include "tests/support/load_fixture.h"

namespace {

// SDL's surface is converted to RGB24, so each pixel is red, green, blue bytes. It is passed on
// with its pitch, since SDL may pad rows. Any failure yields a default LoadOutcome.
LoadOutcome decodeWithSdl(const Bytes& file) {
    // The trailing 1 has SDL close the memory stream itself, whether or not the load succeeds.
    SDL_Surface* loaded = SDL_LoadBMP_RW(SDL_RWFromConstMem(file.data(), static_cast<int>(file.size())), 1);
    if (loaded == nullptr) return {};
    SDL_Surface* rgb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGB24, 0);
    // The converted surface is separate from the loaded one, so the loaded one can be freed at
    // once.
    SDL_FreeSurface(loaded);
    if (rgb == nullptr) return {};
    LoadOutcome outcome =
        fromTopDownRgb(static_cast<const uint8_t*>(rgb->pixels), rgb->w, rgb->h, static_cast<size_t>(rgb->pitch));
    SDL_FreeSurface(rgb);
    return outcome;
}

using AgainstSdl = LoaderTest;

TEST_F(AgainstSdl, UncompressedPicturesStbImageDoesNotRead) {
    // These are the classes stb_image does not read: 2-bit pictures and core headers with a colour
    // table.
    const std::vector<PictureClass> classes = {
        {"2-bit", 2, Masks::none, false},
        {"core header, 1-bit", 1, Masks::none, true},
        {"core header, 4-bit", 4, Masks::none, true},
        {"core header, 8-bit", 8, Masks::none, true},
    };
    // The seed is offset by 2, apart from the run-length test's offset of 1.
    compareUncompressed(
        classes, differentialSeed + 2, [&](const Bytes& file) { return load(file); }, decodeWithSdl);
}

TEST_F(AgainstSdl, RunLengthPicturesOfEveryCommandAndWidth) {
    Random random = {differentialSeed + 1};
    int pictureNumber = 0;
    for (int bitCount : {8, 4}) {
        const char* name = bitCount == 8 ? "RLE8" : "RLE4";
        // Both bit counts run over widths 1 to 70, with 4 pictures each: 560 pictures in all.
        for (int32_t width = 1; width <= 70; ++width) {
            for (int picture = 0; picture < 4; ++picture) {
                const MadePicture made = makeRunLength(bitCount, width, &random);
                const std::string description = describe(name, ++pictureNumber, made.dib);
                const Bytes file = buildBmp(made.dib);
                const LoadOutcome korvil = load(file);
                const LoadOutcome peer = decodeWithSdl(file);
                ASSERT_TRUE(korvil.loaded) << description;
                // SDL_GetError reports why SDL refused the picture.
                ASSERT_TRUE(peer.loaded) << description << ": SDL2 refused it: " << SDL_GetError();
                // An empty string means the two readers agree on every compared pixel.
                ASSERT_EQ(firstDifference(korvil, peer, made), "") << description;
            }
        }
    }
}

}  // namespace
