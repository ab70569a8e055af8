// Counts every allocation of the program that includes it, the engine's
// included, by wrapping the C allocator. Include it from one file of a
// benchmark program only: it defines malloc, calloc and realloc.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

inline std::atomic<uint64_t> g_allocations { 0 };

// Allocations since the program started.
inline uint64_t allocationCount()
{
    return g_allocations.load(std::memory_order_relaxed);
}

#if defined(__SANITIZE_ADDRESS__)
#define KELMO_ALLOCATOR_IS_THE_SANITIZERS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KELMO_ALLOCATOR_IS_THE_SANITIZERS 1
#endif
#endif

#ifdef KELMO_ALLOCATOR_IS_THE_SANITIZERS
// The address sanitizer owns the allocator (the test build runs every
// benchmark once under it): counted through its hook instead.
#include <sanitizer/allocator_interface.h>

inline void countAllocation(const volatile void*, size_t)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
}

inline void countNothing(const volatile void*)
{
}

inline const int g_allocationHook = __sanitizer_install_malloc_and_free_hooks(countAllocation, countNothing);
#else
extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);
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
#endif
