// The running level's terrain as the renderer reads it: a grid of W vertices
// along x by H along -z, each with a position and a normal, stored row by
// row (vertex of column i, row j at j * W + i), cells of one size along both
// axes (world x = i * size, world -z = j * size), and a height for points
// outside the grid. Decals are cut from its triangles, roads and the
// editor's selection stand on its heights.
//
// The landscape lives floors above the renderer: it installs the hook that
// hands its grid out, and the physics installs the one that answers ground
// heights. Without them there is no terrain (decals, roads and snapping find
// nothing) and the ground height is the grid's, or 0. Main thread only.
#pragma once

#include "foundation/math/Vector3.h"

#include <cstdint>
#include <span>

// Inclusive ranges of cell columns and rows.
struct TerrainCellRange {
    int32_t firstColumn = 0;
    int32_t lastColumn = -1;
    int32_t firstRow = 0;
    int32_t lastRow = -1;

    int32_t columns() const { return lastColumn - firstColumn + 1; }
    int32_t rows() const { return lastRow - firstRow + 1; }
};

struct TerrainGrid {
    int32_t width = 0; // W
    int32_t height = 0; // H
    float cellSize = 2.0f;
    float defaultHeight = 0.0f;
    const Vector3* positions = nullptr; // W * H, not owned
    const Vector3* normals = nullptr; // W * H, not owned

    const Vector3& position(int32_t column, int32_t row) const { return positions[row * width + column]; }
    const Vector3& normal(int32_t column, int32_t row) const { return normals[row * width + column]; }

    // The cell column of world x and the cell row of world z (truncated
    // towards zero; far values saturate).
    int32_t columnOf(float x) const;
    int32_t rowOf(float z) const;

    // The cells within `radius` cells of the point's cell, clamped to the
    // grid's cells; false when nothing is left.
    bool cellRange(const Vector3& point, int32_t radius, TerrainCellRange& range) const;
    // The cells of the points' bounding box, clamped likewise; false for no
    // points or when nothing is left.
    bool cellRangeOf(std::span<const Vector3> points, TerrainCellRange& range) const;

    // The height of the terrain's triangle under (x, z): each cell is cut by
    // its diagonal from its first vertex to the opposite one. The default
    // height outside the grid.
    float heightAt(float x, float z) const;
};

// The landscape's grid, or null when the running level has none.
using TerrainGridHook = const TerrainGrid* (*)();
void setTerrainGridHook(TerrainGridHook hook);
const TerrainGrid* terrainGrid();

// The height of the ground at a world point as the physics sees it.
using GroundHeightHook = float (*)(const Vector3& point);
void setGroundHeightHook(GroundHeightHook hook);
// The hook's answer; without one the terrain's triangle height, or 0
// without a terrain.
float groundHeight(const Vector3& point);
