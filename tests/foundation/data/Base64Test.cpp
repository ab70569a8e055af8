/*
 * Tests the base64 encoder and decoder against standard vectors, capacity limits, fixed results
 * for odd text, and random input. The encode helper sizes its buffer with base64EncodedSize, which
 * counts the terminator. The decode helper passes a buffer of exactly the requested capacity and a
 * sentinel length, so an overrun and any length written on failure are both caught.
 */
#include "foundation/data/Base64.h"

#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

std::string encode(const std::string& bytes)
{
    std::vector<char> out(base64EncodedSize(static_cast<uint32_t>(bytes.size())));
    EXPECT_EQ(base64Encode(static_cast<uint32_t>(out.size()), out.data(), bytes.data(),
                  static_cast<uint32_t>(bytes.size())),
        0);
    // The encoder writes a terminator, so the string ends there.
    return std::string(out.data());
}

struct Decoded {
    int result;
    std::string bytes;
};

Decoded decode(const std::string& text, uint32_t capacity = 64)
{
    // Exactly `capacity` bytes, so a write past it is caught by the sanitizer.
    std::unique_ptr<uint8_t[]> out(new uint8_t[capacity > 0 ? capacity : 1]);
    // The sentinel must stay untouched when decoding fails.
    uint32_t length = 12345;
    // A capacity of zero still allocates one byte, but zero is what the decoder is told.
    const int result = base64Decode(text.c_str(), out.get(), capacity, &length);
    if (result != 0) {
        EXPECT_EQ(length, 12345u) << text;
        return { result, {} };
    }
    return { result, std::string(reinterpret_cast<const char*>(out.get()), length) };
}

TEST(Base64, StandardVectorsBothWays)
{
    const std::pair<std::string, std::string> vectors[] = {
        { "", "" },
        { "f", "Zg==" },
        { "fo", "Zm8=" },
        { "foo", "Zm9v" },
        { "foob", "Zm9vYg==" },
        { "fooba", "Zm9vYmE=" },
        { "foobar", "Zm9vYmFy" },
        { std::string("\x00\xFF\xFE", 3), "AP/+" },
    };
    for (const auto& [bytes, text] : vectors) {
        EXPECT_EQ(encode(bytes), text);
        const Decoded back = decode(text);
        EXPECT_EQ(back.result, 0) << text;
        EXPECT_EQ(back.bytes, bytes) << text;
    }
}

TEST(Base64, EncodeCapacity)
{
    const uint8_t three[3] = { 1, 2, 3 };
    char out[16];
    // Three bytes make one four-character group plus a terminator, so 5 fits and 4 does not. Empty
    // input still needs one byte for the terminator.
    EXPECT_EQ(base64Encode(5, out, three, 3), 0);
    EXPECT_EQ(base64Encode(4, out, three, 3), -1);
    EXPECT_EQ(base64Encode(0, out, three, 0), -1);
    EXPECT_EQ(base64Encode(1, out, three, 0), 0);
    EXPECT_STREQ(out, "");
    EXPECT_EQ(base64EncodedSize(0), 1u);
    // Four bytes need two groups: 8 characters and a terminator.
    EXPECT_EQ(base64EncodedSize(4), 9u);

    // A short destination keeps the groups that fitted, without terminator.
    const char six[] = "foobar";
    std::memset(out, '#', sizeof(out));
    // With room for 6, the first group fits and the second does not; the bytes after it keep their
    // '#'.
    EXPECT_EQ(base64Encode(6, out, six, 6), -1);
    EXPECT_EQ(std::string(out, 6), "Zm9v##");
}

struct DecodeCase {
    const char* label;
    std::string text;
    uint32_t capacity;
    int result;
    std::string bytes;
};

// Prints only the label, so failure messages name the case.
void PrintTo(const DecodeCase& c, std::ostream* out)
{
    *out << c.label;
}

class Base64Decode : public testing::TestWithParam<DecodeCase> { };

TEST_P(Base64Decode, GivesDefinedResult)
{
    const DecodeCase& c = GetParam();
    const Decoded got = decode(c.text, c.capacity);
    EXPECT_EQ(got.result, c.result);
    EXPECT_EQ(got.bytes, c.bytes);
}

// Decoding skips blanks inside groups and bytes outside the alphabet. A group padded with '=='
// ends the text, while one padded with a single '=' lets decoding go on. A trailing line feed, a
// group cut short, or '=' in second place fails with -1.
INSTANTIATE_TEST_SUITE_P(Base64, Base64Decode,
    testing::Values(DecodeCase { "BlanksInsideGroups", " Zm 9\tv\r\nYg==", 64, 0, "foob" },
        DecodeCase { "LineFeedAfterLastGroup", "Zm9v\n", 64, -1, "" },
        DecodeCase { "SingleEqualsAfterTwo", "QQ=", 64, 0, "A" },
        DecodeCase { "LeadingEqualsIsEmpty", "=abc", 64, 0, "" }, DecodeCase { "EmptyText", "", 0, 0, "" },
        DecodeCase { "EndsInsideGroup", "Zm9", 64, -1, "" }, DecodeCase { "OneCharacter", "Z", 64, -1, "" },
        DecodeCase { "PaddingInSecondPlace", "Q=", 64, -1, "" },
        DecodeCase { "PaddingEndsTheText", "QQ==QUJD", 64, 0, "A" },
        DecodeCase { "PaddedGroupThenMore", "QUI=QUJD", 64, 0, "ABABC" },
        DecodeCase { "OnlyGarbage", "!!##\x80\xFF", 64, -1, "" },
        DecodeCase { "HighBytesSkipped",
            "\xC0Zm\xFF"
            "9v",
            64, 0, "foo" },
        DecodeCase { "CapacityExact", "Zm9v", 3, 0, "foo" },
        DecodeCase { "CapacityExceeded", "Zm9v", 2, -1, "" },
        DecodeCase { "CapacityZero", "QQ==", 0, -1, "" }),
    [](const testing::TestParamInfo<DecodeCase>& info) { return std::string(info.param.label); });

TEST(Base64, DecodedLengthIsOptional)
{
    uint8_t out[4];
    // The length pointer may be left out; a null text fails with -1.
    EXPECT_EQ(base64Decode("Zm9v", out, sizeof(out)), 0);
    EXPECT_EQ(std::memcmp(out, "foo", 3), 0);
    EXPECT_EQ(base64Decode(nullptr, out, sizeof(out)), -1);
}

TEST(Base64, RandomBytesRoundTripAndRandomTextStaysInBounds)
{
    std::mt19937 random(99);
    for (uint32_t length = 0; length < 70; ++length) {
        std::string bytes(length, 0);
        for (char& c : bytes) {
            c = static_cast<char>(random() & 0xFF);
        }
        const std::string text = encode(bytes);
        // The text is one character shorter than the size, because the size counts the terminator.
        EXPECT_EQ(text.size(), base64EncodedSize(length) - 1);
        // A capacity equal to the input length shows the decoder needs no spare room.
        const Decoded back = decode(text, length);
        EXPECT_EQ(back.result, 0);
        EXPECT_EQ(back.bytes, bytes);
    }
    for (int round = 0; round < 2000; ++round) {
        // Random text uses bytes 1..255, so c_str never ends early, and capacities 0 to 31 are
        // tried. The decoder must answer 0 or -1 and never return more bytes than the capacity.
        std::string text(random() % 40, ' ');
        for (char& c : text) {
            c = static_cast<char>(1 + random() % 255);
        }
        const uint32_t capacity = random() % 32;
        const Decoded got = decode(text, capacity);
        EXPECT_TRUE(got.result == 0 || got.result == -1);
        EXPECT_LE(got.bytes.size(), capacity);
    }
}

} // namespace
