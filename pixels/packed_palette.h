// Colours as the 24-bit picture stores them, and the palette that indexed
// sources are converted through.
#pragma once

#include <cstdint>
#include <cstring>

#include "pixels/bitmap_info.h"

// A colour as a 4-byte word whose bytes, in memory, are blue, green, red and
// 0 on every machine: its first three bytes are the pixel, and the whole word
// is stored with one write where the fourth byte may be overwritten later.
using PackedColor = uint32_t;

inline PackedColor packColor(uint8_t blue, uint8_t green, uint8_t red) {
    const uint32_t inOrder = uint32_t{blue} | uint32_t{green} << 8 | uint32_t{red} << 16;
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    return inOrder;
#else
    return __builtin_bswap32(inOrder);
#endif
}

// Writes the colour's three pixel bytes.
inline void storePixel(uint8_t* destination, PackedColor color) { memcpy(destination, &color, 3); }

// Writes the colour's pixel bytes and the 0 after them.
inline void storeColorWord(uint8_t* destination, PackedColor color) { memcpy(destination, &color, 4); }

// The 256 colours an index can name: the entries of the source's colour
// table, black for every index beyond them.
inline void buildPalette(const NormalizedDib* source, PackedColor palette[256]) {
    uint32_t present = source->colorTableLength;
    if (present > 256) present = 256;
    for (uint32_t index = 0; index < 256; ++index) palette[index] = 0;
    for (uint32_t index = 0; index < present; ++index) {
        const RgbQuad* entry = &source->colors[index];
        palette[index] = packColor(entry->rgbBlue, entry->rgbGreen, entry->rgbRed);
    }
}
