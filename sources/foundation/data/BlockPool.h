// The block pool: fixed-size memory blocks the particle system carves its
// particle records from.
//
// 2000 blocks are made while the engine library is loaded and every pooled
// block is freed when the process exits. Released blocks go back to the free
// list (most recently released first) and are only freed at exit. No lock:
// only the main thread acquires and releases blocks.
#pragma once

#include <cstdint>

// One pooled block: this header, directly followed by the payload.
struct alignas(16) PoolBlock {
    PoolBlock* previous; // list link, the user's while the block is in use
    PoolBlock* next; // list link, the user's while the block is in use
    uint8_t* payloadStart; // first payload byte
    uint32_t capacity; // block size when the block was made
    uint8_t* cursor; // where the next record is carved
};

// The process-wide pool.
struct BlockPoolState {
    uint32_t allocated = 0; // payload bytes of all blocks that exist
    uint32_t limit = 0xFFFFFFFFu; // the most payload bytes that may exist
    uint32_t blockSize = 4096; // payload bytes per new block
    PoolBlock* freeList = nullptr; // blocks ready for use
};

// Blocks blockPoolInit makes up front.
constexpr int32_t kBlockPoolInitialBlocks = 2000;

// Sets the initial values and fills the free list with 2000 blocks. Runs
// during static initialisation; a second call first frees the free list.
void blockPoolInit();
// A block with null links and its cursor at the payload start; null when
// the limit is reached or the heap refuses.
PoolBlock* blockPoolAcquire();
// Gives a block back (null is ignored). It joins the free list while the
// pool is within its limit, else it is freed.
void blockPoolRelease(PoolBlock* block);
// Frees every block of the free list. Runs at exit.
void blockPoolReleaseAll();

// The pool's state, for the statistics pages and tests.
BlockPoolState& blockPoolState();
// Blocks in the free list.
int32_t blockPoolFreeCount();
