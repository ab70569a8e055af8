/*
 * Stores borrowed pointers in one block from Mem_Alloc; push doubles the block when it is full,
 * and remove fills a hole by moving the last entry into it. resize is the only place where the
 * storage changes: it allocates capacity + 1 slots, copies the live pointers, then frees the old
 * block.
 */
#include "foundation/PtrArray.h"

#include "foundation/log/Log.h"
#include "foundation/memory/Memory.h"

#include <algorithm>
#include <cstring>
#include <limits>

PtrArray::~PtrArray()
{
    Mem_Free(data);
}

bool PtrArray::resize(int32_t newCapacity)
{
    // One slot more than usable, as the storage always had; a size past 32
    // bits asks for the largest block, which the heap refuses.
    const int64_t bytes = (static_cast<int64_t>(newCapacity) + 1) * static_cast<int64_t>(sizeof(void*));
    // For example, a capacity of 10 with 8-byte pointers requests (10 + 1) * 8 = 88 bytes.
    const int32_t request = bytes > std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max()
                                                                         : static_cast<int32_t>(bytes);
    auto* grown = static_cast<void**>(Mem_Alloc(request));
    if (grown == nullptr) {
        logError("PtrArray: no room for %d pointers", newCapacity);
        return false;
    }
    if (count > 0) {
        std::memcpy(grown, data, static_cast<size_t>(count) * sizeof(void*));
    }
    Mem_Free(data);
    data = grown;
    capacity = newCapacity;
    return true;
}

bool PtrArray::push(void* pointer)
{
    if (count == capacity) {
        // Capacity grows 0, 10, 20, 40 and so on, held at the int32 maximum.
        const int64_t grown = capacity == 0 ? kFirstCapacity : static_cast<int64_t>(capacity) * 2;
        if (!resize(static_cast<int32_t>(std::min<int64_t>(grown, std::numeric_limits<int32_t>::max())))) {
            return false;
        }
    }
    data[count++] = pointer;
    return true;
}

void PtrArray::remove(void* pointer)
{
    for (int32_t i = 0; i < count; ++i) {
        if (data[i] == pointer) {
            data[i] = data[--count];
            return;
        }
    }
}

bool PtrArray::reserveDefault()
{
    // The short-circuit leaves a capacity of 20 or more as it is.
    return capacity >= kDefaultReserve || resize(kDefaultReserve);
}
