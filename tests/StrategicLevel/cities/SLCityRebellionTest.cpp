// Rebellions: the weekly check, the defectors and their battle, the rebel
// squads, the factors, and the end of a rebellion.
#include "CitiesTestSupport.h"
#include "OwnershipTestSupport.h"

#include "StrategicLevel/actors/SLPersonManager.h"
#include "StrategicLevel/cities/SLCityLinks.h"
#include "StrategicLevel/diplomacy/CPoliticSystem.h"
#include "StrategicLevel/diplomacy/SLCityPolitics.h"
#include "StrategicLevel/map/SLZoneMap.h"
#include "StrategicLevel/messages/SLMessageManager.h"
#include "foundation/cvars/CVarCatalogue.h"
#include "foundation/log/Log.h"
#include "foundation/text/LuaQuote.h"
#include "support/SavedCVar.h"

#include <gtest/gtest.h>

using namespace cities_test;

namespace {

// Squads for France, Germany and Rebel are made before the cities and the zone map after them, so
// a rebellion can move squads and write zone history. The squad-count cvar is saved for each test.
class RebellionTest : public CitiesTest {
protected:
    void SetUp() override
    {
        CitiesTest::SetUp();
        messages = std::make_unique<SLMessageManager>();
        squads = makeInfantry(gameParams, { "France", "Germany", "Rebel" });
        makeCities();
        zones = std::make_unique<SLZoneMap>(nullptr, gameParams);
        rebelSquads = std::make_unique<testing_support::SavedCVar>(cv_sl_squadsCountToAddOnRebellion);
    }
    // Released in reverse: first the saved cvar and the zone map, then the base fixture, and the
    // squad manager last.
    void TearDown() override
    {
        rebelSquads.reset();
        zones.reset();
        CitiesTest::TearDown();
        squads.reset();
    }

    std::unique_ptr<SLMessageManager> messages;
    std::unique_ptr<SLSquadManager> squads;
    std::unique_ptr<SLZoneMap> zones;
    std::unique_ptr<testing_support::SavedCVar> rebelSquads;
};

} // namespace

// The cases fit floor(squads × (0.2 + 0.6 × draw)). A draw of 0.99 with 10 squads gives 7.94, so
// 7. With 2 squads, a draw of 0.5 gives exactly 1 and 0.49 gives 0.988, so 0. No squads give no
// defectors.
TEST(SLCity, DefectorsAreAFifthToFourFifthsOfTheGarrison)
{
    const struct {
        float draw;
        int32_t squads;
        int32_t defectors;
    } cases[] = { { 0.5f, 10, 5 }, { 0.0f, 10, 2 }, { 0.99f, 10, 7 }, { 0.99f, 1, 0 }, { 0.5f, 2, 1 },
        { 0.49f, 2, 0 }, { 0.5f, 0, 0 } };
    for (const auto& c : cases) {
        EXPECT_EQ(SLCity::rebellionDefectors(c.draw, c.squads), c.defectors) << c.draw << " " << c.squads;
    }
}

// The stage rises with the dissent level at thresholds that depend on the politics. Democracy
// reaches stage 1 at 20 and stage 4 at 80, while monarchism is still at stage 3 at 85 and reaches
// 4 at 90. The stage list is read from cv_sl_DissentStages, so a different list gives a different
// answer.
TEST_F(RebellionTest, DissentStagesFollowTheStagesAndTheOwnersRebellionLevel)
{
    SLCityPolitics* politics = city(kParis)->getPolitics();
    const struct {
        float level;
        int32_t politics;
        int32_t stage;
    } cases[] = { { 19.9f, ptDemocracy, 0 }, { 20.0f, ptDemocracy, 1 }, { 79.0f, ptDemocracy, 3 },
        { 80.0f, ptDemocracy, 4 }, { 85.0f, ptMonarchism, 3 }, { 90.0f, ptMonarchism, 4 } };
    for (const auto& c : cases) {
        politics->setDissentLevel(c.level);
        EXPECT_EQ(politics->getDissentStage(c.politics), c.stage) << c.level;
    }
    testing_support::SavedCVar stages(cv_sl_DissentStages);
    cv_sl_DissentStages->setFromString("dsNormal 20, dsUnrest");
    EXPECT_EQ(politics->getDissentStage(ptDemocracy), 5);
}

// A level of 79 is below the last stage and keeps Berlin German. A level of 95 makes it rebel,
// records Germany as the former owner, sets GameState to 1 and drops dissent to 75. A third call
// at 95 leaves Germany as the former owner.
TEST_F(RebellionTest, OnlyTheLastStageRebelsAndARebelCityNeverRebelsAgain)
{
    cv_sl_squadsCountToAddOnRebellion->setFromString("0");
    SLCity* berlin = city(kBerlin); // a computer nation's: no question
    berlin->getPolitics()->setDissentLevel(79.0f);
    berlin->updateRebellion();
    EXPECT_EQ(berlin->getPlayerId(), kGermany);
    berlin->getPolitics()->setDissentLevel(95.0f);
    berlin->updateRebellion();
    EXPECT_EQ(berlin->getPlayerId(), kRebel);
    EXPECT_EQ(berlin->OldPlayerId, kGermany);
    EXPECT_EQ(berlin->GameState, 1);
    EXPECT_FLOAT_EQ(berlin->getPolitics()->getDissentLevel(), 75.0f);
    berlin->getPolitics()->setDissentLevel(95.0f);
    berlin->updateRebellion();
    EXPECT_EQ(berlin->OldPlayerId, kGermany);
    EXPECT_NE(messages->findLast("IDS_MSG_StartRebellion"), nullptr);
}

// One squad and a draw of 0.99 give no defectors. The only trace is a zone record of type 3 with
// no winner or loser, and the single squad passes to the rebels.
TEST_F(RebellionTest, OneSquadGivesOnlyTheZoneRecord)
{
    cv_sl_squadsCountToAddOnRebellion->setFromString("0");
    SLCity* berlin = city(kBerlin);
    addSquads(berlin->getArmy(), "Infantry_Germany", 1);
    RandomDraws draws({ 0.99f });
    berlin->startRebellion(true);
    EXPECT_EQ(berlin->getPlayerId(), kRebel);
    const std::vector<SLZoneHistoryRecord>* history = zones->getZoneHistory("zoneBerlin");
    ASSERT_NE(history, nullptr);
    ASSERT_EQ(history->size(), 1u);
    EXPECT_EQ(history->front().type, 3);
    EXPECT_EQ(history->front().winnerPlayerId, -1);
    EXPECT_EQ(history->front().loserPlayerId, -1);
    EXPECT_EQ(berlin->getArmy()->getCount(), 1);
    EXPECT_EQ(berlin->getArmy()->getPlayerId(), kRebel);
}

// Ten squads with a first draw of 0.99 split 7 and 3, and the cvar is set to add 5 rebel squads.
// Afterwards Berlin is German again with seven squads, its state and former owner are reset, its
// factors are back at their starting values and a stop message is sent, with no zone record.
TEST_F(RebellionTest, DefectorsWhoWinEndTheRebellionAndStayAsTheGarrison)
{
    cv_sl_squadsCountToAddOnRebellion->setFromString("5");
    SLCity* berlin = city(kBerlin);
    addSquads(berlin->getArmy(), "Infantry_Germany", 10);
    CCityFactors* factors = berlin->getFactors();
    const float industry = factors->bonus_industry;
    const float speed = factors->production_speed;
    // k = 7; every later visit says yes: 7 loyal squads against 3.
    RandomDraws draws({ 0.99f }, 0.75f);
    berlin->startRebellion(true);
    EXPECT_EQ(berlin->getPlayerId(), kGermany);
    EXPECT_EQ(berlin->GameState, 0);
    EXPECT_EQ(berlin->OldPlayerId, -1);
    EXPECT_EQ(berlin->getArmy()->getCount(), 7);
    EXPECT_FLOAT_EQ(factors->bonus_industry, industry);
    EXPECT_FLOAT_EQ(factors->production_speed, speed);
    EXPECT_NE(messages->findLast("IDS_MSG_StopRebellion"), nullptr);
    // The start and the end were the rebellion's own: no zone history.
    EXPECT_EQ(zones->getZoneHistory("zoneBerlin"), nullptr);
}

// Starting without the question lowers the education bonus by 70 and adds a zone record. A stop by
// a French general undoes the same change and hands the city back to France, and faction 0's share
// is zero afterwards.
TEST_F(RebellionTest, RebellionFactorsComeAndGoInPairs)
{
    cv_sl_squadsCountToAddOnRebellion->setFromString("0");
    SLCity* paris = city(kParis);
    CCityFactors* factors = paris->getFactors();
    const float education = factors->bonus_education;
    paris->startRebellion(false);
    EXPECT_FLOAT_EQ(factors->bonus_education, education - 70.0f);
    EXPECT_EQ(zones->getZoneHistory("zoneParis")->back().type, 3);
    // Taken back by a French general.
    SLPerson general(3, Attr::AttributeHandle());
    general.setPlayerId(kFrance);
    paris->stopRebellion(&general);
    EXPECT_FLOAT_EQ(factors->bonus_education, education);
    EXPECT_EQ(paris->getPlayerId(), kFrance);
    // The neutral faction's share went to the anarchists.
    EXPECT_FLOAT_EQ(paris->getPolitics()->getFactionPercent(0), 0.0f);
}

// The cities are dropped before the players, and both are rebuilt with France as the only nation.
TEST_F(RebellionTest, WithoutARebelNationARebellionIsRefused)
{
    // A game of one nation: there is none to take the city.
    cities.reset();
    players.reset();
    players = std::make_unique<SLPlayersManager>(
        "CampaignDefault", Attr::createAttribute("Params", Attr::TYPE_OBJECT));
    players->addPlayer("France");
    makeCities();
    QCC::LogCapture log;
    // With no Rebel nation the start is refused: a log line appears, the owner is unchanged and
    // GameState is still 0.
    city(kParis)->startRebellion(true);
    EXPECT_TRUE(log.contains("no \"Rebel\" nation"));
    EXPECT_EQ(city(kParis)->getPlayer()->getNation(), "France");
    EXPECT_EQ(city(kParis)->GameState, 0);
}

// Each builder puts the city id into its script through luaQuote, so an id that carries a quote
// and a call stays inside one Lua string. The quoted form is present and the bare "a\")" never
// appears.
TEST(SLCityLinks, CityIdsGoIntoButtonLuaQuoted)
{
    EXPECT_EQ(rebellionQuestionActions("Paris"),
        "MsgBox/Yes|sl_get_city(\"Paris\"):start_rebellion(true)sl_game_msg_log_on_city_name_click(\"Paris\")"
        "|MsgBox/No|sl_get_city(\"Paris\"):start_rebellion(true)");
    EXPECT_EQ(epidemicLinkScript("Paris"),
        "sl_game_msg_log_on_city_name_click(\"Paris\")\tSL:get_my_player():select_city(\"Paris\",false)");
    EXPECT_EQ(fortificationDoneActions("Paris"),
        "Yes|local city = sl_get_city(\"Paris\") city:select_fortification(false) \t\t\t\t\t\t\t\t"
        "SL:move_camera_to(city:get_fort_pos())");
    // An id with a quote stays one string.
    const std::string hostile = "a\") os.exit(1) --";
    for (const std::string& text : { rebellionQuestionActions(hostile), epidemicLinkScript(hostile),
             fortificationDoneActions(hostile) }) {
        EXPECT_NE(text.find(luaQuote(hostile)), std::string::npos) << text;
        EXPECT_EQ(text.find("\"a\")"), std::string::npos) << text;
    }
}
