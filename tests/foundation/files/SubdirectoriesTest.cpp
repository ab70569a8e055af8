/*
 * Checks the folder listing and its pattern matching. listSubdirectories takes a folder and a
 * pattern joined by either slash and returns only the subfolder names that match, in no set order.
 * matchesFilePattern compares a name with a pattern in which "*" matches any run of characters and
 * "?" exactly one, ignoring case.
 */
#include "foundation/files/Subdirectories.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

using namespace testing_support;

namespace {

// The listing order is not fixed, so results are sorted before being compared.
std::vector<std::string> sorted(std::vector<std::string> names)
{
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

TEST(Subdirectories, ListsTheFoldersThePatternMatches)
{
    TempDir dir;
    std::filesystem::create_directory(dir.path() / "Campaign");
    std::filesystem::create_directory(dir.path() / "Tutorial");
    std::filesystem::create_directory(dir.path() / "old.maps");
    writeFileBytes(dir.path() / "notes.txt", "x");
    const std::string folder = dir.path().string();

    EXPECT_EQ(sorted(listSubdirectories(folder + "\\*")),
        (std::vector<std::string> { "Campaign", "Tutorial", "old.maps" }));
    // "*.*" also matches names without a dot, as the "noext" case below shows.
    EXPECT_EQ(sorted(listSubdirectories(folder + "/*.*")),
        (std::vector<std::string> { "Campaign", "Tutorial", "old.maps" }));
    EXPECT_EQ(listSubdirectories(folder + "\\camp*"), (std::vector<std::string> { "Campaign" }));
    EXPECT_EQ(listSubdirectories(folder + "\\*.maps"), (std::vector<std::string> { "old.maps" }));
    EXPECT_EQ(listSubdirectories(folder + "\\T?torial"), (std::vector<std::string> { "Tutorial" }));
    // A pattern naming a file returns nothing, since only folders are listed.
    EXPECT_TRUE(listSubdirectories(folder + "\\notes.txt").empty());
    EXPECT_TRUE(listSubdirectories(folder + "\\missing\\*").empty());
}

TEST(Subdirectories, PatternsMatchAsTheFileSystemSearchDoes)
{
    struct Case {
        const char* name;
        const char* pattern;
        bool matches;
    };
    const Case cases[] = {
        { "Maps", "*", true },
        { "Maps", "maps", true },
        { "Maps", "m?ps", true },
        { "Maps", "m?p", false },
        { "Maps", "*s", true },
        { "Maps", "*x*", false },
        { "a.b.c", "*.c", true },
        { "aXbXc", "a*b*c", true },
        { "abc", "a*b*c*d", false },
        { "noext", "*.*", true },
        { "", "*", true },
        { "", "?", false },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(matchesFilePattern(c.name, c.pattern), c.matches) << c.name << " against " << c.pattern;
    }
}
