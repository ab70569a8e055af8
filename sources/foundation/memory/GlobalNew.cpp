// The global operator new and delete of every executable: they forward to the
// memory entry points. Linked into each executable rather than the engine
// library, where the sanitizer runtime's definitions would win.
#include "foundation/memory/Memory.h"

#include <cstdint>
#include <limits>
#include <new>

namespace {

void* allocateOrThrow(std::size_t size)
{
    void* block = size > static_cast<std::size_t>(std::numeric_limits<int32_t>::max())
        ? nullptr
        : Mem_Alloc(static_cast<int32_t>(size));
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    return block;
}

void* allocateOrNull(std::size_t size) noexcept
{
    if (size > static_cast<std::size_t>(std::numeric_limits<int32_t>::max())) {
        return nullptr;
    }
    return Mem_Alloc(static_cast<int32_t>(size));
}

} // namespace

void* operator new(std::size_t size)
{
    return allocateOrThrow(size);
}
void* operator new[](std::size_t size)
{
    return allocateOrThrow(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return allocateOrNull(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return allocateOrNull(size);
}

void operator delete(void* block) noexcept
{
    Mem_Free(block);
}
void operator delete[](void* block) noexcept
{
    Mem_Free(block);
}
void operator delete(void* block, std::size_t) noexcept
{
    Mem_Free(block);
}
void operator delete[](void* block, std::size_t) noexcept
{
    Mem_Free(block);
}
void operator delete(void* block, const std::nothrow_t&) noexcept
{
    Mem_Free(block);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept
{
    Mem_Free(block);
}
