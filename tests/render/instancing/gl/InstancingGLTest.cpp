// The GL back end under a virtual display: a field of a hundred crates drawn
// by the shared instanced renderer in three calls, and the game's own
// models (house, field gun, crate) placed as model instances, found in the
// octree and drawn through the draw queue.
#include "foundation/log/Log.h"
#include "platform/d3d9/D3D9Backend.h"
#include "render/camera/CGameCamera.h"
#include "render/drawqueue/DrawQueue.h"
#include "render/effects/EffectParams.h"
#include "render/fx/EffectManager.h"
#include "render/instancing/InstanceRenderObject.h"
#include "render/model/ModelInst.h"
#include "render/octree/LOctree.h"
#include "render/scene/CSceneManager.h"
#include "render/texture/CTexture.h"

#include "support/MeshFileWriter.h"
#include "support/ModelTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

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
constexpr uint32_t kKhaki = 0xB0A070;

// The renderer as a scene draws it when it owns it in a layer of its own.
class FieldRenderer : public InstanceRenderObject {
public:
    explicit FieldRenderer(CSceneManager* scene)
        : InstanceRenderObject("", scene, "")
    {
    }
    bool isVisible(const CBaseCamera*) override { return true; }
};

class InstancingGL : public ::testing::Test {
protected:
    static void SetUpTestSuite() { xvfb = std::make_unique<VirtualDisplay>(); }
    static void TearDownTestSuite() { xvfb.reset(); }

    void SetUp() override
    {
        if (!useGLBackendOn(*xvfb)) {
            GTEST_SKIP() << "Xvfb could not be started; the GL back end needs a display";
        }
        gl = std::make_unique<GLRenderDevice>("instancing", kSize, kSize);
        ASSERT_NE(gl->device, nullptr);
        ASSERT_EQ(d3d9::control(gl->device)->backend(), d3d9::BackendKind::GL);
        models = std::make_unique<ModelScene>(gl->direct3D, gl->device, gl->window);
    }
    void TearDown() override
    {
        models.reset();
        gl.reset();
    }

    uint32_t pixelAt(const CBaseCamera& camera, const Vector3& point)
    {
        const Vector3 ndc = camera.projectPoint(point);
        const int x = static_cast<int>((ndc.x + 1.0f) * 0.5f * kSize);
        const int y = static_cast<int>((1.0f - ndc.y) * 0.5f * kSize);
        return backBufferPixel(gl->device, x, y);
    }

    static std::unique_ptr<VirtualDisplay> xvfb;
    std::unique_ptr<GLRenderDevice> gl;
    std::unique_ptr<ModelScene> models;
};

std::unique_ptr<VirtualDisplay> InstancingGL::xvfb;

void setGlobal(int32_t id, const float* values, int32_t count)
{
    globalEffectParam(id)->setFloats(values, count);
}

} // namespace

TEST_F(InstancingGL, AFieldOfCratesDrawsInThreeCalls)
{
    const float origin[3] = { 0, 0, 0 };
    models->writeFile("crate.bin", meshFileBytes(boxMesh(0.4f, origin, 0xFFFFFFFFu)));
    SharedPtr<Mesh> crate = models->meshes->getMesh("crate.obj", 1.0f);
    ASSERT_TRUE(crate);
    SharedPtr<CTexture> khaki(new CTexture("khaki", 4, 4, 1, D3DFMT_A8R8G8B8, 0, D3DPOOL_MANAGED));
    khaki->load(nullptr, 0);
    ASSERT_TRUE(fillSolid(khaki->getTexture2D(), 0xFF000000u | kKhaki));

    CSceneManager scene(gl->device);
    CGameCamera* camera = scene.createCamera("field");
    camera->setAspect(1.0f);
    camera->setFov(1.0471976f);
    camera->setNearFar(1.0f, 100.0f);
    camera->setLookAt(Vector3(0, 14, -0.01f), Vector3(0, 0, 0), Vector3(0, 1, 0));
    // The sun straight down: the tops show the texture's colour (half ambient, half diffuse).
    D3DLIGHT9 sun {};
    sun.Type = D3DLIGHT_DIRECTIONAL;
    sun.Direction = D3DVECTOR { 0, -1, 0 };
    sun.Diffuse = D3DCOLORVALUE { 0.5f, 0.5f, 0.5f, 1 };
    sun.Ambient = D3DCOLORVALUE { 0.5f, 0.5f, 0.5f, 1 };
    scene.addLight(sun);
    auto* field = new FieldRenderer(&scene);
    ASSERT_EQ(field->getEffect()->getName(), "OFSIRenderObject");
    scene.addRenderable(6, field);
    // The frame as drawn: the post-processing's relief would tint the gaps.
    scene.postProcessAllowed = false;

    scene.beginRender(true);
    for (int row = 0; row < 10; ++row) {
        for (int column = 0; column < 10; ++column) {
            D3DXMATRIX world;
            D3DXMatrixTranslation(&world, -4.5f + column, 0, -4.5f + row);
            ASSERT_TRUE(field->addInstance(khaki, world, crate));
        }
    }
    d3d9::control(gl->device)->clearDraws();
    scene.renderScene();
    int instancedDraws = 0;
    for (const d3d9::DrawRecord& draw : d3d9::control(gl->device)->draws()) {
        instancedDraws += draw.call == d3d9::Call::DrawIndexedPrimitive ? 1 : 0;
    }
    saveScreenshot(gl->device, "instanced_field");
    EXPECT_EQ(instancedDraws, 3);
    for (const auto& [column, row] :
        { std::pair { 0, 0 }, std::pair { 9, 0 }, std::pair { 4, 5 }, std::pair { 9, 9 } }) {
        SCOPED_TRACE(testing::Message() << column << ", " << row);
        EXPECT_PRED3(nearColour, pixelAt(*camera, Vector3(-4.5f + column, 0.4f, -4.5f + row)), kKhaki, 12);
    }
    // Between the crates the ground is empty.
    EXPECT_EQ(pixelAt(*camera, Vector3(-4.0f, 0.0f, 0.0f)), 0u);
    EXPECT_EQ(pixelAt(*camera, Vector3(0.0f, 0.0f, -4.0f)), 0u);
    scene.endRender();
}

TEST_F(InstancingGL, TheGamesModelsDrawThroughTheQueues)
{
    QCC::LogCapture log;
    ASSERT_TRUE(models->vfs.mount(KELMO_DATA_DIR "/Models", "filesystem"));
    Scene::LOctree octree(BoxRanges { -64, 64, -8, 64, -64, 64 }, 6);
    const std::pair<const char*, Vector3> placed[] = { { "house.lm", Vector3(-5, 0, 2) },
        { "fieldgun.lm", Vector3(1.5f, 0, 0) }, { "crate.lm", Vector3(4.5f, 0, -1) } };
    std::vector<std::unique_ptr<Scene::ModelInst>> instances;
    for (const auto& [name, at] : placed) {
        instances.push_back(std::make_unique<Scene::ModelInst>());
        ASSERT_TRUE(instances.back()->setModel(name));
        instances.back()->renderPosition = at;
        instances.back()->updateWorldMatrix();
        octree.insert(instances.back().get());
    }
    CGameCamera camera;
    camera.setAspect(1.0f);
    camera.setFov(1.0471976f);
    camera.setNearFar(1.0f, 100.0f);
    camera.updateProjection();
    camera.setLookAt(Vector3(0, 6, -14), Vector3(0, 1.5f, 0), Vector3(0, 1, 0));
    // Column by column, as the scene sets it.
    const Matrix4 viewProjection = camera.getViewProjection().transpose();
    setGlobal(ParamViewProj, viewProjection.m[0], 16);
    const float light[4] = { 0.3f, -0.8f, 0.5f, 0 };
    const float ambient[4] = { 0.45f, 0.45f, 0.45f, 1 };
    const float diffuse[4] = { 0.6f, 0.6f, 0.6f, 1 };
    setGlobal(ParamLightDir, light, 4);
    setGlobal(ParamAmbient, ambient, 4);
    setGlobal(ParamDiffuse, diffuse, 4);

    IDirect3DDevice9* device = gl->device;
    device->BeginScene();
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF203040u, 1.0f, 0);
    Scene::ModelInst::findVisible(&camera, &octree);
    EXPECT_EQ(Scene::ModelInst::queueCount(7), 6);
    Scene::ModelInst::collectQueue(7, Scene::ModelInst::NearestFirst);
    flushDrawQueue(TechniqueOpaque, true);
    device->EndScene();
    saveScreenshot(device, "models");
    const uint32_t sky = 0x203040;
    for (const auto& [name, at] : placed) {
        SCOPED_TRACE(name);
        const uint32_t pixel = pixelAt(camera, at + Vector3(0, 0.4f, 0));
        EXPECT_FALSE(nearColour(pixel, sky, 6)) << std::hex << pixel;
        EXPECT_NE(pixel, 0u);
    }
    // Above the roofs the sky stays.
    EXPECT_PRED3(nearColour, pixelAt(camera, Vector3(0, 9, 10)), sky, 2);
    EXPECT_EQ(log.count(), 0u) << (log.count() > 0 ? log.records()[0].text : "");
}
