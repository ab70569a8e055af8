// The tagged container: the layout a writer produces, reading it back
// through the virtual file system, and refusing truncated and forged files.
#include "render/model/TaggedContainer.h"

#include "foundation/files/ByteOrder.h"
#include "foundation/log/Log.h"
#include "foundation/vfs/VFSManager.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using testing_support::readFileBytes;
using testing_support::writeFileBytes;

namespace {

// Each test gets a fresh temporary folder mounted into its own file system manager, so read()
// takes bare names such as "sample.lm" and finds them inside that folder.
class TaggedContainerTest : public ::testing::Test {
protected:
    // Mounting must succeed before a test body runs; a failure here stops the test instead of
    // letting every later read report a missing file.
    void SetUp() override { ASSERT_TRUE(vfs.mount(dir.path().string(), "filesystem")); }

    // Writes tags 1 and 3 of 10 and 20 bytes, type "LM", version 1.
    void writeSample(const std::string& name)
    {
        TaggedContainer out;
        ASSERT_EQ(out.openForWriting(dir.file(name), "LM", 1), 0);
        ASSERT_EQ(out.addTag(1), 0);
        ASSERT_EQ(out.addTag(3), 0);
        const std::string ten = "0123456789";
        const std::string twenty = "abcdefghijklmnopqrst";
        // Two appends to one tag are joined: 4 bytes, then 6 bytes starting at offset 4, give tag
        // 1 the whole "0123456789".
        ASSERT_EQ(out.append(4, 1, ten.data()), 0);
        ASSERT_EQ(out.append(6, 1, ten.data() + 4), 0);
        ASSERT_EQ(out.append(20, 3, twenty.data()), 0);
        ASSERT_EQ(out.close(), 0);
        // A file written after mounting is not seen by read() until this rescan.
        vfs.rescanArchive(dir.path().string());
    }

    // Writes raw bytes as a file of the folder and makes the file system see it.
    void put(const std::string& name, const std::string& bytes)
    {
        writeFileBytes(dir.path() / name, bytes);
        vfs.rescanArchive(dir.path().string());
    }

    testing_support::TempDir dir;
    VFS::VFSManager vfs;
};

// Reads the little-endian 32-bit value that starts at byte offset at; the caller keeps at + 4
// within the string.
uint32_t u32At(const std::string& bytes, size_t at)
{
    return readU32LE(reinterpret_cast<const uint8_t*>(bytes.data()) + at);
}

// Overwrites the four bytes at at with value in little-endian order, for forging headers and table
// entries.
void setU32(std::string& bytes, size_t at, uint32_t value)
{
    writeU32LE(reinterpret_cast<uint8_t*>(bytes.data()) + at, value);
}

} // namespace

TEST_F(TaggedContainerTest, WriterLaysTheTagsOutInTableOrder)
{
    writeSample("sample.lm");
    const std::string bytes = readFileBytes(dir.path() / "sample.lm");
    // The header and table take 72 bytes: 8 header bytes plus four 16-byte entries. Then come 10
    // and 20 bytes of tag data, 3 bytes of type and 4 of version, 109 bytes in all.
    ASSERT_EQ(bytes.size(), 72u + 10 + 20 + 3 + 4);
    EXPECT_EQ(bytes.substr(0, 3), "qtf");
    EXPECT_EQ(u32At(bytes, 4), 4u);
    // Each row is id, size and offset. The data follows the table in table order: 72 + 10 = 82, 82
    // + 20 = 102 and 102 + 3 = 105. The type and version tags come after the caller's tags.
    const uint32_t expected[4][3] = { { 1, 10, 72 }, { 3, 20, 82 }, { 0xF001, 3, 102 }, { 0xF002, 4, 105 } };
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(u32At(bytes, 8 + 16 * i), expected[i][0]);
        EXPECT_EQ(u32At(bytes, 12 + 16 * i), expected[i][1]);
        EXPECT_EQ(u32At(bytes, 16 + 16 * i), expected[i][2]);
        // The fourth word of every entry is written as zero.
        EXPECT_EQ(u32At(bytes, 20 + 16 * i), 0u);
    }
    EXPECT_EQ(bytes.substr(72, 30), "0123456789abcdefghijklmnopqrst");
    // The type is stored with its terminating zero, so "LM" takes 3 bytes.
    EXPECT_EQ(bytes.substr(102, 3), std::string("LM\0", 3));
}

TEST_F(TaggedContainerTest, ReadsTagsTypeAndVersionInPlace)
{
    writeSample("sample.lm");
    TaggedContainer in;
    ASSERT_EQ(in.read("sample.lm"), 0);
    EXPECT_EQ(in.getType(), "LM");
    uint32_t version = 0;
    EXPECT_EQ(in.getVersion(version), 0);
    EXPECT_EQ(version, 1u);
    const uint8_t* data = nullptr;
    uint32_t size = 0;
    ASSERT_EQ(in.getTag(3, data, size), 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), size), "abcdefghijklmnopqrst");
    // An id that is not in the table gives NoSuchTag and leaves the container open, as the close
    // that follows and returns 0 shows.
    EXPECT_EQ(in.getTag(2, data, size), TaggedContainer::NoSuchTag);
    EXPECT_EQ(in.close(), 0);
    // After close, each query and a second close report NotOpen.
    EXPECT_EQ(in.getTag(3, data, size), TaggedContainer::NotOpen);
    EXPECT_EQ(in.getVersion(version), TaggedContainer::NotOpen);
    EXPECT_EQ(in.close(), TaggedContainer::NotOpen);
    EXPECT_EQ(in.read("missing.lm"), TaggedContainer::NoSuchFile);
}

TEST_F(TaggedContainerTest, TheFirstOfTwoEqualIdsWins)
{
    writeSample("twice.lm");
    std::string bytes = readFileBytes(dir.path() / "twice.lm");
    setU32(bytes, 24, 1); // the second entry now also names tag 1
    put("twice.lm", bytes);
    TaggedContainer in;
    ASSERT_EQ(in.read("twice.lm"), 0);
    const uint8_t* data = nullptr;
    uint32_t size = 0;
    ASSERT_EQ(in.getTag(1, data, size), 0);
    // 10 is tag 1's own size; if the later entry had won, this would be the 20 bytes of tag 3.
    EXPECT_EQ(size, 10u);
}

TEST_F(TaggedContainerTest, WritingRefusesWhatTheFormatCannotHold)
{
    TaggedContainer out;
    EXPECT_EQ(out.addTag(1), TaggedContainer::NotOpen);
    // "TOOLONGTYPE" has 11 characters, which the type field refuses, so opening fails with
    // BadFile.
    EXPECT_EQ(out.openForWriting(dir.file("long.lm"), "TOOLONGTYPE", 0), TaggedContainer::BadFile);
    ASSERT_EQ(out.openForWriting(dir.file("full.lm"), "LM", 0), 0);
    // Closing with no caller tags fails with NoTags; the type and version alone do not make a
    // file.
    EXPECT_EQ(out.close(), TaggedContainer::NoTags);
    ASSERT_EQ(out.openForWriting(dir.file("full.lm"), "LM", 0), 0);
    // While a write is open, another openForWriting is refused with NotOpen.
    EXPECT_EQ(out.openForWriting(dir.file("full.lm"), "LM", 0), TaggedContainer::NotOpen);
    // The type tag is claimed when writing opens, so the caller cannot add it again.
    EXPECT_EQ(out.addTag(TaggedContainer::kTypeTag), TaggedContainer::TagExists);
    // The arguments are size, tag and data; tag 5 was never added.
    EXPECT_EQ(out.append(1, 5, "x"), TaggedContainer::NoSuchTag);
    // Ids 0 to 29 fill 30 of the 32 places.
    for (uint32_t id = 0; id < 30; ++id) {
        ASSERT_EQ(out.addTag(id), 0);
    }
    // Two places are kept for the type and the version.
    EXPECT_EQ(out.addTag(30), TaggedContainer::TagExists);
    // Id 3 was added in the loop, so this is a true duplicate, refused with the same code as the
    // full table.
    EXPECT_EQ(out.addTag(3), TaggedContainer::TagExists);
    EXPECT_EQ(out.close(), 0);
    vfs.rescanArchive(dir.path().string());
    TaggedContainer in;
    EXPECT_EQ(in.read("full.lm"), 0);
    // 30 caller tags plus the type and the version.
    EXPECT_EQ(in.getTagCount(), 32u);
}

TEST_F(TaggedContainerTest, AFailedWriteKeepsTheOlderFile)
{
    writeSample("kept.lm");
    const std::string before = readFileBytes(dir.path() / "kept.lm");
    // A directory now holds the name kept.lm.tmp, and that makes the close below fail.
    std::filesystem::create_directory(dir.path() / "kept.lm.tmp");
    TaggedContainer out;
    ASSERT_EQ(out.openForWriting(dir.file("kept.lm"), "LM", 2), 0);
    ASSERT_EQ(out.addTag(1), 0);
    QCC::LogCapture log;
    // The failure is logged with the file's name and returned, and kept.lm keeps its bytes.
    EXPECT_EQ(out.close(), TaggedContainer::WriteFailed);
    EXPECT_TRUE(log.contains("kept.lm"));
    EXPECT_EQ(readFileBytes(dir.path() / "kept.lm"), before);
}

TEST_F(TaggedContainerTest, TruncatedAndForgedFilesAreRefused)
{
    writeSample("good.lm");
    const std::string good = readFileBytes(dir.path() / "good.lm");
    // Each forgery names its case for the trace, edits a copy of the good bytes and gives the
    // result read() must return.
    struct Forgery {
        const char* what;
        std::function<void(std::string&)> change;
        int32_t result;
    };
    // Offsets follow the sample's layout. Byte 4 is the tag count, 33 being one over the limit of
    // 32. A count of 30 makes the table end at 8 + 30 * 16 = 488, past 109. Byte 16 is entry 0's
    // offset and byte 28 is entry 1's size: 82 + 0xFFFFFFF0 wraps to 66 in 32 bits, yet the file
    // is refused. Bytes 40 and 56 are the ids of the type and version entries, and byte 60 is the
    // version's size.
    const Forgery forgeries[] = {
        { "bad magic", [](std::string& b) { b[1] = 'x'; }, TaggedContainer::BadFile },
        { "33 tags", [](std::string& b) { setU32(b, 4, 33); }, TaggedContainer::BadFile },
        { "table past the end", [](std::string& b) { setU32(b, 4, 30); }, TaggedContainer::BadFile },
        { "offset past the end", [](std::string& b) { setU32(b, 16, 5000); }, TaggedContainer::BadFile },
        { "size past the end", [](std::string& b) { setU32(b, 28, 0xFFFFFFF0u); }, TaggedContainer::BadFile },
        { "no version tag", [](std::string& b) { setU32(b, 56, 7); }, TaggedContainer::BadFile },
        { "no type tag", [](std::string& b) { setU32(b, 40, 7); }, TaggedContainer::BadFile },
        { "short version", [](std::string& b) { setU32(b, 60, 2); }, TaggedContainer::BadFile },
        { "empty file", [](std::string& b) { b.clear(); }, TaggedContainer::BadFile },
        { "unchanged", [](std::string&) {}, TaggedContainer::Ok },
    };
    // The "unchanged" case proves that put and read work on their own, so each refusal comes from
    // its edit.
    for (const Forgery& f : forgeries) {
        SCOPED_TRACE(f.what);
        std::string bytes = good;
        f.change(bytes);
        put("forged.lm", bytes);
        QCC::LogCapture log;
        TaggedContainer in;
        EXPECT_EQ(in.read("forged.lm"), f.result);
        // A refused file leaves the container closed; only Ok opens it.
        EXPECT_EQ(in.isOpen(), f.result == TaggedContainer::Ok);
        if (f.result != TaggedContainer::Ok) {
            // Each refusal is logged with the file's name.
            EXPECT_TRUE(log.contains("forged.lm"));
        }
    }
    // Every cut of the file short of its end loses a tag's contents.
    for (size_t length = 0; length < good.size(); ++length) {
        // Lengths 0 to 108: the version's 4 bytes end exactly at byte 109, so every shorter file
        // cuts into at least that tag.
        put("cut.lm", good.substr(0, length));
        TaggedContainer in;
        ASSERT_EQ(in.read("cut.lm"), TaggedContainer::BadFile) << length;
    }
}
