// The GL back end under a virtual display: a crater decal and a road laid on
// the ground, drawn by the decal manager through "DecalRenderObject", and
// read back from the frame.
#include "render/camera/CGameCamera.h"
#include "render/decals/CDecalManager.h"
#include "render/scene/CSceneManager.h"
#include "render/splines/CSplineObject.h"
#include "render/texture/CTexture.h"

#include "support/SceneTestSupport.h"
#include "support/TerrainTestSupport.h"

#include <gtest/gtest.h>

using namespace testing_support;

// Mesa's software rasteriser keeps worker threads alive until the process
// ends, which the leak checker cannot stop at exit; this program alone runs
// without it (the address checks stay on).
extern "C" const char* __lsan_default_options()
{
    return "detect_leaks=0";
}

namespace {

constexpr UINT kSize = 256;
constexpr uint32_t kCrater = 0xB03010;
constexpr uint32_t kRoad = 0x2050C0;

void fillTexture(const std::string& name, uint32_t colour)
{
    SharedPtr<CTexture> texture
        = CTextureContainer::getInstance()->CreateTexture(name, 4, 4, 1, D3DFMT_A8R8G8B8, 0, D3DPOOL_MANAGED);
    ASSERT_TRUE(fillSolid(texture->getTexture2D(), 0xFF000000u | colour));
}

uint32_t pixelAt(CSceneManager& scene, IDirect3DDevice9* device, const Vector3& point)
{
    const Vector3 screen = scene.worldToScreen(point);
    return backBufferPixel(device, static_cast<int>(screen.x), static_cast<int>(screen.y));
}

} // namespace

TEST(DecalGL, ACraterAndARoadOnTheGround)
{
    VirtualDisplay xvfb;
    if (!useGLBackendOn(xvfb)) {
        GTEST_SKIP() << "Xvfb could not be started; the GL back end needs a display";
    }
    GLRenderDevice gl("decals", kSize, kSize);
    ASSERT_NE(gl.device, nullptr);
    GameFolder folder;
    {
        SceneDevice device(gl.direct3D, gl.device, gl.window);
        fillTexture("Crater.tga", kCrater);
        fillTexture("Road.tga", kRoad);
        TestTerrain terrain(33, 33, 2.0f);

        CSceneManager scene(gl.device);
        CGameCamera* camera = scene.createCamera("ground");
        camera->setAspect(1.0f);
        camera->setFov(1.0471976f);
        camera->setNearFar(1.0f, 200.0f);
        camera->setLookAt(Vector3(32, 50, -31.99f), Vector3(32, 0, -32), Vector3(0, 1, 0));
        // The sun straight down: the ground shows the textures' colours.
        D3DLIGHT9 sun {};
        sun.Type = D3DLIGHT_DIRECTIONAL;
        sun.Direction = D3DVECTOR { 0, -1, 0 };
        sun.Diffuse = D3DCOLORVALUE { 0.5f, 0.5f, 0.5f, 1 };
        sun.Ambient = D3DCOLORVALUE { 0.5f, 0.5f, 0.5f, 1 };
        scene.addLight(sun);

        auto* decals = new CDecalManager(&scene);
        scene.addRenderable(3, decals);
        ASSERT_NE(decals->addDecal(Vector3(22, 0, -22), Vector3(0, -1, 0), Vector3(-1, 0, 0), 10, 10,
                      "Crater.tga", 0, 0, 4, 0.1f),
            nullptr);
        CSplineObjectManager roads(nullptr, &scene, decals);
        CSplineObject* road = roads.createSpline(Vector3(4, 0, -44));
        road->setLook("Road.tga", 0, 6, 16, 1, 1);
        for (const Vector3& p : { Vector3(4, 0, -44), Vector3(30, 0, -40), Vector3(60, 0, -46) }) {
            road->addPoint(p);
        }
        roads.finishSpline();
        road->buildState = 1;
        roads.rebuildChanged();
        ASSERT_FALSE(road->getDecalNumbers().empty());

        scene.beginRender(true);
        scene.renderScene();
        scene.endRender();
        saveScreenshot(gl.device, "decals");

        EXPECT_PRED3(nearColour, pixelAt(scene, gl.device, Vector3(22, 0, -22)), kCrater, 12);
        EXPECT_PRED3(nearColour, pixelAt(scene, gl.device, Vector3(30, 1, -40)), kRoad, 12);
        EXPECT_EQ(pixelAt(scene, gl.device, Vector3(45, 0, -20)), 0u);
        EXPECT_EQ(pixelAt(scene, gl.device, Vector3(22, 0, -30)), 0u);
    }
}
