// The figures of the campaign's cities and fortifications (Data/StrategicMap/
// Models) drawn by the GL back end in a row, seen from the south-east and
// above as the strategic camera sees the map, and read back.
#include "foundation/vfs/VFSManager.h"
#include "render/camera/CGameCamera.h"
#include "render/mesh/Mesh.h"
#include "render/mesh/MeshContainer.h"
#include "render/objects/CObjFileRenderObject.h"
#include "render/scene/CSceneManager.h"

#include "support/GLTestEnvironment.h"
#include "support/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <array>

using namespace testing_support;

namespace {

constexpr UINT kFiguresWidth = 640;
constexpr UINT kFiguresHeight = 240;
constexpr float kSpacing = 30.0f;

const std::array<const char*, 5> kFigures
    = { "sl_city.obj", "sl_capital.obj", "sl_port.obj", "sl_fortress_city.obj", "sl_fort.obj" };

} // namespace

TEST(CityFiguresGL, EveryFigureIsDrawnFromItsFileWithItsPalette)
{
    if (!GLTestEnvironment::ready()) {
        GTEST_SKIP() << "Xvfb could not be started; the GL back end needs a display";
    }
    GLRenderDevice gl("figures", kFiguresWidth, kFiguresHeight);
    ASSERT_NE(gl.device, nullptr);
    GameFolder folder;
    {
        SceneDevice device(gl.direct3D, gl.device, gl.window);
        VFS::VFSManager vfs;
        ASSERT_TRUE(vfs.mount(KELMO_DATA_DIR "/StrategicMap/Models", "filesystem"));
        MeshContainer meshes;
        CSceneManager scene(gl.device);
        CGameCamera* camera
            = makeWindowCamera(scene, "figures", kFiguresWidth, kFiguresHeight, 0.45f, 1.0f, 1000.0f);
        const Vector3 middle(2.0f * kSpacing, 0.0f, 0.0f);
        camera->setLookAt(middle + Vector3(0.0f, 70.0f, -95.0f), middle + Vector3(0.0f, 3.0f, 0.0f),
            Vector3(0.0f, 1.0f, 0.0f));
        addGreySun(scene, D3DVECTOR { 0.4f, -1.0f, 0.5f }, 0.7f, 0.45f);

        std::vector<CObjFileRenderObject*> figures;
        for (size_t i = 0; i < kFigures.size(); ++i) {
            auto* figure = new CObjFileRenderObject(&scene, kFigures[i], "", "", 1, 80.0f);
            ASSERT_TRUE(figure->getCurrentMesh()) << kFigures[i];
            figure->setPosition(Vector3(static_cast<float>(i) * kSpacing, 0.0f, 0.0f));
            scene.addRenderable(6, figure);
            figures.push_back(figure);
        }

        scene.beginRender(true);
        scene.renderScene();
        scene.endRender();
        saveScreenshot(gl.device, "city_figures");
        const uint32_t background = backBufferPixel(gl.device, 2, 2);

        for (size_t i = 0; i < kFigures.size(); ++i) {
            SCOPED_TRACE(kFigures[i]);
            // Seen from above the whole ground plate lies inside the figure's box.
            const Vector3 centre(static_cast<float>(i) * kSpacing, 0.0f, 0.0f);
            const Vector3 screen = scene.worldToScreen(centre + Vector3(0.0f, 0.0f, -7.0f));
            const uint32_t pixel
                = backBufferPixel(gl.device, static_cast<int>(screen.x), static_cast<int>(screen.y));
            EXPECT_NE(pixel, background) << std::hex << pixel;
            // The palette is no flat grey: its colours reach the screen.
            const int red = static_cast<int>((pixel >> 16) & 0xFF);
            const int blue = static_cast<int>(pixel & 0xFF);
            EXPECT_NE(red, blue) << std::hex << pixel;
        }
    }
}
