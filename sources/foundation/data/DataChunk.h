// QCC::DataChunk: a byte buffer that travels through the program, mostly as
// the value of a binary attribute held through a SharedPtr.
//
// The chunk frees its buffer with Mem_Free on destruction when `owns` is set,
// so a buffer handed to an owning chunk must come from Mem_Alloc. A chunk
// that does not own its buffer only points at bytes someone else keeps alive.
#pragma once

#include <cstdint>

namespace QCC {

class DataChunk {
public:
    DataChunk() = default;
    virtual ~DataChunk();

    // Two owners of one buffer would free it twice.
    DataChunk(const DataChunk&) = delete;
    DataChunk& operator=(const DataChunk&) = delete;

    // Replaces the buffer by a fresh owned one of `bytes` bytes (contents
    // undefined). False, and the chunk left empty, when the heap refuses.
    [[nodiscard]] bool allocate(uint32_t bytes);
    // Frees an owned buffer and leaves the chunk empty and owning.
    void clear();

    uint8_t* data = nullptr; // null when empty
    uint32_t size = 0; // bytes in data
    bool owns = true; // the destructor frees data with Mem_Free
};

} // namespace QCC
