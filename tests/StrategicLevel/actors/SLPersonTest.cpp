// A person on the small map (Arland the human nation with Alba, Bria and
// the island port Fira; Borsk with the port Cora and Dova; the neutral
// Esta; a rebel nation without land): costs, speed, the update's rhythm,
// the crossing rules, the cities in its radii and a voyage.
#include "StrategicLevel/actors/SLFactors.h"
#include "StrategicLevel/actors/SLPersonAbilities.h"
#include "StrategicLevel/actors/SLPersonActionCmds.h"
#include "StrategicLevel/actors/SLPersonManager.h"
#include "StrategicLevel/actors/SLPersonSeaRoute.h"
#include "StrategicLevel/actors/SLSquadManager.h"
#include "StrategicLevel/ai/SLWarAI.h"
#include "StrategicLevel/cities/SLCheckCityPlayerCmd.h"
#include "StrategicLevel/construction/SLCityBuildings.h"
#include "StrategicLevel/control/CSLSelectHelper.h"
#include "StrategicLevel/control/SLConfirmations.h"
#include "StrategicLevel/map/SLStandInCalls.h"
#include "StrategicLevel/map/StrategicMapFixture.h"
#include "StrategicLevel/visuals/SLFishManager.h"
#include "StrategicLevel/visuals/SLPathRO.h"
#include "foundation/cvars/CVarCatalogue.h"
#include "foundation/script/ScriptManager.h"
#include "support/MessageStoreSupport.h"
#include "support/SavedCVar.h"

#include <gtest/gtest.h>

#include <memory>

namespace person_test {

// Player ids of the small map's nations; kRebel is the fourth nation, the "Rebel" name SetUp
// appends before the map is made, so it owns no city.
constexpr int32_t kArland = 0;
constexpr int32_t kBorsk = 1;
constexpr int32_t kNeutral = 2;
constexpr int32_t kRebel = 3;

// Profession table given to SLPersonAbilities: only General is an army profession, General and
// Leader get radii between 10 and 1000, and levels 1 to 3 carry DExp values of 100, 200 and 300.
const char* kPersonProfessions
    = "<root><object name=\"GameParams\">"
      "<object name=\"PersonProfessions\">"
      "<object name=\"General\"><boolean name=\"IsArmy\" value=\"true\" /></object>"
      "<object name=\"Leader\"><boolean name=\"IsArmy\" value=\"false\" /></object>"
      "<object name=\"Spy\"><boolean name=\"IsArmy\" value=\"false\" /></object>"
      "</object><object name=\"Radiuses\">"
      "<object name=\"General\"><integer name=\"MinRadius\" value=\"10\" /><integer name=\"MaxRadius\" "
      "value=\"1000\" /></object>"
      "<object name=\"Leader\"><integer name=\"MinRadius\" value=\"10\" /><integer name=\"MaxRadius\" "
      "value=\"1000\" /></object>"
      "</object><object name=\"ProfessionLevels\">"
      "<object name=\"1\"><integer name=\"DExp\" value=\"100\" /></object>"
      "<object name=\"2\"><integer name=\"DExp\" value=\"200\" /></object>"
      "<object name=\"3\"><integer name=\"DExp\" value=\"300\" /></object>"
      "</object></object></root>";

// Each test starts on a freshly built small map with scripts, the profession table, the squad
// types and an empty person manager; control boxes and recorded calls are emptied last, so a test
// counts only what it caused.
class SLPersonTest : public testing_support::StrategicMapFixture {
protected:
    void SetUp() override
    {
        // The two cvars are set before the map and persons exist; the SavedCVar members, built
        // before SetUp runs, put back their earlier values when the test ends.
        cv_ai_slPersonMaxProfessions->setFromString("3");
        cv_ai_slPersonMaxLevel->setFromString("5");
        useSmallMap();
        nations.push_back("Rebel");
        makeMap();
        makeRoutes();
        players->setMyPlayerId(kArland);
        // Every player, Rebel included, gets a relations entry, so setRelation and getRelation in
        // the tests find both sides.
        for (int32_t id = 0; id < players->getPlayersCount(); ++id) {
            relations->addPlayer(id);
        }
        // Control box actions and the radius hooks are Lua, run through this manager's doString,
        // which the tests expect to return 0 when the chunk succeeds.
        scripts = std::make_unique<ScriptMgr::ScriptManager>();
        abilityParams = Attr::parseAttributeXml(kPersonProfessions);
        // The profession table is set globally; TearDown sets a null attribute again so no later
        // test reads this handle.
        SLPersonAbilities::setGameParams(abilityParams);
        squadParams = Attr::loadFromXmlFile(std::string(KELMO_FIXTURES_DIR) + "/squads/GameParams.xml");
        squads = std::make_unique<SLSquadManager>(squadParams, "OptionsDifficulty_Easy");
        squads->loadSquadTypes();
        persons = std::make_unique<SLPersonManager>(Attr::nullAttribute());
        clearControlBoxes();
        SLStandInCalls::clear();
    }

    // Releases in reverse order of creation: persons, then squads, then the global profession
    // table and the scripts, and only then the map itself.
    void TearDown() override
    {
        persons.reset();
        squads.reset();
        SLPersonAbilities::setGameParams(Attr::nullAttribute());
        scripts.reset();
        testing_support::StrategicMapFixture::TearDown();
    }

    SLPerson* addPerson(int32_t playerId, const Vector3& at) { return placePerson(*persons, playerId, at); }

    // Reuses the person's army or creates one, then adds count infantry squads, failing the test
    // if any is refused; the army is returned so the caller can check its squad count.
    SLArmy* giveSquads(SLPerson* person, int32_t count)
    {
        SLArmy* army = person->getArmy() != nullptr ? person->getArmy() : person->createArmy();
        for (int32_t i = 0; i < count; ++i) {
            EXPECT_NE(army->addNewSquad("Infantry_France"), nullptr);
        }
        return army;
    }

    // Relations are kept per ordered pair, as the tests read getRelation(kBorsk, kArland) and
    // getRelation(kArland, kBorsk) separately, so both directions are set.
    void setRelation(int32_t a, int32_t b, int32_t type)
    {
        relations->setRelationType(a, b, type);
        relations->setRelationType(b, a, type);
    }

    Vector3 pos(const std::string& name) const { return city(name)->getFishPos(); }

    std::unique_ptr<ScriptMgr::ScriptManager> scripts;
    Attr::AttributeHandle abilityParams;
    Attr::AttributeHandle squadParams;
    std::unique_ptr<SLSquadManager> squads;
    std::unique_ptr<SLPersonManager> persons;
    testing_support::SavedCVar maxProfessions { cv_ai_slPersonMaxProfessions };
    testing_support::SavedCVar maxLevel { cv_ai_slPersonMaxLevel };
};

TEST_F(SLPersonTest, TheNamelessPersonIsTheFaithfulForces)
{
    // Id -1 with a null attribute: every name getter, with either flag for getNameText, returns
    // the faithful forces text key.
    SLPerson nameless(-1, Attr::nullAttribute());
    EXPECT_EQ(nameless.getFullName(), u"IDS_FaithfulForces");
    EXPECT_EQ(nameless.getNameW(), u"IDS_FaithfulForces");
    EXPECT_EQ(nameless.getNameText(false), u"IDS_FaithfulForces");
    EXPECT_EQ(nameless.getNameText(true), u"IDS_FaithfulForces");
}

TEST_F(SLPersonTest, HireCostDoublesForAnotherNationAndCountsAnEmptyArmy)
{
    SLPerson* person = addPerson(kArland, pos("Alba"));
    // With no nation of its own the person is foreign to Arland, which is what doubles the cost;
    // asking with no player gives 0.
    person->setPlayer(nullptr);
    person->getAbilities()->addProfession("Leader");
    person->getAbilities()->setProfessionLevel("Leader", 2);
    EXPECT_EQ(person->getHireCost(nullptr), 0.0f);
    // 50 base + 50 x 0 more professions + 100 x 2 levels, twice for a person of no nation of Arland.
    EXPECT_FLOAT_EQ(person->getHireCost(players->getPlayer(kArland)), 2.0f * 250.0f);
    person->createArmy();
    // An army with no squads still adds 50 before the doubling: 2 x (250 + 50) = 600.
    EXPECT_FLOAT_EQ(person->getHireCost(players->getPlayer(kArland)), 2.0f * 300.0f);
}

TEST_F(SLPersonTest, SpeedIsTwiceTheFactorWithoutGeneralOrLeader)
{
    SLPerson* person = addPerson(kArland, pos("Cora")); // outside its own land
    // Cora is Borsk's port. With no profession the speed is 2; a General's speed is 1 plus the
    // nation's ftGeneralSpeed, so 0 gives 1 and adding 0.5 gives 1.5.
    EXPECT_FLOAT_EQ(person->getSpeed(), 2.0f);
    person->getAbilities()->addProfession("General");
    EXPECT_FLOAT_EQ(person->getSpeed(), 1.0f); // a general factor of 0
    players->getPlayer(kArland)->getFactors()->addValue(ftGeneralSpeed, 0.5f);
    EXPECT_FLOAT_EQ(person->getSpeed(), 1.5f);
}

TEST_F(SLPersonTest, OrdersRunOnEveryThirdStepAndZonesAreReportedOnEveryFortieth)
{
    SLPerson* person = addPerson(kArland, pos("Cora"));
    std::vector<int32_t> orderSteps;
    // Each step queues one go-to-point order to where the person stands and a changed command
    // count marks a step where orders ran: every third step from 0 to 80 gives 0, 3, ..., 78, so
    // 27 steps.
    for (int32_t step = 0; step <= 80; ++step) {
        SLPersonManager::setStepCounter(step);
        person->getActionQueue()->insertCommand(new SLGoToPointActionCmd(pos("Cora"), person, 0, "test"));
        const size_t before = person->getActionQueue()->getCommandCount();
        person->update();
        if (person->getActionQueue()->getCommandCount() != before) {
            orderSteps.push_back(step);
        }
        person->getActionQueue()->clear(false, false);
    }
    // The step counter is static on SLPersonManager, so it is put back to 0 for the tests that
    // follow.
    SLPersonManager::setStepCounter(0);
    EXPECT_EQ(orderSteps.size(), 27u);
    EXPECT_EQ(orderSteps.front(), 0);
    EXPECT_EQ(orderSteps[1], 3);
    EXPECT_EQ(SLStandInCalls::count("SLWarAI::onForeignPersonInZone"), 3u); // steps 0, 40, 80
}

TEST_F(SLPersonTest, RebelsCrossEveryBorder)
{
    // A rebel at Bria, in Arland, walks into Borsk's Dova and then into neutral Esta; each move
    // lands and nothing asks the human.
    SLPerson* rebel = addPerson(kRebel, pos("Bria"));
    rebel->setPos(pos("Dova"));
    EXPECT_EQ(rebel->getPos().x, pos("Dova").x);
    rebel->setPos(pos("Esta"));
    EXPECT_EQ(rebel->getPos().x, pos("Esta").x);
    EXPECT_EQ(getControlBoxCount(), 0);
}

TEST_F(SLPersonTest, AComputerPersonWithSquadsStopsAtAPeacefulBorderAndADiplomatPasses)
{
    // Borsk and Arland keep the relation the map gives them, which this test treats as peace: a
    // Borsk general with squads is held at Dova and its path is cleared.
    SLPerson* general = addPerson(kBorsk, pos("Dova"));
    giveSquads(general, 2);
    general->setPath({ pos("Bria") });
    general->setPos(pos("Bria"));
    EXPECT_EQ(general->getPos().x, pos("Dova").x);
    EXPECT_TRUE(general->getPath().empty()); // stopped

    SLPerson* diplomat = addPerson(kBorsk, pos("Dova"));
    diplomat->setPos(pos("Bria"));
    EXPECT_EQ(diplomat->getPos().x, pos("Dova").x); // no squads, no immunity
    diplomat->setFlag(SLPERSON_DIPLOMATIC_IMMUNITY, true);
    diplomat->setPos(pos("Bria"));
    EXPECT_EQ(diplomat->getPos().x, pos("Bria").x);
}

TEST_F(SLPersonTest, AForeignPersonWalkingOutOfSightLeavesTheHumansSelection)
{
    // Borsk becomes an opponent and the fish is hidden first, so its being visible after the move
    // to Bria can only come from that move.
    setRelation(kArland, kBorsk, rtOpponents);
    CSLSelectHelper* selection = players->getPlayer(kArland)->getSelectHelper();
    SLPerson* general = addPerson(kBorsk, pos("Dova"));
    giveSquads(general, 2);
    ASSERT_NE(general->getFish(), nullptr);
    general->getFish()->setVisible(false);
    selection->selectPerson(general, true);
    // On the human's own land he is seen and stays selected.
    general->setPos(pos("Bria"));
    EXPECT_TRUE(general->getFish()->visible);
    EXPECT_EQ(selection->getSelectedPerson(), general);
    // Back home, far from every person of the human's: out of sight.
    general->setPos(pos("Cora"));
    EXPECT_FALSE(general->getFish()->visible);
    EXPECT_FALSE(general->isSelected());
    EXPECT_TRUE(selection->getSelectedPersons().empty());
    // The human's own persons are never hidden by their steps.
    SLPerson* own = addPerson(kArland, pos("Alba"));
    ASSERT_NE(own->getFish(), nullptr);
    own->setPos(pos("Bria"));
    EXPECT_TRUE(own->getFish()->visible);
}

TEST_F(SLPersonTest, AHumanArmyEnteringNeutralLandIsAskedOnceAndYesResumes)
{
    // The relation change a crossing costs is set to -5 and restored when the SavedCVar goes out
    // of scope.
    testing_support::SavedCVar penalty(cv_ai_slRelationDValueOnCrossing);
    cv_ai_slRelationDValueOnCrossing->setFromString("-5");
    SLPerson* general = addPerson(kArland, pos("Bria"));
    giveSquads(general, 2);
    // The first step into Esta is refused: the general stays at Bria, is marked with
    // SLPERSON_NEUTRAL_CROSSING, and one box of kind 1 carries Lua actions for Yes and No.
    general->setPos(pos("Esta"));
    EXPECT_EQ(general->getPos().x, pos("Bria").x);
    EXPECT_TRUE(general->hasFlag(SLPERSON_NEUTRAL_CROSSING));
    ASSERT_EQ(getControlBoxCount(), 1);
    EXPECT_EQ(getLastControlBox().kind, 1);
    const std::string& actions = getLastControlBox().actions;
    EXPECT_EQ(actions,
        "MsgBox/Yes|sl_add_relation_value_with_all(\"Arland\", -5) set_pause(false)|MsgBox/No|"
        "SLPersMan:get_person(0):stop() set_pause(false)");

    // Yes: the relation changes; the next step crosses, and inside nothing is asked.
    const std::string yes = actions.substr(11, actions.find("|MsgBox/No") - 11);
    // The Yes part is the text between the 11 characters of "MsgBox/Yes|" and "|MsgBox/No";
    // set_pause is defined first because the actions call it.
    ASSERT_EQ(scripts->doString("function set_pause(on) paused = on end\n" + yes), 0);
    EXPECT_FLOAT_EQ(relations->getRelation(kBorsk, kArland)->value, -5.0f);
    general->setPos(pos("Esta"));
    EXPECT_EQ(general->getPos().x, pos("Esta").x);
    EXPECT_FALSE(general->hasFlag(SLPERSON_NEUTRAL_CROSSING));
    // A further step 8 units inside Esta asks nothing: the box count stays at the one from before.
    general->setPos(pos("Esta") + Vector3(8.0f, 0.0f, 0.0f));
    EXPECT_EQ(getControlBoxCount(), 1);

    // No: the person stops and forgets the pending crossing.
    SLPerson* second = addPerson(kArland, pos("Bria"));
    giveSquads(second, 1);
    second->setPos(pos("Esta"));
    // The second person got id 1, so get_person(1) runs the No action's stop on it.
    ASSERT_EQ(scripts->doString("SLPersMan:get_person(1):stop()"), 0);
    EXPECT_FALSE(second->hasFlag(SLPERSON_NEUTRAL_CROSSING));
}

TEST_F(SLPersonTest, AtSeaTheNeutralCrossingIsChargedAtOnce)
{
    SLPerson* general = addPerson(kArland, pos("Bria"));
    giveSquads(general, 1);
    // Once the sea route is started, the step into Esta lands straight away and the human only
    // gets an informing box of kind 0 with the neutral crossing message.
    ASSERT_TRUE(general->getSeaRoute()->startSeaMode(city("Alba"), city("Fira")));
    general->setPos(pos("Esta"));
    EXPECT_EQ(general->getPos().x, pos("Esta").x);
    EXPECT_EQ(getLastControlBox().kind, 0);
    EXPECT_EQ(getLastControlBox().text, u"IDS_MSG_OnNeutralCrossing");
}

TEST_F(SLPersonTest, AnAttackOnANeutralCityCrossesUnasked)
{
    SLPerson* general = addPerson(kArland, pos("Bria"));
    giveSquads(general, 1);
    // A queued SLCheckCityPlayerCmd aimed at Esta and the neutral player makes the move an attack,
    // so it lands with no box.
    general->getActionQueue()->insertCommand(new SLCheckCityPlayerCmd(city("Esta"), kNeutral));
    general->setPos(pos("Esta"));
    EXPECT_EQ(general->getPos().x, pos("Esta").x);
    EXPECT_EQ(getControlBoxCount(), 0);
}

TEST_F(SLPersonTest, AHumanArmyAtAPeacefulBorderIsAskedToDeclareWar)
{
    SLPerson* general = addPerson(kArland, pos("Bria"));
    giveSquads(general, 1);
    // Dova is Borsk's: the step is refused and the box offers Lua that declares war on Borsk.
    general->setPos(pos("Dova"));
    EXPECT_EQ(general->getPos().x, pos("Bria").x);
    EXPECT_NE(getLastControlBox().actions.find(":declare_war(\"Borsk\")"), std::string::npos);
    SLMessageManager& store = testing_support::messageStore();
    const size_t newsBefore = store.getMessages().size();
    // The declaration makes both directions opponents and posts one news message whose key starts
    // with IDS_MSG_OnWarDeclaration_ (rfind at 0 tests a prefix); then the step into Dova lands.
    ASSERT_EQ(
        scripts->doString("function set_pause(on) end SLPersMan:get_person(0):declare_war(\"Borsk\")"), 0);
    EXPECT_EQ(relations->getRelation(kArland, kBorsk)->type, rtOpponents);
    EXPECT_EQ(relations->getRelation(kBorsk, kArland)->type, rtOpponents);
    ASSERT_EQ(store.getMessages().size(), newsBefore + 1) << "the declaration comes with its news";
    EXPECT_EQ(store.getMessages().back()->getKey().rfind("IDS_MSG_OnWarDeclaration_", 0), 0u);
    general->setPos(pos("Dova"));
    EXPECT_EQ(general->getPos().x, pos("Dova").x);
}

TEST_F(SLPersonTest, PathQueriesLeaveThePassabilityAsTheyFoundIt)
{
    SLPerson* walker = addPerson(kBorsk, pos("Dova"));
    // isReset holds when every player entry in the passability map is passable with no extra cost.
    const auto isReset = [&] {
        for (const SLPlayerPassability& entry : map->getPassabilityMap()->getPlayersPassability()) {
            if (!entry.passable || entry.extraCost != 0) {
                return false;
            }
        }
        return true;
    };
    // setAccessibleTerritories is expected to leave marks; after a manual reset each of the four
    // path queries must leave the map as reset as it found it.
    EXPECT_TRUE(walker->setAccessibleTerritories());
    EXPECT_FALSE(isReset());
    map->getPassabilityMap()->resetPlayersPassability();
    walker->hasFastPath(pos("Dova"), pos("Cora"), SLFastPathFinder::LandOnly);
    EXPECT_TRUE(isReset());
    walker->getPathLength(pos("Cora"));
    EXPECT_TRUE(isReset());
    walker->findPath(pos("Cora"), true);
    EXPECT_TRUE(isReset());
    walker->findRouteToCity(city("Cora"));
    EXPECT_TRUE(isReset());
}

TEST_F(SLPersonTest, NoSeaOrdersForAnAllLandRoute)
{
    SLPerson* general = addPerson(kArland, pos("Alba"));
    giveSquads(general, 1);
    // Alba and Bria share land, so no sea orders are made and false comes back; Fira lies on an
    // island, so the voyage is queued.
    EXPECT_FALSE(general->moveToCityBySea(city("Bria")));
    EXPECT_TRUE(general->getActionQueue()->isEmpty());
    EXPECT_TRUE(general->moveToCityBySea(city("Fira")));
    EXPECT_FALSE(general->getActionQueue()->isEmpty());
}

TEST_F(SLPersonTest, CitiesAtTheRadiusAreInsideAndHooksFireOnce)
{
    // The two Lua hooks record the profession named on each entry into and exit from a radius, so
    // the test can count how often each fired.
    ASSERT_EQ(scripts->doString("entries, leavings = {}, {}\n"
                                "function sl_skills_on_city_entry_in_radius(p, c, prof)\n"
                                "  table.insert(entries, prof) end\n"
                                "function sl_skills_on_city_going_out_from_radius(p, c, prof)\n"
                                "  table.insert(leavings, prof) end"),
        0);
    SLPerson* leader = addPerson(kArland, pos("Alba"));
    leader->getAbilities()->addProfession("Leader");
    const SLProfession* profession = leader->getAbilities()->getProfession("Leader");
    ASSERT_NE(profession, nullptr);
    EXPECT_FLOAT_EQ(profession->radius, 50.0f);
    // A town exactly 50 east of where the person will stand.
    leader->setPos(pos("Alba") + Vector3(0.0f, 0.0f, -60.0f));
    const Vector3 at = leader->getPos();
    SLCity* town = map->getCityManager()->addCity("Town", kArland, at + Vector3(50.0f, 0.0f, 0.0f));
    ASSERT_NE(town, nullptr);
    ASSERT_FLOAT_EQ((town->getFishPos() - at).length(), 50.0f);
    // Standing on the same spot twice: the town at exactly the radius counts as inside, and the
    // entry hook fires only for the first step.
    leader->setPos(at);
    leader->setPos(at);
    EXPECT_TRUE(leader->isCityInRadius(town, "Leader"));
    EXPECT_EQ(scripts->doString("assert(#entries == 1 and entries[1] == 'Leader')"), 0);
    // One unit along -x puts the town 51 away, outside the radius, and the leaving hook fires
    // once.
    leader->setPos(at - Vector3(1.0f, 0.0f, 0.0f));
    EXPECT_FALSE(leader->isCityInRadius(town, "Leader"));
    EXPECT_EQ(scripts->doString("assert(#leavings == 1)"), 0);
}

TEST_F(SLPersonTest, AnArmyRadiusIsTruncated)
{
    SLPerson* general = addPerson(kArland, pos("Alba"));
    EXPECT_EQ(general->getMaxArmyRadius(), -1);
    general->getAbilities()->addProfession("Leader"); // no army profession
    EXPECT_EQ(general->getMaxArmyRadius(), -1);
    general->getAbilities()->addProfession("General");
    ASSERT_NE(general->getArmy(), nullptr); // an army profession brings an army
    general->getFactors()->addValue(0, 0.258f); // 50 x 1.258 = 62.9
    general->getAbilities()->updateProfessionRadius("General");
    std::string name;
    // 62.9 is truncated, not rounded, so 62, and the out-parameter names the profession the radius
    // came from.
    EXPECT_EQ(general->getMaxArmyRadius(&name), 62);
    EXPECT_EQ(name, "General");
}

TEST_F(SLPersonTest, AVoyageSailsAtTheNationsSeaSpeedAndLands)
{
    SLPerson* general = addPerson(kArland, pos("Alba"));
    giveSquads(general, 1);
    players->getPlayer(kArland)->getFactors()->addValue(ftPersonSeaModeSpeed, 2.0f); // 1 + 2
    SLPersonSeaRoute* route = general->getSeaRoute();
    ASSERT_TRUE(route->startSeaMode(city("Alba"), city("Fira")));
    EXPECT_TRUE(route->getRoutePoints()->isShown());
    EXPECT_EQ(route->getRoutePoints()->getTexture(), "st_path_point_blue.tga");
    // The route begins at the port itself: that point goes without a move.
    route->update();
    EXPECT_EQ(route->getSeaPosition().x, pos("Alba").x);
    const Vector3 start = route->getSeaPosition();
    // The second update is the first real move; its horizontal length is 3, matching the sea speed
    // set above.
    route->update();
    const Vector3 step = route->getSeaPosition() - start;
    EXPECT_NEAR(std::sqrt(step.x * step.x + step.z * step.z), 3.0f, 1e-3f);
    // Up to 2000 updates end the voyage; the person then stands in Fira's zone and the route
    // points are hidden.
    for (int i = 0; i < 2000 && route->isActive(); ++i) {
        route->update();
    }
    EXPECT_FALSE(route->isActive());
    EXPECT_EQ(general->getZoneCity(), city("Fira"));
    EXPECT_FALSE(route->getRoutePoints()->isShown());

    // A negative speed factor holds the ship where it is.
    general->speedFactor = -1.0f;
    // With speedFactor at -1, two updates leave the position at Fira's port and the route still
    // active.
    ASSERT_TRUE(route->startSeaMode(city("Fira"), city("Alba")));
    route->update();
    route->update();
    EXPECT_EQ(route->getSeaPosition().x, pos("Fira").x);
    EXPECT_TRUE(route->isActive());
}

TEST_F(SLPersonTest, AHostileNavalBaseSinksThreeOfTenSquads)
{
    SLPerson* general = addPerson(kArland, pos("Fira"));
    SLArmy* army = giveSquads(general, 10);
    // Cora, a Borsk port with no alliance, sinks 30%: 10 squads lose int(3.0) = 3 and an informing
    // box of kind 0 follows.
    general->getSeaRoute()->takeNavalBaseLosses(city("Cora"));
    EXPECT_EQ(army->getCount(), 7);
    EXPECT_EQ(getLastControlBox().kind, 0);
    SLPerson* small = addPerson(kArland, pos("Fira"));
    SLArmy* three = giveSquads(small, 3);
    small->getSeaRoute()->takeNavalBaseLosses(city("Cora"));
    EXPECT_EQ(three->getCount(), 3); // int(0.9) = 0

    // A landing in an allied naval base costs nothing.
    city("Cora")->getBuildings()->completeBuilding("NavalBase", false);
    setRelation(kArland, kBorsk, rtAllies);
    // The landing at Cora, now with a naval base and an ally, keeps all 7 squads after the voyage
    // runs out.
    ASSERT_TRUE(general->getSeaRoute()->startSeaMode(city("Fira"), city("Cora")));
    for (int i = 0; i < 2000 && general->isAtSea(); ++i) {
        general->getSeaRoute()->update();
    }
    EXPECT_FALSE(general->isAtSea());
    EXPECT_EQ(army->getCount(), 7);
}

TEST_F(SLPersonTest, AComputerPersonInEnemyLandGoesHomeUnlessAWarTaskHoldsIt)
{
    setRelation(kArland, kBorsk, rtOpponents);
    // As the crow flies: the city graph is the level's.
    SLPlayer::setPathLengthFunction([](const Vector3& from, const Vector3& to, float& length) {
        length = (to - from).length();
        return true;
    });
    SLPerson* general = addPerson(kBorsk, pos("Bria"));
    giveSquads(general, 1);
    // A ttFort task on Bria keeps the general in place: goToHome queues nothing.
    SLWarAITask task(ttFort, "Bria", nullptr);
    general->setTaskAI(&task);
    general->goToHome();
    EXPECT_TRUE(general->getActionQueue()->isEmpty());

    general->setTaskAI(nullptr);
    general->goToHome();
    EXPECT_FALSE(general->getActionQueue()->isEmpty());
    SLPlayer::setPathLengthFunction(nullptr);
}

} // namespace person_test
