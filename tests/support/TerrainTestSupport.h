// A terrain grid for tests, handed out through the renderer's terrain hook
// while it lives (one at a time).
#pragma once

#include "render/terrain/TerrainGrid.h"

#include <functional>
#include <vector>

namespace testing_support {

class TestTerrain {
public:
    using HeightFunction = std::function<float(float x, float z)>;

    // `columns` x `rows` vertices, the vertex of column i and row j at
    // (i * cellSize, height(x, z), -j * cellSize); normals from the
    // neighbouring heights.
    TestTerrain(int32_t columns, int32_t rows, float cellSize, const HeightFunction& height = {},
        float defaultHeight = 0.0f);
    ~TestTerrain();
    TestTerrain(const TestTerrain&) = delete;
    TestTerrain& operator=(const TestTerrain&) = delete;

    // Moves one vertex up or down (its normal stays).
    void raise(int32_t column, int32_t row, float dy);

    TerrainGrid grid;
    std::vector<Vector3> positions;
    std::vector<Vector3> normals;
};

} // namespace testing_support
