/*
 * Checks MappedFile, which opens a file in read, read-write or create mode and hands out views
 * into it. Views may start at any byte offset, length 0 means up to the end of the file, and the
 * file counts its open views. resize drops every view, and close unmaps them all. While open, the
 * file cannot be opened again, not even by another MappedFile in this process.
 */
#include "foundation/files/MappedFile.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

using testing_support::readFileBytes;
using testing_support::TempDir;
using testing_support::writeFileBytes;

namespace {

// Without the i / 251 term the bytes would repeat every 256 positions, since 256 * 131 is a
// multiple of 256, so a view at the wrong offset could match by chance; for example, byte 2 is 6
// and byte 251 is 114.
std::string pattern(size_t size)
{
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>((i * 131 + i / 251) & 0xFF);
    }
    return bytes;
}

} // namespace

TEST(MappedFile, ViewAtAnUnalignedOffsetPointsAtThatByte)
{
    TempDir dir;
    const std::string bytes = pattern(140000);
    writeFileBytes(dir.path() / "a.bin", bytes);

    MappedFile file(dir.file("a.bin"), 0, MappedFile::modeRead);
    ASSERT_TRUE(file.isOpen());
    EXPECT_EQ(MappedFile::getGranularity(), 65536u);
    EXPECT_EQ(file.getSize(), 140000u);
    // 70000 is not a multiple of the 65536 granularity, yet the returned pointer must address byte
    // 70000 itself.
    const uint8_t* view = file.mapView(70000, 10);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(view), 10), bytes.substr(70000, 10));
    EXPECT_EQ(file.getViewCount(), 1u);
    file.unmapView(view);
    EXPECT_EQ(file.getViewCount(), 0u);
}

TEST(MappedFile, LengthZeroFromAnOffsetStopsAtTheEndOfTheFile)
{
    TempDir dir;
    // A size just past a granularity boundary: mapping the whole size from a
    // non-zero offset would reach pages beyond the file.
    const std::string bytes = pattern(65536 + 700);
    writeFileBytes(dir.path() / "a.bin", bytes);
    MappedFile file(dir.file("a.bin"), 0, MappedFile::modeRead);

    const uint32_t offset = 65536 + 100;
    // The offset is 65636 in a 66236-byte file, so length 0 must give exactly the last 600 bytes.
    const uint8_t* view = file.mapView(offset, 0);
    ASSERT_NE(view, nullptr);
    // Touch every byte handed out.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(view), bytes.size() - offset), bytes.substr(offset));

    // One byte more than remains from the offset is refused, as is a view starting at the file's
    // end, while the whole file from offset 0 maps.
    EXPECT_EQ(file.mapView(offset, static_cast<uint32_t>(bytes.size()) - offset + 1), nullptr);
    EXPECT_EQ(file.mapView(static_cast<uint32_t>(bytes.size()), 0), nullptr);
    EXPECT_NE(file.mapView(0, static_cast<uint32_t>(bytes.size())), nullptr);
}

TEST(MappedFile, OpenRefusesWhatCannotBeMapped)
{
    TempDir dir;
    writeFileBytes(dir.path() / "empty.bin", "");
    writeFileBytes(dir.path() / "keep.bin", "keep me");

    struct Case {
        const char* what;
        std::string path;
        uint32_t size;
        int mode;
    };
    // Each case fails open and must leave the object without views, with hasError set.
    const Case cases[] = {
        { "missing file, read", dir.file("missing.bin"), 0, MappedFile::modeRead },
        { "missing file, read-write", dir.file("missing.bin"), 0, MappedFile::modeReadWrite },
        { "empty file, read", dir.file("empty.bin"), 0, MappedFile::modeRead },
        { "create without a size", dir.file("keep.bin"), 0, MappedFile::modeCreate },
        { "unknown mode", dir.file("keep.bin"), 0, 3 },
        { "read-only mapping larger than the file", dir.file("keep.bin"), 100, MappedFile::modeRead },
        { "a folder", dir.path().string(), 0, MappedFile::modeRead },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MappedFile file;
        EXPECT_FALSE(file.open(c.size, c.path, c.mode));
        EXPECT_TRUE(file.hasError());
        EXPECT_FALSE(file.isOpen());
        EXPECT_EQ(file.mapView(0, 1), nullptr);
    }
    // None of the failed opens may change an existing file or create a missing one.
    EXPECT_EQ(readFileBytes(dir.path() / "keep.bin"), "keep me");
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "missing.bin"));
}

TEST(MappedFile, FileIsNotSharedWhileOpen)
{
    TempDir dir;
    writeFileBytes(dir.path() / "a.bin", "abc");
    MappedFile first(dir.file("a.bin"), 0, MappedFile::modeRead);
    ASSERT_TRUE(first.isOpen());

    MappedFile second;
    EXPECT_FALSE(second.open(0, dir.file("a.bin"), MappedFile::modeRead));
    // wasHeldElsewhere stays false because the other holder is in this same process.
    EXPECT_FALSE(second.wasHeldElsewhere()) << "held by this process: nothing to wait for";
    // Create mode is refused too while the file is held, so the file keeps its three bytes.
    EXPECT_FALSE(second.open(10, dir.file("a.bin"), MappedFile::modeCreate));
    EXPECT_EQ(readFileBytes(dir.path() / "a.bin"), "abc");

    first.close();
    // Closing also resets the reported size to 0, and the file can then be opened again.
    EXPECT_EQ(first.getSize(), 0u);
    EXPECT_TRUE(second.open(0, dir.file("a.bin"), MappedFile::modeRead));
}

TEST(MappedFile, CreateWritesGrowsAndKeepsTheBytes)
{
    TempDir dir;
    const std::string path = dir.file("new.bin");
    {
        MappedFile file(path, 5, MappedFile::modeCreate);
        ASSERT_TRUE(file.isOpen());
        EXPECT_EQ(std::filesystem::file_size(path), 5u);
        uint8_t* view = file.mapView(0, 5);
        ASSERT_NE(view, nullptr);
        std::memcpy(view, "hello", 5);
        ASSERT_TRUE(file.resize(70000));
        // Resizing unmaps every view, so view must not be used after this point.
        EXPECT_EQ(file.getViewCount(), 0u);
        EXPECT_EQ(std::filesystem::file_size(path), 70000u);
        uint8_t* tail = file.mapView(69995, 5);
        ASSERT_NE(tail, nullptr);
        std::memcpy(tail, "world", 5);
    }
    // The bytes written through the views are in the file once the object has been destroyed.
    const std::string bytes = readFileBytes(path);
    ASSERT_EQ(bytes.size(), 70000u);
    EXPECT_EQ(bytes.substr(0, 5), "hello");
    EXPECT_EQ(bytes.substr(69995), "world");

    MappedFile again(path, 0, MappedFile::modeReadWrite);
    // resize(0) on a read-write file reports success but keeps the file at its current size.
    ASSERT_TRUE(again.resize(0));
    EXPECT_EQ(again.getSize(), 70000u);
}

TEST(MappedFile, UnmapIgnoresForeignPointersAndCloseUnmapsAll)
{
    TempDir dir;
    writeFileBytes(dir.path() / "a.bin", pattern(1000));
    MappedFile file(dir.file("a.bin"), 0, MappedFile::modeRead);
    const uint8_t* a = file.mapView(0, 10);
    const uint8_t* b = file.mapView(500, 0);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    int local = 0;
    // A pointer that is not one of this file's views, and null, are ignored without changing the
    // view count.
    file.unmapView(&local);
    file.unmapView(nullptr);
    EXPECT_EQ(file.getViewCount(), 2u);
    file.close();
    EXPECT_EQ(file.getViewCount(), 0u);
    EXPECT_FALSE(file.isOpen());
}
