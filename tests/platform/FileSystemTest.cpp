/*
 * Checks resolvePath, which turns a path with either slash and any letter case into the spelling
 * found on disk. Each existing component takes its on-disk case, and components past the last
 * existing one keep the caller's case. A file added after an earlier lookup in its folder is still
 * found, and code-page names match UTF-8 names on disk regardless of case.
 */
#include "platform/FileSystem.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

using testing_support::TempDir;
using testing_support::writeFileBytes;

TEST(FileSystem, AnySpellingFindsTheOneFile)
{
    TempDir dir;
    writeFileBytes(dir.path() / "Data" / "XmlFiles" / "Resources.xml", "x");
    const std::string root = dir.path().string();
    const std::string expected = root + "/Data/XmlFiles/Resources.xml";

    EXPECT_EQ(platform::resolvePath(root + "\\data\\xmlFiles\\Resources.xml"), expected);
    EXPECT_EQ(platform::resolvePath(root + "/DATA/XMLFILES/resources.XML"), expected);
    EXPECT_EQ(platform::resolvePath(root + "\\Data\\XmlFiles\\Resources.xml"), expected);
}

TEST(FileSystem, MissingTailKeepsTheCallersSpelling)
{
    TempDir dir;
    writeFileBytes(dir.path() / "Save" / "a.txt", "x");
    const std::string root = dir.path().string();
    // Save exists and takes its disk case; New and File.TXT do not exist, so they stay as given,
    // only with backslashes turned into slashes.
    EXPECT_EQ(platform::resolvePath(root + "\\save\\New\\File.TXT"), root + "/Save/New/File.TXT");
}

TEST(FileSystem, NewFilesAreSeenAfterTheFolderWasListed)
{
    TempDir dir;
    writeFileBytes(dir.path() / "A" / "one.txt", "x");
    const std::string root = dir.path().string();
    // The first lookup lists folder A; the second must still find Two.txt, written after that
    // listing, so an earlier listing of a folder cannot be reused unchanged.
    EXPECT_EQ(platform::resolvePath(root + "/a/ONE.txt"), root + "/A/one.txt");
    writeFileBytes(dir.path() / "A" / "Two.txt", "x");
    EXPECT_EQ(platform::resolvePath(root + "/a/two.TXT"), root + "/A/Two.txt");
}

TEST(FileSystem, CyrillicNamesMatchIgnoringCase)
{
    TempDir dir;
    // "Карта.xml" on disk (UTF-8); asked for as "КАРТА.XML" in code page 1251.
    writeFileBytes(dir.path() / "\xD0\x9A\xD0\xB0\xD1\x80\xD1\x82\xD0\xB0.xml", "x");
    const std::string root = dir.path().string();
    EXPECT_EQ(platform::resolvePath(root + "/\xCA\xC0\xD0\xD2\xC0.XML"),
        root + "/\xD0\x9A\xD0\xB0\xD1\x80\xD1\x82\xD0\xB0.xml");
}

TEST(FileSystem, RelativePathsAndDots)
{
    // When nothing on a relative path exists, only its separators are rewritten; an empty path
    // stays empty.
    EXPECT_EQ(platform::resolvePath(".\\nothing-here\\x"), "./nothing-here/x");
    EXPECT_EQ(platform::resolvePath(""), "");
}
