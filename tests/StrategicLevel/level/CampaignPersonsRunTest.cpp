// The persons of a new campaign in the running application on the null back
// end: the commanders of the campaign's start stand at their cities with
// their armies, a city's construction stack hires a general onto the map,
// and a nation's person caught where a city falls becomes the captor's
// captive.
#include "StrategicLevel/actors/SLArmy.h"
#include "StrategicLevel/actors/SLPersonAbilities.h"
#include "StrategicLevel/actors/SLPersonManager.h"
#include "StrategicLevel/actors/SLPlayer.h"
#include "StrategicLevel/actors/SLPlayersManager.h"
#include "StrategicLevel/cities/SLCity.h"
#include "StrategicLevel/cities/SLCityManager.h"
#include "StrategicLevel/construction/SLLocalConstructionStack.h"
#include "StrategicLevel/diplomacy/CPoliticSystem.h"
#include "StrategicLevel/diplomacy/CRelationsManager.h"
#include "StrategicLevel/level/CStrategicLevel.h"
#include "app/CTorvane.h"
#include "foundation/cvars/CVarCatalogue.h"
#include "foundation/script/ScriptManager.h"
#include "foundation/text/StringUtils.h"

#include "support/GameFolderSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class CampaignPersonsRun : public testing_support::GameFolderTest {
protected:
    void SetUp() override
    {
        // Tab-separated cvar lines: the game starts straight in the strategic level, and
        // d_existHackHotKey is switched on here and off again in TearDown.
        makeGame("startUpVideo\tfalse\nstart\tstrateg\nd_existHackHotKey\ttrue\nfadeIn\tfalse\n");
        ASSERT_TRUE(application->StartUp(""));
        level = CStrategicLevel::getInstance();
        ASSERT_NE(level, nullptr);
        persons = SLPersonManager::getInstance();
        players = SLPlayersManager::getInstance();
        cities = level->getCityManager();
        ASSERT_NE(persons, nullptr);
        ASSERT_NE(players, nullptr);
        ASSERT_NE(cities, nullptr);
    }
    void TearDown() override
    {
        GameFolderTest::TearDown();
        // The configuration's switch outlives the application, so it is cleared after the base
        // teardown for the next case.
        cv_d_existHackHotKey->setBool(false);
    }

    // The squads a "type|count ..." text names.
    static int32_t squadsNamed(const std::string& text)
    {
        // Adds the number after each bar and skips items without one: "Infantry_Russia|3
        // Cavalry_Russia|2" gives 5. A non-number after a bar makes std::stoi throw.
        int32_t count = 0;
        for (const std::string& item : split(text, " ")) {
            const size_t bar = item.find('|');
            if (bar != std::string::npos) {
                count += std::stoi(item.substr(bar + 1));
            }
        }
        return count;
    }

    CStrategicLevel* level = nullptr;
    SLPersonManager* persons = nullptr;
    SLPlayersManager* players = nullptr;
    SLCityManager* cities = nullptr;
};

TEST_F(CampaignPersonsRun, EveryCommanderOfTheStartStandsAtItsCityWithItsArmy)
{
    const LuaPlus::LuaObject armies
        = ScriptMgr::ScriptManager::getInstance()->getGlobal("sl_campaign_start")["armies"];
    ASSERT_TRUE(armies.isTable());
    int32_t rows = 0;
    // Lua arrays start at 1; the loop walks rows until the first nil one, and rows counts the rows
    // seen for the final check.
    for (int row = 1; !armies[row].isNil(); ++row, ++rows) {
        const std::string key = armies[row]["person"].getString();
        SCOPED_TRACE(key);
        SLPerson* person = persons->getPersonByName(key);
        const SLCity* city = cities->getCity(armies[row]["city"].getString());
        ASSERT_NE(person, nullptr);
        ASSERT_NE(city, nullptr);
        EXPECT_TRUE(person->isInGame());
        ASSERT_NE(person->getPlayer(), nullptr);
        EXPECT_EQ(person->getPlayer()->getNation(), armies[row]["nation"].getString());
        // The person must also be listed among his player's personIds, not only point at the
        // player.
        const std::vector<int32_t>& serving = person->getPlayer()->personIds;
        EXPECT_NE(std::find(serving.begin(), serving.end(), person->getId()), serving.end());
        // Only x and z are compared, so a difference in height does not fail the check.
        EXPECT_FLOAT_EQ(person->getPos().x, city->getFishPos().x);
        EXPECT_FLOAT_EQ(person->getPos().z, city->getFishPos().z);
        ASSERT_NE(person->getArmy(), nullptr);
        // The army's count must equal the sum of the squad counts in the row's "type|count" text.
        EXPECT_EQ(person->getArmy()->getCount(), squadsNamed(armies[row]["squads"].getString()));
    }
    EXPECT_GT(rows, 10);
}

TEST_F(CampaignPersonsRun, AGeneralHiredThroughACitysStackStandsThereForItsNation)
{
    // Every Russian general commands from the start: France hires at Paris.
    SLPlayer* france = players->getPlayerByNation("France");
    SLCity* paris = cities->getCity("Paris");
    ASSERT_NE(france, nullptr);
    ASSERT_NE(paris, nullptr);
    ASSERT_EQ(paris->getPlayer(), france);
    SLPerson* general = nullptr;
    // Takes the first match in getAll's order: French, still for hire, and holding the General
    // profession.
    for (const auto& person : persons->getAll()) {
        if (person->getNation() == "France" && persons->isPersonAvailableForHire(person->getId())
            && person->getAbilities()->hasProfession("General")) {
            general = person.get();
            break;
        }
    }
    ASSERT_NE(general, nullptr) << "no French general waits for hire in 1914";
    const float cost = general->getHireCost(france);
    // Enough for the hire plus a margin; before is read after the top-up, so the difference is the
    // charge alone.
    france->addResource(4, 1, cost + 100.0f);
    const float before = france->getResource(4, 1);

    ASSERT_TRUE(paris->getConstructionStack()->hirePerson(general->getId(), false));

    EXPECT_TRUE(general->isInGame());
    EXPECT_EQ(general->getPlayer(), france);
    EXPECT_NE(general->getFish(), nullptr);
    EXPECT_FLOAT_EQ(general->getPos().x, paris->getFishPos().x);
    EXPECT_FLOAT_EQ(general->getPos().z, paris->getFishPos().z);
    // The charge is the cost rounded to a whole number: a cost of 1234.6 becomes int(1235.1) =
    // 1235. The 1.0 tolerance absorbs float error.
    EXPECT_NEAR(
        france->getResource(4, 1), before - static_cast<float>(static_cast<int32_t>(cost + 0.5f)), 1.0f);
    // Once in the game the person is no longer for hire.
    EXPECT_FALSE(paris->getConstructionStack()->hirePerson(general->getId(), false));
}

TEST_F(CampaignPersonsRun, APersonWithoutArmyWhereACityFallsBecomesTheCaptorsCaptive)
{
    SLPlayer* germany = players->getPlayerByNation("Germany");
    SLPlayer* russia = players->getPlayerByNation("Russia");
    SLCity* berlin = cities->getCity("Berlin");
    SLPerson* chancellor = persons->getPersonByName("BethmannHollweg");
    ASSERT_NE(germany, nullptr);
    ASSERT_NE(russia, nullptr);
    ASSERT_NE(berlin, nullptr);
    ASSERT_NE(chancellor, nullptr);
    // The player leads the captor: captives wait for the player's choice.
    level->setMyPlayerNum(russia->getId());
    // setMyPlayerNum made Russia the human side, which this check confirms before the capture.
    ASSERT_FALSE(russia->isAIDriven());
    ASSERT_EQ(
        CRelationsManager::getInstance()->getRelation(russia->getId(), germany->getId())->type, rtOpponents);
    // Hired only if absent, then placed at Berlin in any case, so he stands in the city when it
    // falls.
    if (!chancellor->isInGame()) {
        germany->hirePerson(chancellor, berlin->getFishPos());
    }
    chancellor->setPos(berlin->getFishPos());
    ASSERT_EQ(chancellor->getPlayer(), germany);
    // Without an army he cannot fight for the city, which is the case under test.
    ASSERT_EQ(chancellor->getArmy(), nullptr);

    // A capture, not a plain handover: kCapture is the mode under which people in the city are
    // taken.
    berlin->setPlayer(russia->getId(), SLCity::kCapture);

    // Levels of 2 against the shipped maximum of 5: 2 x 2 / 5 + 0.5 is past any draw.
    EXPECT_NE(std::find(russia->captiveIds.begin(), russia->captiveIds.end(), chancellor->getId()),
        russia->captiveIds.end());
}

} // namespace

TEST_F(CampaignPersonsRun, ACommunistNationsLeaderRaisesItsCitiesIndustryThroughTheLevelsOwnServices)
{
    SLPlayer* russia = players->getPlayerByNation("Russia");
    ASSERT_NE(russia, nullptr);
    std::vector<SLCity*> owned;
    cities->getCitiesOfPlayer(owned, russia->getId());
    ASSERT_FALSE(owned.empty());
    const SLCity* city = owned.front();
    // The first Russian person in getAll's order becomes the leader, whatever his professions; the
    // profession is added below if he lacks it.
    SLPerson* leader = nullptr;
    for (const auto& person : persons->getAll()) {
        if (person->getNation() == "Russia") {
            leader = person.get();
            break;
        }
    }
    ASSERT_NE(leader, nullptr);
    // The city's bonus reads the nation's main person under communism, so both are set before the
    // profession's level is changed.
    russia->MainPersonId = leader->getId();
    russia->getPoliticSystem()->setCurrentPolitics(ptCommunism, false);
    if (!leader->getAbilities()->hasProfession("Leader")) {
        leader->getAbilities()->addProfession("Leader");
    }
    // Above the shipped level cap on purpose: only levels above 5 count.
    SLProfession* profession = leader->getAbilities()->getProfession("Leader");
    // The two points pin the bonus: 8 gives 3 and 5 gives 0, as one per level above 5 would.
    profession->Level = 8;
    EXPECT_EQ(city->getLeaderBonus(), 3);
    profession->Level = 5;
    EXPECT_EQ(city->getLeaderBonus(), 0);
}
