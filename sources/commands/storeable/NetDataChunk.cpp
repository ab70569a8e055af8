/*
 * Packs object fields into a fixed 10000-byte payload and moves it to and from a stored form with
 * a three-byte header. Writers fill the payload through write and writeAt, each returning the next
 * position to chain from, and store then emits the tag, the little-endian length and only the used
 * bytes. Restoring goes the other way: the bounded restore checks the header and the stated length
 * against the buffer end before the unbounded one copies. Every refusal leaves the chunk empty.
 * storeToDataChunk and restoreFromDataChunk wrap these around an owned byte buffer.
 */
#include "commands/storeable/NetDataChunk.h"

#include "foundation/data/DataChunk.h"
#include "foundation/log/Log.h"

#include <cstring>

namespace {

// Offset of `position` in a buffer of `size` bytes at `base`, or -1 when it
// lies outside [base, base + size].
int64_t offsetIn(const uint8_t* base, uint32_t size, const uint8_t* position)
{
    // Comparing as integers keeps the test defined for positions outside the payload; the end
    // itself (offset equal to size) passes, so a zero-byte access there succeeds.
    const auto b = reinterpret_cast<uintptr_t>(base);
    const auto p = reinterpret_cast<uintptr_t>(position);
    if (p < b || p - b > size) {
        return -1;
    }
    return static_cast<int64_t>(p - b);
}

} // namespace

NetDataChunk::NetDataChunk()
{
    std::memset(payload, 0, sizeof(payload));
}

void NetDataChunk::makeEmpty()
{
    tag = 0;
    length = 0;
    std::memset(payload, 0, sizeof(payload));
}

uint32_t NetDataChunk::usedLength() const
{
    // Clamps so that store and getSize stay inside the payload even when length was set directly;
    // for example, a length of 12000 stores 10000 bytes.
    return length < kPayloadSize ? length : kPayloadSize;
}

uint32_t NetDataChunk::getSize() const
{
    return usedLength() + kHeaderSize;
}

uint8_t* NetDataChunk::store(uint8_t* destination) const
{
    const uint32_t used = usedLength();
    destination[0] = tag;
    // A length of 300 (0x012C) is written as the bytes 0x2C then 0x01.
    destination[1] = static_cast<uint8_t>(used & 0xFF);
    destination[2] = static_cast<uint8_t>(used >> 8);
    std::memcpy(destination + kHeaderSize, payload, used);
    return destination + kHeaderSize + used;
}

const uint8_t* NetDataChunk::restore(const uint8_t* source)
{
    if (source == nullptr) {
        logWarning("NetDataChunk::restore: no source bytes");
        makeEmpty();
        return nullptr;
    }
    const uint32_t stored = static_cast<uint32_t>(source[1]) | (static_cast<uint32_t>(source[2]) << 8);
    if (stored > kPayloadSize) {
        logWarning(
            "NetDataChunk::restore: stored length %u exceeds the %u-byte payload", stored, kPayloadSize);
        makeEmpty();
        return nullptr;
    }
    tag = source[0];
    length = static_cast<uint16_t>(stored);
    std::memcpy(payload, source + kHeaderSize, stored);
    // Fields read past the restored length come out as zero, not as leftovers.
    std::memset(payload + stored, 0, kPayloadSize - stored);
    return source + kHeaderSize + stored;
}

const uint8_t* NetDataChunk::restore(const uint8_t* source, const uint8_t* sourceEnd)
{
    if (source == nullptr || sourceEnd == nullptr || sourceEnd < source
        || static_cast<size_t>(sourceEnd - source) < kHeaderSize) {
        logWarning("NetDataChunk::restore: fewer than %u bytes", kHeaderSize);
        makeEmpty();
        return nullptr;
    }
    const size_t available = static_cast<size_t>(sourceEnd - source);
    const uint32_t stored = static_cast<uint32_t>(source[1]) | (static_cast<uint32_t>(source[2]) << 8);
    // An oversized stored length is left for restore(source) to refuse, so only in-range lengths
    // are measured against the buffer; for example, 5 available bytes with a stored length of 4
    // fail because 3 + 4 > 5.
    if (stored <= kPayloadSize && kHeaderSize + stored > available) {
        logWarning("NetDataChunk::restore: %u payload bytes stored but only %zu present", stored,
            available - kHeaderSize);
        makeEmpty();
        return nullptr;
    }
    return restore(source);
}

uint8_t* NetDataChunk::write(const void* bytes, uint32_t count)
{
    return writeAt(payload, bytes, count);
}

uint8_t* NetDataChunk::writeAt(uint8_t* position, const void* bytes, uint32_t count)
{
    const int64_t offset = offsetIn(payload, kPayloadSize, position);
    // The 64-bit sum keeps offset plus count from wrapping; for example, offset 9990 with count 20
    // gives 10010 and is refused.
    if (offset < 0 || static_cast<uint64_t>(offset) + count > kPayloadSize
        || (bytes == nullptr && count != 0)) {
        return position;
    }
    if (count != 0) {
        std::memmove(position, bytes, count);
    }
    // Length grows by count wherever the bytes landed, and the cap at 10000 keeps it inside uint16
    // and the payload.
    const uint32_t grown = static_cast<uint32_t>(length) + count;
    length = static_cast<uint16_t>(grown < kPayloadSize ? grown : kPayloadSize);
    return position + count;
}

const uint8_t* NetDataChunk::read(void* destination, uint32_t count) const
{
    return readAt(payload, destination, count);
}

const uint8_t* NetDataChunk::readAt(const uint8_t* position, void* destination, uint32_t count) const
{
    const int64_t offset = offsetIn(payload, kPayloadSize, position);
    if (offset < 0 || static_cast<uint64_t>(offset) + count > kPayloadSize
        || (destination == nullptr && count != 0)) {
        return position;
    }
    if (count != 0) {
        std::memmove(destination, position, count);
    }
    return position + count;
}

bool NetDataChunk::storeToDataChunk(QCC::DataChunk& chunk) const
{
    // getSize is taken first, so the buffer is exactly the size that store then fills.
    if (!chunk.allocate(getSize())) {
        logWarning("NetDataChunk: cannot allocate %u bytes for the stored form", getSize());
        return false;
    }
    store(chunk.data);
    return true;
}

bool NetDataChunk::restoreFromDataChunk(const QCC::DataChunk& chunk)
{
    // A null buffer is refused before an end pointer is formed from it.
    if (chunk.data == nullptr) {
        logWarning("NetDataChunk::restore: empty binary value");
        makeEmpty();
        return false;
    }
    return restore(chunk.data, chunk.data + chunk.size) != nullptr;
}
