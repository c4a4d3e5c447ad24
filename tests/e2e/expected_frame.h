// What the viewer's window must show: the picture at pictureZoom times its
// size (twice) with its lower-left corner at a given window pixel, black
// everywhere else.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/e2e/virtual_display.h"

// Picture colours as 0xRRGGBB, the bottom row first (the order in the file).
using PictureRows = std::vector<std::vector<uint32_t>>;

// `cornerX` and `cornerY` count from the window's lower-left corner, as
// OpenGL does; the frame's rows run from the top, as X's do.
Frame expectedFrame(const PictureRows& picture, int windowWidth, int windowHeight, int cornerX, int cornerY);

// Empty when the frames are the same; else their sizes or the number of
// pixels that differ and the first of them.
std::string describeDifference(const Frame& expected, const Frame& actual);
