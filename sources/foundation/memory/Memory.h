// The memory entry points every allocation of the game goes through.
//
// The global operator new and delete forward here, so objects made with new
// and blocks from Mem_Alloc come from one heap and may be freed either way.
// The statistics records are kept for the tools that read them; the entry
// points themselves do not update them. Safe on every thread.
#pragma once

#include <cstdint>

struct MemoryStats {
    int32_t count;
    int32_t min;
    int32_t max;
    int32_t total;
};

// A block of at least `size` bytes (0 is served as 1), or null when the heap
// refuses. Free it with Mem_Free.
void* Mem_Alloc(int32_t size);
// Returns a block from Mem_Alloc (or operator new); null is ignored.
void Mem_Free(void* block);

// Live blocks into the first record, all allocations since start into the second.
void Mem_GetStats(MemoryStats& live, MemoryStats& allTime);
// This frame's allocations into the first record, its frees into the second.
void Mem_GetFrameStats(MemoryStats& allocs, MemoryStats& frees);
// Resets both frame records to count 0, min 0x0FFFFFFF, max -1, total 0.
void Mem_ClearFrameStats();

// Debugging entry points kept for the tools that call them; they do nothing.
void Mem_CollectAllocs();
void Mem_DumpAllocs(const char* fileName);
void Mem_DumpRaw();
void Mem_DumpSorted(const char* fileName);
void Mem_EnableLeakTest(const char* name);
void Mem_SetCallStackDepth(int depth);
