// Bonus events: the human nation's rows, their windows of days, one event a
// day, conditions, the message box and the effect, and what a save keeps.
#include "StrategicLevel/cities/SLBonusEventsManager.h"
#include "StrategicLevel/actors/SLPlayersManager.h"
#include "StrategicLevel/dialogs/SLStrategicWindows.h"
#include "StrategicLevel/diplomacy/CRelationsManager.h"
#include "StrategicLevel/map/GameDate.h"
#include "foundation/attr/AttributeTree.h"
#include "foundation/cvars/CVar.h"
#include "foundation/script/ScriptManager.h"
#include "support/SavedCVar.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// One row of the BonusEvents table; a null field leaves that child out of the row.
struct BonusRow {
    const char* name;
    const char* begin;
    const char* end;
    const char* condition;
    const char* desc;
};

class SLBonusEventsManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        scripts = std::make_unique<ScriptMgr::ScriptManager>();
        relations = std::make_unique<CRelationsManager>();
        // An empty root with just France (0) and Germany (1); France is the human nation.
        gameParams = Attr::createAttribute("root", Attr::TYPE_OBJECT);
        players = std::make_unique<SLPlayersManager>("CampaignDefault", gameParams);
        players->addPlayer("France");
        players->addPlayer("Germany");
        players->setMyPlayerId(0);
        // The table exists before any manager, so rows that tests add are read when the manager is
        // constructed.
        table = Attr::createChild(gameParams, Attr::TYPE_OBJECT, "BonusEvents");
        SLMsgBox::setWatcher([this](const SLMsgBoxMessage& message) { shown.push_back(message); });
    }
    void TearDown() override
    {
        // The watcher is cleared first, then the objects are reset in reverse order of creation.
        SLMsgBox::setWatcher({});
        bonus.reset();
        players.reset();
        relations.reset();
        scripts.reset();
    }

    // Returns the row so tests can add further children such as Bonus, Params or DescAttrs.
    Attr::AttributeHandle addRow(const BonusRow& row)
    {
        const Attr::AttributeHandle node = Attr::createChild(table, Attr::TYPE_OBJECT, row.name);
        const std::pair<const char*, const char*> values[] = { { "BeginDate", row.begin },
            { "EndDate", row.end }, { "Condition", row.condition }, { "Desc", row.desc } };
        for (const auto& [key, value] : values) {
            if (value != nullptr) {
                Attr::createChild(node, Attr::TYPE_STRING, key)->setValueString(value);
            }
        }
        return node;
    }
    static void setText(const Attr::AttributeHandle& node, const char* key, const std::string& value)
    {
        Attr::createChild(node, Attr::TYPE_STRING, key)->setValueString(value);
    }

    // Names of the events the manager still holds, in its own order.
    std::vector<std::string> pending() const
    {
        std::vector<std::string> names;
        for (const SLBonusEvent& event : bonus->getEvents()) {
            names.push_back(event.node->name);
        }
        return names;
    }
    // Every update falls in 1914, on the given month and day.
    void day(int month, int dayOfMonth) { bonus->update(makeDate(1914, month, dayOfMonth)); }

    std::unique_ptr<ScriptMgr::ScriptManager> scripts;
    std::unique_ptr<CRelationsManager> relations;
    Attr::AttributeHandle gameParams;
    Attr::AttributeHandle table;
    std::unique_ptr<SLPlayersManager> players;
    std::unique_ptr<SLBonusEventsManager> bonus;
    std::vector<SLMsgBoxMessage> shown;
};

TEST_F(SLBonusEventsManagerTest, OnlyWellFormedRowsOfTheHumanNationAreLoadedByBegin)
{
    addRow({ "France_Late", "1914.09.01", "1914.09.03", nullptr, "IDS_Late" });
    addRow({ "Germany_Other", "1914.08.01", "1914.08.03", nullptr, "IDS_Other" });
    addRow({ "France_Early", "1914.08.10", "1914.08.12", nullptr, "IDS_Early" });
    addRow({ "France_Too_Many", "1914.08.01", "1914.08.03", nullptr, "IDS_X" });
    addRow({ "FranceNoPart", "1914.08.01", "1914.08.03", nullptr, "IDS_X" });
    addRow({ "France_Short", "1914.8.1", "1914.08.03", nullptr, "IDS_X" });
    addRow({ "France_NoEnd", "1914.08.01", nullptr, nullptr, "IDS_X" });
    addRow({ "France_Tie", "1914.08.10", "1914.08.20", nullptr, "IDS_Tie" });
    bonus = std::make_unique<SLBonusEventsManager>(gameParams);
    // Only France's rows with one underscore part and both dates as two-digit yyyy.mm.dd load,
    // sorted by begin; at equal begin France_Early precedes France_Tie, as rows are read in name
    // order.
    EXPECT_EQ(pending(), (std::vector<std::string> { "France_Early", "France_Tie", "France_Late" }));
    // The end is stored as the end day at midnight.
    EXPECT_EQ(formatDate(bonus->getEvents()[0].end, "%d.%d.%d %d:%d:%d"), "12.8.1914 0:0:0");
}

TEST_F(SLBonusEventsManagerTest, AWindowShowsOnOneOfItsDaysAndIsDroppedAfterIt)
{
    struct Case {
        int showDay; // 0: never shown
        const char* condition;
    };
    // "return false" keeps it pending to its end, then it goes unshown.
    const Case cases[] = { { 10, nullptr }, { 10, "return true" }, { 0, "return false" } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.condition != nullptr ? c.condition : "no condition");
        shown.clear();
        // Fresh params and a fresh manager per case, so shown and done states do not carry over.
        gameParams = Attr::createAttribute("root", Attr::TYPE_OBJECT);
        table = Attr::createChild(gameParams, Attr::TYPE_OBJECT, "BonusEvents");
        addRow({ "France_Gift", "1914.08.10", "1914.08.12", c.condition, "IDS_Gift" });
        bonus = std::make_unique<SLBonusEventsManager>(gameParams);
        day(8, 9);
        EXPECT_TRUE(shown.empty());
        // sl_bonus_event_is_done reports false while the event is still pending.
        ASSERT_EQ(scripts->doString("done = sl_bonus_event_is_done('France_Gift')"), 0);
        EXPECT_FALSE(scripts->getGlobal("done").getBoolean());
        for (int d = 10; d <= 12; ++d) {
            day(8, d);
            // Shown from showDay on, the count stays 1 on later days, so an event shows once.
            EXPECT_EQ(shown.size(), c.showDay != 0 && d >= c.showDay ? 1u : 0u) << d;
        }
        // Done only if shown: under "return false" the event stays not done through its last day.
        EXPECT_EQ(bonus->isEventDone("France_Gift"), c.showDay != 0);
        // The day after the window ends, the event is dropped whatever its condition did.
        day(8, 13);
        EXPECT_TRUE(bonus->getEvents().empty());
        EXPECT_EQ(shown.size(), c.showDay != 0 ? 1u : 0u);
    }
    // An unknown name counts as done; a non-string argument makes the script fail.
    ASSERT_EQ(scripts->doString("done = sl_bonus_event_is_done('Nobody_Knows')"), 0);
    EXPECT_TRUE(scripts->getGlobal("done").getBoolean());
    EXPECT_NE(scripts->doString("sl_bonus_event_is_done({})"), 0);
}

TEST_F(SLBonusEventsManagerTest, OneEventADayEarlierBeginFirstWithItsBoxAndEffect)
{
    // Second is added first, yet the manager orders by begin, so First is tried first.
    const Attr::AttributeHandle second
        = addRow({ "France_Second", "1914.08.11", "1914.08.20", nullptr, "IDS_B" });
    setText(second, "Bonus", "got = (got or '') .. 'B'");
    const Attr::AttributeHandle first
        = addRow({ "France_First", "1914.08.10", "1914.08.20", "return %flag%", "IDS_A" });
    // Params pairs names with values: %flag% becomes true and %amount% becomes 25 in the condition
    // and Bonus text.
    setText(first, "Params", "flag, true, amount, 25");
    setText(first, "Bonus", "got = (got or '') .. 'A' .. %amount%");
    setText(first, "DescAttrs", "big");
    bonus = std::make_unique<SLBonusEventsManager>(gameParams);
    // On the 12th both windows are open, but only one event shows a day: First, whose effect
    // appends "A25" to got.
    day(8, 12);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption1, u"IDS_BonusEvent");
    EXPECT_EQ(shown[0].caption2, u"IDS_A");
    EXPECT_EQ(shown[0].textAttributes, u"big");
    EXPECT_EQ(shown[0].background, "sl_msg_box_small_background_bonus");
    EXPECT_EQ(std::string(scripts->getGlobal("got").getString()), "A25");
    // Second shows the next day, so got becomes "A25B".
    day(8, 13);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].caption2, u"IDS_B");
    EXPECT_EQ(std::string(scripts->getGlobal("got").getString()), "A25B");
}

TEST_F(SLBonusEventsManagerTest, EventsThatCannotShowAreDroppedOrKeptAsTheyShould)
{
    // Without "Desc": dropped silently, its effect not run.
    const Attr::AttributeHandle silent
        = addRow({ "France_Silent", "1914.08.10", "1914.08.12", nullptr, nullptr });
    // ran staying nil below proves the effect of a row without Desc never ran.
    setText(silent, "Bonus", "ran = true");
    bonus = std::make_unique<SLBonusEventsManager>(gameParams);
    day(8, 10);
    EXPECT_TRUE(shown.empty());
    // A row dropped for lacking Desc counts as done.
    EXPECT_TRUE(bonus->isEventDone("France_Silent"));
    EXPECT_TRUE(scripts->getGlobal("ran").isNil());

    // The option off keeps a due event, a broken condition does not hold
    // even after an earlier event left its function behind.
    // Rows come in name order: the good condition runs before the broken one.
    addRow({ "France_Good", "1914.08.11", "1914.08.12", "return true", "IDS_Good" });
    addRow({ "France_Hold", "1914.08.11", "1914.08.12", "return (", "IDS_Broken" });
    CVar* option = registerCVar("OptionsGameplay_HistoricalEvents_Check", CVAR_BOOL, "1", 0, "");
    const testing_support::SavedCVar saved(option);
    // The new manager reloads every row, so France_Silent is pending again.
    bonus = std::make_unique<SLBonusEventsManager>(gameParams);
    option->setFromString("0");
    // With the option off, nothing is shown and all three events stay pending.
    day(8, 10);
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(pending(), (std::vector<std::string> { "France_Silent", "France_Good", "France_Hold" }));
    option->setFromString("1");
    // With the option back on, France_Silent is dropped, France_Good shows, and France_Hold's
    // broken condition keeps it pending without a box.
    day(8, 11);
    day(8, 12);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption2, u"IDS_Good");
    EXPECT_EQ(pending(), (std::vector<std::string> { "France_Hold" }));
}

TEST_F(SLBonusEventsManagerTest, ASaveKeepsExactlyThePendingEvents)
{
    for (const char* name : { "France_A", "France_B", "France_C" }) {
        addRow({ name, "1914.08.10", "1914.08.12", nullptr, "IDS_X" });
    }
    bonus = std::make_unique<SLBonusEventsManager>(gameParams);
    // On the 10th only France_A shows, as one event shows a day; France_B and France_C stay
    // pending.
    day(8, 10);
    const Attr::AttributeHandle module = Attr::createAttribute("StrategLevelModule", Attr::TYPE_OBJECT);
    // store writes the pending names, each followed by "|".
    bonus->store(module);
    EXPECT_EQ(Attr::getStringValue(Attr::findPath(module, "SLBonusEventsManager.Events"), "?"),
        "France_B|France_C|");

    SLBonusEventsManager loaded(gameParams);
    // After restore only the listed events are pending; France_A, not listed, counts as done.
    ASSERT_TRUE(loaded.restore(module));
    EXPECT_EQ(loaded.getEvents().size(), 2u);
    EXPECT_FALSE(loaded.isEventDone("France_B"));
    EXPECT_TRUE(loaded.isEventDone("France_A"));

    // A save with none pending, or one naming only unknown events, keeps all.
    struct Case {
        const char* events;
        size_t pending;
        bool found;
    };
    // An empty list leaves all three pending, a list naming only an unknown event leaves none, and
    // a save without the node makes restore return false with all three pending.
    const Case cases[] = { { "", 3u, true }, { "Ghost|", 0u, true }, { nullptr, 3u, false } };
    for (const Case& c : cases) {
        const Attr::AttributeHandle other = Attr::createAttribute("StrategLevelModule", Attr::TYPE_OBJECT);
        if (c.events != nullptr) {
            const Attr::AttributeHandle node
                = Attr::createChild(other, Attr::TYPE_OBJECT, "SLBonusEventsManager");
            setText(node, "Events", c.events);
        }
        EXPECT_EQ(loaded.restore(other), c.found);
        EXPECT_EQ(loaded.getEvents().size(), c.pending) << (c.events != nullptr ? c.events : "no node");
    }
}

} // namespace
