#include "foundation/data/BlockPool.h"

#include "foundation/memory/Memory.h"

#include <limits>
#include <new>

namespace {

// Constant-initialised, so a block taken by another static initialiser
// before the pool is filled is still served correctly.
constinit BlockPoolState g_pool {};

void pushFree(PoolBlock* block)
{
    block->cursor = block->payloadStart;
    block->previous = nullptr;
    block->next = g_pool.freeList;
    if (g_pool.freeList != nullptr) {
        g_pool.freeList->previous = block;
    }
    g_pool.freeList = block;
}

PoolBlock* popFree()
{
    PoolBlock* block = g_pool.freeList;
    if (block == nullptr) {
        return nullptr;
    }
    g_pool.freeList = block->next;
    if (g_pool.freeList != nullptr) {
        g_pool.freeList->previous = nullptr;
    }
    block->previous = nullptr;
    block->next = nullptr;
    return block;
}

// Fills the pool when the engine library is loaded and empties it at exit,
// so the blocks never show up as leaks.
struct BlockPoolLifetime {
    BlockPoolLifetime() { blockPoolInit(); }
    ~BlockPoolLifetime() { blockPoolReleaseAll(); }
};

BlockPoolLifetime g_lifetime;

} // namespace

BlockPoolState& blockPoolState()
{
    return g_pool;
}

int32_t blockPoolFreeCount()
{
    int32_t count = 0;
    for (const PoolBlock* block = g_pool.freeList; block != nullptr; block = block->next) {
        ++count;
    }
    return count;
}

void blockPoolInit()
{
    // Blocks already in use keep counting in `allocated`; on the first call
    // there are none and it is 0.
    blockPoolReleaseAll();
    g_pool.limit = 0xFFFFFFFFu;
    g_pool.blockSize = 4096;
    PoolBlock* made = nullptr;
    for (int32_t i = 0; i < kBlockPoolInitialBlocks; ++i) {
        PoolBlock* block = blockPoolAcquire();
        if (block == nullptr) {
            break;
        }
        block->next = made;
        made = block;
    }
    while (made != nullptr) {
        PoolBlock* next = made->next;
        blockPoolRelease(made);
        made = next;
    }
}

PoolBlock* blockPoolAcquire()
{
    if (g_pool.freeList != nullptr) {
        return popFree();
    }
    if (g_pool.limit - g_pool.allocated < g_pool.blockSize) {
        return nullptr;
    }
    const uint64_t bytes = sizeof(PoolBlock) + static_cast<uint64_t>(g_pool.blockSize);
    if (bytes > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) {
        return nullptr;
    }
    void* memory = Mem_Alloc(static_cast<int32_t>(bytes));
    if (memory == nullptr) {
        return nullptr;
    }
    auto* block = new (memory) PoolBlock;
    block->previous = nullptr;
    block->next = nullptr;
    block->payloadStart = reinterpret_cast<uint8_t*>(block + 1);
    block->capacity = g_pool.blockSize;
    block->cursor = block->payloadStart;
    g_pool.allocated += g_pool.blockSize;
    return block;
}

void blockPoolRelease(PoolBlock* block)
{
    if (block == nullptr) {
        return;
    }
    if (g_pool.allocated <= g_pool.limit) {
        pushFree(block);
        return;
    }
    g_pool.allocated -= block->capacity;
    Mem_Free(block);
}

void blockPoolReleaseAll()
{
    while (PoolBlock* block = popFree()) {
        g_pool.allocated -= block->capacity;
        Mem_Free(block);
    }
}
