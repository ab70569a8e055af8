/*
 * Checks TerrainGrid on small test terrains built by TestTerrain. It covers the cell range a point
 * and radius reach, clamped to the grid, and the bounding cell range of several points. It also
 * covers the height of the triangle under a point, with a default height off the grid. Last is
 * groundHeight, which follows a hook when one is set, else the live terrain, else 0.
 */
#include "render/terrain/TerrainGrid.h"

#include "support/TerrainTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

using namespace testing_support;

namespace {

// One table row: a point, a radius in cells, whether any cell is reached, and the range expected.
struct RangeCase {
    const char* name;
    Vector3 point;
    int32_t radius;
    bool found;
    TerrainCellRange expected;
};

} // namespace

TEST(TerrainGrid, CellRangesAroundAPointAreClampedToTheGrid)
{
    // 11 x 6 vertices of size 2: cells 0..9 along x, 0..4 along -z.
    TestTerrain terrain(11, 6, 2.0f);
    // Cells are a coordinate divided by 2 and truncated. (5.5, -4.5) is cell (2, 2), so radius 1
    // gives 1..3 each way. (19.9, -9.9) is cell (9, 4), whose ranges 7..11 and 2..6 clamp to 9 and
    // 4. (-5, 1) is column -2, so -4..0 leaves only column 0.
    const RangeCase cases[] = {
        { "inside", Vector3(5.5f, 0, -4.5f), 1, true, { 1, 3, 1, 3 } },
        { "radius 0 is the one cell", Vector3(5.5f, 0, -4.5f), 0, true, { 2, 2, 2, 2 } },
        { "near the first corner", Vector3(1, 0, -1), 2, true, { 0, 2, 0, 2 } },
        { "near the far corner", Vector3(19.9f, 0, -9.9f), 2, true, { 7, 9, 2, 4 } },
        { "negative coordinates truncate towards zero", Vector3(-1.5f, 0, 1.5f), 0, true, { 0, 0, 0, 0 } },
        { "outside, reaching in", Vector3(-5, 0, 1), 2, true, { 0, 0, 0, 2 } },
        { "outside, not reaching in", Vector3(-20, 0, 1), 2, false, {} },
        { "far beyond the grid", Vector3(1e30f, 0, -1e30f), 3, false, {} },
    };
    for (const RangeCase& c : cases) {
        TerrainCellRange range;
        ASSERT_EQ(terrain.grid.cellRange(c.point, c.radius, range), c.found) << c.name;
        if (c.found) {
            EXPECT_EQ(range.firstColumn, c.expected.firstColumn) << c.name;
            EXPECT_EQ(range.lastColumn, c.expected.lastColumn) << c.name;
            EXPECT_EQ(range.firstRow, c.expected.firstRow) << c.name;
            EXPECT_EQ(range.lastRow, c.expected.lastRow) << c.name;
        }
    }
}

TEST(TerrainGrid, CellRangeOfPointsIsTheirBoundingBox)
{
    TestTerrain terrain(11, 6, 2.0f);
    const std::vector<Vector3> corners = { Vector3(3, 0, -1), Vector3(8.5f, 0, -1), Vector3(3, 0, -20),
        Vector3(8.5f, 0, -3) };
    TerrainCellRange range;
    // Columns come from x 3 to 8.5, which is cells 1 to 4; rows come from z -1 to -20, which is
    // cells 0 to 10, clamped to 4.
    ASSERT_TRUE(terrain.grid.cellRangeOf(corners, range));
    EXPECT_EQ(range.firstColumn, 1);
    EXPECT_EQ(range.lastColumn, 4);
    EXPECT_EQ(range.firstRow, 0);
    EXPECT_EQ(range.lastRow, 4); // clamped
    EXPECT_FALSE(terrain.grid.cellRangeOf({}, range));
    const std::vector<Vector3> outside = { Vector3(-9, 0, 0), Vector3(-5, 0, 0) };
    EXPECT_FALSE(terrain.grid.cellRangeOf(outside, range));
}

TEST(TerrainGrid, HeightIsThatOfTheTriangleUnderThePoint)
{
    // A tilted plane: every point of it is exact.
    TestTerrain plane(5, 5, 2.0f, [](float x, float z) { return 0.5f * x - 0.25f * z + 1.0f; }, -7.0f);
    // Both points give 0.5·x − 0.25·z + 1 = 1.625, one in each triangle of the first cell.
    EXPECT_NEAR(plane.grid.heightAt(1.0f, -0.5f), 1.625f, 1e-5f);
    EXPECT_NEAR(plane.grid.heightAt(0.5f, -1.5f), 1.625f, 1e-5f);
    EXPECT_NEAR(plane.grid.heightAt(7.9f, -7.9f), 0.5f * 7.9f + 0.25f * 7.9f + 1.0f, 1e-4f);
    // Outside: the default height.
    EXPECT_EQ(plane.grid.heightAt(-0.1f, -1.0f), -7.0f);
    EXPECT_EQ(plane.grid.heightAt(1.0f, 0.1f), -7.0f);
    // x = 8 is off the grid: five vertices of size 2 span x from 0 to 8, and the far edge is not
    // included.
    EXPECT_EQ(plane.grid.heightAt(8.0f, -1.0f), -7.0f);

    // One raised corner of a cell lifts only the triangle that holds it.
    TestTerrain bump(3, 3, 2.0f);
    bump.raise(0, 1, 4.0f); // V(0, 1): the first triangle of cell (0, 0)
    // On that triangle the height rises 4 per cell down and falls 4 per cell across: 4·(0.75 −
    // 0.25) = 2.
    EXPECT_NEAR(bump.grid.heightAt(0.5f, -1.5f), 2.0f, 1e-5f); // across 0.25, down 0.75: first triangle
    EXPECT_NEAR(bump.grid.heightAt(1.5f, -0.5f), 0.0f, 1e-5f); // across 0.75, down 0.25: second triangle
}

TEST(TerrainGrid, GroundHeightFollowsTheHooks)
{
    EXPECT_EQ(groundHeight(Vector3(1, 0, -1)), 0.0f);
    {
        TestTerrain terrain(3, 3, 2.0f, [](float, float) { return 3.0f; });
        EXPECT_NEAR(groundHeight(Vector3(1, 50, -1)), 3.0f, 1e-6f);
        setGroundHeightHook([](const Vector3& point) { return point.x * 10.0f; });
        EXPECT_EQ(groundHeight(Vector3(2, 0, 0)), 20.0f);
        setGroundHeightHook(nullptr);
    }
    // The terrain left scope with its block, so no grid is registered any more.
    EXPECT_EQ(terrainGrid(), nullptr);
}
