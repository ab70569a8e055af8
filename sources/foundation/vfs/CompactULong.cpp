/*
 * Writes and reads a 32-bit value as base-128 groups, low group first, and counts its stored
 * length; getSize always matches the bytes store writes, so a buffer can be sized first.
 */
#include "foundation/vfs/CompactULong.h"

namespace QCC {

// Each pass emits the low seven bits with the continuation bit set, then shifts them off; 1000
// gives 0xE8 then 0x07.
uint8_t* CompactULong::store(uint8_t* destination) const
{
    uint32_t value = m_value;
    while (value >= 0x80) {
        *destination++ = static_cast<uint8_t>(value | 0x80);
        value >>= 7;
    }
    *destination++ = static_cast<uint8_t>(value);
    return destination;
}

const uint8_t* CompactULong::restore(const uint8_t* source)
{
    uint32_t value = 0;
    for (uint32_t i = 0; i < maxBytes; ++i) {
        const uint8_t byte = *source++;
        value |= static_cast<uint32_t>(byte & 0x7F) << (7 * i);
        if ((byte & 0x80) == 0) {
            break;
        }
    }
    m_value = value;
    return source;
}

// Returns null both when `end` comes before a byte without bit 7 and when all maxBytes bytes carry
// it; m_value is left as it was then.
const uint8_t* CompactULong::restore(const uint8_t* source, const uint8_t* end)
{
    uint32_t value = 0;
    for (uint32_t i = 0; i < maxBytes && source < end; ++i) {
        const uint8_t byte = *source++;
        value |= static_cast<uint32_t>(byte & 0x7F) << (7 * i);
        if ((byte & 0x80) == 0) {
            m_value = value;
            return source;
        }
    }
    return nullptr;
}

// One byte plus one for each further seven-bit group: 127 takes 1, 1000 takes 2, and any value
// from 2^28 up takes 5.
uint32_t CompactULong::getSize() const
{
    uint32_t size = 1;
    for (uint32_t value = m_value; value >= 0x80; value >>= 7) {
        ++size;
    }
    return size;
}

} // namespace QCC
