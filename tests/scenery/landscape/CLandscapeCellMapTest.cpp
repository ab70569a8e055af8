/*
 * Tests the per-cell texture and colour data laid over a landscape grid: building it from the
 * grid, the four blending layers of a cell, painting and erasing with the land brush, and saving
 * and loading cell records. The fixture makes a 21 x 21 vertex grid with normals and builds the
 * cell map from it, giving 20 x 20 cells. Each cell has four corner positions, four colours and
 * four layers, each layer holding a texture id and corner weights. The tests require that the four
 * layer weights at each corner sum to 1 and that neighbouring cells agree on the corners they
 * share.
 */
#include "scenery/landscape/CLandscapeCellMap.h"

#include "foundation/files/MapDataReader.h"
#include "foundation/files/MemoryBuffer.h"
#include "foundation/log/Log.h"
#include "scenery/landscape/CLandscapeGrid.h"
#include "scenery/landscape/LandBrush.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

struct CellMapFixture : ::testing::Test {
    void SetUp() override
    {
        // 21 vertices a side give 20 cells a side; build reads the finished grid, so it comes
        // last.
        grid.create(21, 21, true);
        grid.computeNormals();
        cells.build(grid);
    }
    CLandscapeGrid grid;
    CLandscapeCellMap cells;
};

using CLandscapeCellMapTest = CellMapFixture;

// Adds one corner's weight over all four layers, unused ones included.
float cornerSum(const LandscapeCell& cell, size_t corner)
{
    float sum = 0.0f;
    for (const TextureLayer& layer : cell.layers) {
        sum += layer.weights[corner];
    }
    return sum;
}

TEST_F(CLandscapeCellMapTest, BuildCopiesTheGridAndStartsWhiteAndEmpty)
{
    EXPECT_EQ(cells.width, 20);
    EXPECT_EQ(cells.height, 20);
    const LandscapeCell& cell = cells.cellAt(3, 4);
    EXPECT_EQ(cell.col, 3u);
    EXPECT_EQ(cell.row, 4u);
    // Corner 1 of cell (3, 4) is grid vertex (4, 4) and corner 2 is (3, 5): corners run along the
    // row first, then down.
    EXPECT_EQ(cell.positions[1], grid.getVertex(4, 4));
    EXPECT_EQ(cell.positions[2], grid.getVertex(3, 5));
    // New cells start white.
    EXPECT_EQ(cell.colors[3], 0xFFFFFFFFu);
    EXPECT_FALSE(cell.layers[0].inUse());

    grid.setHeightDisc(5, 4, 1, 130.0f);
    cells.cellAt(3, 4).colors[0] = 0x12345678u;
    // Refreshes positions from the changed grid; the colour set on the cell just before must
    // survive.
    cells.updateFromGrid(3, 3, grid, 2, 3);
    EXPECT_FLOAT_EQ(cells.cellAt(3, 4).positions[1].y, 130.0f);
    EXPECT_EQ(cells.cellAt(3, 4).colors[0], 0x12345678u) << "colours survive a refresh";
}

TEST_F(CLandscapeCellMapTest, LayerOperationsFillFreeLayersThenReplaceLayerThree)
{
    LandscapeCell cell;
    EXPECT_EQ(cell.findFreeLayer(), 0);
    // On an empty cell, id 7 takes layer 0 with full weight; -1 means no texture was pushed out.
    EXPECT_EQ(cell.addLayerWeight(7, 1, 1, 1, 1), -1);
    EXPECT_EQ(cell.findLayer(7), 0);
    EXPECT_EQ(cell.findLayer(8), -1);
    // Adding id 8 with corner weights 1, 0, 0 and 3 renormalises each corner: corner 0 becomes 0.5
    // and 0.5, corner 3 becomes 0.25 and 0.75, and corner 1 stays 1 for id 7.
    EXPECT_EQ(cell.addLayerWeight(8, 1, 0, 0, 3), -1);
    EXPECT_FLOAT_EQ(cell.layers[0].weights[0], 0.5f);
    EXPECT_FLOAT_EQ(cell.layers[1].weights[3], 0.75f);
    EXPECT_FLOAT_EQ(cell.layers[0].weights[1], 1.0f);
    cell.addLayerWeight(9, 1, 1, 1, 1);
    cell.addLayerWeight(10, 1, 1, 1, 1);
    EXPECT_EQ(cell.findFreeLayer(), -1);
    // With all four layers in use, layer 3 is the one chosen to give up its place.
    EXPECT_EQ(cell.chooseLayerToReplace(), 3);
    // The return is 10, the id layer 3 held before id 11 took it.
    EXPECT_EQ(cell.addLayerWeight(11, 1, 1, 1, 1), 10) << "a fifth texture takes layer 3";
    EXPECT_EQ(cell.layers[3].textureId, 11);
    // The corner sums stay at 1 after the replacement.
    for (size_t corner = 0; corner < 4; ++corner) {
        EXPECT_NEAR(cornerSum(cell, corner), 1.0f, 1e-6f);
    }

    // Erasing to zero frees the layer for reuse; its id stays until then.
    LandscapeCell two;
    two.addLayerWeight(1, 1, 1, 1, 1);
    two.addLayerWeight(2, 1, 1, 1, 1);
    // Subtracting an id the cell lacks leaves its weights unchanged.
    two.subtractLayerWeight(3, 5, 5, 5, 5);
    EXPECT_FLOAT_EQ(two.layers[1].weights[0], 0.5f) << "an id the cell lacks changes nothing";
    // Subtracting more than layer 1 holds empties it: findFreeLayer now returns 1, and layer 0 is
    // back to full weight.
    two.subtractLayerWeight(2, 5, 5, 5, 5);
    EXPECT_EQ(two.findFreeLayer(), 1);
    EXPECT_EQ(two.layers[1].textureId, 2);
    EXPECT_FLOAT_EQ(two.layers[0].weights[2], 1.0f);
}

TEST_F(CLandscapeCellMapTest, TheDefaultBrushPaintsAFiveByFiveBlock)
{
    const LandBrush brush;
    // Paints id 5 centred on (10, 10) with the default brush; cells 8 to 12 each way receive it, a
    // 5 x 5 block.
    brush.paintTexture(cells, 10, 10, 5, 1.0f);
    // Corner positions of a cell: 0 (col, row), 1 (col + 1, row), 2 (col, row + 1), 3 (col + 1, row + 1).
    const int32_t cornerCol[4] = { 0, 1, 0, 1 };
    const int32_t cornerRow[4] = { 0, 0, 1, 1 };
    // Cells outside the block must have no layer in use; inside, the texture takes layer 0.
    for (int32_t row = 0; row < cells.height; ++row) {
        for (int32_t col = 0; col < cells.width; ++col) {
            const LandscapeCell& cell = cells.cellAt(col, row);
            const bool inBlock = col >= 8 && col <= 12 && row >= 8 && row <= 12;
            if (!inBlock) {
                EXPECT_FALSE(cell.layers[0].inUse()) << col << ", " << row;
                continue;
            }
            EXPECT_EQ(cell.layers[0].textureId, 5) << col << ", " << row;
            for (size_t corner = 0; corner < 4; ++corner) {
                // Corners on the block's outer edge are shared with cells
                // that lack the texture, and the matching clears them.
                const int32_t x = col + cornerCol[corner];
                const int32_t z = row + cornerRow[corner];
                // Cells 8 to 12 span grid vertices 8 to 13, so vertices 8 and 13 bound the block.
                const bool outerEdge = x == 8 || x == 13 || z == 8 || z == 13;
                EXPECT_FLOAT_EQ(cell.layers[0].weights[corner], outerEdge ? 0.0f : 1.0f)
                    << col << ", " << row << " corner " << corner;
            }
        }
    }
    // Weight 1 on the outer edge would differ from the unpainted cells
    // sharing those vertices (a seam): every grid vertex carries one weight
    // of id 5, whichever of its cells is asked.
    for (int32_t z = 1; z < cells.height; ++z) {
        for (int32_t x = 1; x < cells.width; ++x) {
            float first = -1.0f;
            for (size_t corner = 0; corner < 4; ++corner) {
                // cornerCol and cornerRow step back from the vertex to the cell that has it as
                // this corner.
                const LandscapeCell& cell = cells.cellAt(x - cornerCol[corner], z - cornerRow[corner]);
                const int32_t layer = cell.findLayer(5);
                const float weight
                    = layer < 0 ? 0.0f : cell.layers[static_cast<size_t>(layer)].weights[corner];
                if (first < 0.0f) {
                    first = weight;
                }
                EXPECT_FLOAT_EQ(weight, first) << "vertex " << x << ", " << z << " corner " << corner;
            }
        }
    }
}

TEST_F(CLandscapeCellMapTest, PaintingOverABaseBlendsAndNeighboursAgreeOnSharedCorners)
{
    // Fills every cell with id 1 at full weight before painting over it.
    cells.fillTexture(1);
    EXPECT_FLOAT_EQ(cells.cellAt(0, 0).layers[0].weights[2], 1.0f);
    EXPECT_EQ(cells.cellAt(19, 19).layers[0].textureId, 1);
    const LandBrush brush;
    for (int stroke = 0; stroke < 3; ++stroke) {
        // Three strokes of id 4 at strength 4 must blend it with the base, leaving the centre
        // weight between 0.3 and 1.
        brush.paintTexture(cells, 10, 10, 4, 4.0f);
    }
    const LandscapeCell& centre = cells.cellAt(10, 10);
    const int32_t layer = centre.findLayer(4);
    ASSERT_GE(layer, 0);
    EXPECT_GT(centre.layers[layer].weights[0], 0.3f);
    EXPECT_LT(centre.layers[layer].weights[0], 1.0f);
    // Corner 1 of (9, 10) is corner 0 of (10, 10), and so on round the cell.
    const LandscapeCell& left = cells.cellAt(9, 10);
    const LandscapeCell& up = cells.cellAt(10, 9);
    // The left neighbour's corner 1 and the upper neighbour's corner 2 are the same vertex as the
    // centre's corner 0, so all three must hold equal weights.
    EXPECT_FLOAT_EQ(left.layers[left.findLayer(4)].weights[1], centre.layers[layer].weights[0]);
    EXPECT_FLOAT_EQ(up.layers[up.findLayer(4)].weights[2], centre.layers[layer].weights[0]);
    for (const LandscapeCell& cell : cells.cells) {
        for (size_t corner = 0; corner < 4; ++corner) {
            EXPECT_NEAR(cornerSum(cell, corner), 1.0f, 1e-5f);
        }
    }

    // A strength of 1000 erases id 4 entirely, freeing its layer and leaving the base at weight 1.
    brush.eraseTexture(cells, 10, 10, 4, 1000.0f);
    EXPECT_FALSE(cells.cellAt(10, 10).layers[layer].inUse());
    EXPECT_FLOAT_EQ(cells.cellAt(10, 10).layers[0].weights[0], 1.0f);
}

TEST_F(CLandscapeCellMapTest, ColourBlendsByStrengthAndMask)
{
    const LandBrush brush;
    brush.paintColor(cells, 10, 10, 50.0f, 0xFF000000u);
    // Cell (9, 9): mask m(0,0) = 0 at corner 0, m(1,1) = 1 at corner 3.
    EXPECT_EQ(cells.cellAt(9, 9).colors[0], 0xFFFFFFFFu);
    EXPECT_EQ(cells.cellAt(9, 9).colors[3], 0xFF808080u) << "0.5 * 0 + 0.5 * 1, rounded";
    // Alpha 0 in the new colour shows that alpha is blended like the other channels.
    brush.paintColor(cells, 10, 10, 250.0f, 0x00FF0000u);
    EXPECT_EQ(cells.cellAt(9, 9).colors[3], 0x00FF0000u) << "strength is limited to 100 percent";
}

TEST_F(CLandscapeCellMapTest, RecordsSaveAndLoadAndOldMapsConvertTheirFactors)
{
    cells.fillTexture(2);
    // Paints id 6 over the base so that saved records hold more than one layer.
    LandBrush().paintTexture(cells, 4, 4, 6, 3.0f);
    cells.cellAt(4, 4).colors[1] = 0xFF102030u;
    MemoryBuffer buffer;
    cells.save(buffer);
    // There is one record of 104 bytes per cell, so 400 cells give 41600 bytes.
    ASSERT_EQ(buffer.getLength(), 400 * 104);
    CLandscapeCellMap loaded;
    MapDataReader stream(buffer.getData(), static_cast<size_t>(buffer.getLength()));
    // Loaded as version 7 against the same grid, every id, weight and colour must round-trip.
    ASSERT_TRUE(loaded.load(stream, 7, grid, "test"));
    for (size_t i = 0; i < cells.cells.size(); ++i) {
        for (size_t l = 0; l < 4; ++l) {
            EXPECT_EQ(loaded.cells[i].layers[l].textureId, cells.cells[i].layers[l].textureId);
            EXPECT_EQ(loaded.cells[i].layers[l].weights, cells.cells[i].layers[l].weights);
        }
        EXPECT_EQ(loaded.cells[i].colors, cells.cells[i].colors);
    }

    const struct {
        std::array<float, 4> stored;
        std::array<float, 4> weights; // layers 1, 2, 3, 0
    } legacy[] = {
        { { 0, 0, 0, 0.7f }, { 0, 0, 0, 1 } },
        { { 1, 1, 1, 0 }, { 0, 0, 1, 0 } },
        { { 0.5f, 0, 0, 0 }, { 0.5f, 0, 0, 0.5f } },
    };
    // Version 6 stores factors that convertLegacyWeights turns into four layer weights, in the
    // order noted beside the field; version 7 weights pass through unchanged.
    for (const auto& c : legacy) {
        EXPECT_EQ(convertLegacyWeights(6, c.stored), c.weights);
    }
    EXPECT_EQ(convertLegacyWeights(7, { 0.1f, 0.2f, 0.3f, 0.4f }),
        (std::array<float, 4> { 0.1f, 0.2f, 0.3f, 0.4f }));
}

TEST_F(CLandscapeCellMapTest, CellBlocksThatDoNotFitTheGridAreRefused)
{
    MemoryBuffer buffer;
    cells.save(buffer);
    // Copies the saved bytes so that each case can cut or alter its own copy.
    std::string bytes(
        reinterpret_cast<const char*>(buffer.getData()), static_cast<size_t>(buffer.getLength()));
    std::string moved = bytes;
    const uint32_t wrongColumn = 7;
    // Overwrites the first four bytes of record 3, at offset 312, with 7, so that record no longer
    // fits its place in the grid.
    std::memcpy(moved.data() + 104 * 3, &wrongColumn, 4);
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        { "one record short", bytes.substr(0, bytes.size() - 104) },
        { "a byte short", bytes.substr(0, bytes.size() - 1) },
        { "a record out of its place", moved },
    };
    // Each damaged stream must fail to load and log a line naming the file.
    for (const auto& c : cases) {
        QCC::LogCapture log;
        CLandscapeCellMap loaded;
        MapDataReader stream(c.bytes.data(), c.bytes.size());
        EXPECT_FALSE(loaded.load(stream, 7, grid, "bad.mpa")) << c.what;
        EXPECT_TRUE(log.contains("bad.mpa")) << c.what;
    }
}

} // namespace
