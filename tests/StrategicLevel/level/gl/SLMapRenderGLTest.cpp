// The map of Europe's mesh drawn by the GL back end under a virtual display
// through the "SLMapRender" effect, seen from high above, and read back.
#include "foundation/vfs/VFSManager.h"
#include "render/camera/CGameCamera.h"
#include "render/mesh/Mesh.h"
#include "render/mesh/MeshContainer.h"
#include "render/objects/CObjFileRenderObject.h"
#include "render/scene/CSceneManager.h"

#include "support/GLTestEnvironment.h"
#include "support/SceneTestSupport.h"

#include <gtest/gtest.h>

using namespace testing_support;

// Mesa's software rasteriser keeps worker threads alive until the process
// ends, which the leak checker cannot stop at exit.
extern "C" const char* __lsan_default_options()
{
    return "detect_leaks=0";
}

namespace {

constexpr UINT kWidth = 512;
constexpr UINT kHeight = 384;

uint32_t pixelAt(CSceneManager& scene, IDirect3DDevice9* device, const Vector3& point)
{
    const Vector3 screen = scene.worldToScreen(point);
    return backBufferPixel(device, static_cast<int>(screen.x), static_cast<int>(screen.y));
}

} // namespace

TEST(SLMapRenderGL, TheMapOfEuropeIsDrawnWithLandAndSea)
{
    if (!GLTestEnvironment::ready()) {
        GTEST_SKIP() << "Xvfb could not be started; the GL back end needs a display";
    }
    GLRenderDevice gl("europe", kWidth, kHeight);
    ASSERT_NE(gl.device, nullptr);
    GameFolder folder;
    {
        SceneDevice device(gl.direct3D, gl.device, gl.window);
        VFS::VFSManager vfs;
        ASSERT_TRUE(vfs.mount(KELMO_DATA_DIR "/StrategicMap", "filesystem"));
        MeshContainer meshes;
        CSceneManager scene(gl.device);
        CGameCamera* camera = makeWindowCamera(scene, "map", kWidth, kHeight, 1.0471976f, 100.0f, 20000.0f);
        // Straight down on the middle of the map, north up.
        camera->setLookAt(
            Vector3(4096.0f, 5400.0f, -3072.0f), Vector3(4096.0f, 0.0f, -3072.0f), Vector3(0.0f, 0.0f, 1.0f));
        addGreySun(scene, D3DVECTOR { 0.3f, -1.0f, 0.3f }, 0.6f, 0.5f);

        auto* mesh = new CObjFileRenderObject(&scene, "EuropeMap.obj", "", "", 0, 1.0f);
        mesh->setEffect("SLMapRender");
        mesh->setAuxFlag(true);
        ASSERT_TRUE(mesh->getCurrentMesh());
        scene.addRenderable(2, mesh);

        scene.beginRender(true);
        scene.renderScene();
        scene.endRender();
        saveScreenshot(gl.device, "europe_map");

        // Land (Prague) is lighter than the Bay of Biscay, which is not black.
        const uint32_t land = pixelAt(scene, gl.device, Vector3(3868.0f, 20.0f, -3147.0f));
        const uint32_t sea = pixelAt(scene, gl.device, Vector3(995.0f, 0.0f, -3291.0f));
        EXPECT_GT(brightness(sea), 30) << std::hex << sea;
        EXPECT_NE(land, sea);
        EXPECT_GT(brightness(land), brightness(sea)) << std::hex << land << " " << sea;
    }
}
