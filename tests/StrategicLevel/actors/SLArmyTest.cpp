// Armies: their three lists, room and limits, daily upkeep, and their
// strength, condition and battle bookkeeping.
#include "SquadsTestSupport.h"

#include "StrategicLevel/cities/SLFortification.h"

#include <gtest/gtest.h>

namespace squads_test {
namespace {

// Fixture that hands out armies of French infantry, built one squad at a time.
class SLArmyTest : public SquadsTest {
protected:
    // An army of France (limit 50) with n infantry squads.
    std::unique_ptr<SLArmy> infantryArmy(int32_t n, int32_t playerId = kFrance)
    {
        auto army = std::make_unique<SLArmy>();
        army->setPlayer(playerId);
        for (int32_t i = 0; i < n; ++i) {
            // The EXPECT inside the loop reports at once when a squad cannot be added, for example
            // once n passes the room.
            EXPECT_NE(army->addNewSquad("Infantry_France"), nullptr);
        }
        return army;
    }
};

} // namespace

TEST_F(SLArmyTest, PlanesGoToTheirOwnList)
{
    SLArmy army;
    // A new army's uniq starts with 'u' and has more after it. With no owner, its owner kind is
    // kOwnerNone.
    EXPECT_TRUE(army.getUniq().size() > 1 && army.getUniq()[0] == 'u');
    EXPECT_EQ(army.getOwnerKind(), SLArmy::kOwnerNone);
    SLSquad* bomber = army.addNewSquad("Bomber_France");
    ASSERT_NE(bomber, nullptr);
    EXPECT_EQ(bomber->getArmy(), &army);
    // A Bomber_France squad has 3 units.
    EXPECT_EQ(bomber->getUnitsCount(), 3);
    const SLArmySquads& lists = army.getSquadLists();
    EXPECT_EQ(lists.getListCount(SLArmySquads::kAll), 1);
    EXPECT_EQ(lists.getListCount(SLArmySquads::kGround), 0);
    // The plane is in kAll and kPlane but not kGround, so hasGroundSquads stays false until the
    // tank arrives.
    EXPECT_EQ(lists.getListCount(SLArmySquads::kPlane), 1);
    EXPECT_FALSE(army.hasGroundSquads());
    SLSquad* tank = army.addNewSquad("Tank_France");
    EXPECT_TRUE(army.hasGroundSquads());
    // kAll keeps the order of adding: bomber, then tank.
    EXPECT_EQ(lists.getList(SLArmySquads::kAll), (std::vector<SLSquad*> { bomber, tank }));
    EXPECT_EQ(lists.getList(SLArmySquads::kGround), (std::vector<SLSquad*> { tank }));
    // A squad already in the army and a null squad are both refused, and the count stays at 2.
    EXPECT_FALSE(army.addSquad(tank));
    EXPECT_FALSE(army.addSquad(nullptr));
    EXPECT_EQ(army.getCount(), 2);
    // An unknown type name gives no squad.
    EXPECT_EQ(army.addNewSquad("Nothing"), nullptr);
}

TEST_F(SLArmyTest, RoomIsTheLimitButNeverAboveFifty)
{
    SLArmy army;
    army.SquadsLimit = 80;
    // The limit of 80 is capped at 50, so 60 asked for become 50, and addSquads still reports
    // success.
    EXPECT_TRUE(army.addSquads("Infantry_France|60"));
    EXPECT_EQ(army.getCount(), 50);
    EXPECT_FALSE(army.canAddSquads(1));
    EXPECT_EQ(army.addNewSquad("Infantry_France"), nullptr);
    // With the count at the cap, the daily update sheds nothing.
    army.dailyUpdate();
    EXPECT_EQ(army.getCount(), 50);

    army.SquadsLimit = 10;
    army.removeAllSquads();
    // With a limit of 10, asking for 14 gives 10.
    EXPECT_TRUE(army.addSquads("Infantry_France|14"));
    EXPECT_EQ(army.getCount(), 10);
}

TEST_F(SLArmyTest, ALoweredLimitShedsRandomSquadsTheNextDay)
{
    std::unique_ptr<SLArmy> army = infantryArmy(14);
    // Lowering the limit below the count removes nothing until dailyUpdate runs.
    army->SquadsLimit = 10;
    army->dailyUpdate();
    EXPECT_EQ(army->getCount(), 10);
    for (const SLSquad* squad : army->getSquads()) {
        // The 10 squads left still point at this army.
        EXPECT_EQ(squad->getArmy(), army.get());
    }
}

TEST_F(SLArmyTest, TheNationSetsTheLimit)
{
    SLArmy army;
    // A nation limit of 70 is capped to 50 on the army, while Russia's 30 is taken as is.
    players->getPlayerAt(kGermany)->ArmySquadsLimit = 70;
    army.setPlayer(kGermany);
    EXPECT_EQ(army.SquadsLimit, 50);
    players->getPlayerAt(kRussia)->ArmySquadsLimit = 30;
    army.setPlayer(kRussia);
    EXPECT_EQ(army.SquadsLimit, 30);
    // setPlayer(9) stores the id, but SquadsLimit keeps the 30 set before.
    army.setPlayer(9);
    EXPECT_EQ(army.getPlayerId(), 9);
    EXPECT_EQ(army.SquadsLimit, 30);
}

TEST_F(SLArmyTest, AddSquadsReadsTypesAndCounts)
{
    struct Case {
        const char* text;
        bool result;
        int32_t squads;
    };
    // The rows cover several cases. An empty text and counts of 0 or below succeed with no squads.
    // An unknown type makes the result false while the other tokens still load. Counts past the
    // int32 range end at the 50-squad cap. The last rows test odd bars and spacing.
    const Case cases[] = {
        { "", true, 0 },
        { "Infantry_France|3 Tank_France", true, 4 },
        { "Infantry_France|0", true, 0 },
        { "Infantry_France|-2", true, 0 },
        { "Nothing|2 Tank_France", false, 1 },
        { "Nothing|2000000000 | Tank_France|99999999999", false, 50 },
        { "Tank_France|2|9", true, 1 },
        { "  Tank_France   Tank_France|x ", true, 1 },
    };
    for (const Case& c : cases) {
        SLArmy army;
        EXPECT_EQ(army.addSquads(c.text), c.result) << c.text;
        EXPECT_EQ(army.getCount(), c.squads) << c.text;
    }
}

TEST_F(SLArmyTest, SizeClassesChangeAtSixteenAndThirtyOne)
{
    const std::pair<int32_t, int32_t> cases[]
        = { { 0, 0 }, { 1, 1 }, { 15, 1 }, { 16, 2 }, { 30, 2 }, { 31, 3 } };
    for (const auto& [count, sizeClass] : cases) {
        EXPECT_EQ(infantryArmy(count)->getSizeClass(), sizeClass) << count;
    }
}

TEST_F(SLArmyTest, ACopyOfTheListsSharesTheSquads)
{
    std::unique_ptr<SLArmy> army = infantryArmy(2);
    army->addNewSquad("Scout_France");
    {
        // The copy holds the same squad pointers but has no owner.
        SLArmySquads copy(army->getSquadLists());
        EXPECT_EQ(copy.getOwner(), nullptr);
        for (int32_t kind = 0; kind < 3; ++kind) {
            EXPECT_EQ(copy.getList(kind), army->getSquadLists().getList(kind));
        }
        // Appending the army's own lists puts each squad in twice: 6 in all, 2 of them planes.
        copy.append(army->getSquadLists());
        EXPECT_EQ(copy.getCount(), 6);
        EXPECT_EQ(copy.getListCount(SLArmySquads::kPlane), 2);
        // The duplicated squads all belong to one army, which is counted once.
        EXPECT_EQ(copy.collectOwnerArmies(nullptr), 1);
    }
    // Destroying the copy at the end of the block leaves all three squads in the army and still
    // owned by it.
    EXPECT_EQ(army->getCount(), 3);
    for (const SLSquad* squad : army->getSquads()) {
        EXPECT_EQ(squad->getArmy(), army.get());
    }
}

TEST_F(SLArmyTest, UpkeepHealsTheSquads)
{
    std::unique_ptr<SLArmy> army = infantryArmy(1);
    SLSquad* squad = army->getSquads()[0];
    squad->getUnits()[0]->Health = 0.5f;
    squad->removeDeadUnits();
    army->dailyUpdate();
    // One day's upkeep raised this unit's health from 0.5 to 0.55.
    EXPECT_FLOAT_EQ(squad->getUnits()[0]->Health, 0.55f);
}

TEST_F(SLArmyTest, CostCountsUnitsAtTheirPerUnitCosts)
{
    SLSquadParams* guard = squads->getSquadParams("Guard_France");
    guard->IndustryCost = 5;
    guard->ScienceCost = 3;
    guard->PopulationCost = 100;
    guard->CostFactor = 1.5f;
    SLArmy army;
    army.addNewSquad("Guard_France");
    float cost = 0.0f;
    // The count is returned and the cost is written through the pointer. Passing nullptr still
    // gives the count.
    EXPECT_EQ(army.getSquadLists().getCountAndCost(&cost), 1);
    EXPECT_FLOAT_EQ(cost, 111.5f);
    EXPECT_EQ(army.getSquadLists().getCountAndCost(nullptr), 1);
}

TEST_F(SLArmyTest, MisinformationShowsOnlyToNonAllies)
{
    std::unique_ptr<SLArmy> army = infantryArmy(20);
    army->MisinformationFactor = 0.5f;
    float trueCost = 0.0f;
    army->getSquadLists().getCountAndCost(&trueCost);
    struct Case {
        int32_t viewer;
        int32_t count;
        float cost;
    };
    const Case cases[] = {
        { kFrance, 20, trueCost }, { kRussia, 20, trueCost }, { kGermany, 10, trueCost * 0.5f },
        { 7, 20, trueCost }, // no relation at all
    };
    for (const Case& c : cases) {
        float cost = 0.0f;
        EXPECT_EQ(army->getApparentCountAndCost(c.viewer, &cost), c.count) << c.viewer;
        EXPECT_FLOAT_EQ(cost, c.cost) << c.viewer;
    }
}

TEST_F(SLArmyTest, ExperienceIsSharedAmongTheLiving)
{
    SLArmy army;
    army.addNewSquad("Tank_France");
    army.addNewSquad("Tank_France");
    SLSquad* fallen = army.addNewSquad("Tank_France");
    fallen->kill();
    // The two living tanks hold 4 units, so 1.0 is shared as 0.25 each; the dead tank's units get
    // nothing.
    army.shareExperience(1.0f);
    for (const SLSquad* squad : army.getSquads()) {
        for (const auto& unit : squad->getUnits()) {
            EXPECT_FLOAT_EQ(unit->Experience, squad == fallen ? 0.0f : 0.25f);
        }
    }
    army.shareExperience(8.0f);
    // Sharing 8.0 gives each living unit 2.0 more, but experience stops at 1.0.
    EXPECT_FLOAT_EQ(army.getSquads()[0]->getUnits()[0]->Experience, 1.0f);
    // The average is over all 6 units, the dead included: 4 at 1.0 and 2 at 0 give 2/3.
    EXPECT_FLOAT_EQ(army.getAverageExperience(), 2.0f / 3.0f);
    EXPECT_EQ(army.getUnitCount(), 6);

    SLArmy dead;
    dead.addNewSquad("Tank_France")->kill();
    // With no living unit there is no one to share with, and experience stays at 0.
    dead.shareExperience(1.0f);
    EXPECT_FLOAT_EQ(dead.getSquads()[0]->getUnits()[0]->Experience, 0.0f);
    // An empty army reports a morale of 0.
    EXPECT_FLOAT_EQ(SLArmy().getAverageMoral(), 0.0f);
}

TEST_F(SLArmyTest, AfterABattleNoDeadUnitOrEmptySquadIsLeft)
{
    SLArmy army;
    SLSquad* artillery = army.addNewSquad("Artillery_France");
    SLSquad* tank = army.addNewSquad("Tank_France");
    SLSquad* infantry = army.addNewSquad("Infantry_France");
    army.addNewSquad("Bomber_France")->kill();
    artillery->kill();
    tank->getUnits()[0]->Health = 0.0f;
    for (int i = 0; i < 5; ++i) {
        // Health of 0.0005 counts as dead, so these five infantry units count as losses.
        infantry->getUnits()[static_cast<size_t>(i)]->Health = 0.0005f;
    }
    const SLArmySquads& lists = army.getSquadLists();
    // Artillery 4 dead x 5, tank 1 x 0, infantry 5 x 3.
    EXPECT_FLOAT_EQ(lists.getLossesExperience(), 35.0f);
    // The artillery at 4 x 30 x 1.0; the tank still has a living unit.
    EXPECT_FLOAT_EQ(lists.getDestroyedHeavyValue(), 120.0f);
    // Only the tank and the infantry still have a living unit; the killed artillery and bomber do
    // not.
    EXPECT_EQ(lists.getAliveCount(SLArmySquads::kAll), 2);

    army.getSquadLists().removeDeadUnits();
    // Squads with no living unit are dropped, which empties the plane list.
    EXPECT_EQ(army.getSquads(), (std::vector<SLSquad*> { tank, infantry }));
    EXPECT_EQ(lists.getListCount(SLArmySquads::kPlane), 0);
    for (const SLSquad* squad : army.getSquads()) {
        EXPECT_GT(squad->getUnitsCount(), 0);
        for (const auto& unit : squad->getUnits()) {
            EXPECT_GE(unit->Health, 0.001f);
        }
    }
}

TEST_F(SLArmyTest, MoraleAndCountsOverTheArmy)
{
    std::unique_ptr<SLArmy> army = infantryArmy(2);
    army->addNewSquad("Tank_France");
    army->setMoral(0.5f, false);
    army->addMoralPercent(10.0f);
    // addMoralPercent(10) adds ten points to 0.5, giving 0.6, not 10 percent of 0.5.
    EXPECT_FLOAT_EQ(army->getAverageMoral(), 0.6f);
    army->applyAmmoFactor(0.5f);
    EXPECT_FLOAT_EQ(army->getSquads()[2]->getUnits()[1]->Ammo, 0.5f);
    // Only the two infantry squads match the table type "infantry".
    EXPECT_EQ(army->countSquadsOfTableType("infantry"), 2);
    std::map<std::string, int32_t> bySLType { { "soldier", 1 } };
    army->countSquadsBySLType(bySLType);
    // countSquadsBySLType adds to what the map already holds: the given soldier 1 plus the two
    // infantry squads gives 3.
    EXPECT_EQ(bySLType, (std::map<std::string, int32_t> { { "soldier", 3 }, { "tank", 1 } }));
    std::vector<SLSquadUnit*> living;
    // The count returned is the number of living units across the two infantry squads and the
    // tank.
    EXPECT_EQ(army->collectAliveUnits(living), 26);
}

TEST_F(SLArmyTest, OwnersGivePositionAndCoveringFortification)
{
    SLCity* paris = addCity("Paris", kFrance, 5.0f);
    ASSERT_NE(paris->getArmy(), nullptr);
    // A city's garrison takes the city as its owner, and takes its nation and position from the
    // city.
    EXPECT_EQ(paris->getArmy()->getOwnerCity(), paris);
    EXPECT_EQ(paris->getArmy()->getPlayerId(), kFrance);
    EXPECT_FLOAT_EQ(paris->getArmy()->getPosition().x, 5.0f);

    // A fortification built with nullptr and a position makes its own army, which reports that
    // fortification and that position.
    SLFortification fort(nullptr, Vector3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(fort.getArmy()->getOwnerKind(), SLArmy::kOwnerFortification);
    EXPECT_EQ(fort.getArmy()->getFortification(), &fort);
    EXPECT_FLOAT_EQ(fort.getArmy()->getPosition().z, 3.0f);

    // A person's army standing in a city zone of another nation.
    addCity("Berlin", kGermany, 50.0f);
    SLPerson* person = persons->addPerson(kFrance);
    SLArmy* army = person->createArmy();
    EXPECT_EQ(army->getOwnerPerson(), person);
    EXPECT_EQ(army->getPlayerId(), kFrance);
    // Standing in another nation's city zone does not give the army a covering fortification.
    EXPECT_EQ(army->getFortification(), nullptr);
    // An army without an owner sits at the origin.
    EXPECT_FLOAT_EQ(SLArmy().getPosition().length(), 0.0f);
}

} // namespace squads_test
