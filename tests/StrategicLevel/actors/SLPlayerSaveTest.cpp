/*
 * Checks how SLPlayersManager writes its nations into an attribute tree and reads them back.
 * storeAll wraps each store in a fresh StrategLevelModule object; the tests then read a nation's
 * Player_<id> node, restore into newly built nations or into the current ones, and feed edited
 * trees to restore, among them a save lacking one nation and hand-written Persons strings.
 */
#include "NationsTestSupport.h"

#include "StrategicLevel/actors/SLBudget.h"
#include "StrategicLevel/actors/SLFactors.h"
#include "StrategicLevel/ai/SLPlayerAI.h"
#include "StrategicLevel/diplomacy/CPoliticSystem.h"
#include "foundation/attr/AttributeTree.h"
#include "foundation/log/Log.h"

#include <gtest/gtest.h>

using namespace nations_test;

namespace {

// A new root each call, so one test can store several times and compare the trees.
Attr::AttributeHandle storeAll(SLPlayersManager& players)
{
    Attr::AttributeHandle module = Attr::createAttribute("StrategLevelModule", Attr::TYPE_OBJECT);
    players.store(module);
    return module;
}

} // namespace

TEST_F(NationsTest, ANationsNodeHoldsItsTable)
{
    SLPlayer* france = players->getPlayerAt(kFrance);
    france->personIds = { 12, 7, 30 };
    france->MainPersonId = 12;
    france->getFactors()->addValue(ftIndustry, 0.5f);
    const Attr::AttributeHandle module = storeAll(*players);
    const Attr::AttributeHandle node = Attr::getChildByPath(module, "SLPlayersManager.Player_0");
    ASSERT_TRUE(node);
    // Persons is the ids joined by underscores in list order, an empty list an empty string;
    // ArmySquadsLimit is 50 unless set.
    EXPECT_EQ(Attr::getStringValue(Attr::findChild(node, "Persons"), "?"), "12_7_30");
    EXPECT_EQ(Attr::getStringValue(Attr::findChild(node, "Captives"), "?"), "");
    EXPECT_EQ(Attr::getIntegerValue(Attr::findChild(node, "MainPersonId"), 0), 12);
    EXPECT_EQ(Attr::getIntegerValue(Attr::findChild(node, "ArmySquadsLimit"), 0), 50);
    EXPECT_EQ(Attr::findChild(node, "IsAlive")->getType(), Attr::TYPE_BOOLEAN);
    // Every listed part gets a node, while Cities is written only when the nation has a city.
    for (const char* part : { "WeekRndShift", "MonthRndShift", "YearRndShift", "CurrentDay", "PlayerFactors",
             "Budget", "PlayerAI", "Diplomacy", "CPoliticSystem", "SLDailyProcessesQueue" }) {
        EXPECT_TRUE(Attr::findChild(node, part)) << part;
    }
    EXPECT_FALSE(Attr::findChild(node, "Cities")); // no city, no node
    EXPECT_EQ(Attr::getStringValue(Attr::findPath(module, "SLPlayersManager.LastDailyUpdates"), "?"), "");
    EXPECT_EQ(Attr::getIntegerValue(Attr::findPath(module, "SLPlayersManager.MyPlayerId"), 0), -1);
    // The tree keeps its values once the nations are gone.
    players.reset();
    EXPECT_EQ(Attr::getIntegerValue(Attr::findChild(node, "MainPersonId"), 0), 12);
}

TEST_F(NationsTest, SaveAndLoadRoundTripIntoFreshlyBuiltNations)
{
    players->setMyPlayerId(kRussia);
    SLPlayer* germany = players->getPlayerAt(kGermany);
    // A timer and three daily updates give the save state beyond the defaults; the restored nation
    // must report the timer with a duration of 5.
    germany->addTimer("Mobilise", 6, "on_mobilise", LuaPlus::LuaObject());
    for (int32_t day = 1; day <= 3; ++day) {
        players->dailyUpdate(day);
    }
    // Set after the days: persons nobody knows leave a nation on its day.
    germany->personIds = { 4, 2 };
    germany->captiveIds = { 9 };
    germany->cityIds = { "Berlin", "Munich" };
    germany->MainPersonId = 4;
    germany->ArmySquadsLimit = 30;
    germany->getBudget()->addResource(0, 250.0f, 3);
    germany->getAI()->setManualBudget(true);
    players->getPlayerAt(kRebel)->IsAlive = false;
    const Attr::AttributeHandle module = storeAll(*players);
    // The shifts are read before the reset so they can be compared with the restored nation's.
    const int32_t weekShift = germany->WeekRndShift;
    const int32_t yearShift = germany->YearRndShift;

    players.reset();
    crtSrand(999); // other day offsets: the save's win
    players = std::make_unique<SLPlayersManager>("CampaignDefault", gameParams);
    // restore fills the fresh manager from the tree: my player id, the lists, the limit, the
    // budget, the manual budget flag and the dead rebel all come back.
    ASSERT_TRUE(players->restore(module));
    EXPECT_EQ(players->getMyPlayerId(), kRussia);
    EXPECT_EQ(players->getCurrentPlayerId(), 3);
    EXPECT_EQ(players->getLastDailyUpdates(), std::vector<int32_t>({ 1, 2, 3, 0, 0 }));
    SLPlayer* loaded = players->getPlayerAt(kGermany);
    EXPECT_EQ(loaded->personIds, std::vector<int32_t>({ 4, 2 }));
    EXPECT_EQ(loaded->captiveIds, std::vector<int32_t>({ 9 }));
    EXPECT_EQ(loaded->cityIds, std::vector<std::string>({ "Berlin", "Munich" }));
    EXPECT_EQ(loaded->MainPersonId, 4);
    EXPECT_EQ(loaded->ArmySquadsLimit, 30);
    EXPECT_EQ(loaded->WeekRndShift, weekShift);
    EXPECT_EQ(loaded->YearRndShift, yearShift);
    EXPECT_FLOAT_EQ(loaded->getBudget()->getResource(3, 0), 1850.0f);
    EXPECT_TRUE(loaded->getAI()->hasManualBudget());
    ASSERT_NE(loaded->findTimer("Mobilise"), nullptr);
    EXPECT_EQ(loaded->findTimer("Mobilise")->getDuration(), 5);
    EXPECT_FALSE(players->getPlayerAt(kRebel)->IsAlive);
    // The same save written again gives the same tree.
    EXPECT_EQ(treeText(storeAll(*players)), treeText(module));
}

TEST_F(NationsTest, ASaveLackingOneNationRestoresTheOthers)
{
    players->getPlayerAt(kRebel)->personIds = { 5 };
    players->getPlayerAt(kRussia)->personIds = { 6 };
    Attr::AttributeHandle module = storeAll(*players);
    // Nation 3 is missing from this save.
    Attr::AttributeHandle manager = Attr::getChild(module, "SLPlayersManager");
    Attr::AttributeHandle edited = Attr::createAttribute("SLPlayersManager", Attr::TYPE_OBJECT);
    for (auto child = Attr::childrenBegin(manager); child != Attr::childrenEnd(manager); ++child) {
        if (child->first != "Player_3") {
            Attr::addChild(edited, child->second);
        }
    }
    Attr::AttributeHandle editedModule = Attr::createAttribute("StrategLevelModule", Attr::TYPE_OBJECT);
    Attr::addChild(editedModule, edited);
    // New values before the restore show which nations the save overwrote: Russia gets 6 back,
    // while the rebel, with no node, keeps 50 and its own restore fails with a log naming
    // Player_3.
    players->getPlayerAt(kRebel)->personIds = { 50 };
    players->getPlayerAt(kRussia)->personIds = { 60 };
    QCC::LogCapture log;
    EXPECT_TRUE(players->restore(editedModule));
    EXPECT_FALSE(players->getPlayerAt(kRebel)->restore(edited));
    EXPECT_TRUE(log.contains("\"Player_3\""));
    EXPECT_EQ(players->getPlayerAt(kRebel)->personIds, std::vector<int32_t>({ 50 }));
    EXPECT_EQ(players->getPlayerAt(kRussia)->personIds, std::vector<int32_t>({ 6 }));
}

TEST_F(NationsTest, PersonListsTable)
{
    struct Case {
        const char* text;
        std::vector<int32_t> ids;
        bool logged;
    };
    // Empty pieces between underscores are skipped and a negative id is kept; "5_x_6abc" reads as
    // 5, 0, 6 and is the one case that logs "no ids".
    const Case cases[] = {
        { "12_7_30", { 12, 7, 30 }, false },
        { "", {}, false },
        { "_3__4_", { 3, 4 }, false },
        { "5_x_6abc", { 5, 0, 6 }, true },
        { "-2", { -2 }, false },
    };
    for (const Case& c : cases) {
        Attr::AttributeHandle module = storeAll(*players);
        // Player_4 is Russia; only its Persons text is replaced before each restore.
        Attr::findPath(module, "SLPlayersManager.Player_4.Persons")->setValueString(c.text);
        QCC::LogCapture log;
        ASSERT_TRUE(players->restore(module));
        EXPECT_EQ(players->getPlayerAt(kRussia)->personIds, c.ids) << c.text;
        EXPECT_EQ(log.contains("no ids"), c.logged) << c.text;
    }
    // A save without "Persons" leaves the nation without persons.
    players->getPlayerAt(kRussia)->personIds = { 1 };
    Attr::AttributeHandle module = storeAll(*players);
    Attr::AttributeHandle russia = Attr::getChildByPath(module, "SLPlayersManager.Player_4");
    Attr::AttributeHandle bare = Attr::createAttribute("Player_4", Attr::TYPE_OBJECT);
    // restore still reports success for a nation node with no children.
    EXPECT_TRUE(players->getPlayerAt(kRussia)->restore([&] {
        Attr::AttributeHandle parent = Attr::createAttribute("SLPlayersManager", Attr::TYPE_OBJECT);
        Attr::addChild(parent, bare);
        return parent;
    }()));
    EXPECT_TRUE(players->getPlayerAt(kRussia)->personIds.empty());
    // Missing scalars take their type's initial value.
    EXPECT_EQ(players->getPlayerAt(kRussia)->ArmySquadsLimit, 0);
    (void)russia;
}
