#include "foundation/memory/Memory.h"

#include <cstdlib>

namespace {

constexpr MemoryStats kStartStats { 0, 0x0FFFFFFF, -1, 0 };

MemoryStats g_liveStats = kStartStats;
MemoryStats g_allStats = kStartStats;
MemoryStats g_frameAllocStats { 0, 0, 0, 0 };
MemoryStats g_frameFreeStats { 0, 0, 0, 0 };

void noDebugAction()
{
}

} // namespace

void* Mem_Alloc(int32_t size)
{
    if (size == 0) {
        size = 1;
    }
    // The size goes to the heap as an unsigned value, as it always did: a
    // negative request is a huge one and is refused.
    return std::malloc(static_cast<size_t>(static_cast<uint32_t>(size)));
}

void Mem_Free(void* block)
{
    if (block != nullptr) {
        std::free(block);
    }
}

void Mem_GetStats(MemoryStats& live, MemoryStats& allTime)
{
    live = g_liveStats;
    allTime = g_allStats;
}

void Mem_GetFrameStats(MemoryStats& allocs, MemoryStats& frees)
{
    allocs = g_frameAllocStats;
    frees = g_frameFreeStats;
}

void Mem_ClearFrameStats()
{
    g_frameAllocStats = kStartStats;
    g_frameFreeStats = kStartStats;
}

void Mem_CollectAllocs()
{
    noDebugAction();
}
void Mem_DumpAllocs(const char*)
{
    noDebugAction();
}
void Mem_DumpRaw()
{
    noDebugAction();
}
void Mem_DumpSorted(const char*)
{
    noDebugAction();
}
void Mem_EnableLeakTest(const char*)
{
    noDebugAction();
}
void Mem_SetCallStackDepth(int)
{
    noDebugAction();
}
