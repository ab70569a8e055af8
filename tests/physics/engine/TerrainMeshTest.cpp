/*
 * Tests heightfield terrain and triangle meshes: grid sizing and bounds, box contacts against the
 * ground, ray walks across cells, the one-sided ray/triangle test, mesh bounding spheres, and the
 * dropping of triangles with bad indices. Terrain takes a flat list of heights, a spacing and an
 * origin, and reads heights outside its grid as 0, which several cases rely on. Changing heights
 * while the terrain belongs to a space queues it once for sync. Mesh rays hit only back faces and
 * report the nearest.
 */
#include "physics/engine/Box.h"
#include "physics/engine/Mesh.h"
#include "physics/engine/Ray.h"
#include "physics/engine/Space.h"
#include "physics/engine/Terrain.h"

#include "foundation/log/Log.h"

#include "PhysicsTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Phisics;
using physics_test::contactArray;
using physics_test::kQuarterTurn;
using physics_test::near;
using physics_test::place;
using physics_test::untouched;

TEST(PhisicsTerrain, GridSizeAndHeightsOutsideIt)
{
    Terrain sixteen(std::vector<float>(16, 2.0f), 3, Vector3(1, 2, 3));
    // 16 samples make a 4 by 4 grid and the extent is spacing times samples per side, 3 × 4 = 12.
    // 15 samples round down to 3 per side.
    EXPECT_EQ(sixteen.samplesPerSide, 4);
    EXPECT_EQ(sixteen.extent, 12);
    EXPECT_EQ(sixteen.height(3, 3), 2.0f);
    EXPECT_EQ(sixteen.height(4, 0), 0.0f);
    EXPECT_EQ(sixteen.height(0, -1), 0.0f);
    Terrain fifteen(std::vector<float>(15, 2.0f), 1, Vector3());
    EXPECT_EQ(fifteen.samplesPerSide, 3);

    std::vector<float> heights(16, 0.0f);
    heights[5] = -1.0f;
    heights[6] = 4.0f;
    sixteen.setHeights(heights, 2, Vector3(10, 20, 30));
    EXPECT_EQ(sixteen.minHeight, -1.0f);
    EXPECT_EQ(sixteen.maxHeight, 4.0f);
    EXPECT_EQ(sixteen.extent, 8);
    // x runs 10 to 10 + 8 and z 30 to 38. In y the top is 20 + 4, but the bottom reaches 1000000
    // below the lowest sample, 20 - 1.
    const float expected[6] = { 10, 18, 20 - 1 - 1000000.0f, 24, 30, 38 };
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(sixteen.gamePlacement.aabb[i], expected[i]) << i;
        EXPECT_EQ(sixteen.simulationPlacement.aabb[i], expected[i]) << i;
    }
    EXPECT_EQ(sixteen.simulationPlacement.position, Vector3(10, 20, 30));

    physics_test::PlainSpace space;
    sixteen.space = &space;
    // Setting heights twice while in a space adds one queued entry, not two.
    sixteen.setHeights(heights, 2, Vector3());
    sixteen.setHeights(heights, 2, Vector3());
    EXPECT_EQ(space.queuedShapes.size(), 1u);
}

TEST(PhisicsTerrain, AFlatBoxSunkInGivesItsCornersThenTheGridPointsInside)
{
    Terrain ground(std::vector<float>(16, 0.0f), 1, Vector3());
    Box box(2, 1, 2);
    // The box spans x and z 0.5 to 2.5 with its bottom at -0.1, over flat ground at 0.
    place(box, Vector3(1.5f, 0.4f, 1.5f));
    auto contacts = contactArray(1024);
    ASSERT_EQ(ground.collideBox(&box, contacts, true), 8);
    // The four bottom corners come first, then the grid points inside the footprint with x running
    // fastest. Each is 0.1 deep.
    const Vector3 expected[8] = { Vector3(0.5f, -0.1f, 0.5f), Vector3(2.5f, -0.1f, 0.5f),
        Vector3(2.5f, -0.1f, 2.5f), Vector3(0.5f, -0.1f, 2.5f), Vector3(1, 0, 1), Vector3(2, 0, 1),
        Vector3(1, 0, 2), Vector3(2, 0, 2) };
    for (int i = 0; i < 8; ++i) {
        const Contact& c = contacts[static_cast<size_t>(i)];
        EXPECT_TRUE(near(c.position, expected[i])) << i;
        EXPECT_NEAR(c.depth, 0.1f, 1e-6f) << i;
        EXPECT_TRUE(near(c.normal, Vector3(0, 1, 0))) << i;
        EXPECT_EQ(c.first, &box);
        EXPECT_EQ(c.second, &ground);
    }
    EXPECT_TRUE(untouched(contacts[8]));

    // One contact only, the first corner, when many are not wanted.
    ground.setUserFlags(0);
    auto one = contactArray(100);
    ASSERT_EQ(ground.collideBox(&box, one, true), 1);
    EXPECT_TRUE(near(one[0].position, expected[0]));
    EXPECT_TRUE(untouched(one[1]));
}

TEST(PhisicsTerrain, ABoxBeyondTheLastColumnIsNotTested)
{
    Terrain ground(std::vector<float>(16, 5.0f), 1, Vector3());
    Box box(1, 1, 1);
    // The box spans x 4.1 to 5.1, past the grid's last column, so it is not tested even though the
    // heights are 5 and the box is below them.
    place(box, Vector3(4.6f, 0, 1));
    auto contacts = contactArray(1024);
    EXPECT_EQ(ground.collideBox(&box, contacts, true), 0);
    EXPECT_TRUE(untouched(contacts[0]));
}

TEST(PhisicsTerrain, TheLastColumnLeansToTheZerosBeyondTheGrid)
{
    // Every sample at 5, but the samples at ix = 2 outside the grid read 0:
    // in cell (1, 0) the ground falls from 5 to 0 along x.
    Terrain ground(std::vector<float>(4, 5.0f), 1, Vector3());
    // A box from x 0.9 to 1.9, its bottom at 0.4: the corners in column 0
    // lie under the flat 5, the corner at x 1.9 under the slope (height 0.5).
    Box box(1.0f, 0.2f, 0.1f);
    place(box, Vector3(1.4f, 0.5f, 0.1f));
    auto contacts = contactArray(1024);
    // Only the first two contacts are checked: corner 0 under the flat 5 and corner 1 under the
    // slope.
    ASSERT_GE(ground.collideBox(&box, contacts, true), 2);
    EXPECT_TRUE(near(contacts[0].normal, Vector3(0, 1, 0)));
    EXPECT_TRUE(near(contacts[1].position, Vector3(1.9f, 0.4f, 0.05f)));
    EXPECT_TRUE(near(contacts[1].normal, Vector3(5, 1, 0).normalisedCopy())) << contacts[1].normal;
    // The corner's vertical gap, 0.5 - 0.4 = 0.1, is projected onto the slope's normal, giving the
    // depth.
    EXPECT_NEAR(contacts[1].depth, 0.1f * Vector3(5, 1, 0).normalisedCopy().y, 1e-5f);
}

TEST(PhisicsTerrain, RaysWalkTheCellsUntilOneIsHit)
{
    // Flat at 0 with a wall rising from 0 at x = 2 to 2 at x = 3.
    std::vector<float> heights(16, 0.0f);
    for (int iz = 0; iz < 4; ++iz) {
        heights[static_cast<size_t>(3 + 4 * iz)] = 2.0f;
    }
    Terrain ground(heights, 1, Vector3(0, 0, 0));
    auto contacts = contactArray(100);

    // From (0.5, 1, 0.5) along +x for 3, the ray meets the wall where it reaches height 1, halfway
    // up at x 2.5. The wall's slope of 2 gives the normal (-2, 1, 0).
    Ray across(Vector3(3, 0, 0), Vector3(0.5f, 1, 0.5f));
    ASSERT_EQ(ground.collideRay(&across, contacts, false), 1);
    EXPECT_TRUE(near(contacts[0].position, Vector3(2.5f, 1, 0.5f)));
    EXPECT_TRUE(near(contacts[0].normal, Vector3(-2, 1, 0).normalisedCopy()));
    EXPECT_EQ(contacts[0].first, &across);
    EXPECT_EQ(contacts[0].second, &ground);

    // Above the wall's top nothing is hit; slanted across rows and columns
    // the wall is.
    Ray back(Vector3(-3, 0, 0), Vector3(3.5f, 2.5f, 2.5f));
    EXPECT_EQ(ground.collideRay(&back, contacts, false), 0);
    Ray slanted(Vector3(3, -0.5f, 2), Vector3(0.2f, 1.2f, 0.1f));
    ASSERT_EQ(ground.collideRay(&slanted, contacts, false), 1);
    // The slanted hit must lie on the wall's surface, y = 2(x - 2).
    EXPECT_NEAR(contacts[0].position.y, 2 * (contacts[0].position.x - 2), 1e-4f);

    // Too short to reach the wall.
    Ray shortOfIt(Vector3(1.5f, 0, 0), Vector3(0.5f, 1, 0.5f));
    EXPECT_EQ(ground.collideRay(&shortOfIt, contacts, false), 0);

    // Straight down tests its own cell.
    Ray down(Vector3(0, -10, 0), Vector3(2.75f, 5, 1.5f));
    ASSERT_EQ(ground.collideRay(&down, contacts, false), 1);
    EXPECT_TRUE(near(contacts[0].position, Vector3(2.75f, 1.5f, 1.5f)));
}

TEST(PhisicsTerrain, ARayThroughTheDiagonalIsTakenByTheFirstTriangle)
{
    // The second triangle of cell (0, 0) leans up to the raised (1, 0); on the
    // diagonal both meet at height 0.
    Terrain ground({ 0.0f, 1.0f, 0.0f, 0.0f }, 1, Vector3());
    Ray down(Vector3(0.5f, -10, 0.5f), Vector3(0.25f, 5, 0.25f));
    auto contacts = contactArray(100);
    ASSERT_EQ(ground.collideRay(&down, contacts, false), 1);
    // The flat normal shows the flat triangle answered, not the one rising to the raised sample.
    EXPECT_TRUE(near(contacts[0].position, Vector3(0.5f, 0, 0.5f)));
    EXPECT_TRUE(near(contacts[0].normal, Vector3(0, 1, 0)));
}

TEST(PhisicsTerrain, PointExitDistanceOfTheBox)
{
    float distance = 0.0f;
    const Vector3 half(1, 1, 1);
    EXPECT_FALSE(pointExitDistance(Vector3(0, 1.01f, 0), half, Vector3(0, -1, 0), distance));
    ASSERT_TRUE(pointExitDistance(Vector3(0, 1, 0), half, Vector3(0, -1, 0), distance));
    EXPECT_EQ(distance, 2.0f);
    // Leaving through x 1 takes half a step of (1, -1, 0) while y would need a full one. The
    // result is 0.5 in direction units, not the Euclidean 0.707.
    ASSERT_TRUE(pointExitDistance(Vector3(0.5f, 0, 0), half, Vector3(1, -1, 0), distance));
    EXPECT_EQ(distance, 0.5f);
}

TEST(PhisicsMesh, RaysHitTheNearerBackFaceAndPassFrontFaces)
{
    // Two triangles over the same spot at heights 0 and 1, both facing down.
    Mesh mesh({ 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 1, 1, 0, 0, 1, 1 }, { 0, 1, 2, 3, 4, 5 });
    place(mesh, Vector3(10, 0, 0));
    auto contacts = contactArray(100);
    Ray down(Vector3(0, -10, 0), Vector3(10.2f, 5, 0.2f));
    // Coming down from y 5, the ray meets the upper triangle's back face first. The normal faces
    // the ray, and the depth is the length left past the hit, 10 × (1 - 0.4).
    ASSERT_EQ(mesh.collideRay(&down, contacts, false), 1);
    EXPECT_TRUE(near(contacts[0].position, Vector3(10.2f, 1, 0.2f)));
    EXPECT_TRUE(near(contacts[0].normal, Vector3(0, 1, 0)));
    EXPECT_NEAR(contacts[0].depth, 10.0f * (1.0f - 0.4f), 1e-4f);
    EXPECT_EQ(contacts[0].first, &down);
    EXPECT_EQ(contacts[0].second, &mesh);

    Ray up(Vector3(0, 10, 0), Vector3(10.2f, -5, 0.2f));
    EXPECT_EQ(mesh.collideRay(&up, contacts, false), 0);
    // At (10.8, 0.8) local x + z is 1.6, outside both triangles.
    Ray beside(Vector3(0, -10, 0), Vector3(10.8f, 5, 0.8f));
    EXPECT_EQ(mesh.collideRay(&beside, contacts, false), 0);

    // Turned upside down about x, the triangles face up: rays from below hit.
    place(mesh, Vector3(10, 0, 0), Matrix3::rotationX(4 * kQuarterTurn));
    Ray fromBelow(Vector3(0, 10, 0), Vector3(10.2f, -5, -0.2f));
    ASSERT_EQ(mesh.collideRay(&fromBelow, contacts, false), 1);
    EXPECT_TRUE(near(contacts[0].position, Vector3(10.2f, -1, -0.2f), 1e-4f));
    EXPECT_TRUE(near(contacts[0].normal, Vector3(0, -1, 0), 1e-4f));
}

TEST(PhisicsMesh, RayTriangleIsOneSided)
{
    const Vector3 a(0, 0, 0);
    const Vector3 b(1, 0, 0);
    const Vector3 c(0, 0, 1);
    // The result is the hit as a fraction of the direction: y 0 is halfway along (0, -2, 0).
    // Coming from the front side, missing the triangle or stopping short all give -1.
    EXPECT_NEAR(rayTriangle(a, b, c, Vector3(0.25f, 1, 0.25f), Vector3(0, -2, 0)), 0.5f, 1e-6f);
    EXPECT_EQ(rayTriangle(a, b, c, Vector3(0.25f, -1, 0.25f), Vector3(0, 2, 0)), -1.0f);
    EXPECT_EQ(rayTriangle(a, b, c, Vector3(0.75f, 1, 0.75f), Vector3(0, -2, 0)), -1.0f);
    EXPECT_EQ(rayTriangle(a, b, c, Vector3(0.25f, 1, 0.25f), Vector3(0, -0.5f, 0)), -1.0f);
}

TEST(PhisicsMesh, BoundingSphereOfTheVerticesAndOfNone)
{
    Mesh empty;
    EXPECT_EQ(empty.boundingCentre, Vector3());
    EXPECT_EQ(empty.boundingRadius, 0.5f * Vector3(-2e7f, -2e7f, -2e7f).length());

    Mesh mesh({ -1, 0, 0, 3, 2, 4, 1, 1, 1 }, { 0, 1, 2 });
    // Vertices span (-1, 0, 0) to (3, 2, 4). The centre is the midpoint (1, 1, 2) and the radius
    // half the diagonal (4, 2, 4), which is 3.
    EXPECT_EQ(mesh.boundingCentre, Vector3(1, 1, 2));
    EXPECT_EQ(mesh.boundingRadius, 0.5f * Vector3(4, 2, 4).length());
    place(mesh, Vector3(10, 0, 0), Matrix3::rotationY(2 * kQuarterTurn));
    // The placed bounds are the turned centre, here x 12 and z -1, plus or minus the radius 3.
    EXPECT_NEAR(mesh.gamePlacement.aabb[AABB_MIN_X], 12 - 3.0f, 1e-5f);
    EXPECT_NEAR(mesh.gamePlacement.aabb[AABB_MAX_Z], -1 + 3.0f, 1e-5f);
}

TEST(PhisicsMesh, TrianglesNamingMissingVerticesAreDroppedWithALogLine)
{
    QCC::LogCapture log;
    // Three vertices; the second triangle names vertex 3, the third -1, and
    // two indices trail.
    Mesh mesh({ 0, 0, 0, 1, 0, 0, 0, 0, 1, 7 }, { 0, 1, 2, 0, 1, 3, -1, 1, 2, 2, 1, 0, 0, 1 });
    EXPECT_EQ(mesh.vertices.size(), 9u);
    ASSERT_EQ(mesh.indices.size(), 6u);
    EXPECT_EQ(mesh.indices[3], 2);
    EXPECT_TRUE(log.contains("2 triangles of a mesh", "WARNING"));
    EXPECT_TRUE(log.contains("not a multiple of 3", "WARNING"));
    // What is left is still hit.
    auto contacts = contactArray(100);
    Ray down(Vector3(0, -2, 0), Vector3(0.2f, 1, 0.2f));
    // The surviving triangles still answer a downward ray through them.
    EXPECT_EQ(mesh.collideRay(&down, contacts, false), 1);
}
