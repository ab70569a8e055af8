/*
 * Tests the nation-wide waiting queue that person, building and technology queries join.
 * processWaitingQueue starts queries from the front only; one it cannot afford holds back
 * everything behind it. Moves are refused at the ends and past a query's own requirements, and
 * store/restore keeps order, cities and stacks. The tests also check that broken saved entries and
 * stackless queries are dropped with log lines, that removal cancels only through the science
 * path, and that a captured city's queries leave the old owner's queue.
 */
#include "ConstructionTestSupport.h"

#include "foundation/log/Log.h"

using namespace construction_test;

TEST_F(ConstructionTest, WaitingQueueStartsStrictlyInOrder)
{
    installHiring(3, "foch");
    // Building Works (too dear) before person 7 (affordable): nothing starts.
    give(kFrance, 0.0f, 40.0f);
    stack(kParis)->addPersonToQueue(7);
    ASSERT_TRUE(stack(kParis)->orderBuilding("Depot"));
    GlobalConstructionStack* queue = waiting(kFrance);
    ASSERT_EQ(queue->getWaitingQueue().size(), 2u);
    CSLBaseConstructionQuery* person = queue->getWaitingQueue()[0];
    CSLBaseConstructionQuery* building = queue->getWaitingQueue()[1];
    // With the person moved behind the building, the building is at the front; it is marked short
    // of resources and the person waits too, although 40 science would pay its 30.
    ASSERT_TRUE(queue->moveToEnd(person));
    queue->processWaitingQueue();
    EXPECT_EQ(queue->getWaitingQueue().size(), 2u);
    EXPECT_EQ(hiredPerson(), -1);
    EXPECT_TRUE(static_cast<CSLBuildingQuery*>(building)->notEnoughtRes);

    // With the person back at the front it is hired; 40 - 30 leaves 10 science, and only the
    // building stays queued.
    ASSERT_TRUE(queue->moveToFront(person));
    queue->processWaitingQueue();
    EXPECT_EQ(hiredPerson(), 7);
    ASSERT_EQ(queue->getWaitingQueue().size(), 1u);
    EXPECT_EQ(queue->getWaitingQueue()[0], building);
    EXPECT_FLOAT_EQ(total(kFrance, 1), 10.0f);
    // The queue still holds the building, so the empty-queue box is not shown.
    EXPECT_EQ(SLStandInCalls::count("MsgBox IDS_MSG_OnWaitingQueueEmpty"), 0u);
}

TEST_F(ConstructionTest, EmptiedQueueShowsItsBoxOnce)
{
    // Radio starts at once, while Railways and Tanks, added with both flags set, wait in the queue
    // until the 100 science is processed.
    ASSERT_EQ(science(kFrance)->addToResearch("Radio", 0.0f, false, false), SLScience::kStarted);
    ASSERT_EQ(science(kFrance)->addToResearch("Railways", 0.0f, true, true), SLScience::kQueued);
    ASSERT_EQ(science(kFrance)->addToResearch("Tanks", 0.0f, true, true), SLScience::kQueued);
    give(kFrance, 0.0f, 100.0f);
    waiting(kFrance)->processWaitingQueue();
    EXPECT_TRUE(waiting(kFrance)->getWaitingQueue().empty());
    EXPECT_EQ(science(kFrance)->getTech("Tanks")->Status, 2);
    EXPECT_EQ(SLStandInCalls::count("MsgBox IDS_MSG_OnWaitingQueueEmpty"), 1u);
    // A second pass over the already empty queue must not show the box again.
    waiting(kFrance)->processWaitingQueue();
    EXPECT_EQ(SLStandInCalls::count("MsgBox IDS_MSG_OnWaitingQueueEmpty"), 1u);
}

TEST_F(ConstructionTest, MovesStopAtTheEndsAndRespectRequirements)
{
    GlobalConstructionStack* queue = waiting(kFrance);
    // Works of Paris needs Depot of Paris; Depot of Amiens is no requirement.
    for (const auto& [index, id] : std::vector<std::pair<City, std::string>> {
             { kParis, "Depot" }, { kAmiens, "Depot" }, { kParis, "Works" } }) {
        // Queries are built and appended directly with their stacks set, giving the order Paris
        // depot, Amiens depot, Paris works.
        std::unique_ptr<CSLBuildingQuery> query = stack(index)->createBuildingQuery(id);
        query->stack = stack(index);
        queue->append(std::move(query));
    }
    CSLBaseConstructionQuery* depotParis = queue->getWaitingQueue()[0];
    CSLBaseConstructionQuery* depotAmiens = queue->getWaitingQueue()[1];
    CSLBaseConstructionQuery* works = queue->getWaitingQueue()[2];
    // Moves that would leave the queue's ends return false and change nothing.
    EXPECT_FALSE(queue->moveUp(depotParis));
    EXPECT_FALSE(queue->moveDown(works));
    EXPECT_FALSE(queue->moveToFront(depotParis));
    EXPECT_FALSE(queue->moveToEnd(works));
    EXPECT_TRUE(queue->canMoveUp(works)); // past Amiens' depot
    EXPECT_FALSE(queue->canMoveToFront(works)); // not past its own requirement
    EXPECT_FALSE(queue->canMoveToEnd(depotParis));
    EXPECT_TRUE(queue->canMoveDown(depotParis)); // past Amiens' depot only
    EXPECT_TRUE(queue->canMoveToEnd(depotAmiens));
    // Both are refused: 2 is works' own position and 3 is past the end.
    EXPECT_FALSE(queue->canMoveTo(works, 2));
    EXPECT_FALSE(queue->canMoveTo(works, 3));
    EXPECT_EQ(queue->indexOf(works), 2);
    EXPECT_EQ(queue->indexOf(nullptr), -1);
}

TEST_F(ConstructionTest, ElevenSavedQueriesKeepTheirOrder)
{
    // One science is too little to start anything, so all 11 queries stay queued: ten persons
    // alternating Paris and Amiens, then Telegraph.
    give(kFrance, 0.0f, 1.0f);
    GlobalConstructionStack* queue = waiting(kFrance);
    installHiring(3, "foch");
    for (int32_t i = 0; i < 10; ++i) {
        stack(i % 2 == 0 ? kParis : kAmiens)->addPersonToQueue(100 + i);
    }
    ASSERT_EQ(science(kFrance)->addToResearch("Telegraph", 0.0f, true, true), SLScience::kQueued);
    ASSERT_EQ(queue->getWaitingQueue().size(), 11u);
    const Attr::AttributeHandle node = Attr::createAttribute("Player_0", Attr::TYPE_OBJECT);
    queue->store(node);
    // Queries are stored under children named by their position, so the eleventh is "10".
    ASSERT_TRUE(Attr::findPath(node, "GlobalConstructionStack.Queries.10"));

    // A fresh stack restores from the node alone and finds each query's city and construction
    // stack again.
    GlobalConstructionStack loaded;
    ASSERT_TRUE(loaded.restore(node));
    ASSERT_EQ(loaded.getWaitingQueue().size(), 11u);
    for (int32_t i = 0; i < 10; ++i) {
        const auto* person
            = static_cast<const CSLPersonQuery*>(loaded.getWaitingQueue()[static_cast<size_t>(i)]);
        EXPECT_EQ(person->PersonId, 100 + i);
        EXPECT_EQ(person->city, city(i % 2 == 0 ? kParis : kAmiens));
        EXPECT_EQ(person->stack, city(i % 2 == 0 ? kParis : kAmiens)->getConstructionStack());
        EXPECT_EQ(person->visibleIcon, "slbp_pict_03");
    }
    const auto* tech = static_cast<const CSLScienceQuery*>(loaded.getWaitingQueue()[10]);
    EXPECT_EQ(tech->TechId, "Telegraph");
    EXPECT_EQ(tech->stack, nation(kFrance)->getPlayerConstructionStack());
    EXPECT_FLOAT_EQ(tech->costEducation, 24.0f); // the human nation's difficulty doubles it

    const Attr::AttributeHandle empty = Attr::createAttribute("Player_1", Attr::TYPE_OBJECT);
    // An empty queue still writes its GlobalConstructionStack node, but no Queries child.
    waiting(kGermany)->store(empty);
    ASSERT_TRUE(Attr::findChild(empty, "GlobalConstructionStack"));
    EXPECT_FALSE(Attr::findPath(empty, "GlobalConstructionStack.Queries"));
}

TEST_F(ConstructionTest, BadWaitingQueriesAreDroppedWithALogLine)
{
    // Of the five saved entries only "0" is kept: "1" has an unknown kind, "7" and "x3" are
    // refused as positions, and "2" names a city with no stack; each refusal writes its own log
    // line.
    const Attr::AttributeHandle node = Attr::parseAttributeXml(R"(<root><object name="Player_0">
        <object name="GlobalConstructionStack"><object name="Queries">
        <object name="0"><string name="QueryType" value="person" /><string name="City" value="Paris" />
            <integer name="PersonId" value="4" /></object>
        <object name="1"><string name="QueryType" value="zeppelin" /><string name="City" value="Paris" /></object>
        <object name="7"><string name="QueryType" value="person" /><string name="City" value="Paris" /></object>
        <object name="2"><string name="QueryType" value="person" /><string name="City" value="Atlantis" /></object>
        <object name="x3"><string name="QueryType" value="person" /><string name="City" value="Paris" /></object>
        </object></object></object></root>)");
    ASSERT_TRUE(node);
    QCC::LogCapture log;
    GlobalConstructionStack queue;
    ASSERT_TRUE(queue.restore(node));
    ASSERT_EQ(queue.getWaitingQueue().size(), 1u);
    EXPECT_EQ(static_cast<const CSLPersonQuery*>(queue.getWaitingQueue()[0])->PersonId, 4);
    EXPECT_TRUE(log.contains("unknown kind \"zeppelin\""));
    EXPECT_TRUE(log.contains("\"7\" names no position"));
    EXPECT_TRUE(log.contains("\"x3\" names no position"));
    EXPECT_TRUE(log.contains("has no stack (city \"Atlantis\")"));

    // A query without a stack never blocks the queue.
    GlobalConstructionStack stackless;
    // A person query with no city and no stack is dropped while processing and logged, so it
    // cannot block later queries.
    stackless.addQuery("person", nullptr, nullptr, 0.0f, 0.0f);
    stackless.processWaitingQueue();
    EXPECT_TRUE(stackless.getWaitingQueue().empty());
    EXPECT_TRUE(log.contains("has no stack to start it"));
    EXPECT_EQ(queue.createQuery("zeppelin"), nullptr);
}

TEST_F(ConstructionTest, RemovingCancelsAndRemoveAndDeleteDoesNot)
{
    give(kFrance, 0.0f, 1.0f);
    ASSERT_EQ(science(kFrance)->addToResearch("Telegraph", 0.0f, true, true), SLScience::kQueued);
    ASSERT_EQ(science(kFrance)->addToResearch("Radio", 0.0f, true, true), SLScience::kQueued);
    GlobalConstructionStack* queue = waiting(kFrance);
    // removeAndDeleteQuery takes Radio out without cancelling it, so its status stays 3.
    queue->removeAndDeleteQuery(queue->getWaitingQueue()[1]);
    EXPECT_EQ(science(kFrance)->getTech("Radio")->Status, 3);
    // Removing through science cancels Telegraph, so its status returns to 0 and the queue is left
    // empty.
    science(kFrance)->removeFromWaitingQueue("Telegraph");
    EXPECT_EQ(science(kFrance)->getTech("Telegraph")->Status, 0);
    EXPECT_TRUE(queue->getWaitingQueue().empty());
    // A null query is accepted without effect.
    queue->removeAndDeleteQuery(nullptr);
}

TEST_F(ConstructionTest, ACapturedCityLeavesTheOldOwnersWaitingQueue)
{
    installHiring(3, "foch");
    stack(kAmiens)->addPersonToQueue(1);
    stack(kParis)->addPersonToQueue(2);
    // Handing Amiens to Germany removes its person query from France's queue; the Paris query
    // stays.
    city(kAmiens)->setPlayer(kGermany);
    ASSERT_EQ(waiting(kFrance)->getWaitingQueue().size(), 1u);
    EXPECT_EQ(waiting(kFrance)->getWaitingQueue()[0]->city, city(kParis));
}
