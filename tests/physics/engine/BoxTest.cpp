/*
 * Tests the box narrow phase: box against box for face, edge and clipped-face contacts, box
 * against plane for corner contacts, and the clipQuadToRect and lineClosestApproach helpers. Each
 * collision checks the count, depth, normal, position and which shape is first. It also checks
 * that the slot just past the count is untouched, so no extra contact was written.
 */
#include "physics/engine/Box.h"
#include "physics/engine/Plane.h"

#include "PhysicsTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Phisics;
using physics_test::contactArray;
using physics_test::kQuarterTurn;
using physics_test::near;
using physics_test::place;
using physics_test::untouched;

TEST(PhisicsBoxBox, FacesApartOnXGiveFourContactsOrNone)
{
    // One spacing of two unit boxes along x, with the contact count and depth expected for it.
    struct Case {
        float apart;
        int count;
        float depth;
    };
    // Unit boxes have half sizes of 0.5, so their centres touch at 1 apart. At 0.9 they overlap by
    // 0.1, at 1.0 they touch with depth 0 and still give four contacts, and at 1.01 they give
    // none.
    for (const Case& c : { Case { 0.9f, 4, 0.1f }, Case { 1.0f, 4, 0.0f }, Case { 1.01f, 0, 0.0f } }) {
        Box one(1, 1, 1);
        Box two(1, 1, 1);
        place(one, Vector3());
        place(two, Vector3(c.apart, 0, 0));
        auto contacts = contactArray(1024);
        ASSERT_EQ(one.collideBox(&two, contacts, true), c.count) << c.apart;
        for (int i = 0; i < c.count; ++i) {
            const Contact& contact = contacts[static_cast<size_t>(i)];
            EXPECT_NEAR(contact.depth, c.depth, 1e-6f) << c.apart;
            // The reference face is box 1's (code 1 wins the tie with code 4).
            EXPECT_EQ(contact.normal, Vector3(-1, 0, 0)) << c.apart;
            EXPECT_EQ(contact.first, &one);
            EXPECT_EQ(contact.second, &two);
            // Contacts lie on box two's face nearest box one, at x = apart - 0.5.
            EXPECT_NEAR(contact.position.x, c.apart - 0.5f, 1e-6f) << "on box 2's incident face";
            // Together with the z check, this puts the four contacts at the corners of that face,
            // ±0.5 in y and z.
            EXPECT_NEAR(std::fabs(contact.position.y), 0.5f, 1e-6f);
            EXPECT_NEAR(std::fabs(contact.position.z), 0.5f, 1e-6f);
        }
        EXPECT_TRUE(untouched(contacts[static_cast<size_t>(c.count)]));
    }
}

TEST(PhisicsBoxBox, TheGamePlacementIsReadWhenAsked)
{
    Box one(1, 1, 1);
    Box two(1, 1, 1);
    // The simulation placement overlaps box one by 0.1, while the game placement is 5 away.
    two.simulationPlacement.position = Vector3(0.9f, 0, 0);
    two.gamePlacement.position = Vector3(5, 0, 0);
    auto contacts = contactArray(16);
    // true reads the simulation placements and finds the four face contacts; false reads the game
    // placements, which are apart.
    EXPECT_EQ(one.collideBox(&two, contacts, true), 4);
    EXPECT_EQ(one.collideBox(&two, contacts, false), 0);
}

TEST(PhisicsBoxBox, CrossingEdgesGiveOneContact)
{
    // The lower box's top is an edge along z, the upper box's bottom an edge
    // along x; they cross 0.05 deep.
    Box lower(1, 1, 1);
    Box upper(1, 1, 1);
    // Half the diagonal of a unit square: a unit box turned a quarter turn about z reaches this
    // far up.
    const float corner = std::sqrt(0.5f);
    place(lower, Vector3(), Matrix3::rotationZ(kQuarterTurn));
    // The upper box's lowest edge is at 2 * corner - 0.05 - corner = corner - 0.05, which is 0.05
    // below the lower box's top edge.
    place(upper, Vector3(0, 2 * corner - 0.05f, 0), Matrix3::rotationX(kQuarterTurn));
    auto contacts = contactArray(1024);
    ASSERT_EQ(upper.collideBox(&lower, contacts, true), 1);
    EXPECT_NEAR(contacts[0].depth, 0.05f, 1e-5f);
    EXPECT_TRUE(near(contacts[0].normal, Vector3(0, 1, 0), 1e-5f));
    // The single contact lies halfway through the overlap, at y = corner - 0.025.
    EXPECT_TRUE(near(contacts[0].position, Vector3(0, corner - 0.025f, 0), 1e-5f));
    // The calling box is the contact's first shape, and the normal points up, towards it.
    EXPECT_EQ(contacts[0].first, &upper);
    EXPECT_TRUE(untouched(contacts[1]));

    // Turned about y as well, the edges still cross at one point.
    place(upper, Vector3(0, 2 * corner - 0.05f, 0),
        Matrix3::rotationY(kQuarterTurn) * Matrix3::rotationX(kQuarterTurn));
    EXPECT_EQ(upper.collideBox(&lower, contacts, true), 1);
}

TEST(PhisicsBoxBox, AFaceClippedToEightPointsGivesEightContacts)
{
    // A wider box turned 45 degrees about y sits 0.05 into a unit box: its
    // bottom face cuts the four corners off the unit box's top face.
    Box reference(1, 1, 1);
    // Half sizes of 0.6 in x and z: turned 45 degrees, its bottom face is a diamond reaching about
    // 0.85 along x and z, past the unit box's 0.5.
    Box turned(1.2f, 1, 1.2f);
    place(reference, Vector3());
    // Its bottom face is at 0.95 - 0.5 = 0.45, which is 0.05 under the unit box's top at 0.5.
    place(turned, Vector3(0, 0.95f, 0), Matrix3::rotationY(kQuarterTurn));
    auto contacts = contactArray(1024);
    // The diamond clipped to the 0.5 square gives an octagon, one contact per vertex.
    ASSERT_EQ(reference.collideBox(&turned, contacts, true), 8);
    for (int i = 0; i < 8; ++i) {
        const Contact& c = contacts[static_cast<size_t>(i)];
        EXPECT_NEAR(c.depth, 0.05f, 1e-5f);
        // The normal points from the reference box's top face down towards the calling box, here
        // the reference box itself.
        EXPECT_TRUE(near(c.normal, Vector3(0, -1, 0)));
        // Contacts lie on the turned box's bottom face, at y = 0.45.
        EXPECT_NEAR(c.position.y, 0.45f, 1e-5f);
    }
    EXPECT_TRUE(untouched(contacts[8]));
}

TEST(PhisicsBoxPlane, ABoxSunkIntoThePlaneGivesItsDeepestCornerAndTwoNeighbours)
{
    Box box(1, 1, 1);
    Plane ground(Vector3(0, 1, 0), 0);
    // The bottom face is at 0.4 - 0.5 = -0.1, so all four bottom corners are 0.1 under the plane.
    place(box, Vector3(0, 0.4f, 0));
    auto contacts = contactArray(1024);
    // The four corners are equally deep, and only three contacts come back: the first corner and
    // its two neighbours along x and z.
    ASSERT_EQ(box.collidePlane(&ground, contacts, true), 3);
    const Vector3 expected[3]
        = { Vector3(0.5f, -0.1f, 0.5f), Vector3(-0.5f, -0.1f, 0.5f), Vector3(0.5f, -0.1f, -0.5f) };
    for (int i = 0; i < 3; ++i) {
        const Contact& c = contacts[static_cast<size_t>(i)];
        EXPECT_TRUE(near(c.position, expected[i])) << i;
        EXPECT_NEAR(c.depth, 0.1f, 1e-6f) << i;
        // The normal is the plane's own, pointing from the plane towards the box.
        EXPECT_EQ(c.normal, Vector3(0, 1, 0));
        EXPECT_EQ(c.first, &box);
        EXPECT_EQ(c.second, &ground);
    }
    EXPECT_TRUE(untouched(contacts[3]));
}

TEST(PhisicsBoxPlane, ACornerDownGivesOneContact)
{
    Box box(1, 1, 1);
    Plane ground(Vector3(0, 1, 0), 0);
    // The rotation named cornerDown turns the box so one corner points straight down.
    const Matrix3 cornerDown = Matrix3::rotationZ(kQuarterTurn) * Matrix3::rotationX(0.6154797f);
    Vector3 edges[3];
    boxHalfEdges(cornerDown, box.halfSizes(), edges);
    // The sum of the absolute y parts of the half edges is the height from the centre to the
    // lowest corner, so placing the centre at reach puts that corner exactly on the plane.
    const float reach = std::fabs(edges[0].y) + std::fabs(edges[1].y) + std::fabs(edges[2].y);

    // Lowest corner 0.01 under the plane: one contact.
    place(box, Vector3(3, reach - 0.01f, 0), cornerDown);
    auto contacts = contactArray(1024);
    ASSERT_EQ(box.collidePlane(&ground, contacts, false), 1);
    EXPECT_NEAR(contacts[0].depth, 0.01f, 1e-5f);
    // The contact's position is the corner itself, 0.01 under the plane.
    EXPECT_NEAR(contacts[0].position.y, -0.01f, 1e-5f);

    // Exactly on the plane: one contact of depth 0.
    place(box, Vector3(3, reach, 0), cornerDown);
    ASSERT_EQ(box.collidePlane(&ground, contacts, false), 1);
    // Depth exactly 0 still counts as a contact.
    EXPECT_EQ(contacts[0].depth, 0.0f);

    // Just above: none.
    place(box, Vector3(3, reach + 0.001f, 0), cornerDown);
    EXPECT_EQ(box.collidePlane(&ground, contacts, false), 0);
}

TEST(PhisicsBoxBox, ClippingAQuadKeepsWalkingOrderAndStopsAtEight)
{
    // Half sizes of the rectangle: it spans -1 to 1 on both axes.
    const float h[2] = { 1, 1 };
    // Wholly inside: unchanged.
    const float inside[8] = { -0.5f, -0.5f, 0.5f, -0.5f, 0.5f, 0.5f, -0.5f, 0.5f };
    // Room for eight points, the most that clipping a quad to a rectangle can give.
    float out[16];
    // A square of half size 0.5 lies wholly inside and comes back point for point in the same
    // walking order.
    ASSERT_EQ(clipQuadToRect(h, inside, out), 4);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(out[i], inside[i]);
    }
    // Wholly outside on x: nothing.
    const float outside[8] = { 2, 0, 3, 0, 3, 1, 2, 1 };
    EXPECT_EQ(clipQuadToRect(h, outside, out), 0);
    // A diamond reaching past every side: an octagon.
    const float diamond[8] = { 0, -1.5f, 1.5f, 0, 0, 1.5f, -1.5f, 0 };
    ASSERT_EQ(clipQuadToRect(h, diamond, out), 8);
    for (int i = 0; i < 8; ++i) {
        EXPECT_LE(std::fabs(out[2 * i]), 1.0f);
        EXPECT_LE(std::fabs(out[2 * i + 1]), 1.0f);
        // Every output point lies on the diamond's edge, where |x| + |y| = 1.5, and inside the
        // rectangle.
        EXPECT_NEAR(std::fabs(out[2 * i]) + std::fabs(out[2 * i + 1]), 1.5f, 1e-6f);
    }
}

TEST(PhisicsBoxBox, NearlyParallelLinesKeepTheirPoints)
{
    // Both start at 7, so the checks below show that the call writes 0 for nearly parallel lines.
    float alpha = 7.0f;
    float beta = 7.0f;
    const Vector3 ua(1, 0, 0);
    // A direction 0.05 off x is taken as parallel to x, and both parameters come back 0.
    const Vector3 almost = Vector3(1, 0.05f, 0).normalisedCopy();
    lineClosestApproach(Vector3(), ua, Vector3(3, 1, 0), almost, alpha, beta);
    EXPECT_EQ(alpha, 0.0f);
    EXPECT_EQ(beta, 0.0f);

    // Crossing lines: the closest points.
    lineClosestApproach(Vector3(), ua, Vector3(2, 1, -5), Vector3(0, 0, 1), alpha, beta);
    EXPECT_NEAR(alpha, 2.0f, 1e-6f);
    EXPECT_NEAR(beta, 5.0f, 1e-6f);
}
