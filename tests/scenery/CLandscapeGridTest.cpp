/*
 * Checks CLandscapeGrid heights, which interpolate the triangle of the cell under a point and fall
 * back to the base height off the grid, on broken grids and for NaN.
 */
#include "scenery/landscape/CLandscapeGrid.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// 3 x 3 vertices, cells of 10 by 10, heights chosen so that the two
// triangles of the first cell are different planes; base height -5.
CLandscapeGrid makeGrid()
{
    CLandscapeGrid grid;
    grid.width = 3;
    grid.height = 3;
    grid.cellWidth = 10.0f;
    grid.cellHeight = 10.0f;
    grid.baseHeight = -5.0f;
    const float heights[3][3] = { { 0, 10, 20 }, { 0, 0, 0 }, { 4, 4, 4 } };
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            // Row-major: vertex (column, row) lies at x = 10·column, z = −10·row.
            grid.vertices.emplace_back(10.0f * column, heights[row][column], -10.0f * row);
        }
    }
    return grid;
}

TEST(CLandscapeGrid, HeightsLieOnTheTriangleOfTheCellThatHoldsThePoint)
{
    const CLandscapeGrid grid = makeGrid();
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    const struct {
        const char* what;
        float x, z;
        float height;
    } cases[] = {
        { "the first vertex", 0.0f, 0.0f, 0.0f },
        { "upper triangle (x fraction above z fraction)", 8.0f, -2.0f, 6.0f },
        { "lower triangle", 2.0f, -8.0f, 0.0f },
        { "on the diagonal", 5.0f, -5.0f, 0.0f },
        { "second row of cells", 5.0f, -15.0f, 2.0f },
        { "second column", 15.0f, -5.0f, 5.0f },
        { "left of the grid, truncated into cell 0", -0.5f, -5.0f, 0.0f },
        { "right of the last full cell", 20.0f, -5.0f, -5.0f },
        { "below the grid", 5.0f, -25.0f, -5.0f },
        { "in front of the grid (z positive)", 5.0f, 15.0f, -5.0f },
        { "not a number", kNaN, 0.0f, -5.0f },
    };
    for (const auto& c : cases) {
        // Upper triangle at (8, −2): fractions 0.8 across and 0.2 down, over heights 0, 10 and 0,
        // give 10·0.8 − 10·0.2 = 6. At x = 20 the column is 2, past the last full cell.
        EXPECT_NEAR(grid.heightAt(c.x, c.z), c.height, 1e-4f) << c.what;
    }
}

TEST(CLandscapeGrid, BrokenGridsGiveTheBaseHeight)
{
    CLandscapeGrid grid = makeGrid();
    grid.vertices.resize(4);
    // Four vertices are left, so vertex (2, 2) at index 8 is past the end of the list.
    EXPECT_EQ(grid.getVertex(2, 2), Vector3()) << "a vertex the list lacks";
    EXPECT_EQ(grid.getVertex(-1, 0), Vector3());
    grid.cellWidth = 0.0f;
    EXPECT_FLOAT_EQ(grid.heightAt(5.0f, -5.0f), -5.0f);
    CLandscapeGrid empty;
    // A default grid has no vertices and gives 0.
    EXPECT_FLOAT_EQ(empty.heightAt(0.0f, 0.0f), 0.0f);
}

} // namespace
