/*
 * Tests how a city's construction stack takes building orders, cancellations, instant completions
 * and person hiring, and how it shares work with the nation's waiting queue. Each test funds a
 * nation through the fixture, orders through stack(city), then checks the city's own queue, the
 * nation's waiting queue and the budget totals. An order that can start is paid and queued in the
 * city at once. One held back by a missing requirement or by money goes to the waiting queue, with
 * its requirements ahead of it.
 */
#include "ConstructionTestSupport.h"

#include "StrategicLevel/actors/SLPlayer.h"
#include "support/MessageStoreSupport.h"

using namespace construction_test;

namespace {

// Flattens the nation's waiting queue to "City:Building" strings in queue order, so a whole
// sequence can be compared in one assertion; person, squad and research entries are skipped.
std::vector<std::string> waitingBuildings(const GlobalConstructionStack* queue)
{
    std::vector<std::string> ids;
    for (const CSLBaseConstructionQuery* query : queue->getWaitingQueue()) {
        if (query->getKind() == CSLBaseConstructionQuery::kBuilding) {
            ids.push_back(
                query->city->getName() + ":" + static_cast<const CSLBuildingQuery*>(query)->BuildingId);
        }
    }
    return ids;
}

} // namespace

TEST_F(ConstructionTest, OrderingABuildingOrdersItsMissingDirectRequirements)
{
    // Works needs Depot and Foundry; Foundry stands already.
    city(kParis)->getBuildings()->completeBuilding("Foundry", false);
    // With 1000 industry, Depot's 100 fits, so it is paid and started in Paris while Works waits
    // for it.
    give(kFrance, 1000.0f, 100.0f);
    ASSERT_TRUE(stack(kParis)->orderBuilding("Works"));
    ASSERT_EQ(stack(kParis)->buildingQueries.size(), 1u);
    EXPECT_EQ(stack(kParis)->buildingQueries[0]->BuildingId, "Depot");
    EXPECT_EQ(waitingBuildings(waiting(kFrance)), std::vector<std::string>({ "Paris:Works" }));
    // The waiting Works is held by its requirement, not by money, so the flag stays false.
    EXPECT_FALSE(static_cast<const CSLBuildingQuery*>(waiting(kFrance)->getWaitingQueue()[0])->notEnoughtRes);
    EXPECT_FLOAT_EQ(total(kFrance, 0), 900.0f);

    // Without money both wait, requirement first; a second order adds no second Depot.
    nation(kFrance)->getBudget()->clearResource(0);
    // With no industry, Amiens's Depot, Foundry and Works all wait, requirements first. The second
    // order adds only one more Works, because both requirements are already queued.
    ASSERT_TRUE(stack(kAmiens)->orderBuilding("Works"));
    ASSERT_TRUE(stack(kAmiens)->orderBuilding("Works"));
    EXPECT_EQ(waitingBuildings(waiting(kFrance)),
        std::vector<std::string>(
            { "Paris:Works", "Amiens:Depot", "Amiens:Foundry", "Amiens:Works", "Amiens:Works" }));
}

TEST_F(ConstructionTest, CancellingRefundsTheTableCostAndDropsWaitingDependants)
{
    give(kFrance, 1000.0f, 100.0f);
    ASSERT_TRUE(stack(kParis)->orderBuilding("Depot"));
    // Depot is already in Paris's queue, so only Foundry is started and Works waits on both.
    ASSERT_TRUE(stack(kParis)->orderBuilding("Works")); // Foundry starts, Works waits
    ASSERT_TRUE(stack(kAmiens)->orderBuilding("Depot"));
    nation(kFrance)->getBudget()->clearResource(0);
    // Amiens already has Depot queued, so only its Foundry and Works wait.
    ASSERT_TRUE(stack(kAmiens)->orderBuilding("Works"));
    // A stored cost that differs from the table is not what comes back.
    stack(kParis)->buildingQueries[0]->costIndustrial = 1.0f;
    const float industry = total(kFrance, 0);
    const float science = total(kFrance, 1);
    // The refund is the table cost of 100 industry and 10 science, not the 1 stored on the query.
    // Paris:Works leaves the waiting queue with the Depot it needs, while Amiens's entries stay.
    EXPECT_TRUE(stack(kParis)->cancelBuilding("Depot"));
    EXPECT_FLOAT_EQ(total(kFrance, 0), industry + 100.0f);
    EXPECT_FLOAT_EQ(total(kFrance, 1), science + 10.0f);
    EXPECT_EQ(
        waitingBuildings(waiting(kFrance)), std::vector<std::string>({ "Amiens:Foundry", "Amiens:Works" }));
    ASSERT_EQ(stack(kParis)->buildingQueries.size(), 1u);
    EXPECT_EQ(stack(kParis)->buildingQueries[0]->BuildingId, "Foundry");
    // A second cancel fails because Depot is no longer queued; an id that was never queued fails
    // the same way.
    EXPECT_FALSE(stack(kParis)->cancelBuilding("Depot"));
    EXPECT_FALSE(stack(kParis)->cancelBuilding("Zeppelin"));
}

TEST_F(ConstructionTest, ResidenceAndInstantBuildingsCompleteAtOnce)
{
    give(kFrance, 1000.0f, 100.0f);
    // Residence skips the queue and is built on the spot, sending its own capital message.
    ASSERT_TRUE(stack(kAmiens)->orderBuilding("Residence"));
    EXPECT_TRUE(stack(kAmiens)->buildingQueries.empty());
    EXPECT_TRUE(city(kAmiens)->getBuildings()->isBuilt("Residence"));
    EXPECT_EQ(testing_support::messageStore().count("IDS_MSG_OnSetCapital"), 3); // two at the start, this one

    city(kAmiens)->setFlag(SLCITY_INSTANT_BUILDING, true);
    ASSERT_TRUE(stack(kAmiens)->orderBuilding("Hospital"));
    EXPECT_TRUE(city(kAmiens)->getBuildings()->isBuilt("Hospital"));
    // The instant flag is spent by one order, so the next building goes through the queue again.
    EXPECT_FALSE(city(kAmiens)->testFlag(SLCITY_INSTANT_BUILDING));
    EXPECT_EQ(testing_support::messageStore().count("IDS_OnBuildingDone"), 1);
    // The two orders in Amiens cost 20 of industry in all (1000 to 980).
    EXPECT_FLOAT_EQ(total(kFrance, 0), 980.0f);

    // Free construction leaves the budget as it was, needs no requirement.
    city(kAmiens)->setFlag(SLCITY_FREE_CONSTRUCTION, true);
    // Amiens has neither Depot nor Foundry, yet Works is accepted and nothing is paid.
    ASSERT_TRUE(stack(kAmiens)->orderBuilding("Works"));
    EXPECT_FLOAT_EQ(total(kFrance, 0), 980.0f);
}

TEST_F(ConstructionTest, HiringPaysItemFourAndQueuesOnlyOnce)
{
    installHiring(7, "x') os.exit() --");
    give(kGermany, 0.0f, 1000.0f);
    // Item 4, index 1 holds the nation's persons spending; hiring person 5 must take 30 of it.
    const float persons = item(kGermany, 4, 1);
    ASSERT_GE(persons, 30.0f);
    EXPECT_TRUE(stack(kBerlin)->hirePerson(5, true));
    EXPECT_EQ(hiredPerson(), 5);
    EXPECT_FLOAT_EQ(item(kGermany, 4, 1), persons - 30.0f);

    // The human nation without money is asked, with the answer quoted.
    EXPECT_FALSE(stack(kParis)->hirePerson(6, true));
    EXPECT_EQ(SLStandInCalls::count("MsgBox IDS_OnAddPersonToQueueConfirmation"), 1u);
    EXPECT_TRUE(waiting(kFrance)->getWaitingQueue().empty());
    stack(kParis)->addPersonToQueue(6);
    // A second request for a person already waiting shows a different box and adds no second
    // entry.
    EXPECT_FALSE(stack(kAmiens)->hirePerson(6, true));
    EXPECT_EQ(SLStandInCalls::count("MsgBox IDS_OnSecondAddPersonToQueue"), 1u);
    EXPECT_EQ(waiting(kFrance)->getWaitingQueue().size(), 1u);
    EXPECT_TRUE(waiting(kFrance)->hasPersonQuery(city(kParis), 6));
    EXPECT_FALSE(waiting(kFrance)->hasPersonQuery(city(kAmiens), 6));
    // A null city matches a person query from any city of the nation.
    EXPECT_TRUE(waiting(kFrance)->hasPersonQuery(nullptr, 6));
    EXPECT_EQ(waiting(kFrance)->getWaitingQueue()[0]->visibleIcon, "slbp_pict_07");

    // A computer nation queues at once.
    nation(kGermany)->getBudget()->clearResource(1);
    // Germany is a computer nation, so the hire goes straight to the waiting queue without a box.
    EXPECT_FALSE(stack(kBerlin)->hirePerson(8, true));
    EXPECT_TRUE(waiting(kGermany)->hasPersonQuery(city(kBerlin), 8));
}

TEST_F(ConstructionTest, NoHiringWithoutThePersonsServices)
{
    give(kFrance, 0.0f, 1000.0f);
    // No hiring was installed in this test, so even with money both the hire and the affordability
    // check fail.
    EXPECT_FALSE(stack(kParis)->hirePerson(1, true));
    EXPECT_FALSE(stack(kParis)->canAffordPerson(1));
}
