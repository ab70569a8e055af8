/*
 * Tests the log_profiler_info and reset_profiler_info script functions, called from script strings
 * through a script manager, against the process-wide debugger's profile table. The fixture creates
 * both functions through the tactical factory and keeps their tokens alive for the whole test. It
 * copies the table in SetUp and puts it back in TearDown, then zeroes the record count and the
 * counter. Reset clears only the count and the counter; log leaves everything as it was and writes
 * nothing unless the count exceeds the table. A last test checks how orderProfileRecords sorts
 * records.
 */
#include "top/ProfilerScriptFunctions.h"

#include "autotests/CmdDebugger.h"
#include "foundation/log/Log.h"
#include "foundation/script/ScriptManager.h"
#include "tactical/hud/TLScriptFunctions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

// A total of NaN stands for a timing that is not a number; sameRecord has to treat it specially.
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

// The detail is built from the name, so a record whose detail changed on its own would also fail
// to compare equal.
CmdProfileRecord record(const std::string& name, uint32_t calls, float total)
{
    CmdProfileRecord made;
    made.name = name;
    made.detail = name + " detail";
    made.callCount = calls;
    made.totalTime = total;
    return made;
}

bool sameRecord(const CmdProfileRecord& left, const CmdProfileRecord& right)
{
    // NaN never equals itself under ==, so two NaN totals are counted as the same here. Without
    // this, an unchanged NaN entry would fail the log test.
    const bool sameTime
        = left.totalTime == right.totalTime || (std::isnan(left.totalTime) && std::isnan(right.totalTime));
    return left.name == right.name && left.detail == right.detail && left.callCount == right.callCount
        && sameTime;
}

// A script manager with the two functions defined through the tactical
// script-function registry, and the debugger's records put back afterwards.
class ProfilerScriptFunctionsTest : public testing::Test {
protected:
    void SetUp() override
    {
        manager = std::make_unique<ScriptMgr::ScriptManager>();
        ASSERT_NE(manager->getState(), nullptr);
        for (const char* name : { "log_profiler_info", "reset_profiler_info" }) {
            tokens.emplace_back(createByTypeName(getTacticalScriptFunctionFactory(), name));
            ASSERT_NE(tokens.back(), nullptr);
        }
        // The debugger is a single shared instance, so this copy is what TearDown puts back.
        saved = debugger().getProfileRecords();
    }

    void TearDown() override
    {
        debugger().getProfileRecords() = saved;
        debugger().setProfileRecordCount(0);
        debugger().setProfileCounter(0);
    }

    static CmdDebugger& debugger() { return CmdDebugger::instance(); }

    std::unique_ptr<ScriptMgr::ScriptManager> manager;
    std::vector<std::unique_ptr<TLScriptFunctionToken>> tokens;
    std::vector<CmdProfileRecord> saved;
};

} // namespace

TEST_F(ProfilerScriptFunctionsTest, ResetEmptiesTheCountAndTheCounterOnly)
{
    debugger().getProfileRecords()[0] = record("AICMoveToEx", 7, 3.5f);
    debugger().setProfileRecordCount(1);
    debugger().setProfileCounter(42);

    // The extra arguments are passed on purpose; reset must still succeed and return 0.
    EXPECT_EQ(manager->doString("reset_profiler_info('ignored', 1)"), 0);
    EXPECT_EQ(debugger().getProfileRecordCount(), 0u);
    EXPECT_EQ(debugger().getProfileCounter(), 0u);
    // The record's own fields survive the reset; only the count in use went to 0.
    EXPECT_TRUE(sameRecord(debugger().getProfileRecords()[0], record("AICMoveToEx", 7, 3.5f)));
}

TEST_F(ProfilerScriptFunctionsTest, LogChangesNothingAndWritesNothing)
{
    std::vector<CmdProfileRecord>& records = debugger().getProfileRecords();
    ASSERT_EQ(records.size(), CmdDebugger::ProfileRecordCapacity);
    // Every kind of value the timing may leave behind, never called ones and
    // times that are not numbers included, across the whole table.
    for (size_t i = 0; i < records.size(); ++i) {
        // For example, i = 0 gets NaN because 0 % 7 == 0, i = 5 gets 0.0, and i = 3 gets 3.0. The
        // calls value i % 3 also gives some records 0 calls.
        const float total = i % 7 == 0 ? NaN : (i % 5 == 0 ? 0.0f : static_cast<float>(i % 13));
        records[i] = record("Cmd" + std::to_string(i % 17), static_cast<uint32_t>(i % 3), total);
    }
    const std::vector<CmdProfileRecord> before = records;
    debugger().setProfileRecordCount(static_cast<uint32_t>(records.size()));
    debugger().setProfileCounter(9);

    QCC::LogCapture capture;
    // The chunk calls log twice, once as a statement and once in a return, and neither call may
    // write a log line.
    EXPECT_EQ(manager->doString("log_profiler_info() return log_profiler_info()"), 0);
    EXPECT_EQ(capture.count(), 0u);
    EXPECT_EQ(debugger().getProfileRecordCount(), records.size());
    EXPECT_EQ(debugger().getProfileCounter(), 9u);
    for (size_t i = 0; i < records.size(); ++i) {
        ASSERT_TRUE(sameRecord(records[i], before[i])) << i;
    }
    // select('#', ...) counts the values returned, so this asserts log_profiler_info returns
    // nothing.
    EXPECT_EQ(manager->doString("assert(select('#', log_profiler_info()) == 0)"), 0);
}

TEST_F(ProfilerScriptFunctionsTest, ACountBeyondTheTableReadsTheTable)
{
    // A count of 5000 exceeds the table, so log warns with that count and still leaves the count
    // unchanged.
    debugger().setProfileRecordCount(5000);
    QCC::LogCapture capture;
    EXPECT_EQ(manager->doString("log_profiler_info()"), 0);
    EXPECT_TRUE(capture.contains("5000 profiling records in use", "WARNING"));
    EXPECT_EQ(debugger().getProfileRecordCount(), 5000u);
}

TEST_F(ProfilerScriptFunctionsTest, ResetThenLogHasNoVisibleEffect)
{
    debugger().getProfileRecords()[0] = record("CommandIF", 2, 1.0f);
    debugger().setProfileRecordCount(1);
    QCC::LogCapture capture;
    EXPECT_EQ(manager->doString("reset_profiler_info() log_profiler_info()"), 0);
    EXPECT_EQ(capture.count(), 0u);
    EXPECT_EQ(debugger().getProfileRecordCount(), 0u);
    EXPECT_TRUE(sameRecord(debugger().getProfileRecords()[0], record("CommandIF", 2, 1.0f)));
}

// Records are ordered by name ascending. Within a name, the higher average comes first, then the
// higher total. A record with 0 calls averages 0, and a NaN average goes after it.
TEST(ProfilerScriptFunctions, OrdersEndByNameThenAverageTotalAndCount)
{
    // Among the "a" records: [5] and [3] both average 2 and [5] has the larger total; [1] averages
    // 1; [6] averages 0; [2] is NaN. Then come "b" and "c".
    const std::vector<CmdProfileRecord> table = {
        record("b", 2, 4.0f), // average 2
        record("a", 1, 1.0f), // average 1
        record("a", 1, NaN), // average not a number
        record("a", 2, 4.0f), // average 2, less in total
        record("c", 0, 5.0f), // never called: average 0
        record("a", 4, 8.0f), // average 2, more in total
        record("a", 0, 0.0f),
    };
    std::vector<const CmdProfileRecord*> records;
    for (const CmdProfileRecord& entry : table) {
        records.push_back(&entry);
    }
    // Only the vector of pointers is reordered; the table itself stays as built.
    orderProfileRecords(records);
    const std::vector<const CmdProfileRecord*> expected
        = { &table[5], &table[3], &table[1], &table[6], &table[2], &table[0], &table[4] };
    EXPECT_EQ(records, expected);
}
