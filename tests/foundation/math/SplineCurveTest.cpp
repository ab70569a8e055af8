#include "foundation/math/SplineCurve.h"

#include "MathTestHelpers.h"

namespace {

SplineCurve curveOf(std::initializer_list<Vector3> points)
{
    SplineCurve curve;
    for (const Vector3& p : points) {
        curve.addPoint(p);
    }
    return curve;
}

} // namespace

TEST(SplineCurve, ConstructionIsEmpty)
{
    SplineCurve curve;
    EXPECT_EQ(curve.getPointCount(), 0u);
    EXPECT_EQ(curve.getTotalLength(), 0.0f);
    EXPECT_TRUE(curve.getAutoRecalculate());
    EXPECT_EQ(curve.interpolate(0.5f), Vector3());
    EXPECT_EQ(curve.interpolateSegment(0, 0.5f), Vector3());
    curve.computeLength();
    EXPECT_EQ(curve.getTotalLength(), 0.0f);
}

TEST(SplineCurve, AddPointRefusesPointsTooCloseToTheLast)
{
    SplineCurve curve;
    EXPECT_TRUE(curve.addPoint(Vector3(0, 0, 0)));
    EXPECT_FALSE(curve.addPoint(Vector3(0, 0, 0)));
    EXPECT_FALSE(curve.addPoint(Vector3(0.009f, 0, 0)));
    EXPECT_TRUE(curve.addPoint(Vector3(0, 0.0101f, 0)));
    // Only the last point counts: returning to the start is allowed (a closed curve).
    EXPECT_TRUE(curve.addPoint(Vector3(1, 0, 0)));
    EXPECT_TRUE(curve.addPoint(Vector3(0, 0, 0)));
    EXPECT_EQ(curve.getPointCount(), 4u);
    EXPECT_EQ(curve.getPoint(2), Vector3(1, 0, 0));
}

TEST(SplineCurve, OpenCurveTangentsAndInterpolation)
{
    SplineCurve curve = curveOf({ Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(2, 0, 0) });
    ASSERT_EQ(curve.getTangents().size(), 3u);
    EXPECT_EQ(curve.getTangents()[0], Vector3(0.5f, 0, 0));
    EXPECT_EQ(curve.getTangents()[1], Vector3(1, 0, 0));
    EXPECT_EQ(curve.getTangents()[2], Vector3(0.5f, 0, 0));

    EXPECT_TRUE(vecNear(curve.interpolate(0.5f), Vector3(1, 0, 0)));
    const Vector3 quarter = curve.interpolate(0.25f);
    EXPECT_GT(quarter.x, 0.0f);
    EXPECT_LT(quarter.x, 1.0f);
    EXPECT_EQ(quarter.y, 0.0f);
    // The end points exactly.
    EXPECT_EQ(curve.interpolate(0.0f), Vector3(0, 0, 0));
    EXPECT_EQ(curve.interpolate(1.0f), Vector3(2, 0, 0));
}

TEST(SplineCurve, SegmentEndsAndContinuity)
{
    SplineCurve curve = curveOf({ Vector3(0, 0, 0), Vector3(3, 1, 0), Vector3(4, 5, -2), Vector3(-1, 2, 6) });
    const unsigned n = curve.getPointCount();
    for (unsigned i = 0; i + 1 < n; ++i) {
        EXPECT_EQ(curve.interpolateSegment(i, 0.0f), curve.getPoint(i));
        EXPECT_EQ(curve.interpolateSegment(i, 1.0f), curve.getPoint(i + 1));
        // Outside 0..1 the local t clamps to the end points.
        EXPECT_EQ(curve.interpolateSegment(i, -0.5f), curve.getPoint(i));
        EXPECT_EQ(curve.interpolateSegment(i, 7.0f), curve.getPoint(i + 1));
        const float e = 1e-3f;
        EXPECT_TRUE(vecNear(curve.interpolateSegment(i, 1 - e), curve.getPoint(i + 1), 0.02f));
        // Leaving and entering the shared point, the slope is its tangent on both sides.
        if (i + 2 < n) {
            const Vector3 slopeBefore
                = (curve.getPoint(i + 1) - curve.interpolateSegment(i, 1 - e)) * (1 / e);
            const Vector3 slopeAfter = (curve.interpolateSegment(i + 1, e) - curve.getPoint(i + 1)) * (1 / e);
            EXPECT_TRUE(vecNear(slopeBefore, curve.getTangents()[i + 1], 0.05f)) << i;
            EXPECT_TRUE(vecNear(slopeAfter, curve.getTangents()[i + 1], 0.05f)) << i;
        }
        // Hermite weights at the middle: (p0 + p1) / 2 + (m0 - m1) / 8.
        const Vector3 middle = 0.5f * (curve.getPoint(i) + curve.getPoint(i + 1))
            + 0.125f * (curve.getTangents()[i] - curve.getTangents()[i + 1]);
        EXPECT_TRUE(vecNear(curve.interpolateSegment(i, 0.5f), middle));
    }
    // The segment after the last point runs back to point 0; past it there is nothing.
    EXPECT_TRUE(vecNear(curve.interpolateSegment(n - 1, 0.999999f), curve.getPoint(0), 1e-4f));
    EXPECT_EQ(curve.interpolateSegment(n, 0.5f), Vector3());
    EXPECT_EQ(curve.interpolateSegment(1000, 0.5f), Vector3());
}

TEST(SplineCurve, InterpolateMapsTOverTheSegments)
{
    SplineCurve curve = curveOf({ Vector3(0, 0, 0), Vector3(1, 2, 0), Vector3(3, 2, 1), Vector3(4, 0, 0) });
    const std::pair<float, std::pair<unsigned, float>> cases[] = {
        { 0.0f, { 0, 0.0f } },
        { 0.5f, { 1, 0.5f } },
        { 0.7f, { 2, 0.1f } },
        { 1.0f, { 3, 0.0f } },
        // Beyond 1 the closing segment (last point back to the first) is used.
        { 1.2f, { 3, 0.6f } },
        // Slightly negative: segment 0 at a negative local t, the first point.
        { -0.2f, { 0, -0.6f } },
    };
    for (const auto& [t, where] : cases) {
        EXPECT_TRUE(vecNear(curve.interpolate(t), curve.interpolateSegment(where.first, where.second), 1e-4f))
            << t;
    }
    // A whole negative segment number is past the end, and so is anything beyond the closing segment.
    EXPECT_EQ(curve.interpolate(-0.5f), Vector3());
    EXPECT_EQ(curve.interpolate(1.5f), Vector3());
    EXPECT_EQ(curve.interpolate(1e30f), Vector3());
    EXPECT_EQ(curve.interpolate(std::numeric_limits<float>::quiet_NaN()), Vector3());

    const SplineCurve single = curveOf({ Vector3(4, 5, 6) });
    EXPECT_EQ(single.interpolate(0.3f), Vector3(4, 5, 6));
    EXPECT_EQ(single.interpolateSegment(0, 0.3f), Vector3(4, 5, 6));
}

TEST(SplineCurve, ClosedCurveSharesItsEndTangent)
{
    SplineCurve curve = curveOf(
        { Vector3(0, 0, 0), Vector3(2, 0, 0), Vector3(2, 0, 2), Vector3(0, 0, 2), Vector3(0, 0, 0) });
    const std::vector<Vector3>& tangents = curve.getTangents();
    ASSERT_EQ(tangents.size(), 5u);
    // 0.5 * (p1 - p[n - 2]).
    EXPECT_EQ(tangents[0], Vector3(1, 0, -1));
    EXPECT_EQ(tangents[4], tangents[0]);
    // The last segment runs from the last point to the first; both are the
    // origin here, so its middle is the tangent term alone: (m4 - m0) / 8 = 0.
    EXPECT_TRUE(vecNear(curve.interpolateSegment(4, 0.5f), Vector3(0, 0, 0)));

    SplineCurve open = curveOf({ Vector3(0, 0, 0), Vector3(2, 0, 0), Vector3(2, 0, 2) });
    const Vector3 middle = open.interpolateSegment(2, 0.5f);
    // Between the last point (2, 0, 2) and the first (0, 0, 0), bent by the tangents.
    EXPECT_TRUE(vecNear(middle, Vector3(1, 0, 1) + 0.125f * (open.getTangents()[2] - open.getTangents()[0])));
}

TEST(SplineCurve, LengthsSampleEachOpenSegment)
{
    SplineCurve two = curveOf({ Vector3(0, 0, 0), Vector3(1, 0, 0) });
    two.computeLength();
    ASSERT_EQ(two.getSegmentLengths().size(), 1u);
    // The last sample lies just before t = 1.
    EXPECT_LT(two.getTotalLength(), 1.0f);
    EXPECT_GT(two.getTotalLength(), 0.999f);

    SplineCurve line = curveOf({ Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(2, 0, 0), Vector3(3, 0, 0) });
    line.computeLength();
    ASSERT_EQ(line.getSegmentLengths().size(), 3u);
    EXPECT_NEAR(line.getSegmentLengths()[1], 1.0f, 1e-3f);
    float sum = 0;
    for (float length : line.getSegmentLengths()) {
        sum += length;
    }
    EXPECT_FLOAT_EQ(line.getTotalLength(), sum);

    // A bent curve is longer than its chords.
    SplineCurve bent = curveOf({ Vector3(0, 0, 0), Vector3(1, 1, 0), Vector3(2, 0, 0) });
    bent.computeLength();
    EXPECT_GT(bent.getTotalLength(), 2 * std::sqrt(2.0f) - 0.01f);

    // Lengths follow the points only on request; clear keeps the list but zeroes the total.
    bent.clear();
    EXPECT_EQ(bent.getTotalLength(), 0.0f);
    EXPECT_EQ(bent.getSegmentLengths().size(), 2u);
    EXPECT_EQ(bent.getPointCount(), 0u);
    EXPECT_TRUE(bent.getTangents().empty());
    bent.computeLength();
    EXPECT_TRUE(bent.getSegmentLengths().empty());
}

TEST(SplineCurve, RemovePoint)
{
    SplineCurve curve = curveOf({ Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(2, 0, 0) });
    EXPECT_FALSE(curve.removePoint(5));
    EXPECT_FALSE(curve.removePoint(3));
    EXPECT_EQ(curve.getPointCount(), 3u);

    EXPECT_TRUE(curve.removePoint(1));
    ASSERT_EQ(curve.getPointCount(), 2u);
    EXPECT_EQ(curve.getPoint(1), Vector3(2, 0, 0));
    // Tangents recomputed for the remaining two points.
    ASSERT_EQ(curve.getTangents().size(), 2u);
    EXPECT_EQ(curve.getTangents()[0], Vector3(1, 0, 0));
}

TEST(SplineCurve, GetPointPastTheEndGivesZero)
{
    const SplineCurve curve = curveOf({ Vector3(1, 2, 3) });
    EXPECT_EQ(curve.getPoint(0), Vector3(1, 2, 3));
    EXPECT_EQ(curve.getPoint(1), Vector3());
    EXPECT_EQ(curve.getPoint(65535), Vector3());
}

TEST(SplineCurve, WithoutAutoRecalculateTangentsLagBehind)
{
    SplineCurve curve = curveOf({ Vector3(0, 0, 0), Vector3(1, 0, 0) });
    curve.setAutoRecalculate(false);
    EXPECT_TRUE(curve.addPoint(Vector3(2, 0, 0)));
    EXPECT_TRUE(curve.addPoint(Vector3(3, 0, 0)));
    EXPECT_EQ(curve.getTangents().size(), 2u);
    // Missing tangents read as zero: a straight cubic between the points, no out-of-range read.
    EXPECT_TRUE(vecNear(curve.interpolateSegment(2, 0.5f), Vector3(2.5f, 0, 0)));
    curve.computeLength();
    EXPECT_EQ(curve.getSegmentLengths().size(), 3u);

    curve.recalcTangents();
    EXPECT_EQ(curve.getTangents().size(), 4u);
    EXPECT_EQ(curve.getTangents()[3], Vector3(0.5f, 0, 0));
}
