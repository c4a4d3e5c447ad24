// The viewer's compiled-in settings and the picture it shows; the window's
// layout is in viewer/layout.h.
#pragma once

#include <cstdint>

#include "dib/dib.h"
#include "viewer/layout.h"

extern char imageFileName[];  // the picture, relative to the current directory
extern char windowTitle[];
extern int32_t windowWidth;  // initial client size, pixels
extern int32_t windowHeight;
extern RgbImage* image;  // the loaded picture, or null when it could not be loaded
