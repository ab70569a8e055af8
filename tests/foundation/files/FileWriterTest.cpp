/*
 * Checks core::FileWriter: open creates or empties a file, writes append in order, and the last
 * error is kept for the caller to read. Writing with no open file fails with error code 6.
 */
#include "foundation/files/FileWriter.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

using testing_support::readFileBytes;
using testing_support::TempDir;
using testing_support::writeFileBytes;

TEST(FileWriter, WriteBeforeOpenFailsWithInvalidHandle)
{
    core::FileWriter writer;
    EXPECT_EQ(writer.write("abc", 3), 0u);
    EXPECT_EQ(writer.getLastError(), 6);
}

TEST(FileWriter, OpenCutsAnExistingFileAndWritesInOrder)
{
    TempDir dir;
    writeFileBytes(dir.path() / "out.txt", "old content that is long");
    core::FileWriter writer;
    ASSERT_TRUE(writer.open(dir.file("out.txt")));
    // Opening empties the existing file, so its size starts at 0.
    EXPECT_EQ(writer.getSize(), 0u);
    // A second open on an open writer reports success but keeps writing to the first file.
    EXPECT_TRUE(writer.open(dir.file("other.txt"))); // already open: stays on out.txt
    EXPECT_EQ(writer.write("ab", 2), 2u);
    EXPECT_EQ(writer.write(std::string("cd")), 2u);
    EXPECT_EQ(writer.getLastError(), 0);
    EXPECT_EQ(writer.getSize(), 4u);
    writer.close();
    EXPECT_EQ(readFileBytes(dir.path() / "out.txt"), "abcd");
    // After close the writer is back in the unopened state and fails like a fresh one.
    EXPECT_EQ(writer.write("x", 1), 0u);
    EXPECT_EQ(writer.getLastError(), 6);
}

TEST(FileWriter, OpenInAMissingFolderReportsTheSystemError)
{
    TempDir dir;
    core::FileWriter writer;
    EXPECT_FALSE(writer.open(dir.file("no/such/folder/out.txt")));
    EXPECT_FALSE(writer.isOpen());
    EXPECT_NE(writer.getLastError(), 0);
}
