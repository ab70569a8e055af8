/*
 * Checks the decal clipper three ways: the terrain triangles it gathers from a cell range,
 * clipTriangle cutting one triangle by one plane, and clip, which first drops triangles turned
 * away from the projection and then applies each given plane in turn. Small helpers build flat
 * vertices with up normals and measure a triangle's area and its winding seen from above. The
 * cases compare vertex counts, the area kept and the winding against the input triangle. They also
 * check what crossing points take from the edge they lie on.
 */
#include "render/decals/DecalClipper.h"

#include "render/terrain/TerrainGrid.h"

#include "support/TerrainTestSupport.h"

#include <gtest/gtest.h>

#include <array>

using namespace testing_support;

namespace {

// A vertex at (x, y, z) with an up normal and every other field zero.
DecalVertex at(float x, float y, float z)
{
    DecalVertex v {};
    v.position[0] = x;
    v.position[1] = y;
    v.position[2] = z;
    v.normal[1] = 1.0f;
    return v;
}

// The y of the triangle's face normal: its winding seen from above.
float windingY(const DecalVertex* t)
{
    // Two of these multiplied give a positive product when the triangles wind the same way, which
    // is how the cases check that clipping keeps the winding.
    return Vector3::cross(positionOf(t[1]) - positionOf(t[0]), positionOf(t[2]) - positionOf(t[0])).y;
}

float area(const DecalVertex* t)
{
    return 0.5f
        * Vector3::cross(positionOf(t[1]) - positionOf(t[0]), positionOf(t[2]) - positionOf(t[0])).length();
}

// x < limit kept.
D3DXPLANE keepBelowX(float limit)
{
    // Points with x - limit ≤ 0 are kept: for limit 2, b at x 4 gives 2 and is cut.
    return D3DXPLANE { 1.0f, 0.0f, 0.0f, -limit };
}

} // namespace

TEST(DecalClipper, TerrainTrianglesOfACellRangeInRowAndColumnOrder)
{
    // Heights equal x, so each vertex's y matches its x, as in (2, 2, -2) and (4, 4, -4); radius 0
    // gives only the cell at (3, -3).
    TestTerrain terrain(4, 4, 2.0f, [](float x, float) { return x; });
    DecalClipper clipper;
    TerrainCellRange range;
    ASSERT_TRUE(terrain.grid.cellRange(Vector3(3, 0, -3), 0, range));
    clipper.buildTerrainTriangles(terrain.grid, range);
    const DecalVertexList& list = clipper.terrainTriangles();
    ASSERT_EQ(list.size(), 6u);
    // (V(1,1), V(1,2), V(2,2)) and (V(1,1), V(2,2), V(2,1)).
    const std::array<Vector3, 6> expected = { Vector3(2, 2, -2), Vector3(2, 2, -4), Vector3(4, 4, -4),
        Vector3(2, 2, -2), Vector3(4, 4, -4), Vector3(4, 4, -2) };
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(positionOf(list[i]).x, expected[i].x) << i;
        EXPECT_EQ(positionOf(list[i]).y, expected[i].y) << i;
        EXPECT_EQ(positionOf(list[i]).z, expected[i].z) << i;
        EXPECT_EQ(list[i].normal[0], terrain.normals[0].x) << i;
        EXPECT_EQ(list[i].colour, 0u) << i;
    }
    // Radius 1 widens the range to 3 by 3 cells of two triangles each: 54 vertices.
    ASSERT_TRUE(terrain.grid.cellRange(Vector3(3, 0, -3), 1, range));
    clipper.buildTerrainTriangles(terrain.grid, range);
    EXPECT_EQ(clipper.terrainTriangles().size(), 3u * 3u * 6u);
}

TEST(DecalClipper, PlaneCuttingOffOneOrTwoVerticesKeepsTheWinding)
{
    struct Case {
        const char* name;
        std::array<DecalVertex, 3> triangle;
        float limit;
        size_t triangles;
        float keptArea;
    };
    // A right triangle of legs 4 in the ground plane, in both windings and
    // every rotation of its vertices.
    const DecalVertex a = at(0, 0, 0);
    const DecalVertex b = at(4, 0, 0);
    const DecalVertex c = at(0, 0, -4);
    // Keeping x ≤ 2 removes a corner of legs 2 (area 2) and leaves a quadrilateral as two
    // triangles of total area 6; at limit 3 the removed corner has legs 1 (area 0.5); at -2 every
    // vertex is outside.
    const Case cases[] = {
        { "cut off b", { a, b, c }, 2.0f, 2, 8.0f - 2.0f },
        { "cut off b, other order", { b, c, a }, 2.0f, 2, 6.0f },
        { "cut off b, reversed", { a, c, b }, 2.0f, 2, 6.0f },
        { "cut off b, reversed rotated", { c, b, a }, 2.0f, 2, 6.0f },
        { "cut off a and c", { a, b, c }, -2.0f, 0, 0.0f },
        { "keep only near b", { a, b, c }, 3.0f, 2, 8.0f - 0.5f },
        { "cut off a and c by a mirrored plane", { c, a, b }, 2.0f, 2, 6.0f },
    };
    for (const Case& k : cases) {
        DecalVertexList out;
        clipTriangle(k.triangle.data(), keepBelowX(k.limit), out);
        ASSERT_EQ(out.size(), k.triangles * 3) << k.name;
        float kept = 0.0f;
        for (size_t t = 0; t < out.size(); t += 3) {
            EXPECT_GT(windingY(&out[t]) * windingY(k.triangle.data()), 0.0f)
                << k.name << " triangle " << t / 3;
            kept += area(&out[t]);
            for (size_t v = t; v < t + 3; ++v) {
                EXPECT_LE(out[v].position[0], k.limit + 1e-5f) << k.name;
            }
        }
        EXPECT_NEAR(kept, k.keptArea, 1e-4f) << k.name;
    }
    // Keeping x > 2 (the plane mirrored) leaves the corner at b: one triangle.
    DecalVertexList out;
    const DecalVertex triangle[3] = { a, b, c };
    clipTriangle(triangle, D3DXPLANE { -1.0f, 0.0f, 0.0f, 2.0f }, out);
    // With one vertex kept the result is a single triangle of legs 2, area 2.
    ASSERT_EQ(out.size(), 3u);
    EXPECT_NEAR(area(out.data()), 2.0f, 1e-5f);
    EXPECT_GT(windingY(out.data()) * windingY(triangle), 0.0f);
}

TEST(DecalClipper, TrianglesNearThePlaneAreDroppedOrKeptWhole)
{
    const DecalVertex triangle[3] = { at(0, 0, 0), at(4, 0, 0), at(0, 0, -4) };
    struct Case {
        const char* name;
        D3DXPLANE plane;
        size_t vertices;
    };
    // Signed distances within 0.001 of zero count as on the plane: -0.0009 at every vertex drops
    // the triangle, and b at 4 - 3.9995 = 0.0005 still leaves the whole triangle kept.
    const Case cases[] = {
        { "lying in the plane", D3DXPLANE { 0, 1, 0, 0 }, 0 },
        { "smallest value just above -0.001", D3DXPLANE { 0, 1, 0, -0.0009f }, 0 },
        { "wholly inside, touching within 0.001", D3DXPLANE { 1, 0, 0, -3.9995f }, 3 },
        { "wholly outside", D3DXPLANE { 1, 0, 0, 1 }, 0 },
        { "wholly inside", D3DXPLANE { 1, 0, 0, -10 }, 3 },
    };
    for (const Case& c : cases) {
        DecalVertexList out;
        clipTriangle(triangle, c.plane, out);
        EXPECT_EQ(out.size(), c.vertices) << c.name;
    }
}

TEST(DecalClipper, CrossingPointsInterpolateTheNormalAlongTheEdge)
{
    DecalVertex a = at(0, 0, 0);
    DecalVertex b = at(4, 0, 0);
    b.normal[0] = 1.0f;
    b.normal[1] = 0.0f;
    DecalVertex c = at(0, 0, -4);
    b.colour = 0xFFFFFFFF;
    b.u = 1.0f;
    const DecalVertex triangle[3] = { a, b, c };
    DecalVertexList out;
    // Edge a-b crosses x = 1 a quarter of the way along, so the normal blends (0, 1, 0) and (1, 0,
    // 0) into (0.25, 0.75) without renormalising; colour and u are not blended there and stay 0
    // although b has white and u = 1.
    clipTriangle(triangle, keepBelowX(1.0f), out);
    bool found = false;
    for (const DecalVertex& v : out) {
        if (v.position[2] == 0.0f && std::fabs(v.position[0] - 1.0f) < 1e-6f) {
            found = true;
            EXPECT_NEAR(v.normal[0], 0.25f, 1e-6f);
            EXPECT_NEAR(v.normal[1], 0.75f, 1e-6f);
            EXPECT_EQ(v.colour, 0u);
            EXPECT_EQ(v.u, 0.0f);
        }
    }
    EXPECT_TRUE(found);
}

TEST(DecalClipper, FacingTestDropsTrianglesTurnedAwayAndKeepsEdgeOnOnes)
{
    DecalClipper clipper;
    // The terrain's winding (a, c, b): its plane's normal ((p2 - p1) x
    // (p3 - p1)) points down, along the projection.
    const DecalVertex a = at(0, 0, 0);
    const DecalVertex b = at(4, 0, 0);
    const DecalVertex c = at(0, 0, -4);
    const DecalVertexList along = { a, c, b };
    const DecalVertexList against = { a, b, c };
    const DecalVertexList wall = { at(0, 0, 0), at(0, 4, 0), at(4, 0, 0) };
    DecalVertexList out;
    const Vector3 downwards(0, -1, 0);
    // {} passes no planes, so only the facing test applies. Each call replaces out, giving 3, 0, 3
    // rather than a growing count. The wall's normal, (0, 0, -16), is at right angles to the
    // projection and is kept.
    clipper.clip(along, downwards, {}, out);
    EXPECT_EQ(out.size(), 3u);
    clipper.clip(against, downwards, {}, out);
    EXPECT_EQ(out.size(), 0u);
    clipper.clip(wall, downwards, {}, out);
    EXPECT_EQ(out.size(), 3u);
    // Not a whole number of triangles, or none: nothing.
    clipper.clip(DecalVertexList { a, b }, downwards, {}, out);
    EXPECT_TRUE(out.empty());
    clipper.clip(DecalVertexList {}, downwards, {}, out);
    EXPECT_TRUE(out.empty());
}

TEST(DecalClipper, PlanesApplyInTurnWhateverTheirNumber)
{
    DecalClipper clipper;
    // A 4 x 4 square of two triangles in the terrain's winding, cut to 1 < x < 3.
    const DecalVertexList square
        = { at(0, 0, 0), at(4, 0, -4), at(4, 0, 0), at(0, 0, 0), at(0, 0, -4), at(4, 0, -4) };
    DecalVertexList out;
    const D3DXPLANE one[] = { keepBelowX(3.0f) };
    // One plane keeps x ≤ 3 of the 4 by 4 square: 3 × 4 = 12.
    clipper.clip(square, Vector3(0, -1, 0), one, out);
    float total = 0.0f;
    for (size_t t = 0; t < out.size(); t += 3) {
        total += area(&out[t]);
    }
    EXPECT_NEAR(total, 12.0f, 1e-4f);
    // The second plane, -x + 1 ≤ 0, keeps x ≥ 1, so together they leave 1 ≤ x ≤ 3: area 2 × 4 = 8.
    const D3DXPLANE two[] = { keepBelowX(3.0f), D3DXPLANE { -1, 0, 0, 1 } };
    clipper.clip(square, Vector3(0, -1, 0), two, out);
    total = 0.0f;
    for (size_t t = 0; t < out.size(); t += 3) {
        total += area(&out[t]);
        for (size_t v = t; v < t + 3; ++v) {
            EXPECT_GE(out[v].position[0], 1.0f - 1e-5f);
            EXPECT_LE(out[v].position[0], 3.0f + 1e-5f);
        }
    }
    EXPECT_NEAR(total, 8.0f, 1e-4f);
}
