// A guard for reading a mapped file that another program may shrink: the
// pages past its new end vanish, and reading one raises a fault that would
// end the process. While a read runs under the guard, such a fault inside
// the guarded range abandons the read instead, and the guard reports it.
//
// The read is abandoned where it faulted, without unwinding: it must hold
// nothing that stopping there would leak (no block of its own, no object
// with a destructor), only what its caller owns. The guarded range is taken
// from the start of its first page, which the caller's mapping must hold.
//
// Guards belong to the thread that runs the read: a fault is taken only by a
// guard of the thread that read the vanished page, so reads in several
// threads at once are each guarded. A read run under a guard while another
// of the same thread runs is guarded by the inner one until it returns.
//
// Every other fault (outside the range, in another thread, or while nothing
// is guarded) goes on as it would without the guard, and ends the process
// unless something else takes it.
#pragma once

#include <cstdint>

// Runs `read(context)` under the guard over the `size` bytes from `start`.
// True when it ran to its end; false when a page of the range vanished while
// it read, and it was abandoned there.
bool readUnderPageFaultGuard(const void* start, uint64_t size, void (*read)(void* context), void* context);

// True while a read of the calling thread runs under a guard: never once
// every such read has returned or been abandoned. Each system's own, in its
// folder (system.h).
bool pageFaultGuardIsArmed();
