// The person orders on the small map: arrival rules, their saves, the
// attacks and the orders a person builds for itself.
#include "PersonOrdersFixture.h"

#include "StrategicLevel/actors/SLAIActionCmds.h"
#include "StrategicLevel/actors/SLPersonAbilities.h"
#include "StrategicLevel/actors/SLPersonActionCmds.h"
#include "StrategicLevel/actors/SLPersonSeaRoute.h"
#include "StrategicLevel/ai/SLPlayerAI.h"
#include "StrategicLevel/ai/SLWarAI.h"
#include "commands/blocks/CommandIF.h"
#include "foundation/attr/AttributeTree.h"
#include "support/MessageStoreSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

namespace person_orders_test {

namespace {

Attr::AttributeHandle saved(AbstractCommand& order)
{
    const Attr::AttributeHandle node = Attr::createAttribute("Cmd", Attr::TYPE_OBJECT);
    order.save(node);
    return node;
}

size_t binarySize(const Attr::AttributeHandle& node, const char* name)
{
    const Attr::AttributeHandle& child = Attr::findChild(node, name);
    if (!child || child->getType() != Attr::TYPE_BINARY) {
        return 0;
    }
    const SharedPtr<QCC::DataChunk> bytes = child->getValue<Attr::TYPE_BINARY>();
    return bytes ? bytes->size : 0;
}

} // namespace

using SLPersonActionCmdsTest = PersonOrdersFixture;

// Only x and z count toward arrival, and the squared tolerance must be strictly greater than the
// squared planar distance. The 3-4-5 point has squared distance 25. Tolerance 5 gives 25, which is
// not greater, so it has not arrived; tolerance 6 gives 36, so it has. Tolerance 0 or below is
// treated as 1, so 0.5 (0.25 < 1) arrives and 1.0 (1 < 1 is false) does not.
TEST(SLGoToPointArrival, ToleranceSquaredMustExceedThePlanarDistance)
{
    struct Case {
        const char* what;
        Vector3 where;
        int32_t tolerance;
        bool arrived;
    };
    const Case cases[] = {
        { "height is ignored", Vector3(0.5f, 900.0f, 0.5f), 1, true },
        { "3-4-5 on the edge is outside", Vector3(3.0f, 0.0f, 4.0f), 5, false },
        { "3-4-5 within 6", Vector3(3.0f, 0.0f, 4.0f), 6, true },
        { "tolerance 0 counts as 1", Vector3(0.5f, 0.0f, 0.0f), 0, true },
        { "tolerance 0 still needs to be close", Vector3(1.0f, 0.0f, 0.0f), 0, false },
        { "a negative tolerance counts as 1", Vector3(), -7, true },
    };
    // Each case reports its own text on failure, so one broken rule does not hide the others.
    for (const Case& c : cases) {
        EXPECT_EQ(SLGoToPointActionCmd::isWithin(c.where, Vector3(), c.tolerance), c.arrived) << c.what;
    }
}

// Arrival ends the walk with exit code 0 and clears the path. The step budget of 20000 only bounds
// the run.
TEST_F(SLPersonActionCmdsTest, AWalkArrivesWithinItsToleranceAndOneStoppedShortFails)
{
    SLPerson* walker = commander(kArland, pos("Alba"), 1);
    auto* walk = new SLGoToPointActionCmd(pos("Bria"), walker, 10, "test");
    walker->getActionQueue()->insertCommand(walk);
    runUntilIdle(walker, 20000);
    EXPECT_EQ(walker->getActionQueue()->getLastExitCode(), 0);
    EXPECT_TRUE(SLGoToPointActionCmd::isWithin(walker->getPos(), pos("Bria"), 10));
    EXPECT_TRUE(walker->getPath().empty());

    // Thirty steps are not enough to get back to Alba, which the assert confirms. The walk is then
    // stopped short through the base-class stop. The qualified call skips any SLPerson override,
    // so no AI task is touched. The next updates end the order with exit code 1 because it is not
    // within tolerance.
    walker->getActionQueue()->insertCommand(new SLGoToPointActionCmd(pos("Alba"), walker, 10, "test"));
    runUntilIdle(walker, 30);
    ASSERT_FALSE(walker->getActionQueue()->isEmpty());
    walker->SLMovableGameObject::stop();
    runUntilIdle(walker, 10);
    EXPECT_TRUE(walker->getActionQueue()->isEmpty());
    EXPECT_EQ(walker->getActionQueue()->getLastExitCode(), 1);
}

// The current form is one binary child named after the class plus the ActorId integer. The label
// is not part of the save and loads back empty.
TEST_F(SLPersonActionCmdsTest, AWalkSavesNineteenBytesAndLoadsTheOlderForm)
{
    SLPerson* walker = commander(kArland, pos("Alba"), 1);
    SLGoToPointActionCmd walk(Vector3(1.5f, 2.5f, -3.5f), walker, 12, "label");
    const Attr::AttributeHandle node = saved(walk);
    EXPECT_EQ(SLSaveNodes::getInteger(node, "ActorId", -1), walker->getId());
    EXPECT_EQ(binarySize(node, "SLGoToPointActionCmd"), 19u);

    SLGoToPointActionCmd back;
    EXPECT_TRUE(back.load(node));
    EXPECT_EQ(back.getActor(), walker);
    EXPECT_EQ(back.getPoint(), Vector3(1.5f, 2.5f, -3.5f));
    EXPECT_EQ(back.getTolerance(), 12);
    EXPECT_EQ(back.getLabel(), "");

    // The older form is built by hand as separate named fields (PosX, PosY, PosZ, Tolerance). It
    // loads into the same point and tolerance, and a fresh save writes it in the 19-byte binary
    // form.
    const Attr::AttributeHandle older = Attr::createAttribute("Cmd", Attr::TYPE_OBJECT);
    SLSaveNodes::setInteger(older, "ActorId", walker->getId());
    SLSaveNodes::setFloat(older, "PosX", 7.0f);
    SLSaveNodes::setFloat(older, "PosY", 8.0f);
    SLSaveNodes::setFloat(older, "PosZ", 9.0f);
    SLSaveNodes::setInteger(older, "Tolerance", 4);
    SLGoToPointActionCmd fromOlder;
    EXPECT_TRUE(fromOlder.load(older));
    EXPECT_EQ(fromOlder.getPoint(), Vector3(7.0f, 8.0f, 9.0f));
    EXPECT_EQ(fromOlder.getTolerance(), 4);
    EXPECT_EQ(binarySize(saved(fromOlder), "SLGoToPointActionCmd"), 19u);
}

// Each case is either refused by createFromAttribute or yields an order that ends on its first
// update with exit code 1 and leaves the queue empty.
TEST_F(SLPersonActionCmdsTest, OrdersWithoutAnActorOrWithBrokenFieldsEndAtTheirStart)
{
    SLPerson* walker = commander(kArland, pos("Alba"), 1);
    SLGoToPointActionCmd walk(pos("Bria"), walker, 5, "test");
    Attr::AttributeHandle shortBlob = saved(walk);
    // The blob claims more than it holds.
    {
        SharedPtr<QCC::DataChunk> bytes(new QCC::DataChunk());
        const uint8_t cut[] = { 0, 16, 0, 5, 0, 0, 0 };
        ASSERT_TRUE(bytes->allocate(sizeof(cut)));
        std::copy(std::begin(cut), std::end(cut), bytes->data);
        // The child was saved as TYPE_BINARY, so it is cast to the typed attribute to swap its
        // chunk in place. The rest of the saved node stays as written.
        static_cast<Attr::TypedAttribute<Attr::TYPE_BINARY>*>(
            Attr::findChild(shortBlob, "SLGoToPointActionCmd").get())
            ->value->set(bytes);
    }
    // Both broken pursuit nodes start from the same valid save and differ in one string field
    // each: OldTargetPos holds only two numbers, AccessibledTerritories holds a non-number.
    SLGoToPersonActionCmd pursuit(walker, 0, 5);
    Attr::AttributeHandle twoNumbers = saved(pursuit);
    SLSaveNodes::setString(twoNumbers, "OldTargetPos", "1 2");
    Attr::AttributeHandle junkTerritories = saved(pursuit);
    SLSaveNodes::setString(junkTerritories, "AccessibledTerritories", "1 x 3");
    // An ActorId of -1 names no person, so the order has nobody to act on.
    Attr::AttributeHandle noActor = saved(walk);
    SLSaveNodes::setInteger(noActor, "ActorId", -1);

    struct Case {
        const char* what;
        Attr::AttributeHandle node;
    };
    const Case cases[] = {
        { "a blob shorter than its length", shortBlob },
        { "a two-number OldTargetPos", twoNumbers },
        { "junk in AccessibledTerritories", junkTerritories },
        { "no actor", noActor },
    };
    for (const Case& c : cases) {
        // Either dropped by the load or ended at its start.
        AbstractCommand* order = AbstractCommand::createFromAttribute(c.node);
        if (order == nullptr) {
            continue;
        }
        // A fresh queue on the walker per case keeps one case's leftovers out of the next. The
        // queue's exit code is read after a single update.
        ObjectCmdQueue<SLPerson> queue(walker);
        queue.insertCommand(order);
        queue.update();
        EXPECT_TRUE(queue.isEmpty()) << c.what;
        EXPECT_EQ(queue.getLastExitCode(), 1) << c.what;
    }
}

// A city target is saved under "City" as the string "Dova" and resolved back to the same city,
// whose army becomes the target army.
TEST_F(SLPersonActionCmdsTest, ATargetOrderKeepsItsCityByIdAndTakesOnlyABuiltFortification)
{
    SLPerson* actor = commander(kArland, pos("Alba"), 1);
    SLForcesExchangeActionCmd toCity(city("Dova"), actor, false);
    const Attr::AttributeHandle node = saved(toCity);
    EXPECT_EQ(SLSaveNodes::getString(node, "City"), "Dova");
    SLForcesExchangeActionCmd back;
    EXPECT_TRUE(back.load(node));
    EXPECT_EQ(back.getTargetCity(), city("Dova"));
    EXPECT_EQ(back.getTargetArmy(), city("Dova")->getArmy());

    // A person target writes no "City" child, and its target army is that person's army. Once the
    // person leaves the game via setPlayer(nullptr), the army lookup gives nullptr.
    SLForcesExchangeActionCmd toPerson(actor, actor->getId());
    EXPECT_FALSE(Attr::findChild(saved(toPerson), "City"));
    EXPECT_EQ(toPerson.getTargetArmy(), actor->getArmy());
    actor->setPlayer(nullptr);
    EXPECT_EQ(toPerson.getTargetArmy(), nullptr);

    // With the fortification flag set, the army comes from the city's fortification. Dova has
    // none, so the result is nullptr rather than the city's own army.
    SLForcesExchangeActionCmd toFort(city("Dova"), actor, true);
    EXPECT_EQ(toFort.getTargetArmy(), nullptr); // Dova has no fortification
}

// The attacker starts at the target's getFishPos, so one update is enough. In every case the order
// ends after that update, and only the listed cases reach the battle hook recorded in
// battles->lastCity. The relation matters only for an owned, non-neutral, non-rebel city, and a
// neutral attacker fights even an ally. A city with owner -1 is never attacked.
TEST_F(SLPersonActionCmdsTest, ACityIsAttackedOnlyAtWarOrWhenItsOwnerIsNeutralOrRebel)
{
    SLCity* rebelCity = map->getCityManager()->addCity("Rebelton", kRebel, Vector3(480.0f, 0.0f, -480.0f));
    SLCity* nobodys = map->getCityManager()->addCity("Nowhere", -1, Vector3(400.0f, 0.0f, -400.0f));
    struct Case {
        const char* what;
        int32_t attacker;
        SLCity* target;
        int32_t relation; // of the attacker and the owner, both ways
        bool battle;
    };
    const Case cases[] = {
        { "at war", kArland, city("Dova"), rtOpponents, true },
        { "at peace", kArland, city("Dova"), rtNeutral, false },
        { "allied", kArland, city("Dova"), rtAllies, false },
        { "a neutral city", kArland, city("Esta"), rtNeutral, true },
        { "a rebel city", kArland, rebelCity, rtNeutral, true },
        { "the neutral attacker and an ally", kNeutral, city("Dova"), rtAllies, true },
        { "a city without owner", kArland, nobodys, rtOpponents, false },
    };
    for (const Case& c : cases) {
        // An ownerless city has player id -1, so no relation is set for it.
        if (c.target->getPlayerId() >= 0) {
            setRelation(c.attacker, c.target->getPlayerId(), c.relation);
        }
        SLPerson* attacker = commander(c.attacker, c.target->getFishPos(), 1);
        // Reset per case, so a battle left by an earlier case cannot satisfy this one.
        battles->lastCity = nullptr;
        attacker->getActionQueue()->insertCommand(new SLAttackCityActionCmd(attacker, c.target));
        attacker->getActionQueue()->update();
        EXPECT_TRUE(attacker->getActionQueue()->isEmpty()) << c.what;
        EXPECT_EQ(battles->lastCity, c.battle ? c.target : nullptr) << c.what;
        // Taking the attacker out of the game keeps it from acting in later cases.
        attacker->setPlayer(nullptr);
    }
}

// Stopping the person drops its AI task only when the task kind matches the cancelled order: a
// city attack drops ttAttackCity, and a person attack drops ttAttackPerson. A dropped task is
// cleared from the person and no longer held by the war AI. Otherwise both keep it.
TEST_F(SLPersonActionCmdsTest, ACancelledAttackDropsOnlyItsOwnKindOfTask)
{
    SLWarAI* war = players->getPlayer(kBorsk)->getAI()->getWarAI();
    struct Case {
        int32_t taskType;
        bool cityAttack;
        bool dropped;
    };
    const Case cases[] = {
        { ttAttackCity, true, true },
        { ttReinforcement, true, false },
        { ttAttackPerson, false, true },
        { ttAttackCity, false, false },
    };
    for (const Case& c : cases) {
        SLPerson* actor = commander(kBorsk, pos("Dova"), 1);
        SLPerson* target = commander(kArland, pos("Alba"), 1);
        SLWarAITask* task = war->createTask(c.taskType, "t");
        actor->setTaskAI(task);
        if (c.cityAttack) {
            actor->getActionQueue()->insertCommand(new SLAttackCityActionCmd(actor, city("Alba")));
        } else {
            actor->getActionQueue()->insertCommand(new SLAttackPersonActionCmd(actor, target->getId(), 5));
        }
        actor->stop();
        EXPECT_EQ(actor->getTaskAI() == nullptr, c.dropped) << c.taskType;
        EXPECT_EQ(war->hasTask(task), !c.dropped) << c.taskType;
        // The task is cleared by hand so the next case starts without one.
        actor->setTaskAI(nullptr);
    }
}

// The target stands 3 units away, within the tolerance of 10. While the battle dialog is shown,
// the order waits without starting a battle. Once the dialog is hidden, it completes with this
// attacker and target.
TEST_F(SLPersonActionCmdsTest, APersonAttackFailsWhenItsTargetSailsOrGoesAndWaitsForTheBattleDialog)
{
    setRelation(kArland, kBorsk, rtOpponents);
    SLPerson* attacker = commander(kArland, pos("Alba"), 3);
    SLPerson* target = commander(kBorsk, pos("Alba") + Vector3(3.0f, 0.0f, 0.0f), 1);
    SLBattleGUI::setShown(true);
    attacker->getActionQueue()->insertCommand(new SLAttackPersonActionCmd(attacker, target->getId(), 10));
    runUntilIdle(attacker, 30);
    EXPECT_FALSE(attacker->getActionQueue()->isEmpty());
    EXPECT_EQ(battles->lastTarget, nullptr);
    SLBattleGUI::setShown(false);
    runUntilIdle(attacker, 30);
    EXPECT_TRUE(attacker->getActionQueue()->isEmpty());
    EXPECT_EQ(battles->lastAttacker, attacker);
    EXPECT_EQ(battles->lastTarget, target);

    // Gone from the game on the way.
    SLPerson* runner = commander(kBorsk, pos("Dova"), 1);
    // After 10 steps the pursuit of the distant runner is still going. Removing the runner from
    // the game then ends it with exit code 1.
    attacker->getActionQueue()->insertCommand(new SLAttackPersonActionCmd(attacker, runner->getId(), 10));
    runUntilIdle(attacker, 10);
    ASSERT_FALSE(attacker->getActionQueue()->isEmpty());
    runner->setPlayer(nullptr);
    runUntilIdle(attacker, 10);
    EXPECT_TRUE(attacker->getActionQueue()->isEmpty());
    EXPECT_EQ(attacker->getActionQueue()->getLastExitCode(), 1);

    // A target at sea is not attacked at all.
    SLPerson* sailor = commander(kBorsk, pos("Cora"), 1);
    // Once the sailor is in sea mode between two cities, addAttackPersonAction refuses and returns
    // nullptr, so no order is queued.
    ASSERT_TRUE(sailor->getSeaRoute()->startSeaMode(city("Cora"), city("Fira")));
    EXPECT_EQ(attacker->addAttackPersonAction(sailor), nullptr);
}

TEST_F(SLPersonActionCmdsTest, AGeneralSentAgainstACityAtWarMarchesAndTheBattleComes)
{
    setRelation(kArland, kBorsk, rtOpponents);
    SLPerson* general = commander(kArland, pos("Alba"), 4);
    ASSERT_TRUE(general->addAttackCityAction(city("Dova")));
    // Measured before the march so the test proves the general actually closed from beyond 41
    // units to within 41.
    const double before = (general->getPos() - pos("Dova")).length();
    runUntilIdle(general, 40000);
    EXPECT_TRUE(general->getActionQueue()->isEmpty());
    EXPECT_EQ(battles->lastCity, city("Dova"));
    EXPECT_EQ(battles->lastAttacker, general);
    EXPECT_LT((general->getPos() - pos("Dova")).length(), 41.0);
    EXPECT_GT(before, 41.0);
}

TEST_F(SLPersonActionCmdsTest, ACityChangingHandsOnTheWayCancelsTheAttack)
{
    setRelation(kArland, kBorsk, rtOpponents);
    SLPerson* general = commander(kArland, pos("Alba"), 4);
    ASSERT_TRUE(general->addAttackCityAction(city("Dova")));
    // After 60 steps the march must still be under way, so the change of owner happens mid-route.
    // The order then ends without any battle.
    runUntilIdle(general, 60);
    ASSERT_FALSE(general->getActionQueue()->isEmpty());
    city("Dova")->setPlayer(kNeutral);
    runUntilIdle(general, 40000);
    EXPECT_TRUE(general->getActionQueue()->isEmpty());
    EXPECT_EQ(battles->lastCity, nullptr);
}

// The relation is checked in both directions after prepareWarAgainst. Only a declaration adds
// exactly one message, with key IDS_MSG_OnWarDeclaration_1_1. A computer nation at peace stays at
// peace and says nothing, and a neutral target is never set to war.
TEST_F(SLPersonActionCmdsTest, PreparingAWarSettlesTheRelationsFirst)
{
    struct Case {
        const char* what;
        int32_t attacker;
        int32_t target;
        int32_t relation;
        int32_t expected; // attacker's relation to the target afterwards
        bool news; // a declaration of war in the game log
    };
    const Case cases[] = {
        { "already at war", kArland, kBorsk, rtOpponents, rtOpponents, false },
        { "the human nation at peace declares war", kArland, kBorsk, rtNeutral, rtOpponents, true },
        { "a computer nation at peace declares nothing", kBorsk, kArland, rtNeutral, rtNeutral, false },
        { "a computer nation turning on an ally declares war", kBorsk, kArland, rtAllies, rtOpponents, true },
        { "the neutral nation is never at war", kArland, kNeutral, rtNeutral, rtNeutral, false },
    };
    // The store is shared across cases, so each case counts only the messages added since its own
    // start.
    SLMessageManager& store = testing_support::messageStore();
    for (const Case& c : cases) {
        setRelation(c.attacker, c.target, c.relation);
        SLPerson* person = commander(c.attacker, pos("Alba"), 1);
        const size_t before = store.getMessages().size();
        person->prepareWarAgainst(players->getPlayer(c.target));
        EXPECT_EQ(relations->getRelation(c.attacker, c.target)->type, c.expected) << c.what;
        EXPECT_EQ(relations->getRelation(c.target, c.attacker)->type, c.expected) << c.what;
        EXPECT_EQ(store.getMessages().size(), before + (c.news ? 1 : 0)) << c.what;
        if (c.news) {
            EXPECT_EQ(store.getMessages().back()->getKey(), "IDS_MSG_OnWarDeclaration_1_1") << c.what;
        }
        person->setPlayer(nullptr);
    }
    // Turning on an ally ends every alliance of the attacker.
    setRelation(kArland, kBorsk, rtAllies);
    setRelation(kArland, kRebel, rtAllies);
    commander(kArland, pos("Alba"), 1)->prepareWarAgainst(players->getPlayer(kBorsk));
    EXPECT_EQ(relations->getRelation(kArland, kBorsk)->type, rtOpponents);
    // Any nation still allied with Arland fails the test. That includes the rebels, whose alliance
    // is ended along with Borsk's.
    for (const int32_t ally : relations->getNationsByRelations(kArland, rtAllies)) {
        ADD_FAILURE() << "still allied with " << ally;
    }
}

// Without a commander profession the exchange queues a single CommandBlockOR that only travels.
// After "General" is added, a second command follows: a CommandIF whose true branch holds
// SLForcesExchangeActionCmd.
TEST_F(SLPersonActionCmdsTest, ASquadExchangeWithACityByANonCommanderOnlyTravels)
{
    SLPerson* walker = commander(kArland, pos("Alba"), 1);
    walker->addForcesExchangeActions(nullptr, city("Bria"), nullptr, 20.0f);
    const AbstractCmdQueue* queue = walker->getActionQueue();
    ASSERT_EQ(queue->getCommandCount(), 1u);
    EXPECT_EQ(queue->getCommands().front()->getTypeName(), "CommandBlockOR");
    walker->getActionQueue()->clear(false, false);

    walker->getAbilities()->addProfession("General");
    walker->addForcesExchangeActions(nullptr, city("Bria"), nullptr, 20.0f);
    ASSERT_EQ(queue->getCommandCount(), 2u);
    const auto* follow = dynamic_cast<const CommandIF*>(queue->getCommands().back());
    ASSERT_NE(follow, nullptr);
    EXPECT_NE(follow->getCommandOnTrue()->peekSubQueue()->findCommand("SLForcesExchangeActionCmd"), nullptr);
}

} // namespace person_orders_test
