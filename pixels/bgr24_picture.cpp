/*
 * Allocates and frees a 24-bit picture, whose pixel memory deleteBgr24Picture releases with the
 * size createBgr24Picture computed.
 */
#include "pixels/bgr24_picture.h"

#include <cstdint>
#include <cstdlib>

#include "platform/memory_blocks.h"
#include "platform/test_seams.h"

Bgr24Picture* createBgr24Picture(const BitmapInfoHeader* description) {
    // A negative, top-row-first height is refused, so each picture's height is 0 or more.
    if (acquisitionMustFail() || description->biHeight < 0) return nullptr;
    bool empty = description->biWidth <= 0 || description->biHeight == 0;
    // For example, a width of 5 gives 15 pixel bytes, padded to a stride of 16.
    uint64_t rowStride = empty ? 0 : bitmapRowStride(description->biWidth, 24);
    uint64_t byteCount = rowStride * bitmapRowCount(description->biHeight);
    if (byteCount > largestBgr24PictureBytes) return nullptr;

    Bgr24Picture* picture = static_cast<Bgr24Picture*>(malloc(sizeof(Bgr24Picture)));
    if (picture == nullptr) return nullptr;
    picture->width = description->biWidth;
    picture->height = description->biHeight;
    picture->rowStride = rowStride;
    picture->bits = nullptr;
    if (!empty) {
        picture->bits = static_cast<uint8_t*>(allocateZeroedLargeBlock(static_cast<size_t>(byteCount)));
        if (picture->bits == nullptr) {
            free(picture);
            return nullptr;
        }
    }
    return picture;
}

void deleteBgr24Picture(Bgr24Picture* picture) {
    if (picture == nullptr) return;
    // Stride times rows gives the same byteCount that was allocated; for an empty picture it is 0.
    releaseLargeBlock(picture->bits, static_cast<size_t>(picture->rowStride * bitmapRowCount(picture->height)));
    free(picture);
}
