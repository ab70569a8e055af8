// What a scene hands its shaders: the common effect's frame values, the
// effect collections' global parameters, local lights, the map-edge fade,
// fog, and the sun's shadow camera fitted to the ground in view.
#include "foundation/cvars/CVarCatalogue.h"
#include "foundation/math/CRandom.h"
#include "render/RenderMath.h"
#include "render/camera/CGameCamera.h"
#include "render/effects/EffectParams.h"
#include "render/fx/EffectManager.h"
#include "render/scene/CSceneManager.h"
#include "render/state/CStateMgr.h"
#include "render/texture/CTexture.h"

#include "support/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <vector>

using testing_support::kSceneHeight;
using testing_support::kSceneWidth;
namespace {

// Fixture for shader-parameter checks. Each test gets a fresh scene on a device of the shared
// scene size. Members are built in declaration order: the game folder exists before the device,
// and the device before the scene. Tests that install a terrain hook point it at function-local
// static data, and TearDown clears the hook so that data is not seen by the next test.
class ShaderParams : public ::testing::Test {
protected:
    // The device is sized in the initializer list, so it already exists when SetUp checks it and
    // hands it to the scene.
    ShaderParams()
        : device(kSceneWidth, kSceneHeight)
    {
    }

    // An ASSERT here ends the test before the body runs, so no test body sees a missing device or
    // common effect.
    void SetUp() override
    {
        ASSERT_NE(device.device(), nullptr);
        scene = std::make_unique<CSceneManager>(device.device());
        // The common effect is borrowed from the scene. It must not be read after scene is reset,
        // because it goes with the scene.
        common = scene->getCommonEffect();
        ASSERT_NE(common, nullptr);
    }

    void TearDown() override
    {
        // The scene is destroyed before the hook is cleared. If a scene reads the terrain hook
        // while it is torn down, it still finds the data the test set.
        scene.reset();
        setSceneTerrainHook(nullptr);
    }

    // Builds the camera every test uses: 1.6 aspect, a vertical field of π/3 radians, and near and
    // far planes at 1 and 100. The far distance of 100 is what the map-edge fade test uses for its
    // far point.
    CGameCamera* makeCamera(const Vector3& eye, const Vector3& target)
    {
        CGameCamera* camera = scene->createCamera("test");
        camera->setAspect(1.6f);
        camera->setFov(1.0471976f);
        camera->setNearFar(1.0f, 100.0f);
        camera->setLookAt(eye, target, Vector3(0, 1, 0));
        return camera;
    }

    // The direction is normalised, so tests can compare dot products with the light's stored
    // direction to 1. The position sits 100 units back along the reversed direction. Each colour
    // channel has its own value so a test can tell which channel went where. For example, the
    // ambient (0.3, 0.2, 0.1) times the multiplier (2, 1, 0.5) gives the global (0.6, 0.2, 0.05).
    CLight* addSun(const Vector3& direction)
    {
        D3DLIGHT9 sun {};
        sun.Type = D3DLIGHT_DIRECTIONAL;
        const Vector3 d = direction.normalisedCopy();
        sun.Direction = D3DVECTOR { d.x, d.y, d.z };
        sun.Position = D3DVECTOR { -d.x * 100, -d.y * 100, -d.z * 100 };
        sun.Diffuse = D3DCOLORVALUE { 0.8f, 0.7f, 0.6f, 0.5f };
        sun.Ambient = D3DCOLORVALUE { 0.3f, 0.2f, 0.1f, 0.9f };
        return scene->getLight(scene->addLight(sun));
    }

    // Point light with a grey diffuse of the given strength and a red-only ambient of half that
    // strength. A light of strength 0.12 therefore has ambient x 0.06, which is what the "vLights"
    // check reads. Returns the scene's light id, not the light itself.
    int32_t addLocalLight(const Vector3& position, float strength)
    {
        D3DLIGHT9 light {};
        light.Type = D3DLIGHT_POINT;
        light.Position = D3DVECTOR { position.x, position.y, position.z };
        light.Diffuse = D3DCOLORVALUE { strength, strength, strength, 1.0f };
        light.Ambient = D3DCOLORVALUE { strength * 0.5f, 0.0f, 0.0f, 1.0f };
        return scene->addLight(light);
    }

    // Reads back whatever value the scene last put into the common effect for this semantic. The
    // vector starts zeroed.
    D3DXVECTOR4 commonVector(EffectSemantic semantic)
    {
        D3DXVECTOR4 v {};
        common->getD3DEffect()->GetVector(common->handle(semantic), &v);
        return v;
    }

    D3DXMATRIX commonMatrix(EffectSemantic semantic)
    {
        D3DXMATRIX m {};
        common->getD3DEffect()->GetMatrix(common->handle(semantic), &m);
        return m;
    }

    // Copies the first count floats of a global parameter. The caller must not ask for more floats
    // than the parameter holds.
    static std::vector<float> global(int32_t id, int count)
    {
        const float* floats = globalEffectParam(id)->floats();
        return std::vector<float>(floats, floats + count);
    }

    testing_support::GameFolder folder;
    testing_support::SceneDevice device;
    std::unique_ptr<CSceneManager> scene;
    Effect* common = nullptr;
};

// The tolerance grows with the size of the expected entry and is never below the base value. With
// expected 500 and tolerance 1e-4, the allowed gap is 0.05. This lets large projection and
// translation terms compare relatively.
void expectMatrix(const D3DXMATRIX& actual, const Matrix4& expected, float tolerance = 1e-4f)
{
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            const float scale = std::max(1.0f, std::fabs(expected.m[r][c]));
            EXPECT_NEAR(actual.m[r][c], expected.m[r][c], tolerance * scale) << r << "," << c;
        }
    }
}

void expectFloats(const std::vector<float>& actual, const std::vector<float>& expected)
{
    // A fatal failure here returns only from this helper; the calling test goes on with its next
    // check.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(actual[i], expected[i], 1e-4f) << i;
    }
}

std::vector<float> rowsOf(const Matrix4& m)
{
    // Flattens the matrix row by row, m[0][0] through m[3][3]. This relies on the 4x4 array being
    // stored contiguously.
    return std::vector<float>(&m.m[0][0], &m.m[0][0] + 16);
}

} // namespace

TEST_F(ShaderParams, CommonEffectGetsTheCameraSunFogAndMaterial)
{
    CGameCamera* camera = makeCamera(Vector3(1, 20, -30), Vector3(0, 0, 0));
    CLight* sun = addSun(Vector3(0.3f, -1.0f, 0.2f));
    // Multipliers reach the collections' globals, not the common effect.
    sun->diffuseMultiplier = { 2.0f, 2.0f, 2.0f };
    sun->setShadowColors(D3DXVECTOR4 { 0.4f, 0.4f, 0.5f, 1 }, D3DXVECTOR4 { 1, 0.9f, 0.8f, 1 });
    scene->sceneMaterial.Diffuse = D3DCOLORVALUE { 0.9f, 0.8f, 0.7f, 0.2f };
    scene->sceneMaterial.Ambient = D3DCOLORVALUE { 0.5f, 0.4f, 0.3f, 0.2f };
    // D3DCOLOR is ARGB. The checks below expect each byte over 255, with alpha in w: 0xFF gives
    // 1.0 in x, 0x40 gives 64/255 in y, and 0x80 gives 128/255 in w.
    scene->fogColour = 0x80FF4000;
    scene->fogDensity = 0.01f;
    scene->fogEnabled = true;
    scene->luminanceFactor = { 0.7f, 0.7f, 0.7f, 0.0f };

    scene->beginRender(true);
    scene->renderScene();
    scene->endRender();

    expectMatrix(commonMatrix(SemanticView), camera->getView());
    expectMatrix(commonMatrix(SemanticProj), camera->getProjection());
    // Row-vector convention: view first, then projection.
    expectMatrix(
        commonMatrix(SemanticViewProj), Matrix4::multiply(camera->getView(), camera->getProjection()));
    const Vector3 direction = camera->getDirection();
    EXPECT_NEAR(commonVector(SemanticCameraDir).z, direction.z, 1e-5f);
    EXPECT_FLOAT_EQ(commonVector(SemanticCameraPos).y, 20.0f);
    const D3DXVECTOR4 fog = commonVector(SemanticFogColor);
    EXPECT_FLOAT_EQ(fog.x, 1.0f);
    EXPECT_FLOAT_EQ(fog.y, 64.0f / 255.0f);
    EXPECT_FLOAT_EQ(fog.w, 128.0f / 255.0f);
    EXPECT_FLOAT_EQ(commonVector(SemanticFogParams).x, 0.01f);
    // The sun as it is: direction with w 0, plain colours, shadow colours.
    EXPECT_FLOAT_EQ(commonVector(SemanticLightDir).x, sun->description.Direction.x);
    EXPECT_FLOAT_EQ(commonVector(SemanticLightDir).w, 0.0f);
    EXPECT_FLOAT_EQ(commonVector(SemanticLightDiffuse).x, 0.8f);
    EXPECT_FLOAT_EQ(commonVector(SemanticLightAmbient).w, 0.9f);
    EXPECT_FLOAT_EQ(commonVector(SemanticInShadowColor).z, 0.5f);
    EXPECT_FLOAT_EQ(commonVector(SemanticInLightColor).y, 0.9f);
    // The sun's light matrices must be exactly the ones the light itself caches, not recomputed
    // separately.
    expectMatrix(commonMatrix(SemanticLightViewProj), fromD3DMatrix(sun->getViewProjMatrix()));
    expectMatrix(commonMatrix(SemanticLightViewProjTex), fromD3DMatrix(sun->getViewProjTexMatrix()));
    // The material's colours with 1 for alpha.
    EXPECT_FLOAT_EQ(commonVector(SemanticMatDiffuse).y, 0.8f);
    EXPECT_FLOAT_EQ(commonVector(SemanticMatAmbient).w, 1.0f);
    D3DXVECTOR4 luminance {};
    ID3DXEffect* fx = common->getD3DEffect();
    fx->GetVector(fx->GetParameterByName(nullptr, "gLuminanceFactor"), &luminance);
    EXPECT_FLOAT_EQ(luminance.x, 0.7f);
    float inverseWidth = 0.0f;
    fx->GetFloat(common->handle(SemanticSmapInvWidth), &inverseWidth);
    // One over the 1024-texel shadow map. The same value reaches the collections' globals as
    // ParamShadowCoeff.
    EXPECT_FLOAT_EQ(inverseWidth, 1.0f / 1024.0f);
    // The shadow map the shaders read is the depth texture.
    IDirect3DBaseTexture9* shadowMap = nullptr;
    fx->GetTexture(common->handle(SemanticShadowMap), &shadowMap);
    // Without depth-shadow support the texture comparison below has no meaning, so the test stops
    // here.
    ASSERT_TRUE(scene->depthShadowsSupported());
    EXPECT_EQ(shadowMap, scene->getShadowDepthTexture()->getTexture());
    // D3DX hands the texture back with an added reference, so it is released here; the release is
    // skipped if nothing was returned.
    if (shadowMap != nullptr) {
        shadowMap->Release();
    }

    // The fixed-function fog follows the scene's.
    DWORD value = 0;
    device.device()->GetRenderState(D3DRS_FOGTABLEMODE, &value);
    EXPECT_EQ(value, static_cast<DWORD>(D3DFOG_EXP2));
    // Float render states are stored as the raw bits of the float in a DWORD, so std::bit_cast
    // recovers the value.
    device.device()->GetRenderState(D3DRS_FOGDENSITY, &value);
    EXPECT_FLOAT_EQ(std::bit_cast<float>(value), 0.01f);
    device.device()->GetRenderState(D3DRS_FOGEND, &value);
    EXPECT_FLOAT_EQ(std::bit_cast<float>(value), 2000.0f);

    // Without fog the density is 0 and the states are left alone.
    scene->fogEnabled = false;
    // FOGENABLE is forced to FALSE through the state manager first. Reading FALSE back then shows
    // this frame did not turn it on again.
    CStateMgr::setRenderState(D3DRS_FOGENABLE, FALSE);
    scene->beginRender(true);
    scene->renderScene();
    EXPECT_FLOAT_EQ(commonVector(SemanticFogParams).x, 0.0f);
    device.device()->GetRenderState(D3DRS_FOGENABLE, &value);
    EXPECT_EQ(value, static_cast<DWORD>(FALSE));
}

// Slot 0 is empty, so the scene has no sun. The light diffuse is captured before the frame and
// compared exactly, so any write to it fails the check. The material still gets its colours, with
// alpha forced from 0.2 to 1.
TEST_F(ShaderParams, WithoutASunTheMaterialIsSetAndTheLightRowsAreNot)
{
    makeCamera(Vector3(1, 20, -30), Vector3(0, 0, 0));
    ASSERT_EQ(scene->getLight(0), nullptr);
    scene->sceneMaterial.Diffuse = D3DCOLORVALUE { 0.9f, 0.8f, 0.7f, 0.2f };
    scene->sceneMaterial.Ambient = D3DCOLORVALUE { 0.5f, 0.4f, 0.3f, 0.2f };
    const D3DXVECTOR4 untouched = commonVector(SemanticLightDiffuse);

    scene->beginRender(true);
    scene->renderScene();
    scene->endRender();

    const D3DXVECTOR4 diffuse = commonVector(SemanticMatDiffuse);
    const D3DXVECTOR4 ambient = commonVector(SemanticMatAmbient);
    EXPECT_FLOAT_EQ(diffuse.x, 0.9f);
    EXPECT_FLOAT_EQ(diffuse.z, 0.7f);
    EXPECT_FLOAT_EQ(diffuse.w, 1.0f);
    EXPECT_FLOAT_EQ(ambient.y, 0.4f);
    EXPECT_FLOAT_EQ(ambient.w, 1.0f);
    const D3DXVECTOR4 lightDiffuse = commonVector(SemanticLightDiffuse);
    EXPECT_EQ(lightDiffuse.x, untouched.x);
    EXPECT_EQ(lightDiffuse.w, untouched.w);
}

TEST_F(ShaderParams, GlobalParametersAreTransposedAndScaled)
{
    CGameCamera* camera = makeCamera(Vector3(5, 10, -20), Vector3(5, 0, 0));
    CLight* sun = addSun(Vector3(0.0f, -1.0f, 1.0f));
    sun->ambientMultiplier = { 2.0f, 1.0f, 0.5f };
    sun->diffuseMultiplier = { 0.5f, 1.0f, 2.0f };
    sun->plantDiffuseMultiplier = { 3.0f, 3.0f, 3.0f };
    sun->particleAmbientMultiplier = { 0.0f, 1.0f, 0.0f };
    // setupGlobalParams is called directly, without a frame, so only its own writes are checked.
    scene->setupGlobalParams(camera);

    const Matrix4 viewProj = Matrix4::multiply(camera->getView(), camera->getProjection());
    // Matrices reach the globals transposed, unlike the common effect's.
    expectFloats(global(ParamViewProj, 16), rowsOf(viewProj.transpose()));
    expectFloats(global(ParamView, 16), rowsOf(camera->getView().transpose()));
    expectFloats(global(ParamViewPos, 3), { 5, 10, -20 });
    const D3DVECTOR& d = sun->description.Direction;
    // The globals carry the direction toward the light, that is, the sun's direction negated.
    expectFloats(global(ParamLightDir, 3), { -d.x, -d.y, -d.z });
    expectFloats(global(ParamAmbient, 3), { 0.6f, 0.2f, 0.05f });
    // Each channel is the diffuse (0.8, 0.7, 0.6) times the multiplier (0.5, 1, 2), giving (0.4,
    // 0.7, 1.2). Specular takes the same product.
    expectFloats(global(ParamDiffuse, 3), { 0.4f, 0.7f, 1.2f });
    expectFloats(global(ParamSpecular, 3), { 0.4f, 0.7f, 1.2f });
    // Plant diffuse is 0.8, 0.7 and 0.6 each times 3. Particle ambient is the ambient (0.3, 0.2,
    // 0.1) times (0, 1, 0).
    expectFloats(global(ParamPlantDiffuse, 3), { 2.4f, 2.1f, 1.8f });
    expectFloats(global(ParamParticleAmbient, 3), { 0.0f, 0.2f, 0.0f });
    expectFloats(global(ParamLandAmbient, 3), { 0.3f, 0.2f, 0.1f });
    // Without a terrain the land takes the sun's diffuse light as it is.
    expectFloats(global(ParamLandDiffuse, 3), { 0.8f, 0.7f, 0.6f });
    expectFloats(global(ParamOcludeCoeffs, 4), { 1, -1, 0, 0 });
    expectFloats(global(ParamShadowCoeff, 1), { 1.0f / 1024.0f });
    const Matrix4 light
        = Matrix4::multiply(scene->getLightCamera()->getView(), scene->getLightCamera()->getProjection());
    expectFloats(global(ParamShadowMapMatrix, 16),
        rowsOf(Matrix4::multiply(light, fromD3DMatrix(sun->getTextureAdjustMatrix())).transpose()));
    expectFloats(global(ParamTime, 1), { CSceneManager::sceneTime() });
    EXPECT_EQ(globalEffectParam(ParamShadowMapTexture)->texture(), scene->getShadowDepthTexture().get());
    EXPECT_EQ(globalEffectParam(ParamScreen)->texture(),
        CTextureContainer::getInstance()->GetTexture("fsRT0", D3DFMT_UNKNOWN).get());
    // No fog-of-war texture is registered: the lightmap is none; with one it is bound.
    EXPECT_EQ(globalEffectParam(ParamWaterLightmap)->texture(), nullptr);
    // The container registers this texture under the given name. The checks below show the scene
    // then binds it as the water lightmap; the terrain also names it as its reflection.
    SharedPtr<CTexture> fow = CTextureContainer::getInstance()->CreateTexture(
        "FowTexture__", 4, 4, 1, D3DFMT_A8R8G8B8, 0, D3DPOOL_MANAGED);
    // Static, because the hook takes a lambda with no captures. That lambda can only reach data
    // with static storage, and the data must outlive this call.
    static SceneTerrain terrain;
    terrain.tilesX = 100;
    terrain.tilesZ = 50;
    terrain.colour = { 0.5f, 1.0f, 2.0f, 1.0f };
    terrain.reflection = fow.get();
    setSceneTerrainHook([]() -> const SceneTerrain* { return &terrain; });
    scene->setupGlobalParams(camera);
    EXPECT_EQ(globalEffectParam(ParamWaterLightmap)->texture(), fow.get());
    EXPECT_EQ(globalEffectParam(ParamWaterReflection)->texture(), fow.get());
    // With a terrain, the land diffuse is the sun's diffuse times the terrain colour: 0.8×0.5,
    // 0.7×1, 0.6×2.
    expectFloats(global(ParamLandDiffuse, 3), { 0.4f, 0.7f, 1.2f });
    // "w_tileSize" 2: one over the terrain's extent in world units, z negated.
    expectFloats(global(ParamOcludeCoeffs, 4), { 1.0f / 200.0f, -1.0f / 100.0f, 0, 0 });
    EXPECT_FALSE(globalEffectParam(ParamOcludeCoeffs)->arrayMode);

    // A scene that goes takes its textures out of the globals.
    scene.reset();
    // After the scene is destroyed, the globals hold no textures it owned.
    EXPECT_EQ(globalEffectParam(ParamWaterLightmap)->texture(), nullptr);
    EXPECT_EQ(globalEffectParam(ParamScreen)->texture(), nullptr);
}

TEST_F(ShaderParams, MapEdgeFadeKeepsTheTwoEdgesNearestTheView)
{
    CGameCamera* camera = makeCamera(Vector3(0, 0, 0), Vector3(0, 0, 1));
    // Without a terrain: fixed rows.
    expectFloats(rowsOf(scene->computeGlobalFade(camera)),
        { 1, 0, 0, 100000, 0, 1, 0, 100000, 0, 0, 1, 100000, 0.1f, 0.1f, 0.1f, 0 });

    // Static for the same reason as the terrain above. TearDown removes the hook.
    static SceneTerrain terrain;
    terrain.tilesX = 400;
    terrain.tilesZ = 300;
    terrain.borderX = 10;
    terrain.borderZ = 20;
    terrain.offsetX = 5;
    terrain.offsetZ = 7;
    setSceneTerrainHook([]() -> const SceneTerrain* { return &terrain; });
    // h = 1: the +x edge at 390 - 80, the -x edge at -(390 + 5 + 80), the
    // +z edge at -(280 + 7 + 80), the -z edge at 280 - 80.
    struct Case {
        Vector3 eye;
        Vector3 target;
        Vector3 first;
        float firstW;
        Vector3 second;
        float secondW;
    };
    const Case cases[] = {
        // Plane values at the middle of the view, smallest first: looking
        // along +x from the middle, the +x edge (-260) and the -z edge (-200).
        { Vector3(0, 50, 0), Vector3(10, 50, 0), Vector3(1, 0, 0), -310.0f, Vector3(0, 0, -1), -200.0f },
        // Along -z from beyond the -z edge: +x (-310), then +z (-183).
        { Vector3(0, 50, -500), Vector3(0, 50, -510), Vector3(1, 0, 0), -310.0f, Vector3(0, 0, 1), 367.0f },
        // Along -x from near the +x edge: -z (-200), then +x (-60).
        { Vector3(300, 50, 0), Vector3(290, 50, 0), Vector3(0, 0, -1), -200.0f, Vector3(1, 0, 0), -310.0f },
    };
    // The expected edge rows of each case depend on where and which way that camera looks.
    for (const Case& c : cases) {
        camera->setLookAt(c.eye, c.target, Vector3(0, 1, 0));
        const Matrix4 fade = scene->computeGlobalFade(camera);
        // farPoint lies on the far plane, 100 units along the view, as set by makeCamera. Row 0 is
        // the plane facing back toward the eye through that point.
        const Vector3 f = camera->getDirection();
        const Vector3 farPoint = c.eye + f * 100.0f;
        expectFloats(std::vector<float>(&fade.m[0][0], &fade.m[0][0] + 4),
            { -f.x, -f.y, -f.z, -Vector3::dot(-f, farPoint) });
        expectFloats(std::vector<float>(&fade.m[1][0], &fade.m[1][0] + 4),
            { c.first.x, c.first.y, c.first.z, c.firstW });
        expectFloats(std::vector<float>(&fade.m[2][0], &fade.m[2][0] + 4),
            { c.second.x, c.second.y, c.second.z, c.secondW });
        // The last row is the same for every view.
        expectFloats(std::vector<float>(&fade.m[3][0], &fade.m[3][0] + 4), { 100.0f - 300.0f, 80, 80, 0 });
    }
}

TEST_F(ShaderParams, LocalLightsBrightestTenInView)
{
    CGameCamera* camera = makeCamera(Vector3(0, 0, -50), Vector3(0, 0, 0));
    addSun(Vector3(0, -1, 1));
    ID3DXEffect* fx = common->getD3DEffect();
    // Ten slots of four floats each. Slot j holds a position with w 1.
    auto positions = [&]() {
        std::vector<float> floats(40);
        fx->GetFloatArray(common->handle(SemanticLocalLightPos), floats.data(), 40);
        return floats;
    };
    // The sun alone: every slot is (0, 0, 0, 1).
    scene->selectLocalLights(camera);
    const std::vector<float> unset = positions();
    for (size_t j = 0; j < 10; ++j) {
        expectFloats(std::vector<float>(unset.begin() + 4 * j, unset.begin() + 4 * j + 4), { 0, 0, 0, 1 });
    }

    // Twelve lights in view of growing strength, one far behind the camera,
    // one freed, one without colour.
    std::vector<int32_t> inView;
    for (int i = 0; i < 12; ++i) {
        // Positions run from x -6 to 5, and strengths from 0.01 to 0.12, growing with the index.
        inView.push_back(addLocalLight(Vector3(static_cast<float>(i) - 6.0f, 0, 0), 0.01f * (i + 1)));
    }
    const int32_t behind = addLocalLight(Vector3(0, 0, -400), 1.0f);
    // The freed light would be the brightest at strength 5, so seeing 0.12 first below shows freed
    // lights are skipped.
    scene->freeLight(addLocalLight(Vector3(0, 0, 0), 5.0f));
    const int32_t dark = addLocalLight(Vector3(0, 0, 10), 0.0f);
    scene->selectLocalLights(camera);

    EXPECT_FLOAT_EQ(scene->getLight(dark)->description.Range, 0.0f);
    // A light with colour is given a range; this one's expected range is about 341.6. The unlit
    // light gets range 0.
    EXPECT_NEAR(scene->getLight(behind)->description.Range, std::sqrt(33333.332f * 3.5f), 1e-2f);
    // Brightest first: the lights of strength 0.12 down to 0.03.
    const std::vector<float> q = positions();
    // Slot j holds inView[11 - j]: j 0 is strength 0.12 at x 5, and j 9 is 0.03. The two weakest
    // lights, 0.01 and 0.02, get no slot. Every chosen light is marked dirty.
    for (int j = 0; j < 10; ++j) {
        const CLight* light = scene->getLight(inView[static_cast<size_t>(11 - j)]);
        EXPECT_FLOAT_EQ(q[static_cast<size_t>(4 * j)], light->description.Position.x) << j;
        EXPECT_FLOAT_EQ(q[static_cast<size_t>(4 * j + 3)], 1.0f);
        EXPECT_TRUE(light->viewDirty);
    }
    // "vLights": position, diffuse, ambient light by light, colours x 10000.
    const EffectParamValue* lights = globalEffectParam(ParamLights);
    ASSERT_TRUE(lights->arrayMode);
    // Ten lights of three vectors each: position, diffuse and ambient.
    ASSERT_EQ(lights->arrayCount(), 30);
    const float* v = lights->arrayData();
    // Light 0 is at x 5. Its diffuse x is 0.12×10000 = 1200 (v[4]), its ambient x is 0.06×10000 =
    // 600 (v[8]), and its ambient alpha is 1×10000 (v[11]).
    EXPECT_FLOAT_EQ(v[0], 5.0f);
    EXPECT_NEAR(v[4], 0.12f * 10000.0f, 1e-2f);
    EXPECT_NEAR(v[8], 0.06f * 10000.0f, 1e-2f);
    EXPECT_FLOAT_EQ(v[11], 10000.0f);
}

namespace {

// The corners of the camera's reduced view box that lie above the ground
// with the crossings of its edges, as the fitting keeps them.
std::vector<Vector3> keptPoints(const CGameCamera& camera, float factor)
{
    // The corners come in camera axes: x right, y up, z forward. The loop rebuilds them in world
    // space from the camera's position and axes.
    std::array<Vector3, 8> corners = camera.getFrustumCorners(factor);
    const Vector3 right = camera.getRight();
    const Vector3 up = camera.getUp();
    const Vector3 forward = camera.getDirection();
    for (Vector3& c : corners) {
        c = camera.getPosition() + right * c.x + up * c.y + forward * c.z;
    }
    // Two four-corner loops plus the four edges joining them.
    static const int kEdges[12][2] = { { 0, 1 }, { 1, 2 }, { 2, 3 }, { 3, 0 }, { 4, 5 }, { 5, 6 }, { 6, 7 },
        { 7, 4 }, { 0, 4 }, { 1, 5 }, { 2, 6 }, { 3, 7 } };
    std::vector<Vector3> points;
    for (const auto& e : kEdges) {
        const Vector3 p = corners[static_cast<size_t>(e[0])];
        const Vector3 q = corners[static_cast<size_t>(e[1])];
        // Edges lying wholly at or below the ground add nothing. Each remaining edge adds two
        // points, so shared corners repeat: a view fully above the ground yields 24 points.
        if (p.y <= 0.0f && q.y <= 0.0f) {
            continue;
        }
        // The crossing is where y reaches 0. With p.y 10 and q.y -30 the fraction is 0.25. If both
        // ends are equally high the division is by zero, but then neither end is below ground and
        // the crossing is never used. An end exactly at y 0 is kept as it is.
        const Vector3 crossing = p + (q - p) * (p.y / (p.y - q.y));
        points.push_back(p.y < 0.0f ? crossing : p);
        points.push_back(q.y < 0.0f ? crossing : q);
    }
    return points;
}

} // namespace

TEST_F(ShaderParams, ShadowCameraCoversTheGroundInView)
{
    CLight* sun = addSun(Vector3(0.4f, -1.0f, 0.3f));
    const Vector3 along(
        sun->description.Direction.x, sun->description.Direction.y, sun->description.Direction.z);
    CGameCamera* camera = makeCamera(Vector3(0, 30, -40), Vector3(0, 0, 0));
    // A fixed seed makes the 50 random views the same on every run.
    crtSrand(11);
    auto uniform = [](float low, float high) {
        // Maps crtRand onto the range from low to high.
        return low + (high - low) * static_cast<float>(crtRand()) / static_cast<float>(kCrtRandMax);
    };
    for (int round = 0; round < 50; ++round) {
        const Vector3 eye(uniform(-100, 100), uniform(5, 80), uniform(-100, 100));
        const Vector3 target(uniform(-100, 100), uniform(-20, 10), uniform(-100, 100));
        // Views that setLookAt rejects are skipped.
        if (!camera->setLookAt(eye, target, Vector3(0, 1, 0))) {
            continue;
        }
        scene->fitShadowCamera(camera, sun);
        const CGameCamera* light = scene->getLightCamera();
        // The light camera looks along the light from behind every kept point.
        EXPECT_NEAR(Vector3::dot(light->getDirection(), along), 1.0f, 1e-4f);
        const Matrix4 viewProj = Matrix4::multiply(light->getView(), light->getProjection());
        // The factor 0.2 is the view reduction the test assumes the fitting uses. Every kept point
        // must land inside Direct3D's clip volume: x and y within ±1 and z from 0 to 1, with 0.001
        // slack.
        for (const Vector3& p : keptPoints(*camera, 0.2f)) {
            const std::array<float, 4> clip = Matrix4::transformRowVector(viewProj, { p.x, p.y, p.z, 1.0f });
            EXPECT_LE(std::fabs(clip[0]), 1.001f) << round;
            EXPECT_LE(std::fabs(clip[1]), 1.001f) << round;
            EXPECT_GE(clip[2], 0.0f) << round;
            EXPECT_LE(clip[2], 1.001f) << round;
            EXPECT_TRUE(isSphereInFrustum(light->getFrustum(), p, 0.01f)) << round;
        }
        // The light's own matrices agree with its camera, and the box starts
        // the back-off before the nearest point.
        expectMatrix(sun->getViewProjMatrix(), viewProj, 1e-3f);
        // The near plane starts at 0, and the far plane reaches past the back-off distance.
        EXPECT_FLOAT_EQ(sun->nearPlane, 0.0f);
        EXPECT_GT(sun->farPlane, scene->shadowBackOff);
        EXPECT_FALSE(sun->projectionDirty);
    }
}

TEST_F(ShaderParams, ShadowCameraEdgeCases)
{
    CLight* sun = addSun(Vector3(0.0f, -1.0f, 1.0f));
    // Both the eye and the target are below the ground, so no edge keeps a point.
    CGameCamera* camera = makeCamera(Vector3(0, -50, 0), Vector3(0, -60, 10));
    // A view wholly below the ground keeps nothing: light and camera stay.
    const D3DVECTOR before = sun->description.Position;
    const Vector3 cameraBefore = scene->getLightCamera()->getPosition();
    // Calling this first clears the cached matrix's dirty flag, so a later fit that changed the
    // light would show up as dirty again.
    sun->getViewProjTexMatrix();
    scene->fitShadowCamera(camera, sun);
    EXPECT_FLOAT_EQ(sun->description.Position.y, before.y);
    EXPECT_FALSE(sun->viewProjTexDirty);
    EXPECT_EQ(scene->getLightCamera()->getPosition(), cameraBefore);

    // A view wholly above the ground keeps both ends of all twelve edges.
    camera->setLookAt(Vector3(0, 500, 0), Vector3(0, 510, 10), Vector3(0, 1, 0));
    EXPECT_EQ(keptPoints(*camera, 0.2f).size(), 24u);
    scene->fitShadowCamera(camera, sun);
    EXPECT_NE(sun->description.Position.y, before.y);

    // Every kept point on one line across the light's right axis: no width.
    camera->setLookAt(Vector3(0, 10, 0), Vector3(0, 10, 10), Vector3(0, 1, 0));
    // A near-zero field and a planes gap of 1 collapse the view to a short segment. The width then
    // falls back to 0.001 rather than zero, while the height stays real.
    camera->setFov(1e-6f);
    camera->setNearFar(1.0f, 2.0f);
    scene->fitShadowCamera(camera, sun);
    EXPECT_FLOAT_EQ(sun->projectionWidth, 0.001f);
    EXPECT_GT(sun->projectionHeight, 0.1f);
}
