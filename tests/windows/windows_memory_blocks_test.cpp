// The loader's working blocks on Windows, from LocalAlloc: a zero-filled one
// holds zeros over its whole size, also where the heap hands back memory a
// block released before it had filled.

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <cstring>

#include "platform/memory_blocks.h"

namespace {

TEST(WindowsMemoryBlocks, AZeroFilledBlockIsZerosOverItsWholeSize) {
    for (size_t size : {size_t{1}, size_t{100}, size_t{4096}, size_t{300000}}) {
        // A block of the same size filled and released first, so that the
        // next one likely takes its place.
        void* used = allocateWorkingBlock(size);
        ASSERT_NE(used, nullptr) << size;
        ASSERT_GE(LocalSize(used), size) << size;
        memset(used, 0xA5, size);
        releaseWorkingBlock(used);

        auto* block = static_cast<uint8_t*>(allocateZeroedWorkingBlock(size));
        ASSERT_NE(block, nullptr) << size;
        ASSERT_GE(LocalSize(block), size) << size;
        size_t nonZero = 0;
        for (size_t i = 0; i < size; ++i) nonZero += block[i] != 0;
        EXPECT_EQ(nonZero, 0u) << "of " << size << " bytes";
        memset(block, 0x5A, size);  // all of it can be written
        releaseWorkingBlock(block);
    }
}

}  // namespace
