// The frame of a scene on the null back end: what is drawn into which
// target in which order (shadow map, layers, post-processing, GUI layers,
// cursor), the glow chain's copies, the statistics, the frame's hooks, and
// the render targets across a device reset.
#include "foundation/cvars/CVarCatalogue.h"
#include "foundation/log/Log.h"
#include "platform/d3d9/D3D9Backend.h"
#include "render/camera/CGameCamera.h"
#include "render/device/CD3DDevice.h"
#include "render/drawqueue/RenderStats.h"
#include "render/fx/EffectManager.h"
#include "render/objects/CObjFileRenderObject.h"
#include "render/octree/LOctree.h"
#include "render/state/CStateMgr.h"
#include "render/texture/CTexture.h"

#include "support/FrameDemoScene.h"
#include "support/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using d3d9::Call;
using testing_support::kSceneHeight;
using testing_support::kSceneWidth;
using testing_support::SquareObject;

namespace {

// What the frame's hooks and objects did, in order.
std::vector<std::string>& events()
{
    static std::vector<std::string> list;
    return list;
}

void recordGui(CSceneManager*, bool cursor)
{
    events().push_back(cursor ? "cursor" : "gui");
}

void recordDebugGeometry()
{
    events().push_back("debug geometry");
}

// A square that notes when it is drawn, and casts a shadow through its
// scene's "ShadowMap" effect.
class NotedSquare : public SquareObject {
public:
    NotedSquare(CSceneManager* scene, const std::string& name, const Vector3& position)
        : SquareObject(scene, position, 1.0f, 0xFFFFFFFF)
        , m_name(name)
    {
    }
    void Render_cam(CBaseCamera* camera) override
    {
        SquareObject::Render_cam(camera);
        events().push_back(m_name);
    }
    void Render(Effect* effect) override
    {
        events().push_back(m_name + " shadow");
        lastEffect = effect;
    }
    void useShadowEffect(Effect* effect) { m_shadowEffect = effect; }
    Effect* lastEffect = nullptr;

private:
    std::string m_name;
};

class SceneFrame : public ::testing::Test {
protected:
    SceneFrame()
        : device(kSceneWidth, kSceneHeight)
    {
    }

    void SetUp() override
    {
        ASSERT_NE(device.device(), nullptr);
        control = d3d9::control(device.device());
        scene = std::make_unique<CSceneManager>(device.device());
        CGameCamera* camera = scene->createCamera("test");
        camera->setAspect(1.6f);
        camera->setFov(1.0471976f);
        camera->setNearFar(1.0f, 100.0f);
        camera->setLookAt(Vector3(0, 0, -20), Vector3(0, 0, 0), Vector3(0, 1, 0));
        events().clear();
        setRepaintWindowsHook(recordGui);
        setDebugGeometryHook(recordDebugGeometry);
    }

    void TearDown() override
    {
        setRepaintWindowsHook(nullptr);
        setDebugGeometryHook(nullptr);
        scene.reset();
    }

    void frame()
    {
        scene->beginRender(true);
        scene->renderScene();
        scene->endRender();
    }

    NotedSquare* add(int32_t layer, const std::string& name, const Vector3& position = Vector3())
    {
        auto* square = new NotedSquare(scene.get(), name, position);
        scene->addRenderable(layer, square);
        return square;
    }

    // The top-level surface of a registered texture (compare only).
    static IDirect3DSurface9* surfaceOf(const char* name)
    {
        SharedPtr<CTexture> texture = CTextureContainer::getInstance()->GetTexture(name, D3DFMT_UNKNOWN);
        IDirect3DSurface9* surface = nullptr;
        if (texture && texture->getTexture2D() != nullptr) {
            texture->getTexture2D()->GetSurfaceLevel(0, &surface);
            surface->Release();
        }
        return surface;
    }

    // The draws of full-screen quads, as the targets they went into.
    std::vector<IDirect3DSurface9*> quadTargets() const
    {
        std::vector<IDirect3DSurface9*> targets;
        for (const d3d9::DrawRecord& draw : control->draws()) {
            if (draw.type == D3DPT_TRIANGLEFAN && draw.primitiveCount == 2
                && draw.fvf == (D3DFVF_XYZ | D3DFVF_TEX1)) {
                targets.push_back(draw.renderTarget0);
            }
        }
        return targets;
    }

    testing_support::GameFolder folder;
    testing_support::SceneDevice device;
    d3d9::DeviceControl* control = nullptr;
    std::unique_ptr<CSceneManager> scene;
};

} // namespace

TEST_F(SceneFrame, LayersPostProcessingGuiAndCursorInOrder)
{
    add(16, "layer 16");
    add(14, "layer 14");
    add(0, "layer 0");
    add(19, "layer 19");
    add(7, "layer 7");
    ASSERT_TRUE(scene->setPostProcessTechnique("FadeOut"));
    scene->setFadeOutValue(0.25f);
    frame();
    // The GUI windows come first for the fade (they fade with the frame),
    // then again with layer 16 after post-processing.
    EXPECT_EQ(events(),
        (std::vector<std::string> { "layer 0", "layer 7", "layer 14", "gui", "gui", "layer 16", "layer 19",
            "debug geometry", "cursor" }));
    EXPECT_EQ(quadTargets(), (std::vector<IDirect3DSurface9*> { mainColorSurface }));
    float fade = 0.0f;
    ID3DXEffect* common = scene->getCommonEffect()->getD3DEffect();
    common->GetFloat(common->GetParameterByName(nullptr, "gFadeOutValue"), &fade);
    EXPECT_FLOAT_EQ(fade, 0.25f);

    // Without the GUI and the cursor only the scene's layers are drawn.
    events().clear();
    scene->drawGui = false;
    scene->drawCursor = false;
    frame();
    EXPECT_EQ(
        events(), (std::vector<std::string> { "layer 0", "layer 7", "layer 14", "gui", "debug geometry" }));
}

TEST_F(SceneFrame, GlowChainDrawsIntoTheTemporaryTargetThenTheFrame)
{
    add(3, "object");
    struct Case {
        const char* technique;
        std::vector<const char*> targets; // "TempRT" or "main"
        uint64_t copies; // StretchRect
    };
    const Case cases[] = {
        // Down-sample, three passes each copied into "GlowRT", the frame into "fsRT0".
        { "AddGlow", { "TempRT", "TempRT", "TempRT", "main" }, 5 },
        { "AddGlow2", { "TempRT", "TempRT", "TempRT", "main" }, 5 },
        { "ToneMap", { "TempRT", "TempRT", "TempRT", "main" }, 5 },
        // No glow; the frame copied for the final pass.
        { "FogOfWarWithBump", { "main" }, 1 },
        { "FadeOut", { "main" }, 1 },
        // The final pass reads what the models left in "fsRT0".
        { "Summa", { "main" }, 0 },
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(scene->setPostProcessTechnique(c.technique));
        control->clearDraws();
        control->resetCallCounts();
        frame();
        std::vector<IDirect3DSurface9*> expected;
        for (const char* target : c.targets) {
            expected.push_back(std::string(target) == "main" ? mainColorSurface : surfaceOf(target));
        }
        EXPECT_EQ(quadTargets(), expected) << c.technique;
        EXPECT_EQ(control->callCount(Call::StretchRect), c.copies) << c.technique;
        // The chain leaves the chosen technique selected.
        EXPECT_EQ(scene->getCommonEffect()->getD3DEffect()->GetCurrentTechnique(),
            scene->getCommonEffect()->getD3DEffect()->GetTechniqueByName(c.technique));
        EXPECT_EQ(sceneDrawCounters().fromMemory, static_cast<int32_t>(c.targets.size())) << c.technique;
    }

    // Not allowed, or in wireframe: no post-processing at all.
    scene->postProcessAllowed = false;
    control->clearDraws();
    frame();
    EXPECT_TRUE(quadTargets().empty());
    scene->postProcessAllowed = true;
    wireframeMode = 1;
    control->clearDraws();
    frame();
    wireframeMode = 0;
    EXPECT_FALSE(scene->postProcessActive);
    EXPECT_TRUE(quadTargets().empty());
}

TEST_F(SceneFrame, ShadowPassDrawsTheCastersOfLayers0To14IntoTheShadowMap)
{
    NotedSquare* near = add(2, "near");
    near->castsShadow = true;
    NotedSquare* gui = add(15, "gui caster");
    gui->castsShadow = true;
    NotedSquare* plain = add(4, "plain");
    D3DLIGHT9 sun {};
    sun.Direction = D3DVECTOR { 0.0f, -0.7071f, 0.7071f };
    scene->addLight(sun);

    // Shadows off: the shadow target is still cleared to white, nothing drawn into it.
    control->resetCallCounts();
    frame();
    EXPECT_EQ(events().front(), "near");
    // The frame's targets and the shadow map; no glow, no "TempRT".
    EXPECT_EQ(control->callCount(Call::Clear), 2u);

    scene->shadowsEnabled = true;
    events().clear();
    frame();
    ASSERT_EQ(scene->getShadowList(), (std::vector<Scene::Renderable*> { near }));
    // The caster's shadow is drawn before layer 0..14's objects, through the shadow effect.
    EXPECT_EQ(events().front(), "near shadow");
    EXPECT_EQ(near->lastEffect, near->getShadowEffect());
    EXPECT_NE(near->getShadowEffect(), nullptr);
    EXPECT_EQ(near->getShadowEffect()->getName(), "ShadowMap");
    EXPECT_EQ(plain->lastEffect, nullptr);
    EXPECT_EQ(gui->lastEffect, nullptr);
    // Back in the main targets afterwards.
    IDirect3DSurface9* target = nullptr;
    device.device()->GetRenderTarget(0, &target);
    EXPECT_EQ(target, mainColorSurface);
    target->Release();
}

TEST_F(SceneFrame, ShadowEffectsBeginOncePerRunOfCasters)
{
    // Three casters over two shadow effects and one without: each effect is
    // begun once, the one without draws nothing.
    std::vector<NotedSquare*> casters;
    for (const char* name : { "a", "b", "c", "d" }) {
        NotedSquare* caster = add(1, name);
        caster->castsShadow = true;
        casters.push_back(caster);
    }
    scene->shadowsEnabled = true;
    scene->findVisibleObjects(scene->getCamera());
    ASSERT_EQ(scene->getShadowList().size(), 4u);
    casters[1]->useShadowEffect(scene->getEffectManager()->getEffect("Default"));
    casters[3]->useShadowEffect(nullptr);
    control->resetCallCounts();
    events().clear();
    scene->renderShadows();
    EXPECT_EQ(events().size(), 3u);
    for (const auto* caster : { casters[0], casters[1], casters[2] }) {
        EXPECT_EQ(caster->lastEffect, caster->getShadowEffect());
    }
    EXPECT_EQ(casters[3]->lastEffect, nullptr);
}

TEST_F(SceneFrame, PendingVisibilityUpdatesRunOnceAtTheNextBegin)
{
    struct Counting : Scene::LOctree {
        using Scene::LOctree::LOctree;
        void update(Scene::Visible* entry) override { updated.push_back(entry); }
        std::vector<Scene::Visible*> updated;
    };
    struct Moved : NotedSquare {
        using NotedSquare::NotedSquare;
        void updateWorldMatrix() override { ++updates; }
        int updates = 0;
    };
    struct Scene2 : CSceneManager {
        using CSceneManager::CSceneManager;
        void useManager(std::unique_ptr<Scene::VisibiltyMgr> m) { m_visibilityManager = std::move(m); }
    };
    auto* counted = new Scene2(device.device());
    std::unique_ptr<CSceneManager> owner(counted);
    counted->createCamera("c");
    auto manager = std::make_unique<Counting>(BoxRanges {}, 1);
    Counting* tree = manager.get();
    counted->useManager(std::move(manager));
    auto* moved = new Moved(counted, "moved", Vector3());
    counted->addRenderable(3, moved);
    counted->queueVisibilityUpdate(moved);
    counted->queueVisibilityUpdate(moved);
    EXPECT_EQ(counted->pendingVisibilityUpdates(), 1u);
    counted->beginRender(false);
    EXPECT_EQ(moved->updates, 1);
    EXPECT_EQ(tree->updated, (std::vector<Scene::Visible*> { moved }));
    EXPECT_EQ(counted->pendingVisibilityUpdates(), 0u);
    // A renderable that goes leaves the list.
    counted->queueVisibilityUpdate(moved);
    counted->removeRenderable(moved, true);
    EXPECT_EQ(counted->pendingVisibilityUpdates(), 0u);
    counted->beginRender(false);
    EXPECT_EQ(tree->updated.size(), 1u);
}

TEST_F(SceneFrame, StatisticsRestartWithEachFrame)
{
    add(3, "square");
    frame();
    EXPECT_GT(sceneDrawCounters().fromMemory, 0);
    scene->trianglesThisFrame = 77;
    sceneDrawCounters().fromBuffers = 5;
    scene->beginRender(true);
    EXPECT_EQ(scene->trianglesThisFrame, 0);
    EXPECT_EQ(sceneDrawCounters().fromBuffers, 0);
    EXPECT_EQ(sceneDrawCounters().fromMemory, 0);
}

TEST_F(SceneFrame, OneFrameAllocationDumpAndDebugReport)
{
    static int reports = 0;
    reports = 0;
    setDebugInfoHook([] { ++reports; });
    cv_i_allocFrameDump->setBool(true);
    scene->renderDebugInfo();
    EXPECT_TRUE(cv_i_allocFrameDump->boolValue());
    scene->renderDebugInfo();
    EXPECT_FALSE(cv_i_allocFrameDump->boolValue());
    scene->renderDebugInfo();
    EXPECT_FALSE(cv_i_allocFrameDump->boolValue());
    // Asked again: again one whole frame.
    cv_i_allocFrameDump->setBool(true);
    scene->renderDebugInfo();
    EXPECT_TRUE(cv_i_allocFrameDump->boolValue());
    scene->renderDebugInfo();
    EXPECT_FALSE(cv_i_allocFrameDump->boolValue());
    EXPECT_EQ(reports, 5);
    setDebugInfoHook(nullptr);
}

TEST_F(SceneFrame, TargetsAreMadeAgainAtTheNewSizeAfterAReset)
{
    frame();
    EXPECT_EQ(scene->onLostDevice(), S_OK);
    EXPECT_EQ(scene->heldRenderTargetCount(), 0u);
    // The depth texture stays with the scene.
    ASSERT_TRUE(scene->getShadowDepthTexture());
    loseRenderResources();
    CStateMgr::detach();
    D3DPRESENT_PARAMETERS params {};
    params.BackBufferWidth = 640;
    params.BackBufferHeight = 480;
    params.BackBufferFormat = D3DFMT_X8R8G8B8;
    params.EnableAutoDepthStencil = TRUE;
    params.AutoDepthStencilFormat = D3DFMT_D24S8;
    params.Windowed = TRUE;
    {
        QCC::LogCapture log;
        ASSERT_EQ(device.device()->Reset(&params), D3D_OK) << (log.count() > 0 ? log.records()[0].text : "");
    }
    resetRenderResources();
    CStateMgr::resetCache(device.device());
    EXPECT_EQ(scene->onResetDevice(device.device()), S_OK);
    CTextureContainer::getInstance()->onResetDevice();

    auto size = [](const char* name) {
        SharedPtr<CTexture> texture = CTextureContainer::getInstance()->GetTexture(name, D3DFMT_UNKNOWN);
        return texture ? std::make_pair(texture->getWidth(), texture->getHeight()) : std::make_pair(0, 0);
    };
    EXPECT_EQ(size("fsRT0"), std::make_pair(640, 480));
    EXPECT_EQ(size("ParticleRT"), std::make_pair(640, 480));
    EXPECT_EQ(size("TempRT"), std::make_pair(512, 512));
    EXPECT_EQ(size("GlowRT"), std::make_pair(512, 512));
    EXPECT_EQ(size("ShadowMapRT"), std::make_pair(1024, 1024));
    EXPECT_TRUE(scene->getShadowDepthTexture()->isLoaded());
    EXPECT_FLOAT_EQ(scene->getScreenQuad()[0].x, -1.0f - 1.0f / 640.0f);
    EXPECT_FLOAT_EQ(scene->getScreenQuad()[0].y, 1.0f - 1.0f / 480.0f);
    frame();
    EXPECT_FALSE(scene->deviceLost);
}

TEST_F(SceneFrame, DemoSceneDrawsEveryPart)
{
    QCC::LogCapture log;
    testing_support::FrameDemo demo(device.device(), kSceneWidth, kSceneHeight);
    control->clearDraws();
    demo.drawFrame();
    // The parts' missing second textures are only warned of.
    for (const QCC::LogRecord& record : log.records()) {
        EXPECT_NE(record.level, "ERROR") << record.text;
    }
    // Ground, crate and lamp through their effect (three parts each for
    // the boxes), the two casters into the shadow map, the path's lines,
    // the mini-map's quads and frame, and the post-processing passes.
    int meshDraws = 0;
    int shadowDraws = 0;
    IDirect3DSurface9* shadowTarget = surfaceOf("ShadowMapRT");
    for (const d3d9::DrawRecord& draw : control->draws()) {
        if (draw.call == Call::DrawIndexedPrimitive) {
            ++(draw.renderTarget0 == shadowTarget ? shadowDraws : meshDraws);
        }
    }
    EXPECT_EQ(meshDraws, 1 + 3 + 3);
    EXPECT_EQ(shadowDraws, 3 + 3);
    EXPECT_EQ(sceneDrawCounters().fromBuffers, 1);
    // Two path lines, the frame's outline, four glow-chain quads.
    EXPECT_EQ(sceneDrawCounters().fromMemory, 1 + 1 + 4);
}
