// The window's layout: where it opens, the view its viewport shows, and where
// and how large the picture lies in it. Each value is named once here; what
// follows from them is derived below, so that the picture's raster position,
// the part of it that is sent and the view volume can't disagree. (The
// window's size is the program's pair of globals, windowWidth and windowHeight,
// in viewer/globals.h.)
#pragma once

// Where the window opens: its top-left corner on the screen, in pixels.
constexpr int windowPositionX = 50;
constexpr int windowPositionY = 50;

// World x and y from -viewHalfExtent to viewHalfExtent fill the viewport.
constexpr double viewHalfExtent = 5.0;

// The picture's lower-left corner, as a fraction of the viewport's width
// (from its left edge) and of its height (from its bottom edge).
constexpr double pictureCornerFraction = 0.2;

// Window pixels across (and up) for each of the picture's pixels.
constexpr int pictureZoom = 2;

// The picture's lower-left corner in world x (and y): -3.
constexpr double pictureCornerWorld = -viewHalfExtent + pictureCornerFraction * 2 * viewHalfExtent;
