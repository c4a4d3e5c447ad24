// Memory blocks on Windows: working blocks from LocalAlloc, results from
// the C heap.

#include "platform/memory_blocks.h"

#include <windows.h>

#include <cstdint>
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
    void* block = malloc(size);
    if (block != nullptr) prefaultLargeBlock(block, size);
    return block;
}

namespace {

// Below this, faulting pages in one by one costs too little to matter.
constexpr size_t smallestPrefaultedBytes = size_t{1} << 20;

// Has the pages of `size` bytes from `start` filled in at once: locking
// them makes them present, and they stay so once unlocked. False when the
// system refuses the lock (more than the process may lock at once).
bool lockAndUnlock(void* start, size_t size) {
    if (!VirtualLock(start, size)) return false;
    VirtualUnlock(start, size);
    return true;
}

}  // namespace

// Windows has no call that only fills in a block's pages; locking them does.
// The process may lock only so much at once: where the whole block is too
// much, it is done a megabyte at a time, and where even that is refused the
// pages come on first write as usual.
void prefaultLargeBlock(void* block, size_t size) {
    if (size < smallestPrefaultedBytes || lockAndUnlock(block, size)) return;
    uint8_t* bytes = static_cast<uint8_t*>(block);
    for (size_t done = 0; done < size; done += smallestPrefaultedBytes) {
        const size_t part = size - done < smallestPrefaultedBytes ? size - done : smallestPrefaultedBytes;
        if (!lockAndUnlock(bytes + done, part)) return;
    }
}

// A mapped file's pages are read in clusters ahead of the reader already.
void prefetchLargeRange(const void*, size_t) {}
