/*
 * Checks copyFile on paths given with backslashes and any letter case. A copy onto another
 * spelling of an existing file replaces that file, and a copy whose destination resolves to the
 * source is refused and leaves the file intact.
 */
#include "platform/FileOS.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

using testing_support::readFileBytes;
using testing_support::TempDir;
using testing_support::writeFileBytes;

TEST(FileOS, CopyFileReplacesTheDestination)
{
    TempDir dir;
    writeFileBytes(dir.path() / "Log.txt", "new log");
    writeFileBytes(dir.path() / "Kept.txt", "an older and longer text");
    const std::string root = dir.path().string();

    // kept.TXT resolves to Kept.txt, whose longer old text must be wholly replaced, with nothing
    // of it left after the new bytes.
    EXPECT_TRUE(platform::copyFile(root + "\\Log.txt", root + "\\kept.TXT"));
    EXPECT_EQ(readFileBytes(dir.path() / "Kept.txt"), "new log");
}

TEST(FileOS, CopyFileOntoItselfKeepsTheFile)
{
    TempDir dir;
    writeFileBytes(dir.path() / "Save" / "Game.sav", "player data");
    const std::string root = dir.path().string();

    // Another spelling of the same file would be cut to nothing before it was read.
    EXPECT_FALSE(platform::copyFile(root + "\\save\\game.SAV", root + "/Save/Game.sav"));
    EXPECT_EQ(readFileBytes(dir.path() / "Save" / "Game.sav"), "player data");
}
