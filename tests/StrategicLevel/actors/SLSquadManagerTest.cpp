// The squad manager over the fixture types: loading, lookups, who may build
// what and where, prices, production time and the saved costs.
#include "SquadsTestSupport.h"

#include "StrategicLevel/actors/SLFactors.h"
#include "StrategicLevel/construction/SLCityBuildings.h"
#include "StrategicLevel/construction/SLScience.h"
#include "foundation/cvars/CVarCatalogue.h"

#include <gtest/gtest.h>

namespace squads_test {
namespace {

// Every test starts from the fixture's loaded squad manager, with France as the human nation and
// the easy difficulty.
class SLSquadManagerTest : public SquadsTest { };

} // namespace

TEST_F(SLSquadManagerTest, LoadsEveryTypeWithItsClassAndTheTemplatesInNameOrder)
{
    // The fixture defines ten squad types in all, and the construction templates are expected
    // sorted by name rather than in table order.
    EXPECT_EQ(squads->getTypesCount(), 10);
    EXPECT_EQ(
        squads->getConstructionTemplates(), (std::vector<std::string> { "artillery", "soldier", "tank" }));
    // 1.2 is the unit cost coefficient for the easy difficulty that the fixture's manager was
    // built with.
    EXPECT_FLOAT_EQ(squads->getUnitCostCoef(), 1.2f);
    // The class list comes back as a pointer, so it is null-checked before being dereferenced; its
    // names span all nations and are expected in name order.
    const std::vector<std::string>* soldiers = squads->findClassTypeNames("soldier");
    ASSERT_NE(soldiers, nullptr);
    EXPECT_EQ(*soldiers,
        (std::vector<std::string> {
            "Balloon_France", "Guard_France", "Infantry_France", "Infantry_Germany", "Militia_Russia" }));
    EXPECT_EQ(squads->getClassOfType("Bomber_Heavy_France"), "air_bomber");
    // An unknown type yields an empty class name rather than an error.
    EXPECT_EQ(squads->getClassOfType("Nothing"), "");
    std::vector<std::string> french;
    // Filters the class by nation into the caller's vector: three of the five soldier types are
    // French.
    squads->getClassTypeNamesOfNation("soldier", "France", french);
    EXPECT_EQ(french, (std::vector<std::string> { "Balloon_France", "Guard_France", "Infantry_France" }));
    std::vector<SLSquadParams*> all;
    // getAllTypes fills the vector and returns the count; asking for Germany returns 1, since the
    // fixture has a single German type.
    EXPECT_EQ(squads->getAllTypes(all), 10);
    EXPECT_EQ(squads->getTypesOfNation(all, "Germany"), 1);
}

TEST_F(SLSquadManagerTest, ATypeReadsTheTableWithItsDefaults)
{
    const SLSquadParams* infantry = squads->getSquadParams("Infantry_France");
    ASSERT_NE(infantry, nullptr);
    EXPECT_EQ(infantry->BaseName, "Infantry");
    // IconName and DisplayName both equal the type name here, and CostFactor is 1 until a test or
    // a restore changes it.
    EXPECT_EQ(infantry->IconName, "Infantry_France");
    EXPECT_EQ(infantry->SquadIndustryCost, 120);
    EXPECT_EQ(infantry->SquadScienceCost, 24);
    EXPECT_EQ(infantry->SquadPopulationCost, 1200);
    EXPECT_FLOAT_EQ(infantry->CostFactor, 1.0f);
    EXPECT_EQ(infantry->getExperienceCost(), 3);
    EXPECT_EQ(infantry->getTableTypeAttribute(), "infantry");
    // DisplayName is copied element by element into a std::string so it can be compared with a
    // plain literal.
    EXPECT_EQ(std::string(infantry->DisplayName.begin(), infantry->DisplayName.end()), "Infantry_France");

    // No "SquadSize": -1, totals of -1 squads, and no units.
    const SLSquadParams* militia = squads->getSquadParams("Militia_Russia");
    ASSERT_NE(militia, nullptr);
    EXPECT_EQ(militia->SquadSize, -1);
    // Totals scale by SquadSize, so with -1 they turn negative; compare Tank_France below, where
    // 150 per unit over two units gives 300.
    EXPECT_EQ(militia->SquadIndustryCost, -3);
    EXPECT_EQ(militia->BaseName, "Militia");
    // makeSquad fills up to SquadSize, and with -1 there is nothing to fill, so the squad stays
    // empty.
    std::unique_ptr<SLSquad> squad = makeSquad("Militia_Russia");
    ASSERT_TRUE(squad);
    EXPECT_EQ(squad->getUnitsCount(), 0);
    // Unknown types give null from both the lookup and the factory.
    EXPECT_EQ(squads->getSquadParams("Nothing"), nullptr);
    EXPECT_EQ(squads->createSquad("Nothing"), nullptr);
}

TEST_F(SLSquadManagerTest, SquadIdsRunFromZeroAfterEveryLoad)
{
    // The squads are released before the reload, since squads refer to types that the manager
    // owns.
    std::unique_ptr<SLSquad> first(squads->createSquad("Infantry_France"));
    std::unique_ptr<SLSquad> second(squads->createSquad("Tank_France"));
    EXPECT_EQ(first->getId(), 0);
    EXPECT_EQ(second->getId(), 1);
    first.reset();
    second.reset();
    // Reloading the types also restarts the id counter, so the next squad gets 0 again.
    squads->loadSquadTypes();
    std::unique_ptr<SLSquad> again(squads->createSquad("Infantry_France"));
    EXPECT_EQ(again->getId(), 0);
}

TEST_F(SLSquadManagerTest, CostsScaleByTheNationFactorAndTheHumanDifficulty)
{
    // Both nations get +0.25 on the squad cost factor, a multiplier of 1.25.
    for (int32_t id : { kFrance, kGermany }) {
        players->getPlayerAt(id)->getFactors()->addValue(ftSquadsCost, 0.25f);
    }
    SLSquadParams* french = squads->getSquadParams("Infantry_France");
    SLSquadParams* german = squads->getSquadParams("Infantry_Germany");
    french->CostFactor = 1.5f;
    german->CostFactor = 1.5f;
    // German: 120 × 1.5 × 1.25 = 225. France, as the human nation, also takes the 1.2 difficulty
    // coefficient: 225 × 1.2 = 270.
    EXPECT_EQ(players->getPlayerAt(kGermany)->getSquadIndustryCost(german), 225);
    EXPECT_EQ(players->getPlayerAt(kFrance)->getSquadIndustryCost(french), 270);
    // 24 * 1.5 = 36, times 1.25 (and 1.2 for the human nation).
    EXPECT_EQ(players->getPlayerAt(kGermany)->getSquadScienceCost(german), 45);
    EXPECT_EQ(players->getPlayerAt(kFrance)->getSquadScienceCost(french), 54);
    // Population cost is a float: 1.25 × 1200 × 1.5 × 0.001 = 2.25, with no difficulty factor for
    // the computer nation Germany.
    EXPECT_FLOAT_EQ(
        players->getPlayerAt(kGermany)->getSquadPopulationCost(german), 1.25f * 1200 * 1.5f * 0.001f);

    std::vector<std::pair<int32_t, std::string>> byCost;
    // Fills (cost for this player, type name) pairs for the class, cheapest first; France has two
    // bombers and the heavy one is expected first.
    squads->getTypesByCost("air_bomber", players->getPlayerAt(kFrance), byCost);
    ASSERT_EQ(byCost.size(), 2u);
    EXPECT_EQ(byCost[0].second, "Bomber_Heavy_France");
    EXPECT_LE(byCost[0].first, byCost[1].first);
}

TEST_F(SLSquadManagerTest, AMissingDifficultyCoefficientIsOne)
{
    // The fixture has no coefficient for the hard difficulty, so the default of 1 is expected even
    // before any load.
    squads.reset();
    squads = std::make_unique<SLSquadManager>(gameParams, "OptionsDifficulty_Hard");
    EXPECT_FLOAT_EQ(squads->getUnitCostCoef(), 1.0f);
    squads.reset();
    // With no game parameters at all, loading yields no templates and no types rather than
    // failing.
    squads = std::make_unique<SLSquadManager>(Attr::nullAttribute(), "OptionsDifficulty_Easy");
    squads->loadSquadTypes();
    EXPECT_FLOAT_EQ(squads->getUnitCostCoef(), 1.0f);
    EXPECT_TRUE(squads->getConstructionTemplates().empty());
    EXPECT_EQ(squads->getTypesCount(), 0);
}

TEST_F(SLSquadManagerTest, ProductionTimeFollowsTheCitySpeed)
{
    SLCity* paris = addCity("Paris", kFrance, 0.0f);
    const SLSquadParams* infantry = squads->getSquadParams("Infantry_France");
    // Doubling the city's production speed from 50 to 100 cuts the infantry's time from 30 to 20.
    paris->getFactors()->production_speed = 50.0f;
    EXPECT_EQ(squads->getProductionTime(infantry, paris), 30);
    paris->getFactors()->production_speed = 100.0f;
    EXPECT_EQ(squads->getProductionTime(infantry, paris), 20);
    // The nation's +0.5 production time factor lengthens it: 20 × 1.5 = 30.
    players->getPlayerAt(kFrance)->getFactors()->addValue(ftSquadsProdTime, 0.5f);
    EXPECT_EQ(squads->getProductionTime(infantry, paris), 30);
    // Defines the script hook consulted per city, where doString returning 0 means success; its
    // -0.25 adds to the nation's factor: 20 × (1 + 0.5 − 0.25) = 25.
    ASSERT_EQ(
        scripts->doString("function sl_special_political_get_production_time_dfactor(city) return -0.25 end"),
        0);
    EXPECT_EQ(squads->getProductionTime(infantry, paris), 25);
}

TEST_F(SLSquadManagerTest, WhoMayBuildWhat)
{
    // humanByAI sets SLPM_MY_PLAYER_AI, marking the human nation as played by the computer.
    struct Case {
        const char* type;
        int32_t player;
        bool humanByAI;
        bool expected;
    };
    const Case cases[] = {
        { "Infantry_France", kFrance, false, true },
        { "Infantry_France", -1, false, true }, // -1 is the human nation
        { "Infantry_France", kGermany, false, false }, // another nation's type
        { "Infantry_Germany", kGermany, false, true },
        { "Nothing", kFrance, false, false },
        // Held back from the computer, not from the player.
        { "Guard_France", kFrance, false, true },
        { "Guard_France", kFrance, true, true },
        // "ConstructionDisabled": the player in normal play only; without
        // science no one else holds the technology.
        { "Tank_France", kFrance, false, true },
        { "Tank_France", kFrance, true, false },
    };
    // The flag is set for each case and cleared after the loop, so the checks that follow see
    // normal play.
    for (const Case& c : cases) {
        players->setFlag(SLPM_MY_PLAYER_AI, c.humanByAI);
        EXPECT_EQ(squads->canPlayerBuild(c.player, c.type), c.expected) << c.type << " for " << c.player;
    }
    players->setFlag(SLPM_MY_PLAYER_AI, false);
    // A computer-run France may not build its guard.
    ASSERT_TRUE(players->setMyPlayerId(kGermany));
    EXPECT_FALSE(squads->canPlayerBuild(kFrance, "Guard_France"));
    EXPECT_TRUE(squads->canPlayerBuild(kFrance, "Infantry_France"));
}

TEST_F(SLSquadManagerTest, ACityNeedsTheTypesBuilding)
{
    SLCity* paris = addCity("Paris", kFrance, 0.0f);
    const SLSquadParams* artillery = squads->getSquadParams("Artillery_France");
    // Artillery needs a Foundry in the city: completing one makes it buildable, and a null city
    // answers false.
    EXPECT_FALSE(squads->canConstructInCity(paris, artillery));
    paris->getBuildings()->completeBuilding("Foundry", false);
    EXPECT_TRUE(squads->canConstructInCity(paris, artillery));
    EXPECT_FALSE(squads->canConstructInCity(nullptr, artillery));
}

TEST_F(SLSquadManagerTest, ChooseTypeNeverPicksABalloon)
{
    // Without the stage rule the first of the class in name order.
    EXPECT_EQ(squads->chooseType("soldier", "France", false)->name, "Balloon_France");
    // With it, a nation without science reaches no stage at all.
    EXPECT_EQ(squads->chooseType("soldier", "France", true), nullptr);
    // createSquadOfSLType goes through the same stage rule, so it also returns null here.
    EXPECT_EQ(squads->createSquadOfSLType("soldier", "France"), nullptr);
}

TEST_F(SLSquadManagerTest, TheStageRuleTakesTheOldestTypeTheNationsScienceHasReached)
{
    // France's science is changed directly; LastAge holds the last age reached, and -1 means none.
    SLScience* science = players->getPlayer(kFrance)->getScience();
    ASSERT_NE(science, nullptr);
    // The cvar's current value is kept so it can be put back after the table.
    const int32_t ages = cv_ai_slScienceAgesAmount->intValue();
    struct Case {
        const char* slType;
        int32_t lastAge;
        int32_t agesAmount;
        const char* expected; // empty: none
    };
    const Case cases[] = {
        { "soldier", -1, 4, "" },
        { "soldier", 0, 4, "Infantry_France" },
        // Stage 1 reached: the stage-0 infantry still comes first, never the balloon.
        { "soldier", 3, 4, "Infantry_France" },
        { "tank", 1, 4, "" },
        { "tank", 2, 4, "Tank_France" },
        // The number of ages caps the reached one.
        { "tank", 3, 1, "" },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(std::string(test.slType) + " at age " + std::to_string(test.lastAge));
        // Each case sets both the reached age and the number of ages before asking for France's
        // type with the stage rule on.
        science->LastAge = test.lastAge;
        cv_ai_slScienceAgesAmount->setInt(test.agesAmount);
        const SLSquadParams* chosen = squads->chooseType(test.slType, "France", true);
        // A null result becomes an empty string so it can compare against the case's empty
        // expectation.
        EXPECT_EQ(chosen != nullptr ? chosen->name : std::string(), test.expected);
    }
    // The number of ages is restored; from here on France has reached no age while Germany has
    // reached age 4.
    cv_ai_slScienceAgesAmount->setInt(ages);
    // Another nation's science does not count for France's types.
    science->LastAge = -1;
    players->getPlayer(kGermany)->getScience()->LastAge = 4;
    EXPECT_EQ(squads->chooseType("soldier", "France", true), nullptr);
    // This ASSERT guards the dereference on the next line against null.
    ASSERT_NE(squads->chooseType("soldier", "Germany", true), nullptr);
    EXPECT_EQ(squads->chooseType("soldier", "Germany", true)->name, "Infantry_Germany");
}

TEST_F(SLSquadManagerTest, SavedCostsComeBackOnFreshTypes)
{
    // Two types are changed in memory so that store writes values different from the table.
    squads->getSquadParams("Infantry_France")->CostFactor = 1.75f;
    squads->getSquadParams("Tank_France")->IndustryCost = 150;
    Attr::AttributeHandle module = Attr::createAttribute("StrategLevelModule", Attr::TYPE_OBJECT);
    ASSERT_TRUE(squads->store(module));
    // A cost saved for a type that no longer exists is ignored.
    Attr::AttributeHandle gone
        = Attr::createChild(Attr::findChild(module, "SLSquadParams"), Attr::TYPE_OBJECT, "Zeppelin_Germany");
    Attr::createChild(gone, Attr::TYPE_INTEGER, "IndustryCost");

    // Reloading resets the types to the table, so CostFactor is back to 1 before the restore.
    squads->loadSquadTypes();
    EXPECT_FLOAT_EQ(squads->getSquadParams("Infantry_France")->CostFactor, 1.0f);
    ASSERT_TRUE(squads->restore(module));
    EXPECT_FLOAT_EQ(squads->getSquadParams("Infantry_France")->CostFactor, 1.75f);
    // The restored per-unit 150 over the tank's two units gives the squad total of 300.
    EXPECT_EQ(squads->getSquadParams("Tank_France")->SquadIndustryCost, 300);
    // The saved entry for the unknown Zeppelin_Germany adds no type, so the count stays at ten.
    EXPECT_EQ(squads->getTypesCount(), 10);

    Attr::AttributeHandle empty = Attr::createAttribute("StrategLevelModule", Attr::TYPE_OBJECT);
    // A module without the SLSquadParams child makes restore return false and leaves the current
    // values as they are.
    EXPECT_FALSE(squads->restore(empty));
    EXPECT_FLOAT_EQ(squads->getSquadParams("Infantry_France")->CostFactor, 1.75f);
}

} // namespace squads_test
