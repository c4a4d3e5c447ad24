#include "pixels/rgb_repack.h"

#include <cstddef>

#include "pixels/vector_steps.h"

#if KORVIL_X86_VECTOR_STEPS
#include <immintrin.h>
#endif

namespace {

// One pixel at a time: the blue, green, red bytes in reverse order.
void repackPixels(const uint8_t* source, uint8_t* output, int32_t count) {
    for (int32_t x = 0; x < count; ++x) {
        output[0] = source[2];
        output[1] = source[1];
        output[2] = source[0];
        source += 3;
        output += 3;
    }
}

void repackRowsByPixel(const Bgr24Picture* picture, uint8_t* output) {
    const uint8_t* row = picture->bits;
    const size_t outputRowBytes = static_cast<size_t>(picture->width) * 3;
    for (int32_t y = 0; y < picture->height; ++y) {
        repackPixels(row, output, picture->width);
        row += picture->rowStride;
        output += outputRowBytes;
    }
}

#if KORVIL_X86_VECTOR_STEPS
// Four pixels at a time: a 16-byte load, a byte shuffle that reverses each
// of the first four pixels, and a 16-byte store whose last 4 bytes the next
// step overwrites. The steps stop while 16 bytes still fit in the row, and
// the remaining pixels go one at a time, so nothing is read or written
// outside the row.
__attribute__((target("ssse3"))) void repackRowsBy4Pixels(const Bgr24Picture* picture, uint8_t* output) {
    const __m128i reverseEachPixel = _mm_setr_epi8(2, 1, 0, 5, 4, 3, 8, 7, 6, 11, 10, 9, 12, 13, 14, 15);
    const uint8_t* row = picture->bits;
    const size_t rowBytes = static_cast<size_t>(picture->width) * 3;
    for (int32_t y = 0; y < picture->height; ++y) {
        size_t at = 0;
        for (; at + 16 <= rowBytes; at += 12) {
            __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + at));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(output + at), _mm_shuffle_epi8(pixels, reverseEachPixel));
        }
        repackPixels(row + at, output + at, static_cast<int32_t>((rowBytes - at) / 3));
        row += picture->rowStride;
        output += rowBytes;
    }
}
#endif

}  // namespace

void repackRows(const Bgr24Picture* picture, uint8_t* output) {
    if (picture->width <= 0 || picture->height <= 0) return;
#if KORVIL_X86_VECTOR_STEPS
    if (vectorStepsUsable()) {
        repackRowsBy4Pixels(picture, output);
        return;
    }
#endif
    repackRowsByPixel(picture, output);
}
