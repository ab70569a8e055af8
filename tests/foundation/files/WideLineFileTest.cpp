/*
 * Checks the line files of UTF-16 text. encodeWideLines writes each line as little-endian UTF-16
 * code units followed by a newline unit and ends the file with four zero bytes; decodeWideLines
 * reads back the lines it can, skipping empty ones. Writing goes through a temporary file that
 * then replaces the target. A path whose first folder is Data is written into a Written folder
 * instead, and reading takes that copy once it exists.
 */
#include "foundation/files/WideLineFile.h"

#include "foundation/files/WritableLayer.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using testing_support::ScopedCurrentDirectory;
using testing_support::TempDir;

namespace {

std::string fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<WString> decode(const std::string& bytes)
{
    return core::decodeWideLines(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

} // namespace

TEST(WideLineFile, LinesAreUtf16WithNewlinesAndAnEndMark)
{
    const std::string bytes = core::encodeWideLines({ u"ab", u"\u0416" });
    // "ab" takes 6 bytes with its newline, U+0416 takes 4 as 16 04 and 0A 00, and the end mark 4
    // more, 14 in all; no lines give the end mark alone.
    EXPECT_EQ(bytes, std::string("a\0b\0\n\0\x16\x04\n\0\0\0\0\0", 14));
    EXPECT_EQ(decode(bytes), (std::vector<WString> { u"ab", u"\u0416" }));
    EXPECT_EQ(core::encodeWideLines({}), std::string(4, '\0'));
}

TEST(WideLineFile, DamagedFilesGiveTheWholeLinesTheyHold)
{
    const std::string good = core::encodeWideLines({ u"first", u"second" });
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<WString> lines;
    };
    const Case cases[] = {
        { "empty", std::string(), {} },
        { "the end mark only", std::string(4, '\0'), {} },
        { "an odd last byte", good.substr(0, 12) + "x", { u"first" } },
        { "cut inside the second line", good.substr(0, 17), { u"first", u"se" } },
        { "no end mark", good.substr(0, good.size() - 4), { u"first", u"second" } },
        { "a single byte", std::string("a"), {} },
        { "text after the end mark", good + std::string("z\0\n\0", 4), { u"first", u"second" } },
        { "empty lines", std::string("\n\0\n\0a\0\n\0\n\0", 10), { u"a" } },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(decode(c.bytes), c.lines) << c.what;
    }
    EXPECT_TRUE(core::decodeWideLines(nullptr, 10).empty());
}

TEST(WideLineFile, WritingReplacesTheFileInOneStep)
{
    TempDir dir;
    ScopedCurrentDirectory folder { dir.path() };
    std::vector<WString> lines;
    EXPECT_EQ(core::readWideLineFile("lines.txt", lines), core::LineFileRead::missing) << "no file yet";

    ASSERT_TRUE(core::writeWideLineFile("lines.txt", { u"one", u"two" }));
    ASSERT_EQ(core::readWideLineFile("lines.txt", lines), core::LineFileRead::read);
    EXPECT_EQ(lines, (std::vector<WString> { u"one", u"two" }));
    // After a write that succeeds, the temporary file is gone.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "lines.txt.tmp"));

    // When the temporary file cannot be made, the older file stays whole.
    std::filesystem::create_directory(dir.path() / "lines.txt.tmp");
    EXPECT_FALSE(core::writeWideLineFile("lines.txt", { u"three" }));
    EXPECT_EQ(fileBytes((dir.path() / "lines.txt").string()), core::encodeWideLines({ u"one", u"two" }));
}

// The shipped Data is never written: a file under a Data path, in any
// spelling, goes into the writable layer and is read back from there.
TEST(WideLineFile, AFileUnderDataIsWrittenToAndReadFromTheWritableLayer)
{
    TempDir dir;
    ScopedCurrentDirectory folder { dir.path() };
    std::filesystem::create_directory(dir.path() / "Data");
    const std::string shipped = core::encodeWideLines({ u"shipped" });
    std::ofstream(dir.path() / "Data" / "consoleLog.txt", std::ios::binary) << shipped;

    std::vector<WString> lines;
    // A backslash and a lower-case "data" still reach the Data folder, and with no written copy
    // the shipped file is read.
    ASSERT_EQ(core::readWideLineFile("data\\consoleLog.txt", lines), core::LineFileRead::read);
    EXPECT_EQ(lines, (std::vector<WString> { u"shipped" })) << "until the game writes, the shipped file";

    ASSERT_TRUE(core::writeWideLineFile("data\\consoleLog.txt", { u"written" }));
    EXPECT_EQ(fileBytes((dir.path() / "Data" / "consoleLog.txt").string()), shipped);
    // The written copy keeps the caller's spelling, so it lands in Written/data.
    EXPECT_EQ(fileBytes((dir.path() / "Written" / "data" / "consoleLog.txt").string()),
        core::encodeWideLines({ u"written" }));
    // A differently spelled path finds the written copy instead of the shipped file.
    ASSERT_EQ(core::readWideLineFile("Data/consoleLog.txt", lines), core::LineFileRead::read);
    EXPECT_EQ(lines, (std::vector<WString> { u"written" }));

    // Only the first folder counts, and only as a whole name.
    struct Case {
        const char* path;
        bool underData;
    };
    // A leading "./" is passed over, but a path starting at the root, a name that only begins with
    // "data", "Data" alone, or data as a later folder do not count.
    for (const Case& c : { Case { "data\\x.txt", true }, Case { "./DATA/sub/x.txt", true },
             Case { "\\data\\x.txt", false }, Case { "/data/x.txt", false }, Case { "database/x.txt", false },
             Case { "Data", false }, Case { "save\\data\\x.txt", false }, Case { "", false } }) {
        EXPECT_EQ(WritableLayer::isDataPath(c.path), c.underData) << c.path;
    }
    ASSERT_TRUE(core::writeWideLineFile("database.txt", { u"plain" }));
    // A path outside Data is written right where it names.
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "database.txt"))
        << "other paths are written where they say";
}
