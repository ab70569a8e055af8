/*
 * Keeps per-cell texture blending, corner colours and copies of the grid's corner positions and
 * normals, and reads and writes them as fixed-size map records. A cell map is built from a
 * CLandscapeGrid, whose address it keeps; updateFromGrid refreshes the copies after heights
 * change, leaving colours and layers alone. Brush edits go through addLayerWeight or
 * subtractLayerWeight, each ending in a per-corner normalisation, and matchNeighbourCorners then
 * carries a cell's weights onto corners its neighbours share. Loading builds from the grid first,
 * so the grid must be loaded before the cells.
 */
#include "scenery/landscape/CLandscapeCellMap.h"

#include "foundation/files/MapDataReader.h"
#include "foundation/files/MemoryBuffer.h"
#include "foundation/log/Log.h"
#include "scenery/landscape/CLandscapeGrid.h"

#include <algorithm>

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFFu;
// Stored corner weights are those of layers 1, 2, 3, 0.
constexpr std::array<int32_t, 4> kStoredLayerOrder = { 1, 2, 3, 0 };

// One corner two touching cells share: its index in this cell and in the neighbour, both in the 0
// to 3 corner order.
struct SharedCorner {
    int32_t own;
    int32_t neighbour;
};

// Edge neighbours share two corners and diagonal ones one, whose unused second entry is never
// read. Example: for the left neighbour, this cell's corner 0 is that cell's corner 1.
struct Neighbour {
    int32_t dc;
    int32_t dr;
    std::array<SharedCorner, 2> corners;
    int32_t count;
};

// Left, upper left, up, upper right, right, lower right, down, lower left.
constexpr std::array<Neighbour, 8> kNeighbours = { {
    { -1, 0, { { { 0, 1 }, { 2, 3 } } }, 2 },
    { -1, -1, { { { 0, 3 }, { 0, 0 } } }, 1 },
    { 0, -1, { { { 0, 2 }, { 1, 3 } } }, 2 },
    { 1, -1, { { { 1, 2 }, { 0, 0 } } }, 1 },
    { 1, 0, { { { 1, 0 }, { 3, 2 } } }, 2 },
    { 1, 1, { { { 3, 0 }, { 0, 0 } } }, 1 },
    { 0, 1, { { { 2, 0 }, { 3, 1 } } }, 2 },
    { -1, 1, { { { 2, 1 }, { 0, 0 } } }, 1 },
} };

} // namespace

int32_t LandscapeCell::findLayer(int32_t textureId) const
{
    for (int32_t i = 0; i < 4; ++i) {
        if (layers[i].textureId == textureId && layers[i].inUse()) {
            return i;
        }
    }
    return -1;
}

int32_t LandscapeCell::findFreeLayer() const
{
    for (int32_t i = 0; i < 4; ++i) {
        if (layers[i].weightSum() <= 0.0f) {
            return i;
        }
    }
    return -1;
}

// With normalised weights a layer sums to at most 4, so layer 3 is the usual pick; layer 0, the
// base, comes back only when none of 3, 2, 1 qualify.
int32_t LandscapeCell::chooseLayerToReplace() const
{
    for (int32_t i = 3; i >= 1; --i) {
        if (layers[i].weightSum() < 1e13f) {
            return i;
        }
    }
    return 0;
}

int32_t LandscapeCell::addLayerWeight(int32_t textureId, float w0, float w1, float w2, float w3)
{
    int32_t replaced = -1;
    const int32_t found = findLayer(textureId);
    if (found >= 0) {
        TextureLayer& layer = layers[found];
        layer.weights[0] += w0;
        layer.weights[1] += w1;
        layer.weights[2] += w2;
        layer.weights[3] += w3;
    } else {
        // A new or replacing layer takes the given weights as they are, dropping a replaced
        // layer's weights. Example: base 1 everywhere plus w0 = 0.5 gives layer 1 = (0.5, 0, 0,
        // 0); normalising corner 0 (sum 1.5) leaves base 0.667 and layer 1 0.333.
        int32_t target = findFreeLayer();
        if (target < 0) {
            target = chooseLayerToReplace();
            replaced = layers[target].textureId;
        }
        layers[target] = TextureLayer { { w0, w1, w2, w3 }, textureId };
    }
    normalizeLayerWeights();
    return replaced;
}

void LandscapeCell::subtractLayerWeight(int32_t textureId, float w0, float w1, float w2, float w3)
{
    const int32_t found = findLayer(textureId);
    if (found < 0) {
        return;
    }
    // Because normalisation follows, subtracting from the only layer at a corner changes nothing
    // there until it reaches 0: 1 - 0.3 = 0.7 rescales back to 1.
    std::array<float, 4>& weights = layers[found].weights;
    const std::array<float, 4> amounts = { w0, w1, w2, w3 };
    for (size_t k = 0; k < 4; ++k) {
        weights[k] = std::max(weights[k] - amounts[k], 0.0f);
    }
    normalizeLayerWeights();
}

void LandscapeCell::normalizeLayerWeights()
{
    for (size_t corner = 0; corner < 4; ++corner) {
        float sum = 0.0f;
        for (const TextureLayer& layer : layers) {
            sum += layer.weights[corner];
        }
        if (sum != 0.0f) {
            const float scale = 1.0f / sum;
            for (TextureLayer& layer : layers) {
                layer.weights[corner] *= scale;
            }
        }
    }
}

// Record layout, 104 bytes as kRecordSize says: column and row (8), four ids (16), sixteen weights
// by corner in stored layer order (64), four colours (16). Positions and normals come back from
// the grid.
void LandscapeCell::save(MemoryBuffer& buffer) const
{
    buffer.write(&col, sizeof col);
    buffer.write(&row, sizeof row);
    for (const TextureLayer& layer : layers) {
        buffer.write(&layer.textureId, sizeof layer.textureId);
    }
    for (size_t corner = 0; corner < 4; ++corner) {
        for (int32_t layer : kStoredLayerOrder) {
            buffer.write(&layers[layer].weights[corner], sizeof(float));
        }
    }
    buffer.write(colors.data(), sizeof colors);
}

void LandscapeCell::load(MapDataReader& stream, uint8_t version)
{
    stream.readValue(col);
    stream.readValue(row);
    for (TextureLayer& layer : layers) {
        stream.readValue(layer.textureId);
    }
    for (size_t corner = 0; corner < 4; ++corner) {
        // Prefilling with the current weights is what keeps them on an early stop; reads are not
        // checked here, CLandscapeCellMap::load checks the remaining size first.
        std::array<float, 4> stored {};
        for (size_t k = 0; k < 4; ++k) {
            stored[k] = layers[kStoredLayerOrder[k]].weights[corner];
        }
        stream.read(stored.data(), sizeof stored);
        const std::array<float, 4> weights = convertLegacyWeights(version, stored);
        for (size_t k = 0; k < 4; ++k) {
            layers[kStoredLayerOrder[k]].weights[corner] = weights[k];
        }
    }
    stream.read(colors.data(), sizeof colors);
}

std::array<float, 4> convertLegacyWeights(uint8_t version, const std::array<float, 4>& stored)
{
    if (version >= 7) {
        return stored;
    }
    // Before version 7 the values for layers 1, 2, 3 are blend factors, each laid over everything
    // below it, and layer 0's stored value is ignored. Example: all three at 0.5 give layers 1, 2,
    // 3, 0 = 0.125, 0.25, 0.5, 0.125; within 0 to 1 the sum is already 1.
    const float f0 = stored[0];
    const float f1 = stored[1];
    const float f2 = stored[2];
    std::array<float, 4> w = {
        (1.0f - f2) * (1.0f - f1) * f0,
        (1.0f - f2) * f1,
        f2,
        (1.0f - f2) * (1.0f - f1) * (1.0f - f0),
    };
    const float sum = w[0] + w[1] + w[2] + w[3];
    if (sum != 0.0f) {
        for (float& v : w) {
            v /= sum;
        }
    }
    return w;
}

void CLandscapeCellMap::refreshCell(
    LandscapeCell& cell, const CLandscapeGrid& source, int32_t col, int32_t row)
{
    cell.col = static_cast<uint32_t>(col);
    cell.row = static_cast<uint32_t>(row);
    const std::array<std::pair<int32_t, int32_t>, 4> corners = { {
        { col, row },
        { col + 1, row },
        { col, row + 1 },
        { col + 1, row + 1 },
    } };
    for (size_t k = 0; k < 4; ++k) {
        cell.positions[k] = source.getVertex(corners[k].first, corners[k].second);
        cell.normals[k] = source.normalAt(corners[k].first, corners[k].second);
    }
}

// N vertices a side give N - 1 cells, e.g. 129 give 128; an empty grid gives none.
void CLandscapeCellMap::build(const CLandscapeGrid& source)
{
    grid = &source;
    width = std::max(static_cast<int32_t>(source.width) - 1, 0);
    height = std::max(source.height - 1, 0);
    cells.assign(static_cast<size_t>(width) * static_cast<size_t>(height), LandscapeCell {});
    for (int32_t row = 0; row < height; ++row) {
        for (int32_t col = 0; col < width; ++col) {
            LandscapeCell& cell = cellAt(col, row);
            refreshCell(cell, source, col, row);
            cell.colors.fill(kWhite);
        }
    }
}

// Both ranges are clamped to the map, so only the overlap is refreshed; the parameters come rows
// first, columns last.
void CLandscapeCellMap::updateFromGrid(
    int32_t rows, int32_t firstRow, const CLandscapeGrid& source, int32_t firstCol, int32_t cols)
{
    const int32_t rowEnd = std::min(firstRow + rows, height);
    const int32_t colEnd = std::min(firstCol + cols, width);
    for (int32_t row = std::max(firstRow, 0); row < rowEnd; ++row) {
        for (int32_t col = std::max(firstCol, 0); col < colEnd; ++col) {
            refreshCell(cellAt(col, row), source, col, row);
        }
    }
}

void CLandscapeCellMap::clear()
{
    width = 0;
    height = 0;
    cells.clear();
    cells.shrink_to_fit();
}

// The base id is replaced even where it carried weight, and those weights stay. Example: a cell
// painted only in layer 1 gets base 1, normalised to 0.5 each.
void CLandscapeCellMap::fillTexture(int32_t textureId)
{
    for (LandscapeCell& cell : cells) {
        TextureLayer& base = cell.layers[0];
        base.textureId = textureId;
        if (base.weightSum() == 0.0f) {
            base.weights.fill(1.0f);
            cell.normalizeLayerWeights();
        }
    }
}

void CLandscapeCellMap::matchNeighbourCorners(int32_t col, int32_t row)
{
    if (!contains(col, row)) {
        return;
    }
    LandscapeCell& cell = cellAt(col, row);
    // For each in-use layer, a neighbour carrying the same id takes this cell's weight at the
    // shared corner; otherwise this cell's weight there drops to 0. Nothing is normalised
    // afterwards, and a layer zeroed everywhere stops counting as in use for later neighbours.
    for (const Neighbour& n : kNeighbours) {
        if (!contains(col + n.dc, row + n.dr)) {
            continue;
        }
        LandscapeCell& other = cellAt(col + n.dc, row + n.dr);
        for (TextureLayer& layer : cell.layers) {
            if (!layer.inUse()) {
                continue;
            }
            const int32_t found = other.findLayer(layer.textureId);
            for (int32_t k = 0; k < n.count; ++k) {
                const SharedCorner& shared = n.corners[static_cast<size_t>(k)];
                if (found >= 0) {
                    other.layers[found].weights[shared.neighbour] = layer.weights[shared.own];
                } else {
                    layer.weights[shared.own] = 0.0f;
                }
            }
        }
    }
}

// Cells go out row by row, the order load reads them back.
void CLandscapeCellMap::save(MemoryBuffer& buffer) const
{
    for (const LandscapeCell& cell : cells) {
        cell.save(buffer);
    }
}

bool CLandscapeCellMap::load(
    MapDataReader& stream, uint8_t version, const CLandscapeGrid& source, const std::string& sourceName)
{
    build(source);
    // Dividing avoids overflow, and the check comes before any record is read.
    if (stream.remaining() / LandscapeCell::kRecordSize < cells.size()) {
        logWarning("landscape: %s: the %zu cell records run past the data", sourceName.c_str(), cells.size());
        return false;
    }
    for (int32_t row = 0; row < height; ++row) {
        for (int32_t col = 0; col < width; ++col) {
            LandscapeCell& cell = cellAt(col, row);
            cell.load(stream, version);
            if (cell.col != static_cast<uint32_t>(col) || cell.row != static_cast<uint32_t>(row)) {
                logWarning("landscape: %s: the cell record at (%d, %d) names (%u, %u)", sourceName.c_str(),
                    col, row, cell.col, cell.row);
                // Rebuilding drops the records already read, so a refused block leaves fresh
                // cells.
                build(source);
                return false;
            }
        }
    }
    return true;
}
