// Pages filled in or read in at once on Linux, with madvise's
// MADV_POPULATE_WRITE and MADV_POPULATE_READ (kernel 5.14 and later); where
// the kernel lacks them, the pages come on first use as usual.

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

#include "platform/posix/system_extensions.h"

void prefaultWritablePages(void* block, size_t size) {
#ifdef MADV_POPULATE_WRITE
    const uintptr_t pageBytes = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    uintptr_t start = (reinterpret_cast<uintptr_t>(block) + pageBytes - 1) / pageBytes * pageBytes;
    uintptr_t end = (reinterpret_cast<uintptr_t>(block) + size) / pageBytes * pageBytes;
    if (end > start) madvise(reinterpret_cast<void*>(start), end - start, MADV_POPULATE_WRITE);
#else
    (void)block, (void)size;
#endif
}

void prefetchMappedPages(const void* start, size_t size) {
#ifdef MADV_POPULATE_READ
    // Reading is harmless to the partly covered first and last pages; where a
    // page is gone, the reader faults as usual.
    const uintptr_t pageBytes = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    uintptr_t first = reinterpret_cast<uintptr_t>(start) / pageBytes * pageBytes;
    uintptr_t end = reinterpret_cast<uintptr_t>(start) + size;
    madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_READ);
#else
    (void)start, (void)size;
#endif
}
