// Counts every allocation of the program that includes it, the engine's
// included, by wrapping the C allocator. Include it from one file of a
// benchmark program only: it defines malloc, calloc and realloc.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);
}

inline std::atomic<uint64_t> g_allocations { 0 };

// Allocations since the program started.
inline uint64_t allocationCount()
{
    return g_allocations.load(std::memory_order_relaxed);
}

extern "C" void* malloc(size_t size)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(size);
}

extern "C" void* calloc(size_t count, size_t size)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(count, size);
}

extern "C" void* realloc(void* block, size_t size)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(block, size);
}
