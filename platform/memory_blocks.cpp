#include "platform/memory_blocks.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>

#include "platform/fault_injection.h"

namespace {

// Blocks from this size on start on a 2 MiB boundary and ask for transparent
// huge pages: one page fault then brings in 2 MiB instead of 4 KiB, which for
// a picture of tens of megabytes saves thousands of faults.
constexpr size_t hugePageBytes = size_t{2} << 20;

}  // namespace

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
    if (size < hugePageBytes) return malloc(size);
    // Whole huge pages, so that the last one is not left to 4 KiB pages;
    // free releases the block as any other.
    size_t wholePages = size + (hugePageBytes - 1 - (size - 1) % hugePageBytes);
    if (wholePages < size) return nullptr;
    void* block = nullptr;
    if (posix_memalign(&block, hugePageBytes, wholePages) != 0) return nullptr;
    madvise(block, wholePages, MADV_HUGEPAGE);
    return block;
}
