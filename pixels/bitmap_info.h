// Records of the bitmap format, the description of a bitmap that the
// conversion reads, and the sizes derived from a bitmap's header.
#pragma once

#include <cstdint>

// The 40-byte bitmap info header, field for field as the format defines it.
struct BitmapInfoHeader {
    uint32_t biSize;
    int32_t biWidth;
    int32_t biHeight;
    uint16_t biPlanes;
    uint16_t biBitCount;
    uint32_t biCompression;
    uint32_t biSizeImage;
    int32_t biXPelsPerMeter;
    int32_t biYPelsPerMeter;
    uint32_t biClrUsed;
    uint32_t biClrImportant;
};
static_assert(sizeof(BitmapInfoHeader) == 40, "the info header is 40 bytes");

// One colour table entry.
struct RgbQuad {
    uint8_t rgbBlue;
    uint8_t rgbGreen;
    uint8_t rgbRed;
    uint8_t rgbReserved;
};
static_assert(sizeof(RgbQuad) == 4, "a colour entry is 4 bytes");

// Values of biCompression.
constexpr uint32_t BI_RGB = 0;
constexpr uint32_t BI_RLE8 = 1;
constexpr uint32_t BI_RLE4 = 2;
constexpr uint32_t BI_BITFIELDS = 3;

// A bitmap as the conversion reads it, whichever of the two headers the
// file had (the loader normalises both to this): its 40-byte info header,
// the three colour masks of a BI_BITFIELDS bitmap (red, green, blue; 0
// otherwise), and its colour table: `colorTableLength` entries, the only
// ones there are to read, whatever the header's fields say.
struct NormalizedDib {
    BitmapInfoHeader header;
    uint32_t colorMasks[3];
    uint32_t colorTableLength;
    RgbQuad colors[];
};

// The number of rows of a bitmap of `height`: negative for one stored top
// row first.
inline uint64_t bitmapRowCount(int32_t height) {
    return height < 0 ? static_cast<uint64_t>(-int64_t{height}) : static_cast<uint64_t>(height);
}

// The bytes from one row of a bitmap to the next: `width` pixels of
// `bitCount` bits, padded to a multiple of 4 bytes; 0 for no pixels.
inline uint64_t bitmapRowStride(int32_t width, uint16_t bitCount) {
    if (width <= 0) return 0;
    return (static_cast<uint64_t>(width) * bitCount + 31) / 32 * 4;
}
