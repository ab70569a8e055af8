#include "foundation/data/BlockPool.h"

#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Runs first in its process: the pool was filled while the library loaded.
TEST(BlockPool, FilledBeforeMain)
{
    EXPECT_EQ(blockPoolFreeCount(), 2000);
    EXPECT_EQ(blockPoolState().allocated, 8192000u);
    EXPECT_EQ(blockPoolState().limit, 0xFFFFFFFFu);
    EXPECT_EQ(blockPoolState().blockSize, 4096u);
}

// Each case gives back what it took; the pool is refilled afterwards.
class BlockPoolCase : public testing::Test {
protected:
    void TearDown() override { blockPoolInit(); }
};

TEST_F(BlockPoolCase, BeyondTheFreeListNewBlocksAreMade)
{
    std::vector<PoolBlock*> taken;
    for (int i = 0; i < 2001; ++i) {
        PoolBlock* block = blockPoolAcquire();
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(block->previous, nullptr);
        EXPECT_EQ(block->next, nullptr);
        EXPECT_EQ(block->cursor, block->payloadStart);
        taken.push_back(block);
    }
    EXPECT_EQ(blockPoolFreeCount(), 0);
    EXPECT_EQ(blockPoolState().allocated, 8196096u);
    for (PoolBlock* block : taken) {
        blockPoolRelease(block);
    }
    EXPECT_EQ(blockPoolFreeCount(), 2001);
    EXPECT_EQ(blockPoolState().allocated, 8196096u);
}

TEST_F(BlockPoolCase, ReleasedBlockComesBackFirstReset)
{
    PoolBlock* block = blockPoolAcquire();
    ASSERT_NE(block, nullptr);
    // The payload is the whole block size and suitably aligned for records.
    std::memset(block->payloadStart, 0xAB, block->capacity);
    EXPECT_EQ(block->capacity, 4096u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block->payloadStart) % 16, 0u);
    EXPECT_EQ(block->payloadStart, reinterpret_cast<uint8_t*>(block + 1));

    // The user chains blocks and carves records while it holds them.
    PoolBlock* other = blockPoolAcquire();
    block->next = other;
    other->previous = block;
    block->cursor += 100;
    blockPoolRelease(other);
    blockPoolRelease(block);

    PoolBlock* again = blockPoolAcquire();
    EXPECT_EQ(again, block);
    EXPECT_EQ(again->cursor, again->payloadStart);
    EXPECT_EQ(again->next, nullptr);
    EXPECT_EQ(again->previous, nullptr);
    EXPECT_EQ(blockPoolAcquire(), other);
    blockPoolRelease(again);
    blockPoolRelease(other);
    blockPoolRelease(nullptr);
}

TEST_F(BlockPoolCase, LimitStopsNewBlocksAndFreesReleasedOnes)
{
    BlockPoolState& pool = blockPoolState();
    pool.limit = pool.allocated;
    std::vector<PoolBlock*> taken;
    while (blockPoolFreeCount() > 0) {
        taken.push_back(blockPoolAcquire());
    }
    EXPECT_EQ(blockPoolAcquire(), nullptr);

    // Within the limit a released block goes back to the free list...
    blockPoolRelease(taken.back());
    taken.pop_back();
    EXPECT_EQ(blockPoolFreeCount(), 1);

    // ...beyond it the block is freed and stops counting.
    pool.limit = pool.allocated - 1;
    const uint32_t before = pool.allocated;
    blockPoolRelease(taken.back());
    taken.pop_back();
    EXPECT_EQ(blockPoolFreeCount(), 1);
    EXPECT_EQ(pool.allocated, before - 4096);

    pool.limit = 0xFFFFFFFFu;
    for (PoolBlock* block : taken) {
        blockPoolRelease(block);
    }
}

TEST_F(BlockPoolCase, ReleaseAllEmptiesThePool)
{
    blockPoolReleaseAll();
    EXPECT_EQ(blockPoolFreeCount(), 0);
    EXPECT_EQ(blockPoolState().allocated, 0u);
    blockPoolInit();
    EXPECT_EQ(blockPoolFreeCount(), 2000);
    EXPECT_EQ(blockPoolState().allocated, 8192000u);
}

} // namespace
