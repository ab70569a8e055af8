/*
 * Checks the compressed cache files. A file is an 8-byte header, two little-endian 32-bit values
 * giving the compressed stream length and then the uncompressed length, followed by a zlib stream.
 * writeCompressedFile builds that file through a temporary file, readCompressedFile reads and
 * unpacks it from disk, and decompressBlob unpacks the same layout from bytes already in memory.
 * Every mismatch between header and stream gives null, and the caller frees a result with
 * Mem_Free.
 */
#include "foundation/files/CompressedFile.h"

#include "foundation/log/Log.h"
#include "foundation/memory/Memory.h"
#include "support/ByteStrings.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>

using testing_support::le32;
using testing_support::readFileBytes;
using testing_support::TempDir;
using testing_support::writeFileBytes;
using testing_support::zlibStream;

namespace {

// Reads four bytes at the offset as a little-endian value, lowest byte first; for bytes 01 02 00
// 00 the loop builds 0x00000201, which is 513.
uint32_t u32(const std::string& bytes, size_t at)
{
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i) {
        value = (value << 8) | static_cast<uint8_t>(bytes[at + static_cast<size_t>(i)]);
    }
    return value;
}

// Builds a file image with a chosen header around a stream, so tests can state lengths that
// disagree with the stream.
std::string blob(uint32_t compressed, uint32_t length, const std::string& stream)
{
    return le32(compressed) + le32(length) + stream;
}

} // namespace

TEST(CompressedFile, RoundTripKeepsBytesAndWritesTheHeader)
{
    TempDir dir;
    std::string data;
    for (int i = 0; i < 5000; ++i) {
        data += "line " + std::to_string(i % 37) + "\n";
    }
    const std::string path = dir.file("mesh.cache");
    ASSERT_TRUE(writeCompressedFile(data.data(), static_cast<uint32_t>(data.size()), path));

    const std::string file = readFileBytes(path);
    ASSERT_GE(file.size(), 8u);
    // The first header field equals the file size less the 8 header bytes, that is, the length of
    // the stream alone.
    EXPECT_EQ(u32(file, 0), file.size() - 8);
    EXPECT_EQ(u32(file, 4), data.size());

    uint32_t length = 0;
    uint8_t* read = readCompressedFile(path, length);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(length, data.size());
    EXPECT_EQ(std::memcmp(read, data.data(), data.size()), 0);
    Mem_Free(read);

    uint32_t inMemory = 0;
    // decompressBlob is given the whole file image, header included, and must unpack it just as a
    // read from disk does.
    uint8_t* unpacked = decompressBlob(inMemory, file.data(), static_cast<uint32_t>(file.size()));
    ASSERT_NE(unpacked, nullptr);
    EXPECT_EQ(inMemory, data.size());
    EXPECT_EQ(std::memcmp(unpacked, data.data(), data.size()), 0);
    Mem_Free(unpacked);
}

TEST(CompressedFile, EmptyBlockRoundTrips)
{
    TempDir dir;
    // A null pointer with length 0 still makes a valid file, which reads back as a non-null buffer
    // of length 0.
    ASSERT_TRUE(writeCompressedFile(nullptr, 0, dir.file("empty.cache")));
    uint32_t length = 99;
    uint8_t* read = readCompressedFile(dir.file("empty.cache"), length);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(length, 0u);
    Mem_Free(read);
}

TEST(CompressedFile, FailedWriteKeepsTheOldFile)
{
    TempDir dir;
    // A folder in the way of the temporary file makes the write fail.
    std::filesystem::create_directories(dir.path() / "data.cache.tmp");
    writeFileBytes(dir.path() / "data.cache", "old");
    QCC::LogCapture log;
    EXPECT_FALSE(writeCompressedFile("abc", 3, dir.file("data.cache")));
    EXPECT_TRUE(log.contains("data.cache", "ERROR"));
    // The write goes to a temporary file first, so when that fails the old file is left untouched.
    EXPECT_EQ(readFileBytes(dir.path() / "data.cache"), "old");

    // Room for compressing this many bytes passes 4 GiB: refused before a byte is read.
    writeFileBytes(dir.path() / "big.cache", "old");
    EXPECT_FALSE(writeCompressedFile("abc", 0xFFFFFFF0u, dir.file("big.cache")));
    EXPECT_TRUE(log.contains("big.cache", "ERROR"));
    EXPECT_EQ(readFileBytes(dir.path() / "big.cache"), "old");
}

TEST(CompressedFile, CorruptFilesGiveNull)
{
    const std::string good = "the quick brown fox jumps over the lazy dog, again and again and again";
    const std::string stream = zlibStream(good);
    const uint32_t c = static_cast<uint32_t>(stream.size());
    const uint32_t n = static_cast<uint32_t>(good.size());
    std::string broken = stream;
    // Flipping one byte in the middle of the stream damages it while leaving the header lengths
    // correct.
    broken[broken.size() / 2] ^= 0x55;

    struct Case {
        const char* what;
        std::string bytes;
        bool logged;
    };
    const Case cases[] = {
        { "shorter than the header", std::string("\x05\x00\x00", 3), true },
        { "stream length past the end", blob(c + 1, n, stream), true },
        { "huge stream length", blob(0xFFFFFFF0u, n, stream), true },
        { "length beyond any deflate ratio", blob(c, 0xFFFFFFFFu, stream), true },
        { "stated length too large", blob(c, n + 1, stream), true },
        { "stated length too small", blob(c, n - 1, stream), true },
        { "broken stream", blob(c, n, broken), true },
        { "no stream at all", blob(0, n, ""), true },
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeFileBytes(dir.path() / "bad.cache", c.bytes);
        QCC::LogCapture log;
        uint32_t length = 0;
        EXPECT_EQ(readCompressedFile(dir.file("bad.cache"), length), nullptr);
        EXPECT_EQ(log.count() > 0, c.logged);
    }
    uint32_t length = 0;
    QCC::LogCapture log;
    EXPECT_EQ(readCompressedFile(dir.file("missing.cache"), length), nullptr);
    // A missing file gives null without logging, unlike a file that exists but is damaged.
    EXPECT_EQ(log.count(), 0u);
}

TEST(CompressedFile, DecompressBlobStaysInsideTheGivenBytes)
{
    const std::string data(3000, 'z');
    const std::string stream = zlibStream(data);
    const std::string whole = blob(static_cast<uint32_t>(stream.size()), 3000, stream);
    uint32_t length = 0;

    // 7 bytes cannot even hold the 8-byte header, and whole.size() - 1 cuts off the last byte of
    // the stream.
    EXPECT_EQ(decompressBlob(length, whole.data(), 7), nullptr);
    EXPECT_EQ(decompressBlob(length, whole.data(), static_cast<uint32_t>(whole.size() - 1)), nullptr);
    EXPECT_EQ(decompressBlob(length, nullptr, 100), nullptr);

    // A header stating less than the stream holds fails; one stating more
    // gives what the stream holds, with that length.
    const std::string smaller = blob(static_cast<uint32_t>(stream.size()), 2000, stream);
    EXPECT_EQ(decompressBlob(length, smaller.data(), static_cast<uint32_t>(smaller.size())), nullptr);
    const std::string larger = blob(static_cast<uint32_t>(stream.size()), 4000, stream);
    // Here the stream holds 3000 'z' bytes while the header claims 4000, so the result is 3000
    // bytes and length reports 3000.
    uint8_t* unpacked = decompressBlob(length, larger.data(), static_cast<uint32_t>(larger.size()));
    ASSERT_NE(unpacked, nullptr);
    EXPECT_EQ(length, 3000u);
    EXPECT_EQ(std::memcmp(unpacked, data.data(), 3000), 0);
    Mem_Free(unpacked);
}
