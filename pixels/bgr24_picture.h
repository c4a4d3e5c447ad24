// The 24-bit picture that bitmaps of every encoding are converted into.
#pragma once

#include <cstddef>
#include <cstdint>

#include "pixels/bitmap_info.h"

// A zero-filled picture of `height` rows, bottom row first, each row holding
// `width` pixels as blue, green, red bytes and padded to a multiple of 4.
struct Bgr24Picture {
    int32_t width;
    int32_t height;
    size_t rowStride;  // bytes from one row to the next
    uint8_t* bits;     // rowStride x height bytes; null when the picture is empty
};

// The largest pixel memory a picture may have: 1 GiB.
constexpr uint64_t largestBgr24PictureBytes = uint64_t{1} << 30;

// Creates the picture described by `description` (its width and its
// non-negative height). A picture with no pixels (a width or height of 0 or
// less) has no pixel memory. Null when refused, and for a picture larger
// than largestBgr24PictureBytes.
Bgr24Picture* createBgr24Picture(const BitmapInfoHeader* description);

// Releases the picture and its pixel memory; does nothing for null.
void deleteBgr24Picture(Bgr24Picture* picture);
