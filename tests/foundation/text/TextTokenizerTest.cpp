/*
 * Checks TextTokenizer, which reads lines from a byte buffer it either borrows or owns after
 * decompressing, and loadFile, which reads a compressed file into it. A failed decompress or load
 * leaves the buffer, size and ownership as they were.
 */
#include "foundation/text/TextTokenizer.h"
#include "foundation/files/CompressedFile.h"
#include "support/ByteStrings.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using testing_support::TempDir;
using testing_support::writeFileBytes;

namespace {

// A compressed blob in memory: both sizes, then the zlib stream.
std::string blobOf(const std::string& text)
{
    const std::string stream = testing_support::zlibStream(text);
    return testing_support::le32(static_cast<uint32_t>(stream.size()))
        + testing_support::le32(static_cast<uint32_t>(text.size())) + stream;
}

} // namespace

TEST(TextTokenizer, LinesEndAtLineFeeds)
{
    const std::string text = "ab\r\nc\n\nlast";
    TextTokenizer tokenizer(text.data(), static_cast<int32_t>(text.size()));
    std::string line = "before";
    // readLine returns the line's length up to but not including the line feed, so the carriage
    // return stays. An empty line returns 0 and leaves line unchanged.
    EXPECT_EQ(tokenizer.readLine(line), 3);
    EXPECT_EQ(line, "ab\r");
    EXPECT_EQ(tokenizer.readLine(line), 1);
    EXPECT_EQ(line, "c");
    EXPECT_EQ(tokenizer.readLine(line), 0);
    EXPECT_EQ(line, "c");
    EXPECT_EQ(tokenizer.readLine(line), 4);
    EXPECT_EQ(line, "last");
    // After the last unterminated line the position passes the size, and every later read returns
    // 0.
    EXPECT_GT(tokenizer.position, tokenizer.size);
    EXPECT_EQ(tokenizer.readLine(line), 0);
    EXPECT_EQ(tokenizer.readLine(line), 0);
    EXPECT_EQ(line, "last");
    EXPECT_EQ(tokenizer.separatorCount, 4);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(tokenizer.separators), 4), "\r \t\n");
    EXPECT_EQ(tokenizer.ownsData, 0);
}

TEST(TextTokenizer, NoBufferGivesMinusOne)
{
    std::string line;
    // A null data pointer or a size of 0 makes readLine return -1.
    TextTokenizer empty(nullptr, 10);
    EXPECT_EQ(empty.readLine(line), -1);
    TextTokenizer zero("x", 0);
    EXPECT_EQ(zero.readLine(line), -1);
    EXPECT_FALSE(empty.decompress());
}

TEST(TextTokenizer, DecompressReplacesTheBufferWithItsContent)
{
    const std::string blob = blobOf("v 1 2 3\nf 1 2 3\n");
    TextTokenizer tokenizer(blob.data(), static_cast<int32_t>(blob.size()));
    ASSERT_TRUE(tokenizer.decompress());
    EXPECT_EQ(tokenizer.ownsData, 1);
    // size becomes the inflated length, 16, and the tokenizer now owns the new buffer.
    EXPECT_EQ(tokenizer.size, 16);
    std::string line;
    EXPECT_EQ(tokenizer.readLine(line), 7);
    EXPECT_EQ(line, "v 1 2 3");
}

TEST(TextTokenizer, DamagedBlobsChangeNothing)
{
    const std::string blob = blobOf(std::string(1000, 'x'));
    std::string wrongSize = blob;
    wrongSize[4] = 0x10; // claims 16 bytes, inflates to 1000
    std::string broken = blob;
    broken[12] = static_cast<char>(broken[12] ^ 0xff);
    // Seven bytes is shorter than the two 32-bit sizes. Byte 4 is the low byte of the stated text
    // size, and byte 12 lies four bytes into the zlib stream.
    const std::string cases[]
        = { blob.substr(0, 7), blob.substr(0, blob.size() - 3), wrongSize, broken, "plain text" };
    for (const std::string& bytes : cases) {
        TextTokenizer tokenizer(bytes.data(), static_cast<int32_t>(bytes.size()));
        EXPECT_FALSE(tokenizer.decompress());
        EXPECT_EQ(tokenizer.data, reinterpret_cast<const uint8_t*>(bytes.data()));
        EXPECT_EQ(tokenizer.size, static_cast<int32_t>(bytes.size()));
        EXPECT_EQ(tokenizer.ownsData, 0);
    }
}

TEST(TextTokenizer, LoadFileReadsACompressedFile)
{
    TempDir dir;
    const std::string text = "line one\nline two";
    ASSERT_TRUE(writeCompressedFile(text.data(), static_cast<uint32_t>(text.size()), dir.file("mesh.txt")));
    writeFileBytes(dir.file("plain.txt"), text);

    TextTokenizer tokenizer(nullptr, 0);
    EXPECT_FALSE(tokenizer.loadFile(""));
    EXPECT_FALSE(tokenizer.loadFile(dir.file("missing.txt")));
    EXPECT_FALSE(tokenizer.loadFile(dir.file("plain.txt")));
    // Each failed load leaves the tokenizer with no data.
    EXPECT_EQ(tokenizer.data, nullptr);
    ASSERT_TRUE(tokenizer.loadFile(dir.file("mesh.txt")));
    EXPECT_EQ(tokenizer.ownsData, 1);
    std::string line;
    EXPECT_EQ(tokenizer.readLine(line), 8);
    EXPECT_EQ(tokenizer.readLine(line), 8);
    EXPECT_EQ(line, "line two");
    // A second file replaces the first without leaking it.
    ASSERT_TRUE(tokenizer.loadFile(dir.file("mesh.txt")));
    // Loading again restarts reading at position 0.
    EXPECT_EQ(tokenizer.position, 0);
}
