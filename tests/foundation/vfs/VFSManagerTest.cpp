/*
 * Tests lookup over mounted folders in VFSManager: later mounts win by name and by path, findFile
 * returns the earliest registration, and mount text is compared exactly. Folder files expose their
 * disk file on getData and hold it until releaseData. Each fixture test runs inside a temporary
 * folder holding A and B, so mounts use relative paths. The manager publishes itself as the
 * current instance while it lives, and the free functions mountFolderTree and openGameFile act on
 * that instance or, with none alive, do without it.
 */
#include "foundation/vfs/VFSManager.h"

#include "foundation/log/Log.h"
#include "foundation/vfs/ArchiveFS.h"
#include "foundation/vfs/VfsTestHelpers.h"
#include "platform/CodePage.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

using testing_support::ScopedCurrentDirectory;
using testing_support::TempDir;
using testing_support::writeFileBytes;
using vfs_test::bytesOf;

namespace {

// Folders A and B both hold x.txt; the tests run inside the temporary folder.
class VFSManagerTest : public testing::Test {
protected:
    VFSManagerTest()
        : m_cwd(m_dir.path())
    {
        writeFileBytes(m_dir.path() / "A" / "x.txt", "from A");
        writeFileBytes(m_dir.path() / "A" / "only_a.anim", "a");
        writeFileBytes(m_dir.path() / "B" / "x.txt", "from B");
        writeFileBytes(m_dir.path() / "B" / "walk.anim", "w");
    }

    // Members are built in this order and destroyed in reverse, so the manager goes before the
    // working directory is restored and the folder removed.
    TempDir m_dir;
    ScopedCurrentDirectory m_cwd;
    VFS::VFSManager m_vfs;
};

} // namespace

TEST_F(VFSManagerTest, PublishesItselfWhileItLives)
{
    EXPECT_EQ(VFS::VFSManager::getInstance(), &m_vfs);
    {
        VFS::VFSManager second;
        EXPECT_EQ(VFS::VFSManager::getInstance(), &second);
    }
    // The instance becomes null once the newest manager dies, even though the fixture's manager is
    // still alive.
    EXPECT_EQ(VFS::VFSManager::getInstance(), nullptr);
}

TEST_F(VFSManagerTest, LaterMountWinsByNameAndPathEarlierByFindFile)
{
    ASSERT_TRUE(m_vfs.mount("A", "filesystem"));
    ASSERT_TRUE(m_vfs.mount("B", "filesystem"));

    // With mode 3, both a bare name and a folder-qualified path resolve, in any letter case.
    EXPECT_EQ(bytesOf(m_vfs.getFile("x.txt", 3)), "from B");
    EXPECT_EQ(bytesOf(m_vfs.getFile("b\\x.txt", 3)), "from B");
    EXPECT_EQ(bytesOf(m_vfs.getFile("A\\X.TXT", 3)), "from A");
    EXPECT_EQ(bytesOf(m_vfs.findFile("x.txt")), "from A");
    // findInMap on the name index also picks the latest registration.
    EXPECT_EQ(bytesOf(m_vfs.findInMap(m_vfs.getNameIndex(), "X.txt")), "from B");

    // Names never hold separators; paths are never bare names here.
    EXPECT_TRUE(m_vfs.getFile("A\\x.txt", VFS::VFSManager::byName).isNull());
    EXPECT_TRUE(m_vfs.getFile("x.txt", VFS::VFSManager::byPath).isNull());
    EXPECT_TRUE(m_vfs.getFile("missing.txt").isNull());

    // Files with the same name form a chain from the earliest registration to the latest, whose
    // next link is null; getPath keeps the mount's own spelling while the keys are folded.
    const SharedPtr<VFS::File>& first = m_vfs.findFile("x.txt");
    EXPECT_EQ(first->getNextSameName(), m_vfs.getFile("x.txt").get());
    EXPECT_EQ(m_vfs.getFile("x.txt")->getNextSameName(), nullptr);
    EXPECT_EQ(first->getPath(), "A\\x.txt");
    EXPECT_EQ(first->getName(), "x.txt");
}

TEST_F(VFSManagerTest, MountTextIsComparedExactly)
{
    EXPECT_TRUE(m_vfs.mount("A", "filesystem"));
    // The repeated mount is refused and registers nothing, but "a" and "./A" are different texts
    // naming the same folder, so both mount and x.txt ends up registered three times.
    EXPECT_FALSE(m_vfs.mount("A", "filesystem"));
    EXPECT_EQ(m_vfs.getNameIndex().at("x.txt").size(), 1u);

    EXPECT_TRUE(m_vfs.mount("a", "filesystem"));
    EXPECT_TRUE(m_vfs.mount("./A", "filesystem"));
    EXPECT_EQ(m_vfs.getNameIndex().at("x.txt").size(), 3u);
    // getArchive looks up the exact mount text: "./A" is mounted, but "./a" is not found.
    EXPECT_FALSE(m_vfs.getArchive("a").isNull());
    EXPECT_TRUE(m_vfs.getArchive("./a").isNull());
}

TEST_F(VFSManagerTest, UnusableSourcesAreRefused)
{
    writeFileBytes(m_dir.path() / "plain.txt", "x");
    // An unknown type, a missing path, a plain file given as a folder and a folder given as an
    // archive are each refused with nothing registered; the folder still mounts afterwards.
    EXPECT_FALSE(m_vfs.mount("A", "zip"));
    EXPECT_FALSE(m_vfs.mount("missing", "filesystem"));
    EXPECT_FALSE(m_vfs.mount("plain.txt", "filesystem"));
    EXPECT_FALSE(m_vfs.mount("A", "sma1"));
    EXPECT_TRUE(m_vfs.getNameIndex().empty());
    EXPECT_TRUE(m_vfs.mount("A", "filesystem"));
}

TEST_F(VFSManagerTest, RescanRegistersTheFilesAgain)
{
    // Rescanning a source that was never mounted fails and registers nothing.
    EXPECT_FALSE(m_vfs.rescanArchive("B"));
    EXPECT_TRUE(m_vfs.getNameIndex().empty());

    ASSERT_TRUE(m_vfs.mount("A", "filesystem"));
    ASSERT_TRUE(m_vfs.mount("B", "filesystem"));
    writeFileBytes(m_dir.path() / "A" / "new.txt", "new");
    EXPECT_TRUE(m_vfs.getFile("new.txt").isNull());
    // A file added on disk stays invisible until the rescan; the rescan registers A's files again
    // without dropping the earlier ones, so a\x.txt now has two registrations.
    EXPECT_TRUE(m_vfs.rescanArchive("A"));
    EXPECT_EQ(bytesOf(m_vfs.getFile("new.txt")), "new");
    // The rescanned A is now the newest registration of x.txt.
    EXPECT_EQ(bytesOf(m_vfs.getFile("x.txt")), "from A");
    EXPECT_EQ(m_vfs.getPathIndex().at("a\\x.txt").size(), 2u);
}

TEST_F(VFSManagerTest, ExtensionsAreMatchedExactlyInKeyOrder)
{
    ASSERT_TRUE(m_vfs.mount("A", "filesystem"));
    ASSERT_TRUE(m_vfs.mount("B", "filesystem"));
    // The prefilled null shows the list is cleared first; extension matching is case-sensitive,
    // and results come back in name-key order.
    std::vector<SharedPtr<VFS::File>> files { VFS::nullFile };
    EXPECT_EQ(m_vfs.findFilesByExtension(files, ".ANIM"), 0u);
    EXPECT_TRUE(files.empty());
    ASSERT_EQ(m_vfs.findFilesByExtension(files, ".anim"), 2u);
    EXPECT_EQ(files[0]->getName(), "only_a.anim");
    EXPECT_EQ(files[1]->getName(), "walk.anim");

    std::map<std::string, SharedPtr<VFS::File>> all;
    m_vfs.collectFiles(all);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(bytesOf(all.at("A\\x.txt")), "from A");
}

TEST_F(VFSManagerTest, KeysKeepBytesAboveAscii)
{
    // Code page 1251: 0xC0 is the capital A of the Cyrillic alphabet, 0xE0
    // its small letter. Only A to Z are folded, and no byte becomes another.
    writeFileBytes(m_dir.path() / "C" / platform::ansiToUtf8("\xC0.txt"), "capital");
    writeFileBytes(m_dir.path() / "C" / platform::ansiToUtf8("\xE0.txt"), "small");
    writeFileBytes(m_dir.path() / "C" / platform::ansiToUtf8("\xC1.txt"), "other");
    ASSERT_TRUE(m_vfs.mount("C", "filesystem"));
    EXPECT_EQ(m_vfs.getNameIndex().size(), 3u);
    EXPECT_EQ(bytesOf(m_vfs.getFile("\xC0.txt")), "capital");
    EXPECT_EQ(bytesOf(m_vfs.getFile("\xE0.TXT")), "small");
    EXPECT_EQ(bytesOf(m_vfs.getFile("c\\\xC1.txt")), "other");
}

TEST_F(VFSManagerTest, FolderTreeSkipsFoldersContainingTheSkipText)
{
    writeFileBytes(m_dir.path() / "Data" / "top.txt", "top");
    writeFileBytes(m_dir.path() / "Data" / "Sub" / "deep.txt", "deep");
    writeFileBytes(m_dir.path() / "Data" / "Sub" / "Deeper" / "deepest.txt", "deepest");
    writeFileBytes(m_dir.path() / "Data" / ".svn" / "entries", "svn");
    writeFileBytes(m_dir.path() / "Data" / "x.svnold" / "old.txt", "old");

    // Three folders mount: Data, Sub and Deeper, each subfolder as its own archive; .svn and
    // x.svnold both contain the skip text and are left out with everything under them.
    EXPECT_EQ(VFS::mountFolderTree("Data", ".svn"), 3u);
    EXPECT_EQ(bytesOf(m_vfs.getFile("deepest.txt")), "deepest");
    EXPECT_EQ(bytesOf(m_vfs.getFile("data\\sub\\deep.txt")), "deep");
    EXPECT_FALSE(m_vfs.getArchive("Data\\Sub\\Deeper").isNull());
    EXPECT_TRUE(m_vfs.getFile("entries").isNull());
    EXPECT_TRUE(m_vfs.getFile("old.txt").isNull());
}

TEST_F(VFSManagerTest, FolderTreeStopsAtLinkLoops)
{
    writeFileBytes(m_dir.path() / "Tree" / "Inner" / "in.txt", "in");
    std::filesystem::create_directory_symlink("..", m_dir.path() / "Tree" / "Inner" / "up");
    std::filesystem::create_directory_symlink("Inner", m_dir.path() / "Tree" / "again");
    std::filesystem::create_directory_symlink("nowhere", m_dir.path() / "Tree" / "dangling");

    QCC::LogCapture log;
    // Only Tree and Inner count: links leading back to a folder already reached give a link-loop
    // warning, and the dangling link adds nothing, so in.txt is registered once.
    EXPECT_EQ(VFS::mountFolderTree("Tree", ".svn"), 2u);
    EXPECT_TRUE(log.contains("link loop", "WARNING"));
    EXPECT_EQ(bytesOf(m_vfs.getFile("in.txt")), "in");
    EXPECT_EQ(m_vfs.getNameIndex().at("in.txt").size(), 1u);
}

TEST(VFSFolderTree, NeedsAFileSystem)
{
    QCC::LogCapture log;
    // With no manager alive, the tree mounts nothing and logs a single line.
    EXPECT_EQ(VFS::mountFolderTree("Data", ".svn"), 0u);
    EXPECT_EQ(log.count(), 1u);
}

TEST_F(VFSManagerTest, FolderFileRanges)
{
    writeFileBytes(m_dir.path() / "R" / "ten.bin", "0123456789");
    writeFileBytes(m_dir.path() / "R" / "empty.bin", "");
    ASSERT_TRUE(m_vfs.mount("R", "filesystem"));
    const SharedPtr<VFS::File> ten = m_vfs.getFile("ten.bin");
    const SharedPtr<VFS::File> empty = m_vfs.getFile("empty.bin");
    ASSERT_TRUE(ten);
    ASSERT_TRUE(empty);
    EXPECT_EQ(ten->getSize(), 10u);

    struct Case {
        uint32_t offset;
        uint32_t length;
        const char* expected; // null: no bytes
    };
    // A length of 0 means from the offset to the end of the file; any range reaching past the ten
    // bytes gives null, including ones where offset plus length overflows 32 bits.
    const Case cases[] = {
        { 0, 0, "0123456789" },
        { 0, 10, "0123456789" }, // the whole file, not null
        { 0, 9, "012345678" },
        { 3, 0, "3456789" },
        { 9, 1, "9" },
        { 9, 2, nullptr },
        { 10, 0, nullptr },
        { 0xFFFFFFFFu, 2, nullptr },
        { 2, 0xFFFFFFFFu, nullptr },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.offset << "+" << c.length);
        const uint8_t* data = ten->getData(c.offset, c.length);
        if (c.expected == nullptr) {
            EXPECT_EQ(data, nullptr);
        } else {
            ASSERT_NE(data, nullptr);
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), std::strlen(c.expected)), c.expected);
        }
    }
    QCC::LogCapture log;
    // An empty file has no bytes to give, so it yields null, and does so without a log line.
    EXPECT_EQ(empty->getData(0, 0), nullptr);
    EXPECT_EQ(log.count(), 0u);
}

TEST_F(VFSManagerTest, FolderFileHoldsItsDiskFileUntilReleased)
{
    ASSERT_TRUE(m_vfs.mount("A", "filesystem"));
    ASSERT_TRUE(m_vfs.mount("a", "filesystem"));
    const SharedPtr<VFS::File> one = m_vfs.findFile("x.txt");
    const SharedPtr<VFS::File> two = m_vfs.getFile("x.txt");
    // A and a are separate mounts of one folder, so these are two File objects over the same disk
    // file.
    ASSERT_NE(one.get(), two.get());

    const uint8_t* view = one->getData(0, 0);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(one->getData(0, 0), view); // the same arguments reuse the view
    QCC::LogCapture log;
    EXPECT_EQ(two->getData(0, 0), nullptr); // at once: the holder is this game
    EXPECT_TRUE(log.contains("x.txt"));
    one->releaseData();
    // Once the first holder releases its data, the second File can get the bytes.
    EXPECT_NE(two->getData(0, 0), nullptr);
}

TEST_F(VFSManagerTest, AFileHeldForAMomentByAnotherProcessIsWaitedFor)
{
    ASSERT_TRUE(m_vfs.mount("A", "filesystem"));
    ASSERT_TRUE(m_vfs.mount("B", "filesystem"));
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    // The child locks B\x.txt exclusively, reports through the pipe, holds the lock for 150 ms and
    // exits; getFile must wait it out and read the file without logging anything.
    const pid_t other = fork();
    ASSERT_GE(other, 0);
    if (other == 0) {
        // Another reader of the data folder: holds the file for a moment.
        const int fd = open((m_dir.path() / "B" / "x.txt").c_str(), O_RDONLY);
        const bool locked = fd >= 0 && flock(fd, LOCK_EX) == 0;
        const char said = locked ? 1 : 0;
        (void)!write(ready[1], &said, 1);
        usleep(150 * 1000);
        _exit(0);
    }
    char said = 0;
    ASSERT_EQ(read(ready[0], &said, 1), 1);
    ASSERT_EQ(said, 1);
    QCC::LogCapture log;
    EXPECT_EQ(bytesOf(m_vfs.getFile("x.txt", 3)), "from B");
    EXPECT_TRUE(log.records().empty());
    int status = 0;
    // Reap the child so it does not outlive the test.
    waitpid(other, &status, 0);
    close(ready[0]);
    close(ready[1]);
}

TEST_F(VFSManagerTest, OpenFileGivesAnUnregisteredHandle)
{
    ASSERT_TRUE(m_vfs.mount("A", "filesystem"));
    const SharedPtr<VFS::Archive>& archive = m_vfs.getArchive("A");
    ASSERT_TRUE(archive);
    writeFileBytes(m_dir.path() / "empty.txt", "");

    // openFile resolves paths from the working directory rather than from the archive's folder,
    // since B lies outside A, and the handle it returns is not entered in the indexes.
    const SharedPtr<VFS::File> file = archive->openFile("B\\x.txt");
    EXPECT_EQ(bytesOf(file), "from B");
    EXPECT_EQ(file->getPath(), "B\\x.txt");
    // A folder, a missing file and an empty file each give null.
    EXPECT_TRUE(archive->openFile("B").isNull());
    EXPECT_TRUE(archive->openFile("B\\none.txt").isNull());
    EXPECT_TRUE(archive->openFile("empty.txt").isNull());
    EXPECT_EQ(m_vfs.getPathIndex().count("b\\x.txt"), 0u);
}

// Loaders ask the virtual file system first and the disk after it.
TEST_F(VFSManagerTest, GameFilesComeFromTheFileSystemThenTheDisk)
{
    writeFileBytes(m_dir.path() / "disk.txt", "on disk");
    writeFileBytes(m_dir.path() / "x.txt", "x on disk");
    ASSERT_TRUE(m_vfs.mount("A", "filesystem"));
    ASSERT_TRUE(m_vfs.mount("B", "filesystem"));
    // Latest and Earliest choose as getFile and findFile do. x.txt also exists on disk, yet the
    // registered copies win. DISK.TXT still finds disk.txt, so the disk fallback ignores letter
    // case, and a folder name gives null.
    const struct {
        const char* name;
        VFS::FileMatch match;
        const char* bytes; // null: no file
    } cases[] = {
        { "x.txt", VFS::FileMatch::Latest, "from B" },
        { "X.TXT", VFS::FileMatch::Earliest, "from A" },
        { "a\\only_a.anim", VFS::FileMatch::Latest, "a" },
        { "disk.txt", VFS::FileMatch::Latest, "on disk" },
        { "DISK.TXT", VFS::FileMatch::Earliest, "on disk" },
        { "none.txt", VFS::FileMatch::Latest, nullptr },
        { "B", VFS::FileMatch::Latest, nullptr },
    };
    for (const auto& c : cases) {
        const SharedPtr<VFS::File> file = VFS::openGameFile(c.name, c.match);
        if (c.bytes == nullptr) {
            EXPECT_TRUE(file.isNull()) << c.name;
        } else {
            EXPECT_EQ(bytesOf(file), c.bytes) << c.name;
        }
    }
    EXPECT_EQ(m_vfs.getNameIndex().count("disk.txt"), 0u) << "disk files are not registered";
}

TEST(VFSGameFile, WithoutAFileSystemOnlyTheDiskIsAsked)
{
    TempDir dir;
    ScopedCurrentDirectory cwd(dir.path());
    writeFileBytes(dir.path() / "Data" / "x.txt", "plain");
    // Without a manager only the disk is asked, with the path taken from the working directory and
    // letter case ignored; there is no x.txt at the top, so the bare name is not found.
    EXPECT_EQ(bytesOf(VFS::openGameFile("data\\X.txt")), "plain");
    EXPECT_TRUE(VFS::openGameFile("x.txt").isNull());
}
