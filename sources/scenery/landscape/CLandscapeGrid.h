// The landscape's height grid: width x height vertices, cells of a fixed
// width and height in map units, and the base height of the land outside
// it. Map point (x, z) lies in the cell of column x / cell width and row
// -z / cell height.
#pragma once

#include "foundation/math/Vector3.h"

#include <cstdint>
#include <vector>

class CLandscapeGrid {
public:
    // The vertex at (column, row); the origin outside the grid.
    Vector3 getVertex(int32_t column, int32_t row) const;
    // The height of the land at (x, z): on the plane of the triangle of its
    // cell that holds the point (each cell is split along the diagonal from
    // its first vertex to the opposite one), the base height outside.
    float heightAt(float x, float z) const;

    int32_t width = 0;
    int32_t height = 0;
    float cellWidth = 1.0f;
    float cellHeight = 1.0f;
    float baseHeight = 0.0f;
    // Row by row, width vertices a row.
    std::vector<Vector3> vertices;
};
