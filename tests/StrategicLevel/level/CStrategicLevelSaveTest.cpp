// The strategic level's save module, its slots and the end of the game, on
// a level of the fixture campaign without the application.
#include "StrategicLevel/actors/SLPerson.h"
#include "StrategicLevel/actors/SLPersonManager.h"
#include "StrategicLevel/actors/SLPlayer.h"
#include "StrategicLevel/actors/SLPlayersManager.h"
#include "StrategicLevel/actors/SLSquadManager.h"
#include "StrategicLevel/cities/SLCityManager.h"
#include "StrategicLevel/diplomacy/CRelationsManager.h"
#include "StrategicLevel/level/CStrategicLevel.h"
#include "StrategicLevel/map/GameDate.h"
#include "StrategicLevel/visuals/SLFishManager.h"
#include "app/AppHooks.h"
#include "foundation/attr/AttributeTree.h"
#include "foundation/attr/AttributeXml.h"
#include "foundation/cvars/CVarCatalogue.h"
#include "foundation/log/Log.h"
#include "gamegui/texts/CStringTable.h"

#include "StrategicLevel/actors/NationsTestSupport.h"
#include "support/SavedCVar.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>

using testing_support::SavedCVar;

namespace {

// A level of the fixture campaign with no application, the human player Russia and the date 4 Aug
// 1914.
class StrategicSave : public ::testing::Test {
protected:
    void SetUp() override
    {
        level = std::make_unique<CStrategicLevel>();
        level->createManagers(nations_test::loadFixtureCampaign());
        players = level->getPlayersManager();
        // More than three nations are needed: the end-of-game fixture marks all but Russia and
        // France dead, and one test uses Germany.
        ASSERT_GT(players->getPlayersCount(), 3);
        russia = players->getPlayerIdByNation("Russia");
        france = players->getPlayerIdByNation("France");
        players->setMyPlayerId(russia);
        level->setDate(makeDate(1914, 8, 4));
    }
    // Restores the hooks captured at construction, since the damaged-save test points saveFilePath
    // at a temporary file.
    void TearDown() override { appHooks() = savedHooks; }

    // EXPECT rather than ASSERT, because gtest's ASSERT macros only work in functions returning
    // void.
    Attr::AttributeHandle saved()
    {
        Attr::AttributeHandle root = Attr::createAttribute("TorvaneSave", Attr::TYPE_OBJECT);
        EXPECT_TRUE(level->store(root));
        return root;
    }
    // The module the level writes under the root; tests overwrite its fields to feed restore bad
    // values.
    Attr::AttributeHandle module(const Attr::AttributeHandle& root)
    {
        return Attr::getChild(root, "StrategLevelModule");
    }

    AppHooks savedHooks = appHooks();
    SavedCVar endDate { cv_sl_globalEndGameDate };
    std::unique_ptr<CStrategicLevel> level;
    SLPlayersManager* players = nullptr;
    int32_t russia = -1;
    int32_t france = -1;
};

TEST_F(StrategicSave, TheModuleComesBackAsSaved)
{
    level->setCounters(40, 5, 12);
    // All flag bits cleared, then two set; their byte is saved as the decimal text "12".
    level->setFlag(0xFF, false);
    level->setFlag(SL_WAR_VIDEO_2 | SL_LANDING_VIDEO, true);
    CRelationsManager::getInstance()->setRelationType(russia, france, rtAllies);
    const Attr::AttributeHandle root = saved();
    EXPECT_EQ(Attr::getIntegerValue(Attr::findChild(module(root), "SaveVersion"), 0), 1);
    EXPECT_EQ(Attr::getStringValue(Attr::findChild(module(root), "Flags"), ""), "12");

    // Every saved value is changed after the save, so each check after restore shows the saved
    // value coming back.
    level->setCounters(1, 1, 1);
    level->setFlag(0xFF, true);
    level->setDate(makeDate(1916, 3, 1));
    CRelationsManager::getInstance()->setRelationType(russia, france, rtOpponents);
    ASSERT_TRUE(level->restore(root));

    EXPECT_EQ(level->getDayCounter(), 40);
    EXPECT_EQ(level->getWeekCounter(), 5);
    EXPECT_EQ(level->getLastDay(), 12);
    EXPECT_EQ(level->getFlags(), SL_WAR_VIDEO_2 | SL_LANDING_VIDEO);
    EXPECT_EQ(formatDate(level->getDate(), "%d.%d.%d"), "4.8.1914");
    EXPECT_EQ(level->getMyPlayerNum(), russia);
    EXPECT_EQ(CRelationsManager::getInstance()->getRelation(russia, france)->type, rtAllies);
    // The tree keeps no hold on the level once read.
    level->setCounters(2, 2, 2);
    // The tree still holds 40 after the level's counter changed to 2.
    EXPECT_EQ(Attr::getIntegerValue(Attr::findChild(module(root), "DayCounter"), 0), 40);
}

TEST_F(StrategicSave, TheSquadTypesCostsComeBackWithTheGame)
{
    // A squad manager of its own, from the fixture game parameters at Easy difficulty.
    SLSquadManager squads(Attr::loadFromXmlFile(std::string(KELMO_FIXTURES_DIR) + "/squads/GameParams.xml"),
        "OptionsDifficulty_Easy");
    squads.loadSquadTypes();
    std::vector<SLSquadParams*> types;
    ASSERT_GT(squads.getAllTypes(types), 0);
    const std::string name = types.front()->name;
    types.front()->CostFactor = 1.75f;
    const Attr::AttributeHandle root = saved();
    ASSERT_TRUE(Attr::findChild(module(root), "SLSquadParams"));

    // Reloading resets the factor to 1.0, so 1.75 after restore can only come from the save.
    squads.loadSquadTypes();
    EXPECT_FLOAT_EQ(squads.getSquadParams(name)->CostFactor, 1.0f);
    ASSERT_TRUE(level->restore(root));
    EXPECT_FLOAT_EQ(squads.getSquadParams(name)->CostFactor, 1.75f);
}

TEST_F(StrategicSave, AForeignFigureOutOfOurViewIsHiddenRightAfterALoad)
{
    // A German person away from every Russian.
    const int32_t germany = players->getPlayerIdByNation("Germany");
    ASSERT_GE(germany, 0);
    // Not allied with Russia, so the German figure is outside the human player's view.
    ASSERT_NE(CRelationsManager::getInstance()->getRelation(germany, russia)->type, rtAllies);
    SLPlayer* owner = players->getPlayer(germany);
    SLPerson* stranger = level->getPersonManager()->addPerson(germany);
    stranger->setPlayer(owner);
    owner->personIds.push_back(stranger->getId());
    ASSERT_TRUE(stranger->isInGame());
    const Attr::AttributeHandle root = saved();

    // The load gives him a new figure, switched off before any step.
    ASSERT_TRUE(level->restore(root));
    EXPECT_EQ(stranger->getPlayerId(), germany);
    const SLMovableFish* figure = stranger->SLMovableGameObject::getFish();
    ASSERT_NE(figure, nullptr);
    // The figure is already invisible after restore, before any update step.
    EXPECT_FALSE(figure->visible);
}

TEST_F(StrategicSave, FlagsOutsideAByteAreRefused)
{
    struct Case {
        const char* text;
        uint8_t expected;
    };
    // The level holds 2 before each restore.
    const Case cases[] = { { "14", 14 }, { "0", 0 }, { "255", 255 }, { "256", 2 }, { "300", 2 }, { "-1", 2 },
        { "abc", 2 }, { "", 2 } };
    for (const Case& c : cases) {
        // A fresh save each round, then only its Flags text is replaced.
        const Attr::AttributeHandle root = saved();
        Attr::getChild(module(root), "Flags")->setValueString(c.text);
        level->setFlag(0xFF, false);
        // The flag these calls set makes the 2 that refused texts must leave.
        level->setFlag(SL_WAR_VIDEO_1, true);
        ASSERT_TRUE(level->restore(root));
        EXPECT_EQ(level->getFlags(), c.expected) << c.text;
    }
}

TEST_F(StrategicSave, CountersNoGameReachesAreRefused)
{
    struct Case {
        const char* days;
        const char* weeks;
        int32_t expectedDays;
        int32_t expectedWeeks;
    };
    // The level counts 9 days and 1 week before each restore; counters a
    // coming day would overflow stay out.
    const Case cases[] = { { "2147483647", "3", 9, 1 }, { "-5", "3", 9, 1 }, { "40", "2147483647", 9, 1 },
        { "40", "-1", 9, 1 }, { "10700000", "1528571", 10700000, 1528571 } };
    // One bad counter keeps both old values: days of 40 next to a bad week count still leave 9
    // days.
    for (const Case& c : cases) {
        const Attr::AttributeHandle root = saved();
        Attr::getChild(module(root), "DayCounter")->setValueString(c.days);
        Attr::getChild(module(root), "WeekCounter")->setValueString(c.weeks);
        level->setCounters(9, 1, 4);
        QCC::LogCapture log;
        ASSERT_TRUE(level->restore(root));
        EXPECT_EQ(level->getDayCounter(), c.expectedDays) << c.days;
        EXPECT_EQ(level->getWeekCounter(), c.expectedWeeks) << c.weeks;
        // A refused counter logs a line containing "no game's"; accepted values log none.
        EXPECT_EQ(log.contains("no game's"), c.expectedDays == 9) << c.days;
    }
}

TEST_F(StrategicSave, WithoutTheModuleNothingIsRestored)
{
    // Neither a null handle nor a root without the module restores anything.
    EXPECT_FALSE(level->restore(Attr::AttributeHandle()));
    EXPECT_FALSE(level->restore(Attr::createAttribute("TorvaneSave", Attr::TYPE_OBJECT)));
    // The players manager is still the same object after the failed restores.
    EXPECT_EQ(level->getPlayersManager(), players);
}

TEST_F(StrategicSave, ADamagedSaveKeepsTheRunningGame)
{
    testing_support::TempDir folder;
    // Every slot name maps to this one file, rewritten with a broken body each round.
    const std::string path = (folder.path() / "save0.xml").string();
    appHooks().saveFilePath = [&path](const std::string&) { return path; };
    // Not XML, a save without the level's module, and a module cut off before its end.
    const std::string bodies[] = { "not a save at all",
        "<?xml version=\"1.0\"?><root><object name=\"TorvaneSave\"><integer name=\"x\" "
        "value=\"1\"/></object></root>",
        "<?xml version=\"1.0\"?><root><object name=\"TorvaneSave\"><object name=\"StrategLevelModule\">" };
    for (const std::string& body : bodies) {
        std::ofstream(path, std::ios::binary) << body;
        level->setCounters(9, 1, 4);
        QCC::LogCapture log;
        // Each failure leaves the running game's managers and counters and logs the file name.
        EXPECT_FALSE(level->loadFromSlot(u"Quick save")) << body;
        EXPECT_EQ(level->getPlayersManager(), players);
        EXPECT_EQ(level->getDayCounter(), 9);
        EXPECT_TRUE(log.contains("save0.xml")) << body;
    }
    // An empty save path makes loading any slot fail.
    appHooks().saveFilePath = [](const std::string&) { return std::string(); };
    EXPECT_FALSE(level->loadFromSlot(u"Nothing"));
}

TEST_F(StrategicSave, TheDescriptionIsTheNationAndTheDate)
{
    const Attr::AttributeHandle node = Attr::createAttribute("Save0", Attr::TYPE_OBJECT);
    level->writeSaveDescription(node);
    EXPECT_EQ(Attr::getStringValue(Attr::findChild(node, "MyPlayerNation"), ""), "Russia");
    const WString nation = CStringTable::instance().getText("IDS_NATION_Russia");
    // The description is the nation's text, a space, and the save's date in its long form.
    EXPECT_EQ(CStrategicLevel::getSaveDescription(node),
        nation + u" " + convertDateToWString(level->getDate(), true));

    const Attr::AttributeHandle bare = Attr::createAttribute("Save1", Attr::TYPE_OBJECT);
    Attr::createChild(bare, Attr::TYPE_STRING, "MyPlayerNation")->setValueString("Russia");
    // Without a date only the nation's text is given; a null handle gives an empty text.
    EXPECT_EQ(CStrategicLevel::getSaveDescription(bare), nation);
    EXPECT_TRUE(CStrategicLevel::getSaveDescription(Attr::AttributeHandle()).empty());
}

// Two cities, one for Russia and one for France, and every other nation marked dead, so only these
// two take part.
class StrategicEndOfGame : public StrategicSave {
protected:
    void SetUp() override
    {
        StrategicSave::SetUp();
        SLCityManager* cities = level->getCityManager();
        ASSERT_NE(cities, nullptr);
        cities->addCity("EndTestMoscow", russia, Vector3(100.0f, 0.0f, -100.0f));
        cities->addCity("EndTestParis", france, Vector3(200.0f, 0.0f, -200.0f));
        for (int32_t id = 0; id < players->getPlayersCount(); ++id) {
            if (id != russia && id != france) {
                players->getPlayer(id)->IsAlive = false;
            }
        }
    }
};

TEST_F(StrategicEndOfGame, ANationWithoutCitiesDiesAndTheHumanOnesFreezesTheMap)
{
    // Both nations hold a city: nothing ends.
    level->checkEndGame(false);
    EXPECT_TRUE(players->getPlayer(france)->IsAlive);
    EXPECT_FALSE(level->isFadedOut());
    players->getPlayer(russia)->removeCity("EndTestMoscow");
    level->checkEndGame(false);
    EXPECT_FALSE(players->getPlayer(russia)->IsAlive);
    // Russia is the human player, so its death also fades the level out.
    EXPECT_TRUE(level->isFadedOut());
}

TEST_F(StrategicEndOfGame, TheEndDateDecidesOnItsFirstDayAndNeverWhenTooShort)
{
    // Ratings computed first, so the end date's winner is known before the end date decides.
    players->getPlayer(russia)->updateRating();
    players->getPlayer(france)->updateRating();
    const bool russiaLeads
        = players->getPlayer(russia)->getRating() > players->getPlayer(france)->getRating();
    // None of these texts ends the game on 1 Jan 1920, among them "1.11.1918", shorter than
    // "01.11.1918".
    for (const char* text : { "0", "1.11.1918", "" }) {
        cv_sl_globalEndGameDate->setFromString(text);
        level->setDate(makeDate(1920, 1, 1));
        level->checkEndGame(true);
        EXPECT_TRUE(players->getPlayer(russia)->IsAlive) << text;
    }
    cv_sl_globalEndGameDate->setFromString("01.11.1918");
    // The day before the end date decides nothing.
    level->setDate(makeDate(1918, 10, 31));
    level->checkEndGame(true);
    EXPECT_TRUE(players->getPlayer(russia)->IsAlive);
    // A step in the afternoon of a later day: no step lands on the midnight.
    SYSTEMTIME late = makeDate(1918, 11, 2);
    late.wHour = 14;
    level->setDate(late);
    // On a day after the end date only the call with true decides, and Russia survives only if it
    // leads in rating.
    level->checkEndGame(false);
    EXPECT_TRUE(players->getPlayer(russia)->IsAlive);
    level->checkEndGame(true);
    EXPECT_EQ(players->getPlayer(russia)->IsAlive, russiaLeads);
}

} // namespace
