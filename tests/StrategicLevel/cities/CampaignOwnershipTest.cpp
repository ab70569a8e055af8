// The shipped campaign's cities changing hands: a capital taken in battle,
// a city that rebels and falls back to the neutral countries, and a general
// who fortifies a city.
#include "StrategicLevel/actors/SLBudget.h"
#include "StrategicLevel/actors/SLPersonActionCmds.h"
#include "StrategicLevel/actors/SLPersonManager.h"
#include "StrategicLevel/actors/SLPlayersManager.h"
#include "StrategicLevel/actors/SLSquadManager.h"
#include "StrategicLevel/ai/SLPlayerAI.h"
#include "StrategicLevel/ai/SLWarAI.h"
#include "StrategicLevel/cities/SLCityManager.h"
#include "StrategicLevel/cities/SLFortification.h"
#include "StrategicLevel/cities/SLPersonHooks.h"
#include "StrategicLevel/construction/SLScience.h"
#include "StrategicLevel/diplomacy/CPoliticSystem.h"
#include "StrategicLevel/diplomacy/CRelationsManager.h"
#include "StrategicLevel/diplomacy/SLCityPolitics.h"
#include "StrategicLevel/level/CStrategicLevelPersons.h"
#include "StrategicLevel/map/SLZoneMap.h"
#include "battle/CBattleManager.h"
#include "foundation/attr/AttributeTree.h"
#include "foundation/attr/AttributeXml.h"
#include "foundation/cvars/CVarCatalogue.h"
#include "foundation/math/CRandom.h"
#include "foundation/script/ScriptManager.h"
#include "support/SavedCVar.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Installed as the professionLevel hook: it reports level 3 for the "General" profession and -1
// for any other, whatever the person.
int32_t generalOfLevelThree(const SLPerson*, const std::string& profession)
{
    return profession == "General" ? 3 : -1;
}

class CampaignOwnershipTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directory_symlink(KELMO_DATA_DIR, temp.path() / "Data");
        crtSrand(7);
        // Resetting the hooks first means no hook set by an earlier test is in force.
        SLPersonHooks::reset();
        gameParams = Attr::loadFromXmlFile("Data\\XmlFiles\\GameParams.xml");
        ASSERT_TRUE(gameParams);
        scripts = std::make_unique<ScriptMgr::ScriptManager>();
        relations = std::make_unique<CRelationsManager>();
        players = std::make_unique<SLPlayersManager>("CampaignDefault", gameParams);
        france = players->getPlayerIdByNation("France");
        germany = players->getPlayerIdByNation("Germany");
        // France is the human nation for every test here.
        players->setMyPlayerId(france);
        squads = std::make_unique<SLSquadManager>(gameParams, "OptionsDifficulty_Easy");
        // Loading the squad types from the params lets squads be created later by type name, as
        // infantryOf returns.
        squads->loadSquadTypes();
        persons = std::make_unique<SLPersonManager>();
        cities = std::make_unique<SLCityManager>(gameParams, SLCityManager::kCitiesFile);
        // Applies the campaign's starting owners, so Paris is French and Munich German when the
        // tests begin.
        cities->applyStartParams();
        // The zone map is built over the cities; the capture test reads its history.
        zones = std::make_unique<SLZoneMap>(cities.get(), gameParams);
    }
    // Resets the objects in reverse order of creation, then the hooks again, so a hook a test
    // installed, such as professionLevel, does not leak into the next test.
    void TearDown() override
    {
        zones.reset();
        cities.reset();
        persons.reset();
        squads.reset();
        players.reset();
        relations.reset();
        scripts.reset();
        SLPersonHooks::reset();
    }

    // A type of the nation's infantry from the campaign's units.
    std::string infantryOf(const std::string& nation) const
    {
        // Walks "Units" in child order and returns the first type whose Nation matches and whose
        // SLType is "soldier"; an empty string means none, which callers assert against.
        const Attr::AttributeHandle& units = Attr::findChild(gameParams, "Units");
        for (auto it = Attr::childrenBegin(units); it != Attr::childrenEnd(units); ++it) {
            const Attr::AttributeHandle& type = it->second;
            if (Attr::getStringValue(Attr::findChild(type, "Nation"), "") == nation
                && Attr::getStringValue(Attr::findChild(type, "SLType"), "") == "soldier") {
                return it->first;
            }
        }
        return std::string();
    }

    // temp is declared before here, so the directory exists before the working directory moves
    // into it, and here is destroyed first, restoring the old directory before the temporary one
    // is removed.
    testing_support::TempDir temp;
    testing_support::ScopedCurrentDirectory here { temp.path() };
    Attr::AttributeHandle gameParams;
    std::unique_ptr<ScriptMgr::ScriptManager> scripts;
    std::unique_ptr<CRelationsManager> relations;
    std::unique_ptr<SLPlayersManager> players;
    std::unique_ptr<SLSquadManager> squads;
    std::unique_ptr<SLPersonManager> persons;
    std::unique_ptr<SLCityManager> cities;
    std::unique_ptr<SLZoneMap> zones;
    // Stays -1 until SetUp looks the nations up.
    int32_t france = -1;
    int32_t germany = -1;
};

} // namespace

TEST_F(CampaignOwnershipTest, ACapitalTakenInBattleMovesTheResidence)
{
    SLCity* paris = cities->getCity("Paris");
    ASSERT_NE(paris, nullptr);
    ASSERT_EQ(players->getPlayer(france)->getCapital(), paris);
    // Emptying the city's army and its fortification's army leaves Paris undefended, so the test
    // expects three German infantry squads to take it.
    paris->getArmy()->removeAllSquads();
    if (SLFortification* fort = paris->getFortification()) {
        fort->getArmy()->removeAllSquads();
    }
    // France's first city of the largest population after Paris.
    SLCity* expected = nullptr;
    // getCities fills the vector with France's cities before the capture.
    std::vector<SLCity*> french;
    players->getPlayer(france)->getCities(french);
    for (SLCity* each : french) {
        const auto people = static_cast<int32_t>(each->getFactors()->population);
        // The strict > keeps the first city met at a tied population; e.g. of two cities with
        // population 50, the earlier one stays expected.
        if (each != paris
            && (expected == nullptr || people > static_cast<int32_t>(expected->getFactors()->population))) {
            expected = each;
        }
    }
    const std::string infantry = infantryOf("Germany");
    ASSERT_FALSE(infantry.empty());
    // A new German person whose army receives three squads of German infantry; a null from
    // addNewSquad fails the test.
    SLPerson* general = persons->addPerson(germany);
    SLArmy* army = general->createArmy();
    for (int32_t i = 0; i < 3; ++i) {
        ASSERT_NE(army->addNewSquad(infantry), nullptr);
    }
    CBattleManager battles;
    // The test expects the battle to be decided within this call; ownership, the capital and the
    // zone history are checked right after it.
    EXPECT_TRUE(battles.attackCity(paris, general, CBattleManager::kAutomatic));
    EXPECT_EQ(paris->getPlayerId(), germany);
    // France's capital must have moved to the city picked above, and Paris must no longer hold the
    // residence.
    EXPECT_EQ(players->getPlayer(france)->getCapital(), expected);
    EXPECT_FALSE(paris->hasResidence());
    // The last record of Paris's zone history must name Germany as winner and France as loser.
    const std::vector<SLZoneHistoryRecord>* history = zones->getZoneHistory(paris->getZoneId());
    ASSERT_NE(history, nullptr);
    EXPECT_EQ(history->back().type, 1);
    EXPECT_EQ(history->back().winnerPlayerId, germany);
    EXPECT_EQ(history->back().loserPlayerId, france);
}

TEST_F(CampaignOwnershipTest, ACityAtTheLastStageRebelsAndFallsBackToNeutral)
{
    // SavedCVar restores the cvar when the test ends; 0 means the rebellion adds no squads to the
    // city.
    testing_support::SavedCVar rebels(cv_sl_squadsCountToAddOnRebellion);
    cv_sl_squadsCountToAddOnRebellion->setFromString("0");
    SLCity* city = cities->getCity("Munich");
    ASSERT_NE(city, nullptr);
    city->getArmy()->removeAllSquads();
    // Day 10 is the day the rebellion starts from; the return day below counts from it.
    city->dailyUpdate(10);
    // A dissent of 99 makes updateRebellion turn the city over to the Rebel nation, keeping
    // Germany as OldPlayerId.
    city->getPolitics()->setDissentLevel(99.0f);
    city->updateRebellion();
    ASSERT_EQ(city->getPlayer()->getNation(), "Rebel");
    EXPECT_EQ(city->OldPlayerId, germany);
    // Return day = 10 + the cvar's duration + the rebel player's MonthRndShift; e.g. a duration of
    // 30 and a shift of 2 give day 42.
    const int32_t back
        = 10 + cv_ai_slRebelToNeutralCityDuration->intValue() + city->getPlayer()->MonthRndShift;
    // On every day before the return day the city must still be Rebel; after the update of that
    // day it must be Neutral.
    for (int32_t day = 11; day <= back; ++day) {
        city->dailyUpdate(day);
        if (day < back) {
            ASSERT_EQ(city->getPlayer()->getNation(), "Rebel") << day;
        }
    }
    EXPECT_EQ(city->getPlayer()->getNation(), "Neutral");
}

TEST_F(CampaignOwnershipTest, ALevelThreeGeneralFortifiesInTwentyNineDays)
{
    // With the general at level 3, the test expects the fort to finish after exactly 29 daily
    // updates.
    SLPersonHooks::get().professionLevel = &generalOfLevelThree;
    SLCity* city = cities->getCity("Munich");
    SLFortification* fort = city->getFortification();
    ASSERT_NE(fort, nullptr);
    // Munich starts with a fort neither built nor visible.
    ASSERT_FALSE(fort->isBuilt());
    EXPECT_FALSE(fort->isVisible());
    SLPerson* general = persons->addPerson(germany);
    // The general is also listed among Germany's persons before building starts.
    players->getPlayer(germany)->personIds.push_back(general->getId());
    fort->startBuilding(general);
    // The check comes before each update, so the fort must still be unbuilt before the 29th update
    // and built after it.
    for (int32_t day = 1; day <= 29; ++day) {
        EXPECT_FALSE(fort->isBuilt()) << day;
        city->dailyUpdate(day);
    }
    EXPECT_TRUE(fort->isBuilt());
    EXPECT_TRUE(fort->isVisible());
}

TEST_F(CampaignOwnershipTest, RebelSquadsAreTheFormerOwnersInfantryOnlyOnceItsScienceHasAnAge)
{
    testing_support::SavedCVar rebels(cv_sl_squadsCountToAddOnRebellion);
    // Three squads are to be added on rebellion, restored when the test ends.
    cv_sl_squadsCountToAddOnRebellion->setFromString("3");
    SLScience* science = players->getPlayer(germany)->getScience();
    ASSERT_NE(science, nullptr);
    // The campaign's science starts in age 1.
    const int32_t firstAge = 1;
    const std::string infantry = infantryOf("Germany");
    struct Case {
        const char* city;
        int32_t lastAge;
        int32_t squads;
    };
    // Munich, with the science at its first age, must get three squads; Hamburg, with LastAge -1,
    // must get none.
    for (const Case& test : { Case { "Munich", firstAge, 3 }, Case { "Hamburg", -1, 0 } }) {
        SCOPED_TRACE(test.city);
        // LastAge is set on Germany's shared science before each city rebels, so the case alone
        // decides the count.
        science->LastAge = test.lastAge;
        SLCity* city = cities->getCity(test.city);
        ASSERT_NE(city, nullptr);
        ASSERT_EQ(city->getPlayerId(), germany);
        city->getArmy()->removeAllSquads();
        city->startRebellion(false);
        ASSERT_EQ(city->getPlayer()->getNation(), "Rebel");
        ASSERT_EQ(city->getArmy()->getCount(), test.squads);
        // Each squad the rebels get must be the German infantry type that infantryOf picks.
        for (const SLSquad* squad : city->getArmy()->getSquads()) {
            EXPECT_EQ(squad->getParams()->name, infantry);
        }
    }
}

TEST_F(CampaignOwnershipTest, ABuiltFortificationEndsItsBuildersFortifyTask)
{
    strategic_persons::installPersonServices();
    SLPersonHooks::get().professionLevel = &generalOfLevelThree;
    SLCity* city = cities->getCity("Munich");
    SLFortification* fort = city->getFortification();
    ASSERT_NE(fort, nullptr);
    SLPlayer* nation = players->getPlayer(germany);
    // Germany must have an AI; its war AI both creates the tasks and is searched for them
    // afterwards.
    ASSERT_NE(nation->getAI(), nullptr);
    SLWarAI* war = nation->getAI()->getWarAI();
    SLPerson* general = persons->addPerson(germany);
    nation->personIds.push_back(general->getId());
    // The general holds a fortify task for Munich before the fort is started.
    general->setTaskAI(war->createTask(ttFort, "Munich"));
    // Another person's task of another kind stays.
    SLPerson* other = persons->addPerson(germany);
    nation->personIds.push_back(other->getId());
    other->setTaskAI(war->createTask(ttAttackCity, "Paris"));
    fort->startBuilding(general);
    for (int32_t day = 1; day <= 29; ++day) {
        city->dailyUpdate(day);
    }
    ASSERT_TRUE(fort->isBuilt());
    // Once the fort is built, the general's task is cleared and the war AI no longer holds the
    // Munich fortify task.
    EXPECT_EQ(general->getTaskAI(), nullptr);
    EXPECT_EQ(war->findTask(ttFort, "Munich"), nullptr);
    // The other person's attack task on Paris stays, both in the war AI and on that person.
    EXPECT_NE(war->findTask(ttAttackCity, "Paris"), nullptr);
    EXPECT_EQ(other->getTaskAI(), war->findTask(ttAttackCity, "Paris"));
}

TEST_F(CampaignOwnershipTest, AttacksOnANationThatStopsBeingATargetEndWithTheirOrders)
{
    strategic_persons::installPersonServices();
    const int32_t russia = players->getPlayerIdByNation("Russia");
    SLPlayer* attackers = players->getPlayer(germany);
    SLCity* paris = cities->getCity("Paris");
    SLCity* warsaw = cities->getCity("Warsaw");
    ASSERT_NE(paris, nullptr);
    ASSERT_NE(warsaw, nullptr);
    ASSERT_EQ(paris->getPlayerId(), france);
    ASSERT_EQ(warsaw->getPlayerId(), russia);
    SLPerson* frenchTarget = persons->addPerson(france);
    SLPerson* russianTarget = persons->addPerson(russia);
    // An id that no person added in this test has.
    const int32_t nobody = 9999;
    struct Case {
        const char* what;
        SLCity* city; // null: a person is attacked
        int32_t targetId;
        bool stops;
    };
    const Case cases[] = {
        { "a French city", paris, -1, true },
        { "a Russian city", warsaw, -1, false },
        { "a French person", nullptr, frenchTarget->getId(), true },
        { "a Russian person", nullptr, russianTarget->getId(), false },
        { "a person nobody knows", nullptr, nobody, true },
    };
    // One German actor per case, each with a single attack command queued, so actors[i] matches
    // cases[i].
    std::vector<SLPerson*> actors;
    for (const Case& test : cases) {
        SLPerson* actor = persons->addPerson(germany);
        attackers->personIds.push_back(actor->getId());
        if (test.city != nullptr) {
            actor->getActionQueue()->insertCommand(new SLAttackCityActionCmd(actor, test.city));
        } else {
            actor->getActionQueue()->insertCommand(new SLAttackPersonActionCmd(actor, test.targetId, 10));
        }
        actors.push_back(actor);
    }
    // Cancelling attacks on France must empty the queues aimed at a French city or person and at
    // the unknown id, and keep those aimed at Russian targets.
    attackers->cancelAttacksOn(france);
    for (size_t i = 0; i < actors.size(); ++i) {
        // An empty queue means the command was removed.
        EXPECT_EQ(actors[i]->getActionQueue()->isEmpty(), cases[i].stops) << cases[i].what;
    }
}

TEST_F(CampaignOwnershipTest, ANationTakesNoDissidentOfItsSystemNorAnotherNationsOwnPerson)
{
    strategic_persons::installPersonServices();
    // The bloc table from the shipped relations file must be loaded, as the expected answers
    // depend on it.
    ASSERT_TRUE(CPoliticSystem::isBlocTableLoaded()) << "the shipped relations file is read";
    SLPlayer* nation = players->getPlayer(germany);
    // Germany's system is monarchism, which the case labels are judged against.
    nation->getPoliticSystem()->setCurrentPolitics(ptMonarchism, false);
    struct Case {
        const char* what;
        int32_t politicType;
        const char* onlyFor;
        bool takes;
    };
    const Case cases[] = {
        { "a monarchist", ptMonarchism, "", true },
        { "a democrat (opportunist)", ptDemocracy, "", true },
        { "a fascist (conformist)", ptFascism, "", true },
        { "a communist (dissident)", ptCommunism, "", false },
        { "a socialist (dissident)", ptSocialism, "", false },
        { "a monarchist only for Russia", ptMonarchism, "Russia", false },
        { "a monarchist only for Germany", ptMonarchism, "Germany", true },
    };
    // Ids count up from 500, so each case's person is distinct.
    int32_t id = 500;
    for (const Case& test : cases) {
        // Each person comes from a fresh row with its politic type, Nation "Germany" and
        // OnlyForNation; an empty OnlyForNation is expected to restrict nothing.
        const Attr::AttributeHandle row = Attr::createAttribute("Someone", Attr::TYPE_OBJECT);
        Attr::createChild(row, Attr::TYPE_INTEGER, "dwPoliticType")
            ->setValueString(std::to_string(test.politicType));
        Attr::createChild(row, Attr::TYPE_STRING, "Nation")->setValueString("Germany");
        Attr::createChild(row, Attr::TYPE_STRING, "OnlyForNation")->setValueString(test.onlyFor);
        const SLPerson person(id++, row);
        // checkNationRestriction tells whether Germany takes the person; communists, socialists
        // and a person only for Russia are refused.
        EXPECT_EQ(SLPersonHooks::get().checkNationRestriction(nation, &person), test.takes) << test.what;
    }
}

TEST_F(CampaignOwnershipTest, AnAnnouncedChangeOfSystemDrawsItsConformistsNearerAndTheOthersAway)
{
    ASSERT_TRUE(CPoliticSystem::isBlocTableLoaded());
    SLPlayer* nation = players->getPlayer(germany);
    CPoliticSystem* politics = nation->getPoliticSystem();
    politics->setCurrentPolitics(ptMonarchism, false);
    // For each player id, the relation toward Germany and Germany's relation toward it, 0 where a
    // relation is missing, so two snapshots can be compared whole.
    const auto valuesNow = [&]() {
        std::vector<std::pair<float, float>> values;
        for (int32_t id = 0; id < players->getPlayersCount(); ++id) {
            const SLRelation* to = relations->getRelation(id, germany);
            const SLRelation* from = relations->getRelation(germany, id);
            values.emplace_back(to != nullptr ? to->value : 0.0f, from != nullptr ? from->value : 0.0f);
        }
        return values;
    };
    // Not started, or not announced: nobody answers.
    auto before = valuesNow();
    // An announced change while the nation is not started, then an unannounced change once it is
    // started: neither may move any relation.
    politics->setCurrentPolitics(ptFascism, true);
    nation->started = true;
    politics->setCurrentPolitics(ptOligarchism, false);
    EXPECT_EQ(valuesNow(), before);

    // Started and announced: each other nation that is neither rebel nor neutral moves both ways
    // by +20 if fascism is conformist for its system, else by -10.
    politics->setCurrentPolitics(ptFascism, true);
    const auto after = valuesNow();
    int32_t nearer = 0;
    int32_t away = 0;
    for (int32_t id = 0; id < players->getPlayersCount(); ++id) {
        const SLPlayer* other = players->getPlayer(id);
        SCOPED_TRACE(other->getNation());
        float delta = 0.0f;
        if (id != germany && !other->isRebel() && !other->isNeutral()) {
            // E.g. a relation of 40 becomes 60 for a conformist nation and 30 for any other;
            // Germany, rebels and neutrals keep delta 0.
            delta = other->getPoliticSystem()->isConformistType(ptFascism) ? 20.0f : -10.0f;
            (delta > 0.0f ? nearer : away) += 1;
        }
        EXPECT_FLOAT_EQ(after[id].first - before[id].first, delta);
        EXPECT_FLOAT_EQ(after[id].second - before[id].second, delta);
    }
    // At least one nation must be drawn away, so the -10 branch is exercised.
    EXPECT_GT(away, 0);
    // The same system again changes nothing.
    politics->setCurrentPolitics(ptFascism, true);
    EXPECT_EQ(valuesNow(), after);
}
