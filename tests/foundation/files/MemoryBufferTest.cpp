/*
 * Checks MemoryBuffer, an in-memory file that appends at its position. The buffer grows in whole
 * multiples of its grow step and always keeps at least one byte free past the data. A refused
 * write changes nothing. saveToFile writes the data as is.
 */
#include "foundation/files/MemoryBuffer.h"

#include "foundation/log/Log.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

using testing_support::readFileBytes;
using testing_support::TempDir;

TEST(MemoryBuffer, GrowsInWholeStepsAndKeepsOneByteSpare)
{
    struct Case {
        const char* what;
        int32_t growStep;
        std::vector<int32_t> writes;
        int32_t capacity;
        int32_t length;
    };
    const Case cases[] = {
        { "first write of 0 bytes still allocates", 100000, { 0 }, 100000, 0 },
        { "3 and 4 bytes", 100000, { 3, 4 }, 100000, 7 },
        { "exactly the free room grows", 10, { 10 }, 20, 10 },
        { "one byte short of the room does not", 10, { 9 }, 10, 9 },
        { "a write spanning several steps", 10, { 35 }, 40, 35 },
        { "growth copies what was there", 4, { 3, 3, 3 }, 12, 9 },
    };
    const std::string source(64, 'x');
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryBuffer buffer(c.growStep);
        for (int32_t n : c.writes) {
            EXPECT_EQ(buffer.write(source.data(), n), n);
        }
        EXPECT_EQ(buffer.getCapacity(), c.capacity);
        EXPECT_EQ(buffer.getLength(), c.length);
        EXPECT_EQ(buffer.getPosition(), c.length);
    }
}

TEST(MemoryBuffer, KeepsTheBytesAcrossGrowth)
{
    MemoryBuffer buffer(4);
    for (int i = 0; i < 100; ++i) {
        const uint8_t byte = static_cast<uint8_t>(i);
        ASSERT_EQ(buffer.write(&byte, 1), 1);
    }
    ASSERT_EQ(buffer.getLength(), 100);
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(buffer.getData()[i], i);
    }
    buffer.clear();
    EXPECT_EQ(buffer.getData(), nullptr);
    EXPECT_EQ(buffer.getCapacity(), 0);
    EXPECT_EQ(buffer.getLength(), 0);
    EXPECT_EQ(buffer.getPosition(), 0);
}

TEST(MemoryBuffer, RefusedWritesChangeNothing)
{
    MemoryBuffer buffer(100);
    buffer.write("ab", 2);
    QCC::LogCapture log;
    // A null source returns 0 without logging, while a negative length is logged once.
    EXPECT_EQ(buffer.write(nullptr, 5), 0);
    EXPECT_EQ(log.count(), 0u);
    EXPECT_EQ(buffer.write("ab", -1), 0);
    EXPECT_EQ(buffer.getCapacity(), 100);
    EXPECT_EQ(buffer.getLength(), 2);
    EXPECT_EQ(buffer.getPosition(), 2);
    EXPECT_EQ(log.count(), 1u);

    MemoryBuffer stuck(0);
    // A grow step of 0 can never make room, so the write fails and logs a second line.
    EXPECT_EQ(stuck.write("ab", 2), 0);
    EXPECT_EQ(stuck.getCapacity(), 0);
    EXPECT_EQ(log.count(), 2u);
}

TEST(MemoryBuffer, SavesItsContentAndReportsFailure)
{
    TempDir dir;
    MemoryBuffer empty;
    // Even an empty buffer creates the file, with size 0.
    EXPECT_TRUE(empty.saveToFile(dir.file("empty.bin")));
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "empty.bin"));
    EXPECT_EQ(std::filesystem::file_size(dir.path() / "empty.bin"), 0u);

    MemoryBuffer names;
    names.write("a\0\n", 3);
    names.write("bc\0\n", 4);
    EXPECT_TRUE(names.saveToFile(dir.file("names.txt")));
    // Embedded zero bytes are saved unchanged, and saving leaves the length as it was.
    EXPECT_EQ(readFileBytes(dir.path() / "names.txt"), std::string("a\0\nbc\0\n", 7));
    EXPECT_EQ(names.getLength(), 7);

    QCC::LogCapture log;
    EXPECT_FALSE(names.saveToFile(dir.file("no/folder/names.txt")));
    EXPECT_TRUE(log.contains("names.txt", "ERROR"));
}
