// A city's change of owner: zone history, messages, the rebel fields, the
// persons' attacks, the capital and a rebel city's return to "Neutral".
#include "CitiesTestSupport.h"
#include "OwnershipTestSupport.h"

#include "StrategicLevel/actors/SLPersonActionCmds.h"
#include "StrategicLevel/actors/SLPersonManager.h"
#include "StrategicLevel/cities/SLPersonHooks.h"
#include "StrategicLevel/diplomacy/SLCityPolitics.h"
#include "StrategicLevel/map/SLZoneMap.h"
#include "StrategicLevel/messages/SLMessageManager.h"
#include "battle/CBattleManager.h"
#include "foundation/cvars/CVarCatalogue.h"
#include "foundation/log/Log.h"
#include "support/SavedCVar.h"

#include <gtest/gtest.h>

using namespace cities_test;

namespace {

// The fixture builds on the shared cities setup. It adds a message manager, a zone map that
// records capture history, infantry squad types for three nations, and a residence priced at 1000
// industry and 200 science.
class CaptureTest : public CitiesTest {
protected:
    void SetUp() override
    {
        CitiesTest::SetUp();
        messages = std::make_unique<SLMessageManager>();
        // Person hooks are cleared at both the start and the end of each test.
        SLPersonHooks::reset();
        // The residence's price, as the buildings table gives it.
        const Attr::AttributeHandle residence
            = Attr::createChild(Attr::createChild(gameParams, Attr::TYPE_OBJECT, "StrategicCityBuildings"),
                Attr::TYPE_OBJECT, "Residence");
        Attr::createChild(residence, Attr::TYPE_INTEGER, "industry")->setValueString("1000");
        Attr::createChild(residence, Attr::TYPE_INTEGER, "science")->setValueString("200");
        squads = makeInfantry(gameParams, { "France", "Germany", "Russia" });
        makeCities();
        zones = std::make_unique<SLZoneMap>(nullptr, gameParams);
    }
    void TearDown() override
    {
        zones.reset();
        persons.reset();
        SLPersonHooks::reset();
        CitiesTest::TearDown();
        squads.reset();
    }

    // Returns the newest record in the zone's history, or null when the zone has no history or an
    // empty one.
    const SLZoneHistoryRecord* lastRecord(const std::string& zone) const
    {
        const std::vector<SLZoneHistoryRecord>* history = zones->getZoneHistory(zone);
        return history != nullptr && !history->empty() ? &history->back() : nullptr;
    }

    std::unique_ptr<SLMessageManager> messages;
    std::unique_ptr<SLZoneMap> zones;
    std::unique_ptr<SLPersonManager> persons;
    std::unique_ptr<SLSquadManager> squads;
};

} // namespace

TEST_F(CaptureTest, ZoneHistoryTellsBattleWarAndFriendlyCaptures)
{
    // Germany's general beats Amiens' empty garrison in a battle.
    SLPerson attacker(7, Attr::AttributeHandle());
    attacker.setPlayerId(kGermany);
    // Amiens has no garrison, so three German infantry squads win the automatic battle, which
    // leaves state 0 and Germany as the owner.
    addSquads(attacker.createArmy(), "Infantry_Germany", 3);
    CBattleManager battles;
    EXPECT_TRUE(battles.attackCity(city(kAmiens), &attacker, CBattleManager::kAutomatic));
    EXPECT_EQ(battles.state, 0);
    EXPECT_EQ(city(kAmiens)->getPlayerId(), kGermany);
    const SLZoneHistoryRecord* record = lastRecord("zoneAmiens");
    ASSERT_NE(record, nullptr);
    // Type 1 marks a capture won in battle.
    EXPECT_EQ(record->type, 1);
    EXPECT_EQ(record->winnerPlayerId, kGermany);
    EXPECT_EQ(record->loserPlayerId, kFrance);

    struct Case {
        int32_t cityIndex;
        int32_t from;
        int32_t taker;
        int32_t expectedType;
        const char* zone;
    };
    // Without battle at war: Type 2; a friendly hand-over: Type 4.
    const Case cases[]
        = { { kAmiens, kGermany, kFrance, 2, "zoneAmiens" }, { kParis, kFrance, kRussia, 4, "zoneParis" } };
    for (const Case& c : cases) {
        // Each capture uses kCapture without a battle. Germany and France are at war, which gives
        // Type 2; France and Russia are not, which gives Type 4.
        city(c.cityIndex)->setPlayer(c.taker, SLCity::kCapture);
        record = lastRecord(c.zone);
        ASSERT_NE(record, nullptr) << c.zone;
        EXPECT_EQ(record->type, c.expectedType) << c.zone;
        EXPECT_EQ(record->winnerPlayerId, c.taker);
        EXPECT_EQ(record->loserPlayerId, c.from);
    }
}

TEST_F(CaptureTest, ALostAttackLeavesTheCityAndTheAttackersSquadsDie)
{
    // Four French squads face two German ones. The attack fails, the attacker's army is emptied,
    // and the garrison keeps all four squads.
    addSquads(city(kParis)->getArmy(), "Infantry_France", 4);
    SLPerson attacker(7, Attr::AttributeHandle());
    attacker.setPlayerId(kGermany);
    addSquads(attacker.createArmy(), "Infantry_Germany", 2);
    CBattleManager battles;
    EXPECT_FALSE(battles.attackCity(city(kParis), &attacker, CBattleManager::kAutomatic));
    EXPECT_EQ(city(kParis)->getPlayerId(), kFrance);
    EXPECT_TRUE(attacker.getArmy()->isEmpty());
    EXPECT_EQ(city(kParis)->getArmy()->getCount(), 4);
}

TEST_F(CaptureTest, TheStartOfAGameWritesNoHistoryAndPostsNoMessage)
{
    // Cities placed during setup leave no zone history and post no capture message.
    EXPECT_EQ(zones->getZoneHistory("zoneParis"), nullptr);
    EXPECT_EQ(messages->count("IDS_MSG_OnCityCapture"), 0);
    EXPECT_EQ(city(kParis)->getPlayerId(), kFrance);
    EXPECT_EQ(nation(kFrance)->getCityIds(), (std::vector<std::string> { "Amiens", "Paris" }));
}

TEST_F(CaptureTest, CaptureMessagesNameTheTakerAndLinkTheCity)
{
    city(kAmiens)->setPlayer(kGermany, SLCity::kCapture);
    const SLMessage* message = messages->findLast("IDS_MSG_OnCityCapture");
    ASSERT_NE(message, nullptr);
    // The message has type 6 and two arguments: the taker's nation name, and a script that links
    // to the city by its name.
    EXPECT_EQ(message->getType(), 6);
    ASSERT_EQ(message->getArguments().size(), 2u);
    EXPECT_EQ(message->getArguments()[0]->name, "nation");
    EXPECT_EQ(message->getArguments()[0]->value, nation(kGermany)->getNationW());
    EXPECT_EQ(message->getArguments()[1]->script, "sl_game_msg_log_on_city_name_click(\"Amiens\")");
    EXPECT_EQ(message->getSource(), nation(kGermany)->getNationW());
    // The neutral nation taking a city is news of rebels.
    city(kParis)->setPlayer(kNeutral, SLCity::kCapture);
    EXPECT_NE(messages->findLast("IDS_MSG_OnCityCaptureByRebel"), nullptr);
    // Paris was France's last city once Amiens was gone, so France now holds none. Germany's list
    // keeps Berlin first and appends Amiens.
    EXPECT_EQ(nation(kFrance)->getCityIds().size(), 0u);
    EXPECT_EQ(nation(kGermany)->getCityIds(), (std::vector<std::string> { "Berlin", "Amiens" }));
}

TEST_F(CaptureTest, RebelFieldsSurviveOnlyARebelOwner)
{
    SLCity* amiens = city(kAmiens);
    // A rebel owner keeps OldPlayerId and GameState. Any other owner resets them to -1 and 0.
    amiens->OldPlayerId = kFrance;
    amiens->GameState = 1;
    amiens->setPlayer(kRebel, SLCity::kRebellionWithArmy);
    EXPECT_EQ(amiens->OldPlayerId, kFrance);
    EXPECT_EQ(amiens->GameState, 1);
    EXPECT_EQ(lastRecord("zoneAmiens"), nullptr); // reason 5 writes none
    amiens->setPlayer(kGermany, SLCity::kCapture);
    EXPECT_EQ(amiens->OldPlayerId, -1);
    EXPECT_EQ(amiens->GameState, 0);
}

TEST_F(CaptureTest, AnIdNamingNoNationIsRefusedWithALogLine)
{
    // None of the ids -1, 5 and 99 names a nation here. Each one is refused: the owner stays
    // France and a log line says so.
    for (int32_t bad : { -1, 5, 99 }) {
        // A fresh capture per id means each log check sees only the lines from its own call.
        QCC::LogCapture log;
        city(kParis)->setPlayer(bad, SLCity::kCapture);
        EXPECT_EQ(city(kParis)->getPlayerId(), kFrance) << bad;
        EXPECT_TRUE(log.contains("does not exist")) << bad;
    }
    EXPECT_EQ(messages->count("IDS_MSG_OnCityCapture"), 0);
}

TEST_F(CaptureTest, AutoBuildingFollowsTheHumanNation)
{
    // Auto-building is off under France, the human nation, and turns on under Russia.
    city(kBerlin)->setPlayer(kFrance, SLCity::kCapture);
    EXPECT_FALSE(city(kBerlin)->IsAutoBuilding);
    city(kBerlin)->setPlayer(kRussia, SLCity::kCapture);
    EXPECT_TRUE(city(kBerlin)->IsAutoBuilding);
}

TEST_F(CaptureTest, NationsNotAtWarWithTheTakerDropTheirAttacks)
{
    persons = std::make_unique<SLPersonManager>();
    // Russia: at war with Germany in the first round, not in the second.
    for (bool atWar : { true, false }) {
        // Russia is at war with Germany in the first round only. The capture clears the general's
        // queued attack only in the round where Russia is not at war with the taker.
        relations->setRelationTypeMutual(kRussia, kGermany, atWar ? rtOpponents : rtNeutral, 0.0f);
        SLPerson* general = persons->addPerson(kRussia);
        // In each round, Russia's person list holds just this general.
        nation(kRussia)->personIds = { general->getId() };
        // An attack on a person nobody knows ends where it is cancelled.
        general->getActionQueue()->addCommand(new SLAttackPersonActionCmd());
        // Each round uses a different French city, so the first capture leaves nothing behind for
        // the second.
        SLCity* target = city(atWar ? kAmiens : kParis);
        target->setPlayer(kGermany, SLCity::kCapture);
        EXPECT_EQ(general->getActionQueue()->isEmpty(), !atWar) << atWar;
    }
}

TEST_F(CaptureTest, TheCapitalMovesToTheFirstLargestCity)
{
    SLCity* lyon = cities->addCity("Lyon", kFrance, Vector3(10.0f, 0.0f, 0.0f));
    SLCity* nice = cities->addCity("Nice", kFrance, Vector3(20.0f, 0.0f, 0.0f));
    // Both count as 800: the first in France's list wins.
    lyon->getFactors()->population = 800.2f;
    nice->getFactors()->population = 800.7f;
    // France gets back 1000 industry and 200 science for Paris's residence and pays the same for
    // Lyon's, so both totals end where they began.
    const float industryBefore = industry(kFrance);
    const float scienceBefore = science(kFrance);
    city(kParis)->setPlayer(kGermany, SLCity::kCapture);
    EXPECT_FALSE(city(kParis)->hasResidence());
    EXPECT_TRUE(lyon->hasResidence());
    EXPECT_FALSE(nice->hasResidence());
    EXPECT_EQ(nation(kFrance)->getCapital(), lyon);
    // Credited and paid again for the new residence.
    EXPECT_FLOAT_EQ(industry(kFrance), industryBefore);
    EXPECT_FLOAT_EQ(science(kFrance), scienceBefore);
}

TEST_F(CaptureTest, AnOnlyCapitalLostLeavesItsPriceWithTheNation)
{
    // Berlin is Germany's only city, so no other city can take over as capital.
    ASSERT_EQ(nation(kGermany)->getCityIds(), (std::vector<std::string> { "Berlin" }));
    const float before = nation(kGermany)->getResource(2, 0);
    city(kBerlin)->setPlayer(kFrance, SLCity::kCapture);
    EXPECT_FALSE(city(kBerlin)->hasResidence());
    EXPECT_EQ(nation(kGermany)->getCapital(), nullptr);
    // A computer-run nation is paid into item 2.
    EXPECT_FLOAT_EQ(nation(kGermany)->getResource(2, 0) - before, 1000.0f);
    // The 200 science of the price appears in getResource(2, 1).
    EXPECT_FLOAT_EQ(nation(kGermany)->getBudget()->getResource(2, 1), 200.0f);
}

TEST_F(CaptureTest, ScriptedCapitalMovesStayWithinTheOwner)
{
    EXPECT_FALSE(city(kAmiens)->migrateCapitalTo(city(kParis))); // no residence in Amiens
    EXPECT_FALSE(city(kParis)->migrateCapitalTo(city(kBerlin))); // Germany's
    EXPECT_TRUE(city(kParis)->hasResidence());
    // The new capital orders its residence and pays for it.
    nation(kFrance)->addResource(0, 0, 1000.0f);
    nation(kFrance)->addResource(0, 1, 200.0f);
    EXPECT_TRUE(city(kParis)->migrateCapitalTo(city(kAmiens)));
    EXPECT_EQ(nation(kFrance)->getCapital(), city(kAmiens));
}

TEST_F(CaptureTest, ARebelCityFallsBackToNeutralAfterItsRebelTime)
{
    testing_support::SavedCVar duration(cv_ai_slRebelToNeutralCityDuration);
    // Day 100 plus 360 days plus the rebel nation's shift of 12 gives 472. On day 471 the city is
    // still rebel; on day 472 it falls back to Neutral.
    cv_ai_slRebelToNeutralCityDuration->setFromString("360");
    nation(kRebel)->MonthRndShift = 12;
    // Neutral starts out dead, and the fall-back brings it back to life.
    nation(kNeutral)->IsAlive = false;
    SLCity* amiens = city(kAmiens);
    // The daily update at day 100 sets the day that setPlayer then records as PlayerChangingDay.
    amiens->dailyUpdate(100);
    amiens->OldPlayerId = kFrance;
    amiens->setPlayer(kRebel, SLCity::kRebellion);
    ASSERT_EQ(amiens->PlayerChangingDay, 100);
    amiens->getPolitics()->setDissentLevel(40.0f);
    amiens->dailyUpdate(471);
    EXPECT_EQ(amiens->getPlayerId(), kRebel);
    amiens->dailyUpdate(472);
    EXPECT_EQ(amiens->getPlayerId(), kNeutral);
    EXPECT_TRUE(nation(kNeutral)->IsAlive);
    // A dissent of 40 becomes 10 after the fall-back.
    EXPECT_FLOAT_EQ(amiens->getPolitics()->getDissentLevel(), 10.0f);
    EXPECT_EQ(amiens->OldPlayerId, -1);
    const SLZoneHistoryRecord* record = lastRecord("zoneAmiens");
    ASSERT_NE(record, nullptr);
    // The record has type 0 and names the rebels as the loser.
    EXPECT_EQ(record->type, 0);
    EXPECT_EQ(record->loserPlayerId, kRebel);
    EXPECT_NE(messages->findLast("IDS_MSG_OnRebelToNeutralCityForLog"), nullptr);
}

TEST_F(CaptureTest, TheCapturedHookGetsTheCity)
{
    // The Lua hook stores its argument in a global, which holds a table after the capture.
    ASSERT_EQ(scripts->doString("function sl_skills_on_city_captured(city) captured = city end"), 0);
    city(kAmiens)->setPlayer(kGermany, SLCity::kCapture);
    EXPECT_TRUE(scripts->getGlobal("captured").isTable());
}
