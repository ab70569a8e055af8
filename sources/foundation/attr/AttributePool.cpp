#include "foundation/attr/AttributePool.h"

#include "foundation/memory/Memory.h"

#include <atomic>
#include <limits>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

namespace Attr {

namespace {

// Blocks and their payloads start on 16-byte boundaries, as heap blocks do.
constexpr size_t kAlignment = 16;
constexpr size_t kClassCount = 15;
constexpr size_t kLargestPooled = kClassCount * kAlignment;
// A page: a block that outlives the rest of its slab keeps no more than this alive.
constexpr size_t kSlabBytes = 4096;

// A slab: this header, then its blocks. `live` counts the blocks handed out
// and not yet returned, plus those its carving thread may still hand out.
struct alignas(kAlignment) Slab {
    std::atomic<int64_t> live;
};

// In front of every payload. A block of its own has no slab.
struct alignas(kAlignment) BlockHeader {
    Slab* slab;
    size_t blockBytes;
};
static_assert(sizeof(BlockHeader) == kAlignment);

std::atomic<int64_t> g_slabCount { 0 };

// Shadow memory: blocks that are not handed out stay poisoned, so the address
// sanitizer sees a freed node used, or a write past the end of one.
void poison(const void* bytes, size_t size)
{
#if defined(__SANITIZE_ADDRESS__)
    ASAN_POISON_MEMORY_REGION(bytes, size);
#else
    static_cast<void>(bytes);
    static_cast<void>(size);
#endif
}

void unpoison(const void* bytes, size_t size)
{
#if defined(__SANITIZE_ADDRESS__)
    ASAN_UNPOISON_MEMORY_REGION(bytes, size);
#else
    static_cast<void>(bytes);
    static_cast<void>(size);
#endif
}

void* heapOrThrow(size_t bytes)
{
    void* block = bytes > static_cast<size_t>(std::numeric_limits<int32_t>::max())
        ? nullptr
        : Mem_Alloc(static_cast<int32_t>(bytes));
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    return block;
}

// Drops `count` blocks of the slab; the last one out frees it.
void release(Slab* slab, int64_t count)
{
    if (slab->live.fetch_sub(count, std::memory_order_acq_rel) != count) {
        return;
    }
    unpoison(slab, kSlabBytes);
    Mem_Free(slab);
    g_slabCount.fetch_sub(1, std::memory_order_relaxed);
}

// Where one thread carves the blocks of one size class.
struct Carver {
    Slab* slab = nullptr;
    char* cursor = nullptr;
    char* end = nullptr;

    // Gives up the blocks not yet handed out.
    void drop(size_t blockBytes)
    {
        if (cursor != end) {
            release(slab, static_cast<int64_t>((end - cursor) / static_cast<ptrdiff_t>(blockBytes)));
        }
        slab = nullptr;
        cursor = end = nullptr;
    }

    void startSlab(size_t blockBytes)
    {
        drop(blockBytes);
        char* bytes = static_cast<char*>(heapOrThrow(kSlabBytes));
        size_t capacity = (kSlabBytes - sizeof(Slab)) / blockBytes;
        slab = new (bytes) Slab { static_cast<int64_t>(capacity) };
        cursor = bytes + sizeof(Slab);
        end = cursor + capacity * blockBytes;
        poison(cursor, kSlabBytes - sizeof(Slab));
        g_slabCount.fetch_add(1, std::memory_order_relaxed);
    }
};

size_t blockBytesOf(size_t index)
{
    return sizeof(BlockHeader) + (index + 1) * kAlignment;
}

// Plain data, so reaching it costs no construction check.
struct ThreadSlabs {
    Carver carvers[kClassCount];
    bool reaperArmed = false;
    bool finished = false;
};

thread_local ThreadSlabs t_slabs;

// Gives the thread's unused blocks back when the thread ends. Whatever the
// thread allocates after that gets blocks of their own.
struct ThreadReaper {
    bool armed = false;

    ~ThreadReaper()
    {
        t_slabs.finished = true;
        for (size_t index = 0; index < kClassCount; ++index) {
            t_slabs.carvers[index].drop(blockBytesOf(index));
        }
    }
};

thread_local ThreadReaper t_reaper;

void* writeHeader(char* block, Slab* slab, size_t blockBytes, size_t payloadBytes)
{
    unpoison(block, sizeof(BlockHeader));
    auto* header = new (block) BlockHeader { slab, blockBytes };
    poison(header, sizeof(BlockHeader));
    char* payload = block + sizeof(BlockHeader);
    unpoison(payload, payloadBytes);
    return payload;
}

void* carve(Carver& carver, size_t blockBytes, size_t payloadBytes)
{
    char* block = carver.cursor;
    carver.cursor += blockBytes;
    return writeHeader(block, carver.slab, blockBytes, payloadBytes);
}

// Everything but carving from a slab in use: empty requests, large ones,
// threads shutting down, and a new slab.
[[gnu::noinline]] void* allocateSlowly(size_t bytes)
{
    if (bytes == 0) {
        bytes = 1;
    }
    ThreadSlabs& slabs = t_slabs;
    if (bytes > kLargestPooled || slabs.finished) {
        if (bytes > std::numeric_limits<size_t>::max() - sizeof(BlockHeader)) {
            throw std::bad_alloc();
        }
        char* block = static_cast<char*>(heapOrThrow(sizeof(BlockHeader) + bytes));
        return writeHeader(block, nullptr, sizeof(BlockHeader) + bytes, bytes);
    }
    if (!slabs.reaperArmed) {
        // The first use of the reaper registers its destructor for this thread.
        t_reaper.armed = true;
        slabs.reaperArmed = true;
    }
    size_t index = (bytes - 1) / kAlignment;
    Carver& carver = slabs.carvers[index];
    if (carver.cursor == carver.end) {
        carver.startSlab(blockBytesOf(index));
    }
    return carve(carver, blockBytesOf(index), bytes);
}

} // namespace

void* poolAllocate(size_t bytes)
{
    // Empty requests wrap around to a large index and take the slow way.
    size_t index = (bytes - 1) / kAlignment;
    ThreadSlabs& slabs = t_slabs;
    if (index < kClassCount && !slabs.finished) {
        Carver& carver = slabs.carvers[index];
        if (carver.cursor != carver.end) {
            return carve(carver, blockBytesOf(index), bytes);
        }
    }
    return allocateSlowly(bytes);
}

void poolFree(void* block) noexcept
{
    if (block == nullptr) {
        return;
    }
#if defined(__SANITIZE_ADDRESS__)
    // The heap's own checks never see pooled blocks: touching the first byte
    // makes the sanitizer report a block freed twice, as it would for the heap.
    static_cast<void>(*static_cast<volatile char*>(block));
#endif
    auto* header = reinterpret_cast<BlockHeader*>(static_cast<char*>(block) - sizeof(BlockHeader));
    unpoison(header, sizeof(BlockHeader));
    Slab* slab = header->slab;
    if (slab == nullptr) {
        Mem_Free(header);
        return;
    }
    poison(header, header->blockBytes);
    release(slab, 1);
}

int64_t poolSlabCount()
{
    return g_slabCount.load(std::memory_order_relaxed);
}

} // namespace Attr
