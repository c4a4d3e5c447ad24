// What the viewer's window must show, as korvil promises it
// (tests/support/visible_promises.h): the picture at twice its size, its
// lower-left corner at 20 % of the window's width and height, black
// everywhere else.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/e2e/virtual_display.h"
#include "tests/support/bmp_builder.h"

// Picture colours as 0xRRGGBB, the bottom row first (the order in the file).
using PictureRows = std::vector<std::vector<uint32_t>>;

// A picture whose every pixel has a colour of its own (for up to 512 x 512),
// none of them black, and its file: 24 bits a pixel, the 40-byte header.
PictureRows distinctColours(int width, int height);
Bytes bitmapFile(const PictureRows& rows);

// The frame of a window `windowWidth` x `windowHeight` showing `picture`
// (none when empty); the frame's rows run from the top, as X's do.
Frame expectedFrame(const PictureRows& picture, int windowWidth, int windowHeight);

// Empty when the frames are the same; else their sizes or the number of
// pixels that differ and the first of them.
std::string describeDifference(const Frame& expected, const Frame& actual);
