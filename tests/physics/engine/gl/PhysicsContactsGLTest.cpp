// The GL back end under a virtual display: the contact scene (one pair of
// shapes for every row of the dispatch table) drawn as poly-lines, with a
// red cross at every contact point and its normal in yellow, read back from
// the frame.
#include "render/camera/CGameCamera.h"
#include "render/primitives/CPolyLineRenderObject.h"
#include "render/scene/CSceneManager.h"

#include "support/GLTestEnvironment.h"
#include "support/PhysicsContactScene.h"
#include "support/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

using testing_support::GLRenderDevice;

// Mesa's software rasteriser keeps worker threads alive until the process
// ends, which the leak checker cannot stop at exit; this program alone runs
// without it (the address checks stay on).
extern "C" const char* __lsan_default_options()
{
    return "detect_leaks=0";
}

namespace {

constexpr UINT kWidth = 640;
constexpr UINT kHeight = 240;
// Below the glow threshold, so the post-processing leaves them as they are.
constexpr D3DCOLOR kShapeColour = 0xFF909090;
constexpr D3DCOLOR kCrossColour = 0xFFC81E1E;
constexpr D3DCOLOR kNormalColour = 0xFFC8C81E;
constexpr float kNormalLength = 0.8f;

CPolyLineRenderObject* addLines(
    CSceneManager& scene, int layer, const std::vector<Vector3>& points, D3DCOLOR colour)
{
    auto* lines = new CPolyLineRenderObject(&scene);
    lines->lineColour = colour;
    lines->colourRefresh = true;
    lines->depthTest = false;
    lines->setPoints(&points, nullptr);
    scene.addRenderable(layer, lines);
    return lines;
}

// The thin lines come out of the frame's post-processing softened, so a
// pixel is told by its hue: red, yellow or grey, bright enough to be a line.
enum class Hue { Red, Yellow, Grey };

bool hasHue(uint32_t pixel, Hue hue)
{
    const int r = static_cast<int>(pixel >> 16 & 0xFF);
    const int g = static_cast<int>(pixel >> 8 & 0xFF);
    const int b = static_cast<int>(pixel & 0xFF);
    switch (hue) {
    case Hue::Red:
        return r >= 0x40 && 2 * g < r && 2 * b < r;
    case Hue::Yellow:
        return r >= 0x40 && g >= 0x40 && 2 * b < std::min(r, g) && std::abs(r - g) < 0x30;
    default:
        return r >= 0x30 && std::abs(r - g) < 0x10 && std::abs(g - b) < 0x10;
    }
}

// Whether a pixel within `radius` of the point has the hue.
bool hueNear(IDirect3DDevice9* device, const Vector3& pixel, Hue hue, int radius = 2)
{
    for (int dy = -radius; dy <= radius; ++dy) {
        for (int dx = -radius; dx <= radius; ++dx) {
            if (hasHue(testing_support::backBufferPixel(
                           device, static_cast<int>(pixel.x) + dx, static_cast<int>(pixel.y) + dy),
                    hue)) {
                return true;
            }
        }
    }
    return false;
}

} // namespace

TEST(PhysicsContactsGL, EveryPairShowsItsShapesContactsAndNormals)
{
    if (!testing_support::GLTestEnvironment::ready()) {
        GTEST_SKIP() << "Xvfb could not be started; the GL back end needs a display";
    }
    GLRenderDevice gl("physics contacts", kWidth, kHeight);
    ASSERT_NE(gl.device, nullptr);
    testing_support::GameFolder folder;
    {
        testing_support::SceneDevice device(gl.direct3D, gl.device, gl.window);
        CSceneManager scene(gl.device);
        CGameCamera* camera = scene.createCamera("physics");
        camera->setAspect(static_cast<float>(kWidth) / static_cast<float>(kHeight));
        camera->setFov(0.5f);
        camera->setNearFar(1.0f, 200.0f);
        camera->setLookAt(Vector3(15, 7, -26), Vector3(15, -0.2f, 0), Vector3(0, 1, 0));

        testing_support::PhysicsContactScene contacts;
        addLines(scene, 5, contacts.shapeLines(), kShapeColour);
        addLines(scene, 6, contacts.contactNormals(kNormalLength), kNormalColour);
        addLines(scene, 7, contacts.contactCrosses(0.15f), kCrossColour);

        scene.beginRender(true);
        scene.renderScene();
        scene.endRender();
        testing_support::saveScreenshot(gl.device, "physics_contacts");

        int checked = 0;
        for (const auto& pair : contacts.pairs()) {
            ASSERT_FALSE(pair.contacts.empty()) << pair.name;
            for (const Phisics::Contact& c : pair.contacts) {
                const Vector3 cross = scene.worldToScreen(c.position);
                EXPECT_TRUE(hueNear(gl.device, cross, Hue::Red)) << pair.name << " at " << c.position;
                // The normal's far end, clear of the cross.
                const Vector3 tip = scene.worldToScreen(c.position + (0.9f * kNormalLength) * c.normal);
                EXPECT_TRUE(hueNear(gl.device, tip, Hue::Yellow)) << pair.name << " at " << c.position;
                ++checked;
            }
        }
        EXPECT_EQ(checked, 21);
        // A corner of the first box is drawn in the shapes' colour.
        EXPECT_TRUE(hueNear(gl.device, scene.worldToScreen(Vector3(-0.5f, -0.5f, -0.5f)), Hue::Grey));
        // Above the scene the clear colour shows.
        EXPECT_EQ(testing_support::backBufferPixel(gl.device, 10, 10), 0u);
    }
}
