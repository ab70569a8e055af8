/*
 * Maps world x and -z onto a vertex grid by `cellSize`, finds clamped rectangles of cells around a
 * point or a set of points, and reads terrain height from the triangle under a point. Two global
 * hooks supply the current grid and an optional ground-height override. `groundHeight` prefers the
 * override, then the grid, then 0.
 */
#include "render/terrain/TerrainGrid.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

TerrainGridHook g_terrainGridHook = nullptr;
GroundHeightHook g_groundHeightHook = nullptr;

// Truncation towards zero that saturates instead of overflowing.
int32_t truncatedIndex(double value)
{
    // The negated test also maps NaN to the minimum. Example: 5e9 gives the int32 maximum and -3.7
    // gives -3, so x = -0.5 cells and x = 0.5 cells both give column 0.
    if (!(value > std::numeric_limits<int32_t>::min())) {
        return std::numeric_limits<int32_t>::min();
    }
    if (value >= std::numeric_limits<int32_t>::max()) {
        return std::numeric_limits<int32_t>::max();
    }
    return static_cast<int32_t>(value);
}

bool clampRange(const TerrainGrid& grid, int64_t firstColumn, int64_t lastColumn, int64_t firstRow,
    int64_t lastRow, TerrainCellRange& range)
{
    // Cells run from 0 to width - 2 because cell i uses vertices i and i + 1. A grid 5 vertices
    // wide has cells 0 to 3, and one below 2 wide has none, so the call fails.
    const int64_t lastGridColumn = static_cast<int64_t>(grid.width) - 2;
    const int64_t lastGridRow = static_cast<int64_t>(grid.height) - 2;
    firstColumn = std::max<int64_t>(firstColumn, 0);
    firstRow = std::max<int64_t>(firstRow, 0);
    lastColumn = std::min(lastColumn, lastGridColumn);
    lastRow = std::min(lastRow, lastGridRow);
    // On false the range is not written.
    if (grid.positions == nullptr || firstColumn > lastColumn || firstRow > lastRow) {
        return false;
    }
    range.firstColumn = static_cast<int32_t>(firstColumn);
    range.lastColumn = static_cast<int32_t>(lastColumn);
    range.firstRow = static_cast<int32_t>(firstRow);
    range.lastRow = static_cast<int32_t>(lastRow);
    return true;
}

} // namespace

int32_t TerrainGrid::columnOf(float x) const
{
    return truncatedIndex(static_cast<double>(x) / cellSize);
}

int32_t TerrainGrid::rowOf(float z) const
{
    // Rows grow with -z: z = -250 with `cellSize` 100 gives row 2.
    return truncatedIndex(-static_cast<double>(z) / cellSize);
}

bool TerrainGrid::cellRange(const Vector3& point, int32_t radius, TerrainCellRange& range) const
{
    const int64_t column = columnOf(point.x);
    const int64_t row = rowOf(point.z);
    // 64-bit arithmetic keeps column ± radius from overflowing at the saturated ends. A negative
    // radius makes first exceed last, and the call fails.
    return clampRange(*this, column - radius, column + radius, row - radius, row + radius, range);
}

bool TerrainGrid::cellRangeOf(std::span<const Vector3> points, TerrainCellRange& range) const
{
    if (points.empty()) {
        return false;
    }
    // The extremes start inverted so the first point sets both ends.
    int64_t firstColumn = std::numeric_limits<int64_t>::max();
    int64_t lastColumn = std::numeric_limits<int64_t>::min();
    int64_t firstRow = firstColumn;
    int64_t lastRow = lastColumn;
    for (const Vector3& point : points) {
        const int64_t column = columnOf(point.x);
        const int64_t row = rowOf(point.z);
        firstColumn = std::min(firstColumn, column);
        lastColumn = std::max(lastColumn, column);
        firstRow = std::min(firstRow, row);
        lastRow = std::max(lastRow, row);
    }
    return clampRange(*this, firstColumn, lastColumn, firstRow, lastRow, range);
}

float TerrainGrid::heightAt(float x, float z) const
{
    const double across = static_cast<double>(x) / cellSize;
    const double down = -static_cast<double>(z) / cellSize;
    // Negated comparisons also send NaN to `defaultHeight`, and the upper bounds keep column + 1
    // and row + 1 inside the grid.
    if (positions == nullptr || !(across >= 0.0) || !(down >= 0.0) || across >= width - 1.0
        || down >= height - 1.0) {
        return defaultHeight;
    }
    const auto column = static_cast<int32_t>(across);
    const auto row = static_cast<int32_t>(down);
    // The cell's triangles share the diagonal from (i, j) to (i + 1, j + 1).
    const Vector3& first = position(column, row);
    const Vector3& opposite = position(column + 1, row + 1);
    // Example: across 2.3 and down 4.6 give cell (2, 4). The fractional down of 0.6 exceeds the
    // 0.3 across, so the third vertex is (2, 5).
    const Vector3& third = down - row > across - column ? position(column, row + 1) : position(column + 1, row);
    const Vector3 normal = Vector3::cross(opposite - first, third - first);
    // A nearly vertical triangle leaves no plane to divide by y, so the first vertex's height is
    // returned instead.
    if (std::fabs(normal.y) < 1e-12f) {
        return first.y;
    }
    // The plane through the triangle, solved for y.
    return first.y - (normal.x * (x - first.x) + normal.z * (z - first.z)) / normal.y;
}

void setTerrainGridHook(TerrainGridHook hook)
{
    g_terrainGridHook = hook;
}

const TerrainGrid* terrainGrid()
{
    // Null while no hook is set, and setting a null hook returns to that.
    return g_terrainGridHook != nullptr ? g_terrainGridHook() : nullptr;
}

void setGroundHeightHook(GroundHeightHook hook)
{
    g_groundHeightHook = hook;
}

float groundHeight(const Vector3& point)
{
    // Outside the grid the grid's `defaultHeight` applies, and with neither hook the result is 0.
    if (g_groundHeightHook != nullptr) {
        return g_groundHeightHook(point);
    }
    const TerrainGrid* grid = terrainGrid();
    return grid != nullptr ? grid->heightAt(point.x, point.z) : 0.0f;
}
