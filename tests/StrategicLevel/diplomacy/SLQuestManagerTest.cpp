// Quests: the manager's lists from the quest table, a quest's conditions
// and days, the lists through a save, and the daily logic that activates
// and ends them.
#include "StrategicLevel/diplomacy/SLQuestManager.h"
#include "StrategicLevel/actors/SLPlayersManager.h"
#include "StrategicLevel/map/GameDate.h"
#include "foundation/attr/AttributeTree.h"
#include "foundation/attr/AttributeXml.h"
#include "foundation/cvars/CVarCatalogue.h"
#include "foundation/script/ScriptManager.h"

#include "support/MessageStoreSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Only the quests whose id begins with the owner's nation go to the historic list, so France_Other
// is not loaded for Russia. The test expects Russia_Early before Russia_Late, the earlier date
// first, although the table lists Russia_Late first. Pool_Gold enters the random list whatever the
// nation. Tutorial1_Step is loaded only when the tutorial name is "Tutorial1". Odd, with the type
// "Weekly", lands in none of the three lists that are checked. The Params pair "city, Lemberg"
// replaces %city% in the conditions text.
const char* const kQuestTable = R"(<?xml version="1.0" ?>
<root><object name="Params">
  <object name="Quests">
    <object name="Russia_Late">
      <string name="Type" value="Historic" /><string name="Date" value="1915.05.02" />
      <string name="Params" value="city, Lemberg" />
      <string name="Conditions" value="sl_quests_check_condition = function() return quest_city == '%city%' end" />
    </object>
    <object name="Russia_Early">
      <string name="Type" value="Historic" /><string name="Date" value="1914.08.20" />
      <string name="AvailableCondition" value="sl_quests_check_condition = nil" />
    </object>
    <object name="France_Other"><string name="Type" value="Historic" /></object>
    <object name="Pool_Gold">
      <string name="Type" value="Random" /><integer name="Time" value="1" /><boolean name="IsQuick" value="true" />
    </object>
    <object name="Tutorial1_Step"><string name="Type" value="Tutorial" /></object>
    <object name="Odd"><string name="Type" value="Weekly" /></object>
  </object>
</object></root>)";

// The script manager exists before any quest is built, because the quest scripts and conditions
// run through it. TearDown drops the players before the scripts, the reverse of the order in which
// SetUp creates them.
class SLQuestManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        scripts = std::make_unique<ScriptMgr::ScriptManager>();
        gameParams = Attr::parseAttributeXml(kQuestTable);
        ASSERT_TRUE(gameParams);
        // The players manager is built with no attribute tree, from the "CampaignDefault" name
        // only.
        players = std::make_unique<SLPlayersManager>("CampaignDefault", Attr::nullAttribute());
    }
    void TearDown() override
    {
        players.reset();
        scripts.reset();
    }

    // The owner is replaced on each call. Only the manager made last keeps its owner alive in this
    // fixture.
    std::unique_ptr<SLQuestManager> questsOf(const std::string& nation, const std::string& tutorial)
    {
        owner = std::make_unique<SLPlayer>(0, nation);
        return std::make_unique<SLQuestManager>(owner.get(), tutorial, gameParams);
    }

    // Flattens a list into its ids, in list order, so that whole lists compare as vectors.
    static std::vector<std::string> ids(const SLQuestList& list)
    {
        std::vector<std::string> out;
        for (const auto& quest : list) {
            out.push_back(quest->getId());
        }
        return out;
    }

    std::unique_ptr<ScriptMgr::ScriptManager> scripts;
    Attr::AttributeHandle gameParams;
    std::unique_ptr<SLPlayersManager> players;
    std::unique_ptr<SLPlayer> owner;
};

TEST_F(SLQuestManagerTest, TheTableFillsTheListsOfTheOwnersNation)
{
    // "none" matches no tutorial quest's id, so no tutorial quest is loaded and the manager is not
    // in tutorial mode.
    const auto quests = questsOf("Russia", "none");
    EXPECT_EQ(ids(quests->historicQuests), (std::vector<std::string> { "Russia_Early", "Russia_Late" }));
    EXPECT_EQ(ids(quests->randomQuests), (std::vector<std::string> { "Pool_Gold" }));
    EXPECT_TRUE(quests->tutorialQuests.empty());
    EXPECT_FALSE(quests->isTutorial());
    // The random period is drawn in a range: the test accepts any value from 60 to 74.
    EXPECT_GE(quests->randomQuestPeriod, 60);
    EXPECT_LT(quests->randomQuestPeriod, 75);
    const auto tutorial = questsOf("Russia", "Tutorial1");
    EXPECT_EQ(ids(tutorial->tutorialQuests), (std::vector<std::string> { "Tutorial1_Step" }));
    EXPECT_TRUE(tutorial->isTutorial());
}

TEST_F(SLQuestManagerTest, AQuestReadsItsParametersConditionsAndDays)
{
    const auto quests = questsOf("Russia", "");
    SLQuest& late = *quests->historicQuests[1];
    // The table's "1915.05.02" is read as year, month and day, and it prints here as day, month
    // and year.
    EXPECT_EQ(formatDate(static_cast<SLHistoricQuest&>(late).date, "%d.%d.%d"), "2.5.1915");
    // Without "Time" the quest runs 10 days.
    EXPECT_EQ(late.time, 10);
    EXPECT_EQ(
        late.conditionsText, "sl_quests_check_condition = function() return quest_city == 'Lemberg' end");
    // The condition compares against the Lua global quest_city, which is not set yet, so the check
    // fails.
    EXPECT_FALSE(late.checkConditions());
    scripts->doString("quest_city = 'Lemberg'");
    late.status = QUEST_ACTIVE;
    // Once the script sets the city, the daily check of an active quest moves it to fulfilled. The
    // call returns false here, as it also does for the ending quick quest below.
    EXPECT_FALSE(late.dailyCheck());
    EXPECT_EQ(late.status, QUEST_FULFILLED);
    // An undefined availability check lets the quest in.
    EXPECT_TRUE(quests->historicQuests[0]->isAvailable());

    // A quick quest is never ended by conditions; its one day runs out.
    SLQuest& gold = *quests->randomQuests[0];
    EXPECT_TRUE(gold.isQuick());
    // Pool_Gold has Time 1 and no conditions, so a single daily check is enough to end it as
    // failed.
    gold.status = QUEST_ACTIVE;
    EXPECT_FALSE(gold.dailyCheck());
    EXPECT_EQ(gold.status, QUEST_FAILED);
}

TEST_F(SLQuestManagerTest, TheListsComeBackFromASave)
{
    auto quests = questsOf("Russia", "");
    // Moving the pointer out leaves a null slot at index 0. The erase below removes that slot, so
    // historicQuests holds only Russia_Late.
    quests->activeQuests.push_back(std::move(quests->historicQuests[0]));
    quests->historicQuests.erase(quests->historicQuests.begin());
    SLQuest& active = *quests->activeQuests[0];
    active.status = QUEST_ACTIVE;
    active.time = 3;
    active.endDate = makeDate(1914, 8, 30);
    active.scriptParams.setNumber("taken", 2.0);
    active.scriptParams.setString("city", "Lemberg");
    // save writes everything under a "SLQuestManager" child of this module node. The paths checked
    // below are relative to it.
    const Attr::AttributeHandle module = Attr::createAttribute("StrategLevelModule", Attr::TYPE_OBJECT);
    quests->save(module);
    EXPECT_TRUE(Attr::findPath(module, "SLQuestManager.ActiveQuests.0.SLQuest"));
    // A list that is empty leaves no node in the save.
    EXPECT_FALSE(Attr::findPath(module, "SLQuestManager.CompletedQuests"));

    // A France manager is used on purpose. Its lists come back from the save, not from the table,
    // so it gets Russia_Late, which France would never take from the table.
    auto loaded = questsOf("France", "");
    ASSERT_TRUE(loaded->load(module));
    EXPECT_EQ(ids(loaded->historicQuests), (std::vector<std::string> { "Russia_Late" }));
    EXPECT_EQ(ids(loaded->randomQuests), (std::vector<std::string> { "Pool_Gold" }));
    ASSERT_EQ(ids(loaded->activeQuests), (std::vector<std::string> { "Russia_Early" }));
    const SLQuest& back = *loaded->activeQuests[0];
    EXPECT_EQ(back.status, QUEST_ACTIVE);
    EXPECT_EQ(back.time, 3);
    EXPECT_EQ(formatDate(back.endDate, "%d.%d.%d"), "30.8.1914");
    EXPECT_EQ(back.scriptParams["taken"].getNumber(), 2.0);
    EXPECT_EQ(back.scriptParams["city"].getString(), "Lemberg");
    // A module with no SLQuestManager node makes load return false, and the historic list ends
    // empty rather than keeping the lists loaded before.
    EXPECT_FALSE(loaded->load(Attr::createAttribute("StrategLevelModule", Attr::TYPE_OBJECT)));
    EXPECT_TRUE(loaded->historicQuests.empty());
}

TEST_F(SLQuestManagerTest, OlderFormsAndDamagedListsLoadWhatTheyCan)
{
    // There is no HistoricQuests node, so that list stays empty. The completed "Gone" quest is no
    // longer in the quest table. The third random entry comes after the entry of unknown type.
    const Attr::AttributeHandle module = Attr::parseAttributeXml(R"(<?xml version="1.0" ?>
<root><object name="StrategLevelModule"><object name="SLQuestManager">
  <boolean name="IsEnabled" value="true" /><boolean name="TutorialMode" value="false" />
  <object name="CompletedQuests">
    <object name="0"><string name="Type" value="SLHistoricQuest" /><string name="Id" value="Gone" /></object>
    <object name="1"><string name="Type" value="SLRandomQuest" /><string name="Id" value="Pool_Gold" />
      <integer name="Time" value="6" /><integer name="Status" value="2" /></object>
  </object>
  <object name="RandomQuests">
    <object name="0"><string name="Type" value="SLRandomQuest" /><string name="Id" value="Pool_Gold" /></object>
    <object name="1"><string name="Type" value="SLMystery" /><string name="Id" value="Pool_Gold" /></object>
    <object name="2"><string name="Type" value="SLRandomQuest" /><string name="Id" value="Pool_Gold" /></object>
  </object>
</object></object></root>)");
    ASSERT_TRUE(module);
    auto quests = questsOf("Russia", "");
    // Load still succeeds although one entry is gone from the table and another has a type the
    // loader does not know.
    ASSERT_TRUE(quests->load(module));
    // The quest the table lost leaves no hole.
    ASSERT_EQ(ids(quests->completedQuests), (std::vector<std::string> { "Pool_Gold" }));
    // Time and status are read from the save, not reset from the table.
    EXPECT_EQ(quests->completedQuests[0]->time, 6);
    EXPECT_EQ(quests->completedQuests[0]->status, QUEST_FAILED);
    // An unknown type stops its list.
    EXPECT_EQ(ids(quests->randomQuests), (std::vector<std::string> { "Pool_Gold" }));
    EXPECT_TRUE(quests->historicQuests.empty());
}

// The daily logic: a table whose quests end as the script says (the
// quests after the first never end by their conditions).
const char* const kDailyTable = R"(<?xml version="1.0" ?>
<root><object name="Params">
  <object name="Quests">
    <object name="Russia_First">
      <string name="Type" value="Historic" /><string name="Date" value="1914.08.17" /><integer name="Time" value="3" />
      <string name="Conditions" value="sl_quests_check_condition = function() return first_done == true end" />
      <string name="OnActivation" value="first_started = (first_started or 0) + 1" />
    </object>
    <object name="Russia_Second">
      <string name="Type" value="Historic" /><string name="Date" value="1914.08.17" />
      <string name="Conditions" value="sl_quests_check_condition = function() return false end" />
    </object>
    <object name="Russia_AfterFailure">
      <string name="Type" value="Historic" /><string name="Date" value="1914.08.25" />
      <string name="Ancestor" value="Russia_First failure" />
      <string name="Conditions" value="sl_quests_check_condition = function() return false end" />
    </object>
    <object name="Russia_AfterFulfilment">
      <string name="Type" value="Historic" /><string name="Date" value="1914.08.25" />
      <string name="Ancestor" value="Russia_First fulfilment" />
      <string name="Conditions" value="sl_quests_check_condition = function() return false end" />
    </object>
    <object name="Russia_Unavailable">
      <string name="Type" value="Historic" /><string name="Date" value="1914.08.26" />
      <string name="AvailableCondition" value="sl_quests_check_condition = function() return false end" />
    </object>
    <object name="Pool_Quick">
      <string name="Type" value="Random" /><integer name="Time" value="0" /><boolean name="IsQuick" value="true" />
      <string name="Bonus" value="quick_bonus = true" />
    </object>
  </object>
</object></root>)";

// The daily tests rebuild the manager from kDailyTable. The shared message store is cleared, so a
// message count starts from zero.
class SLQuestDailyTest : public SLQuestManagerTest {
protected:
    void SetUp() override
    {
        SLQuestManagerTest::SetUp();
        // This must come before questsOf, because the manager reads the quest table when it is
        // built.
        gameParams = Attr::parseAttributeXml(kDailyTable);
        ASSERT_TRUE(gameParams);
        testing_support::messageStore().clear();
        quests = questsOf("Russia", "");
        // Only the historic quests unless a case opens the pool.
        quests->randomQuestPeriod = 1000;
    }

    // Builds an August 1914 date with only the year, month and day filled in; every other field is
    // zero.
    static SYSTEMTIME day(int32_t dayOfMonth)
    {
        SYSTEMTIME date {};
        date.wYear = 1914;
        date.wMonth = 8;
        date.wDay = static_cast<uint16_t>(dayOfMonth);
        return date;
    }

    std::unique_ptr<SLQuestManager> quests;
};

TEST_F(SLQuestDailyTest, AHistoricQuestStartsOnItsDayAndOneADay)
{
    // Russia_First is dated 17 August, so nothing is due on the 16th.
    quests->dailyUpdate(day(16));
    EXPECT_TRUE(quests->activeQuests.empty());
    quests->dailyUpdate(day(17));
    ASSERT_EQ(ids(quests->activeQuests), (std::vector<std::string> { "Russia_First" }));
    const SLQuest& first = *quests->activeQuests[0];
    EXPECT_EQ(first.status, QUEST_ACTIVE);
    // The end date is the start day plus Time: 17 + 3 gives the 20th.
    EXPECT_EQ(formatDate(first.endDate, "%d.%d.%d"), "20.8.1914");
    // OnActivation increments first_started from nil, so 1 proves the activation script ran
    // exactly once.
    EXPECT_EQ(scripts->getGlobal("first_started").getInteger(), 1);
    // The second of the same day comes only with a further call that day.
    EXPECT_NE(quests->findQuest("Russia_Second", quests->historicQuests), nullptr);
    // Returns true when it activated a quest. Russia_Second shares the 17th but waited for this
    // second call.
    EXPECT_TRUE(quests->updateHistoricQuests(day(17)));
    EXPECT_TRUE(quests->isQuestActive("Russia_Second"));
    // Its day gone, nothing else is due.
    EXPECT_FALSE(quests->updateHistoricQuests(day(18)));
}

TEST_F(SLQuestDailyTest, AnActiveQuestEndsByItsConditionsOrItsDaysAndNothingStartsThatDay)
{
    struct Case {
        const char* name;
        bool done;
        int32_t endDay;
        int32_t status;
        const char* logKey;
    };
    // With first_done true, the first daily update after activation fulfils the quest on the 18th.
    // With false it runs out on the 20th, its end date.
    const Case cases[] = {
        { "fulfilled on the next day", true, 18, QUEST_FULFILLED, "IDS_MSG_OnQuestFulfilment" },
        { "out of its three days", false, 20, QUEST_FAILED, "IDS_MSG_OnQuestFailure" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::messageStore().clear();
        // Each case needs a new manager, because the previous case left Russia_First completed.
        quests = questsOf("Russia", "");
        quests->randomQuestPeriod = 1000;
        scripts->doString(c.done ? "first_done = true" : "first_done = false");
        quests->dailyUpdate(day(17));
        // Activates Russia_Second as well, so two quests are active before the days are stepped.
        quests->updateHistoricQuests(day(17));
        ASSERT_EQ(quests->activeQuests.size(), 2u);
        for (int32_t d = 18; d < c.endDay; ++d) {
            quests->dailyUpdate(day(d));
            // Until its ending day the quest must not reach the completed list.
            EXPECT_EQ(quests->findQuest("Russia_First", quests->completedQuests), nullptr) << d;
        }
        quests->dailyUpdate(day(c.endDay));
        const SLQuest* first = quests->findQuest("Russia_First", quests->completedQuests);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->status, c.status);
        // One log message per ended quest, under the key for its outcome.
        EXPECT_EQ(testing_support::messageStore().count(c.logKey), 1);
    }
}

TEST_F(SLQuestDailyTest, AncestorsAndAvailabilityDecideWhichQuestFollows)
{
    scripts->doString("first_done = true");
    quests->dailyUpdate(day(17));
    quests->updateHistoricQuests(day(17));
    // The condition already holds, so Russia_First is fulfilled on the day after it starts.
    quests->dailyUpdate(day(18));
    ASSERT_EQ(quests->findQuest("Russia_First", quests->completedQuests)->status, QUEST_FULFILLED);
    // Both calls are made each day, so that several quests due on one date can all start.
    for (int32_t d = 19; d <= 26; ++d) {
        quests->dailyUpdate(day(d));
        quests->updateHistoricQuests(day(d));
    }
    // The quest after a failure never came; the one after the fulfilment did.
    EXPECT_TRUE(quests->isQuestActive("Russia_AfterFulfilment"));
    EXPECT_FALSE(quests->isQuestActive("Russia_AfterFailure"));
    EXPECT_NE(quests->findQuest("Russia_AfterFailure", quests->historicQuests), nullptr);
    // Not available on its day: skipped.
    const SLQuest* unavailable = quests->findQuest("Russia_Unavailable", quests->completedQuests);
    ASSERT_NE(unavailable, nullptr);
    // Russia_Unavailable's availability script returns false on its date, the 26th. The quest goes
    // to the completed list as skipped instead of staying in the historic list.
    EXPECT_EQ(unavailable->status, QUEST_SKIPPED);
}

TEST_F(SLQuestDailyTest, AQuickRandomQuestIsDrawnAnsweredThroughLuaAndReturnsToThePool)
{
    // With no historic quests, only the random pool can activate anything.
    quests->historicQuests.clear();
    // With a period of 3 the draw comes on the third daily update, as days 1 and 2 show.
    quests->randomQuestPeriod = 3;
    quests->dailyUpdate(day(1));
    quests->dailyUpdate(day(2));
    EXPECT_TRUE(quests->activeQuests.empty());
    quests->dailyUpdate(day(3));
    ASSERT_TRUE(quests->isQuestActive("Pool_Quick"));
    EXPECT_TRUE(quests->randomQuests.empty());
    // Drawing the quest takes it out of the pool and restarts the day count at zero.
    EXPECT_EQ(quests->daysSinceRandomQuest, 0);

    // A doString result of 0 means the Lua call ran. The quick quest leaves the active list and
    // goes back to the pool as inactive, not into the completed list.
    ASSERT_EQ(scripts->doString("sl_complete_quick_quest('Pool_Quick', true)"), 0);
    EXPECT_TRUE(quests->activeQuests.empty());
    ASSERT_EQ(ids(quests->randomQuests), (std::vector<std::string> { "Pool_Quick" }));
    EXPECT_EQ(quests->randomQuests[0]->status, QUEST_INACTIVE);
    EXPECT_TRUE(quests->completedQuests.empty());
    EXPECT_EQ(testing_support::messageStore().count("IDS_MSG_OnQuestFulfilment"), 1);
    // A name that is not active changes nothing.
    EXPECT_EQ(scripts->doString("sl_complete_quick_quest('Pool_Quick', false)"), 0);
    EXPECT_EQ(testing_support::messageStore().count("IDS_MSG_OnQuestFailure"), 0);
}

TEST_F(SLQuestDailyTest, DisabledQuestsNeitherStartNorCount)
{
    // The cvar is on only while the manager is built. The later updates run with the cvar off, so
    // the disabled state is the one read at construction.
    cv_sl_quest_disable->setBool(true);
    quests = questsOf("Russia", "");
    cv_sl_quest_disable->setBool(false);
    quests->dailyUpdate(day(17));
    EXPECT_TRUE(quests->activeQuests.empty());
    EXPECT_EQ(quests->daysSinceRandomQuest, 0);
}

} // namespace
