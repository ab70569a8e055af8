/*
 * Checks the named state dumpers. A dumper is a function registered under a name; dumpState runs
 * each dumper with that exact name, handing it a writer for the file "<name>Dump.txt" in the
 * current folder, and returns how many ran. The fixture moves the current folder into a temporary
 * one and empties the registry before and after each test.
 */
#include "foundation/dump/StateDump.h"

#include "foundation/files/FileWriter.h"
#include "foundation/log/Log.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

using testing_support::readFileBytes;
using testing_support::ScopedCurrentDirectory;
using testing_support::TempDir;

namespace {

// Counts writes that returned 0 with an error set, so a test can see that the dumper ran even when
// its file could not be opened.
int g_failedWrites = 0;

void dumpPool(core::FileWriter& writer)
{
    writer.write(std::string("vertex pool\n"));
}

void dumpSecond(core::FileWriter& writer)
{
    writer.write(std::string("second\n"));
}

void dumpCountingFailures(core::FileWriter& writer)
{
    if (writer.write(std::string("x")) == 0 && writer.getLastError() != 0) {
        ++g_failedWrites;
    }
}

class StateDumpTest : public testing::Test {
protected:
    StateDumpTest()
        : m_cwd(m_dir.path())
    {
        clearStateDumpers();
    }
    ~StateDumpTest() override { clearStateDumpers(); }

    TempDir m_dir;
    ScopedCurrentDirectory m_cwd;
};

} // namespace

TEST_F(StateDumpTest, WritesTheNamedDumpersFileOnly)
{
    ASSERT_TRUE(registerStateDumper("vp", dumpPool));
    ASSERT_TRUE(registerStateDumper("ip", dumpSecond));
    EXPECT_EQ(dumpState("vp"), 1u);
    EXPECT_EQ(readFileBytes("vpDump.txt"), "vertex pool\n");
    EXPECT_FALSE(std::filesystem::exists("ipDump.txt"));

    // Names match case-sensitively: "VP" runs nothing and makes no file.
    EXPECT_EQ(dumpState("VP"), 0u);
    EXPECT_EQ(dumpState("unknown"), 0u);
    EXPECT_FALSE(std::filesystem::exists("VPDump.txt"));
}

TEST_F(StateDumpTest, SameNameRunsBothAndTheSecondOverwrites)
{
    registerStateDumper("vp", dumpPool);
    registerStateDumper("vp", dumpSecond);
    // Both dumpers run and open the same file, each replacing the earlier content, so only the
    // second one's text remains.
    EXPECT_EQ(dumpState("vp"), 2u);
    EXPECT_EQ(readFileBytes("vpDump.txt"), "second\n");
}

TEST_F(StateDumpTest, DumperRunsEvenWhenTheFileCannotBeMade)
{
    // A folder already holding the file's name makes the file impossible to create.
    std::filesystem::create_directory("blockedDump.txt");
    registerStateDumper("blocked", dumpCountingFailures);
    g_failedWrites = 0;
    EXPECT_EQ(dumpState("blocked"), 1u);
    EXPECT_EQ(g_failedWrites, 1);
}

TEST_F(StateDumpTest, RegistryHoldsSixtyFourDumpers)
{
    for (uint32_t i = 0; i < stateDumperSlots; ++i) {
        ASSERT_TRUE(registerStateDumper("d", dumpPool));
    }
    QCC::LogCapture log;
    EXPECT_FALSE(registerStateDumper("overflow", dumpPool));
    EXPECT_FALSE(registerStateDumper(nullptr, dumpPool));
    EXPECT_FALSE(registerStateDumper("none", nullptr));
    // The three refused calls, a full registry, a null name and a null function, leave the count
    // at the slot limit, and each one logs a line.
    EXPECT_EQ(getStateDumperCount(), stateDumperSlots);
    EXPECT_TRUE(log.contains("overflow", "ERROR"));
    EXPECT_EQ(log.count(), 3u);
}
