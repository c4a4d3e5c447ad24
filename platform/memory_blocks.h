// Memory blocks for the loader's working records and for its results.
#pragma once

#include <cstddef>

// A fixed block of `size` bytes, uninitialised. Null when refused.
void* allocateFixedBlock(size_t size);

// A fixed block of `size` bytes, zero-filled. Null when refused.
void* allocateZeroedBlock(size_t size);

// Releases a block of either kind; does nothing for null.
void releaseBlock(void* block);

// A block from the general-purpose heap, uninitialised, that the caller owns
// and releases with free. Null when refused.
void* allocateFromHeap(size_t size);

// Has the kernel fill in all pages of a block of `size` bytes at once, where
// the block is large enough for that to pay (1 MiB or more), instead of one
// page fault for each 4 KiB page as the first write reaches it. The block's
// contents are unchanged.
void prefaultLargeBlock(void* block, size_t size);

// Has the kernel read in all pages of `size` bytes from `start` at once, for
// a range large enough for that to pay (1 MiB or more), instead of one page
// fault at a time as reads reach them. Pages that cannot be read in (a
// mapped file cut short) are left to fault as usual.
void prefetchLargeRange(const void* start, size_t size);
