/*
 * Tests that mountResourceList reads a list of entries under Resources/VFS and mounts each one
 * through the live VFSManager, returning how many mounts it made. The fixture builds a temporary
 * Data tree and a version 2 archive, then moves into that folder so the relative paths in each
 * list resolve there. Each test writes its own list with writeList before calling the mount.
 */
#include "foundation/vfs/MountList.h"

#include "foundation/log/Log.h"
#include "foundation/vfs/SmaTestHelpers.h"
#include "foundation/vfs/VFSManager.h"
#include "foundation/vfs/VfsTestHelpers.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

using testing_support::ScopedCurrentDirectory;
using testing_support::TempDir;
using testing_support::writeFileBytes;
using vfs_test::bytesOf;

namespace {

// A null recursive leaves the Recursive flag out altogether, which differs from passing "false".
std::string entry(
    const std::string& name, const std::string& type, const std::string& path, const char* recursive)
{
    std::string xml = "<object name=\"" + name + "\"><string name=\"Type\" value=\"" + type
        + "\" /><string name=\"Path\" value=\"" + path + "\" />";
    if (recursive != nullptr) {
        xml += "<boolean name=\"Recursive\" value=\"" + std::string(recursive) + "\" />";
    }
    return xml + "</object>";
}

std::string mountList(const std::string& entries)
{
    return "<?xml version=\"1.0\" standalone=\"yes\" ?><root><object name=\"Resources\"><object name=\"VFS\">"
        + entries + "</object></object></root>";
}

class MountListTest : public testing::Test {
protected:
    MountListTest()
        : m_cwd(m_dir.path())
    {
        writeFileBytes(m_dir.path() / "Data" / "XmlFiles" / "units.xml", "from the folder");
        writeFileBytes(m_dir.path() / "Data" / "Shader" / "a.fx", "shader");
        writeFileBytes(m_dir.path() / "Data" / ".svn" / "entries", "svn");
        using namespace sma_test;
        writeFileBytes(
            m_dir.path() / "Patch.sma", version2({ raw("Data\\XmlFiles\\units.xml", "from the patch") }));
    }

    void writeList(const std::string& entries)
    {
        writeFileBytes(m_dir.path() / "Data" / "XmlFiles" / "Resources.xml", mountList(entries));
    }

    // Members are built in this order and destroyed in reverse, so the manager goes before the
    // working directory is restored and the folder removed.
    TempDir m_dir;
    ScopedCurrentDirectory m_cwd;
    VFS::VFSManager m_vfs;
};

} // namespace

TEST_F(MountListTest, MountsTheEntriesInOrder)
{
    // Children come in name order: the folder tree first, then the archive over it.
    writeList(entry("1-data", "filesystem", "Data", "true") + entry("2-patch", "sma2", "Patch.sma", "false")
        + entry("3-skipped", "", "Elsewhere", nullptr));
    // Four mounts: Data, Shader and XmlFiles from the recursive tree, plus the archive; .svn is
    // skipped, and the entry with an empty type adds nothing.
    EXPECT_EQ(VFS::mountResourceList(), 4u);
    EXPECT_EQ(bytesOf(m_vfs.getFile("units.xml")), "from the patch");
    // findFile gives the earliest registration, the folder's copy, while getFile gives the latest,
    // the archive's.
    EXPECT_EQ(bytesOf(m_vfs.findFile("units.xml")), "from the folder");
    EXPECT_EQ(bytesOf(m_vfs.getFile("data\\shader\\a.fx")), "shader");
    EXPECT_TRUE(m_vfs.getFile("entries").isNull());
}

TEST_F(MountListTest, BrokenEntriesAreLoggedAndTheRestMounted)
{
    std::filesystem::create_directory_symlink(".", m_dir.path() / "Data" / "Shader" / "self");
    writeFileBytes(m_dir.path() / "Broken.sma", "SMA\x02");
    writeList(entry("1-missing-folder", "filesystem", "NoSuchFolder", "true")
        + entry("2-data", "filesystem", "Data", "true")
        + entry("3-missing-archive", "sma1", "NoSuch.sma", nullptr)
        + entry("4-broken", "sma2", "Broken.sma", nullptr)
        + entry("5-unknown-type", "zip", "Patch.sma", nullptr));
    QCC::LogCapture log;
    // Only the Data tree's three folders mount; each failed entry leaves a log line instead of
    // stopping the list, and the self link in Shader is logged as a link loop.
    EXPECT_EQ(VFS::mountResourceList(), 3u);
    EXPECT_TRUE(log.contains("1-missing-folder"));
    EXPECT_TRUE(log.contains("link loop"));
    EXPECT_TRUE(log.contains("NoSuch.sma' not mounted as \"sma1\" (no such file or folder)"));
    EXPECT_TRUE(log.contains("Broken.sma"));
    EXPECT_TRUE(log.contains("5-unknown-type"));
    EXPECT_EQ(bytesOf(m_vfs.getFile("units.xml")), "from the folder");
}

TEST_F(MountListTest, UnreadableListsMountNothing)
{
    QCC::LogCapture log;
    // A list that cannot be read, lacks the VFS node or does not parse mounts nothing and
    // registers no file.
    EXPECT_EQ(VFS::mountResourceList("missing.xml"), 0u);
    EXPECT_TRUE(log.contains("missing.xml", "ERROR"));

    writeFileBytes(m_dir.path() / "nonode.xml",
        "<?xml version=\"1.0\" ?><root><object name=\"Resources\"></object></root>");
    EXPECT_EQ(VFS::mountResourceList("nonode.xml"), 0u);
    EXPECT_TRUE(log.contains("no node \"VFS\""));

    writeFileBytes(m_dir.path() / "garbage.xml", "<root><object name=");
    EXPECT_EQ(VFS::mountResourceList("garbage.xml"), 0u);
    EXPECT_TRUE(m_vfs.getNameIndex().empty());
}

TEST(ShippedMountList, MountsTheDataFolder)
{
    // The working directory becomes the shipped data folder's parent, so the default list path
    // resolves as it does for the game.
    ScopedCurrentDirectory cwd(std::filesystem::path(KELMO_DATA_DIR).parent_path());
    VFS::VFSManager vfs;
    EXPECT_GE(VFS::mountResourceList(), 1u);
    EXPECT_FALSE(vfs.getFile("data\\xmlfiles\\resources.xml").isNull());
}
