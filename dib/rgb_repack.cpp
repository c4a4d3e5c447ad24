/*
 * Copies each row's pixels into tightly packed output, reversing each pixel's three bytes; source
 * rows advance by rowStride, so any padding past width times 3 bytes is skipped.
 */
#include "dib/rgb_repack.h"

void repackRows(const Rgb24Picture* picture, uint8_t* output) {
    const uint8_t* row = picture->bits;
    for (int32_t y = 0; y < picture->height; ++y) {
        const uint8_t* source = row;
        for (int32_t x = 0; x < picture->width; ++x) {
            output[0] = source[2];
            output[1] = source[1];
            output[2] = source[0];
            source += 3;
            output += 3;
        }
        row += picture->rowStride;
    }
}
