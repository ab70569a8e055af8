// Objects that write themselves as raw bytes at a pointer and read
// themselves back. The caller makes sure the buffer has getSize() bytes.
#pragma once

#include <cstdint>

namespace QCC {

class Storeable {
public:
    virtual ~Storeable() = default;

    // Writes the object at `destination`; returns the pointer just past it.
    virtual uint8_t* store(uint8_t* destination) const = 0;
    // Reads the object from `source`; returns the pointer just past it.
    virtual const uint8_t* restore(const uint8_t* source) = 0;
    // Bytes that store writes.
    virtual uint32_t getSize() const = 0;
};

} // namespace QCC
