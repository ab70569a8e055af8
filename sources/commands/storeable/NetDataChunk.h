// NetDataChunk: a few fields of an object packed into one binary blob of a
// saved game (a tag byte, a 16-bit payload length, at most 10000 payload
// bytes), instead of one attribute per field.
//
// Stored form, little-endian: byte 0 tag, bytes 1-2 length, then length
// payload bytes. Writes and reads that would end beyond the 10000-byte
// payload are refused silently and the position is not advanced, so later
// fields are packed or read at the same place. A chunk is used as a local
// object; the payload is part of it and starts zero-filled.
#pragma once

#include "foundation/data/Storeable.h"

#include <cstdint>

namespace QCC {
class DataChunk;
}

class NetDataChunk : public QCC::Storeable {
public:
    static constexpr uint32_t kPayloadSize = 10000;
    static constexpr uint32_t kHeaderSize = 3;

    NetDataChunk();

    // Writes the stored form; returns destination + getSize().
    uint8_t* store(uint8_t* destination) const override;
    // Reads the stored form from a buffer the caller has checked. Returns
    // source + 3 + length. A stored length beyond 10000 is refused with a
    // warning: the chunk is left empty (tag 0, length 0, zero payload) and
    // the result is null.
    const uint8_t* restore(const uint8_t* source) override;
    // As restore, reading nothing at or past `sourceEnd`: a buffer shorter
    // than 3 bytes, or than 3 + the stored length, is refused the same way
    // (empty chunk, null result, a warning).
    const uint8_t* restore(const uint8_t* source, const uint8_t* sourceEnd);
    // length + 3.
    uint32_t getSize() const override;

    // Copies `count` bytes to the start of the payload and adds count to
    // length (which never passes 10000, so store never reads past the
    // payload however the writes overlap); returns the write position after them. Refused (the start
    // position returned) when count exceeds 10000.
    uint8_t* write(const void* bytes, uint32_t count);
    // Copies `count` bytes to `position` inside the payload and adds count to
    // length; returns position + count. Refused (position returned) when the
    // position lies outside the payload or its offset plus count exceeds 10000.
    uint8_t* writeAt(uint8_t* position, const void* bytes, uint32_t count);
    // Copies `count` bytes from the start of the payload; returns the read
    // position after them. Refused (the start position returned, nothing
    // copied) when count exceeds 10000.
    const uint8_t* read(void* destination, uint32_t count) const;
    // Reads further fields from a position read returned, under the same limit.
    const uint8_t* readAt(const uint8_t* position, void* destination, uint32_t count) const;

    // The stored form as a new owned buffer of `chunk` (what a binary
    // attribute holds). False when the buffer cannot be allocated.
    [[nodiscard]] bool storeToDataChunk(QCC::DataChunk& chunk) const;
    // Restores from a binary attribute's chunk, checked against its size.
    // False (and an empty chunk) when the bytes are short or the length too long.
    [[nodiscard]] bool restoreFromDataChunk(const QCC::DataChunk& chunk);

    uint8_t tag = 0; // kind byte chosen by the writer; commands write 0
    uint16_t length = 0; // payload bytes in use, at most 10000
    uint8_t payload[kPayloadSize];

private:
    void makeEmpty();
    // length, but never more than the payload holds.
    uint32_t usedLength() const;
};
