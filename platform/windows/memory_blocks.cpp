// Memory blocks on Windows: working blocks from LocalAlloc, large blocks
// from the C heap, pages filled in by locking them.

#include <windows.h>

#include <cstdint>
#include <cstdlib>

#include "platform/system.h"

void* systemAllocateWorkingBlock(size_t size) { return LocalAlloc(LMEM_FIXED, size); }

void* systemAllocateZeroedWorkingBlock(size_t size) { return LocalAlloc(LMEM_FIXED | LMEM_ZEROINIT, size); }

void systemReleaseWorkingBlock(void* block) { LocalFree(block); }

// Large pages need a privilege ordinary users lack (system.h): large blocks
// are the C heap's as any other.
void* systemAllocateZeroedLargeBlock(size_t size) { return calloc(1, size); }

void systemReleaseLargeBlock(void* block, size_t) { free(block); }

void* systemAllocateLargeResultBlock(size_t size) { return malloc(size); }

namespace {

// What the process is asked to lock at a time when the whole block is too
// much.
constexpr size_t lockedPartBytes = size_t{1} << 20;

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
void systemPrefaultPages(void* block, size_t size) {
    if (lockAndUnlock(block, size)) return;
    uint8_t* bytes = static_cast<uint8_t*>(block);
    for (size_t done = 0; done < size; done += lockedPartBytes) {
        const size_t part = size - done < lockedPartBytes ? size - done : lockedPartBytes;
        if (!lockAndUnlock(bytes + done, part)) return;
    }
}

// A mapped file's pages are read in clusters ahead of the reader already.
void systemPrefetchPages(const void*, size_t) {}
