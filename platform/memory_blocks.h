// Memory blocks for the loader's working records and for its results. The
// working blocks are the system's (malloc on POSIX, LocalAlloc on Windows);
// the results come from the C heap on every system. Blocks of 1 MiB or more
// that the load writes whole are placed and advised so that the system can
// back them with huge pages, where it has them on.
#pragma once

#include <cstddef>

// A working block of `size` bytes for the load's own records, uninitialised;
// the load releases it with releaseWorkingBlock before it returns. Null when
// refused.
void* allocateWorkingBlock(size_t size);

// The same, zero-filled.
void* allocateZeroedWorkingBlock(size_t size);

// Releases a working block of either kind; does nothing for null.
void releaseWorkingBlock(void* block);

// A zero-filled block of `size` bytes for a record of the load's own that
// may be large (the 24-bit picture): from the C heap as any block when
// small, else a large block of the system's (systemAllocateZeroedLargeBlock,
// system.h), which it backs with huge pages where it can. Released with
// releaseLargeBlock given the same size. Null when refused. Not an
// acquisition of its own for the tests (test_seams.h): the record it
// belongs to is.
void* allocateZeroedLargeBlock(size_t size);

// Releases a block of allocateZeroedLargeBlock's of `size` bytes; does
// nothing for null.
void releaseLargeBlock(void* block, size_t size);

// A block for a result handed to the caller, who owns it and releases it with
// free: uninitialised, and with its pages filled in at once when it is large
// (see prefaultLargeBlock), since the result is written whole right away;
// a large one is the system's (systemAllocateLargeResultBlock, system.h),
// backed with huge pages where it can. Null when refused.
void* allocatePrefaultedResultBlock(size_t size);

// Has the kernel fill in all pages of a block of `size` bytes at once, where
// the block is large enough for that to pay (1 MiB or more), instead of one
// page fault for each 4 KiB page as the first write reaches it. The block's
// contents are unchanged. Each system does it as far as it can
// (systemPrefaultPages, system.h).
void prefaultLargeBlock(void* block, size_t size);

// Has the kernel read in all pages of `size` bytes from `start` at once, for
// a range large enough for that to pay (1 MiB or more), instead of one page
// fault at a time as reads reach them. Pages that cannot be read in (a
// mapped file cut short) are left to fault as usual. Each system does it as
// far as it can (systemPrefetchPages, system.h).
void prefetchLargeRange(const void* start, size_t size);
