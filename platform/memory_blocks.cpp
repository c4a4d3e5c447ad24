#include "platform/memory_blocks.h"

#include <cstdlib>

#include "platform/fault_injection.h"

void* allocateFixedBlock(size_t size) {
    if (acquisitionMustFail()) return nullptr;
    return malloc(size);
}

void* allocateZeroedBlock(size_t size) {
    if (acquisitionMustFail()) return nullptr;
    return calloc(1, size);
}

void releaseBlock(void* block) { free(block); }

void* allocateFromHeap(size_t size) {
    if (acquisitionMustFail()) return nullptr;
    return malloc(size);
}
