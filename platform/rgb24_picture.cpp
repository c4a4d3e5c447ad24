#include "platform/rgb24_picture.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>

#include "platform/fault_injection.h"

namespace {

// Pixel memory from this size on comes straight from the system, which hands
// out pages already zero-filled, in whole 2 MiB huge pages on a 2 MiB
// boundary: a page fault then brings in 2 MiB instead of 4 KiB. Smaller
// pictures come from the heap.
constexpr uint64_t hugePageBytes = uint64_t{2} << 20;

uint64_t mappedPixelBytes(uint64_t byteCount) {
    return (byteCount + hugePageBytes - 1) / hugePageBytes * hugePageBytes;
}

// `length` (a multiple of hugePageBytes) zero-filled bytes at a 2 MiB
// boundary, or null.
uint8_t* mapZeroedPixels(uint64_t length) {
    uint64_t reserved = length + hugePageBytes;
    void* mapped = mmap(nullptr, reserved, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) return nullptr;
    uintptr_t mappedStart = reinterpret_cast<uintptr_t>(mapped);
    uintptr_t start = (mappedStart + hugePageBytes - 1) / hugePageBytes * hugePageBytes;
    uint64_t head = start - mappedStart;
    uint64_t tail = reserved - head - length;
    if (head != 0) munmap(mapped, head);
    if (tail != 0) munmap(reinterpret_cast<void*>(start + length), tail);
    madvise(reinterpret_cast<void*>(start), length, MADV_HUGEPAGE);
    return reinterpret_cast<uint8_t*>(start);
}

}  // namespace

Rgb24Picture* createRgb24Picture(const BitmapInfoHeader* description, uint8_t** bits) {
    if (acquisitionMustFail() || description->biHeight < 0) return nullptr;
    int64_t width = description->biWidth;
    int64_t height = description->biHeight;
    bool empty = width <= 0 || height == 0;
    uint64_t rowStride = empty ? 0 : (static_cast<uint64_t>(width) * 3 + 3) / 4 * 4;
    uint64_t byteCount = rowStride * static_cast<uint64_t>(height);
    if (byteCount > largestRgb24PictureBytes) return nullptr;

    Rgb24Picture* picture = static_cast<Rgb24Picture*>(malloc(sizeof(Rgb24Picture)));
    if (picture == nullptr) return nullptr;
    picture->width = description->biWidth;
    picture->height = description->biHeight;
    picture->rowStride = rowStride;
    picture->bits = nullptr;
    if (!empty) {
        picture->bits = byteCount >= hugePageBytes ? mapZeroedPixels(mappedPixelBytes(byteCount))
                                                   : static_cast<uint8_t*>(calloc(1, byteCount));
        if (picture->bits == nullptr) {
            free(picture);
            return nullptr;
        }
    }
    *bits = picture->bits;
    return picture;
}

void deleteRgb24Picture(Rgb24Picture* picture) {
    if (picture == nullptr) return;
    uint64_t byteCount = picture->rowStride * static_cast<uint64_t>(picture->height);
    if (byteCount >= hugePageBytes) {
        munmap(picture->bits, mappedPixelBytes(byteCount));
    } else {
        free(picture->bits);
    }
    free(picture);
}
