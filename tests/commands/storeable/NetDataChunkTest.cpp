/*
 * Checks NetDataChunk, a one-byte tag, a length and a payload of at most 10000 bytes, and its
 * stored form: the tag, the length as two bytes low first, then the payload bytes. Tests fill the
 * payload with write and writeAt, store it to a raw buffer or a QCC::DataChunk and restore it.
 * They also check that writes, reads and restores that would run past the payload or the given
 * buffer are refused, and that a refused restore leaves tag and length at zero.
 */
#include "commands/storeable/NetDataChunk.h"
#include "foundation/data/DataChunk.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

TEST(NetDataChunk, StoredFormOfFourFlagBytes)
{
    NetDataChunk chunk;
    EXPECT_EQ(chunk.tag, 0);
    EXPECT_EQ(chunk.length, 0);
    // An empty chunk stores only its three header bytes.
    EXPECT_EQ(chunk.getSize(), 3u);
    const uint8_t flags[4] = { 0, 0, 0, 1 };
    chunk.write(flags, 4);
    EXPECT_EQ(chunk.getSize(), 7u);
    uint8_t out[7] = {};
    EXPECT_EQ(chunk.store(out), out + 7);
    // Tag 0, length 4 as low and high bytes, then the four payload bytes as written; these are the
    // seven bytes the command flag test expects.
    const uint8_t expected[7] = { 0, 4, 0, 0, 0, 0, 1 };
    EXPECT_EQ(std::memcmp(out, expected, 7), 0);
}

TEST(NetDataChunk, StoreRestoreRoundTrip)
{
    // The lengths cover an empty payload, one byte, a length that needs the high byte (300) and
    // the full payload.
    for (const uint32_t length : { 0u, 1u, 300u, 10000u }) {
        NetDataChunk chunk;
        chunk.tag = 0xA5;
        std::vector<uint8_t> bytes(length);
        for (uint32_t i = 0; i < length; ++i) {
            bytes[i] = static_cast<uint8_t>(i * 7 + 1);
        }
        chunk.write(bytes.data(), length);
        std::vector<uint8_t> stored(chunk.getSize());
        // store returns the end of what it wrote, 3 + length bytes past the start.
        EXPECT_EQ(chunk.store(stored.data()), stored.data() + 3 + length);
        EXPECT_EQ(stored[1] | (stored[2] << 8), static_cast<int>(length));

        NetDataChunk back;
        EXPECT_EQ(back.restore(stored.data()), stored.data() + 3 + length);
        EXPECT_EQ(back.tag, 0xA5);
        EXPECT_EQ(back.length, length);
        EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), back.payload));

        NetDataChunk checked;
        // The two-argument restore also checks the stored length against the end of the buffer.
        EXPECT_EQ(checked.restore(stored.data(), stored.data() + stored.size()), stored.data() + 3 + length);
        EXPECT_EQ(checked.length, length);
    }
}

TEST(NetDataChunk, PackAndReadFieldsInOrder)
{
    NetDataChunk chunk;
    const int32_t id = -42;
    const float speed = 1.5f;
    const uint8_t flag = 1;
    // write starts at the payload start and returns the position after it; writeAt goes on from
    // such a position, so 4 + 4 + 1 bytes give length 9.
    uint8_t* position = chunk.write(&id, sizeof(id));
    EXPECT_EQ(position, chunk.payload + 4);
    position = chunk.writeAt(position, &speed, sizeof(speed));
    position = chunk.writeAt(position, &flag, 1);
    EXPECT_EQ(position, chunk.payload + 9);
    EXPECT_EQ(chunk.length, 9);

    QCC::DataChunk value;
    ASSERT_TRUE(chunk.storeToDataChunk(value));
    // 9 payload bytes plus 3 header bytes make 12.
    EXPECT_EQ(value.size, 12u);

    NetDataChunk back;
    ASSERT_TRUE(back.restoreFromDataChunk(value));
    int32_t idBack = 0;
    float speedBack = 0;
    uint8_t flagBack = 0;
    const uint8_t* read = back.read(&idBack, sizeof(idBack));
    read = back.readAt(read, &speedBack, sizeof(speedBack));
    read = back.readAt(read, &flagBack, 1);
    EXPECT_EQ(read, back.payload + 9);
    EXPECT_EQ(idBack, id);
    EXPECT_EQ(speedBack, speed);
    EXPECT_EQ(flagBack, flag);
    // Past the restored length the payload reads as zeros.
    uint32_t extra = 0xFFFFFFFF;
    back.readAt(read, &extra, sizeof(extra));
    EXPECT_EQ(extra, 0u);
}

TEST(NetDataChunk, WritesAndReadsBeyondThePayloadAreRefused)
{
    std::vector<uint8_t> big(10001, 7);
    NetDataChunk chunk;
    // A write longer than the payload is refused whole: it returns the payload start and length
    // stays 0.
    EXPECT_EQ(chunk.write(big.data(), 10001), chunk.payload);
    EXPECT_EQ(chunk.length, 0);
    EXPECT_EQ(chunk.write(big.data(), 10000), chunk.payload + 10000);
    EXPECT_EQ(chunk.length, 10000);

    NetDataChunk fields;
    uint8_t* position = fields.write(big.data(), 9998);
    const uint32_t four = 4;
    EXPECT_EQ(fields.writeAt(position, &four, 4), position); // would end at 10002
    EXPECT_EQ(fields.length, 9998);
    // Two bytes fit exactly and end at 10000, after which even one byte is refused.
    position = fields.writeAt(position, &four, 2);
    EXPECT_EQ(position, fields.payload + 10000);
    EXPECT_EQ(fields.writeAt(position, &four, 1), position);
    // Positions outside the payload are refused, never written.
    uint8_t outside[4] = {};
    EXPECT_EQ(fields.writeAt(outside, &four, 4), outside);
    // One byte before the payload, made without pointer arithmetic outside the array.
    auto* before = reinterpret_cast<uint8_t*>(reinterpret_cast<uintptr_t>(fields.payload) - 1);
    EXPECT_EQ(fields.writeAt(before, &four, 1), before);

    std::vector<uint8_t> sink(10001, 0);
    // A read longer than the payload is refused and copies nothing into sink.
    EXPECT_EQ(fields.read(sink.data(), 10001), fields.payload);
    EXPECT_EQ(sink[0], 0);
    const uint8_t* read = fields.read(sink.data(), 9999);
    // From offset 9999, two bytes would pass the end but one still fits.
    EXPECT_EQ(fields.readAt(read, sink.data(), 2), read);
    EXPECT_EQ(fields.readAt(read, sink.data(), 1), fields.payload + 10000);
}

TEST(NetDataChunk, OverlappingWritesNeverPushLengthPastThePayload)
{
    std::vector<uint8_t> bytes(10000, 3);
    NetDataChunk chunk;
    // write always starts at the payload start, so a second full write overwrites the first and
    // length stays 10000.
    chunk.write(bytes.data(), 10000);
    chunk.write(bytes.data(), 10000);
    EXPECT_EQ(chunk.length, 10000);
    EXPECT_EQ(chunk.getSize(), 10003u);
    std::vector<uint8_t> out(chunk.getSize());
    EXPECT_EQ(chunk.store(out.data()), out.data() + out.size());
}

// Stored bytes in an exact-size heap block, so reads past them are caught.
std::unique_ptr<uint8_t[]> exactBytes(const std::vector<uint8_t>& bytes)
{
    // An empty list still gets a one-byte block, so the pointer is never null.
    std::unique_ptr<uint8_t[]> block(new uint8_t[bytes.empty() ? 1 : bytes.size()]);
    std::copy(bytes.begin(), bytes.end(), block.get());
    return block;
}

TEST(NetDataChunk, StoredLengthBeyondPayloadIsRefused)
{
    // The header claims 10001 bytes, one more than the payload holds, and that many bytes are
    // present, so only the length limit can refuse it.
    std::vector<uint8_t> stored(3 + 10001, 9);
    stored[0] = 5;
    stored[1] = 10001 & 0xFF;
    stored[2] = 10001 >> 8;
    auto block = exactBytes(stored);
    NetDataChunk chunk;
    chunk.tag = 1;
    // A tag and ten bytes are set first, so the test sees a refused restore reset tag, length and
    // the payload's first byte.
    chunk.write(stored.data(), 10);
    EXPECT_EQ(chunk.restore(block.get()), nullptr);
    EXPECT_EQ(chunk.tag, 0);
    EXPECT_EQ(chunk.length, 0);
    EXPECT_EQ(chunk.payload[0], 0);
    EXPECT_EQ(chunk.restore(block.get(), block.get() + stored.size()), nullptr);
    EXPECT_EQ(chunk.length, 0);
}

TEST(NetDataChunk, ShortBuffersAreRefused)
{
    // Each buffer is too short: under three header bytes, or fewer payload bytes than its length
    // claims, as with three bytes after a length of 4.
    const std::vector<std::vector<uint8_t>> cases = {
        {},
        { 0 },
        { 0, 4 },
        { 0, 4, 0 },
        { 0, 4, 0, 1, 2, 3 },
        { 7, 0xFF, 0xFF, 1 },
    };
    for (const auto& bytes : cases) {
        auto block = exactBytes(bytes);
        NetDataChunk chunk;
        chunk.tag = 3;
        EXPECT_EQ(chunk.restore(block.get(), block.get() + bytes.size()), nullptr) << bytes.size();
        EXPECT_EQ(chunk.tag, 0);
        EXPECT_EQ(chunk.length, 0);

        QCC::DataChunk value;
        value.data = block.get();
        value.size = static_cast<uint32_t>(bytes.size());
        // owns is false because block still owns these bytes.
        value.owns = false;
        EXPECT_FALSE(chunk.restoreFromDataChunk(value));
    }
    NetDataChunk chunk;
    // A null buffer and an empty DataChunk are refused as well.
    EXPECT_EQ(chunk.restore(nullptr), nullptr);
    EXPECT_FALSE(chunk.restoreFromDataChunk(QCC::DataChunk()));
}

} // namespace
