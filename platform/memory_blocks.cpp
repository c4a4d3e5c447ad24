#include "platform/memory_blocks.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

#include "platform/fault_injection.h"

void* allocateFixedBlock(size_t size) {
    if (acquisitionMustFail()) return nullptr;
    return malloc(size);
}

void* allocateZeroedBlock(size_t size) {
    if (acquisitionMustFail()) return nullptr;
    return calloc(1, size);
}

void releaseBlock(void* block) { free(block); }

void* allocateFromHeap(size_t size) {
    if (acquisitionMustFail()) return nullptr;
    void* block = malloc(size);
    if (block != nullptr) prefaultLargeBlock(block, size);
    return block;
}

void prefaultLargeBlock(void* block, size_t size) {
#ifdef MADV_POPULATE_WRITE
    if (size < size_t{1} << 20) return;
    const uintptr_t pageBytes = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    uintptr_t start = (reinterpret_cast<uintptr_t>(block) + pageBytes - 1) / pageBytes * pageBytes;
    uintptr_t end = (reinterpret_cast<uintptr_t>(block) + size) / pageBytes * pageBytes;
    // Where the kernel lacks it, the pages come on first write as usual.
    if (end > start) madvise(reinterpret_cast<void*>(start), end - start, MADV_POPULATE_WRITE);
#else
    (void)block, (void)size;
#endif
}
