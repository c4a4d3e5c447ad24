// Colours as the 24-bit picture stores them, and the palette that indexed
// sources are converted through.
#pragma once

#include <cstdint>

#include "platform/bitmap_info.h"

// A colour as blue | green << 8 | red << 16: stored as a little-endian word,
// its low three bytes are the pixel.
using PackedColor = uint32_t;

inline void storePixel(uint8_t* destination, PackedColor color) {
    destination[0] = static_cast<uint8_t>(color);
    destination[1] = static_cast<uint8_t>(color >> 8);
    destination[2] = static_cast<uint8_t>(color >> 16);
}

// The 256 colours an index can name: the entries of the source's colour
// table, black for every index beyond them.
inline void buildPalette(const BitmapDescription* source, PackedColor palette[256]) {
    uint32_t present = source->colorTableLength;
    if (present > 256) present = 256;
    for (uint32_t index = 0; index < 256; ++index) palette[index] = 0;
    for (uint32_t index = 0; index < present; ++index) {
        const RgbQuad* entry = &source->colors[index];
        palette[index] =
            PackedColor{entry->rgbBlue} | PackedColor{entry->rgbGreen} << 8 | PackedColor{entry->rgbRed} << 16;
    }
}
