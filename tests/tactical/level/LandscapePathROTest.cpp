// The passability overlay: cell colours from the node and the display word,
// the mesh over the patches in view standing on the ground, the vertex
// limit, and rebuilding only when the camera moves or turns or the display
// word changes.
#include "tactical/level/LandscapePathRO.h"

#include "platform/d3d9/D3D9Backend.h"
#include "render/drawqueue/RenderStats.h"
#include "scenery/landscape/CLandTextureSet.h"
#include "scenery/landscape/CLandscape.h"
#include "world/CPathFindMap.h"

#include "scenery/landscape/LandscapeTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

using namespace testing_support;

namespace {

TEST(LandscapePathRO, TheCellColourFollowsTheNodeAndTheChosenFlagWords)
{
    struct Case {
        const char* name;
        int32_t value;
        uint32_t flags[3];
        int32_t display;
        D3DCOLOR expected;
    };
    const Case cases[] = {
        { "value only", 3, { 0, 0, 0 }, 0, 0xAA00003Cu },
        { "an unchosen word is left out", 0, { 0x10, 0, 0 }, 2, 0xAA000000u },
        { "0xF0 bits: red", 0, { 0x10, 0, 0 }, 1, 0xAAFF0020u },
        { "0x7000 bits tint red", 0, { 0, 0x1000, 0 }, 2, 0xAAEE2000u },
        { "0x6000 bits: red, tinted too", 0, { 0, 0, 0x2000 }, 4, 0xAAFF4000u },
        { "top bits: green", 0, { 0, 0, 0x80000000u }, 4, 0xAA00FF00u },
        { "two words", 1, { 0x1, 0x2, 0 }, 3, 0xAA000016u },
    };
    for (const Case& c : cases) {
        AI::Path::PathNode node;
        node.value = c.value;
        std::copy(std::begin(c.flags), std::end(c.flags), node.flags);
        EXPECT_EQ(LandscapePathRO::cellColour(&node, c.display), c.expected) << c.name;
    }
    EXPECT_EQ(LandscapePathRO::cellColour(nullptr, 7), 0xAA000000u) << "no node: translucent black";
}

struct LandscapePathROTest : ::testing::Test {
    LandscapePathROTest()
    {
        EXPECT_TRUE(land.create(150, 150)); // 256 x 256 cells of 2 units, 16 x 16 patches
        EXPECT_TRUE(land.textureSet->load("Data\\LandTextures\\LandTexSet.xml"));
        land.buildPatches();
        LandscapePathRO::displayWord() = 0;
    }
    ~LandscapePathROTest() override { LandscapePathRO::displayWord() = 0; }

    // Straight down on the map's centre from `height`.
    void lookDown(float height, float x = 256.0f, float z = -256.0f)
    {
        world.camera->setNearFar(1.0f, 5000.0f);
        world.camera->setLookAt(Vector3(x, height, z), Vector3(x, 0.0f, z), Vector3(0, 0, -1));
    }

    LandscapeWorld world;
    CLandscape land { world.scene.get() };
};

TEST_F(LandscapePathROTest, TheMeshCoversThePatchesInViewAndStandsOnTheGround)
{
    land.raiseHeight(4, 4, 2, 30.0f);
    // 4 x 4 nodes of 8 units over the first patch: value 1, one closed, one of value 2.
    std::vector<uint8_t> bytes(16, 1);
    bytes[1] = AI::Path::CPathFindMap::kClosedByte;
    bytes[4] = 2;
    AI::Path::CPathFindMap paths;
    paths.init(bytes.data(), 8.0f, 8.0f, 100, 4, 4, 1);

    // Close over the first patch: it and some of its neighbours are seen.
    world.camera->setNearFar(1.0f, 5000.0f);
    world.camera->setLookAt(Vector3(16, 160, -16), Vector3(16, 0, -16), Vector3(0, 0, -1));
    const int32_t count = LandscapePathRO::buildMesh(*world.camera, &land, &paths, 1);
    ASSERT_GT(count, 0);
    EXPECT_EQ(count % LandscapePathRO::kVerticesPerCall, 0) << "whole patches";
    EXPECT_LT(count, 256 * LandscapePathRO::kVerticesPerCall) << "not every patch is seen";
    const LandscapePathRO::Vertex* v = LandscapePathRO::meshVertices();

    // The first patch seen is patch (0, 0); its cell (0, 0) is the first quad.
    const float expected[6][2] = { { 0, 0 }, { 2, 0 }, { 2, -2 }, { 0, 0 }, { 2, -2 }, { 0, -2 } };
    for (int i = 0; i < 6; ++i) {
        EXPECT_FLOAT_EQ(v[i].x, expected[i][0]) << i;
        EXPECT_FLOAT_EQ(v[i].z, expected[i][1]) << i;
        EXPECT_FLOAT_EQ(v[i].y, land.grid->heightAt(v[i].x, v[i].z)) << i;
    }
    // Cell (4, 4) of the raised disc stands above the flat ground.
    const LandscapePathRO::Vertex* raised = &v[6 * (16 * 4 + 4)];
    EXPECT_GT(raised[0].y, 120.0f);
    EXPECT_EQ(v[0].colour, 0xAA000014u) << "node (0, 0) of value 1";
    // Node (1, 0) is closed (byte 160, flag 1 of word 0): cells (4..7, 0..3) show it.
    EXPECT_EQ(v[6 * 4].colour, 0xAA000000u | (160u * 20u) | 2u);
    EXPECT_EQ(v[6 * (16 * 4)].colour, 0xAA000028u) << "node (0, 1) of value 2";
    // The second patch seen is patch (1, 0), past the path grid: translucent black.
    EXPECT_EQ(v[LandscapePathRO::kVerticesPerCall].x, 32.0f);
    EXPECT_EQ(v[LandscapePathRO::kVerticesPerCall].colour, 0xAA000000u);
}

TEST_F(LandscapePathROTest, MoreVisibleCellsThanTheArrayHoldsLeaveTheRestOut)
{
    lookDown(2000.0f);
    const int32_t count = LandscapePathRO::buildMesh(*world.camera, &land, nullptr, 1);
    // 130 patches fill 199,680 slots; of the 131st, the cells whose six slots fit.
    EXPECT_EQ(count, 199998);
    LandscapePathRO::displayWord() = 1;
    LandscapePathRO overlay(world.scene.get());
    IDirect3DDevice9* device = world.device->device();
    d3d9::control(device)->clearDraws();
    overlay.Render_cam(world.camera);
    const std::vector<d3d9::DrawRecord>& draws = d3d9::control(device)->draws();
    ASSERT_EQ(draws.size(), 130u) << "only complete patches are drawn";
    EXPECT_EQ(draws[0].primitiveCount, 512u);
    EXPECT_EQ(draws[0].fvf, static_cast<DWORD>(D3DFVF_XYZ | D3DFVF_DIFFUSE));
}

TEST_F(LandscapePathROTest, TheMeshIsRebuiltWhenTheCameraMovesOrTurnsOrTheWordChanges)
{
    LandscapePathRO overlay(world.scene.get());
    IDirect3DDevice9* device = world.device->device();
    lookDown(300.0f);
    const int32_t drawsBefore = sceneDrawCounters().fromMemory;
    int32_t builds = LandscapePathRO::meshBuilds();
    overlay.Render_cam(world.camera);
    EXPECT_EQ(LandscapePathRO::meshBuilds(), builds) << "display word 0: nothing";
    EXPECT_EQ(sceneDrawCounters().fromMemory, drawsBefore);

    LandscapePathRO::displayWord() = 2;
    d3d9::control(device)->clearDraws();
    overlay.Render_cam(world.camera);
    EXPECT_EQ(LandscapePathRO::meshBuilds(), ++builds);
    const int32_t calls = LandscapePathRO::meshVertexCount() / LandscapePathRO::kVerticesPerCall;
    EXPECT_GT(calls, 0);
    EXPECT_EQ(d3d9::control(device)->draws().size(), static_cast<size_t>(calls));
    EXPECT_EQ(sceneDrawCounters().fromMemory, drawsBefore + calls);

    struct Step {
        const char* name;
        std::function<void()> change;
        bool rebuilds;
    };
    const Step steps[] = {
        { "a still camera draws the old mesh", [] {}, false },
        { "moved", [&] { lookDown(300.0f, 200.0f); }, true },
        { "turned in place",
            [&] {
                world.camera->setLookAt(Vector3(200, 300, -256), Vector3(200, 0, -256), Vector3(1, 0, 0));
            },
            true },
        { "another display word", [] { LandscapePathRO::displayWord() = 6; }, true },
        { "the same again", [] {}, false },
    };
    for (const Step& step : steps) {
        step.change();
        overlay.Render_cam(world.camera);
        builds += step.rebuilds ? 1 : 0;
        EXPECT_EQ(LandscapePathRO::meshBuilds(), builds) << step.name;
    }
}

} // namespace
