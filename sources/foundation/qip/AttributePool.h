// QIP::AttributePool: the blocks every node, name, value and child vector of
// a QIP tree lives in. A tree is valid exactly as long as its pool; the pool
// frees everything at once and never frees single allocations.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace QIP {

class AttributePool {
public:
    struct Block {
        uint8_t* begin = nullptr;
        uint8_t* cursor = nullptr;
        uint32_t size = 0;
    };

    AttributePool() = default;
    ~AttributePool();
    AttributePool(const AttributePool&) = delete;
    AttributePool& operator=(const AttributePool&) = delete;

    // The last block's cursor when it has `count` bytes left (the cursor then
    // moves on); otherwise a new block of exactly `count` bytes, fully used.
    // Null when the allocator refuses.
    void* allocate(uint32_t count);
    // The same, starting at a multiple of `alignment` (a power of two, at most 16).
    void* allocateAligned(uint32_t count, uint32_t alignment);
    // Appends a block holding a copy of the bytes with its cursor at its
    // start, so the next allocate calls hand out consecutive slices of them.
    // Returns the copy; null when the allocator refuses.
    uint8_t* loadData(const void* bytes, uint32_t count);
    // Bytes left after the last block's cursor.
    uint32_t remaining() const;
    // Frees every block; trees made from the pool are gone.
    void clear();

    const std::vector<Block>& getBlocks() const { return blocks; }

    uint64_t totalBytes = 0; // sum of the block sizes

private:
    Block* appendBlock(uint32_t count);

    std::vector<Block> blocks;
};

} // namespace QIP
