/*
 * Tests the city construction stack's daily progress, squad orders and save and load. Building and
 * squad queries sit in the stack's buildingQueries and squadQueries. dailyUpdate counts down every
 * query at once and moves finished ones into the city's built list or garrison. Orders pay from
 * the nation's budget and change the city's population and dissent, and cancelSquad reverses those
 * changes. store writes both queues into an attribute node, and restore rebuilds them and links
 * them back to the city.
 */
#include "ConstructionTestSupport.h"

#include "StrategicLevel/actors/SLArmy.h"
#include "StrategicLevel/actors/SLPlayer.h"
#include "StrategicLevel/ai/SLPlayerAI.h"
#include "StrategicLevel/cities/CCityFactors.h"
#include "StrategicLevel/diplomacy/SLCityPolitics.h"
#include "support/MessageStoreSupport.h"

using namespace construction_test;

namespace {

// Builds a query with its full build time still to go and 0 percent done. Only the id and timing
// fields are set, so tests can push it straight into a queue without ordering or paying.
std::unique_ptr<CSLBuildingQuery> buildingQuery(const std::string& id, int32_t days)
{
    auto query = std::make_unique<CSLBuildingQuery>();
    query->BuildingId = id;
    query->BuildTime = days;
    query->Remained = days;
    query->Complete = 0;
    return query;
}

} // namespace

TEST_F(ConstructionTest, BuildingsOfTheQueueAdvanceTogether)
{
    SLLocalConstructionStack* paris = stack(kParis);
    paris->buildingQueries.push_back(buildingQuery("Foundry", 2));
    paris->buildingQueries.push_back(buildingQuery("Depot", 5));
    paris->buildingQueries.push_back(buildingQuery("Hospital", 5));
    // getBuilt appends in completion order, so slicing past the starting length leaves just the
    // buildings this test finished.
    const std::vector<std::string> start = city(kParis)->getBuildings()->getBuilt();
    std::vector<std::vector<std::string>> added;
    for (int day = 1; day <= 5; ++day) {
        paris->dailyUpdate();
        std::vector<std::string> built = city(kParis)->getBuildings()->getBuilt();
        // added[i] holds what is finished after day i+1: Foundry (2 days) appears on day 2, and
        // Depot and Hospital (5 days) on day 5, all counting down in parallel.
        added.emplace_back(built.begin() + static_cast<std::ptrdiff_t>(start.size()), built.end());
    }
    EXPECT_TRUE(added[0].empty());
    EXPECT_EQ(added[1], std::vector<std::string>({ "Foundry" }));
    EXPECT_EQ(added[3], std::vector<std::string>({ "Foundry" }));
    EXPECT_EQ(added[4], std::vector<std::string>({ "Foundry", "Depot", "Hospital" }));
    EXPECT_TRUE(paris->buildingQueries.empty());
    EXPECT_EQ(SLStandInCalls::count("SLQuestManager::onBuildingConstructed"), 0u); // no level, no quests
}

TEST_F(ConstructionTest, SeventhSquadIsQueuedAndAnEighthWaitsInTheNationsQueue)
{
    give(kFrance, 10000.0f, 1000.0f);
    SLLocalConstructionStack* paris = stack(kParis);
    for (int i = 0; i < 6; ++i) {
        ASSERT_TRUE(paris->orderSquad(paris, "Infantry", true));
    }
    // After six orders there is room for one more; the seventh fills the city's queue.
    EXPECT_TRUE(paris->canOrderSquad("Infantry"));
    EXPECT_TRUE(paris->orderSquad(paris, "Infantry", true));
    EXPECT_FALSE(paris->canOrderSquad("Infantry"));
    // With the last argument false, a refused order is dropped rather than parked in the nation's
    // queue.
    EXPECT_FALSE(paris->orderSquad(paris, "Infantry", false));
    EXPECT_TRUE(waiting(kFrance)->getWaitingQueue().empty());
    // With true, the refused order waits as a "union" query that carries the table cost, build
    // time and ordering stack, while the city's queue stays at seven.
    EXPECT_FALSE(paris->orderSquad(paris, "Infantry", true));
    ASSERT_EQ(waiting(kFrance)->getWaitingQueue().size(), 1u);
    const auto* waitingSquad = static_cast<const CSLSquadQuery*>(waiting(kFrance)->getWaitingQueue()[0]);
    EXPECT_EQ(waitingSquad->QueryType, "union");
    EXPECT_EQ(waitingSquad->Type, "Infantry");
    EXPECT_FLOAT_EQ(waitingSquad->costIndustrial, 100.0f);
    EXPECT_FLOAT_EQ(waitingSquad->costEducation, 10.0f);
    EXPECT_EQ(waitingSquad->BuildTime, 3);
    EXPECT_EQ(waitingSquad->stack, paris);
    EXPECT_EQ(paris->squadQueries.size(), 7u);
}

TEST_F(ConstructionTest, SquadsPayTheirItemPopulationAndDissent)
{
    // The human nation pays from the total; a computer nation from item 3.
    give(kFrance, 1000.0f, 100.0f);
    give(kGermany, 1000.0f, 100.0f);
    // Setting production_dissent makes the order raise Paris's dissent; here it rises by 3.
    city(kParis)->getFactors()->production_dissent = 1.5f;
    const float dissent = city(kParis)->getPolitics()->getDissentLevel();
    ASSERT_TRUE(stack(kParis)->orderSquad(stack(kParis), "Infantry", false));
    EXPECT_FLOAT_EQ(total(kFrance, 0), 900.0f);
    EXPECT_FLOAT_EQ(total(kFrance, 1), 90.0f);
    // Each squad takes one from the city's population, 1000 to 999.
    EXPECT_FLOAT_EQ(city(kParis)->getFactors()->population, 999.0f);
    EXPECT_FLOAT_EQ(city(kParis)->getPolitics()->getDissentLevel(), dissent + 3.0f);

    const float squadsItem = item(kGermany, 3, 0);
    ASSERT_TRUE(stack(kBerlin)->orderSquad(stack(kBerlin), "Infantry", false));
    EXPECT_FLOAT_EQ(item(kGermany, 3, 0), squadsItem - 100.0f);

    // Cancelling takes back everything ordering added.
    CSLSquadQuery* query = stack(kParis)->squadQueries.front().get();
    // A stack that does not own the query refuses to cancel it and changes nothing.
    EXPECT_FALSE(stack(kBerlin)->cancelSquad(query));
    ASSERT_TRUE(stack(kParis)->cancelSquad(query));
    EXPECT_FLOAT_EQ(total(kFrance, 0), 1000.0f);
    EXPECT_FLOAT_EQ(total(kFrance, 1), 100.0f);
    EXPECT_FLOAT_EQ(city(kParis)->getFactors()->population, 1000.0f);
    EXPECT_FLOAT_EQ(city(kParis)->getPolitics()->getDissentLevel(), dissent);
}

TEST_F(ConstructionTest, SquadsJoinTheGarrisonAndTheLastOneIsAnnouncedOnce)
{
    give(kFrance, 1000.0f, 100.0f);
    SLLocalConstructionStack* paris = stack(kParis);
    ASSERT_TRUE(paris->orderSquad(paris, "Infantry", false));
    ASSERT_TRUE(paris->orderSquad(paris, "Infantry", false));
    const int32_t before = city(kParis)->getArmy()->getCount();
    paris->dailyUpdate();
    paris->dailyUpdate();
    // Two of three days done gives 66, as the percentage is kept as an integer (200 / 3).
    EXPECT_EQ(paris->squadQueries.front()->Complete, 66);
    paris->dailyUpdate();
    EXPECT_EQ(city(kParis)->getArmy()->getCount(), before + 2);
    EXPECT_TRUE(paris->squadQueries.empty());
    // Both squads finish the same day, but only the last one sends a message. The message's city
    // argument carries a script that selects Paris when clicked.
    EXPECT_EQ(testing_support::messageStore().count("IDS_MSG_OnSquadsDone"), 1);
    const SLMessage* message = testing_support::messageStore().getMessages().back().get();
    EXPECT_EQ(message->type, 5);
    ASSERT_NE(message->findArgument("city"), nullptr);
    EXPECT_EQ(message->findArgument("city")->script,
        "sl_game_msg_log_on_city_name_click(\"Paris\")SL:get_my_player():select_city(\"Paris\",false)");
}

TEST_F(ConstructionTest, AFinishedSquadWaitsForRoomInAFullGarrison)
{
    give(kFrance, 1000.0f, 100.0f);
    SLLocalConstructionStack* paris = stack(kParis);
    ASSERT_TRUE(paris->orderSquad(paris, "Infantry", false));
    SLArmy* garrison = city(kParis)->getArmy();
    // With no room left, a finished squad stays in the queue at 100 percent and sends no message.
    garrison->SquadsLimit = garrison->getCount();
    for (int day = 0; day < 5; ++day) {
        paris->dailyUpdate();
    }
    ASSERT_EQ(paris->squadQueries.size(), 1u);
    EXPECT_EQ(paris->squadQueries.front()->Complete, 100);
    EXPECT_EQ(testing_support::messageStore().count("IDS_MSG_OnSquadsDone"), 0);
    // One free place lets it join on the next daily update.
    garrison->SquadsLimit = garrison->getCount() + 1;
    paris->dailyUpdate();
    EXPECT_TRUE(paris->squadQueries.empty());
    EXPECT_EQ(garrison->getCount(), garrison->SquadsLimit);
}

TEST_F(ConstructionTest, UnknownTypeOrNoOwnerOrdersNothing)
{
    give(kFrance, 1000.0f, 100.0f);
    // An unknown squad type is refused even with queueing asked for, and nothing reaches the
    // waiting queue.
    EXPECT_FALSE(stack(kParis)->orderSquad(stack(kParis), "Zeppelin", true));
    EXPECT_TRUE(waiting(kFrance)->getWaitingQueue().empty());
    // Without its owner's nation the order fails before anything is queued.
    players.reset(); // Paris's owner is gone with its nation table.
    EXPECT_FALSE(stack(kParis)->orderSquad(stack(kParis), "Infantry", true));
    EXPECT_TRUE(stack(kParis)->squadQueries.empty());
}

TEST_F(ConstructionTest, InstantSquadJoinsAtOnceAndClearsTheFlag)
{
    give(kFrance, 1000.0f, 100.0f);
    city(kParis)->setFlag(SLCITY_INSTANT_SQUAD, true);
    const int32_t before = city(kParis)->getArmy()->getCount();
    ASSERT_TRUE(stack(kParis)->orderSquad(stack(kParis), "Infantry", false));
    // The instant flag adds the squad to the garrison on the spot and is spent by this one order,
    // but the normal price is still paid.
    EXPECT_EQ(city(kParis)->getArmy()->getCount(), before + 1);
    EXPECT_TRUE(stack(kParis)->squadQueries.empty());
    EXPECT_FALSE(city(kParis)->testFlag(SLCITY_INSTANT_SQUAD));
    EXPECT_FLOAT_EQ(total(kFrance, 0), 900.0f);
}

TEST_F(ConstructionTest, CityQueuesSurviveSaveAndLoad)
{
    give(kFrance, 1000.0f, 100.0f);
    stack(kParis)->buildingQueries.push_back(buildingQuery("Depot", 5));
    stack(kParis)->buildingQueries.back()->visibleName = u"Dep\u00f4t";
    ASSERT_TRUE(stack(kParis)->orderSquad(stack(kParis), "Infantry", false));
    // One day passes, so Depot has 4 of 5 days left and the squad 2 of 3.
    stack(kParis)->dailyUpdate();
    const Attr::AttributeHandle node = Attr::createAttribute("2", Attr::TYPE_OBJECT);
    stack(kParis)->store(node);
    stack(kParis)->clear();
    // Restore links each building query back to its city and recreates the squad's params.
    ASSERT_TRUE(stack(kParis)->restore(node));
    ASSERT_EQ(stack(kParis)->buildingQueries.size(), 1u);
    EXPECT_EQ(stack(kParis)->buildingQueries[0]->Remained, 4);
    EXPECT_EQ(stack(kParis)->buildingQueries[0]->visibleName, u"Dep\u00f4t");
    EXPECT_EQ(stack(kParis)->buildingQueries[0]->city, city(kParis));
    ASSERT_EQ(stack(kParis)->squadQueries.size(), 1u);
    EXPECT_EQ(stack(kParis)->squadQueries[0]->Remained, 2);
    EXPECT_NE(stack(kParis)->squadQueries[0]->params, nullptr);
    // A node without this stack's data makes restore fail, and the queues are left empty.
    EXPECT_FALSE(stack(kParis)->restore(Attr::createAttribute("x", Attr::TYPE_OBJECT)));
    EXPECT_TRUE(stack(kParis)->squadQueries.empty());
}
