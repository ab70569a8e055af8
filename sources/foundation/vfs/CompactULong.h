// An unsigned 32-bit value in base 128: seven value bits per byte, lowest
// group first, bit 7 set on every byte but the last (0 is 0x00, 128 is
// 0x80 0x01, 300 is 0xAC 0x02). Version 2 archives store name lengths so.
#pragma once

#include "foundation/data/Storeable.h"

#include <cstdint>

namespace QCC {

class CompactULong : public Storeable {
public:
    // The most bytes a 32-bit value takes.
    static constexpr uint32_t maxBytes = 5;

    CompactULong() = default;
    explicit CompactULong(uint32_t value)
        : m_value(value)
    {
    }

    uint8_t* store(uint8_t* destination) const override;
    // Reads at most maxBytes bytes: a longer run of continuation bytes is
    // cut there rather than read on without end.
    const uint8_t* restore(const uint8_t* source) override;
    uint32_t getSize() const override;

    // As restore, but never reads at or past `end`; null when the value does
    // not end before it or runs longer than maxBytes.
    const uint8_t* restore(const uint8_t* source, const uint8_t* end);

    uint32_t getValue() const { return m_value; }
    void setValue(uint32_t value) { m_value = value; }

private:
    uint32_t m_value = 0;
};

} // namespace QCC
