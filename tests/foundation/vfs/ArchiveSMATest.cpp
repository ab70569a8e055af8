/*
 * Checks packing, opening and mounting of version 1 and version 2 SMA archives through the VFS. It
 * covers exact byte layouts, version 2's compact name lengths and conditional compression,
 * progress events, failing packs, and mounts of damaged archives. MemoryFile supplies in-memory
 * sources to pack. ArchiveSMATest runs each test with a temporary current directory so relative
 * archive names land there. ArchiveRoundTrip and CorruptArchive extend it with parameter tables.
 */
#include "foundation/vfs/ArchiveSMA.h"

#include "foundation/log/Log.h"
#include "foundation/text/StringUtils.h"
#include "foundation/vfs/ArchiveFS.h"
#include "foundation/vfs/SmaTestHelpers.h"
#include "foundation/vfs/VFSManager.h"
#include "foundation/vfs/VfsTestHelpers.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <memory>
#include <random>

using testing_support::readFileBytes;
using testing_support::ScopedCurrentDirectory;
using testing_support::TempDir;
using testing_support::writeFileBytes;
using vfs_test::bytesOf;

namespace {

// A file whose bytes live in memory, as a packing source.
class MemoryFile : public VFS::File {
public:
    // readable false makes every getData call return null, to exercise failing sources.
    MemoryFile(const std::string& path, const std::string& bytes, bool readable = true)
        : File(path)
        , m_bytes(bytes)
        , m_readable(readable)
    {
    }
    uint32_t getSize() override { return static_cast<uint32_t>(m_bytes.size()); }
    const uint8_t* getData(uint32_t offset, uint32_t length) override
    {
        // A range refused by resolveRange also gives null.
        if (!m_readable || !resolveRange(getSize(), offset, length)) {
            return nullptr;
        }
        return reinterpret_cast<const uint8_t*>(m_bytes.data()) + offset;
    }
    // Counts releases so a test can check the packer gave back each source's data.
    void releaseData() override { ++released; }

    int released = 0;

private:
    std::string m_bytes;
    bool m_readable;
};

SharedPtr<VFS::File> memoryFile(const std::string& path, const std::string& bytes)
{
    return SharedPtr<VFS::File>(new MemoryFile(path, bytes));
}

// True when the file came from either archive kind rather than from disk.
bool isArchived(const SharedPtr<VFS::File>& file)
{
    return dynamic_cast<VFS::FileSMA1*>(file.get()) != nullptr
        || dynamic_cast<VFS::FileSMA2*>(file.get()) != nullptr;
}

// Any version other than 1 selects version 2.
const VFS::ArchiveInterface& kind(int version)
{
    return version == 1 ? VFS::ArchiveSMA1::getInterface() : VFS::ArchiveSMA2::getInterface();
}

class ArchiveSMATest : public testing::Test {
protected:
    // Members are built in declaration order, so the temporary directory exists before m_cwd makes
    // it current.
    ArchiveSMATest()
        : m_cwd(m_dir.path())
    {
    }

    TempDir m_dir;
    ScopedCurrentDirectory m_cwd;
};

} // namespace

TEST_F(ArchiveSMATest, EmptyArchivesAreTheirHeadersAlone)
{
    ASSERT_TRUE(kind(1).pack("one.sma", {}, nullptr));
    ASSERT_TRUE(kind(2).pack("two.sma", {}, nullptr));
    // Version 1's empty header is "SMA", a 16-bit version and a 32-bit count of zero, 9 bytes in
    // all; version 2's runs to 13 bytes.
    EXPECT_EQ(readFileBytes("one.sma"), std::string("SMA\x01\x00\x00\x00\x00\x00", 9));
    EXPECT_EQ(readFileBytes("two.sma"), std::string("SMA\x02\x00\x00\x00\x00\x00\x00\x00\x00\x00", 13));
    // The packer's temporary file is gone after a successful pack.
    EXPECT_FALSE(std::filesystem::exists("one.sma.tmp"));
    EXPECT_TRUE(kind(1).canOpen("one.sma"));
    EXPECT_FALSE(kind(2).canOpen("one.sma"));

    VFS::VFSManager vfs;
    EXPECT_TRUE(vfs.mount("one.sma", "sma1"));
    EXPECT_TRUE(vfs.mount("two.sma", "sma2"));
    EXPECT_TRUE(vfs.getNameIndex().empty());
    // A mounted archive holds its file without sharing.
    EXPECT_FALSE(kind(1).canOpen("one.sma"));
}

TEST_F(ArchiveSMATest, Version1LaysOutDirectoryThenDataInKeyOrder)
{
    VFS::PackFileMap files { { "b.txt", memoryFile("b.txt", "BB") }, { "a.txt", memoryFile("a.txt", "A") } };
    ASSERT_TRUE(kind(1).pack("v1.sma", files, nullptr));
    using namespace sma_test;
    // Each directory entry is a 16-bit name length, the name, a 32-bit size and a 32-bit offset: 2
    // + 5 + 4 + 4 = 15 bytes. So data starts at 9 + 2 × 15 = 39, with a at 39 and b at 40, in key
    // order rather than insertion order.
    const std::string expected = "SMA" + le16(1) + le32(2) + le16(5) + "a.txt" + le32(1) + le32(39) + le16(5)
        + "b.txt" + le32(2) + le32(40) + "ABB";
    EXPECT_EQ(readFileBytes("v1.sma"), expected);
    // The packer released a.txt's data once after copying it.
    EXPECT_EQ(static_cast<MemoryFile*>(files["a.txt"].get())->released, 1);
}

TEST_F(ArchiveSMATest, Version2NameLengthsAreCompact)
{
    const std::string name127(127, 'n');
    const std::string name128(128, 'n');
    ASSERT_TRUE(kind(2).pack(
        "v2.sma", { { name127, memoryFile(name127, "x") }, { name128, memoryFile(name128, "y") } }, nullptr));
    const std::string bytes = readFileBytes("v2.sma");
    ASSERT_GT(bytes.size(), 156u);
    // The first entry's name length starts at byte 13. 127 fits one byte, 0x7F, while 128 takes
    // two, 0x80 0x01, low seven bits first with the top bit set on the first byte.
    EXPECT_EQ(static_cast<uint8_t>(bytes[13]), 0x7F);
    // The first entry's length byte and 127-byte name are followed by 12 more bytes of fields.
    const size_t second = 13 + 1 + 127 + 12;
    EXPECT_EQ(static_cast<uint8_t>(bytes[second]), 0x80);
    EXPECT_EQ(static_cast<uint8_t>(bytes[second + 1]), 0x01);
    EXPECT_EQ(bytes.substr(bytes.size() - 2), "xy");

    VFS::ArchiveSMA2 archive;
    ASSERT_TRUE(archive.open("v2.sma"));
    ASSERT_EQ(archive.getEntries().size(), 2u);
    EXPECT_EQ(archive.getEntries()[1].name, name128);
    // The entry's directory size is its two length bytes, 128 name bytes and 12 field bytes: 142.
    EXPECT_EQ(archive.getEntries()[1].getSize(), 2u + 128 + 12);
}

TEST_F(ArchiveSMATest, Version2CompressesOnlyWhenItSavesMoreThanHalf)
{
    // Seeded noise does not compress, so it must end up stored raw.
    std::string noise(3000, '\0');
    std::mt19937 random(7);
    for (char& c : noise) {
        c = static_cast<char>(random());
    }
    const VFS::PackFileMap files {
        { "1-one-byte", memoryFile("one", "z") },
        { "2-zeros", memoryFile("zeros", std::string(1000, '\0')) },
        { "3-empty", memoryFile("empty", "") },
        { "4-noise", memoryFile("noise", noise) },
    };
    ASSERT_TRUE(kind(2).pack("v2.sma", files, nullptr));

    auto archive = std::make_unique<VFS::ArchiveSMA2>();
    ASSERT_TRUE(archive->open("v2.sma"));
    const auto entries = archive->getEntries();
    archive.reset();
    ASSERT_EQ(entries.size(), 4u);
    // storedSize 0 marks an entry stored uncompressed. The single byte and the noise gain nothing,
    // while the 1000 zeros shrink below half.
    EXPECT_EQ(entries[0].storedSize, 0u);
    EXPECT_GT(entries[1].storedSize, 0u);
    EXPECT_LT(entries[1].storedSize, 500u);
    EXPECT_EQ(entries[2].size, 0u);
    EXPECT_EQ(entries[2].storedSize, 0u);
    // The empty entry takes no bytes, so it starts where the zeros end, and the noise starts at
    // that same offset.
    EXPECT_EQ(entries[2].offset, entries[1].offset + entries[1].storedSize);
    EXPECT_EQ(entries[3].offset, entries[2].offset);
    EXPECT_EQ(entries[3].storedSize, 0u);

    VFS::VFSManager vfs;
    ASSERT_TRUE(vfs.mount("v2.sma", "sma2"));
    EXPECT_TRUE(bytesOf(vfs.getFile("2-zeros")) == std::string(1000, '\0'));
    EXPECT_TRUE(bytesOf(vfs.getFile("4-noise")) == noise);
    EXPECT_EQ(bytesOf(vfs.getFile("1-one-byte")), "z");
    const SharedPtr<VFS::File> empty = vfs.getFile("3-empty");
    ASSERT_TRUE(empty);
    // An empty file gives null even for a zero-length range.
    EXPECT_EQ(empty->getData(0, 0), nullptr);
}

TEST_F(ArchiveSMATest, CompressedEntryRangesStayInsideTheFile)
{
    ASSERT_TRUE(
        kind(2).pack("v2.sma", { { "text", memoryFile("text", std::string(600, 'a') + "end") } }, nullptr));
    VFS::VFSManager vfs;
    ASSERT_TRUE(vfs.mount("v2.sma", "sma2"));
    const SharedPtr<VFS::File> file = vfs.getFile("text");
    ASSERT_TRUE(static_cast<VFS::FileSMA2*>(file.get())->isCompressed());

    // A compressed file inflates into one buffer, so every valid range points into it; offset 600
    // gives whole + 600.
    const uint8_t* whole = file->getData(0, 603);
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(file->getData(600, 3), whole + 600);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(whole + 600), 3), "end");
    // A range running past the 603 bytes, or a zero-length range at the very end, gives null.
    EXPECT_EQ(file->getData(600, 4), nullptr);
    EXPECT_EQ(file->getData(603, 0), nullptr);
    // After releaseData, a new request inflates the entry again.
    file->releaseData();
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(file->getData(1, 2)), 2), "aa");
}

TEST_F(ArchiveSMATest, NamesDifferingInCaseShareAKeyAndTheLaterWins)
{
    // The archive keeps both names, with the capital one first in byte order. When mounted they
    // fall under one case-insensitive path, and getFile resolves it to the entry registered later.
    ASSERT_TRUE(kind(2).pack("case.sma",
        { { "data\\a.txt", memoryFile("", "lower") }, { "DATA\\a.txt", memoryFile("", "upper") } }, nullptr));
    {
        VFS::ArchiveSMA2 archive;
        ASSERT_TRUE(archive.open("case.sma"));
        ASSERT_EQ(archive.getEntries().size(), 2u);
        EXPECT_EQ(archive.getEntries()[0].name, "DATA\\a.txt");
    }

    VFS::VFSManager vfs;
    ASSERT_TRUE(vfs.mount("case.sma", "sma2"));
    EXPECT_EQ(bytesOf(vfs.getFile("Data\\A.txt")), "lower");
    EXPECT_EQ(bytesOf(vfs.findFile("a.txt")), "upper");
}

TEST_F(ArchiveSMATest, EachKindReadsOnlyItsOwnVersion)
{
    using namespace sma_test;
    writeFileBytes(m_dir.path() / "v1.sma", version1({ raw("a", "1") }));
    writeFileBytes(m_dir.path() / "v2.sma", version2({ raw("a", "1") }));
    std::string v3 = version2({ raw("a", "1") });
    // Byte 3 is the low byte of the 16-bit version, so this claims version 3, which neither kind
    // accepts.
    v3[3] = 3;
    writeFileBytes(m_dir.path() / "v3.sma", v3);

    VFS::VFSManager vfs;
    QCC::LogCapture log;
    EXPECT_FALSE(vfs.mount("v1.sma", "sma2"));
    EXPECT_FALSE(vfs.mount("v2.sma", "sma1"));
    EXPECT_FALSE(vfs.mount("v3.sma", "sma1"));
    EXPECT_FALSE(vfs.mount("v3.sma", "sma2"));
    EXPECT_TRUE(log.contains("version 3"));
    EXPECT_TRUE(vfs.mount("v1.sma", "sma1"));
    EXPECT_TRUE(vfs.mount("v2.sma", "sma2"));
    // With each archive mounted by its own kind, the name "a" maps to one file from each.
    EXPECT_EQ(vfs.getNameIndex().at("a").size(), 2u);
}

TEST_F(ArchiveSMATest, Version2ReportsItsProgress)
{
    struct Recorder : VFS::PackProgressListener {
        void onPackEvent(const std::string& event, const void* data) override
        {
            std::string line = event;
            // Name events carry a string and size events a uint32_t. Any other event with data is
            // marked "?" so an unexpected payload shows up in the comparison.
            if (event == "DIR" || event == "DATA_NAME" || (event == "DATA_FINISHED" && data != nullptr)) {
                line += " " + *static_cast<const std::string*>(data);
            } else if (event == "DIR_FINISHED" || event == "DATA_SIZE" || event == "DATA_CSIZE") {
                line += " " + std::to_string(*static_cast<const uint32_t*>(data));
            } else if (data != nullptr) {
                line += " ?";
            }
            events.push_back(line);
        }
        std::vector<std::string> events;
    } recorder;

    ASSERT_TRUE(
        kind(2).pack("p.sma", { { "a", memoryFile("a", "xyz") }, { "b", memoryFile("b", "") } }, &recorder));
    // DIR_FINISHED reports the directory size: each entry is one length byte, a one-byte name and
    // 12 field bytes, 14 each, 28 for two. A raw entry reports a compressed size of 0, and the
    // closing DATA_FINISHED carries no name.
    const std::vector<std::string> expected {
        "DIR_STARTED",
        "DIR a",
        "DIR b",
        "DIR_FINISHED 28",
        "DATA_STARTED",
        "DATA_NAME a",
        "DATA_SIZE 3",
        "DATA_CSIZE 0",
        "DATA_FINISHED a",
        "DATA_NAME b",
        "DATA_SIZE 0",
        "DATA_CSIZE 0",
        "DATA_FINISHED b",
        "DATA_FINISHED",
    };
    EXPECT_EQ(recorder.events, expected);
}

TEST_F(ArchiveSMATest, PackingFailuresAreReportedAndLeaveNoFile)
{
    struct Case {
        const char* what;
        int version;
        std::string path;
        VFS::PackFileMap files;
    };
    // 70000 does not fit version 1's 16-bit name length.
    const std::string longName(70000, 'n');
    // 764 entries of 65,545 directory bytes pass the 50,000,000 a version 1 reader reads.
    VFS::PackFileMap hugeDirectory;
    // All the huge-directory entries share one empty source, so only directory bytes grow.
    const SharedPtr<VFS::File> empty = memoryFile("e", "");
    for (int i = 0; i < 764; ++i) {
        std::string name(65535, 'd');
        // Writing 1000 + i over the first four characters gives four digits for every i below 764,
        // keeping the names distinct.
        name.replace(0, 4, std::to_string(1000 + i));
        hugeDirectory.emplace(std::move(name), empty);
    }
    const Case cases[] = {
        { "name too long for version 1", 1, "long.sma", { { longName, memoryFile(longName, "x") } } },
        { "directory past what version 1 readers read", 1, "huge.sma", std::move(hugeDirectory) },
        { "unreadable source, version 1", 1, "bad1.sma",
            { { "a", memoryFile("a", "ok") },
                { "b", SharedPtr<VFS::File>(new MemoryFile("b", "unreadable", false)) } } },
        { "unreadable source, version 2", 2, "bad2.sma",
            { { "b", SharedPtr<VFS::File>(new MemoryFile("b", "unreadable", false)) } } },
        { "null source", 2, "null.sma", { { "a", VFS::nullFile } } },
        { "missing folder", 2, "no/such/folder/x.sma", { { "a", memoryFile("a", "ok") } } },
    };
    // Each failure must log an error naming the archive and leave neither the archive nor its
    // temporary file behind.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QCC::LogCapture log;
        EXPECT_FALSE(kind(c.version).pack(c.path, c.files, nullptr));
        EXPECT_TRUE(log.contains(c.path, "ERROR"));
        EXPECT_FALSE(std::filesystem::exists(c.path));
        EXPECT_FALSE(std::filesystem::exists(c.path + ".tmp"));
    }
    QCC::LogCapture log;
    // The file system kind does not pack; it returns false with exactly one log record.
    EXPECT_FALSE(VFS::ArchiveFS::getInterface().pack("fs.sma", { { "a", memoryFile("a", "ok") } }, nullptr));
    EXPECT_EQ(log.count(), 1u);
}

TEST_F(ArchiveSMATest, FileHandlesOutliveTheirArchive)
{
    ASSERT_TRUE(kind(1).pack("v1.sma", { { "a", memoryFile("a", "still here") } }, nullptr));
    SharedPtr<VFS::File> file;
    {
        VFS::VFSManager vfs;
        ASSERT_TRUE(vfs.mount("v1.sma", "sma1"));
        file = vfs.getFile("a");
    }
    // The handle still reads its bytes after the manager and its mount are gone.
    EXPECT_EQ(bytesOf(file), "still here");
}

// A folder tree of a few hundred files, packed, mounted over the same tree:
// every archived file wins and gives the disk file's bytes.
class ArchiveRoundTrip : public ArchiveSMATest, public testing::WithParamInterface<int> { };

TEST_P(ArchiveRoundTrip, PackedTreeMountsBackByteForByte)
{
    const int version = GetParam();
    std::mt19937 random(1234);
    std::map<std::string, std::string> written; // path as the tree mount names it -> bytes
    const char* folders[] = { "Data", "Data\\Shader", "Data\\Models", "Data\\Models\\Tanks", "Data\\Texts" };
    for (int i = 0; i < 300; ++i) {
        // The folder index (i + i / 10) % 5 shifts with every ten files. i % 7 picks empty,
        // one-byte, large or small sizes, and even i gives text.
        const std::string folder = folders[(i + i / 10) % 5];
        size_t size;
        switch (i % 7) {
        case 0:
            size = 0;
            break;
        case 1:
            size = 1;
            break;
        case 2:
            size = 70000 + random() % 200000;
            break; // crosses view boundaries
        default:
            size = random() % 5000;
            break;
        }
        std::string bytes(size, '\0');
        const bool text = i % 2 == 0;
        for (size_t k = 0; k < size; ++k) {
            bytes[k] = text ? "abcdefgh \n"[random() % 10] : static_cast<char>(random());
        }
        // Every tenth name repeats in another folder, to see which one wins.
        const std::string name
            = (i % 10 == 0 ? "shared" + std::to_string(i % 30) : "file" + std::to_string(i))
            + (text ? ".txt" : ".bin");
        const std::string path = folder + "\\" + name;
        std::filesystem::path native;
        for (const std::string& part : { folder, name }) {
            std::string p = part;
            std::replace(p.begin(), p.end(), '\\', '/');
            native /= p;
        }
        writeFileBytes(native, bytes);
        written[path] = bytes;
    }

    VFS::VFSManager vfs;
    EXPECT_EQ(VFS::mountFolderTree("Data", ".svn"), 5u);
    VFS::PackFileMap files;
    // For each path, the last file registered under it is the one packed.
    for (const auto& [key, list] : vfs.getPathIndex()) {
        files[list.back()->getPath()] = list.back();
    }
    ASSERT_EQ(files.size(), written.size());
    ASSERT_TRUE(kind(version).pack("content.sma", files, nullptr));
    ASSERT_TRUE(vfs.mount("content.sma", version == 1 ? "sma1" : "sma2"));

    for (const auto& [path, bytes] : written) {
        SCOPED_TRACE(path);
        // A lookup by path must return the archived copy mounted after the tree, while findFile
        // still gives the disk file.
        const SharedPtr<VFS::File>& file = vfs.getFile(path, VFS::VFSManager::byPath);
        ASSERT_TRUE(file);
        EXPECT_TRUE(isArchived(file));
        EXPECT_EQ(file->getSize(), bytes.size());
        EXPECT_TRUE(bytesOf(file) == bytes);
        EXPECT_FALSE(isArchived(vfs.findFile(path)));
    }
    // A bare name goes to the archive's entry registered last, which is the
    // last of its paths in byte order.
    std::map<std::string, std::string> lastPathOfName;
    for (const auto& [path, bytes] : written) {
        std::string name;
        std::string extension;
        splitPath(path, nullptr, &name, &extension);
        lastPathOfName[name + extension] = path;
    }
    // "Data\\shared0.txt" sorts after the subfolder paths because lowercase 's' follows the
    // capitals that start the folder names.
    EXPECT_EQ(lastPathOfName.at("shared0.txt"), "Data\\shared0.txt");
    for (const auto& [name, path] : lastPathOfName) {
        const SharedPtr<VFS::File>& file = vfs.getFile(name, VFS::VFSManager::byName);
        EXPECT_TRUE(isArchived(file)) << name;
        EXPECT_EQ(file->getPath(), path);
    }
}

INSTANTIATE_TEST_SUITE_P(BothVersions, ArchiveRoundTrip, testing::Values(1, 2));

// Archives that lie about themselves. A good folder is mounted first and
// must keep working whatever the archive does.
struct CorruptCase {
    const char* what;
    std::string bytes;
    const char* type;
    bool mounts;
    std::vector<std::string> readable;
    std::vector<std::string> unreadable; // registered, but getData gives null
    std::vector<std::string> leftOut;
    const char* logText;
};

// Lets gtest show a case by its description instead of its bytes.
void PrintTo(const CorruptCase& c, std::ostream* out)
{
    *out << c.what;
}

class CorruptArchive : public ArchiveSMATest, public testing::WithParamInterface<CorruptCase> { };

TEST_P(CorruptArchive, IsRefusedWithALogLine)
{
    const CorruptCase& c = GetParam();
    writeFileBytes(m_dir.path() / "Good" / "good.txt", "good");
    writeFileBytes(m_dir.path() / "bad.sma", c.bytes);

    VFS::VFSManager vfs;
    ASSERT_TRUE(vfs.mount("Good", "filesystem"));
    QCC::LogCapture log;
    EXPECT_EQ(vfs.mount("bad.sma", c.type), c.mounts);
    for (const std::string& name : c.readable) {
        EXPECT_FALSE(bytesOf(vfs.getFile(name)).empty()) << name;
    }
    for (const std::string& name : c.unreadable) {
        const SharedPtr<VFS::File>& file = vfs.getFile(name);
        ASSERT_TRUE(file) << name;
        // The repeat checks that a failed read stays failed on a second call.
        EXPECT_EQ(file->getData(0, 0), nullptr) << name;
        EXPECT_EQ(file->getData(0, 0), nullptr) << name;
        file->releaseData();
    }
    for (const std::string& name : c.leftOut) {
        EXPECT_TRUE(vfs.getFile(name).isNull()) << name;
    }
    EXPECT_TRUE(log.contains(c.logText, "WARNING")) << "log: " << (log.count() ? log.records()[0].text : "");
    EXPECT_TRUE(log.contains("bad.sma"));
    // The folder mounted first must still serve its file whatever the archive did.
    EXPECT_EQ(bytesOf(vfs.getFile("good.txt")), "good");
}

namespace {

using namespace sma_test;

// Replaces the size, stored size and offset that the directory states for the entry.
Entry lying(Entry e, int64_t size, int64_t stored, int64_t offset)
{
    e.statedSize = size;
    e.statedStored = stored;
    e.statedOffset = offset;
    return e;
}

Entry brokenStream(Entry e)
{
    // Flipping two bytes mid-stream keeps the stated sizes but breaks inflation.
    e.data[e.data.size() / 2] ^= 0x5A;
    e.data[e.data.size() / 2 + 1] ^= 0x33;
    return e;
}

const std::string text = "a text that packs well, a text that packs well, a text that packs well";

std::vector<CorruptCase> corruptCases()
{
    const Entry zippedText = zipped("z.txt", text);
    const uint32_t size = static_cast<uint32_t>(text.size());
    // When mounting succeeds, only the bad entry suffers. A bad offset or size leaves it out,
    // while a stream that does not inflate to its stated size stays registered but unreadable. In
    // the wrap row, 0xFFFFFFF0 + 0x20 wraps in 32 bits to 0x10, yet the entry must still be left
    // out.
    return {
        { "wrong magic", "SMX" + version1({ raw("a", "1") }).substr(3), "sma1", false, {}, {}, { "a" },
            "not an SMA archive" },
        { "shorter than the magic", "SM", "sma1", false, {}, {}, {}, "shorter than its 5-byte header" },
        { "empty file", "", "sma2", false, {}, {}, {}, "empty file" },
        { "cut off in the version 1 header", "SMA" + le16(1) + "\x01\x00", "sma1", false, {}, {}, {},
            "cut off inside its header" },
        { "cut off in the version 2 header", "SMA" + le16(2) + le32(0), "sma2", false, {}, {}, {},
            "cut off inside its header" },
        { "version 1 count past the end", version1({ raw("a", "1") }, 1000), "sma1", false, {}, {}, { "a" },
            "claims 1000 entries" },
        { "version 1 entry past the end", version1({ raw("a", "1"), raw("b", "2") }, 3), "sma1", false, {},
            {}, { "a", "b" }, "claims 3 entries" },
        { "version 1 name past the end", "SMA" + le16(1) + le32(1) + le16(0xFFFF) + "abcdefghijkl", "sma1",
            false, {}, {}, {}, "directory entry 0 runs past" },
        { "version 1 offset past the end", version1({ lying(raw("a", "1"), -1, -1, 5000), raw("b", "2") }),
            "sma1", true, { "b" }, {}, { "a" }, "lies outside the file" },
        { "version 1 size past the end", version1({ raw("b", "2"), lying(raw("a", "1"), 50, -1, -1) }),
            "sma1", true, { "b" }, {}, { "a" }, "lies outside the file" },
        { "version 1 offset and size wrap around", version1({ lying(raw("a", "1"), 0x20, -1, 0xFFFFFFF0u) }),
            "sma1", true, {}, {}, { "a" }, "lies outside the file" },
        { "version 2 directory larger than the file", version2({ raw("a", "1") }, -1, 100000), "sma2", false,
            {}, {}, { "a" }, "larger than the file" },
        { "version 2 count past the directory", version2({ raw("a", "1") }, 50), "sma2", false, {}, {},
            { "a" }, "claims 50 entries" },
        { "version 2 entry past the directory",
            version2({ raw("a", "1"), raw(std::string(30, 'b'), "2") }, -1, 40), "sma2", false, {}, {},
            { "a" }, "directory entry 1 runs past" },
        { "version 2 raw entry past the end", version2({ lying(raw("a", "1"), -1, -1, 9999), raw("b", "2") }),
            "sma2", true, { "b" }, {}, { "a" }, "lies outside the file" },
        { "version 2 stream past the end", version2({ lying(zippedText, -1, 100000, -1) }), "sma2", true, {},
            {}, { "z.txt" }, "lies outside the file" },
        { "version 2 size beyond any deflate ratio", version2({ lying(zippedText, 0x7FFFFFFF, -1, -1) }),
            "sma2", true, {}, {}, { "z.txt" }, "claims 2147483647 bytes" },
        { "version 2 stated size too large",
            version2({ lying(zippedText, size + 10, -1, -1), raw("b", "2") }), "sma2", true, { "b" },
            { "z.txt" }, {}, "does not inflate" },
        { "version 2 stated size too small", version2({ lying(zippedText, size - 10, -1, -1) }), "sma2", true,
            {}, { "z.txt" }, {}, "does not inflate" },
        { "version 2 broken stream", version2({ brokenStream(zippedText) }), "sma2", true, {}, { "z.txt" },
            {}, "does not inflate" },
    };
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Table, CorruptArchive, testing::ValuesIn(corruptCases()),
    [](const testing::TestParamInfo<CorruptCase>& info) {
        std::string name = info.param.what;
        for (char& ch : name) {
            // Characters other than letters and digits become underscores, so each description
            // forms a valid test name.
            if (!std::isalnum(static_cast<unsigned char>(ch))) {
                ch = '_';
            }
        }
        return name;
    });
