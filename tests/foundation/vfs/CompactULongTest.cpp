/*
 * Checks the variable-length unsigned encoding, which stores seven bits per byte with the lowest
 * bits first and sets the high bit on every byte except the last. Each case is stored and then
 * read back by both the unbounded restore and the end-bounded restore. The bounded form must
 * return null and keep the old value when the input is cut off or runs past the length a 32-bit
 * value can take.
 */
#include "foundation/vfs/CompactULong.h"

#include <gtest/gtest.h>

#include <vector>

TEST(CompactULong, StoresSevenBitsPerByteLowestFirst)
{
    struct Case {
        uint32_t value;
        std::vector<uint8_t> bytes;
    };
    // 300 traces as 300 & 0x7F = 0x2C, flagged to 0xAC, then 300 >> 7 = 2 as the final byte;
    // 0xFFFFFFFF needs five bytes, the fifth holding the top four bits as 0x0F.
    const Case cases[] = {
        { 0, { 0x00 } },
        { 127, { 0x7F } },
        { 128, { 0x80, 0x01 } },
        { 300, { 0xAC, 0x02 } },
        { 16383, { 0xFF, 0x7F } },
        { 16384, { 0x80, 0x80, 0x01 } },
        { 0xFFFFFFFFu, { 0xFF, 0xFF, 0xFF, 0xFF, 0x0F } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        QCC::CompactULong value(c.value);
        EXPECT_EQ(value.getSize(), c.bytes.size());
        // Eight zeroed bytes leave room beyond the longest, five-byte case.
        uint8_t buffer[8] = {};
        const uint8_t* end = value.store(buffer);
        const uint8_t* begin = buffer;
        ASSERT_EQ(static_cast<size_t>(end - buffer), c.bytes.size());
        EXPECT_EQ(std::vector<uint8_t>(begin, end), c.bytes);

        QCC::CompactULong read;
        // Both restores must stop exactly where store stopped, so the bytes read match the bytes
        // written.
        EXPECT_EQ(read.restore(buffer), end);
        EXPECT_EQ(read.getValue(), c.value);
        QCC::CompactULong bounded;
        EXPECT_EQ(bounded.restore(buffer, end), end);
        EXPECT_EQ(bounded.getValue(), c.value);
    }
}

TEST(CompactULong, BoundedRestoreRefusesValuesThatDoNotEnd)
{
    const uint8_t cut[] = { 0x80, 0x80 };
    // The continuation bit stays set through the sixth byte, which is more than a 32-bit value can
    // take, so a bounded read must give up even though the seventh byte would end it.
    const uint8_t endless[] = { 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01 };
    QCC::CompactULong value(7);
    EXPECT_EQ(value.restore(cut, cut + sizeof cut), nullptr);
    EXPECT_EQ(value.restore(endless, endless + sizeof endless), nullptr);
    // An empty range also yields null.
    EXPECT_EQ(value.restore(cut, cut), nullptr);
    EXPECT_EQ(value.getValue(), 7u);
    // The unbounded form stops after five bytes rather than reading on.
    EXPECT_EQ(value.restore(endless), endless + 5);
}
