// Memory blocks on Windows: working blocks from LocalAlloc, results from
// the C heap.

#include "platform/memory_blocks.h"

#include <windows.h>

#include <cstdlib>

#include "platform/test_seams.h"

void* allocateWorkingBlock(size_t size) {
    if (acquisitionMustFail()) return nullptr;
    return LocalAlloc(LMEM_FIXED, size);
}

void* allocateZeroedWorkingBlock(size_t size) {
    if (acquisitionMustFail()) return nullptr;
    return LocalAlloc(LMEM_FIXED | LMEM_ZEROINIT, size);
}

void releaseWorkingBlock(void* block) {
    if (block != nullptr) LocalFree(block);
}

void* allocatePrefaultedResultBlock(size_t size) {
    if (acquisitionMustFail()) return nullptr;
    return malloc(size);
}

// Windows fills in a block's pages as they are first touched, and reads a
// mapped file's pages in clusters ahead of the reader: there is nothing to
// ask for in advance.
void prefaultLargeBlock(void*, size_t) {}

void prefetchLargeRange(const void*, size_t) {}
