/*
 * Checks the global allocator wrapper: distinct blocks for zero-byte requests, that new/delete and
 * Mem_Alloc/Mem_Free can be mixed, and what the statistics functions report.
 */
#include "foundation/memory/Memory.h"

#include <gtest/gtest.h>

TEST(Memory, ZeroBytesGiveDistinctBlocks)
{
    // Each zero-byte request must give its own non-null block, and freeing null must be accepted.
    void* a = Mem_Alloc(0);
    void* b = Mem_Alloc(0);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    Mem_Free(a);
    Mem_Free(b);
    Mem_Free(nullptr);
}

TEST(Memory, NewAndMemFreeShareOneHeap)
{
    int* viaNew = new int(7);
    Mem_Free(viaNew);
    auto* viaAlloc = static_cast<int*>(Mem_Alloc(sizeof(int)));
    *viaAlloc = 3;
    delete viaAlloc;
}

TEST(Memory, StatisticsKeepTheirStartValues)
{
    // Even with a live 100-byte block, both totals must keep their start values.
    MemoryStats live {}, all {};
    void* block = Mem_Alloc(100);
    Mem_GetStats(live, all);
    Mem_Free(block);
    for (const MemoryStats& s : { live, all }) {
        EXPECT_EQ(s.count, 0);
        EXPECT_EQ(s.min, 0x0FFFFFFF);
        EXPECT_EQ(s.max, -1);
        EXPECT_EQ(s.total, 0);
    }
}

TEST(Memory, FrameStatisticsAreZeroUntilCleared)
{
    // The outputs are prefilled with 1 to prove they get overwritten. They read zero before the
    // first clear and take the start values after it.
    MemoryStats allocs { 1, 1, 1, 1 }, frees { 1, 1, 1, 1 };
    Mem_GetFrameStats(allocs, frees);
    EXPECT_EQ(allocs.count, 0);
    EXPECT_EQ(allocs.min, 0);
    EXPECT_EQ(frees.max, 0);
    Mem_ClearFrameStats();
    Mem_GetFrameStats(allocs, frees);
    EXPECT_EQ(allocs.min, 0x0FFFFFFF);
    EXPECT_EQ(frees.max, -1);
    EXPECT_EQ(frees.total, 0);
}
