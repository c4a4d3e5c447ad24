// The loader against two other readers of the format, pixel by pixel, on
// pictures made here from a fixed seed: stb_image for uncompressed pictures,
// on every system (here); SDL2's SDL_LoadBMP for run-length ones and for the
// uncompressed kinds that stb_image does not read, on Linux, where korvil's
// tests have SDL2 (differential_sdl_test.cpp). Every bit depth at every width from 1 to 70, in
// both row orders, palettes of every size, bit-field masks of every width up
// to 8 bits anywhere in the pixel, and run-length streams of every command.
//
// Only what the format itself defines is compared; left out, each for its
// reason:
// - colour indices with no entry in the table: the format gives them no
//   colour (korvil shows black, stb_image an entry it never filled);
// - pixels a run-length stream never writes (after a delta, an early end of
//   line or of the picture): the format leaves them open (korvil leaves them
//   black, which is checked here on its own; SDL2 gives them entry 0);
// - runs and deltas past the row's end: the format defines none (korvil
//   clips them to the row; SDL2 carries them on into the next row);
// - bit fields wider than 8 bits and empty masks: stb_image refuses both
//   (the row conversion tests cover them against worked-out colours);
// - 12-byte core headers with a colour table, against stb_image: it takes
//   the table for 4 entries shorter than it is (it counts the header as 24
//   bytes), so those pictures go to SDL2.
// And one difference the format leaves open is allowed: it does not say how
// a field of n bits becomes 8. stb_image repeats the field's bits, korvil
// rounds v x 255 / (2^n - 1); the two part by 1 for some values of 5- and
// 6-bit fields (16 bits as 5-5-5 among them), and agree at every other width.

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/differential_pictures.h"
#include "tests/support/load_fixture.h"

namespace {

using AgainstStbImage = LoaderTest;

TEST_F(AgainstStbImage, UncompressedPicturesOfEveryEncodingAndWidth) {
    // stb_image reads no 2-bit pictures, nor core headers with a colour
    // table (see the top): SDL2 has those.
    const std::vector<PictureClass> classes = {
        {"1-bit", 1, Masks::none, false},
        {"4-bit", 4, Masks::none, false},
        {"8-bit", 8, Masks::none, false},
        {"16-bit 5-5-5", 16, Masks::none, false},
        {"16-bit fields", 16, Masks::narrowFields, false},
        {"24-bit", 24, Masks::none, false},
        {"32-bit", 32, Masks::none, false},
        {"32-bit fields", 32, Masks::narrowFields, false},
        {"32-bit whole-byte fields", 32, Masks::wholeBytes, false},
        {"core header, 24-bit", 24, Masks::none, true},
    };
    compareUncompressed(
        classes, differentialSeed, [&](const Bytes& file) { return load(file); }, decodeWithStbImage);
}

}  // namespace
