// Pages on Linux: filled in or read in at once with madvise's
// MADV_POPULATE_WRITE and MADV_POPULATE_READ (kernel 5.14 and later); where
// the kernel lacks them, the pages come on first use as usual. Large blocks
// and large mapped ranges backed by transparent huge pages where the system
// has them on: advised with MADV_HUGEPAGE, which "madvise" needs and
// "always" takes as it is.

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/posix/system_extensions.h"

namespace {

const char* const transparentHugePages = "/sys/kernel/mm/transparent_hugepage";

uintptr_t pageBytes() { return static_cast<uintptr_t>(sysconf(_SC_PAGESIZE)); }

// Gives `advice` for the whole pages among the `size` bytes from `block`:
// those it would change past the block's ends are left as they are.
[[maybe_unused]] void adviseWholePages(void* block, size_t size, int advice) {
    const uintptr_t page = pageBytes();
    uintptr_t start = (reinterpret_cast<uintptr_t>(block) + page - 1) / page * page;
    uintptr_t end = (reinterpret_cast<uintptr_t>(block) + size) / page * page;
    if (end > start) madvise(reinterpret_cast<void*>(start), end - start, advice);
}

// The text of a small system file, terminated, in the `size` bytes at `text`;
// false when it cannot be read.
bool readSystemSetting(const char* path, char* text, size_t size) {
    int descriptor = open(path, O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) return false;
    ssize_t count = read(descriptor, text, size - 1);
    close(descriptor);
    if (count <= 0) return false;
    text[count] = '\0';
    return true;
}

}  // namespace

void prefaultWritablePages(void* block, size_t size) {
#ifdef MADV_POPULATE_WRITE
    adviseWholePages(block, size, MADV_POPULATE_WRITE);
#else
    (void)block, (void)size;
#endif
}

void prefetchMappedPages(const void* start, size_t size) {
#ifdef MADV_POPULATE_READ
    // Reading is harmless to the partly covered first and last pages; where a
    // page is gone, the reader faults as usual.
    const uintptr_t page = pageBytes();
    uintptr_t first = reinterpret_cast<uintptr_t>(start) / page * page;
    uintptr_t end = reinterpret_cast<uintptr_t>(start) + size;
#ifdef MADV_HUGEPAGE
    // A file not yet in the page cache is then read in huge pages, where its
    // file system holds them (ext4 from 6.16 on, XFS), in far fewer and
    // larger reads and faults; pages already cached stay as they are.
    const size_t hugePage = hugePageBytes();
    if (hugePage > 0 && size >= hugePage) madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
#endif
    madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_READ);
#else
    (void)start, (void)size;
#endif
}

// The size a page table's middle level maps at once (2 MiB on x86-64), in
// hpage_pmd_size; "[never]" in the setting for that size
// (hugepages-<kB>kB/enabled, on kernels with huge pages of several sizes)
// or, where that defers to it with "[inherit]" or is missing, in the
// setting of them all (enabled) switches them off. Read at each call: the
// administrator may change them at any time, and a large block is worth two
// small reads.
size_t hugePageBytes() {
    char text[96];
    char path[128];
    snprintf(path, sizeof path, "%s/hpage_pmd_size", transparentHugePages);
    if (!readSystemSetting(path, text, sizeof text)) return 0;
    const unsigned long long bytes = strtoull(text, nullptr, 10);
    const uintptr_t page = pageBytes();
    if (bytes <= page || bytes > SIZE_MAX / 2 || (bytes & (bytes - 1)) != 0) return 0;

    snprintf(path, sizeof path, "%s/hugepages-%llukB/enabled", transparentHugePages, bytes / 1024);
    bool ownSetting = readSystemSetting(path, text, sizeof text) && strstr(text, "[inherit]") == nullptr;
    if (!ownSetting) {
        snprintf(path, sizeof path, "%s/enabled", transparentHugePages);
        if (!readSystemSetting(path, text, sizeof text)) return 0;
    }
    return strstr(text, "[never]") != nullptr ? 0 : static_cast<size_t>(bytes);
}

void adviseHugePages(void* block, size_t size) {
#ifdef MADV_HUGEPAGE
    adviseWholePages(block, size, MADV_HUGEPAGE);
#else
    (void)block, (void)size;
#endif
}
