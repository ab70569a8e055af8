// The dotted path display over the small test map: where dots are laid,
// which count as passed, and which are drawn.
#include "StrategicLevel/visuals/SLPathRO.h"

#include "StrategicLevel/map/StrategicMapFixture.h"
#include "foundation/log/Log.h"

#include <gtest/gtest.h>

#include <cmath>

using testing_support::StrategicMapFixture;

namespace {

class PathDotsTest : public StrategicMapFixture {
protected:
    void SetUp() override
    {
        useSmallMap();
        makeMap();
    }

    // Takes x and z from groundQuadCentre and y from vertex 0, since every vertex of a quad shares
    // one y.
    static Vector3 centre(const SLGroundQuad& quad)
    {
        float x = 0.0f;
        float z = 0.0f;
        groundQuadCentre(quad, x, z);
        return Vector3(x, quad[0].y, z);
    }
    // The x extent of a quad: vertex 2 is its high-x corner and vertex 0 its low-x corner (11 - 9
    // = 2 for a half-width of 1).
    static float side(const SLGroundQuad& quad) { return quad[2].x - quad[0].x; }

    SLPathRO dots { nullptr };
};

} // namespace

TEST_F(PathDotsTest, DotsRunBackFromTheDestinationEverySpacing)
{
    const Vector3 start(200.0f, 0.0f, -200.0f);
    const Vector3 end(300.0f, 0.0f, -200.0f);
    // Arguments: dot size 16, destination dot size 32, spacing 32; over the 100-long segment the
    // dots lie 0, 32 and 64 back from the end, as the table below checks.
    dots.buildPoints(16.0f, 32.0f, 32.0f, start, { end }, "st_path_point.tga");
    ASSERT_EQ(dots.getQuads().size(), 3u);
    const float distances[] = { 0.0f, 32.0f, 64.0f };
    for (size_t i = 0; i < 3; ++i) {
        const Vector3 at = centre(dots.getQuads()[i]);
        EXPECT_NEAR(end.x - at.x, distances[i], 1e-3f) << i;
        EXPECT_NEAR(at.z, -200.0f, 1e-3f);
        float ground = 0.0f;
        ASSERT_TRUE(map->getGroundHeight(at, ground));
        // Each dot sits kDotLift above the ground height at its centre.
        EXPECT_FLOAT_EQ(at.y, ground + SLPathRO::kDotLift);
    }
    EXPECT_FLOAT_EQ(side(dots.getQuads()[0]), 32.0f); // the destination
    EXPECT_FLOAT_EQ(side(dots.getQuads()[1]), 16.0f);
    EXPECT_EQ(dots.getTextureName(), "st_path_point.tga");
    EXPECT_EQ(dots.getPassedCount(), 0);
}

TEST_F(PathDotsTest, ShortAndEmptySegmentsGetNoDots)
{
    const Vector3 start(200.0f, 0.0f, -200.0f);
    // A segment of 20, shorter than the spacing of 32, gets no dot.
    dots.buildPoints(16.0f, 32.0f, 32.0f, start, { Vector3(220.0f, 0.0f, -200.0f) }, "");
    EXPECT_TRUE(dots.getQuads().empty());
    // A point repeating its predecessor: only the long segment behind it has dots.
    const Vector3 far(264.0f, 0.0f, -200.0f);
    // The second segment has zero length, so the dots come from the 64-long first one: 0 and 32
    // back from far, both at the plain size of 16.
    dots.buildPoints(16.0f, 32.0f, 32.0f, start, { far, far }, "");
    ASSERT_EQ(dots.getQuads().size(), 2u);
    EXPECT_FLOAT_EQ(side(dots.getQuads()[0]), 16.0f); // the destination's segment was empty
    // Off the map there is no ground: no dot.
    dots.buildPoints(
        16.0f, 32.0f, 32.0f, Vector3(-500.0f, 0.0f, 100.0f), { Vector3(-400.0f, 0, 100.0f) }, "");
    EXPECT_TRUE(dots.getQuads().empty());
}

TEST_F(PathDotsTest, ARouteFromFarOffTheMapGetsDotsOnlyOverTheMap)
{
    // From 6e10 the segment would be cut into nearly two billion dots.
    const Vector3 end(300.0f, 0.0f, -200.0f);
    // For each far start the dots are laid only where the route crosses the map, at most (width +
    // height) / 32 + 1, and the first is still the destination dot at 300.
    for (const Vector3& start : { Vector3(6e10f, 0.0f, -200.0f), Vector3(-6e10f, 0.0f, -6e10f) }) {
        dots.buildPoints(16.0f, 32.0f, 32.0f, start, { end }, "");
        const float across = map->getWidth() + map->getHeight();
        EXPECT_GT(dots.getQuads().size(), 0u);
        EXPECT_LE(dots.getQuads().size(), static_cast<size_t>(across / 32.0f) + 1);
        EXPECT_NEAR(centre(dots.getQuads()[0]).x, end.x, 1e-3f);
        EXPECT_FLOAT_EQ(side(dots.getQuads()[0]), 32.0f);
    }
    // Wholly off the map, however long: nothing.
    dots.buildPoints(16.0f, 32.0f, 32.0f, Vector3(6e10f, 0.0f, 6e10f), { Vector3(-6e10f, 0.0f, 6e10f) }, "");
    EXPECT_TRUE(dots.getQuads().empty());
}

TEST_F(PathDotsTest, AZeroSpacingLaysNothingWithOneLogLine)
{
    QCC::LogCapture log;
    for (int i = 0; i < 3; ++i) {
        // A spacing of zero lays nothing on each of the three calls.
        dots.buildPoints(
            16.0f, 32.0f, 0.0f, Vector3(200.0f, 0, -200.0f), { Vector3(300.0f, 0, -200.0f) }, "");
        EXPECT_TRUE(dots.getQuads().empty());
    }
    size_t lines = 0;
    for (const QCC::LogRecord& record : log.records()) {
        lines += record.text.find("spacing") != std::string::npos ? 1 : 0;
    }
    EXPECT_LE(lines, 1u); // once a run (an earlier test may have said it)
}

TEST_F(PathDotsTest, AWalkerPassesTheDotsBehindIt)
{
    const Vector3 end(300.0f, 0.0f, -200.0f);
    dots.buildPoints(16.0f, 32.0f, 32.0f, Vector3(200.0f, 0, -200.0f), { end }, "");
    // A walker far from every dot passes none.
    dots.UpdatePoints(0.0f, 0.0f);
    EXPECT_EQ(dots.getPassedCount(), 0);
    // The dot 64 back sits at x = 236; 246 is 10 from it, within 16 (half of 32), so it alone is
    // passed.
    dots.UpdatePoints(236.0f + 10.0f, -200.0f); // within half a spacing of the dot 64 back
    EXPECT_EQ(dots.getPassedCount(), 1);
    size_t first = 0;
    size_t count = 0;
    // Quads run from the destination back, so passed dots gather at the end: unpassed ones are
    // drawn as indices 0 to 1, and with showPassed only index 2.
    dots.getDrawRange(first, count);
    EXPECT_EQ(first, 0u);
    EXPECT_EQ(count, 2u);
    dots.showPassed = true;
    dots.getDrawRange(first, count);
    EXPECT_EQ(first, 2u);
    EXPECT_EQ(count, 1u);
    dots.showPassed = false;
    // At the destination every dot counts as passed, leaving nothing to draw.
    dots.UpdatePoints(end.x, end.z);
    EXPECT_EQ(dots.getPassedCount(), 3);
    dots.getDrawRange(first, count);
    EXPECT_EQ(count, 0u);
    // clearPoints also resets the passed count and the spacing.
    dots.clearPoints();
    EXPECT_TRUE(dots.getQuads().empty());
    EXPECT_EQ(dots.getPassedCount(), 0);
    EXPECT_EQ(dots.getSpacing(), 0.0f);
}

TEST(SLPathROQuads, AQuadIsTwoTrianglesAroundItsCentre)
{
    // Arguments are centre x, y, centre z, half-width along x and half-depth along z: x spans 9 to
    // 11 and z spans -7 to -1.
    const SLGroundQuad quad = makeGroundQuad(10.0f, 2.0f, -4.0f, 1.0f, 3.0f);
    // Two triangles share the corners (11, -1) and (9, -7); u grows with x, and v is 1 at the
    // low-z edge.
    const float expected[6][5] = { { 9, 2, -7, 0, 1 }, { 9, 2, -1, 0, 0 }, { 11, 2, -1, 1, 0 },
        { 11, 2, -1, 1, 0 }, { 11, 2, -7, 1, 1 }, { 9, 2, -7, 0, 1 } };
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_FLOAT_EQ(quad[i].x, expected[i][0]) << i;
        EXPECT_FLOAT_EQ(quad[i].y, expected[i][1]) << i;
        EXPECT_FLOAT_EQ(quad[i].z, expected[i][2]) << i;
        EXPECT_FLOAT_EQ(quad[i].u, expected[i][3]) << i;
        EXPECT_FLOAT_EQ(quad[i].v, expected[i][4]) << i;
    }
}
