// Large blocks on Linux's transparent huge pages, where the system has them
// on: each block that can hold one starts at a multiple of their size and is
// advised for them ("hg" among its mapping's flags) before it is written,
// without holding more address space than the block (the zero-filled one
// maps exactly its own pages), and gives it all back when released.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/memory_blocks.h"

namespace {

// The size of the huge pages when the system has them on ("always" or
// "madvise"), else 0.
size_t hugePagesOn() {
    std::ifstream sizeFile("/sys/kernel/mm/transparent_hugepage/hpage_pmd_size");
    std::ifstream enabledFile("/sys/kernel/mm/transparent_hugepage/enabled");
    size_t bytes = 0;
    std::string enabled;
    if (!(sizeFile >> bytes) || !std::getline(enabledFile, enabled)) return 0;
    std::ifstream ownFile("/sys/kernel/mm/transparent_hugepage/hugepages-" + std::to_string(bytes / 1024) +
                          "kB/enabled");
    std::string own;
    if (std::getline(ownFile, own) && own.find("[inherit]") == std::string::npos) enabled = own;
    return enabled.find("[never]") == std::string::npos ? bytes : 0;
}

// The mapping of this process that holds `address`: its bounds and its
// flags (smaps' VmFlags); false when none does.
struct Mapping {
    uintptr_t start = 0;
    uintptr_t end = 0;
    std::string flags;
};

bool mappingHolding(const void* address, Mapping* found) {
    std::ifstream smaps("/proc/self/smaps");
    const uintptr_t wanted = reinterpret_cast<uintptr_t>(address);
    bool inside = false;
    for (std::string line; std::getline(smaps, line);) {
        unsigned long start = 0, end = 0;
        if (sscanf(line.c_str(), "%lx-%lx ", &start, &end) == 2 && line.find(':') > line.find(' ')) {
            inside = wanted >= start && wanted < end;
            if (inside) found->start = start, found->end = end;
        } else if (inside && line.rfind("VmFlags:", 0) == 0) {
            found->flags = line.substr(8);
            return true;
        }
    }
    return false;
}

bool advisedForHugePages(const Mapping& mapping) {
    std::istringstream flags(mapping.flags);
    for (std::string flag; flags >> flag;) {
        if (flag == "hg") return true;
    }
    return false;
}

class HugePages : public testing::Test {
   protected:
    void SetUp() override {
        if (std::string(KORVIL_SYSTEM_NAME) != "linux") GTEST_SKIP() << "huge pages are asked for on Linux alone";
        hugePage = hugePagesOn();
        if (hugePage == 0) GTEST_SKIP() << "the system has no transparent huge pages on";
    }
    size_t hugePage = 0;
};

TEST_F(HugePages, AZeroFilledLargeBlockStartsAtOneIsAdvisedAndMapsOnlyItself) {
    const size_t pageBytes = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    for (size_t size : {hugePage, 3 * hugePage + 3 * pageBytes + 12}) {
        void* block = allocateZeroedLargeBlock(size);
        ASSERT_NE(block, nullptr) << size;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % hugePage, 0u) << size;
        Mapping mapping;
        ASSERT_TRUE(mappingHolding(block, &mapping)) << size;
        EXPECT_TRUE(advisedForHugePages(mapping)) << size << ": " << mapping.flags;
        EXPECT_EQ(mapping.start, reinterpret_cast<uintptr_t>(block)) << size;
        EXPECT_EQ(mapping.end - mapping.start, (size + pageBytes - 1) / pageBytes * pageBytes) << size;
        releaseLargeBlock(block, size);
        Mapping after;
        EXPECT_FALSE(mappingHolding(block, &after)) << size << ": not given back";
    }
}

TEST_F(HugePages, ALargeResultBlockStartsAtOneAndIsAdvised) {
    const size_t size = 3 * hugePage + 12;
    void* block = allocatePrefaultedResultBlock(size);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % hugePage, 0u);
    Mapping mapping;
    ASSERT_TRUE(mappingHolding(block, &mapping));
    EXPECT_TRUE(advisedForHugePages(mapping)) << mapping.flags;
    free(block);
}

TEST_F(HugePages, ASmallBlockIsLeftAsItWas) {
    const size_t size = 512 * 1024;
    void* block = allocatePrefaultedResultBlock(size);
    ASSERT_NE(block, nullptr);
    Mapping mapping;
    ASSERT_TRUE(mappingHolding(block, &mapping));
    EXPECT_FALSE(advisedForHugePages(mapping)) << mapping.flags;
    free(block);
}

}  // namespace
