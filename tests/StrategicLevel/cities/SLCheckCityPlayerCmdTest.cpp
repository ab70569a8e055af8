/*
 * Checks three strategic-level commands. The day-counter check finishes with exit code 1 once the
 * level's day counter reaches its target day. The city-owner check keeps running while the city
 * belongs to its player and finishes once it does not. The daily-processes block stays current in
 * its queue and drops children that have finished. Both check commands are also saved to an
 * attribute node and rebuilt through AbstractCommand::createFromAttribute, to show that their
 * fields survive the round trip.
 */
#include "StrategicLevel/cities/SLCheckCityPlayerCmd.h"
#include "StrategicLevel/actors/SLPlayersManager.h"
#include "StrategicLevel/cities/SLCityManager.h"
#include "StrategicLevel/level/CStrategicLevel.h"
#include "StrategicLevel/map/SLDailyProcesses.h"
#include "commands/queue/AbstractCmdQueue.h"
#include "foundation/attr/AttributeTree.h"
#include "foundation/cvars/CVarCatalogue.h"
#include "support/SavedCVar.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A command that finishes at its first update.
class FinishedAtOnce : public AbstractCommand {
public:
    // Because it reports finished on its first update, the daily-processes test can see a child
    // removed after a single queue update.
    int32_t update() override { return CMD_UPDATE_FINISHED; }
};

class DayCountingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each test gets a fresh level and city manager, so counters set in one test never reach
        // the next.
        level = std::make_unique<CStrategicLevel>();
        cities = std::make_unique<SLCityManager>();
    }

    testing_support::SavedCVar alwaysDaily { cv_d_SlAlwaysDayliUpdate };
    std::unique_ptr<CStrategicLevel> level;
    std::unique_ptr<SLCityManager> cities;
};

} // namespace

TEST_F(DayCountingTest, DayCounterCheckWaitsForItsDay)
{
    // With a delay of 0 the check finishes on its first update, even before any counters are set;
    // the third init argument becomes playerId.
    auto* zero = new SLCheckDayCounterCmd();
    SLCheckDayCounterCmd::init(zero, 0, 3);
    EXPECT_EQ(zero->playerId, 3);
    EXPECT_EQ(zero->update(), CMD_UPDATE_FINISHED);
    EXPECT_EQ(zero->exitCode, 1);
    delete zero;

    // The day counter is 10 and the delay is 2, which gives target day 12; the check keeps running
    // until setCounters moves the counter to 12.
    level->setCounters(10, 1, 1);
    SLCheckDayCounterCmd later;
    SLCheckDayCounterCmd::init(&later, 2, 1);
    EXPECT_EQ(later.day, 12);
    EXPECT_EQ(later.update(), CMD_UPDATE_RUNNING);
    level->setCounters(12, 1, 1);
    EXPECT_EQ(later.update(), CMD_UPDATE_FINISHED);
    EXPECT_EQ(later.exitCode, 1);

    // The node alone must carry enough for createFromAttribute to pick the class and restore both
    // day and playerId.
    Attr::AttributeHandle node = Attr::createAttribute("0", Attr::TYPE_OBJECT);
    later.save(node);
    std::unique_ptr<AbstractCommand> loaded(AbstractCommand::createFromAttribute(node));
    auto* back = dynamic_cast<SLCheckDayCounterCmd*>(loaded.get());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->day, 12);
    EXPECT_EQ(back->playerId, 1);
}

TEST_F(DayCountingTest, CityCheckEndsWhenTheCityIsNotThePlayers)
{
    // Paris belongs to player 2, and its zone id is what save writes under "City"; loading turns
    // that id back into the same city pointer.
    SLCity* city = cities->addCity("Paris", 2, Vector3(1.0f, 0.0f, -1.0f));
    ASSERT_NE(city, nullptr);
    city->ZoneId = "IDS_Paris";
    // Player 1 does not hold the city, so the check finishes at once with exit code 1.
    SLCheckCityPlayerCmd other(city, 1);
    EXPECT_EQ(other.update(), CMD_UPDATE_FINISHED);
    EXPECT_EQ(other.exitCode, 1);

    SLCheckCityPlayerCmd held(city, 2);
    EXPECT_EQ(held.update(), CMD_UPDATE_RUNNING);
    Attr::AttributeHandle node = Attr::createAttribute("0", Attr::TYPE_OBJECT);
    held.save(node);
    EXPECT_EQ(Attr::getStringValue(Attr::findChild(node, "City"), ""), city->getZoneId());
    std::unique_ptr<AbstractCommand> loaded(AbstractCommand::createFromAttribute(node));
    auto* back = dynamic_cast<SLCheckCityPlayerCmd*>(loaded.get());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->city, city);
    EXPECT_EQ(back->playerId, 2);
    // A change of owner needs the nation to exist.
    level->ensurePlayersManager();
    SLPlayersManager* players = level->getPlayersManager();
    // Nations are added until ids 0 to 2 exist, so that setPlayer(1) names a real nation.
    while (players->getPlayersCount() < 3) {
        players->addPlayer("Nation" + std::to_string(players->getPlayersCount()));
    }
    // Once player 1 owns the city, the reloaded check for player 2 finishes.
    city->setPlayer(1);
    EXPECT_EQ(back->update(), CMD_UPDATE_FINISHED);
}

TEST_F(DayCountingTest, DailyProcessesNeverFinish)
{
    AbstractCmdQueue queue;
    auto* block = new SLDailyProcesses();
    queue.insertCommand(block);
    // An idle block keeps the queue busy, so every one of the five updates returns true.
    for (int day = 0; day < 5; ++day) {
        EXPECT_TRUE(queue.update());
    }
    block->add(new FinishedAtOnce());
    // The count is 2 after a single add, so the block already holds one process of its own. The
    // finished child is gone after the next update, and the block stays the current command.
    EXPECT_EQ(block->getProcesses().size(), 2u);
    EXPECT_TRUE(queue.update());
    EXPECT_EQ(block->getProcesses().size(), 1u);
    EXPECT_EQ(queue.getCurrentCommand(), block);
}
