// World and screen poly-lines and the screen helpers on the null back end:
// the vertex layout setPoints makes, what is drawn (line lists in batches,
// closed outlines, fills), visibility, and the draws' bookkeeping.
#include "platform/d3d9/D3D9Backend.h"
#include "render/camera/CGameCamera.h"
#include "render/drawqueue/RenderStats.h"
#include "render/primitives/CPolyLineRenderObject.h"
#include "render/primitives/ScreenDraw.h"
#include "render/scene/CSceneManager.h"
#include "render/state/CStateMgr.h"
#include "render/texture/CTexture.h"

#include "support/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// The back buffer size. 320 and 200 are also the far screen edges that the visibility test counts
// as on screen.
constexpr UINT kWidth = 320;
constexpr UINT kHeight = 200;

class PolyLines : public ::testing::Test {
protected:
    PolyLines()
        : device(kWidth, kHeight)
    {
    }

    void SetUp() override
    {
        ASSERT_NE(device.device(), nullptr);
        control = d3d9::control(device.device());
        scene = std::make_unique<CSceneManager>(device.device());
        camera = scene->createCamera("test");
        camera->setAspect(1.6f);
        camera->setNearFar(1.0f, 100.0f);
        camera->setLookAt(Vector3(0, 0, -20), Vector3(0, 0, 0), Vector3(0, 1, 0));
        // Draw records and scene counters are reset, so each test sees only its own draws.
        control->clearDraws();
        sceneDrawCounters() = SceneDrawCounters {};
    }

    void TearDown() override
    {
        // The screen helper test points currentSceneManager at this scene, so it is cleared before
        // the scene is destroyed and is not left pointing at a destroyed manager.
        currentSceneManager = nullptr;
        scene.reset();
    }

    // Reads the device's current FVF, so tests can check that a draw put back the format it
    // changed.
    DWORD currentFVF() const
    {
        DWORD fvf = 0;
        device.device()->GetFVF(&fvf);
        return fvf;
    }

    // A texture in the container under the name.
    static void registerTexture(const std::string& name)
    {
        // A 4x4 A8R8G8B8 managed texture, enough for a lookup by this name to find something.
        CTextureContainer::getInstance()->CreateTexture(name, 4, 4, 1, D3DFMT_A8R8G8B8, 0, D3DPOOL_MANAGED);
    }

    // Declared before device, so it is constructed first and destroyed last.
    testing_support::GameFolder folder;
    testing_support::SceneDevice device;
    d3d9::DeviceControl* control = nullptr;
    std::unique_ptr<CSceneManager> scene;
    CGameCamera* camera = nullptr;
};

// Compares positions only; colour and texture coordinates are left out.
bool samePosition(const PolyLineVertex& a, const PolyLineVertex& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

} // namespace

TEST_F(PolyLines, WorldPointsBecomeSegmentsWithAFanCentreAndAClosingCopy)
{
    CPolyLineRenderObject line(scene.get());
    line.lineColour = 0xFF102030;
    const std::vector<Vector3> points = { { -4, 1, 2 }, { 6, 2, 8 }, { 6, 2, 8 }, { 2, 3, -2 } };
    const std::vector<Vector3> fill = { { 0, 0, 0 }, { 1, 0, 0 }, { 0, 0, 1 } };
    // Four points with a repeat at index 2, and three fill points.
    line.setPoints(&points, &fill);

    const std::vector<PolyLineVertex>& v = line.getLineVertices();
    // Six vertices: the fan centre, the four points and a closing copy of the first point. The
    // point count is five.
    ASSERT_EQ(v.size(), 6u);
    EXPECT_EQ(line.getPointCount(), 5u);
    // The middle of the x and z extent, at the first point's height.
    EXPECT_FLOAT_EQ(v[0].x, 1.0f);
    EXPECT_FLOAT_EQ(v[0].y, 1.0f);
    EXPECT_FLOAT_EQ(v[0].z, 3.0f);
    for (size_t i = 1; i <= points.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(v[i].x, points[i - 1].x);
        EXPECT_EQ(v[i].z, points[i - 1].z);
        EXPECT_EQ(v[i].colour, 0xFF102030u);
        // Texture coordinates alternate: odd vertices carry v = 0.99999 and even ones u = 0.99999,
        // with the other coordinate 0.
        EXPECT_FLOAT_EQ(i % 2 == 1 ? v[i].v : v[i].u, 0.99999f);
        EXPECT_EQ(i % 2 == 1 ? v[i].u : v[i].v, 0.0f);
    }
    EXPECT_TRUE(samePosition(v[5], v[1]));
    EXPECT_EQ(line.getFillVertexCount(), 3u);
    // Fill vertices take the line colour.
    EXPECT_EQ(line.getFillVertices()[1].colour, 0xFF102030u);

    // No points (or none at all) empties both arrays and both counts.
    const std::vector<Vector3> none;
    for (const std::vector<Vector3>* empty : { &none, static_cast<const std::vector<Vector3>*>(nullptr) }) {
        // Built with points first, so the empty or null call below has something to clear.
        CPolyLineRenderObject cleared(scene.get(), &points);
        cleared.setPoints(empty, &fill);
        EXPECT_TRUE(cleared.getLineVertices().empty());
        EXPECT_TRUE(cleared.getFillVertices().empty());
        EXPECT_EQ(cleared.getPointCount(), 0u);
        EXPECT_EQ(cleared.getFillVertexCount(), 0u);
        cleared.Render_cam(camera);
    }
    // Rendering the emptied objects drew nothing.
    EXPECT_TRUE(control->draws().empty());
}

TEST_F(PolyLines, DropClosingPointComparesPositionsOnly)
{
    const Vector3 a(0, 0, 0);
    const Vector3 b(1, 0, 0);
    const Vector3 c(1, 0, 1);
    struct Case {
        std::vector<Vector3> points;
        uint32_t afterOne;
        uint32_t afterTwo;
    };
    const Case cases[] = {
        { { a, b, c }, 3, 3 }, // the closing copy goes, then c differs from a
        { { a, b, c, a }, 4, 3 }, // the last point repeats vertex 1 as well
        { { a }, 2, 2 }, // fewer than three counted: nothing
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.points.size());
        CPolyLineRenderObject line(scene.get(), &test.points);
        // Each call drops the last counted vertex when its position equals vertex 1, the first
        // point; a count below three is left alone.
        line.dropClosingPoint();
        EXPECT_EQ(line.getPointCount(), test.afterOne);
        line.dropClosingPoint();
        EXPECT_EQ(line.getPointCount(), test.afterTwo);
    }
}

TEST_F(PolyLines, WorldLinesAreDrawnAsLineListsInBatches)
{
    struct Case {
        size_t points;
        std::vector<UINT> lines;
    };
    // A, B, B, C: five counted vertices, two lines (the closing copy has no
    // pair); a lone point pairs with its closing copy.
    const Case cases[] = { { 4, { 2 } }, { 50004, { 25000, 2 } }, { 1, { 1 } } };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.points);
        // Worked: the counted vertices are one more than the points, and the lines are half of
        // them rounded down. So 4 points give 2 lines, 1 point gives 1, and 50004 points give
        // 25002, drawn as 25000 + 2.
        std::vector<Vector3> points(test.points);
        for (size_t i = 0; i < points.size(); ++i) {
            points[i] = Vector3(static_cast<float>(i), 0.0f, 0.0f);
        }
        CPolyLineRenderObject line(scene.get(), &points);
        // A different format is set first, so the check below shows that the draw restores it.
        device.device()->SetFVF(D3DFVF_XYZ);
        control->clearDraws();
        sceneDrawCounters() = SceneDrawCounters {};
        line.Render_cam(camera);
        std::vector<UINT> drawn;
        for (const d3d9::DrawRecord& draw : control->draws()) {
            EXPECT_EQ(draw.type, D3DPT_LINELIST);
            EXPECT_EQ(draw.fvf, CPolyLineRenderObject::kVertexFVF);
            drawn.push_back(draw.primitiveCount);
        }
        EXPECT_EQ(drawn, test.lines);
        // fromMemory rises once per draw, batches included.
        EXPECT_EQ(sceneDrawCounters().fromMemory, static_cast<int32_t>(test.lines.size()));
        EXPECT_EQ(currentFVF(), static_cast<DWORD>(D3DFVF_XYZ));
    }
    // Without a camera nothing is drawn.
    const std::vector<Vector3> two = { Vector3(), Vector3(1, 0, 0) };
    CPolyLineRenderObject line(scene.get(), &two);
    control->clearDraws();
    line.Render_cam(nullptr);
    EXPECT_TRUE(control->draws().empty());
}

TEST_F(PolyLines, FillNeedsATextureNameAndIsAFanOrTheFillTriangles)
{
    // Registered so the named fill texture is found; an empty name skips the fill.
    registerTexture("fill.bmp");
    const std::vector<Vector3> square = { { 0, 0, 0 }, { 1, 0, 0 }, { 1, 0, 1 }, { 0, 0, 1 } };
    const std::vector<Vector3> triangles
        = { { 0, 0, 0 }, { 1, 0, 0 }, { 1, 0, 1 }, { 0, 0, 0 }, { 1, 0, 1 }, { 0, 0, 1 }, { 5, 0, 5 } };
    struct Case {
        const char* texture;
        const std::vector<Vector3>* fill;
        D3DPRIMITIVETYPE type;
        UINT count;
    };
    const Case cases[] = {
        { "", nullptr, D3DPT_POINTLIST, 0 }, // no texture name: no fill
        { "fill.bmp", nullptr, D3DPT_TRIANGLEFAN, 4 }, // point count 5, from vertex 0
        { "fill.bmp", &triangles, D3DPT_TRIANGLELIST, 2 }, // seven fill points: two whole triangles
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.texture);
        CPolyLineRenderObject line(scene.get());
        line.setPoints(&square, test.fill);
        // Lines are off, so the only draw is the fill.
        line.drawLines = false;
        line.drawFill = true;
        line.fillTexture = test.texture;
        line.fillColour = 0x40FF0000;
        control->clearDraws();
        scene->trianglesThisFrame = 0;
        line.Render_cam(camera);
        if (test.count == 0) {
            EXPECT_TRUE(control->draws().empty());
            continue;
        }
        ASSERT_EQ(control->draws().size(), 1u);
        EXPECT_EQ(control->draws()[0].type, test.type);
        EXPECT_EQ(control->draws()[0].primitiveCount, test.count);
        EXPECT_NE(control->draws()[0].texture0, nullptr);
        // The fill's triangles are added to the scene's frame total.
        EXPECT_EQ(scene->trianglesThisFrame, static_cast<int32_t>(test.count));
        DWORD factor = 0;
        device.device()->GetRenderState(D3DRS_TEXTUREFACTOR, &factor);
        // The fill colour reaches the device as the texture factor.
        EXPECT_EQ(factor, 0x40FF0000u);
    }
}

TEST_F(PolyLines, ColourRefreshRewritesTheColoursOnce)
{
    const std::vector<Vector3> points = { { 0, 0, 0 }, { 1, 0, 0 } };
    const std::vector<Vector3> fill = { { 0, 0, 0 }, { 1, 0, 0 }, { 0, 0, 1 } };
    CPolyLineRenderObject line(scene.get());
    line.setPoints(&points, &fill);
    line.lineColour = 0xFF00FF00;
    // A lineColour set after setPoints does not reach the vertices on a plain render.
    line.Render_cam(camera);
    EXPECT_NE(line.getLineVertices()[1].colour, 0xFF00FF00u);
    // The flag makes the next render rewrite every line and fill colour, and then it clears
    // itself.
    line.colourRefresh = true;
    line.Render_cam(camera);
    EXPECT_FALSE(line.colourRefresh);
    for (const PolyLineVertex& vertex : line.getLineVertices()) {
        EXPECT_EQ(vertex.colour, 0xFF00FF00u);
    }
    for (const PolyLineVertex& vertex : line.getFillVertices()) {
        EXPECT_EQ(vertex.colour, 0xFF00FF00u);
    }
}

TEST_F(PolyLines, ScreenOutlineClosesAsALineStrip)
{
    CPolyLineScreenRenderObject frame(scene.get());
    const std::vector<Vector3> corners = { { 10, 10, 0 }, { 60, 10, 0 }, { 60, 40, 0 }, { 10, 40, 0 } };
    // Screen points also get a centre vertex and a closing copy, yet the point count is four, one
    // less than a world line gives for four points.
    frame.setPoints(&corners, nullptr);
    EXPECT_EQ(frame.getPointCount(), 4u);
    const std::vector<PolyLineScreenVertex>& v = frame.getScreenLineVertices();
    ASSERT_EQ(v.size(), 6u);
    // Worked: x spans 10 to 60, so the centre is at 35, at the first corner's y of 10.
    EXPECT_FLOAT_EQ(v[0].x, 35.0f);
    EXPECT_FLOAT_EQ(v[0].y, 10.0f);
    // Screen coordinates alternate like the world line's but use 1.0 instead of 0.99999, and rhw
    // is 1 for pretransformed vertices.
    EXPECT_EQ(v[1].v, 1.0f);
    EXPECT_EQ(v[2].u, 1.0f);
    EXPECT_EQ(v[5].x, v[1].x);
    EXPECT_EQ(v[5].y, v[1].y);
    EXPECT_EQ(v[3].rhw, 1.0f);

    device.device()->SetFVF(D3DFVF_XYZ);
    scene->trianglesThisFrame = 0;
    frame.Render_cam(camera);
    ASSERT_EQ(control->draws().size(), 1u);
    EXPECT_EQ(control->draws()[0].type, D3DPT_LINESTRIP);
    // Four lines in one strip, and those four are also added to trianglesThisFrame.
    EXPECT_EQ(control->draws()[0].primitiveCount, 4u);
    EXPECT_EQ(control->draws()[0].fvf, CPolyLineScreenRenderObject::kOutlineFVF);
    EXPECT_EQ(sceneDrawCounters().fromMemory, 1);
    EXPECT_EQ(scene->trianglesThisFrame, 4);
    EXPECT_EQ(currentFVF(), static_cast<DWORD>(D3DFVF_XYZ));
    DWORD bias = 1;
    device.device()->GetRenderState(D3DRS_DEPTHBIAS, &bias);
    // The depth bias is back to 0 after the draw.
    EXPECT_EQ(bias, 0u);

    // A disabled outline is not drawn.
    control->clearDraws();
    frame.setEnabled(false);
    frame.Render_cam(camera);
    EXPECT_TRUE(control->draws().empty());
}

TEST_F(PolyLines, ScreenOutlineIsVisibleWhileAPointIsOnScreen)
{
    struct Case {
        std::vector<Vector3> points;
        bool visible;
    };
    // The first point-count vertices count: vertex 0 (the middle of the x
    // range at the first point's height) and all points but the last.
    const Case cases[] = {
        { { { 10, 10, 0 }, { -50, -50, 0 } }, true },
        { { { 320, 200, 0 }, { 330, -1, 0 } }, true }, // the far edge counts
        { { { -50, 10, 0 }, { 400, 10, 0 } }, true },
        { { { -50, -10, 0 }, { 10, 10, 0 } }, false }, // only the last point is on screen
        { { { -50, -10, 0 }, { -10, -20, 0 }, { -30, 300, 0 }, { 500, -5, 0 } }, false },
        { {}, false },
    };
    // In the third case vertex 0 lands at x = (-50 + 400) / 2 = 175, y = 10, which is on screen
    // although both points are off. In the fourth case it lands at (-20, -10), which is off
    // screen.
    for (const Case& test : cases) {
        SCOPED_TRACE(test.points.size());
        CPolyLineScreenRenderObject frame(scene.get());
        frame.setPoints(&test.points, nullptr);
        EXPECT_EQ(frame.isVisible(camera), test.visible);
        // Without a camera a screen outline is never visible.
        EXPECT_FALSE(frame.isVisible(nullptr));
    }
    // The world poly-line follows its enabled flag alone.
    CPolyLineRenderObject line(scene.get());
    // The world line is visible even without a camera, until it is disabled.
    EXPECT_TRUE(line.isVisible(nullptr));
    line.setEnabled(false);
    EXPECT_FALSE(line.isVisible(camera));
}

TEST_F(PolyLines, ScreenHelpersDrawAStripAndKeepTheVertexFormat)
{
    registerTexture("Texture_for_lines.bmp");
    registerTexture("quad.bmp");
    SharedPtr<CTexture> quad = CTextureContainer::getInstance()->GetTexture("quad.bmp", D3DFMT_UNKNOWN);
    // The helpers draw through currentSceneManager, so it is pointed at this scene, whose fog flag
    // and triangle total the checks read.
    currentSceneManager = scene.get();
    // A format with a normal is set, to check that the helpers restore it.
    device.device()->SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL);
    scene->fogEnabled = true;
    scene->trianglesThisFrame = 0;

    drawScreenQuad(10, 20, 30, 40, 0, 1, 0, 1, 0xFFFFFFFF, quad);
    // An empty SharedPtr draws the quad untextured.
    drawScreenQuad(10, 20, 30, 40, 0, 1, 0, 1, 0x80FF0000, SharedPtr<CTexture>());
    drawScreenLine(0, 0, 50, 50);

    ASSERT_EQ(control->draws().size(), 3u);
    for (const d3d9::DrawRecord& draw : control->draws()) {
        EXPECT_EQ(draw.type, D3DPT_TRIANGLESTRIP);
        EXPECT_EQ(draw.primitiveCount, 2u);
        // Both quads and the line are drawn as two-triangle strips in the screen vertex format.
        EXPECT_EQ(draw.fvf, CPolyLineScreenRenderObject::kScreenFVF);
    }
    EXPECT_EQ(control->draws()[0].texture0, quad->getTexture());
    EXPECT_EQ(control->draws()[1].texture0, nullptr);
    // The line draws textured, with both texture names registered above.
    EXPECT_NE(control->draws()[2].texture0, nullptr);
    EXPECT_EQ(sceneDrawCounters().fromMemory, 3);
    // Only two triangles reach the frame total across the three two-triangle draws.
    EXPECT_EQ(scene->trianglesThisFrame, 2);
    EXPECT_EQ(currentFVF(), static_cast<DWORD>(D3DFVF_XYZ | D3DFVF_NORMAL));
    // The line turns the fog back on for a fogged scene; the flat quad draws without depth.
    DWORD fog = 0;
    device.device()->GetRenderState(D3DRS_FOGENABLE, &fog);
    EXPECT_EQ(fog, 1u);
    DWORD depth = 1;
    device.device()->GetRenderState(D3DRS_ZENABLE, &depth);
    EXPECT_EQ(depth, 0u);
}
