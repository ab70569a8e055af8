/*
 * Tests transforms that carry one child shape at an offset from a body, and the water plane's
 * buoyancy, drag and query contacts. A transform places its child from the body's simulation or
 * game state, or from its own placement when there is no body, and passes save and restore through
 * to the child. In simulation the water plane writes force and torque straight into a dynamic
 * body, wakes it and lists it in its world as moved, and returns no contacts. Outside simulation
 * it gives ordinary box-plane contacts. The FloatingCube helper ties a box to a sleeping body of a
 * world so these effects can be read.
 */
#include "physics/engine/Body.h"
#include "physics/engine/Box.h"
#include "physics/engine/Ray.h"
#include "physics/engine/Sphere.h"
#include "physics/engine/Transform.h"
#include "physics/engine/WaterPlane.h"
#include "physics/engine/World.h"

#include "PhysicsTestHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

using namespace Phisics;
using physics_test::contactArray;
using physics_test::kQuarterTurn;
using physics_test::near;
using physics_test::place;

TEST(PhisicsTransform, TheChildIsPlacedFromTheBodysStates)
{
    auto box = std::make_unique<Box>(1.0f, 1.0f, 1.0f);
    Box* child = box.get();
    // The box is moved into the transform, and the raw pointer kept here reads the child
    // afterwards.
    Transform transform(std::move(box), Vector3(1, 0, 0), Matrix3::rotationY(2 * kQuarterTurn));
    // Without a body the child stands where the transform does.
    transform.copyBodyTransform(false);
    transform.updateAABB(false);
    EXPECT_EQ(child->gamePlacement.position, Vector3(1, 0, 0));
    EXPECT_EQ(transform.gamePlacement.aabb[AABB_MAX_X], child->gamePlacement.aabb[AABB_MAX_X]);
    // The unit box's half size of 0.5 around x 1 puts the bound's top at 1.5.
    EXPECT_NEAR(transform.gamePlacement.aabb[AABB_MAX_X], 1.5f, 1e-6f);

    Body body;
    body.simulationState.position = Vector3(10, 0, 0);
    body.simulationState.rotation = Matrix3::rotationZ(2 * kQuarterTurn);
    body.gameState.position = Vector3(0, 0, -5);
    transform.setBody(&body);
    EXPECT_EQ(child->body, &body);
    transform.copyBodyTransform(true);
    // The offset (1, 0, 0) is turned by the body's rotation to (0, 1, 0) and added to the body's
    // position (10, 0, 0). The child's rotation is the body's times the offset's.
    EXPECT_TRUE(near(child->simulationPlacement.position, Vector3(10, 1, 0)));
    const Matrix3 expected = Matrix3::rotationZ(2 * kQuarterTurn) * Matrix3::rotationY(2 * kQuarterTurn);
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            EXPECT_NEAR(child->simulationPlacement.rotation.m[r][c], expected.m[r][c], 1e-6f);
        }
    }
    // The transform's own placement stays the offset.
    EXPECT_EQ(transform.simulationPlacement.position, Vector3(1, 0, 0));
    transform.copyBodyTransform(false);
    // From the game state, position (0, 0, -5) plus the offset (1, 0, 0) gives (1, 0, -5).
    EXPECT_EQ(child->gamePlacement.position, Vector3(1, 0, -5));

    // The synchronisation passes through the child too.
    transform.saveTransform();
    EXPECT_FALSE(child->queuedForSync);
    EXPECT_EQ(child->gamePlacement.position, Vector3(10, 1, 0)) << "on a body the simulation wins";
}

TEST(PhisicsTransform, RestoreTransformRunsForTheChildFirst)
{
    Transform transform(std::make_unique<Sphere>(1.0f), Vector3(0, 3, 0), Matrix3());
    transform.copyBodyTransform(false);
    // Moving the child by hand shows that restore resets it from the transform's offset.
    transform.child()->simulationPlacement.position = Vector3(9, 9, 9);
    transform.restoreTransform();
    EXPECT_EQ(transform.child()->simulationPlacement.position, Vector3(0, 3, 0));
    EXPECT_EQ(transform.simulationPlacement.position, Vector3(0, 3, 0));
}

namespace {

// A unit cube on a dynamic body of a world, for the water to act on.
struct FloatingCube {
    FloatingCube(const Vector3& centre, const Vector3& size = Vector3(1, 1, 1))
        : box(size.x, size.y, size.z)
    {
        body.world = &world;
        // idleTime is set to a value other than zero, and sleeping starts true, so waking and the
        // idle timer's reset can be seen.
        body.idleTime = 7.0f;
        body.simulationState.position = centre;
        body.simulationState.sleeping = true;
        box.setBody(&body);
        place(box, centre);
    }

    World world { 16, false };
    Body body;
    Box box;
};

} // namespace

TEST(PhisicsWater, BuoyancyOfASunkenCubeIsSharedByTheLowerCorners)
{
    struct Case {
        const char* name;
        float centreY;
        float submerged;
    };
    // A unit cube with its centre at -0.25 has 0.75 of its height under water. With densityFactor
    // 2 this gives 0.75 × 2 × 9.8 = 14.7 up, or 19.6 wholly under.
    for (const Case& c :
        { Case { "a quarter under", -0.25f, 0.75f }, Case { "wholly under", -1.0f, 1.0f } }) {
        FloatingCube cube(Vector3(2, c.centreY, 3));
        WaterPlane water;
        water.densityFactor = 2.0f;
        auto contacts = contactArray(1024);
        // In simulation the water returns no contacts and acts on the body directly.
        EXPECT_EQ(water.collideBox(&cube.box, contacts, true), 0) << c.name;
        EXPECT_TRUE(physics_test::untouched(contacts[0]));
        const BodyState& state = cube.body.simulationState;
        EXPECT_NEAR(state.force.y, c.submerged * 2.0f * 9.8f, 1e-4f) << c.name;
        EXPECT_NEAR(state.force.x, 0.0f, 1e-6f);
        // Level corners share the force evenly, so the torques cancel.
        EXPECT_NEAR(state.torque.length(), 0.0f, 1e-4f) << c.name;
        EXPECT_FALSE(state.sleeping);
        // Water resets the idle timer to the body's idleTime and records the body once in
        // movedBodies.
        EXPECT_EQ(state.idleTimer, 7.0f);
        ASSERT_EQ(cube.world.movedBodies.size(), 1u);
        EXPECT_EQ(cube.world.movedBodies[0], &cube.body);
    }
}

TEST(PhisicsWater, OnlyTheSubmergedCornersLiftByTheirDepth)
{
    // Tilted about z, the cube's lower corners lie at two depths and share
    // the force by them; the upper corners stay dry.
    FloatingCube cube(Vector3(0, -0.25f, 0));
    place(cube.box, Vector3(0, -0.25f, 0), Matrix3::rotationZ(0.1f));
    WaterPlane water;
    // An empty contact array is enough, because in simulation nothing is written to it.
    water.collideBox(&cube.box, {}, true);

    // r is half the turned cube's height, so the share below y 0 with the centre at -0.25 is (0.25
    // + r) / (2r).
    const float r = 0.5f * (std::cos(0.1f) + std::sin(0.1f));
    const float submerged = (0.25f + r) / (2.0f * r);
    Vector3 corner[8];
    cube.box.corners(true, corner);
    float total = 0.0f;
    for (const Vector3& c : corner) {
        total += std::max(0.0f, -c.y);
    }
    float torque = 0.0f;
    for (const Vector3& c : corner) {
        // Each wet corner takes the force in proportion to its depth, and its x arm turns that
        // into torque about z.
        torque += c.x * std::max(0.0f, -c.y) / total * submerged * 9.8f;
    }
    EXPECT_NEAR(cube.body.simulationState.force.y, submerged * 9.8f, 1e-4f);
    EXPECT_NEAR(cube.body.simulationState.torque.z, torque, 1e-4f);
    EXPECT_NE(torque, 0.0f);
}

TEST(PhisicsWater, NothingActsAboveTheWaterOnStaticBodiesOrWithoutABody)
{
    FloatingCube above(Vector3(0, 1, 0));
    WaterPlane water;
    water.linearDrag = 1.0f;
    above.body.simulationState.linearVelocity = Vector3(1, 0, 0);
    // With its bottom at 0.5 the cube is dry, so drag does nothing even when moving. The static
    // body and the body-less box below also get no force.
    water.collideBox(&above.box, {}, true);
    EXPECT_EQ(above.body.simulationState.force, Vector3());
    EXPECT_TRUE(above.world.movedBodies.empty());

    FloatingCube still(Vector3(0, -1, 0));
    still.body.simulationState.mode = BODY_STATIC;
    water.collideBox(&still.box, {}, true);
    EXPECT_EQ(still.body.simulationState.force, Vector3());
    EXPECT_TRUE(still.world.movedBodies.empty());

    Box loose(1, 1, 1);
    place(loose, Vector3(0, -1, 0));
    EXPECT_EQ(water.collideBox(&loose, {}, true), 0);
}

TEST(PhisicsWater, DragAlongAndAboutTheBoxAxes)
{
    FloatingCube cube(Vector3(0, -1, 0));
    WaterPlane water;
    water.linearDrag = 2.0f;
    water.angularDrag = 0.5f;
    water.flowVelocity = Vector3(0, 0, 1);
    cube.body.simulationState.linearVelocity = Vector3(1, 0, 0);
    cube.body.simulationState.angularVelocity = Vector3(0, 0, 3);
    water.collideBox(&cube.box, {}, true);
    const BodyState& state = cube.body.simulationState;
    // Relative to the flow the cube moves (1, 0, -1); each face has area 1.
    EXPECT_NEAR(state.force.x, -2.0f, 1e-5f);
    EXPECT_NEAR(state.force.z, 2.0f, 1e-5f);
    EXPECT_NEAR(state.force.y, 9.8f, 1e-4f);
    // About z: the faces across x and y, area 2, times 0.5.
    EXPECT_NEAR(state.torque.z, -3.0f, 1e-4f);

    // Half under water, the faces count half.
    FloatingCube half(Vector3(0, 0, 0));
    half.body.simulationState.angularVelocity = Vector3(1, 0, 0);
    water.flowVelocity = Vector3();
    water.collideBox(&half.box, {}, true);
    // About x, the area 2 halved by the half depth gives -1 × 0.5 × 1.
    EXPECT_NEAR(half.body.simulationState.torque.x, -1.0f * 0.5f * 1.0f, 1e-5f);
}

TEST(PhisicsWater, FlatBoxesGiveNoForce)
{
    FloatingCube flat(Vector3(0, -1, 0), Vector3(1, 0, 1));
    FloatingCube empty(Vector3(0, -1, 0), Vector3(0, 0, 0));
    WaterPlane water;
    water.linearDrag = 1.0f;
    for (FloatingCube* cube : { &flat, &empty }) {
        cube->body.simulationState.linearVelocity = Vector3(1, 1, 1);
        // With zero volume or zero size, the force and torque must stay finite, and the empty box
        // gets none at all.
        water.collideBox(&cube->box, {}, true);
        EXPECT_TRUE(isFinite(cube->body.simulationState.force));
        EXPECT_TRUE(isFinite(cube->body.simulationState.torque));
    }
    EXPECT_EQ(empty.body.simulationState.force, Vector3());
}

TEST(PhisicsWater, QueriesGetBoxPlaneContactsNamingTheWater)
{
    Box box(1, 1, 1);
    place(box, Vector3(0, 0.6f, 0));
    // The plane stands at height 1 and the box's bottom is at 0.1, so the deepest contact is 0.9
    // deep.
    WaterPlane water(Vector3(0, 1, 0), 1.0f);
    auto contacts = contactArray(2);
    // Three contacts found; the array holds two.
    ASSERT_EQ(water.collideBox(&box, contacts, false), 2);
    EXPECT_EQ(contacts[1].second, &water);
    EXPECT_NEAR(contacts[0].depth, 0.9f, 1e-6f);
    // A ray cast sees none.
    Ray ray(Vector3(0, -5, 0), Vector3(0, 3, 0));
    // A ray gets no contact from the water plane.
    EXPECT_EQ(water.collide(&ray, contacts, false), 0);
}
