// Historic events: the table a script picks, the one event a day told or
// dropped, and the waiting events through a save.
#include "StrategicLevel/cities/SLEventManager.h"
#include "StrategicLevel/map/GameDate.h"
#include "foundation/attr/AttributeTree.h"
#include "foundation/log/Log.h"
#include "foundation/script/ScriptManager.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class SLEventManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The script manager exists before the event manager, and the tests reach sl_set_events
        // and the date switch through it.
        scripts = std::make_unique<ScriptMgr::ScriptManager>();
        gameParams = Attr::createAttribute("root", Attr::TYPE_OBJECT);
        const Attr::AttributeHandle table = Attr::createChild(gameParams, Attr::TYPE_OBJECT, "Events1914");
        // Name order differs from date order on purpose.
        addEvent(table, "A_Marne", "5.9.1914", "IDS_HE_Marne");
        addEvent(table, "B_Liege", "16.8.1914", "IDS_HE_Liege");
        // Mons gets an empty description, so addEvent gives it no Desc child; it is the event
        // without text.
        addEvent(table, "C_Mons", "23.8.1914", "");
        addEvent(table, "D_Namur", "16.8.1914", "IDS_HE_Namur");
        // E_NoDate has no Date child; it is the row the manager must refuse and log.
        Attr::createChild(table, Attr::TYPE_OBJECT, "E_NoDate");
        events = std::make_unique<SLEventManager>(gameParams);
    }
    void TearDown() override
    {
        // The event manager is dropped before the script manager, the reverse of the order they
        // were made in.
        events.reset();
        scripts.reset();
    }

    static void addEvent(const Attr::AttributeHandle& table, const std::string& name, const std::string& date,
        const std::string& desc)
    {
        const Attr::AttributeHandle event = Attr::createChild(table, Attr::TYPE_OBJECT, name);
        Attr::createChild(event, Attr::TYPE_STRING, "Date")->setValueString(date);
        // An empty description means no "Desc" child at all, not an empty one.
        if (!desc.empty()) {
            Attr::createChild(event, Attr::TYPE_STRING, "Desc")->setValueString(desc);
        }
    }

    // Lists the names of the events still waiting, in the manager's order, so that tests can
    // compare whole sequences.
    std::vector<std::string> waiting() const
    {
        std::vector<std::string> names;
        for (const SLHistoricEvent& event : events->getEvents()) {
            names.push_back(event.name);
        }
        return names;
    }

    std::unique_ptr<ScriptMgr::ScriptManager> scripts;
    Attr::AttributeHandle gameParams;
    std::unique_ptr<SLEventManager> events;
};

TEST_F(SLEventManagerTest, AScriptPicksATableSortedByDateKeepingTheTablesOrderOnATie)
{
    QCC::LogCapture log;
    ASSERT_EQ(scripts->doString("ok = sl_set_events('Events1914')"), 0);
    EXPECT_TRUE(scripts->getGlobal("ok").getBoolean());
    EXPECT_EQ(events->getTableName(), "Events1914");
    // The events are sorted by date, and ties keep table order. Liege and Namur share 16.8, so B
    // stays before D. Mons follows on 23.8 and Marne comes last on 5.9, though its name sorts
    // first.
    EXPECT_EQ(waiting(), (std::vector<std::string> { "B_Liege", "D_Namur", "C_Mons", "A_Marne" }));
    // The undated row is no event, and the log says so.
    EXPECT_TRUE(log.contains("\"E_NoDate\""));
    // Dates carry no time of day, so the first event formats as 0:0.
    EXPECT_EQ(formatDate(events->getEvents().front().date, "%d.%d.%d %d:%d"), "16.8.1914 0:0");

    // An unknown table changes nothing; a second call lists the events twice.
    ASSERT_EQ(scripts->doString("ok = sl_set_events('Nothing')"), 0);
    EXPECT_FALSE(scripts->getGlobal("ok").getBoolean());
    EXPECT_EQ(events->getTableName(), "Events1914");
    // A second setEvents on the same table appends to the list instead of replacing it: 4 + 4 = 8.
    EXPECT_TRUE(events->setEvents("Events1914"));
    EXPECT_EQ(events->getEvents().size(), 8u);
    // A wrong argument is the script's error.
    EXPECT_NE(scripts->doString("sl_set_events(true)"), 0);
    EXPECT_NE(scripts->doString("sl_set_events_check_date_enabled('no')"), 0);
}

TEST_F(SLEventManagerTest, OneEventADayIsToldOnItsDayAndDroppedOnceItsDayHasPassed)
{
    ASSERT_TRUE(events->setEvents("Events1914"));
    // On 15.8 no date has come yet, so all four events still wait.
    events->dailyUpdate(makeDate(1914, 8, 15));
    EXPECT_EQ(events->getEvents().size(), 4u);
    // Liege is told; Namur, of the same day, is dropped the next day unseen.
    events->dailyUpdate(makeDate(1914, 8, 16));
    EXPECT_EQ(waiting(), (std::vector<std::string> { "D_Namur", "C_Mons", "A_Marne" }));
    // On 17.8 Namur's day is past, so it is dropped without ever being told.
    events->dailyUpdate(makeDate(1914, 8, 17));
    EXPECT_EQ(waiting(), (std::vector<std::string> { "C_Mons", "A_Marne" }));
    // Mons has no text: on its day it stays first.
    events->dailyUpdate(makeDate(1914, 8, 23));
    EXPECT_EQ(waiting(), (std::vector<std::string> { "C_Mons", "A_Marne" }));
    // The day after, Mons's date is past and it goes like Namur, leaving only Marne.
    events->dailyUpdate(makeDate(1914, 8, 24));
    EXPECT_EQ(waiting(), (std::vector<std::string> { "A_Marne" }));
}

TEST_F(SLEventManagerTest, WithoutTheDateCheckTheFirstEventIsToldTheNextDay)
{
    ASSERT_TRUE(events->setEvents("Events1914"));
    // Switching the check off from script shows in isCheckDateEnabled().
    ASSERT_EQ(scripts->doString("sl_set_events_check_date_enabled(false)"), 0);
    EXPECT_FALSE(events->isCheckDateEnabled());
    // With the check off, Liege is told on 4.8, twelve days before its date.
    events->dailyUpdate(makeDate(1914, 8, 4));
    EXPECT_EQ(waiting(), (std::vector<std::string> { "D_Namur", "C_Mons", "A_Marne" }));
    // Namur goes on 5.8. On 6.8 the list stays at Mons and Marne.
    events->dailyUpdate(makeDate(1914, 8, 5));
    events->dailyUpdate(makeDate(1914, 8, 6));
    // The event without text blocks those after it.
    EXPECT_EQ(waiting(), (std::vector<std::string> { "C_Mons", "A_Marne" }));
}

TEST_F(SLEventManagerTest, TheWaitingEventsComeBackFromASaveInTheirOrder)
{
    ASSERT_TRUE(events->setEvents("Events1914"));
    // A single update on 17.8 removes only Liege, though Namur's day is past too, so one update
    // takes at most one event.
    events->dailyUpdate(makeDate(1914, 8, 17));
    const Attr::AttributeHandle module = Attr::createAttribute("StrategLevelModule", Attr::TYPE_OBJECT);
    events->store(module);
    EXPECT_EQ(
        Attr::getStringValue(Attr::findPath(module, "SLEventManager.Events"), ""), "D_Namur C_Mons A_Marne ");
    EXPECT_EQ(Attr::getStringValue(Attr::findPath(module, "SLEventManager.TableName"), ""), "Events1914");

    // Only names are saved, yet Marne comes back with 5.9.1914. The date is found again in the
    // table named by TableName, which this manager reads from the same gameParams.
    SLEventManager loaded(gameParams);
    ASSERT_TRUE(loaded.restore(module));
    EXPECT_EQ(loaded.getTableName(), "Events1914");
    ASSERT_EQ(loaded.getEvents().size(), 3u);
    EXPECT_EQ(loaded.getEvents()[0].name, "D_Namur");
    EXPECT_EQ(formatDate(loaded.getEvents()[2].date, "%d.%d.%d"), "5.9.1914");

    // Nothing waiting: no "Events", and nothing comes back. No node: false.
    loaded.clearEvents();
    const Attr::AttributeHandle empty = Attr::createAttribute("StrategLevelModule", Attr::TYPE_OBJECT);
    loaded.store(empty);
    // With nothing waiting, store writes no Events child at all.
    EXPECT_FALSE(Attr::findPath(empty, "SLEventManager.Events"));
    // events still held three names. Restoring the node without Events empties its list and
    // returns true.
    ASSERT_TRUE(events->restore(empty));
    EXPECT_TRUE(events->getEvents().empty());
    // A module with no SLEventManager child makes restore return false.
    EXPECT_FALSE(events->restore(Attr::createAttribute("StrategLevelModule", Attr::TYPE_OBJECT)));
}

} // namespace
