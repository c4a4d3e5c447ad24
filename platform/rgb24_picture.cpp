#include "platform/rgb24_picture.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

#include "platform/fault_injection.h"

namespace {

// Pixel memory from this size on is faulted in whole when created: one call
// has the kernel fill in all its pages, instead of one page fault for each
// 4 KiB page as the conversion first writes it. calloc takes large blocks
// straight from the system, already zero-filled, and clears only memory it
// reuses.
constexpr uint64_t prefaultedPixelBytes = uint64_t{1} << 20;

void prefaultPixels(uint8_t* bits, uint64_t byteCount) {
#ifdef MADV_POPULATE_WRITE
    const uintptr_t pageBytes = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    uintptr_t start = (reinterpret_cast<uintptr_t>(bits) + pageBytes - 1) / pageBytes * pageBytes;
    uintptr_t end = (reinterpret_cast<uintptr_t>(bits) + byteCount) / pageBytes * pageBytes;
    // Where the kernel lacks it, the pages come on first write as usual.
    if (end > start) madvise(reinterpret_cast<void*>(start), end - start, MADV_POPULATE_WRITE);
#else
    (void)bits, (void)byteCount;
#endif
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
        picture->bits = static_cast<uint8_t*>(calloc(1, byteCount));
        if (picture->bits == nullptr) {
            free(picture);
            return nullptr;
        }
        if (byteCount >= prefaultedPixelBytes) prefaultPixels(picture->bits, byteCount);
    }
    *bits = picture->bits;
    return picture;
}

void deleteRgb24Picture(Rgb24Picture* picture) {
    if (picture == nullptr) return;
    free(picture->bits);
    free(picture);
}
