// The viewer's compiled-in settings and the picture it shows.
#pragma once

#include <cstdint>

#include "dib/dib.h"

extern char imageFileName[];  // the picture, relative to the current directory
extern char windowTitle[];
extern int32_t windowWidth;  // initial client size, pixels
extern int32_t windowHeight;
extern RgbImage* image;  // the loaded picture, or null when it could not be loaded
