// The GL back end under a virtual display: a scene of 600 render objects in
// all 20 layers drawn through its camera; the frame shows exactly the ones
// inside the view, each in its layer's colour.
#include "render/camera/CGameCamera.h"
#include "render/scene/CSceneManager.h"

#include "support/GLTestEnvironment.h"
#include "support/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using testing_support::GLRenderDevice;
using testing_support::SquareObject;

// Mesa's software rasteriser keeps worker threads alive until the process
// ends, which the leak checker cannot stop at exit; this program alone runs
// without it (the address checks stay on).
extern "C" const char* __lsan_default_options()
{
    return "detect_leaks=0";
}

namespace {

constexpr UINT kSize = 256;

D3DCOLOR layerColour(int layer)
{
    return D3DCOLOR_XRGB(40 + layer * 10, 250 - layer * 9, (layer * 53) % 256);
}

} // namespace

TEST(SceneGL, DrawsTheObjectsInsideTheView)
{
    if (!testing_support::GLTestEnvironment::ready()) {
        GTEST_SKIP() << "Xvfb could not be started; the GL back end needs a display";
    }
    GLRenderDevice gl("scene", kSize, kSize);
    ASSERT_NE(gl.device, nullptr);
    testing_support::GameFolder folder;
    {
        testing_support::SceneDevice device(gl.direct3D, gl.device, gl.window);
        CSceneManager scene(gl.device);
        CGameCamera* camera = scene.createCamera("gl");
        camera->setAspect(1.0f);
        camera->setFov(0.9272952f); // half the height at 40 is 20
        camera->setNearFar(1.0f, 200.0f);
        camera->setLookAt(Vector3(0, 0, -40), Vector3(0, 0, 0), Vector3(0, 1, 0));

        // A 20 x 20 grid in the view, its cells spread over the layers, and
        // 200 more beside, behind and beyond it.
        std::vector<std::pair<int, SquareObject*>> grid;
        for (int j = 0; j < 20; ++j) {
            for (int i = 0; i < 20; ++i) {
                const int layer = (i + j) % 20;
                auto* object = new SquareObject(&scene, Vector3(-19.0f + 2 * i, -19.0f + 2 * j, 0), 0.8f,
                    0xFF000000 | layerColour(layer));
                scene.addRenderable(layer, object);
                grid.emplace_back(layer, object);
            }
        }
        std::vector<SquareObject*> outside;
        for (int k = 0; k < 200; ++k) {
            const float offset = static_cast<float>(k % 50);
            const Vector3 where[4] = { Vector3(40 + offset, 0, 0), Vector3(0, -40 - offset, 0),
                Vector3(offset, 0, -60), Vector3(0, offset, 250) };
            auto* object = new SquareObject(&scene, where[k % 4], 0.8f, 0xFFFFFFFF);
            scene.addRenderable(k % 20, object);
            outside.push_back(object);
        }

        scene.beginRender(true);
        scene.renderScene();
        scene.endRender();
        testing_support::saveScreenshot(gl.device, "scene");

        for (const auto& [layer, object] : grid) {
            EXPECT_EQ(object->drawn, 1);
            const Vector3 pixel = scene.worldToScreen(object->getPosition());
            const uint32_t seen = testing_support::backBufferPixel(
                gl.device, static_cast<int>(pixel.x), static_cast<int>(pixel.y));
            EXPECT_PRED3(testing_support::nearColour, seen, layerColour(layer), 8)
                << "object of layer " << layer << " at " << object->getPosition();
        }
        for (SquareObject* object : outside) {
            EXPECT_EQ(object->drawn, 0) << object->getPosition();
        }
        // Between the cells the clear colour shows.
        const Vector3 gap = scene.worldToScreen(Vector3(0, 0, 0));
        EXPECT_EQ(
            testing_support::backBufferPixel(gl.device, static_cast<int>(gap.x), static_cast<int>(gap.y)),
            0u);
    }
}
