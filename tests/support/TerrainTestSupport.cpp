/*
 * Builds a vertex grid from a height function and hands it to the renderer through the terrain
 * grid hook. The grid's pointers point into this object's own position and normal vectors. The
 * file-level pointer records which TestTerrain the hook serves, so the most recently built one
 * wins, and only that one clears the hook when destroyed.
 */
#include "support/TerrainTestSupport.h"

namespace testing_support {

namespace {

const TestTerrain* g_current = nullptr;

const TerrainGrid* currentGrid()
{
    return g_current != nullptr ? &g_current->grid : nullptr;
}

} // namespace

TestTerrain::TestTerrain(
    int32_t columns, int32_t rows, float cellSize, const HeightFunction& height, float defaultHeight)
{
    // With no function every height is 0, giving a flat grid with upward normals.
    const auto heightAt = [&height](float x, float z) { return height ? height(x, z) : 0.0f; };
    for (int32_t j = 0; j < rows; ++j) {
        for (int32_t i = 0; i < columns; ++i) {
            const float x = static_cast<float>(i) * cellSize;
            const float z = -static_cast<float>(j) * cellSize;
            positions.emplace_back(x, heightAt(x, z), z);
            // Central differences of the height along x and z.
            const float dx = heightAt(x + cellSize, z) - heightAt(x - cellSize, z);
            const float dz = heightAt(x, z + cellSize) - heightAt(x, z - cellSize);
            // A flat grid gives (0, 2c, 0), which normalises to (0, 1, 0); height = x gives dx =
            // 2c and a normal of (-0.707, 0.707, 0).
            Vector3 normal(-dx, 2.0f * cellSize, -dz);
            normal.normalize();
            normals.push_back(normal);
        }
    }
    grid.width = columns;
    grid.height = rows;
    grid.cellSize = cellSize;
    grid.defaultHeight = defaultHeight;
    // These pointers go stale if the vectors grow, so vertices are only changed in place after
    // this.
    grid.positions = positions.data();
    grid.normals = normals.data();
    g_current = this;
    setTerrainGridHook(&currentGrid);
}

TestTerrain::~TestTerrain()
{
    if (g_current == this) {
        g_current = nullptr;
        setTerrainGridHook(nullptr);
    }
}

void TestTerrain::raise(int32_t column, int32_t row, float dy)
{
    // Row-major index: column 2, row 1 of a 4-wide grid is 6; the column and row must lie inside
    // the grid.
    positions[static_cast<size_t>(row * grid.width + column)].y += dy;
}

} // namespace testing_support
