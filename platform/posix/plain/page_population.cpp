// Pages with POSIX alone: they come on first use.

#include "platform/posix/system_extensions.h"

void prefaultWritablePages(void*, size_t) {}

void prefetchMappedPages(const void*, size_t) {}
