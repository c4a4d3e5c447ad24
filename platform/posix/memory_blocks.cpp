// Memory blocks on a POSIX system: working blocks and results from the C
// heap, large zero-filled blocks mapped from the system; large blocks placed
// and advised for huge pages, and pages filled in or read in at once, where
// the system can (system_extensions.h).

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

#include "platform/posix/system_extensions.h"
#include "platform/system.h"

#if defined(__SANITIZE_ADDRESS__)
#define KORVIL_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KORVIL_ADDRESS_SANITIZER 1
#endif
#endif
#ifdef KORVIL_ADDRESS_SANITIZER
#include <sanitizer/asan_interface.h>
#endif

namespace {

size_t pageBytes() { return static_cast<size_t>(sysconf(_SC_PAGESIZE)); }

// `size` bytes of zeros new from the system; null when refused.
void* mapZeros(size_t size) {
    void* block = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return block == MAP_FAILED ? nullptr : block;
}

// The same, starting at a multiple of `alignment` (a power of two larger
// than a page): a page less than `alignment` more is mapped, and what lies
// before that multiple and after the block's last page is unmapped at once,
// so that the block holds no more address space than mapZeros' does. Null
// when the larger mapping is refused.
void* mapAlignedZeros(size_t size, size_t alignment) {
    const size_t page = pageBytes();
    const size_t blockBytes = (size + page - 1) / page * page;
    if (blockBytes < size || blockBytes > SIZE_MAX - alignment) return nullptr;
    const size_t mappedBytes = blockBytes + alignment - page;
    uint8_t* mapped = static_cast<uint8_t*>(mapZeros(mappedBytes));
    if (mapped == nullptr) return nullptr;
    const size_t lead = (alignment - reinterpret_cast<uintptr_t>(mapped) % alignment) % alignment;
    if (lead > 0) munmap(mapped, lead);
    if (mappedBytes - lead > blockBytes) munmap(mapped + lead + blockBytes, mappedBytes - lead - blockBytes);
    return mapped + lead;
}

// Under AddressSanitizer (the copies of the loader the tests and the fuzzer
// build), the bytes from a mapped block's end to its last page's are marked
// unusable, as the C heap's guards around its blocks are, so that a write
// past the end is reported; they are usable again before the pages go back.
void setBlockEndGuard([[maybe_unused]] void* block, [[maybe_unused]] size_t size, [[maybe_unused]] bool on) {
#ifdef KORVIL_ADDRESS_SANITIZER
    const size_t page = pageBytes();
    const size_t slack = (page - size % page) % page;
    if (on) {
        ASAN_POISON_MEMORY_REGION(static_cast<uint8_t*>(block) + size, slack);
    } else {
        ASAN_UNPOISON_MEMORY_REGION(static_cast<uint8_t*>(block) + size, slack);
    }
#endif
}

// The huge pages' size where a block of `size` bytes can hold one, else 0.
size_t hugePagesFor(size_t size) {
    const size_t hugePage = hugePageBytes();
    return hugePage > 0 && size >= hugePage ? hugePage : 0;
}

}  // namespace

void* systemAllocateWorkingBlock(size_t size) { return malloc(size); }

void* systemAllocateZeroedWorkingBlock(size_t size) { return calloc(1, size); }

void systemReleaseWorkingBlock(void* block) { free(block); }

void* systemAllocateZeroedLargeBlock(size_t size) {
    const size_t hugePage = hugePagesFor(size);
    void* block = hugePage > 0 ? mapAlignedZeros(size, hugePage) : nullptr;
    // Under an address-space limit that leaves room for the block but not
    // for the larger mapping, the block is mapped where it falls.
    if (block == nullptr) block = mapZeros(size);
    if (block == nullptr) return nullptr;
    // All its pages are the block's, the last one too.
    const size_t page = pageBytes();
    if (hugePage > 0) adviseHugePages(block, (size + page - 1) / page * page);
    setBlockEndGuard(block, size, true);
    return block;
}

void systemReleaseLargeBlock(void* block, size_t size) {
    setBlockEndGuard(block, size, false);
    munmap(block, size);
}

// The C heap aligns a block itself; where it maps a block of its own, the
// address space before the aligned start stays with it, never touched.
void* systemAllocateLargeResultBlock(size_t size) {
    const size_t hugePage = hugePagesFor(size);
    void* block = nullptr;
    if (hugePage == 0 || posix_memalign(&block, hugePage, size) != 0) block = malloc(size);
    if (block != nullptr && hugePage > 0) adviseHugePages(block, size);
    return block;
}

void systemPrefaultPages(void* block, size_t size) { prefaultWritablePages(block, size); }

void systemPrefetchPages(const void* start, size_t size) { prefetchMappedPages(start, size); }
