// The campaign's 1914 event tables over 1000 days: each historic event is
// told once, on its own day (of two on one day only the first), and each
// bonus event of the human nation once inside its window, none outside.
#include "StrategicLevel/actors/SLPersonAbilities.h"
#include "StrategicLevel/actors/SLPlayersManager.h"
#include "StrategicLevel/cities/SLBonusEventsManager.h"
#include "StrategicLevel/cities/SLEventManager.h"
#include "StrategicLevel/dialogs/SLStrategicWindows.h"
#include "StrategicLevel/diplomacy/CRelationsManager.h"
#include "StrategicLevel/map/GameDate.h"
#include "foundation/attr/AttributeTree.h"
#include "foundation/attr/AttributeXml.h"
#include "foundation/math/CRandom.h"
#include "foundation/script/ScriptManager.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>

namespace {

// The campaign's start (its start script's date).
const SYSTEMTIME kStart = makeDate(1914, 8, 4);

// One message box seen during the run: its second caption narrowed to a std::string, which is
// compared with the table keys, and the game day the run was on when the box appeared.
struct Told {
    std::string key;
    SYSTEMTIME day;
};

// Compares only year, month and day, so two values that differ in time of day or weekday still
// count as one day.
bool sameDay(const SYSTEMTIME& a, const SYSTEMTIME& b)
{
    return a.wYear == b.wYear && a.wMonth == b.wMonth && a.wDay == b.wDay;
}

class CampaignEventsRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Links the shipped data directory into the temporary working directory, so the relative
        // "Data\\..." paths used below resolve inside it.
        std::filesystem::create_directory_symlink(KELMO_DATA_DIR, temp.path() / "Data");
        // A fixed seed keeps the managers' random draws the same on every run, so the counts
        // checked below can be repeated.
        crtSrand(3);
        gameParams = Attr::loadFromXmlFile("Data\\XmlFiles\\GameParams.xml");
        ASSERT_TRUE(gameParams);
        scripts = std::make_unique<ScriptMgr::ScriptManager>();
        // Each box is stamped with the fixture's current `today`, which run advances only after
        // both updates of a day, so each entry carries the day it was shown on.
        SLMsgBox::setWatcher([this](const SLMsgBoxMessage& message) {
            told.push_back({ std::string(message.caption2.begin(), message.caption2.end()), today });
        });
    }
    // Clears the watcher so that no later box is pushed into a fixture that is gone.
    void TearDown() override { SLMsgBox::setWatcher({}); }

    // 1000 days from the start for the nation, both managers as the level
    // runs them.
    void run(const std::string& nation)
    {
        // The test calls run once per nation, so messages from an earlier nation must not count
        // toward the next one.
        told.clear();
        CRelationsManager relations;
        // The relations, players and both managers are locals, so each nation starts from fresh
        // state and everything is destroyed when run returns.
        SLPlayersManager players("CampaignDefault", gameParams);
        // The human nation chosen here decides which bonus rows apply; the test expects only rows
        // named with its prefix.
        ASSERT_TRUE(players.setMyPlayerId(players.getPlayerIdByNation(nation)));
        SLEventManager events(gameParams);
        SLBonusEventsManager bonus(gameParams);
        // The Lua call selects the historic table; a script error (non-zero) or a false `ok` stops
        // the run.
        ASSERT_EQ(scripts->doString("ok = sl_set_events('HistoricEvents1914')"), 0);
        ASSERT_TRUE(scripts->getGlobal("ok").getBoolean());
        today = kStart;
        // Each day runs historic events, then bonus events, then advances; after 1000 iterations
        // `today` is kStart plus 1000 days, the first day not run.
        for (int day = 0; day < 1000; ++day) {
            events.dailyUpdate(today);
            bonus.update(today);
            addDaysToDate(today, 1);
        }
        // Only what lies beyond the run still waits.
        for (const SLHistoricEvent& event : events.getEvents()) {
            EXPECT_FALSE(isDateBefore(event.date, today)) << event.name;
        }
        // Every bonus event must have been shown or dropped within the run.
        EXPECT_TRUE(bonus.getEvents().empty());
    }

    testing_support::TempDir temp;
    testing_support::ScopedCurrentDirectory here { temp.path() };
    Attr::AttributeHandle gameParams;
    std::unique_ptr<ScriptMgr::ScriptManager> scripts;
    std::vector<Told> told;
    SYSTEMTIME today {};
};

TEST_F(CampaignEventsRunTest, EveryDueEventIsToldOnceInsideItsWindow)
{
    // The same tables are read from the shipped params, so the expected counts are derived
    // independently of the managers.
    const Attr::AttributeHandle historic = Attr::findChild(gameParams, "HistoricEvents1914");
    const Attr::AttributeHandle bonusTable = Attr::findChild(gameParams, "BonusEvents");
    ASSERT_TRUE(historic);
    ASSERT_TRUE(bonusTable);
    for (const char* nation : { "France", "Germany", "Russia" }) {
        SCOPED_TRACE(nation);
        run(nation);
        std::map<std::string, int> counts;
        for (const Told& t : told) {
            ++counts[t.key];
        }
        size_t expected = 0;
        std::vector<SYSTEMTIME> daysTold;
        for (auto it = Attr::childrenBegin(historic); it != Attr::childrenEnd(historic); ++it) {
            // Historic messages are keyed by "IDS_HE_" plus the row's name, e.g. a row named X is
            // expected as "IDS_HE_X".
            const std::string key = "IDS_HE_" + it->first;
            // The row's Date text is parsed with the "%d.%d.%d" pattern; a missing Date yields an
            // empty string.
            const SYSTEMTIME date
                = stringToDate("%d.%d.%d", Attr::getStringValue(Attr::findChild(it->second, "Date"), ""));
            // Rows are walked in the table's child order, and daysTold holds the dates already
            // counted, so a later row on a counted date must never be shown.
            const bool firstOfItsDay = std::none_of(
                daysTold.begin(), daysTold.end(), [&date](const SYSTEMTIME& d) { return sameDay(d, date); });
            // Due means within [kStart, today): on or after the start and before the first day not
            // run.
            const bool due = !isDateBefore(date, kStart) && isDateBefore(date, today);
            // counts[key] inserts zero for keys never told, so a row that must stay silent
            // compares against 0.
            EXPECT_EQ(counts[key], due && firstOfItsDay ? 1 : 0) << key;
            if (due && firstOfItsDay) {
                daysTold.push_back(date);
                ++expected;
                // Every appearance of the key must fall on the event's own date.
                for (const Told& t : told) {
                    if (t.key == key) {
                        EXPECT_TRUE(sameDay(t.day, date)) << key;
                    }
                }
            }
        }
        for (auto it = Attr::childrenBegin(bonusTable); it != Attr::childrenEnd(bonusTable); ++it) {
            // A bonus message's key is the row's Desc text.
            const std::string key = Attr::getStringValue(Attr::findChild(it->second, "Desc"), "");
            // rfind at position 0 is a prefix test: for "France", "France_Gift" is the nation's
            // row, while "Germany_X" and "FranceNoPart" are not.
            const bool mine = it->first.rfind(std::string(nation) + "_", 0) == 0;
            // Each of the nation's rows must appear exactly once, which requires its window to lie
            // inside the 1000 days; rows of other nations never appear.
            EXPECT_EQ(counts[key], mine ? 1 : 0) << key;
            expected += mine ? 1 : 0;
            SYSTEMTIME begin {};
            SYSTEMTIME end {};
            // Windows are read with the "yyyy.mm.dd" pattern; both begin and end count as inside
            // in the check below.
            parseDateByPattern(
                Attr::getStringValue(Attr::findChild(it->second, "BeginDate"), ""), begin, "yyyy.mm.dd");
            parseDateByPattern(
                Attr::getStringValue(Attr::findChild(it->second, "EndDate"), ""), end, "yyyy.mm.dd");
            for (const Told& t : told) {
                if (t.key == key) {
                    EXPECT_FALSE(isDateBefore(t.day, begin) || isDateAfter(t.day, end)) << key;
                }
            }
        }
        // The total equal to the expected count means no message appeared beyond those counted,
        // including messages whose key is in neither table.
        EXPECT_EQ(told.size(), expected);
    }
}

} // namespace
