#include "platform/page_fault_guard.h"

#include "platform/system.h"

bool readUnderPageFaultGuard(const void* start, uint64_t size, void (*read)(void* context), void* context) {
    // From the start of its first page: some kernels (s390x) give a fault's
    // address rounded down to its page.
    const uintptr_t pageBytes = systemPageBytes();
    const uintptr_t first = reinterpret_cast<uintptr_t>(start) / pageBytes * pageBytes;
    const uintptr_t end = reinterpret_cast<uintptr_t>(start) + static_cast<uintptr_t>(size);
    return systemReadUnderPageFaultGuard(first, end, read, context);
}
