// Pages with POSIX alone: they come on first use, in the system's one size.

#include "platform/posix/system_extensions.h"

void prefaultWritablePages(void*, size_t) {}

void prefetchMappedPages(const void*, size_t) {}

size_t hugePageBytes() { return 0; }

void adviseHugePages(void*, size_t) {}
