// Memory blocks on Linux: working blocks from the C heap, and pages filled in
// or read in at once with madvise, where the kernel has it (5.14 and later).

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

#include "platform/system.h"

void* systemAllocateWorkingBlock(size_t size) { return malloc(size); }

void* systemAllocateZeroedWorkingBlock(size_t size) { return calloc(1, size); }

void systemReleaseWorkingBlock(void* block) { free(block); }

void systemPrefaultPages(void* block, size_t size) {
#ifdef MADV_POPULATE_WRITE
    // Only the pages wholly inside the block.
    const uintptr_t pageBytes = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    uintptr_t start = (reinterpret_cast<uintptr_t>(block) + pageBytes - 1) / pageBytes * pageBytes;
    uintptr_t end = (reinterpret_cast<uintptr_t>(block) + size) / pageBytes * pageBytes;
    // Where the kernel lacks it, the pages come on first write as usual.
    if (end > start) madvise(reinterpret_cast<void*>(start), end - start, MADV_POPULATE_WRITE);
#else
    (void)block, (void)size;
#endif
}

void systemPrefetchPages(const void* start, size_t size) {
#ifdef MADV_POPULATE_READ
    // Reading is harmless to the partly covered first and last pages; where
    // the kernel lacks it, or a page is gone, the reader faults as usual.
    const uintptr_t pageBytes = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    uintptr_t first = reinterpret_cast<uintptr_t>(start) / pageBytes * pageBytes;
    uintptr_t end = reinterpret_cast<uintptr_t>(start) + size;
    madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_READ);
#else
    (void)start, (void)size;
#endif
}
