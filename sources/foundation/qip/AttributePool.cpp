/*
 * Hands out memory by bumping a cursor through the last of a list of Mem_Alloc blocks. A request
 * that does not fit gets a fresh block of exactly its size, and leftover bytes in earlier blocks
 * are never reused. loadData appends a block prefilled with bytes so that later allocations read
 * them back in order, and clear or the destructor returns every block with Mem_Free.
 */
#include "foundation/qip/AttributePool.h"

#include "foundation/memory/Memory.h"

#include <cstring>
#include <limits>

namespace QIP {

AttributePool::~AttributePool()
{
    clear();
}

void AttributePool::clear()
{
    for (Block& block : blocks) {
        Mem_Free(block.begin);
    }
    blocks.clear();
    totalBytes = 0;
}

AttributePool::Block* AttributePool::appendBlock(uint32_t count)
{
    // Mem_Alloc takes a signed size.
    if (count > static_cast<uint32_t>(std::numeric_limits<int32_t>::max())) {
        return nullptr;
    }
    auto* memory = static_cast<uint8_t*>(Mem_Alloc(static_cast<int32_t>(count)));
    if (memory == nullptr) {
        return nullptr;
    }
    blocks.push_back(Block { memory, memory, count });
    totalBytes += count;
    return &blocks.back();
}

uint32_t AttributePool::remaining() const
{
    if (blocks.empty()) {
        return 0;
    }
    const Block& last = blocks.back();
    return static_cast<uint32_t>(last.begin + last.size - last.cursor);
}

void* AttributePool::allocate(uint32_t count)
{
    return allocateAligned(count, 1);
}

void* AttributePool::allocateAligned(uint32_t count, uint32_t alignment)
{
    if (!blocks.empty()) {
        Block& last = blocks.back();
        auto address = reinterpret_cast<uintptr_t>(last.cursor);
        // Bytes to the next multiple: a cursor at address 1003 with alignment 4 gets (4 - 3) % 4 =
        // 1 byte of padding; one at 1004 gets 0.
        uint32_t padding = static_cast<uint32_t>((alignment - address % alignment) % alignment);
        // Tested in two steps so that remaining() - padding cannot wrap below zero.
        if (remaining() >= padding && remaining() - padding >= count) {
            last.cursor += padding;
            uint8_t* result = last.cursor;
            last.cursor += count;
            return result;
        }
    }
    // A new block comes from the allocator, which aligns for any type.
    Block* block = appendBlock(count);
    if (block == nullptr) {
        return nullptr;
    }
    block->cursor = block->begin + count;
    return block->begin;
}

uint8_t* AttributePool::loadData(const void* bytes, uint32_t count)
{
    Block* block = appendBlock(count);
    if (block == nullptr) {
        return nullptr;
    }
    if (count > 0) {
        std::memcpy(block->begin, bytes, count);
    }
    return block->begin;
}

} // namespace QIP
