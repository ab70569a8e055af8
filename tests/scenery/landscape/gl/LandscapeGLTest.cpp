// The terrain on the GL back end under a virtual display: a map made by
// create (150, 150), heights from a TGA with a basin under the water level,
// a grass base with earth and sand painted on it, the water and the sky
// dome, drawn by the scene and read back; then the landscape block saved
// and loaded again gives the same terrain.
#include "foundation/files/MemoryBuffer.h"
#include "render/scene/CSceneManager.h"
#include "scenery/landscape/CLandTextureSet.h"
#include "scenery/landscape/CLandscape.h"
#include "scenery/landscape/CLandscapeWater.h"

#include "scenery/landscape/LandscapeTestSupport.h"
#include "support/GLTestEnvironment.h"
#include "support/TgaFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>

using namespace testing_support;

// Mesa's software rasteriser keeps worker threads alive until the process
// ends, which the leak checker cannot stop at exit; this program alone runs
// without it (the address checks stay on).
extern "C" const char* __lsan_default_options()
{
    return "detect_leaks=0";
}

namespace {

// Back-buffer size; the camera's aspect is later set to 320 / 240.
constexpr UINT kWidth = 320;
constexpr UINT kHeight = 240;
// Indices into the loaded texture set, passed to fillTexture and paintTexture.
constexpr int32_t kGrass = 0;
constexpr int32_t kEarth = 1;
constexpr int32_t kSand = 3;

struct Channels {
    int r, g, b;
};

// Splits a packed pixel into red (bits 16–23), green (8–15) and blue (0–7) and drops the top byte;
// 0x00336699 gives r 51, g 102, b 153.
Channels channels(uint32_t pixel)
{
    return { static_cast<int>(pixel >> 16 & 0xFF), static_cast<int>(pixel >> 8 & 0xFF),
        static_cast<int>(pixel & 0xFF) };
}

// Projects a world point to the screen, truncates it to whole pixel coordinates and reads the
// colour of that back-buffer pixel.
Channels at(CSceneManager& scene, IDirect3DDevice9* device, const Vector3& point)
{
    const Vector3 screen = scene.worldToScreen(point);
    return channels(backBufferPixel(device, static_cast<int>(screen.x), static_cast<int>(screen.y)));
}

// Grey heights: a gentle rise to the east, a basin (grey 0) round grid vertex (128, 150).
std::string heightImage()
{
    // One grey sample for each grid vertex, 257 by 257, stored row by row. Take a point 20 from
    // (128, 150) in column 128: the rise is 140 and the basin term is (20 - 14) * 20 = 120, so its
    // grey is 120. Inside radius 14 the grey is 0. Far from the basin the rise alone applies, from
    // 120 at column 0 up to 160 at column 256.
    std::vector<uint8_t> grey;
    for (int row = 0; row < 257; ++row) {
        for (int col = 0; col < 257; ++col) {
            const double basin = std::hypot(col - 128.0, row - 150.0);
            const double rise = 120.0 + 40.0 * col / 256.0;
            grey.push_back(static_cast<uint8_t>(
                std::clamp(basin < 14.0 ? 0.0 : std::min(rise, (basin - 14.0) * 20.0), 0.0, 255.0)));
        }
    }
    return makeGreyTga(257, 257, grey);
}

} // namespace

TEST(LandscapeGL, GroundTexturesWaterAndSkyDrawnAndTheBlockLoadsBackTheSame)
{
    // Skips rather than fails when no virtual display is available.
    if (!GLTestEnvironment::ready()) {
        GTEST_SKIP() << "Xvfb could not be started; the GL back end needs a display";
    }
    GLRenderDevice gl("terrain", kWidth, kHeight);
    ASSERT_NE(gl.device, nullptr);
    LandscapeWorld world(gl.direct3D, gl.device, gl.window);
    // Written at the root of the temporary game folder, which is why loadHeightMap below gets the
    // bare file name.
    std::ofstream(world.folder.path() / "heights.tga", std::ios::binary) << heightImage();
    {
        // The inner block ends the landscape's life while the world's scene and device, which it
        // was built on, still exist.
        CLandscape land(world.scene.get());
        ASSERT_TRUE(land.create(150, 150));
        ASSERT_TRUE(land.textureSet->load("Data\\LandTextures\\LandTexSet.xml"));
        ASSERT_TRUE(land.textureSet->atlas);
        land.buildPatches();
        ASSERT_TRUE(land.loadHeightMap("heights.tga", 30.0f, 60.0f));
        land.fillTexture(kGrass);
        const size_t brush = 2; // "Soft round 16"
        // Eleven earth dabs along row 110, columns 60 to 100 in steps of 4.
        for (int32_t col = 60; col <= 100; col += 4) {
            land.paintTexture(col, 110, kEarth, 20.0f, brush);
        }
        // Four passes over the same two spots build up the sand near the basin.
        for (int step = 0; step < 4; ++step) {
            land.paintTexture(128, 136, kSand, 20.0f, brush);
            land.paintTexture(116, 150, kSand, 20.0f, brush);
        }
        // Patch 8 + 9 * 16 = 152 must hold water cells once the basin heights are in.
        ASSERT_FALSE(land.getPatch(8 + 9 * 16)->water.cells.empty()) << "the basin lies under the water";
        land.water->selectReflection(0);

        D3DLIGHT9 sun {};
        sun.Type = D3DLIGHT_DIRECTIONAL;
        const Vector3 direction = Vector3(0.3f, -1.0f, 0.4f).normalisedCopy();
        sun.Direction = D3DVECTOR { direction.x, direction.y, direction.z };
        sun.Diffuse = D3DCOLORVALUE { 0.8f, 0.8f, 0.8f, 1.0f };
        sun.Ambient = D3DCOLORVALUE { 0.4f, 0.4f, 0.4f, 1.0f };
        world.scene->addLight(sun);
        world.scene->sceneMaterial.Diffuse = D3DCOLORVALUE { 1, 1, 1, 1 };
        world.scene->sceneMaterial.Ambient = D3DCOLORVALUE { 1, 1, 1, 1 };
        // Depth range and eye placed so that the terrain, the water and the sky above the horizon
        // all fall in the 320 by 240 view.
        world.camera->setNearFar(1.0f, 600.0f);
        world.camera->setLookAt(Vector3(256, 130, -480), Vector3(256, 70, -280), Vector3(0, 1, 0));
        // LandscapeWorld set the aspect to 1; this matches it to the back buffer.
        world.camera->setAspect(static_cast<float>(kWidth) / static_cast<float>(kHeight));
        world.scene->beginRender(true);
        world.scene->renderScene();
        world.scene->endRender();
        saveScreenshot(gl.device, "landscape");
        // The sample point is placed on the ground through getHeight, so its projection lands on
        // the terrain and not on whatever lies behind it.
        const Channels grass = at(
            *world.scene, gl.device, Vector3(360, land.getHeight(Vector3(360, 0, -250), false, true), -250));
        EXPECT_GT(grass.g, grass.b + 20) << "grass: green";
        const Channels earth = at(
            *world.scene, gl.device, Vector3(160, land.getHeight(Vector3(160, 0, -220), false, true), -220));
        EXPECT_GT(earth.r, earth.b + 15) << "earth: brown";
        EXPECT_GT(earth.r, earth.g) << "earth: brown";
        // A fixed height of 50 is used here; the point is expected to show water.
        const Channels water = at(*world.scene, gl.device, Vector3(256, 50, -300));
        EXPECT_GE(water.b, water.r) << "water: sky blue and grey";
        // Row 4 at the centre column is near the top of the frame, above the horizon.
        const Channels sky = channels(backBufferPixel(gl.device, kWidth / 2, 4));
        EXPECT_GT(sky.b, 120) << "sky above the horizon";
        EXPECT_GT(sky.b, sky.r);

        // The block saved and loaded gives the same terrain.
        MemoryBuffer block(10 * 1024 * 1024);
        ASSERT_TRUE(land.save(block));
        // Heights and packed patch vertices are captured before reloading. box, centre and radius
        // only receive output and are never compared.
        std::vector<float> heights;
        for (const LandscapeVertex& v : land.grid->vertices) {
            heights.push_back(v.y);
        }
        std::vector<std::array<LandscapePackedVertex, kPatchVertices>> before(land.patches.size());
        BoxRanges box;
        Vector3 centre;
        float radius = 0.0f;
        for (size_t p = 0; p < land.patches.size(); ++p) {
            land.patches[p].fillVertices(
                *land.cellMap, land.patches[p].row, land.patches[p].col, before[p], box, centre, radius);
        }
        // The reader is built with version 7, and the same 7 is passed to load.
        MapDataReader stream = readerOf(block);
        ASSERT_TRUE(land.load(stream, 7, "saved.mpa"));
        // Patches are rebuilt after loading and before their vertices are compared.
        land.buildPatches();
        ASSERT_EQ(land.grid->vertices.size(), heights.size());
        for (size_t i = 0; i < heights.size(); ++i) {
            ASSERT_EQ(land.grid->vertices[i].y, heights[i]) << i;
        }
        ASSERT_EQ(land.patches.size(), before.size());
        for (size_t p = 0; p < land.patches.size(); ++p) {
            std::array<LandscapePackedVertex, kPatchVertices> after;
            land.patches[p].fillVertices(
                *land.cellMap, land.patches[p].row, land.patches[p].col, after, box, centre, radius);
            // Byte-for-byte comparison, so any change in a packed field of any vertex fails the
            // test.
            ASSERT_EQ(std::memcmp(after.data(), before[p].data(), sizeof after), 0) << "patch " << p;
        }
    }
}
