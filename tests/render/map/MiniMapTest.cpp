// The mini-map base on the null back end: point mapping between the world,
// the mini-map and the cursor, the quads of its layers and their shared
// texture, its vertex buffer across draws and device loss, and the view
// frame it keeps in the scene.
#include "platform/d3d9/D3D9Backend.h"
#include "render/camera/CGameCamera.h"
#include "render/drawqueue/RenderStats.h"
#include "render/map/CBaseMiniMap.h"
#include "render/primitives/CPolyLineRenderObject.h"
#include "render/scene/CSceneManager.h"
#include "render/texture/CTexture.h"

#include "support/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <tuple>

namespace {

class SizedMap : public CBaseMap {
public:
    SizedMap(float width, float height)
        : m_width(width)
        , m_height(height)
    {
    }
    float getWidth() override { return m_width; }
    float getHeight() override { return m_height; }

private:
    float m_width;
    float m_height;
};

// Two materials on one atlas (left and right halves), one on another texture.
bool testMaterials(const std::string& name, GuiMaterialTexture& texture)
{
    if (name == "city" || name == "army") {
        texture.textureName = "Symbols.bmp";
        texture.u0 = name == "city" ? 0.0f : 0.5f;
        texture.u1 = texture.u0 + 0.5f;
        texture.v0 = 0.25f;
        texture.v1 = 0.75f;
        return true;
    }
    if (name == "flag") {
        texture.textureName = "Flags.bmp";
        return true;
    }
    return false;
}

class MiniMap : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(device.device(), nullptr);
        control = d3d9::control(device.device());
        for (const char* name : { "Symbols.bmp", "Flags.bmp" }) {
            CTextureContainer::getInstance()->CreateTexture(
                name, 16, 16, 1, D3DFMT_A8R8G8B8, 0, D3DPOOL_MANAGED);
        }
        setGuiMaterialLookup(testMaterials);
        scene = std::make_unique<CSceneManager>(device.device());
        CGameCamera* camera = scene->createCamera("test");
        camera->setAspect(1.6f);
        camera->setFov(1.0f);
        camera->setNearFar(1.0f, 5000.0f);
        camera->setLookAt(Vector3(1024, 300, -700), Vector3(1024, 0, -400), Vector3(0, 1, 0));
        miniMap = new CBaseMiniMap(scene.get(), &map);
        scene->addRenderable(18, miniMap);
    }

    void TearDown() override
    {
        scene.reset();
        setGuiMaterialLookup(nullptr);
    }

    size_t liveBuffers() const { return control->liveResourceCount(D3DPOOL_DEFAULT); }

    testing_support::GameFolder folder;
    testing_support::SceneDevice device;
    d3d9::DeviceControl* control = nullptr;
    SizedMap map { 2048.0f, 1024.0f };
    std::unique_ptr<CSceneManager> scene;
    CBaseMiniMap* miniMap = nullptr;
};

} // namespace

TEST_F(MiniMap, PointsMapBetweenTheWorldTheMiniMapAndTheCursor)
{
    D3DXVECTOR2 onMap {};
    miniMap->worldToMiniMap(&onMap, Vector3(1024, 0, -512));
    EXPECT_FLOAT_EQ(onMap.x, 128.0f);
    EXPECT_FLOAT_EQ(onMap.y, 128.0f);

    struct Case {
        Vector3 world;
        float x;
        float y;
    };
    miniMap->setScreenPosition(Vector3(10, 20, 0));
    const Case cases[] = {
        { Vector3(4096, 7, 100), 266.0f, 20.0f }, // clamped to 256 and to 0, then moved
        { Vector3(512, 7, -256), 74.0f, 84.0f },
        { Vector3(-5, 7, -5000), 10.0f, 276.0f },
    };
    for (const Case& test : cases) {
        Vector3 point = test.world;
        miniMap->worldToScreen(point);
        EXPECT_FLOAT_EQ(point.x, test.x) << test.world;
        EXPECT_FLOAT_EQ(point.y, test.y) << test.world;
        EXPECT_FLOAT_EQ(point.z, test.world.z);
    }

    const D3DXVECTOR2 cursor { 64.0f, 32.0f };
    const Vector3 ground = *miniMap->GetMapPointByCursorOnMiniMap(&cursor);
    EXPECT_FLOAT_EQ(ground.x, 512.0f);
    EXPECT_FLOAT_EQ(ground.y, 0.0f);
    EXPECT_FLOAT_EQ(ground.z, -128.0f);
    // A mini-map of another map (or size) converts with its own scale.
    SizedMap small(256.0f, 256.0f);
    CBaseMiniMap other(scene.get(), &small);
    other.setSize(128, 128);
    const Vector3 otherGround = *other.GetMapPointByCursorOnMiniMap(&cursor);
    EXPECT_FLOAT_EQ(otherGround.x, 128.0f);
    EXPECT_FLOAT_EQ(otherGround.z, -64.0f);

    // A mini-map of no size leaves the point as it is.
    other.setSize(0, 0);
    Vector3 untouched(5, 6, 7);
    other.worldToScreen(untouched);
    EXPECT_EQ(untouched, Vector3(5, 6, 7));

    for (const auto& [x, y, inside] : { std::tuple { 0.0f, 0.0f, true }, std::tuple { 256.0f, 256.0f, true },
             std::tuple { 256.1f, 10.0f, false }, std::tuple { 10.0f, -0.1f, false } }) {
        EXPECT_EQ(miniMap->containsPoint(x, y), inside) << x << " " << y;
    }
}

TEST_F(MiniMap, QuadsShareOneTextureAndStayInsideTheArea)
{
    miniMap->setAreaOrigin(Vector3(100, 50, 0));
    // Centred at (102, 52): its corner (94, 44) is clamped to the origin.
    ASSERT_TRUE(miniMap->addQuad("city", true, Vector3(102, 52, 0), 16, 16, 0));
    const std::vector<MiniMapVertex>& city = miniMap->getLayerVertices(0);
    ASSERT_EQ(city.size(), 6u);
    const float expected[6][4]
        = { { 100, 50, 0.0f, 0.25f }, { 116, 50, 0.5f, 0.25f }, { 116, 66, 0.5f, 0.75f },
              { 116, 66, 0.5f, 0.75f }, { 100, 66, 0.0f, 0.75f }, { 100, 50, 0.0f, 0.25f } };
    for (size_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(city[i].x, expected[i][0]);
        EXPECT_FLOAT_EQ(city[i].y, expected[i][1]);
        EXPECT_FLOAT_EQ(city[i].u, expected[i][2]);
        EXPECT_FLOAT_EQ(city[i].v, expected[i][3]);
        EXPECT_EQ(city[i].z, 1.0f);
        EXPECT_EQ(city[i].rhw, 1.0f);
    }
    // Past the far corner it is pulled back inside; larger than the
    // mini-map, the origin wins.
    ASSERT_TRUE(miniMap->addQuad("army", false, Vector3(1000, 1000, 0), 16, 16, 4));
    EXPECT_FLOAT_EQ(miniMap->getLayerVertices(4)[0].x, 100.0f + 256.0f - 16.0f);
    EXPECT_FLOAT_EQ(miniMap->getLayerVertices(4)[0].y, 50.0f + 256.0f - 16.0f);
    ASSERT_TRUE(miniMap->addQuad("army", false, Vector3(1000, 1000, 0), 300, 300, 4));
    EXPECT_FLOAT_EQ(miniMap->getLayerVertices(4)[6].x, 100.0f);
    EXPECT_FLOAT_EQ(miniMap->getLayerVertices(4)[6].y, 50.0f);

    // Refused: another texture, no name, no such material, no such layer.
    for (const auto& [name, layer] : { std::pair { "flag", 0 }, std::pair { "", 0 }, std::pair { "ghost", 0 },
             std::pair { "city", 5 }, std::pair { "city", -1 } }) {
        EXPECT_FALSE(miniMap->addQuad(name, false, Vector3(), 8, 8, layer)) << name << " " << layer;
    }
    EXPECT_EQ(miniMap->getVertexCount(), 18u);
    EXPECT_EQ(miniMap->getQuadTexture()->getName(), "Symbols.bmp");
}

TEST_F(MiniMap, VertexBufferIsFilledOnDrawAndReleasedWithTheLastQuad)
{
    const size_t before = liveBuffers();
    // Nothing to draw: no buffer, no draw.
    miniMap->Render_cam(scene->getCamera());
    EXPECT_TRUE(control->draws().empty());

    ASSERT_TRUE(miniMap->addQuad("city", false, Vector3(0, 0, 0), 8, 8, 1));
    ASSERT_TRUE(miniMap->addQuad("army", false, Vector3(10, 0, 0), 8, 8, 3));
    sceneDrawCounters() = SceneDrawCounters {};
    DWORD fvf = D3DFVF_XYZ;
    device.device()->SetFVF(fvf);
    miniMap->Render_cam(scene->getCamera());
    EXPECT_FALSE(miniMap->isDirty());
    EXPECT_EQ(miniMap->getBufferCapacity(), 12u);
    ASSERT_EQ(control->draws().size(), 1u);
    EXPECT_EQ(control->draws()[0].type, D3DPT_TRIANGLELIST);
    EXPECT_EQ(control->draws()[0].primitiveCount, 4u);
    EXPECT_EQ(control->draws()[0].fvf, CBaseMiniMap::kVertexFVF);
    EXPECT_EQ(control->draws()[0].texture0, miniMap->getQuadTexture()->getTexture());
    EXPECT_EQ(sceneDrawCounters().fromBuffers, 1);
    const size_t withBuffer = liveBuffers();
    EXPECT_GT(withBuffer, before);
    device.device()->GetFVF(&fvf);
    EXPECT_EQ(fvf, static_cast<DWORD>(D3DFVF_XYZ));

    // The layers sit back to back: layer 1's quad, then layer 3's.
    void* data = nullptr;
    ASSERT_EQ(miniMap->getVertexBuffer()->Lock(0, 0, &data, D3DLOCK_READONLY), D3D_OK);
    const auto* vertices = static_cast<const MiniMapVertex*>(data);
    EXPECT_FLOAT_EQ(vertices[0].x, 0.0f);
    EXPECT_FLOAT_EQ(vertices[6].x, 10.0f);
    miniMap->getVertexBuffer()->Unlock();

    // A larger count makes a larger buffer; the old one goes (once the
    // frame's end unbinds it from the device).
    device.device()->SetStreamSource(0, nullptr, 0, 0);
    ASSERT_TRUE(miniMap->addQuad("army", false, Vector3(20, 0, 0), 8, 8, 3));
    miniMap->updateVertexBuffer();
    EXPECT_EQ(miniMap->getBufferCapacity(), 18u);
    EXPECT_EQ(liveBuffers(), withBuffer);

    EXPECT_EQ(miniMap->clearLayer(3), 0);
    EXPECT_NE(miniMap->getVertexBuffer(), nullptr);
    miniMap->clearLayer(1);
    EXPECT_EQ(miniMap->getVertexBuffer(), nullptr);
    EXPECT_EQ(liveBuffers(), withBuffer - 1);
    control->clearDraws();
    miniMap->Render_cam(scene->getCamera());
    EXPECT_TRUE(control->draws().empty());
}

TEST_F(MiniMap, DeviceResetMakesTheBufferAgainAndTheNextDrawRefillsIt)
{
    ASSERT_TRUE(miniMap->addQuad("city", false, Vector3(0, 0, 0), 8, 8, 0));
    miniMap->updateVertexBuffer();
    const uint32_t capacity = miniMap->getBufferCapacity();
    EXPECT_EQ(miniMap->onLostDevice(), S_OK);
    EXPECT_EQ(miniMap->getVertexBuffer(), nullptr);
    EXPECT_EQ(miniMap->getBufferCapacity(), capacity);
    EXPECT_EQ(miniMap->onResetDevice(device.device()), S_OK);
    ASSERT_NE(miniMap->getVertexBuffer(), nullptr);
    EXPECT_TRUE(miniMap->isDirty());
    miniMap->Render_cam(nullptr);
    EXPECT_FALSE(miniMap->isDirty());

    // Without quads a reset makes nothing.
    miniMap->clearLayer(0);
    miniMap->onLostDevice();
    EXPECT_EQ(miniMap->onResetDevice(device.device()), S_OK);
    EXPECT_EQ(miniMap->getVertexBuffer(), nullptr);
}

TEST_F(MiniMap, ViewFrameOutlinesTheGroundTheCameraSees)
{
    CPolyLineScreenRenderObject* frame = miniMap->getViewFrame();
    ASSERT_NE(frame, nullptr);
    const std::vector<Scene::Renderable*>& layer = scene->getLayer(CBaseMiniMap::kViewFrameLayer);
    EXPECT_NE(std::find(layer.begin(), layer.end(), frame), layer.end());
    EXPECT_EQ(frame->getUserPointer(), miniMap);
    EXPECT_EQ(frame->lineColour, 0xFF0000FFu);
    EXPECT_TRUE(frame->colourRefresh);

    miniMap->setScreenPosition(Vector3(40, 30, 0));
    ASSERT_EQ(frame->getPointCount(), 4u);
    // The camera looks north over the map's middle: the far edge of what it
    // sees is wider than the near one, and both lie on the mini-map.
    const std::vector<PolyLineScreenVertex>& v = frame->getScreenLineVertices();
    const float farWidth = v[2].x - v[1].x;
    const float nearWidth = v[3].x - v[4].x;
    EXPECT_GT(farWidth, nearWidth);
    EXPECT_GT(nearWidth, 0.0f);
    EXPECT_LT(v[1].y, v[4].y);
    for (size_t i = 1; i <= 4; ++i) {
        EXPECT_TRUE(miniMap->containsPoint(v[i].x - 40.0f, v[i].y - 30.0f)) << i;
    }
    // The point the camera looks at lies between the far and near edges.
    Vector3 centre(1024, 0, -400);
    miniMap->worldToScreen(centre);
    EXPECT_GT(centre.y, v[1].y);
    EXPECT_LT(centre.y, v[4].y);

    // Looking at the sky, no corner meets the ground: the old frame stays.
    scene->getCamera()->setLookAt(Vector3(1024, 300, -700), Vector3(1024, 600, -400), Vector3(0, 1, 0));
    EXPECT_TRUE(miniMap->updateViewFrame(frame, scene->getCamera()));
    EXPECT_EQ(frame->getScreenLineVertices()[1].x, v[1].x);
    // A frame without its mini-map, or none at all, is refused.
    CPolyLineScreenRenderObject stray(scene.get());
    EXPECT_FALSE(miniMap->updateViewFrame(&stray, scene->getCamera()));
    EXPECT_FALSE(miniMap->updateViewFrame(nullptr, scene->getCamera()));

    miniMap->hide();
    EXPECT_FALSE(frame->isEnabled());
    miniMap->show();
    EXPECT_TRUE(frame->isEnabled());
}
