// PtrArray: a growable array of untyped pointers on the game allocator, for
// the older code that keeps lists of borrowed objects. Removal moves the last
// pointer into the hole, so the order is not kept. The array never owns what
// it points to. Main thread only.
#pragma once

#include <cstdint>

class PtrArray {
public:
    // The capacity the first growth gives, and what reserveDefault makes.
    static constexpr int32_t kFirstCapacity = 10;
    static constexpr int32_t kDefaultReserve = 20;

    PtrArray() = default;
    ~PtrArray();
    PtrArray(const PtrArray&) = delete;
    PtrArray& operator=(const PtrArray&) = delete;

    // Appends; a full array first grows to twice its capacity (10 from 0).
    // False, with nothing changed, when the storage cannot be had (logged).
    bool push(void* pointer);
    // Removes the first slot holding the pointer by moving the last pointer
    // into it; nothing when it is not held.
    void remove(void* pointer);
    // Makes room for 20 pointers at once when the capacity is below that.
    bool reserveDefault();

    int32_t getCount() const { return count; }
    int32_t getCapacity() const { return capacity; }
    void* operator[](int32_t index) const { return data[index]; }
    void** begin() const { return data; }
    void** end() const { return data + count; }

private:
    // New storage of capacity + 1 slots holding the stored pointers.
    bool resize(int32_t newCapacity);

    void** data = nullptr;
    int32_t capacity = 0;
    int32_t count = 0;
};
