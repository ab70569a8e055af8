// The computer player's person orders: gathering, reinforcement, escort,
// squad transfers and dropping a war task.
#include "PersonOrdersFixture.h"

#include "StrategicLevel/actors/SLAIActionCmds.h"
#include "StrategicLevel/ai/SLPlayerAI.h"
#include "StrategicLevel/ai/SLWarAI.h"

#include <gtest/gtest.h>

namespace person_orders_test {

// Adds a lookup of a nation's war AI and a way to run one queue update at a chosen step.
class SLAIActionCmdsTest : public PersonOrdersFixture {
protected:
    SLWarAI* warAI(int32_t playerId) const { return players->getPlayer(playerId)->getAI()->getWarAI(); }

    // One update of the person's queue at the step.
    void stepAt(SLPerson* person, int32_t step)
    {
        SLPersonManager::setStepCounter(step);
        // Only the queue is updated, not the whole person, so nothing moves. Each call runs
        // exactly one update at that step.
        person->getActionQueue()->update();
    }
};

// Each case starts a new actor with 2 squads and a limit of 2, so the army is already full. At
// step 3 the order is still queued; at step 120 it finds the army full and ends.
TEST_F(SLAIActionCmdsTest, GatherersActOnlyOnGatedStepsAndAFullArmyEndsBoth)
{
    setRelation(kArland, kBorsk, rtOpponents);
    struct Case {
        const char* what;
        bool beforeAttack;
    };
    const Case cases[] = { { "gathering", false }, { "gathering before an attack", true } };
    for (const Case& c : cases) {
        SLPerson* actor = commander(kBorsk, pos("Dova"), 2);
        actor->getArmy()->SquadsLimit = 2;
        // The cast gives both branches of the conditional the common base type.
        AbstractCommand* order = c.beforeAttack ? static_cast<AbstractCommand*>(
                                     new SLCollectSquadsBeforeAttackForAIActionCmd(actor, city("Alba")))
                                                : new SLCollectSquadsForAIActionCmd(actor);
        actor->getActionQueue()->insertCommand(order);
        stepAt(actor, 3);
        EXPECT_FALSE(actor->getActionQueue()->isEmpty()) << c.what;
        stepAt(actor, 120);
        EXPECT_TRUE(actor->getActionQueue()->isEmpty()) << c.what;
        // The actor leaves the game before the next case adds another commander.
        actor->setPlayer(nullptr);
    }
}

TEST_F(SLAIActionCmdsTest, AGathererMarchesToAGarrisonWithSpareSquadsAndTakesThem)
{
    SLPerson* actor = commander(kBorsk, pos("Dova"), 1);
    SLArmy* garrison = city("Cora")->getArmy();
    garrison->removeAllSquads();
    for (int32_t i = 0; i < 4; ++i) {
        ASSERT_NE(garrison->addNewSquad("Infantry_France"), nullptr);
    }
    // Half the limit stays: 4 squads over a limit of 2 leave 3 to spare.
    garrison->SquadsLimit = 2;
    ASSERT_EQ(SLForcesProvider::getSquadSurplus(garrison, kBorsk), 3);
    actor->getActionQueue()->insertCommand(new SLCollectSquadsForAIActionCmd(actor));
    // The loop stops as soon as the actor has 4 squads: his 1 plus the 3 spare. That leaves the
    // garrison with 4 - 3 = 1.
    for (int32_t step = 0; step < 40000 && !actor->getActionQueue()->isEmpty(); ++step) {
        SLPersonManager::setStepCounter(step);
        actor->update();
        if (actor->getArmy()->getCount() == 4) {
            break;
        }
    }
    EXPECT_EQ(actor->getArmy()->getCount(), 4);
    EXPECT_EQ(garrison->getCount(), 1);
}

// Alba's 10 extra squads against the actor's 1 keep him below the factor of 1.5, so he asks for
// help. The helper at Cora with 3 squads is the only other Borsk commander.
TEST_F(SLAIActionCmdsTest, AReinforcementCallsACommanderWhoseCancelDropsTaskAndEscort)
{
    // The actor asks for help only while it is not superior enough.
    testing_support::SavedCVar factor { cv_ai_slSuperiorityFactorOffence };
    cv_ai_slSuperiorityFactorOffence->setFromString("1.5");
    setRelation(kArland, kBorsk, rtOpponents);
    SLArmy* garrison = city("Alba")->getArmy();
    for (int32_t i = 0; i < 10; ++i) {
        garrison->addNewSquad("Infantry_France");
    }
    SLPerson* actor = commander(kBorsk, pos("Dova"), 1);
    SLPerson* helper = commander(kBorsk, pos("Cora"), 3);
    actor->getActionQueue()->insertCommand(new SLGetReinforcementForAIActionCmd(actor, city("Alba")));
    stepAt(actor, 120);
    ASSERT_FALSE(actor->getActionQueue()->isEmpty());
    SLWarAITask* task = helper->getTaskAI();
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(task->type, ttReinforcement);
    // The reinforcement task is named "<helper> - <actor>" and is registered under that name with
    // Borsk's war AI.
    EXPECT_EQ(task->name, helper->getName() + " - " + actor->getName());
    EXPECT_EQ(warAI(kBorsk)->findTask(ttReinforcement, task->name), task);
    EXPECT_NE(helper->getActionQueue()->findCommand("SLCollectSquadsForAIActionCmd"), nullptr);
    EXPECT_NE(helper->getActionQueue()->findCommand("SLEscortActionCmd"), nullptr);

    // Cancelling the actor's order reaches the helper: his task is removed from the war AI and his
    // gathering and escort orders are dropped.
    actor->stop();
    EXPECT_EQ(helper->getTaskAI(), nullptr);
    EXPECT_EQ(warAI(kBorsk)->getTaskCount(), 0u);
    EXPECT_TRUE(helper->getActionQueue()->isEmpty());
}

// The setup matches the previous test, but without a helper: no commander can be called, so the
// request ends at once and leaves exit code 1.
TEST_F(SLAIActionCmdsTest, ANationWithoutHelpersEndsTheRequestWithExitCodeOne)
{
    // The actor asks for help only while it is not superior enough.
    testing_support::SavedCVar factor { cv_ai_slSuperiorityFactorOffence };
    cv_ai_slSuperiorityFactorOffence->setFromString("1.5");
    setRelation(kArland, kBorsk, rtOpponents);
    for (int32_t i = 0; i < 10; ++i) {
        city("Alba")->getArmy()->addNewSquad("Infantry_France");
    }
    SLPerson* actor = commander(kBorsk, pos("Dova"), 1);
    actor->getActionQueue()->insertCommand(new SLGetReinforcementForAIActionCmd(actor, city("Alba")));
    stepAt(actor, 120);
    EXPECT_TRUE(actor->getActionQueue()->isEmpty());
    EXPECT_EQ(actor->getActionQueue()->getLastExitCode(), 1);
}

// With a radius of 40, half a radius is 20: an escort 15 away stays put, while one 60 away opens a
// sub-queue to follow. Either way the escort order stays queued.
TEST_F(SLAIActionCmdsTest, AnEscortFollowsOnlyOutsideHalfAnArmyRadius)
{
    SLPerson* escorted = commander(kBorsk, pos("Dova"), 1, 40.0f);
    struct Case {
        const char* what;
        float away;
        bool follows;
    };
    const Case cases[] = { { "within half a radius", 15.0f, false }, { "beyond it", 60.0f, true } };
    for (const Case& c : cases) {
        SLPerson* escort = commander(kBorsk, pos("Dova") + Vector3(c.away, 0.0f, 0.0f), 1, 40.0f);
        auto* order = new SLEscortActionCmd(escort, escorted->getId());
        escort->getActionQueue()->insertCommand(order);
        stepAt(escort, 3);
        EXPECT_EQ(order->peekSubQueue() != nullptr, c.follows) << c.what;
        EXPECT_FALSE(escort->getActionQueue()->isEmpty()) << c.what;
        escort->stop();
    }
    // The escorted person leaves the game: the escort ends.
    SLPerson* escort = commander(kBorsk, pos("Dova"), 1, 40.0f);
    escort->getActionQueue()->insertCommand(new SLEscortActionCmd(escort, escorted->getId()));
    // The escorted person leaves the game, so at the next update the escort finds no one to
    // follow.
    escorted->setPlayer(nullptr);
    stepAt(escort, 3);
    EXPECT_TRUE(escort->getActionQueue()->isEmpty());
}

TEST_F(SLAIActionCmdsTest, ReachingTheTaskDropAndTheEscortRemovalEndTheirWork)
{
    SLPerson* leader = commander(kBorsk, pos("Dova"), 1);
    SLPerson* escort = commander(kBorsk, pos("Cora"), 1);
    escort->getActionQueue()->insertCommand(new SLEscortActionCmd(escort, leader->getId()));
    // The drop-task and remove-escort orders both run in the single update at step 3, so the
    // leader's queue empties, his task is gone, and his escort's order is ended as well.
    leader->setTaskAI(warAI(kBorsk)->createTask(ttAttackCity, "x"));
    leader->getActionQueue()->insertCommand(new SLRemoveTaskAICmd(leader));
    leader->getActionQueue()->insertCommand(new SLRemoveEscortActionCmd(leader));
    stepAt(leader, 3);
    EXPECT_TRUE(leader->getActionQueue()->isEmpty());
    EXPECT_EQ(leader->getTaskAI(), nullptr);
    EXPECT_EQ(warAI(kBorsk)->getTaskCount(), 0u);
    EXPECT_TRUE(escort->getActionQueue()->isEmpty());
}

TEST_F(SLAIActionCmdsTest, APersonChangingNationLeavesHisTaskWithTheOldNationsWarAI)
{
    SLPerson* leader = commander(kBorsk, pos("Dova"), 1);
    leader->setTaskAI(warAI(kBorsk)->createTask(ttAttackCity, "x"));
    ASSERT_EQ(warAI(kBorsk)->getTaskCount(), 1u);
    // Changing nation drops the task from Borsk's war AI, and Arland's war AI gains none.
    leader->setPlayer(players->getPlayer(kArland));
    EXPECT_EQ(leader->getTaskAI(), nullptr);
    EXPECT_EQ(warAI(kBorsk)->getTaskCount(), 0u);
    EXPECT_EQ(warAI(kArland)->getTaskCount(), 0u);
}

TEST_F(SLAIActionCmdsTest, TransfersGiveHalfOrTakeTheSpareAndWaitOnNeutralGround)
{
    SLPerson* actor = commander(kArland, pos("Alba"), 6);
    SLArmy* garrison = city("Alba")->getArmy();
    garrison->removeAllSquads();
    // Giving with -1 hands over half the army: 6 squads become 3 with the actor and 3 in the
    // emptied garrison.
    actor->getActionQueue()->insertCommand(new SLTransferSquadsForAIActionCmd(
        city("Alba"), actor, SLTransferSquadsForAIActionCmd::kGive, false, -1));
    stepAt(actor, 3);
    EXPECT_EQ(actor->getArmy()->getCount(), 3);
    EXPECT_EQ(garrison->getCount(), 3);
    // Half the garrison's limit stays: 3 over a limit of 2 leave 2, one asked.
    garrison->SquadsLimit = 2;
    actor->getActionQueue()->insertCommand(new SLTransferSquadsForAIActionCmd(
        city("Alba"), actor, SLTransferSquadsForAIActionCmd::kTake, false, 1));
    stepAt(actor, 6);
    EXPECT_EQ(actor->getArmy()->getCount(), 4);
    EXPECT_EQ(garrison->getCount(), 2);

    // On the ground of a nation at peace nothing moves.
    SLPerson* visitor = commander(kArland, pos("Dova"), 4);
    // Dova is Borsk ground and this test sets no war with Borsk, so the order to give to Alba
    // moves no squad.
    visitor->getActionQueue()->insertCommand(new SLTransferSquadsForAIActionCmd(
        city("Alba"), visitor, SLTransferSquadsForAIActionCmd::kGive, false, -1));
    stepAt(visitor, 9);
    EXPECT_EQ(visitor->getArmy()->getCount(), 4);
}

} // namespace person_orders_test
