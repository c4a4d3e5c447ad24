// Memory blocks on a POSIX system: working blocks from the C heap; pages
// filled in or read in at once where the system can (system_extensions.h).

#include <cstdlib>

#include "platform/posix/system_extensions.h"
#include "platform/system.h"

void* systemAllocateWorkingBlock(size_t size) { return malloc(size); }

void* systemAllocateZeroedWorkingBlock(size_t size) { return calloc(1, size); }

void systemReleaseWorkingBlock(void* block) { free(block); }

void systemPrefaultPages(void* block, size_t size) { prefaultWritablePages(block, size); }

void systemPrefetchPages(const void* start, size_t size) { prefetchMappedPages(start, size); }
