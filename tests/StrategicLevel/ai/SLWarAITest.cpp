// The war AI's tasks and their save, its weighing of forces, the threat to
// the nation's cities, the nation's strategy and the forces provider's counts.
#include "StrategicLevel/actors/PersonOrdersFixture.h"

#include "StrategicLevel/ai/SLPlayerAI.h"
#include "StrategicLevel/ai/SLWarAI.h"
#include "StrategicLevel/cities/SLCity.h"
#include "StrategicLevel/diplomacy/CRelationsManager.h"
#include "foundation/attr/AttributeTree.h"
#include "foundation/attr/AttributeXml.h"
#include "support/SavedCVar.h"

#include <gtest/gtest.h>

namespace person_orders_test {

// Adds shortcuts to a nation's player AI and war AI by id, and helpers that empty and refill
// armies so that force counts come only from the squads a test adds.
class SLWarAITest : public PersonOrdersFixture {
protected:
    // Both shortcuts call players->getPlayer(id) with no null check, so the id must name an
    // existing player that has an AI.
    SLPlayerAI* playerAI(int32_t id) const { return players->getPlayer(id)->getAI(); }
    SLWarAI* warAI(int32_t id) const { return playerAI(id)->getWarAI(); }

    // Every garrison emptied, so only the squads a test adds count.
    void emptyGarrisons() const
    {
        // A name that city() does not find, or a city without an army, is skipped rather than
        // failing the test.
        for (const char* name : { "Alba", "Bria", "Cora", "Dova", "Esta", "Fira" }) {
            if (SLCity* found = city(name); found != nullptr && found->getArmy() != nullptr) {
                found->getArmy()->removeAllSquads();
            }
        }
    }
    // Adds count Infantry_France squads one at a time, so a count of zero or less adds nothing;
    // the first add that returns nullptr ends this helper through ASSERT_NE.
    void fill(SLArmy* army, int32_t count) const
    {
        for (int32_t i = 0; i < count; ++i) {
            ASSERT_NE(army->addNewSquad("Infantry_France"), nullptr);
        }
    }
};

// addTask refuses a repeat of the same type and name and refuses ttInvalid, returning nullptr for
// both; a ttAttackCity task starts with priority 2.
TEST_F(SLWarAITest, TasksAreUniqueByTypeAndNameWithTheirTypesPriority)
{
    SLWarAI* war = warAI(kBorsk);
    SLWarAITask* first = war->addTask(ttAttackCity, "Alba");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->priority, 2);
    EXPECT_EQ(war->addTask(ttAttackCity, "Alba"), nullptr);
    EXPECT_EQ(war->addTask(ttAttackCity, "alba") != nullptr, true) << "names compare case-sensitively";
    EXPECT_NE(war->addTask(ttFort, "Alba"), nullptr) << "another type is another list";
    EXPECT_EQ(war->addTask(ttInvalid, "x"), nullptr);
    EXPECT_EQ(war->findTask(ttInvalid, "x"), nullptr);
    EXPECT_EQ(war->findTask(ttAttackCity, "Alba"), first);
    // "Alba", the case-differing "alba" and the ttFort "Alba" make three tasks; the refused
    // duplicate and ttInvalid add none.
    EXPECT_EQ(war->getTaskCount(), 3u);

    // A task of another nation's AI is not removed here.
    SLWarAITask* foreign = warAI(kArland)->addTask(ttAttackCity, "Alba");
    // Borsk's war AI is asked to remove a task that lives in Arland's list, and the check below
    // shows Arland's list still has it.
    war->removeTask(foreign);
    EXPECT_TRUE(warAI(kArland)->hasTask(foreign));
    // Only the exact "Alba" task goes; the "alba" task and the ttFort task stay.
    war->removeTask(first);
    EXPECT_FALSE(war->hasTask(ttAttackCity, "Alba"));
}

// A person holding a task is free for a wanted type only when that type's priority is higher than
// the held task's; equal is not enough. For example, ttReinforcement has priority 3 and
// ttAttackCity has 2, so a person on an attack is free for reinforcement, but not the other way
// round.
TEST_F(SLWarAITest, APersonIsFreeOnlyForTypesThatOutrankItsTask)
{
    struct Case {
        int32_t held;
        int32_t wanted;
        bool free;
    };
    const Case cases[] = {
        { ttAgitation, ttFort, true },
        { ttAgitation, ttAttackCity, true },
        { ttMinister, ttAgitation, false }, // equal priority 0
        { ttAttackCity, ttFort, false },
        { ttAttackCity, ttAttackPerson, true },
        { ttAttackCity, ttReinforcement, true },
        { ttAttackPerson, ttReinforcement, false },
        { ttReinforcement, ttAttackPerson, false },
    };
    // One Borsk person is reused for every case.
    SLPerson* person = commander(kBorsk, pos("Dova"), 1);
    // With no task at all the person is free even for ttAgitation.
    EXPECT_TRUE(SLWarAI::isPersonFreeForTask(person, ttAgitation)) << "without a task";
    for (const Case& c : cases) {
        // Every case adds a task named "held". Clearing it at the end of the case deletes it from
        // the war AI, which is why a later case can add the same type and name without the
        // duplicate check returning nullptr.
        person->setTaskAI(warAI(kBorsk)->addTask(c.held, "held"));
        EXPECT_EQ(SLWarAI::isPersonFreeForTask(person, c.wanted), c.free) << c.held << " for " << c.wanted;
        person->setTaskAI(nullptr);
    }
    EXPECT_EQ(warAI(kBorsk)->getTaskCount(), 0u) << "a replaced task is deleted";
    // The quest lock wins even though the person holds no task at this point.
    person->setFlag(SLPERSON_QUEST_LOCK, true);
    EXPECT_FALSE(SLWarAI::isPersonFreeForTask(person, ttAttackPerson));
}

// Persons without a task come first, then persons whose task ranks below the wanted type, ordered
// by that task's priority. Persons flagged not movable are left out.
TEST_F(SLWarAITest, TheFreePersonsComeWithoutTaskFirstThenByTheirTasksPriority)
{
    SLPerson* busy = commander(kBorsk, pos("Dova"), 1);
    SLPerson* agitator = commander(kBorsk, pos("Dova"), 1);
    SLPerson* idle = commander(kBorsk, pos("Cora"), 1);
    SLPerson* locked = commander(kBorsk, pos("Cora"), 1);
    busy->setTaskAI(warAI(kBorsk)->addTask(ttFort, "Dova"));
    agitator->setTaskAI(warAI(kBorsk)->addTask(ttAgitation, "Cora"));
    locked->setFlag(SLPERSON_NOT_MOVABLE, true);
    // For ttReinforcement the order is idle (no task), then agitator (ttAgitation), then busy
    // (ttFort); locked is missing because of SLPERSON_NOT_MOVABLE.
    EXPECT_EQ(warAI(kBorsk)->collectFreeArmyPersons(ttReinforcement),
        (std::vector<SLPerson*> { idle, agitator, busy }));
    // For ttFort, busy drops out because its own ttFort task has equal rank.
    EXPECT_EQ(warAI(kBorsk)->collectFreeArmyPersons(ttFort), (std::vector<SLPerson*> { idle, agitator }));
}

TEST_F(SLWarAITest, TasksSaveInNineListsAndLoadBackInOrder)
{
    SLWarAI* war = warAI(kBorsk);
    const Attr::AttributeHandle empty = Attr::createAttribute("PlayerAI", Attr::TYPE_OBJECT);
    // Stored before any task is added, to show that the nine lists are written even when they are
    // empty.
    war->store(empty);
    const Attr::AttributeHandle& lists = Attr::findPath(empty, "PlayerWarAI.Tasks");
    ASSERT_TRUE(lists);
    EXPECT_EQ(Attr::childCount(lists), 9u);
    EXPECT_TRUE(Attr::findChild(lists, "Tasks_8"));

    war->addTask(ttAttackCity, "Alba");
    war->addTask(ttAttackCity, "Bria")->day = 17;
    war->addTask(ttReinforcement, "A - B");
    const Attr::AttributeHandle node = Attr::createAttribute("PlayerAI", Attr::TYPE_OBJECT);
    war->store(node);
    // Clearing the tasks and adding "gone" shows that restore replaces the current tasks rather
    // than merging with them.
    war->clearTasks();
    war->addTask(ttFort, "gone");
    ASSERT_TRUE(war->restore(node));
    ASSERT_EQ(war->getTaskCount(), 3u);
    ASSERT_EQ(war->getTasks(ttAttackCity).size(), 2u);
    EXPECT_EQ(war->getTasks(ttAttackCity)[0]->name, "Alba");
    EXPECT_EQ(war->getTasks(ttAttackCity)[1]->name, "Bria");
    EXPECT_EQ(war->getTasks(ttAttackCity)[1]->day, 17);
    // The reinforcement task comes back with its type's priority of 3.
    EXPECT_EQ(war->findTask(ttReinforcement, "A - B")->priority, 3);
    EXPECT_FALSE(war->hasTask(ttFort, "gone"));
    // A node without PlayerWarAI makes restore return false and leaves the three loaded tasks in
    // place.
    EXPECT_FALSE(war->restore(Attr::createAttribute("PlayerAI", Attr::TYPE_OBJECT))) << "no PlayerWarAI";
    EXPECT_EQ(war->getTaskCount(), 3u);
}

TEST_F(SLWarAITest, LoadingStopsAListAtItsFirstMissingNumberAndSkipsUnknownLists)
{
    // Tasks_0 holds Task_0, Task_1 and Task_3. Reading stops at the missing Task_2, so "d" is
    // never loaded. Tasks_12 lies beyond the nine lists and Tasks_x has no number, so neither is
    // read.
    const Attr::AttributeHandle node = Attr::parseAttributeXml(
        "<root><object name=\"PlayerAI\"><object name=\"PlayerWarAI\"><object name=\"Tasks\">"
        "<object name=\"Tasks_0\">"
        "<object name=\"Task_0\"><string name=\"Name\" value=\"a\"/><integer "
        "name=\"Type\" value=\"0\"/></object>"
        "<object name=\"Task_1\"><string name=\"Name\" value=\"b\"/><integer "
        "name=\"Type\" value=\"0\"/></object>"
        "<object name=\"Task_3\"><string name=\"Name\" value=\"d\"/><integer "
        "name=\"Type\" value=\"0\"/></object>"
        "</object>"
        "<object name=\"Tasks_12\"><object name=\"Task_0\"/></object>"
        "<object name=\"Tasks_x\"><object name=\"Task_0\"/></object>"
        "</object></object></object></root>");
    SLWarAI* war = warAI(kBorsk);
    ASSERT_TRUE(war->restore(node));
    // Only "a" and "b" load; the lookup of "b" shows that Type 0 is read as ttAttackCity.
    EXPECT_EQ(war->getTaskCount(), 2u);
    EXPECT_NE(war->findTask(ttAttackCity, "b"), nullptr);
    // The XML gives no Priority, so the task holds -1 rather than the 2 a newly added ttAttackCity
    // task gets.
    EXPECT_EQ(war->findTask(ttAttackCity, "b")->priority, -1)
        << "a missing priority keeps the loading default";
}

// A person's task comes back from its type and name. The nation's save carries its war AI tasks
// and its strategy type, and the person's own save is then matched against that restored list.
TEST_F(SLWarAITest, APersonFindsItsTaskAgainAfterTheNationAndPersonsLoad)
{
    SLPerson* person = commander(kBorsk, pos("Dova"), 1);
    person->setTaskAI(warAI(kBorsk)->addTask(ttAttackCity, "Alba"));
    playerAI(kBorsk)->setStrategyType(SLPlayerAI::stDefence);
    const Attr::AttributeHandle nation = Attr::createAttribute("Player_1", Attr::TYPE_OBJECT);
    playerAI(kBorsk)->store(nation);
    const Attr::AttributeHandle personNode = Attr::createAttribute("SLPersonManager", Attr::TYPE_OBJECT);
    person->store(personNode);

    // Clearing the task deletes it from the war AI, and switching to stPeace changes the strategy,
    // so both checks below can only pass on restored values.
    person->setTaskAI(nullptr);
    playerAI(kBorsk)->setStrategyType(SLPlayerAI::stPeace);
    ASSERT_TRUE(playerAI(kBorsk)->restore(nation));
    EXPECT_EQ(playerAI(kBorsk)->getStrategyType(), SLPlayerAI::stDefence);
    // Each person is saved under a child named Person_ followed by its id, so that child is what
    // is looked up and restored.
    ASSERT_TRUE(
        person->restorePerson(Attr::findChild(personNode, "Person_" + std::to_string(person->getId()))));
    ASSERT_NE(person->getTaskAI(), nullptr);
    // Equal pointers show the person holds the very task in the war AI's list.
    EXPECT_EQ(person->getTaskAI(), warAI(kBorsk)->findTask(ttAttackCity, "Alba"));
}

TEST_F(SLWarAITest, SuperiorityUsesTheFactorOfTheNationsStrategy)
{
    // SavedCVar puts both factors back when the test ends, so the settings below do not leak into
    // other tests.
    testing_support::SavedCVar offence { cv_ai_slSuperiorityFactorOffence };
    testing_support::SavedCVar defence { cv_ai_slSuperiorityFactorDefence };
    cv_ai_slSuperiorityFactorOffence->setFromString("1.5");
    cv_ai_slSuperiorityFactorDefence->setFromString("3");
    setRelation(kArland, kBorsk, rtOpponents);
    SLPerson* enemy = commander(kArland, pos("Alba") + Vector3(2000.0f, 0.0f, 0.0f), 2, 1.0f);
    struct Case {
        int32_t strategy;
        int32_t own;
        bool superior;
    };
    // Own squads divided by the enemy's 2 must reach the factor of the current strategy: 3/2 = 1.5
    // reaches the offence factor of 1.5 but 2/2 does not; 5/2 = 2.5 falls short of the defence
    // factor of 3 while 6/2 = 3 reaches it. stPeace behaves like offence here.
    const Case cases[] = {
        { SLPlayerAI::stOffensive, 2, false },
        { SLPlayerAI::stOffensive, 3, true }, // 1.5 reaches the factor
        { SLPlayerAI::stPeace, 3, true },
        { SLPlayerAI::stDefence, 5, false },
        { SLPlayerAI::stDefence, 6, true },
    };
    for (const Case& c : cases) {
        playerAI(kBorsk)->setStrategyType(c.strategy);
        SLPerson* own = commander(kBorsk, pos("Dova") + Vector3(2000.0f, 0.0f, 0.0f), c.own, 1.0f);
        EXPECT_EQ(warAI(kBorsk)->isSuperior(own->getArmy(), enemy->getArmy(), false), c.superior)
            << "strategy " << c.strategy << " with " << c.own;
        // Each case's commander is detached from Borsk before the next case adds its own.
        own->setPlayer(nullptr);
    }
    // Against nothing every army with strength is superior; without strength none is.
    SLPerson* own = commander(kBorsk, pos("Dova"), 1, 1.0f);
    // With nullptr as the enemy, an army that has squads counts as superior.
    EXPECT_TRUE(warAI(kBorsk)->isSuperior(own->getArmy(), nullptr, false));
    own->getArmy()->removeAllSquads();
    EXPECT_FALSE(warAI(kBorsk)->isSuperior(own->getArmy(), enemy->getArmy(), false));
}

// When a person's strength is measured by another nation, it is scaled by the army's
// MisinformationFactor unless the two nations are allies.
TEST_F(SLWarAITest, AnEnemySeesAnArmyThroughItsMisinformationFactor)
{
    SLPerson* person = commander(kArland, pos("Alba") + Vector3(2000.0f, 0.0f, 0.0f), 4, 1.0f);
    person->getArmy()->MisinformationFactor = 0.5f;
    // Arland measuring its own person gives the unscaled figure that the cases compare against.
    const float own = warAI(kArland)->getForceStrength(person, false);
    ASSERT_GT(own, 0.0f);
    struct Case {
        int32_t relation;
        float seen;
    };
    // Opponents and neutrals see half of the 4-squad strength; allies see all of it.
    const Case cases[] = { { rtOpponents, 0.5f }, { rtNeutral, 0.5f }, { rtAllies, 1.0f } };
    for (const Case& c : cases) {
        setRelation(kArland, kBorsk, c.relation);
        EXPECT_FLOAT_EQ(warAI(kBorsk)->getForceStrength(person, false), own * c.seen) << c.relation;
    }
}

// The threat is the strength that linked, non-allied neighbour cities bring minus the city's own,
// floored at 0. getCitiesByThreat lists cities with the least threatened first and the threat cast
// to int32.
TEST_F(SLWarAITest, ACitysThreatIsWhatItsNonAlliedNeighboursBringBeyondItsOwn)
{
    emptyGarrisons();
    // The Arland city that has a land link to Dova.
    SLCity* border = nullptr;
    // The border city is whichever of Alba and Bria has a land link to Dova in the path finder's
    // graph; if both have one, Bria is kept.
    for (const char* name : { "Alba", "Bria" }) {
        for (const SLFPFLink& link : finder->getNode(city(name)->getId())->links) {
            if (link.type == SLFPFLink::Land && link.target->city == city("Dova")) {
                border = city(name);
            }
        }
    }
    ASSERT_NE(border, nullptr);
    // Four squads at Dova against one at the border city make Dova the stronger side, so the
    // threat comes out positive.
    fill(city("Dova")->getArmy(), 4);
    fill(border->getArmy(), 1);
    const float dova = warAI(kArland)->getForceStrength(city("Dova"), true);
    const float own = warAI(kArland)->getForceStrength(border, true);
    ASSERT_GT(dova, own);
    EXPECT_FLOAT_EQ(warAI(kArland)->getCityThreat(border), dova - own);
    const auto ranked = warAI(kArland)->getCitiesByThreat();
    ASSERT_FALSE(ranked.empty());
    EXPECT_EQ(ranked.back().second, border) << "the most threatened city comes last";
    EXPECT_EQ(ranked.back().first, static_cast<int32_t>(dova - own));

    setRelation(kArland, kBorsk, rtAllies);
    EXPECT_FLOAT_EQ(warAI(kArland)->getCityThreat(border), 0.0f) << "allies threaten nothing";
    // The border city now has 1 + 9 = 10 squads against Dova's 4, so the raw difference is
    // negative.
    fill(border->getArmy(), 9);
    setRelation(kArland, kBorsk, rtOpponents);
    EXPECT_FLOAT_EQ(warAI(kArland)->getCityThreat(border), 0.0f) << "never below 0";
}

// With no war, or a war only against rebels, the strategy is stPeace. In a war between two
// nations, the one with the lower rating takes stDefence and the one with the higher rating takes
// stOffensive.
TEST_F(SLWarAITest, TheStrategyFollowsTheWarBalance)
{
    SLPerson* strong = commander(kBorsk, pos("Dova"), 20);
    (void)strong;
    // Ratings are recomputed after Borsk gains a 20-squad commander, so Borsk ranks above Arland.
    players->getPlayer(kArland)->updateRating();
    players->getPlayer(kBorsk)->updateRating();
    ASSERT_GT(players->getPlayer(kBorsk)->getRating(), players->getPlayer(kArland)->getRating());

    playerAI(kArland)->defineStrategyType();
    EXPECT_EQ(playerAI(kArland)->getStrategyType(), SLPlayerAI::stPeace);
    setRelation(kArland, kRebel, rtOpponents);
    playerAI(kArland)->defineStrategyType();
    EXPECT_EQ(playerAI(kArland)->getStrategyType(), SLPlayerAI::stPeace) << "rebels alone make no war";
    setRelation(kArland, kBorsk, rtOpponents);
    playerAI(kArland)->defineStrategyType();
    playerAI(kBorsk)->defineStrategyType();
    EXPECT_EQ(playerAI(kArland)->getStrategyType(), SLPlayerAI::stDefence);
    EXPECT_EQ(playerAI(kBorsk)->getStrategyType(), SLPlayerAI::stOffensive);
    EXPECT_STREQ(SLPlayerAI::strategyName(SLPlayerAI::stDefence), "Defence");
    // A value out of range, such as 7, gives an empty name.
    EXPECT_STREQ(SLPlayerAI::strategyName(7), "");
}

// The surplus is the squads the asking nation sees in the garrison minus half the SquadsLimit,
// which stays behind.
TEST_F(SLWarAITest, TheForcesProviderKeepsHalfAGarrisonsLimitAndGivesHalfItsSquads)
{
    emptyGarrisons();
    SLArmy* garrison = city("Dova")->getArmy();
    fill(garrison, 6);
    garrison->SquadsLimit = 4;
    // Borsk's own view: 6 squads minus half of the limit 4, which is 2, leaves 4.
    EXPECT_EQ(SLForcesProvider::getSquadSurplus(garrison, kBorsk), 4);
    garrison->MisinformationFactor = 0.5f;
    setRelation(kArland, kBorsk, rtOpponents);
    EXPECT_EQ(SLForcesProvider::getSquadSurplus(garrison, kArland), 1) << "3 seen, 2 kept";

    struct Case {
        int32_t carried;
        int32_t most;
        int32_t given;
    };
    // giveSquads hands over half the person's squads, capped by most unless it is -1: 5 gives 2, 7
    // gives half (3) capped to 2, and 1 gives 0.
    const Case cases[] = { { 5, -1, 2 }, { 7, 2, 2 }, { 1, -1, 0 } };
    for (const Case& c : cases) {
        SLPerson* person = commander(kBorsk, pos("Cora"), c.carried);
        // A commander with no squads supplies the empty receiving army.
        SLArmy* target = commander(kBorsk, pos("Cora"), 0)->getArmy();
        EXPECT_EQ(SLForcesProvider::giveSquads(person, target, c.most), c.given)
            << c.carried << " " << c.most;
        EXPECT_EQ(target->getCount(), c.given);
    }
    // Taking stops at the taker's room.
    SLPerson* taker = commander(kBorsk, pos("Dova"), 1);
    // The taker holds 1 squad against a limit of 3, so it has room for 2. The garrison, now seen
    // at full strength, could spare 4, so only 2 move and the garrison keeps 4 of its 6.
    taker->getArmy()->SquadsLimit = 3;
    garrison->MisinformationFactor = 1.0f;
    EXPECT_EQ(SLForcesProvider::takeSquads(taker, -1, garrison), 2);
    EXPECT_EQ(garrison->getCount(), 4);
}

// For a computer-controlled person, addAttackCityAction also creates a ttAttackCity task named
// after the target city. The task is deleted when the plan ends in battle and also when the plan
// is stopped.
TEST_F(SLWarAITest, AComputerAttackPlanMarchesAttacksAndDropsItsTaskHoweverItEnds)
{
    setRelation(kArland, kBorsk, rtOpponents);
    emptyGarrisons();
    fill(city("Alba")->getArmy(), 1);
    SLPerson* general = commander(kBorsk, pos("Dova"), 6);
    ASSERT_FALSE(general->isHumanControlled());
    ASSERT_TRUE(general->addAttackCityAction(city("Alba")));
    SLWarAITask* task = general->getTaskAI();
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(task->type, ttAttackCity);
    EXPECT_EQ(task->name, "Alba");
    runUntilIdle(general, 40000);
    EXPECT_TRUE(general->getActionQueue()->isEmpty());
    EXPECT_EQ(battles->lastCity, city("Alba"));
    EXPECT_EQ(battles->lastAttacker, general);
    EXPECT_EQ(general->getTaskAI(), nullptr);
    EXPECT_EQ(warAI(kBorsk)->getTaskCount(), 0u);

    // A plan called off on the way leaves no task behind either.
    SLPerson* second = commander(kBorsk, pos("Dova"), 6);
    ASSERT_TRUE(second->addAttackCityAction(city("Bria")));
    ASSERT_NE(second->getTaskAI(), nullptr);
    runUntilIdle(second, 50);
    second->stop();
    EXPECT_EQ(second->getTaskAI(), nullptr);
    EXPECT_EQ(warAI(kBorsk)->getTaskCount(), 0u);
}

// findNearestGeneral picks by path length among persons with the General profession. With false it
// skips the nation's leader while another general can go and returns the leader only as a last
// resort; with true it never returns the leader.
TEST_F(SLWarAITest, ARebellionBringsTheNearestFreeGeneralTheLeaderOnlyAsALastResort)
{
    emptyGarrisons();
    // A general of Borsk at Dova and one farther off at Cora; Dova's rebels.
    auto general = [this](const char* at) {
        SLPerson* person = commander(kBorsk, pos(at), 2);
        person->getAbilities()->addProfession("General");
        return person;
    };
    SLPerson* near = general("Dova");
    SLPerson* far = general("Cora");
    SLPerson* clerk = commander(kBorsk, pos("Dova"), 2); // no profession
    // Both generals must reach Dova, with near on the shorter path, for the picks below to mean
    // anything.
    ASSERT_GE(near->getPathLength(pos("Dova")), 0.0f);
    ASSERT_LT(near->getPathLength(pos("Dova")), far->getPathLength(pos("Dova")));
    SLWarAI* war = warAI(kBorsk);
    EXPECT_EQ(war->findNearestGeneral(pos("Dova"), false), near);
    // Making near the nation's leader moves the pick to far.
    players->getPlayer(kBorsk)->MainPersonId = near->getId();
    EXPECT_EQ(war->findNearestGeneral(pos("Dova"), false), far) << "the leader stays while another can go";
    EXPECT_EQ(war->findNearestGeneral(pos("Dova"), true), far);
    // The quest lock takes far out of the choice, leaving only the leader.
    far->setFlag(SLPERSON_QUEST_LOCK, true);
    EXPECT_EQ(war->findNearestGeneral(pos("Dova"), false), near) << "the leader as the last resort";
    EXPECT_EQ(war->findNearestGeneral(pos("Dova"), true), nullptr);
    (void)clerk;

    // Off the gathering step, so the plan waits at its start.
    SLPersonManager::setStepCounter(1);
    // The chosen general gets a task named after the rebel city and a filled action queue.
    war->putDownRebellion(city("Dova"));
    ASSERT_NE(near->getTaskAI(), nullptr);
    EXPECT_EQ(near->getTaskAI()->name, "Dova");
    EXPECT_FALSE(near->getActionQueue()->isEmpty());
    // One on the way is enough; the human nation plans nothing.
    far->setFlag(SLPERSON_QUEST_LOCK, false);
    war->putDownRebellion(city("Dova"));
    EXPECT_EQ(far->getTaskAI(), nullptr);
    SLPerson* arland = commander(kArland, pos("Alba"), 2);
    arland->getAbilities()->addProfession("General");
    warAI(kArland)->putDownRebellion(city("Alba"));
    EXPECT_EQ(arland->getTaskAI(), nullptr);
}

} // namespace person_orders_test
