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
// of it would leak. A fault anywhere else is handled as it was before.
#pragma once

#include <signal.h>

#include <csetjmp>
#include <cstdint>

struct PageFaultGuard {
    sigjmp_buf resume;
    uintptr_t start;
    uintptr_t end;
    struct sigaction previousAction;
};

void armPageFaultGuard(PageFaultGuard* guard, const void* start, uint64_t size);
void disarmPageFaultGuard(PageFaultGuard* guard);
