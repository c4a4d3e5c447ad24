/*
 * Routes each request to the system layer, choosing the C heap or the system's large-block
 * functions by a 1 MiB threshold. Working blocks and prefaulted result blocks return null without
 * allocating when acquisitionMustFail reports true; allocateZeroedLargeBlock never asks it. A
 * large block must be released with the size it was allocated with, so that the threshold picks
 * the same path on both sides.
 */
#include "platform/memory_blocks.h"

#include <cstdlib>

#include "platform/system.h"
#include "platform/test_seams.h"

namespace {

// Below this, faulting pages in one by one costs too little to matter, and
// a block is never worth the system's own mapping or huge pages.
constexpr size_t smallestLargeBlockBytes = size_t{1} << 20;

}  // namespace

void* allocateWorkingBlock(size_t size) {
    if (acquisitionMustFail()) return nullptr;
    return systemAllocateWorkingBlock(size);
}

void* allocateZeroedWorkingBlock(size_t size) {
    if (acquisitionMustFail()) return nullptr;
    return systemAllocateZeroedWorkingBlock(size);
}

void releaseWorkingBlock(void* block) {
    if (block != nullptr) systemReleaseWorkingBlock(block);
}

void* allocateZeroedLargeBlock(size_t size) {
    return size >= smallestLargeBlockBytes ? systemAllocateZeroedLargeBlock(size) : calloc(1, size);
}

void releaseLargeBlock(void* block, size_t size) {
    if (block == nullptr) return;
    // A block of 1048576 bytes came from systemAllocateZeroedLargeBlock and goes back through
    // systemReleaseLargeBlock; one of 1048575 bytes came from calloc and goes to free.
    if (size >= smallestLargeBlockBytes) {
        systemReleaseLargeBlock(block, size);
    } else {
        free(block);
    }
}

void* allocatePrefaultedResultBlock(size_t size) {
    if (acquisitionMustFail()) return nullptr;
    void* block = size >= smallestLargeBlockBytes ? systemAllocateLargeResultBlock(size) : malloc(size);
    if (block != nullptr) prefaultLargeBlock(block, size);
    return block;
}

void prefaultLargeBlock(void* block, size_t size) {
    if (size >= smallestLargeBlockBytes) systemPrefaultPages(block, size);
}

void prefetchLargeRange(const void* start, size_t size) {
    if (size >= smallestLargeBlockBytes) systemPrefetchPages(start, size);
}
