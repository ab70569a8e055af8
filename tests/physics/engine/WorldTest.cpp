/*
 * Tests the World's bodies, solver and synchronisation: pool sizes, gravity and the speed limit,
 * static bodies, sleep, guarding against not-a-number, contact rows and friction, substeps, the
 * debug page and the worker switch. Bodies are queued by createBody and become live at sync. step
 * advances simulationState, and sync carries changes between gameState and simulationState. Most
 * tests call step and sync themselves, so both states can be checked between the two calls.
 */
#include "physics/engine/World.h"
#include "physics/engine/Body.h"
#include "physics/engine/CoreThread.h"
#include "physics/engine/Joint.h"
#include "physics/engine/RadixSpace.h"

#include "foundation/cvars/CVarCatalogue.h"
#include "foundation/dump/DebugStats.h"
#include "foundation/text/StringUtils.h"

#include "PhysicsTestHelpers.h"
#include "WorldHelpers.h"

#include <gtest/gtest.h>

using namespace Phisics;
using namespace physics_test;

namespace {

// A world stepped inline with gravity switched off, for the tests that set
// velocities by hand.
struct QuietWorld {
    // Sixteen pool slots, stepped inline, and the constructor zeroes gravity.
    World world { 16, false };
    QuietWorld() { world.gravity = Vector3(); }
};

} // namespace

TEST(PhisicsBody, FreeFallOfOneStepAndTheSpeedLimit)
{
    World world(16, false);
    Body* body = world.createBody();
    world.sync();
    ASSERT_EQ(world.liveBodies.size(), 1u);
    EXPECT_EQ(body->listIndex, 0);
    world.step(0.1f);
    // With dt 0.1, velocity is updated first to -0.98 and then position moves by velocity times dt
    // to -0.098.
    EXPECT_TRUE(near(body->simulationState.linearVelocity, Vector3(0, -0.98f, 0), 1e-6f));
    EXPECT_TRUE(near(body->simulationState.position, Vector3(0, -0.098f, 0), 1e-6f));
    // The game sees it only at the synchronisation.
    EXPECT_EQ(body->gameState.position, Vector3());
    world.sync();
    EXPECT_EQ(body->gameState.position, body->simulationState.position);

    QuietWorld quiet;
    Body* fast = quiet.world.createBody();
    // setStateVector sets the linear velocity. 200 is above the limit, so a step of 0.5 ends at
    // 100 and a position of 50.
    fast->setStateVector(Vector3(200, 0, 0));
    quiet.world.sync();
    quiet.world.step(0.5f);
    EXPECT_FLOAT_EQ(fast->simulationState.linearVelocity.x, 100.0f);
    EXPECT_FLOAT_EQ(fast->simulationState.position.x, 50.0f);
    // 40000 matches 200 squared, the speed as set before the limit.
    EXPECT_FLOAT_EQ(quiet.world.stepStatistics.totalLinear, 40000.0f);
}

TEST(PhisicsBody, AStaticBodyIsNeverMovedAndTakesNoForce)
{
    World world(16, false);
    Body* body = world.createBody();
    body->setMode(BODY_STATIC);
    // A static body keeps this velocity but is never integrated, so its position stays at the
    // origin.
    body->setStateVector(Vector3(5, 0, 0));
    const size_t queued = world.changedBodies.size();
    body->addForce(Vector3(0, 100, 0));
    body->addTorque(Vector3(0, 100, 0));
    // Forces and torques on a static body queue nothing and leave the game-state force at zero.
    EXPECT_EQ(world.changedBodies.size(), queued);
    EXPECT_EQ(body->gameState.force, Vector3());
    world.sync();
    for (int i = 0; i < 20; ++i) {
        world.step(0.1f);
    }
    EXPECT_EQ(body->simulationState.position, Vector3());
    EXPECT_EQ(body->simulationState.linearVelocity, Vector3(5, 0, 0));
    EXPECT_TRUE(world.movedBodies.empty());
}

TEST(PhisicsBody, SleepsAfterItsIdleTimeWithSpeedsAtTheThresholdCountingAsRest)
{
    QuietWorld quiet;
    World& world = quiet.world;
    world.idleTime = 0.5f;
    world.linearSleepThreshold = 4.0f;
    // The body takes the world's idle time with its first shape.
    Body* body = dynamicBox(world, Vector3(), Vector3(1, 1, 1));
    body->setStateVector(Vector3(2, 0, 0));
    world.sync();
    // Steps of 0.125 against an idle time of 0.5: after three steps the timer is 0.375, and the
    // fourth step reaches 0.5.
    for (int i = 0; i < 3; ++i) {
        world.step(0.125f);
        EXPECT_FALSE(body->simulationState.sleeping) << i;
    }
    world.step(0.125f);
    // On falling asleep, both the velocity and the idle timer are reset to zero.
    EXPECT_TRUE(body->simulationState.sleeping);
    EXPECT_EQ(body->simulationState.linearVelocity, Vector3());
    EXPECT_EQ(body->simulationState.idleTimer, 0.0f);
    const Vector3 restingAt = body->simulationState.position;
    world.sync();
    EXPECT_TRUE(body->gameState.sleeping);

    // Asleep: not moved, not reported.
    world.step(0.125f);
    EXPECT_TRUE(world.movedBodies.empty());
    EXPECT_EQ(body->simulationState.position, restingAt);

    // A force wakes it through the synchronisation.
    body->addForce(Vector3(8, 0, 0));
    world.sync();
    EXPECT_FALSE(body->simulationState.sleeping);
    world.step(0.125f);
    // With mass 1, a force of 8 over a step of 0.125 gives a velocity of 1 from rest.
    EXPECT_FLOAT_EQ(body->simulationState.linearVelocity.x, 1.0f);
}

TEST(PhisicsBody, PoolsSetMassAndBadInput)
{
    World world(2, false);
    EXPECT_NE(world.createBody(), nullptr);
    Body* body = world.createBody();
    ASSERT_NE(body, nullptr);
    // A pool of two: the third createBody returns null, and both created bodies wait in
    // bodiesToCreate until sync.
    EXPECT_EQ(world.createBody(), nullptr);
    EXPECT_EQ(world.bodiesToCreate.size(), 2u);

    struct Case {
        float mass;
        Matrix3 inertia;
        float expectedMass;
        Matrix3 expectedInverse;
    };
    // A zero mass falls back to 1 and the diagonal inertia is inverted entry by entry. A zero
    // inertia, or a singular one, gives a zero inverse.
    const Case cases[] = {
        { 0.0f, Matrix3(2, 0, 0, 0, 4, 0, 0, 0, 8), 1.0f, Matrix3(0.5f, 0, 0, 0, 0.25f, 0, 0, 0, 0.125f) },
        { 2.0f, Matrix3(0, 0, 0, 0, 0, 0, 0, 0, 0), 2.0f, Matrix3() },
        // Singular but not zero: no row of the solver may turn non-finite.
        { 3.0f, Matrix3(1, 0, 0, 0, 1, 0, 0, 0, 0), 3.0f, Matrix3() },
    };
    for (const Case& c : cases) {
        Mass mass;
        mass.mass = c.mass;
        mass.inertia = c.inertia;
        body->setMass(mass);
        EXPECT_EQ(body->gameState.mass, c.expectedMass);
        EXPECT_EQ(body->gameState.inverseMass, 1.0f / c.expectedMass);
        EXPECT_EQ(body->gameState.inverseInertia, c.expectedInverse);
    }

    // Pools beyond the island index, and below nothing.
    World none(-3, false);
    EXPECT_EQ(none.createBody(), nullptr);
    // A requested pool larger than kMaxBodies is clamped to it.
    EXPECT_EQ(World(70000, false).bodyPool.size(), static_cast<size_t>(World::kMaxBodies));
}

TEST(PhisicsBody, NotANumberFromTheGameFreezesTheBodyAndSpreadsNowhere)
{
    World world(16, false);
    groundBox(world);
    Body* poisoned = dynamicBox(world, Vector3(0, 0.45f, 0), Vector3(1, 1, 1));
    Body* neighbour = dynamicBox(world, Vector3(0.9f, 0.45f, 0), Vector3(1, 1, 1));
    // Two updates make both bodies live and stepping before the velocity is poisoned.
    world.update(0.01f);
    world.update(0.01f);
    poisoned->setStateVector(Vector3(std::nanf(""), 0, 0));
    for (int i = 0; i < 10; ++i) {
        world.update(0.01f);
    }
    world.sync();
    for (const Body* body : { poisoned, neighbour }) {
        for (const BodyState* state : { &body->gameState, &body->simulationState }) {
            EXPECT_TRUE(isFinite(state->position));
            EXPECT_TRUE(isFinite(state->linearVelocity));
            EXPECT_TRUE(isFinite(state->angularVelocity));
        }
    }
    // The poisoned body is stopped, and its touching neighbour stays finite.
    EXPECT_EQ(poisoned->gameState.linearVelocity, Vector3());
}

TEST(PhisicsSolver, ABoxOnBodilessGroundIsAnIslandOfOneAndStopsFalling)
{
    World world(16, false);
    groundBox(world);
    Body* body = dynamicBox(world, Vector3(0, 0.49f, 0), Vector3(1, 1, 1));
    world.sync();
    world.step(0.01f);
    EXPECT_EQ(world.stepStatistics.islands, 1);
    // A centre at 0.49 puts the unit box 0.01 into the ground. Its 4 contacts give one normal row
    // and one friction row each, for 8 rows. J2 stays zero because the ground has no body.
    ASSERT_EQ(world.solverWork->rows.size(), 8u);
    for (const ConstraintRow& row : world.solverWork->rows) {
        for (float j : row.J2) {
            EXPECT_EQ(j, 0.0f);
        }
    }
    // Resting: pushed out of the ground, not falling through it.
    EXPECT_NEAR(body->simulationState.linearVelocity.y, 0.0f, 1e-4f);

    // dt 0: contacts found, nothing solved.
    const Vector3 velocity = body->simulationState.linearVelocity;
    // With dt 0, contacts are still collected but no velocity changes.
    world.step(0.0f);
    EXPECT_FALSE(world.simulationContacts->empty());
    EXPECT_EQ(body->simulationState.linearVelocity, velocity);
}

TEST(PhisicsSolver, NoContactSurfacesMakeNoJointButKeepTheContact)
{
    World world(16, false);
    Box* ground = groundBox(world);
    // The last surface flag marks a no-contact surface. The box then falls freely, to -0.098 after
    // one step of 0.01, yet its contact is still recorded.
    world.getSpace()->registerSurface("Water", SurfaceParameters { 0, 0, 0, 0, 0, 0, 0, true });
    ground->setUserData(world.getSpace()->namedSurfaces.at("Water").get());
    Body* body = dynamicBox(world, Vector3(0, 0.49f, 0), Vector3(1, 1, 1));
    world.sync();
    world.step(0.01f);
    EXPECT_FALSE(world.simulationContacts->empty());
    EXPECT_FLOAT_EQ(body->simulationState.linearVelocity.y, -0.098f);
}

TEST(PhisicsSolver, TheNormalRowBouncesOrCorrectsThePenetration)
{
    struct Case {
        float normalVelocity;
        float depth;
        float expected;
    };
    // bounce 0.3, bounce velocity 50, hard penetration 0.1, its factor 0.5, dt 0.01.
    const Case cases[] = {
        { -100.0f, 0.3f, 30.0f },
        { -40.0f, 0.3f, 100.0f * 0.5f * 0.2f },
        { -40.0f, 0.1f, 0.0f },
        { -40.0f, 0.05f, 0.0f },
    };
    Body body;
    body.simulationState.position = Vector3(0, 1, 0);
    for (const Case& c : cases) {
        JointContact joint;
        joint.body1 = &body;
        joint.normal = Vector3(0, 1, 0);
        joint.bounce = 0.3f;
        joint.bounceVelocity = 50.0f;
        joint.mHardPenetration = 0.1f;
        joint.mHardPenetrationVelo = 0.5f;
        joint.friction = 0.2f;
        joint.normalVelocity = c.normalVelocity;
        joint.depth = c.depth;
        ConstraintRow rows[2];
        float rhs[2] = { -1, -1 };
        RowOutput out { rhs, rows };
        // Each contact takes two rows, moving the counter from 6 to 8. The friction row's
        // frictionIndex 6 points at its own normal row, and its lower bound is -friction.
        int32_t counter = 6;
        joint.getInfo(out, 100.0f, counter);
        EXPECT_NEAR(rhs[0], c.expected, 1e-4f) << c.normalVelocity << " " << c.depth;
        EXPECT_EQ(rhs[1], 0.0f);
        EXPECT_EQ(counter, 8);
        EXPECT_EQ(rows[1].frictionIndex, 6);
        EXPECT_EQ(rows[1].lo, -0.2f);
        EXPECT_EQ(rows[0].J1[1], 1.0f);
        EXPECT_EQ(out.rows, rows + 2);
    }
}

TEST(PhisicsSolver, FrictionFollowsTheNormalImpulseOfTheSameContact)
{
    // Touching without weight: no normal impulse, so friction cannot act.
    QuietWorld quiet;
    World& world = quiet.world;
    groundBox(world);
    Body* body = dynamicBox(world, Vector3(0, 0.5f, 0), Vector3(1, 1, 1));
    // With no gravity, the resting box presses nothing, so the slide keeps its full 3.
    body->setStateVector(Vector3(3, 0, 0));
    world.sync();
    world.step(0.01f);
    EXPECT_FLOAT_EQ(body->simulationState.linearVelocity.x, 3.0f);

    // Pressed down, the same slide is braked.
    World heavy(16, false);
    groundBox(heavy);
    Body* pressed = dynamicBox(heavy, Vector3(0, 0.5f, 0), Vector3(1, 1, 1));
    pressed->setStateVector(Vector3(3, 0, 0));
    heavy.sync();
    heavy.step(0.01f);
    EXPECT_LT(pressed->simulationState.linearVelocity.x, 3.0f);
}

TEST(PhisicsSolver, AnAwakeBodyWakesASleepingOneAndZeroIterationsOnlyApplyForces)
{
    World world(16, false);
    Body* awake = dynamicBox(world, Vector3(0, 0, 0), Vector3(1, 1, 1));
    Body* sleeper = dynamicBox(world, Vector3(0.9f, 0, 0), Vector3(1, 1, 1));
    // The sleeping flag is set in both states, before and after sync, so the sleeper starts the
    // step asleep. The bodies overlap by 0.1.
    sleeper->gameState.sleeping = true;
    world.sync();
    sleeper->simulationState.sleeping = true;
    world.step(0.01f);
    EXPECT_FALSE(sleeper->simulationState.sleeping);
    EXPECT_EQ(world.stepStatistics.islands, 1);
    (void)awake;

    World loose(16, false);
    // With zero iterations, contacts are found but only gravity applies: one step of 0.01 gives
    // -0.098.
    loose.solverIterations = 0;
    groundBox(loose);
    Body* falling = dynamicBox(loose, Vector3(0, 0.45f, 0), Vector3(1, 1, 1));
    loose.sync();
    loose.step(0.01f);
    EXPECT_FALSE(loose.simulationContacts->empty());
    EXPECT_FLOAT_EQ(falling->simulationState.linearVelocity.y, -0.098f);
}

TEST(PhisicsSolver, AboveMaxContactsNoContactIsDropped)
{
    auto contactsWith = [](int32_t limit) {
        World world(64, false);
        world.maxContacts = limit;
        groundTerrain(world);
        for (int i = 0; i < 6; ++i) {
            dynamicBox(world, Vector3(static_cast<float>(i) * 3.0f, -0.5f, 0), Vector3(2, 2, 2));
        }
        world.sync();
        world.step(0.01f);
        return world.simulationContacts->size();
    };
    const size_t all = contactsWith(1000000);
    ASSERT_GT(all, 4u);
    // A limit of 2 still returns every contact found with no limit.
    EXPECT_EQ(contactsWith(2), all);
}

TEST(PhisicsSync, TheGameWinsOverTheStepAndStaticBodiesTakeTheGameState)
{
    World world(16, false);
    Body* body = world.createBody();
    world.update(0.1f);
    world.update(0.1f);
    // A position set by the game after steps replaces the simulated one at sync.
    body->setPosition(Vector3(7, 7, 7));
    world.sync();
    EXPECT_EQ(body->gameState.position, Vector3(7, 7, 7));
    EXPECT_EQ(body->simulationState.position, Vector3(7, 7, 7));

    // Only forces added: the simulation keeps its own position.
    world.step(0.1f);
    const Vector3 simulated = body->simulationState.position;
    body->addForce(Vector3(1, 0, 0));
    // A direct write to gameState next to a mere force is not taken over at sync.
    body->gameState.position = Vector3(-1, -1, -1);
    world.sync();
    EXPECT_EQ(body->simulationState.position, simulated);

    Body* still = world.createBody();
    still->setMode(BODY_STATIC);
    world.sync();
    // Once queued, a static body takes its whole game state, velocity included.
    still->queueChanged();
    still->gameState.position = Vector3(3, 0, 0);
    still->gameState.linearVelocity = Vector3(0, 1, 0);
    world.sync();
    EXPECT_EQ(still->simulationState.position, Vector3(3, 0, 0));
    EXPECT_EQ(still->simulationState.linearVelocity, Vector3(0, 1, 0));
}

TEST(PhisicsSync, ARemovedShapesContactsVanishBeforeTheGameReadsThem)
{
    World world(16, false);
    Box* ground = groundBox(world);
    dynamicBox(world, Vector3(0, 0.45f, 0), Vector3(1, 1, 1));
    world.update(0.01f);
    world.update(0.01f);
    ASSERT_FALSE(world.getGameContacts().empty());
    world.update(0.01f);
    // The ground is removed between the update and sync, so the game contacts read after sync must
    // no longer name it.
    world.getSpace()->queueRemove(ground);
    world.sync();
    for (const Contact& contact : world.getGameContacts()) {
        EXPECT_NE(contact.first, ground);
        EXPECT_NE(contact.second, ground);
    }
}

TEST(PhisicsSync, SubstepsSplitTheFrame)
{
    World split(4, false);
    split.substeps = 3;
    Body* a = split.createBody();
    World plain(4, false);
    Body* b = plain.createBody();
    split.sync();
    plain.sync();
    split.update(0.03f);
    const float h = 0.03f / 3.0f;
    for (int i = 0; i < 3; ++i) {
        plain.step(h);
    }
    // Three substeps of 0.01 match three plain steps exactly.
    EXPECT_EQ(a->simulationState.position, b->simulationState.position);
    EXPECT_EQ(a->simulationState.linearVelocity, b->simulationState.linearVelocity);

    // No substep: nothing moves (and a log line says why).
    split.substeps = 0;
    const Vector3 before = a->simulationState.position;
    split.update(0.03f);
    EXPECT_EQ(a->simulationState.position, before);
}

TEST(PhisicsSync, ThePhysicsPageShowsTheWorldAndTheSpace)
{
    DebugStats::reset();
    DebugStats::setDisplayedPage(0, DebugStats::addPage("physics"));
    World world(16, false);
    groundBox(world);
    dynamicBox(world, Vector3(0, 0.45f, 0), Vector3(1, 1, 1));
    world.update(0.01f);
    DebugStats::resetLines();
    world.sync();
    // Ten lines are expected: 2 shapes (the ground and the box), 1 body, 4 contacts, 1 island,
    // then two velocity totals.
    ASSERT_EQ(DebugStats::getLineCount(0), 10);
    const char* expected[] = { "num shapes          \t2", "numRaycastClosest   \t0",
        "numAABBOverlap      \t0", "numSphereOverlap    \t0", "num bodies          \t1",
        "num joints          \t0", "num contacts        \t4", "num islands:        \t1" };
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(wideToString(DebugStats::getLine(0, i)), expected[i]) << i;
    }
    EXPECT_EQ(wideToString(DebugStats::getLine(0, 8)).substr(0, 21), "total lvelo:        \t");
    EXPECT_NE(wideToString(DebugStats::getLine(0, 8)).find('.'), std::string::npos);
    EXPECT_EQ(wideToString(DebugStats::getLine(0, 9)), "total avelo:        \t0.000");
    // Once the page has been written at sync, the islands count reads 0 again.
    EXPECT_EQ(world.stepStatistics.islands, 0);
    DebugStats::reset();
}

TEST(PhisicsWorker, TheConsoleVariableDecidesAndTwoSyncsWaitOnce)
{
    ASSERT_NE(cv_p_threadPhysics, nullptr);
    // World constructed without the second argument: the console variable picks whether a worker
    // runs.
    cv_p_threadPhysics->setBool(false);
    EXPECT_FALSE(World(4).hasWorker());
    cv_p_threadPhysics->setBool(true);
    World world(4);
    ASSERT_TRUE(world.hasWorker());
    Body* body = world.createBody();
    world.update(0.1f);
    world.update(0.1f);
    world.sync();
    // After the first sync the worker is no longer busy, so the second sync has nothing to wait
    // for.
    EXPECT_FALSE(world.worker->busy);
    world.sync();
    // Two steps done: the first update only made the body live.
    EXPECT_TRUE(near(body->gameState.linearVelocity, Vector3(0, -1.96f, 0), 1e-6f));
    // Deleted while a step runs: the destructor waits and joins.
    world.update(0.1f);
}
