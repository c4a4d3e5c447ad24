/*
 * Builds a zero-filled 24-bit picture from a bitmap header, with each row padded to four bytes,
 * and frees it again.
 */
#include "platform/rgb24_picture.h"

#include <cstdint>
#include <cstdlib>

#include "platform/memory_blocks.h"
#include "platform/test_seams.h"

Rgb24Picture* createRgb24Picture(const BitmapInfoHeader* description) {
    if (acquisitionMustFail() || description->biHeight < 0) return nullptr;
    int64_t width = description->biWidth;
    int64_t height = description->biHeight;
    bool empty = width <= 0 || height == 0;
    // For example, a width of 5 gives 15 bytes, rounded up to a stride of 16. An empty picture
    // gets a stride of 0, so its byteCount is 0.
    uint64_t rowStride = empty ? 0 : (static_cast<uint64_t>(width) * 3 + 3) / 4 * 4;
    uint64_t byteCount = rowStride * static_cast<uint64_t>(height);
    if (byteCount > largestRgb24PictureBytes) return nullptr;

    Rgb24Picture* picture = static_cast<Rgb24Picture*>(malloc(sizeof(Rgb24Picture)));
    if (picture == nullptr) return nullptr;
    picture->width = description->biWidth;
    picture->height = description->biHeight;
    picture->rowStride = rowStride;
    picture->bits = nullptr;
    // An empty picture keeps null bits, which deleteRgb24Picture's free accepts.
    if (!empty) {
        picture->bits = static_cast<uint8_t*>(calloc(1, byteCount));
        if (picture->bits == nullptr) {
            free(picture);
            return nullptr;
        }
    }
    return picture;
}

void deleteRgb24Picture(Rgb24Picture* picture) {
    if (picture == nullptr) return;
    free(picture->bits);
    free(picture);
}
