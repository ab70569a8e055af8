// Small-block memory for attribute trees: nodes, value holders, child maps
// and their entries come and go by the hundred thousand when a save game is
// loaded, so they are carved from slabs instead of one heap call each.
//
// Each thread carves blocks from a slab of its own, one slab per size class,
// without locks. A block remembers its slab, and a slab counts the blocks
// still alive in it; the block that brings the count to zero frees the slab,
// whichever thread that is. A tree may therefore be built on one thread and
// dropped on another. Freed blocks are not reused: a slab goes back to the
// heap as a whole once all of its blocks are gone, which suits trees, which
// are built and dropped as a whole.
//
// Slabs come from Mem_Alloc, like every other allocation, and are 4 KB, so a
// block that outlives the rest of its slab keeps little alive. Requests
// larger than the biggest size class, and those made while a thread is
// shutting down, get a heap block of their own. Under the address sanitizer
// blocks not handed out are poisoned, so use after release, writes past the
// end and double releases are still reported.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

namespace Attr {

// A block of at least `bytes` bytes, aligned to 16; throws std::bad_alloc
// like the global operator new when the heap refuses.
void* poolAllocate(size_t bytes);
// Returns a block from poolAllocate; null is ignored. Any thread may call it.
void poolFree(void* block) noexcept;

// Slabs alive in the process (for tests and statistics).
int64_t poolSlabCount();

// The base of the pooled attribute classes: their objects come from the pool.
struct PooledObject {
    static void* operator new(size_t bytes) { return poolAllocate(bytes); }
    static void operator delete(void* block) noexcept { poolFree(block); }
};

// A standard allocator over the pool, for the nodes of the child maps.
template <class T> struct PoolAllocator {
    using value_type = T;

    PoolAllocator() = default;
    template <class U> PoolAllocator(const PoolAllocator<U>&) noexcept { }

    T* allocate(size_t count)
    {
        if (count > SIZE_MAX / sizeof(T)) {
            throw std::bad_alloc();
        }
        return static_cast<T*>(poolAllocate(count * sizeof(T)));
    }
    void deallocate(T* block, size_t) noexcept { poolFree(block); }

    template <class U> bool operator==(const PoolAllocator<U>&) const noexcept { return true; }
};

} // namespace Attr
