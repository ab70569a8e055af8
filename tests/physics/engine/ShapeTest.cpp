/*
 * Checks the behaviour shared by shapes: starting values, bounds per kind, clamping of collision
 * groups, queuing of game-side changes, following a body, volume and mass, overlap of bounds,
 * debug drawing and moving state between placements. Each shape holds a game placement (flag
 * false) and a simulation placement (flag true); setPosition and setRotation write only the game
 * one, and saveTransform, restoreTransform and copyBodyTransform carry values across. A Transform
 * passes setters, mass and drawing on to its child.
 */
#include "physics/engine/Body.h"
#include "physics/engine/Box.h"
#include "physics/engine/Mesh.h"
#include "physics/engine/Plane.h"
#include "physics/engine/Ray.h"
#include "physics/engine/Space.h"
#include "physics/engine/Sphere.h"
#include "physics/engine/SurfaceParameters.h"
#include "physics/engine/Terrain.h"
#include "physics/engine/Transform.h"
#include "physics/engine/WaterPlane.h"

#include "PhysicsTestHelpers.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Phisics;
using physics_test::near;
using physics_test::place;

TEST(PhisicsShape, NewShapeStartsAtTheOriginWithItsDefaults)
{
    Box box(1, 2, 3);
    for (bool flag : { false, true }) {
        const ShapePlacement& where = box.placement(flag);
        EXPECT_EQ(where.position, Vector3());
        EXPECT_EQ(where.rotation, Matrix3());
        EXPECT_FALSE(where.disabled);
        for (float bound : where.aabb) {
            EXPECT_EQ(bound, 0.0f);
        }
    }
    EXPECT_EQ(box.kind, SK_BOX);
    EXPECT_EQ(box.collisionMask, 0xFFFFFFFFu);
    EXPECT_EQ(box.collisionGroup, 0);
    EXPECT_EQ(box.spaceIndex, -1);
    EXPECT_EQ(box.multipleContacts, 1);
    EXPECT_EQ(box.body, nullptr);
    EXPECT_EQ(box.space, nullptr);
    EXPECT_FALSE(box.queuedForSync);
    EXPECT_FALSE(box.removedFromSpace);
}

TEST(PhisicsShape, BoundingBoxIsMinimumAndMaximumInterleavedPerAxis)
{
    Box box(2, 4, 6);
    place(box, Vector3(10, 20, 30));
    // Half sizes 1, 2 and 3 around (10, 20, 30), stored minimum then maximum per axis: x 9 to 11,
    // y 18 to 22, z 27 to 33, with no margin on a box.
    const float expected[6] = { 9, 11, 18, 22, 27, 33 };
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(box.gamePlacement.aabb[i], expected[i]) << i;
    }
    // Turned a quarter about y, x and z swap their extents.
    place(box, Vector3(), Matrix3::rotationY(2 * physics_test::kQuarterTurn));
    // 2 * kQuarterTurn is 90 degrees, so maximum x takes the half depth 3 and maximum z the half
    // width 1, within rounding.
    EXPECT_NEAR(box.gamePlacement.aabb[AABB_MAX_X], 3.0f, 1e-5f);
    EXPECT_NEAR(box.gamePlacement.aabb[AABB_MAX_Z], 1.0f, 1e-5f);
}

TEST(PhisicsShape, CollisionGroupIsClampedAndATransformPassesItOn)
{
    struct Case {
        int32_t given;
        int32_t stored;
    };
    // -5 rises to 0 and 40 drops to 31, and the returned value is the one stored.
    for (const Case& c : { Case { -5, 0 }, Case { 40, 31 }, Case { 31, 31 }, Case { 7, 7 } }) {
        Sphere sphere(1);
        EXPECT_EQ(sphere.setCollisionGroupID(c.given), c.stored) << c.given;
        EXPECT_EQ(sphere.collisionGroup, c.stored) << c.given;
    }
    auto sphere = std::make_unique<Sphere>(1.0f);
    Sphere* child = sphere.get();
    Transform transform(std::move(sphere), Vector3(), Matrix3());
    EXPECT_EQ(transform.setCollisionGroupID(40), 31);
    EXPECT_EQ(transform.collisionGroup, 31);
    EXPECT_EQ(child->collisionGroup, 31);
}

TEST(PhisicsShape, GameSideChangesQueueTheShapeOnceAndOnlyWithASpace)
{
    physics_test::PlainSpace space;
    Box box(1, 1, 1);
    box.space = &space;
    box.setPosition(Vector3(1, 0, 0));
    box.setPosition(Vector3(2, 0, 0));
    box.setRotation(Matrix3::rotationY(0.5f));
    box.setMode(true);
    // Four game-side changes leave a single entry in the space's queue.
    ASSERT_EQ(space.queuedShapes.size(), 1u);
    EXPECT_EQ(space.queuedShapes[0], &box);
    EXPECT_TRUE(box.queuedForSync);
    EXPECT_EQ(box.gamePlacement.position, Vector3(2, 0, 0));
    EXPECT_TRUE(box.gamePlacement.disabled);
    // The simulation placement waits for the synchronisation.
    EXPECT_EQ(box.simulationPlacement.position, Vector3());

    Box loose(1, 1, 1);
    loose.setPosition(Vector3(5, 6, 7));
    EXPECT_FALSE(loose.queuedForSync);
    EXPECT_EQ(loose.gamePlacement.position, Vector3(5, 6, 7));
    // Without a space nothing queues, yet the game placement and its bounds still update: 5 - 0.5
    // = 4.5.
    EXPECT_EQ(loose.gamePlacement.aabb[AABB_MIN_X], 4.5f);
}

TEST(PhisicsShape, AShapeOnABodyKeepsTheBodysGamePlacement)
{
    Body body;
    body.gameState.position = Vector3(3, 4, 5);
    body.gameState.rotation = Matrix3::rotationX(0.3f);
    Sphere sphere(1);
    sphere.setBody(&body);
    sphere.setPosition(Vector3(100, 100, 100));
    // On a body the position given is ignored and the game placement copies the body's game state.
    EXPECT_EQ(sphere.gamePlacement.position, Vector3(3, 4, 5));
    EXPECT_EQ(sphere.gamePlacement.rotation, Matrix3::rotationX(0.3f));
    EXPECT_EQ(sphere.gamePlacement.aabb[AABB_MAX_Y], 5.0f);
    // Only the game side moved.
    EXPECT_EQ(sphere.simulationPlacement.position, Vector3());
}

TEST(PhisicsShape, PlaneBoundsAreFiniteOnlyAboveAnUprightPlane)
{
    Plane flat(Vector3(0, 1, 0), 2);
    flat.updateAABB(false);
    EXPECT_EQ(flat.gamePlacement.aabb[AABB_MIN_Y], -10000000.0f);
    // An upward normal at offset 2 gives a top of 2 plus a 0.01 margin, with the large fixed bound
    // below and along x and z.
    EXPECT_EQ(flat.gamePlacement.aabb[AABB_MAX_Y], 2.01f);
    EXPECT_EQ(flat.gamePlacement.aabb[AABB_MAX_X], 10000000.0f);
    EXPECT_EQ(flat.gamePlacement.aabb[AABB_MAX_Z], 10000000.0f);

    Plane tilted(Vector3(0, 0.7071f, 0.7071f), 2);
    tilted.updateAABB(false);
    // A tilted normal gets the large fixed bound on y and z as well.
    EXPECT_EQ(tilted.gamePlacement.aabb[AABB_MAX_Y], 10000000.0f);
    EXPECT_EQ(tilted.gamePlacement.aabb[AABB_MAX_Z], 10000000.0f);
    EXPECT_EQ(tilted.gamePlacement.aabb[AABB_MIN_Z], -10000000.0f);

    WaterPlane facingZ(Vector3(0, 0, 1), -3);
    facingZ.updateAABB(true);
    // A water plane facing +z gets its finite side on z instead, -3 plus the margin.
    EXPECT_EQ(facingZ.simulationPlacement.aabb[AABB_MAX_Z], -2.99f);
    EXPECT_EQ(facingZ.simulationPlacement.aabb[AABB_MAX_Y], 10000000.0f);
}

TEST(PhisicsShape, RayBoundsGiveOnlyTheMaximaTheirMargin)
{
    // Direction (2, -3, 0) from origin (1, 1, 1) ends at (3, -2, 1); minima come from the smaller
    // of each pair, only maxima gain 0.01, and the length is the direction's, √(4 + 9).
    Ray ray(Vector3(2, -3, 0), Vector3(1, 1, 1));
    ray.updateAABB(false);
    const float* box = ray.gamePlacement.aabb;
    EXPECT_EQ(box[AABB_MIN_X], 1.0f);
    EXPECT_EQ(box[AABB_MAX_X], 3.01f);
    EXPECT_EQ(box[AABB_MIN_Y], -2.0f);
    EXPECT_EQ(box[AABB_MAX_Y], 1.01f);
    EXPECT_EQ(box[AABB_MIN_Z], 1.0f);
    EXPECT_EQ(box[AABB_MAX_Z], 1.01f);
    EXPECT_EQ(ray.length, std::sqrt(13.0f));
}

TEST(PhisicsShape, OnlyABoxHasAVolume)
{
    Box box(2, 4, 6);
    EXPECT_EQ(box.getVolume(), 48.0f);
    Sphere sphere(1);
    Plane plane(Vector3(0, 1, 0), 0);
    Ray ray(Vector3(1, 0, 0), Vector3());
    Terrain terrain(std::vector<float>(4, 1.0f), 1, Vector3());
    Mesh mesh;
    WaterPlane water;
    Transform transform(std::make_unique<Box>(1.0f, 1.0f, 1.0f), Vector3(), Matrix3());
    for (Shape* shape :
        std::initializer_list<Shape*> { &sphere, &plane, &ray, &terrain, &mesh, &water, &transform }) {
        EXPECT_EQ(shape->getVolume(), 0.0f) << shape->kind;
    }
}

TEST(PhisicsShape, SphereMassComesFromDensityOrTheGivenMass)
{
    Sphere sphere(1);
    Mass fromDensity;
    sphere.computeMass(1.0f, 0.0f, fromDensity);
    // Density 1 times 4/3 π for radius 1 gives about 4.1887, and each diagonal inertia term is 2/5
    // m r², about 1.6755.
    EXPECT_EQ(fromDensity.mass, 4.188667f);
    EXPECT_FLOAT_EQ(fromDensity.inertia.m[0][0], 1.6754668f);
    EXPECT_EQ(fromDensity.inertia.m[1][1], fromDensity.inertia.m[0][0]);
    EXPECT_EQ(fromDensity.inertia.m[2][2], fromDensity.inertia.m[0][0]);
    EXPECT_EQ(fromDensity.inertia.m[0][1], 0.0f);

    Mass given;
    // A nonzero given mass replaces the density, so the inertia is 2/5 × 10 × 1 = 4.
    sphere.computeMass(1.0f, 10.0f, given);
    EXPECT_EQ(given.mass, 10.0f);
    EXPECT_FLOAT_EQ(given.inertia.m[1][1], 4.0f);
}

TEST(PhisicsShape, BoxAndRayMassUseTheTwelfth)
{
    Box box(1, 2, 3);
    Mass mass;
    mass.centre = Vector3(7, 7, 7);
    box.computeMass(2.0f, 0.0f, mass);
    // Volume 1 × 2 × 3 = 6 at density 2 gives 12; each diagonal inertia term is m/12 times the sum
    // of the other two sides squared, 4 + 9, 1 + 9 and 1 + 4.
    EXPECT_EQ(mass.mass, 12.0f);
    EXPECT_EQ(mass.inertia.m[0][0], 12.0f * 13.0f * 0.083333336f);
    EXPECT_EQ(mass.inertia.m[1][1], 12.0f * 10.0f * 0.083333336f);
    EXPECT_EQ(mass.inertia.m[2][2], 12.0f * 5.0f * 0.083333336f);
    EXPECT_EQ(mass.inertia.m[1][2], 0.0f);
    EXPECT_EQ(mass.centre, Vector3(7, 7, 7)) << "the centre is not written";

    Mass given;
    box.computeMass(2.0f, 5.0f, given);
    EXPECT_EQ(given.mass, 5.0f);

    // A ray weighs as a box of (L, L / 10, L / 10).
    Ray ray(Vector3(0, 10, 0), Vector3());
    Mass rayMass;
    ray.computeMass(1.0f, 0.0f, rayMass);
    // Direction (0, 10, 0) gives length 10, a box of 10 × 1 × 1 with volume 10; inertia about x
    // uses 1 + 1 and about y 100 + 1.
    EXPECT_FLOAT_EQ(rayMass.mass, 10.0f);
    EXPECT_FLOAT_EQ(rayMass.inertia.m[0][0], 10.0f * 2.0f * 0.083333336f);
    EXPECT_FLOAT_EQ(rayMass.inertia.m[1][1], 10.0f * 101.0f * 0.083333336f);

    Transform transform(std::make_unique<Box>(1.0f, 2.0f, 3.0f), Vector3(), Matrix3());
    Mass throughTransform;
    transform.computeMass(2.0f, 0.0f, throughTransform);
    EXPECT_EQ(throughTransform.mass, 12.0f);
}

TEST(PhisicsMass, TranslateRotateAndAdd)
{
    Mass point;
    point.mass = 2.0f;
    Mass::translate(point, Vector3(0, 0, 3));
    EXPECT_EQ(point.centre, Vector3(0, 0, 3));
    // A point mass 3 from the origin along z: 2 * 9 about x and y, nothing about z.
    EXPECT_FLOAT_EQ(point.inertia.m[0][0], 18.0f);
    EXPECT_FLOAT_EQ(point.inertia.m[1][1], 18.0f);
    EXPECT_FLOAT_EQ(point.inertia.m[2][2], 0.0f);

    // A 90 degree turn about y carries the centre from (0, 0, 3) to (3, 0, 0) and swaps the x and
    // z inertia terms.
    Mass::rotate(point, Matrix3::rotationY(2 * physics_test::kQuarterTurn));
    EXPECT_TRUE(near(point.centre, Vector3(3, 0, 0)));
    EXPECT_NEAR(point.inertia.m[0][0], 0.0f, 1e-4f);
    EXPECT_NEAR(point.inertia.m[2][2], 18.0f, 1e-4f);

    Mass other;
    other.mass = 6.0f;
    other.centre = Vector3(-1, 0, 0);
    other.inertia.m[0][0] = 1.0f;
    // Masses 2 at x = 3 and 6 at x = -1 meet at (2 × 3 - 6 × 1) / 8 = 0; both lie on the x axis,
    // so only the other's own term of 1 remains about x.
    Mass::add(point, other);
    EXPECT_EQ(point.mass, 8.0f);
    EXPECT_TRUE(near(point.centre, Vector3(0, 0, 0)));
    EXPECT_NEAR(point.inertia.m[0][0], 1.0f, 1e-4f);

    Mass nothing;
    Mass negative;
    negative.mass = 0.0f;
    negative.centre = Vector3(5, 5, 5);
    // Two zero masses sum to zero and the centre stays at the origin instead of taking the other's
    // (5, 5, 5).
    Mass::add(nothing, negative);
    EXPECT_EQ(nothing.centre, Vector3());
    EXPECT_EQ(nothing.mass, 0.0f);
}

TEST(PhisicsShape, OverlapCountsTouchingFaces)
{
    const float a[6] = { 0, 1, 0, 1, 0, 1 };
    const float touching[6] = { 1, 2, 0, 1, 0, 1 };
    const float apart[6] = { 1.001f, 2, 0, 1, 0, 1 };
    const float apartOnZ[6] = { 0, 1, 0, 1, -2, -0.5f };
    // Bounds meeting at x = 1 count as overlapping, in either argument order.
    EXPECT_TRUE(overlapAABB(a, touching));
    EXPECT_TRUE(overlapAABB(touching, a));
    EXPECT_FALSE(overlapAABB(a, apart));
    // A gap on a single axis, even 0.001 on x or one on z alone, is enough to separate.
    EXPECT_FALSE(overlapAABB(a, apartOnZ));
}

TEST(PhisicsShape, DebugDrawingDrawsTheGamePlacement)
{
    Box box(1, 1, 1);
    place(box, Vector3(0, 5, 0));
    box.simulationPlacement.position = Vector3(100, 0, 0);
    std::vector<Vector3> lines;
    box.debugDraw(lines);
    // Twelve edges, each as a pair of end points around the game position (0, 5, 0).
    ASSERT_EQ(lines.size(), 24u);
    for (const Vector3& point : lines) {
        EXPECT_EQ(std::fabs(point.x), 0.5f);
        EXPECT_TRUE(point.y == 4.5f || point.y == 5.5f);
    }

    lines.clear();
    Sphere sphere(2);
    place(sphere, Vector3(1, 1, 1));
    sphere.debugDraw(lines);
    ASSERT_EQ(lines.size(), 80u) << "20 segments per circle";
    for (const Vector3& point : lines) {
        EXPECT_NEAR((point - Vector3(1, 1, 1)).length(), 2.0f, 1e-5f);
    }
    // The first circle starts at the top in the x-y plane, the second in y-z.
    EXPECT_TRUE(near(lines[0], Vector3(1, 3, 1)));
    EXPECT_TRUE(near(lines[40], Vector3(1, 1, 3)));

    lines.clear();
    Ray ray(Vector3(0, -4, 0), Vector3(1, 2, 3));
    ray.debugDraw(lines);
    ASSERT_EQ(lines.size(), 2u);
    // The ray's second point is origin plus direction, (1, 2, 3) + (0, -4, 0).
    EXPECT_EQ(lines[1], Vector3(1, -2, 3));

    lines.clear();
    Mesh mesh({ 0, 0, 0, 1, 0, 0, 0, 0, 1 }, { 0, 1, 2 });
    place(mesh, Vector3(0, 2, 0));
    mesh.debugDraw(lines);
    ASSERT_EQ(lines.size(), 6u);
    // One triangle gives three edges as six points, lifted by the placement's y of 2.
    EXPECT_EQ(lines[1], Vector3(1, 2, 0));

    lines.clear();
    Transform transform(std::make_unique<Sphere>(1.0f), Vector3(), Matrix3());
    transform.debugDraw(lines);
    EXPECT_EQ(lines.size(), 80u);
}

TEST(PhisicsShape, SaveTransformReconcilesBothWaysAndCarriesTheDisabledFlag)
{
    physics_test::PlainSpace space;
    // A static shape: the game moved it.
    Box still(1, 1, 1);
    still.space = &space;
    still.setPosition(Vector3(4, 0, 0));
    still.setMode(true);
    // Without a body the game side wins: position, bounds and the disabled flag move to the
    // simulation, and the queued flag clears.
    still.saveTransform();
    EXPECT_FALSE(still.queuedForSync);
    EXPECT_EQ(still.simulationPlacement.position, Vector3(4, 0, 0));
    EXPECT_EQ(still.simulationPlacement.aabb[AABB_MAX_X], 4.5f);
    EXPECT_TRUE(still.simulationPlacement.disabled);

    // A shape on a body: the simulation moved it.
    Body body;
    Ray ray(Vector3(0, 0, 2), Vector3());
    ray.setBody(&body);
    ray.simulationPlacement.position = Vector3(0, 9, 0);
    ray.simulationDirection = Vector3(0, 0, 5);
    ray.simulationPlacement.aabb[AABB_MAX_Y] = 9.01f;
    ray.gamePlacement.disabled = true;
    // With a body the simulation side wins for position, bounds and the ray's direction, while the
    // disabled flag still moves from game to simulation.
    ray.saveTransform();
    EXPECT_EQ(ray.gamePlacement.position, Vector3(0, 9, 0));
    EXPECT_EQ(ray.gamePlacement.aabb[AABB_MAX_Y], 9.01f);
    EXPECT_EQ(ray.gameDirection, Vector3(0, 0, 5));
    EXPECT_TRUE(ray.simulationPlacement.disabled);

    // Without a body the ray's game direction goes to the simulation.
    Ray loose(Vector3(1, 0, 0), Vector3());
    loose.gameDirection = Vector3(0, 3, 0);
    loose.saveTransform();
    EXPECT_EQ(loose.simulationDirection, Vector3(0, 3, 0));

    // restoreTransform leaves the disabled flag alone.
    Box restored(1, 1, 1);
    restored.gamePlacement.position = Vector3(1, 2, 3);
    restored.gamePlacement.disabled = true;
    restored.restoreTransform();
    EXPECT_EQ(restored.simulationPlacement.position, Vector3(1, 2, 3));
    EXPECT_FALSE(restored.simulationPlacement.disabled);
}

TEST(PhisicsShape, RayFollowsItsBody)
{
    Body body;
    body.simulationState.position = Vector3(10, 0, 0);
    body.simulationState.rotation = Matrix3::rotationZ(2 * physics_test::kQuarterTurn);
    Ray ray(Vector3(1, 0, 0), Vector3(0, 1, 0));
    ray.setBody(&body);
    // With the body turned 90 degrees about z, the ray's origin (0, 1, 0) becomes (-1, 0, 0), so
    // it starts at (10, 0, 0) + (-1, 0, 0) = (9, 0, 0), and its direction (1, 0, 0) turns to (0,
    // 1, 0).
    ray.copyBodyTransform(true);
    EXPECT_TRUE(near(ray.simulationPlacement.position, Vector3(9, 0, 0)));
    EXPECT_TRUE(near(ray.simulationDirection, Vector3(0, 1, 0)));
    // The game side is untouched by a simulation-side copy.
    EXPECT_EQ(ray.gamePlacement.position, Vector3(0, 1, 0));
}

TEST(PhisicsShape, TransformForwardsItsSettersToTheChild)
{
    auto sphere = std::make_unique<Sphere>(1.0f);
    Sphere* child = sphere.get();
    Transform transform(std::move(sphere), Vector3(0, 1, 0), Matrix3());
    Body body;
    SurfaceParameters surfaceRecord;
    SurfaceParameters* surface = &surfaceRecord;
    transform.setBody(&body);
    transform.setUserData(surface);
    // Flags 0 turn multipleContacts to 0 on the child and on the transform itself.
    transform.setUserFlags(0);
    transform.setUserValue(true);
    EXPECT_EQ(child->body, &body);
    EXPECT_EQ(child->getUserData(), surface);
    EXPECT_EQ(child->multipleContacts, 0);
    EXPECT_TRUE(child->removedFromSpace);
    EXPECT_EQ(transform.multipleContacts, 0);

    // With no child a transform still clamps its group and takes the removed flag on itself.
    Transform empty;
    EXPECT_EQ(empty.setCollisionGroupID(50), 31);
    empty.setUserValue(true);
    EXPECT_TRUE(empty.removedFromSpace);
}
