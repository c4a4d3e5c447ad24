#include "platform/memory_blocks.h"

#include <cstdlib>

#include "platform/system.h"
#include "platform/test_seams.h"

namespace {

// Below this, faulting pages in one by one costs too little to matter.
constexpr size_t smallestPrefaultedBytes = size_t{1} << 20;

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

void* allocatePrefaultedResultBlock(size_t size) {
    if (acquisitionMustFail()) return nullptr;
    void* block = malloc(size);
    if (block != nullptr) prefaultLargeBlock(block, size);
    return block;
}

void prefaultLargeBlock(void* block, size_t size) {
    if (size >= smallestPrefaultedBytes) systemPrefaultPages(block, size);
}

void prefetchLargeRange(const void* start, size_t size) {
    if (size >= smallestPrefaultedBytes) systemPrefetchPages(start, size);
}
