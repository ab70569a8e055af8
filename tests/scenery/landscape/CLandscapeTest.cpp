/*
 * Exercises the whole terrain on a scene from LandscapeWorld. create sizes the grid and the play
 * area, buildPatches splits the cells into patches of 16 x 16 cells, edits rebuild only the
 * patches they touch, and save and load round-trip a block of counts, a texture-set path, the grid
 * and the cell records. The fixture's make must run before anything reads the grid or patches. The
 * renderer's terrain hooks are checked to appear once patches exist and to go with clear or with
 * the terrain's destruction.
 */
#include "scenery/landscape/CLandscape.h"

#include "foundation/log/Log.h"
#include "render/primitives/CPolyLineRenderObject.h"
#include "scenery/landscape/CLandTextureSet.h"
#include "scenery/landscape/CLandscapeWater.h"

#include "scenery/landscape/LandscapeTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

using namespace testing_support;

namespace {

// The texture-set path every fixture loads. Its length also locates the grid block in a saved
// block, which starts at byte 28 plus that length.
constexpr const char* kSet = "Data\\LandTextures\\LandTexSet.xml";

struct CLandscapeTest : ::testing::Test {
    // A map of 150 x 150 with the game's texture set and its patches.
    void make()
    {
        ASSERT_TRUE(land.create(150, 150));
        ASSERT_TRUE(land.textureSet->load(kSet));
        land.buildPatches();
    }
    // Saves the terrain and copies the buffer's bytes into a string, so two saves can be compared
    // by value.
    std::string savedBlock()
    {
        MemoryBuffer buffer(1 << 20);
        EXPECT_TRUE(land.save(buffer));
        return std::string(
            reinterpret_cast<const char*>(buffer.getData()), static_cast<size_t>(buffer.getLength()));
    }

    LandscapeWorld world;
    // land is built on world's scene, so world is declared first and is constructed before it.
    CLandscape land { world.scene.get() };
};

TEST_F(CLandscapeTest, ANewMapOf150GetsA257GridFlatAt100In256Patches)
{
    // The material's draw queue is 7 before make and 2 after it, so building sets it.
    EXPECT_EQ(land.material.drawQueue, 7);
    make();
    // A request of 150 becomes 257 vertices, so 256 cells a side. 16 patches a side hold 256 / 16
    // = 16 cells each, 16 x 16 = 256 patches in all.
    EXPECT_EQ(land.grid->width, 257u);
    EXPECT_EQ(land.cellCountX, 256);
    EXPECT_EQ(land.cellCountZ, 256);
    EXPECT_EQ(land.patchCountX, 16);
    ASSERT_EQ(land.patches.size(), 256u);
    EXPECT_EQ(land.material.drawQueue, 2);
    EXPECT_FLOAT_EQ(land.getHeight(Vector3(77.7f, 0.0f, -301.3f), true, true), 100.0f);
    // Patch 255 is the last one, column 15 and row 15; 256 is past the list and gives null.
    EXPECT_EQ(land.getPatch(255)->col, 15);
    EXPECT_EQ(land.getPatch(255)->row, 15);
    EXPECT_EQ(land.getPatch(256), nullptr);
    EXPECT_TRUE(land.isCellInside(255, 0));
    EXPECT_FALSE(land.isCellInside(256, 0));
    EXPECT_FALSE(land.isCellInside(0, -1));
    // Offsets (256 - 150) / 2 = 53; both bounds strict.
    EXPECT_EQ(land.isInPlayArea(54, 100), 1);
    EXPECT_EQ(land.isInPlayArea(53, 100), 0);
    // The upper bound is 53 + 150 = 203 and is excluded too; rows are bounded the same way.
    EXPECT_EQ(land.isInPlayArea(202, 100), 1);
    EXPECT_EQ(land.isInPlayArea(203, 100), 0);
    EXPECT_EQ(land.isInPlayArea(100, 53), 0);
    // The default brush, then the four of Brushes.xml; a second create appends them again.
    EXPECT_EQ(land.brushes.size(), 5u);
    ASSERT_TRUE(land.create(150, 150));
    EXPECT_EQ(land.brushes.size(), 9u);
    // The first brush read from the file sits just after the default one.
    EXPECT_EQ(findBrush(land.brushes, "Soft round 8"), land.brushes[1].get());
}

TEST_F(CLandscapeTest, TheBorderRunsRoundThePlayableAreaAt110)
{
    make();
    // The border is drawn round the play area at 110, 10 above the flat terrain.
    land.showBorder();
    ASSERT_NE(land.border, nullptr);
    const std::vector<PolyLineVertex>& points = land.border->getLineVertices();
    // The line keeps the eight points from its vertex 1 on.
    ASSERT_EQ(points.size(), 10u);
    for (size_t i = 1; i <= 8; ++i) {
        EXPECT_FLOAT_EQ(points[i].y, 110.0f);
    }
    // The play area starts 53 cells in, 53 * 2 = 106 world units, and spans 150 cells, so it ends
    // at (53 + 150) * 2 = 406; z is negated.
    EXPECT_FLOAT_EQ(points[1].x, 106.0f);
    EXPECT_FLOAT_EQ(points[1].z, -106.0f);
    EXPECT_FLOAT_EQ(points[2].x, 406.0f);
    EXPECT_FLOAT_EQ(points[5].z, -406.0f);
    EXPECT_EQ(land.border->lineColour, 0xFFFF0000u);
    // clear drops the border, the patches and the grid together.
    land.clear();
    EXPECT_EQ(land.border, nullptr);
    EXPECT_TRUE(land.patches.empty());
    EXPECT_EQ(land.grid->width, 0u);
}

TEST_F(CLandscapeTest, EditsRebuildOnlyTheirPatches)
{
    make();
    // patchBuilds counts every patch build, and the first buildPatches accounts for all 256.
    const int32_t built = land.patchBuilds();
    EXPECT_EQ(built, 256);
    const struct {
        const char* what;
        std::function<void()> edit;
        int32_t patches;
    } cases[] = {
        { "a height disc inside one patch", [&] { land.setHeight(40, 40, 3, 120.0f); }, 1 },
        { "a raise across a patch border", [&] { land.raiseHeight(47, 40, 3, 5.0f); }, 2 },
        { "smoothing", [&] { land.smoothHeight(40, 40, 2); }, 1 },
        { "paint: one patch further on each side", [&] { land.paintTexture(40, 40, 2, 1.0f, 0); }, 9 },
        { "paint at the map's corner", [&] { land.paintTexture(1, 1, 2, 1.0f, 0); }, 4 },
        { "erase", [&] { land.eraseTexture(40, 40, 2, 1.0f, 0); }, 1 },
        { "colour", [&] { land.paintColor(40, 40, 50.0f, 0, 0xFF0000FFu); }, 1 },
        { "fill", [&] { land.fillTexture(1); }, 256 },
    };
    // Each case is measured as the counter's change across the edit. A disc of radius 3 at 40
    // stays within the patch of cells 32 to 47, while at 47 it reaches 48 and the next patch.
    // Painting rebuilds one patch more on each side, 3 x 3 = 9, cut to 2 x 2 = 4 at the map's
    // corner. Fill rebuilds all 256.
    for (const auto& c : cases) {
        const int32_t before = land.patchBuilds();
        c.edit();
        EXPECT_EQ(land.patchBuilds() - before, c.patches) << c.what;
    }
    EXPECT_FLOAT_EQ(land.cellMap->cellAt(40, 40).positions[0].y, land.grid->vertexAt(40, 40).y)
        << "cells are refreshed from the grid";
    // After fillTexture(1) the first layer of the cell holds id 1.
    EXPECT_EQ(land.cellMap->cellAt(40, 40).layers[0].textureId, 1);
}

TEST_F(CLandscapeTest, TheBlockSavesAndLoadsBack)
{
    make();
    land.setHeight(30, 30, 4, 70.0f);
    land.paintTexture(30, 30, 3, 2.0f, 0);
    const std::string block = savedBlock();
    // The block starts with six 4-byte counts: index 0 holds 256 cells, index 2 holds 16 patches
    // and index 4 the playable 150. A 4-byte path length follows at byte 24, and the path itself
    // starts at byte 28.
    int32_t counts[6];
    std::memcpy(counts, block.data(), sizeof counts);
    EXPECT_EQ(counts[0], 256);
    EXPECT_EQ(counts[2], 16);
    EXPECT_EQ(counts[4], 150);
    uint32_t length = 0;
    std::memcpy(&length, block.data() + 24, 4);
    EXPECT_EQ(block.substr(28, length), kSet);
    // After the path come the grid block, 8 bytes of size plus 257 * 257 heights of 4 bytes, and
    // then 256 * 256 cell records of 104 bytes each.
    EXPECT_EQ(block.size(), 28 + length + 8 + 257 * 257 * 4 + 256 * 256 * 104);

    CLandscape* same = &land;
    // The block is read back into the same terrain it came from, with the same 7 given to the
    // reader and to load; buildPatches follows before the patches are counted.
    MapDataReader stream(block.data(), block.size(), 7);
    ASSERT_TRUE(same->load(stream, 7, "saved.mpa"));
    same->buildPatches();
    EXPECT_FLOAT_EQ(same->grid->vertexAt(30, 30).y, 70.0f);
    // The ground height comes back equal to the drawn 70, since the grid block holds only one
    // height per vertex.
    EXPECT_FLOAT_EQ(same->grid->vertexAt(30, 30).groundHeight, 70.0f);
    EXPECT_EQ(same->cellMap->cellAt(30, 30).findLayer(3) >= 0, true);
    EXPECT_EQ(same->playableWidth, 150);
    EXPECT_EQ(same->patches.size(), 256u);
    EXPECT_EQ(savedBlock(), block) << "saving the loaded terrain gives the same bytes";
}

TEST_F(CLandscapeTest, BadBlocksAreRefusedAndLeaveNoTerrain)
{
    make();
    const std::string good = savedBlock();
    // Keeps the first 24 bytes of counts, writes a new 4-byte length and path, and appends
    // everything after the original path, so only the path differs from a good block.
    auto withPath = [&](const std::string& path) {
        std::string bytes = good.substr(0, 24);
        const auto length = static_cast<uint32_t>(path.size());
        bytes.append(reinterpret_cast<const char*>(&length), 4);
        return bytes + path + good.substr(28 + std::strlen(kSet));
    };
    // cellsOff turns the first count from 256 to 255, so the cell counts no longer fit a 257 grid.
    // hugeLength claims a path far longer than the block. forgedGrid writes 600 over the grid's
    // width, past the 513 limit.
    std::string cellsOff = good;
    const int32_t wrongCount = 255;
    std::memcpy(cellsOff.data(), &wrongCount, 4);
    std::string hugeLength = good;
    const uint32_t huge = 0xFFFFFFF0u;
    std::memcpy(hugeLength.data() + 24, &huge, 4);
    std::string forgedGrid = good;
    const uint32_t bigGrid = 600;
    std::memcpy(forgedGrid.data() + 28 + std::strlen(kSet), &bigGrid, 4);
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        { "empty", std::string() },
        { "cut in the counts", good.substr(0, 10) },
        { "cut in the path", good.substr(0, 40) },
        { "cut in the heights", good.substr(0, good.size() / 2) },
        { "one cell record short", good.substr(0, good.size() - 104) },
        { "cell counts that do not match the grid", cellsOff },
        { "a path length past the data", hugeLength },
        { "a grid past 513", forgedGrid },
        { "a path of 1024 characters", withPath("Data\\" + std::string(1019, 'a')) },
        { "an absolute path", withPath("/etc/passwd") },
        { "a path climbing out", withPath("Data\\..\\..\\secret.xml") },
        { "a path outside Data", withPath("config.cfg") },
        { "a missing texture set", withPath("Data\\LandTextures\\NoSuchSet.xml") },
    };
    // After each refusal the terrain is left empty, with grid, cell map and cell counts all at 0,
    // and the log names the source.
    for (const auto& c : cases) {
        QCC::LogCapture log;
        MapDataReader stream(c.bytes.data(), c.bytes.size(), 7);
        EXPECT_FALSE(land.load(stream, 7, "bad.mpa")) << c.what;
        EXPECT_TRUE(log.contains("bad.mpa")) << c.what;
        EXPECT_EQ(land.grid->width, 0u) << c.what;
        EXPECT_EQ(land.cellMap->width, 0) << c.what;
        EXPECT_EQ(land.cellCountX, 0) << c.what;
    }
    // The path check accepts a lower-case data folder and forward slashes as well.
    EXPECT_TRUE(isSafeTextureSetPath("data/LandTextures/Set.xml"));
}

TEST_F(CLandscapeTest, UpdateTurnsTheWaterAndTheRendererSeesTheReflection)
{
    make();
    // Update(0.5) moves the water's phase by its speed times the step, 0.79999995 * 0.5. The
    // scene's terrain entry shares the water's reflection cubemap and has 256 tiles a side.
    land.Update(0.5f);
    EXPECT_FLOAT_EQ(land.water->phase, 0.79999995f * 0.5f);
    ASSERT_TRUE(land.water->reflectionCubemap);
    const SceneTerrain* terrain = sceneTerrain();
    ASSERT_NE(terrain, nullptr);
    EXPECT_EQ(terrain->reflection, land.water->reflectionCubemap.get());
    EXPECT_EQ(terrain->tilesX, 256);
}

} // namespace

namespace {

TEST_F(CLandscapeTest, DecalsAndRoadsReadTheTerrainThroughTheRenderersGrid)
{
    EXPECT_EQ(terrainGrid(), nullptr) << "no patches yet";
    make();
    land.raiseHeight(60, 70, 6, 40.0f);
    // The renderer's grid view exists only once there are patches. A raise of 40 over radius 6 at
    // (60, 70) checks that edits reach it.
    const TerrainGrid* view = terrainGrid();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->width, 257);
    EXPECT_EQ(view->height, 257);
    EXPECT_FLOAT_EQ(view->cellSize, 2.0f);
    EXPECT_FLOAT_EQ(view->defaultHeight, 100.0f);
    // Vertices, normals and triangle heights as the terrain's own, edits included.
    for (const auto& [x, z] : { std::pair { 121.3f, -139.9f }, std::pair { 119.0f, -141.5f },
             std::pair { 30.0f, -30.0f }, std::pair { 600.0f, -10.0f } }) {
        // x = 600 lies past 256 cells * 2 = 512 world units, so both sides read a point off the
        // grid there.
        EXPECT_NEAR(view->heightAt(x, z), land.grid->heightAt(x, z), 1e-3f) << x << ", " << z;
    }
    EXPECT_EQ(view->position(60, 70), land.grid->getVertex(60, 70));
    EXPECT_GT(view->position(60, 70).y, 120.0f);
    EXPECT_EQ(view->normal(58, 70), land.grid->normalAt(58, 70));

    land.clear();
    EXPECT_EQ(terrainGrid(), nullptr);
}

TEST(CLandscapeHook, TheHookGoesWithTheTerrain)
{
    LandscapeWorld world;
    {
        CLandscape land(world.scene.get());
        ASSERT_TRUE(land.create(17, 17));
        ASSERT_TRUE(land.textureSet->load(kSet));
        land.buildPatches();
        EXPECT_NE(terrainGrid(), nullptr);
    }
    // Destroying the terrain at the end of the block removes the hook without any call to clear.
    EXPECT_EQ(terrainGrid(), nullptr);
}

} // namespace
