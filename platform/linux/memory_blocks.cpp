#include "platform/memory_blocks.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

#include "platform/test_seams.h"

void* allocateWorkingBlock(size_t size) {
    if (acquisitionMustFail()) return nullptr;
    return malloc(size);
}

void* allocateZeroedWorkingBlock(size_t size) {
    if (acquisitionMustFail()) return nullptr;
    return calloc(1, size);
}

void releaseWorkingBlock(void* block) { free(block); }

void* allocatePrefaultedResultBlock(size_t size) {
    if (acquisitionMustFail()) return nullptr;
    void* block = malloc(size);
    if (block != nullptr) prefaultLargeBlock(block, size);
    return block;
}

// Below this, faulting pages in one by one costs too little to matter.
constexpr size_t smallestPrefaultedBytes = size_t{1} << 20;

void prefaultLargeBlock(void* block, size_t size) {
#ifdef MADV_POPULATE_WRITE
    if (size < smallestPrefaultedBytes) return;
    const uintptr_t pageBytes = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    uintptr_t start = (reinterpret_cast<uintptr_t>(block) + pageBytes - 1) / pageBytes * pageBytes;
    uintptr_t end = (reinterpret_cast<uintptr_t>(block) + size) / pageBytes * pageBytes;
    // Where the kernel lacks it, the pages come on first write as usual.
    if (end > start) madvise(reinterpret_cast<void*>(start), end - start, MADV_POPULATE_WRITE);
#else
    (void)block, (void)size;
#endif
}

void prefetchLargeRange(const void* start, size_t size) {
#ifdef MADV_POPULATE_READ
    // Reading is harmless to the partly covered first and last pages; where
    // the kernel lacks it, or a page is gone, the reader faults as usual.
    if (size < smallestPrefaultedBytes) return;
    const uintptr_t pageBytes = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    uintptr_t first = reinterpret_cast<uintptr_t>(start) / pageBytes * pageBytes;
    uintptr_t end = reinterpret_cast<uintptr_t>(start) + size;
    madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_READ);
#else
    (void)start, (void)size;
#endif
}
