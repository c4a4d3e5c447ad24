// The blocks a load writes whole, small and large (from 1 MiB on the
// system's own, see huge_pages_test.cpp): a zero-filled one holds zeros over
// its whole size, also where memory a block released before had filled is
// handed back, and every byte of each can be written.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/memory_blocks.h"

namespace {

size_t nonZeroBytes(const uint8_t* block, size_t size) {
    size_t count = 0;
    for (size_t i = 0; i < size; ++i) count += block[i] != 0;
    return count;
}

// Just under, at and over a megabyte, over two (a huge page on x86-64) and
// an odd size of several.
const size_t sizes[] = {(size_t{1} << 20) - 4, size_t{1} << 20, (size_t{2} << 20) + 12, (size_t{5} << 20) + 4092};

TEST(LargeBlocks, AZeroFilledBlockIsZerosOverItsWholeSizeAndWritable) {
    for (size_t size : sizes) {
        for (int turn = 0; turn < 2; ++turn) {  // the second in the first's place, likely
            auto* block = static_cast<uint8_t*>(allocateZeroedLargeBlock(size));
            ASSERT_NE(block, nullptr) << size;
            EXPECT_EQ(nonZeroBytes(block, size), 0u) << "of " << size << " bytes, turn " << turn;
            memset(block, 0xA5, size);
            releaseLargeBlock(block, size);
        }
    }
    releaseLargeBlock(nullptr, sizes[0]);
    releaseLargeBlock(nullptr, sizes[3]);
}

TEST(LargeBlocks, AResultBlockIsWritableWholeAndReleasedWithFree) {
    for (size_t size : sizes) {
        auto* block = static_cast<uint8_t*>(allocatePrefaultedResultBlock(size));
        ASSERT_NE(block, nullptr) << size;
        memset(block, 0x5A, size);
        EXPECT_EQ(block[0], 0x5A);
        EXPECT_EQ(block[size - 1], 0x5A);
        free(block);
    }
}

}  // namespace
