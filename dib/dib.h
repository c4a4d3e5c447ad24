// The picture loader: reads a device-independent bitmap file and returns its
// pixels as packed red, green, blue bytes.
#pragma once

#include <cstdint>

// A loaded picture: width x height pixels of red, green, blue bytes, rows
// packed without gaps, the bottom row first.
struct RgbImage {
    int32_t width;
    int32_t height;
    uint8_t* pixels;
};

// Loads the bitmap file `fileName`. Returns a new picture (the record and its
// pixels come from malloc; release both with free), or null after the failure
// has been reported.
RgbImage* loadRgbImage(const char* fileName);

// While non-zero, every load failure is shown in a message box titled "Error".
extern uint8_t errorPopupsEnabled;
