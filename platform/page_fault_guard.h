// A guard for reading a mapped file that another program may shrink: the
// pages past its new end vanish, and reading one raises SIGBUS, which would
// end the process. While a guard is armed over a range of bytes, such a
// fault inside the range resumes at the guard's sigsetjmp instead, with 1.
//
//     PageFaultGuard guard;
//     if (sigsetjmp(guard.resume, 1) != 0) {  // a page of the range vanished
//         disarmPageFaultGuard(&guard);
//         return failure;
//     }
//     armPageFaultGuard(&guard, bytes, size);
//     ... read bytes ...
//     disarmPageFaultGuard(&guard);
//
// Between arming and disarming, the code must hold nothing that a jump out
// of it would leak. The guarded range is taken from the start of its first
// page, which the caller's mapping must hold.
//
// Guards belong to the thread that arms them: each thread has its own, and a
// fault resumes only at a guard of the thread that read the vanished page,
// so loads in several threads at once are each guarded. A guard armed while
// another of the same thread is armed stands in for it until disarmed.
// While armed, SIGBUS is unblocked in the thread (a fault while it is
// blocked would end the process whatever the handler).
//
// The handler is installed at the first arming and stays. It takes only
// faults the kernel raised for a read inside the range of the thread's armed
// guard; any other SIGBUS (another fault, one sent with kill or sigqueue,
// one while nothing is armed) goes on to the disposition that was there
// before: its handler is called, or the process ends with SIGBUS as it would
// have without this one (a fault always ends it, even where SIGBUS was
// ignored; a sent SIGBUS is then ignored).
#pragma once

#include <signal.h>

#include <csetjmp>
#include <cstdint>

struct PageFaultGuard {
    sigjmp_buf resume;
    uintptr_t start;
    uintptr_t end;
    PageFaultGuard* enclosing;  // the thread's guard armed before this one, if any
    sigset_t threadMask;        // the thread's signal mask before arming
};

void armPageFaultGuard(PageFaultGuard* guard, const void* start, uint64_t size);
void disarmPageFaultGuard(PageFaultGuard* guard);
