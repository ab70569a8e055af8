// What the terrain knows of each grid cell beyond its heights: copies of its
// corner positions and normals, a colour per corner and four texture layers
// blended per corner. The patch builder reads it cell by cell, the editor's
// brushes paint into it, and the map file stores it as 104-byte records.
//
// Corner order everywhere: 0 = (col, row), 1 = (col + 1, row),
// 2 = (col, row + 1), 3 = (col + 1, row + 1). At every corner the weights of
// the four layers are kept summing to 1 (or all 0); layer 0 is the base.
// Main thread only.
#pragma once

#include "foundation/math/Vector3.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class CLandscapeGrid;
class MapDataReader;
class MemoryBuffer;

struct TextureLayer {
    std::array<float, 4> weights {}; // per corner
    int32_t textureId = 0;

    float weightSum() const { return weights[0] + weights[1] + weights[2] + weights[3]; }
    bool inUse() const { return weightSum() > 0.0f; }
};

struct LandscapeCell {
    static constexpr size_t kRecordSize = 104;

    uint32_t col = 0;
    uint32_t row = 0;
    std::array<Vector3, 4> positions {};
    std::array<Vector3, 4> normals {};
    std::array<uint32_t, 4> colors {}; // ARGB
    std::array<TextureLayer, 4> layers {};

    // The first layer carrying the id with weight; -1 when none does.
    int32_t findLayer(int32_t textureId) const;
    // The first layer without weight; -1 when all four are in use.
    int32_t findFreeLayer() const;
    // The last of layers 3, 2, 1 whose weights sum below 1e13, else 0.
    int32_t chooseLayerToReplace() const;
    // Adds the weights to the id's layer, or a free one, or replaces one;
    // returns the replaced id, -1 when nothing was replaced. Normalises.
    int32_t addLayerWeight(int32_t textureId, float w0, float w1, float w2, float w3);
    // Takes the weights off the id's layer (not below 0) and normalises;
    // nothing when the cell does not carry the id.
    void subtractLayerWeight(int32_t textureId, float w0, float w1, float w2, float w3);
    void normalizeLayerWeights();

    // The record of the map file; load converts the weights of maps before
    // version 7 and leaves what a short read misses as it was.
    void save(MemoryBuffer& buffer) const;
    void load(MapDataReader& stream, uint8_t version);
};

// The four layer weights (1, 2, 3, 0) of a corner from the four stored
// floats: as they are from version 7, successive blend factors before.
std::array<float, 4> convertLegacyWeights(uint8_t version, const std::array<float, 4>& stored);

class CLandscapeCellMap {
public:
    // Every cell of the grid anew: positions and normals from the grid,
    // colours 0xFFFFFFFF, layers empty.
    void build(const CLandscapeGrid& grid);
    // Positions and normals of the cells of the rectangle inside the map from
    // the grid; colours and layers stay.
    void updateFromGrid(
        int32_t rows, int32_t firstRow, const CLandscapeGrid& grid, int32_t firstCol, int32_t cols);
    void clear();
    // Layer 0 of every cell gets the id, weight 1 where it had none.
    void fillTexture(int32_t textureId);
    // Makes the neighbours agree with the cell on the corners they share.
    void matchNeighbourCorners(int32_t col, int32_t row);

    void save(MemoryBuffer& buffer) const;
    // Builds from the grid, then reads every record into its place. False
    // (logged with `source`), the cells as built, when the records run past
    // the data or a record's column and row are not its place.
    bool load(MapDataReader& stream, uint8_t version, const CLandscapeGrid& grid, const std::string& source);

    bool contains(int32_t col, int32_t row) const
    {
        return col >= 0 && row >= 0 && col < width && row < height;
    }
    LandscapeCell& cellAt(int32_t col, int32_t row)
    {
        return cells[static_cast<size_t>(col) + static_cast<size_t>(row) * static_cast<size_t>(width)];
    }
    const LandscapeCell& cellAt(int32_t col, int32_t row) const
    {
        return cells[static_cast<size_t>(col) + static_cast<size_t>(row) * static_cast<size_t>(width)];
    }

    int32_t width = 0;
    int32_t height = 0;
    std::vector<LandscapeCell> cells;
    const CLandscapeGrid* grid = nullptr;

private:
    void refreshCell(LandscapeCell& cell, const CLandscapeGrid& source, int32_t col, int32_t row);
};
