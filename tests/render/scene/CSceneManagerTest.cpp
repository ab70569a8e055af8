/*
 * Exercises CSceneManager on a real device built by SceneDevice, with a GameFolder that supplies
 * the data files the scene loads. The fixture makes a fresh scene for each test and drops it in
 * TearDown. Small renderables serve as probes: HookedObject runs a test's hook from inside the
 * visibility or draw pass, EffectObject counts effect draws and can ask for instancing, and
 * sphereSeen gives an independent frustum answer to compare with findVisibleObjects. Global hooks
 * and currentSceneManager are shared between tests, so the tests that touch them put them back
 * before they end.
 */
#include "render/scene/CSceneManager.h"

#include "foundation/cvars/CVarCatalogue.h"
#include "foundation/log/Log.h"
#include "foundation/math/CRandom.h"
#include "platform/d3d9/D3D9Backend.h"
#include "render/camera/CGameCamera.h"
#include "render/fx/EffectManager.h"
#include "render/instancing/InstanceRenderObject.h"
#include "render/objects/CBoundingObject.h"
#include "render/octree/LOctree.h"
#include "render/scene/MovableNode.h"
#include "render/scene/SceneParticles.h"

#include "support/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

using testing_support::kSceneHeight;
using testing_support::kSceneWidth;
using testing_support::SquareObject;

namespace {

// folder is declared before device and scene, so its files exist before SetUp builds the scene;
// removing a file from it before building a scene changes what that scene finds.
class SceneTest : public ::testing::Test {
protected:
    SceneTest()
        : device(kSceneWidth, kSceneHeight)
    {
    }

    void SetUp() override
    {
        ASSERT_NE(device.device(), nullptr);
        // Built in SetUp rather than in the constructor, so the ASSERT on the device can end the
        // test before any scene exists.
        scene = std::make_unique<CSceneManager>(device.device());
    }

    void TearDown() override { scene.reset(); }

    // A camera at eye looking at target, 60 degrees high, 16:10, 1 to 100.
    CGameCamera* makeCamera(const Vector3& eye, const Vector3& target)
    {
        CGameCamera* camera = scene->createCamera("test");
        camera->setAspect(1.6f);
        camera->setFov(1.0471976f);
        camera->setNearFar(1.0f, 100.0f);
        camera->setLookAt(eye, target, Vector3(0, 1, 0));
        return camera;
    }

    // The object goes straight into a layer; the tests delete one themselves only after
    // removeRenderable with deletion off.
    SquareObject* add(int32_t layer, const Vector3& position, float radius = 1.0f)
    {
        auto* object = new SquareObject(scene.get(), position, radius, 0xFFFFFFFF);
        scene->addRenderable(layer, object);
        return object;
    }

    testing_support::GameFolder folder;
    testing_support::SceneDevice device;
    std::unique_ptr<CSceneManager> scene;
};

// Records its deletion; may run a hook from inside its calls.
class HookedObject : public SquareObject {
public:
    HookedObject(CSceneManager* scene, const Vector3& position, bool* deletedFlag)
        : SquareObject(scene, position, 1.0f, 0xFF00FF00)
        , deleted(deletedFlag)
    {
    }
    // Copies the base's deletedByScene flag out to the test's bool, so the test can read the
    // outcome after the object is gone.
    ~HookedObject() override
    {
        if (deleted != nullptr) {
            *deleted = deletedByScene;
        }
    }
    void beginFrame(const CBaseCamera* camera) override
    {
        SquareObject::beginFrame(camera);
        if (onBeginFrame) {
            // The hook is moved into a local first, so the callable lives on the stack while it
            // runs even when it deletes this object and with it the member.
            std::function<void()> hook = std::move(onBeginFrame);
            hook(); // may delete this object
        }
    }
    void Render_cam(CBaseCamera* camera) override
    {
        SquareObject::Render_cam(camera);
        if (onDraw) {
            std::function<void()> hook = std::move(onDraw);
            hook();
        }
    }

    bool* deleted;
    std::function<void()> onBeginFrame;
    std::function<void()> onDraw;
};

// Drawn through its effect, or queued for instancing.
class EffectObject : public Scene::Renderable {
public:
    EffectObject(CSceneManager* scene, bool instanced)
        : Scene::Renderable(scene)
        , m_instanced(instanced)
    {
        // Uses the "Default" effect, so the draw pass can check that Render receives this object's
        // own effect.
        setEffect("Default");
        castsShadow = true;
    }
    void Render(Effect* effect) override
    {
        ++drawn;
        lastEffect = effect;
    }
    bool isVisible(const CBaseCamera*) override { return true; }
    // True sends the object to instancing, and then the passes must leave it out of the visible
    // and shadow lists.
    bool addToInstancing() override { return m_instanced; }

    int drawn = 0;
    Effect* lastEffect = nullptr;

private:
    bool m_instanced;
};

// Whether a sphere is in the view, worked out in the camera's own space
// from the look-at, apart from the camera's planes.
bool sphereSeen(const Vector3& eye, const Vector3& target, const Vector3& centre, float radius)
{
    // Builds the camera's basis from the look-at, with x = up × z, then expresses the centre as p
    // in that basis.
    const Vector3 z = (target - eye).normalisedCopy();
    const Vector3 x = Vector3::cross(Vector3(0, 1, 0), z).normalisedCopy();
    const Vector3 y = Vector3::cross(z, x);
    const Vector3 d = centre - eye;
    const Vector3 p(Vector3::dot(d, x), Vector3::dot(d, y), Vector3::dot(d, z));
    // Half of the 60-degree field of view gives the vertical slope; the horizontal one is that
    // times the 16:10 aspect.
    const float tanY = std::tan(1.0471976f / 2);
    const float tanX = tanY * 1.6f;
    // Signed distances to the four side planes through the eye (normalised by the slope), to the
    // near plane at 1 and to the far plane at 100. Example: p = (0, 0, -10) gives a near distance
    // of -11, which is below -1 for a radius 1, so the sphere is not seen.
    const float distances[6] = {
        (p.x + tanX * p.z) / std::sqrt(1 + tanX * tanX),
        (-p.x + tanX * p.z) / std::sqrt(1 + tanX * tanX),
        (-p.y + tanY * p.z) / std::sqrt(1 + tanY * tanY),
        (p.y + tanY * p.z) / std::sqrt(1 + tanY * tanY),
        p.z - 1.0f,
        100.0f - p.z,
    };
    // A sphere counts as seen unless it lies wholly outside some plane, that is, further than its
    // radius on the wrong side.
    return std::all_of(
        std::begin(distances), std::end(distances), [radius](float v) { return v >= -radius; });
}

} // namespace

TEST_F(SceneTest, ConstructionSetsUpTheSceneParts)
{
    ASSERT_NE(scene->getEffectManager(), nullptr);
    ASSERT_NE(scene->getCommonEffect(), nullptr);
    EXPECT_EQ(scene->getCommonEffect()->getName(), "Common");
    // "Default" and "LandWater" are compiled with it, and for the particle
    // manager, a renderable of the scene, "ShadowMap", "ParticleRenderObject"
    // and "ParticleBump".
    EXPECT_EQ(scene->getEffectManager()->cachedCount(), 6u);
    EXPECT_NE(scene->getMovableTree(), nullptr);
    EXPECT_NE(scene->getLightCamera(), nullptr);
    EXPECT_EQ(scene->getCamera(), nullptr);
    EXPECT_NE(scene->getParticleManager(), nullptr);
    EXPECT_NE(scene->getRepaintFunction(16), nullptr);
    // The valid layers run from 0 to 19, and only layer 16 comes with a repaint function.
    for (int32_t layer = 0; layer < 20; ++layer) {
        if (layer != 16) {
            EXPECT_EQ(scene->getRepaintFunction(layer), nullptr) << layer;
        }
    }
    EXPECT_EQ(scene->shadowMapWidth, 1024);
    EXPECT_FLOAT_EQ(scene->getFadeOutValue(), 1.0f);
    // The render targets of the frame, held by the scene.
    EXPECT_GE(scene->heldRenderTargetCount(), 4u);
    // One pixel spans 2 / width in clip units, so the quad is moved left and down by half a pixel,
    // 1 / width and 1 / height.
    EXPECT_FLOAT_EQ(scene->getScreenQuad()[0].x, -1.0f - 1.0f / kSceneWidth);
    EXPECT_FLOAT_EQ(scene->getScreenQuad()[2].y, -1.0f - 1.0f / kSceneHeight);
}

TEST_F(SceneTest, RemovalSwapsInTheLastEntry)
{
    SquareObject* a = add(3, Vector3());
    SquareObject* b = add(3, Vector3());
    SquareObject* c = add(3, Vector3());
    // A null object and layer 20, one past the last valid layer, are both refused.
    EXPECT_FALSE(scene->addRenderable(3, nullptr));
    EXPECT_FALSE(scene->addRenderable(20, a));
    ASSERT_TRUE(scene->removeRenderable(a, false));
    // Removing a from [a, b, c] moves the last entry, c, into its slot, which gives [c, b].
    EXPECT_EQ(scene->getLayer(3), (std::vector<Scene::Renderable*> { c, b }));
    delete a;

    // Twice in a layer: one entry per removal.
    scene->addRenderable(3, b);
    EXPECT_TRUE(scene->removeRenderable(b, false));
    EXPECT_TRUE(scene->removeRenderable(b, false));
    EXPECT_FALSE(scene->removeRenderable(b, false));
    EXPECT_FALSE(scene->removeRenderable(nullptr, true));
    delete b;

    bool deleted = false;
    auto* hooked = new HookedObject(scene.get(), Vector3(), &deleted);
    scene->addRenderable(5, hooked);
    // With deletion on, the scene deletes the object, which the flag records from its destructor.
    EXPECT_TRUE(scene->removeRenderable(hooked, true));
    EXPECT_TRUE(deleted);
    EXPECT_EQ(scene->getLayer(3), (std::vector<Scene::Renderable*> { c }));
}

TEST_F(SceneTest, VisibleSetsMatchABruteForceTest)
{
    const Vector3 eye(0, 10, -30);
    const Vector3 target(0, 0, 20);
    CGameCamera* camera = makeCamera(eye, target);
    // A fixed seed makes the 600 positions and radii the same on every run.
    crtSrand(12345);
    auto uniform = [](float low, float high) {
        return low + (high - low) * static_cast<float>(crtRand()) / static_cast<float>(kCrtRandMax);
    };
    std::vector<std::pair<int32_t, SquareObject*>> objects;
    for (int i = 0; i < 600; ++i) {
        // Thirty objects per layer; every third one casts a shadow and every seventeenth is
        // disabled.
        const int32_t layer = i % 20;
        // Drawn last coordinate first, the order the scene was laid out in.
        const float z = uniform(-60, 160);
        const float y = uniform(-60, 80);
        const float x = uniform(-120, 120);
        // Drawing into named locals fixes the order of the draws, which the argument order of a
        // constructor call would leave unspecified.
        const Vector3 position(x, y, z);
        SquareObject* object = add(layer, position, uniform(0.2f, 4.0f));
        object->castsShadow = i % 3 == 0;
        if (i % 17 == 0) {
            object->setEnabled(false);
        }
        objects.emplace_back(layer, object);
    }
    scene->shadowsEnabled = true;
    scene->findVisibleObjects(camera);

    size_t seen = 0;
    size_t compared = 0;
    for (const auto& [layer, object] : objects) {
        const auto& visible = scene->getVisibleList(layer);
        const bool listed = std::find(visible.begin(), visible.end(), object) != visible.end();
        const bool expected
            = object->getEnabledFlag() && sphereSeen(eye, target, object->getPosition(), object->radius);
        // Spheres within a hair of a plane are left to the float arithmetic.
        const bool marginal = sphereSeen(eye, target, object->getPosition(), object->radius * 1.001f + 1e-3f)
            != sphereSeen(eye, target, object->getPosition(), object->radius * 0.999f - 1e-3f);
        if (!marginal) {
            EXPECT_EQ(listed, expected) << "object at " << object->getPosition() << " in layer " << layer;
            ++compared;
        }
        seen += listed ? 1 : 0;
        const auto& shadows = scene->getShadowList();
        const bool caster = std::find(shadows.begin(), shadows.end(), object) != shadows.end();
        // An object is in the shadow list only if it is listed as visible, casts a shadow and sits
        // below layer 15.
        EXPECT_EQ(caster, listed && object->castsShadow && layer < 15);
    }
    EXPECT_GT(seen, 50u);
    EXPECT_LT(seen, 550u);
    // At most 9 of the 600 may be skipped as marginal.
    EXPECT_GT(compared, 590u);

    scene->shadowsEnabled = false;
    scene->findVisibleObjects(camera);
    // With shadows off, the pass leaves the shadow list empty.
    EXPECT_TRUE(scene->getShadowList().empty());
}

// Answers isVisible itself: the pass must ask it, whichever type it was added as.
class AlwaysSeenSquare : public SquareObject {
public:
    using SquareObject::SquareObject;
    // Seen from anywhere while enabled, even outside the view.
    bool isVisible(const CBaseCamera*) override { return getEnabledFlag(); }
};

TEST_F(SceneTest, TheVisibleSetFollowsEveryChangeAnObjectReports)
{
    CGameCamera* camera = makeCamera(Vector3(0, 0, -30), Vector3(0, 0, 0));
    const Vector3 inView(0, 0, 0);
    const Vector3 outOfView(0, 0, -60);
    SquareObject* a = add(3, inView);
    SquareObject* b = add(3, outOfView);
    SquareObject* c = add(3, inView);
    auto* own = new AlwaysSeenSquare(scene.get(), outOfView, 1.0f, 0xFFFFFFFF);
    scene->addRenderable(3, own);
    // Typed as the base class, so listing it shows the pass reaches the override through the
    // virtual call.
    SquareObject* hidden = new AlwaysSeenSquare(scene.get(), outOfView, 1.0f, 0xFFFFFFFF);
    scene->addRenderable(3, hidden); // added as its base class
    MovableNode node;
    node.setPosition(outOfView);

    // After each change the pass lists exactly what the objects' own calls answer.
    auto check = [&](const char* step) {
        scene->findVisibleObjects(camera);
        const auto& visible = scene->getVisibleList(3);
        for (Scene::Renderable* object : scene->getLayer(3)) {
            const bool listed = std::find(visible.begin(), visible.end(), object) != visible.end();
            // The expectation is rebuilt from each object's own answers at every step, rather than
            // from a fixed list.
            EXPECT_EQ(listed, object->isEnabled() && object->isVisible(camera))
                << step << ": object "
                << std::find(scene->getLayer(3).begin(), scene->getLayer(3).end(), object)
                    - scene->getLayer(3).begin();
        }
        return std::set<Scene::Renderable*>(visible.begin(), visible.end());
    };
    using Set = std::set<Scene::Renderable*>;
    // Camera at z -30 looking along +z: the origin is in view, while z -60 lies behind the eye.
    EXPECT_EQ(check("start"), (Set { a, c, own, hidden }));
    a->setPosition(outOfView);
    // Moving by (0, 0, 60) brings b from -60 to the origin.
    b->translate(inView - outOfView);
    EXPECT_EQ(check("moved"), (Set { b, c, own, hidden }));
    b->setEnabled(false);
    c->setDrawFlag(false);
    own->setEnabled(false);
    EXPECT_EQ(check("disabled"), (Set { hidden }));
    b->setEnabled(true);
    c->setDrawFlag(true);
    // Without a bounding object, a stays listed although it stands out of view.
    a->setBoundingObject(nullptr); // no volume: always seen
    EXPECT_EQ(check("enabled again"), (Set { a, b, c, hidden }));
    c->setMovableNode(&node); // the node's place counts from now on
    EXPECT_EQ(check("on a node"), (Set { a, b, hidden }));
    node.setPosition(inView);
    EXPECT_EQ(check("node moved"), (Set { a, b, c, hidden }));
    c->setMovableNode(nullptr);

    // Removal moves the last entry into the gap; its changes still count.
    ASSERT_TRUE(scene->removeRenderable(a, true));
    hidden->setEnabled(false);
    b->setPosition(outOfView);
    EXPECT_EQ(check("after a removal"), (Set { c }));
    // Listed twice: both entries follow it.
    scene->addRenderable(3, c);
    c->setPosition(outOfView);
    EXPECT_TRUE(check("listed twice").empty());
    c->setPosition(inView);
    scene->findVisibleObjects(camera);
    EXPECT_EQ(scene->getVisibleList(3), (std::vector<Scene::Renderable*> { c, c }));
    // One of c's two entries goes; the one left still follows c's position.
    ASSERT_TRUE(scene->removeRenderable(c, false));
    c->setPosition(outOfView);
    EXPECT_TRUE(check("one entry left").empty());
    ASSERT_TRUE(scene->removeRenderable(c, false));
    delete c;

    // Taken out without deletion and put into another layer.
    ASSERT_TRUE(scene->removeRenderable(b, false));
    scene->addRenderable(5, b);
    b->setPosition(inView);
    scene->findVisibleObjects(camera);
    EXPECT_EQ(scene->getVisibleList(5), (std::vector<Scene::Renderable*> { b }));
    // Deletes everything still listed, b in layer 5 included.
    EXPECT_TRUE(scene->deleteAllRenderables());
}

TEST_F(SceneTest, InstancedRenderablesAreListedNowhere)
{
    makeCamera(Vector3(0, 0, -10), Vector3(0, 0, 0));
    auto* queued = new EffectObject(scene.get(), true);
    auto* single = new EffectObject(scene.get(), false);
    scene->addRenderable(2, queued);
    scene->addRenderable(2, single);
    scene->shadowsEnabled = true;
    scene->findVisibleObjects(scene->getCamera());
    EXPECT_EQ(scene->getVisibleList(2), (std::vector<Scene::Renderable*> { single }));
    // queued casts a shadow too, yet appears in neither list once it is sent to instancing.
    EXPECT_EQ(scene->getShadowList(), (std::vector<Scene::Renderable*> { single }));
}

TEST_F(SceneTest, InstanceObjectsAreSharedPerEffect)
{
    // Looked up by the first name: the same name returns the same object whatever the second
    // argument, and the first request places it in layer 6.
    InstanceRenderObject* trees = scene->getInstanceRenderObj("TreesRenderObject", "Trees_ShadowMap");
    ASSERT_NE(trees, nullptr);
    EXPECT_EQ(scene->getInstanceRenderObj("TreesRenderObject", ""), trees);
    EXPECT_EQ(scene->getLayer(6).size(), 1u);
    // A different name makes a second object in the same layer.
    EXPECT_NE(scene->getInstanceRenderObj("", ""), trees);
    EXPECT_EQ(scene->getLayer(6).size(), 2u);
    EXPECT_TRUE(scene->deleteAllRenderables());
    EXPECT_TRUE(scene->getLayer(6).empty());
    // The registry forgot them with the layer.
    EXPECT_NE(scene->getInstanceRenderObj("TreesRenderObject", ""), nullptr);
    EXPECT_EQ(scene->getLayer(6).size(), 1u);
}

TEST_F(SceneTest, LightSlotsAreReused)
{
    D3DLIGHT9 light {};
    light.Type = D3DLIGHT_DIRECTIONAL;
    // addLight takes the lowest free slot, 0, and allocLight the next, 1.
    EXPECT_EQ(scene->addLight(light), 0);
    EXPECT_EQ(scene->allocLight(), 1);
    EXPECT_EQ(scene->countLights(), 2);
    EXPECT_TRUE(scene->freeLight(0));
    EXPECT_EQ(scene->getLight(0), nullptr);
    EXPECT_EQ(scene->countLights(), 1);
    // Slot 2 was never used and -1 is out of range, so both are refused.
    EXPECT_FALSE(scene->freeLight(2));
    EXPECT_FALSE(scene->freeLight(-1));
    EXPECT_EQ(scene->getLight(7), nullptr);
    light.Diffuse = D3DCOLORVALUE { 0.5f, 0.25f, 1.0f, 0.75f };
    // The freed slot 0 is reused.
    EXPECT_EQ(scene->addLight(light), 0);
    CLight* sun = scene->getLight(0);
    ASSERT_NE(sun, nullptr);
    sun->getViewMatrix();
    EXPECT_FALSE(sun->viewDirty);
    scene->setLightDiffuse(0, D3DCOLORVALUE { 1, 1, 1, 0 });
    // setLightDiffuse takes the colour but keeps the alpha already set: 0.75 stays although 0 was
    // passed.
    EXPECT_FLOAT_EQ(sun->description.Diffuse.a, 0.75f);
    EXPECT_FLOAT_EQ(sun->description.Diffuse.g, 1.0f);
    // A colour change leaves the view matrix clean, while a position change flags it.
    EXPECT_FALSE(sun->viewDirty);
    EXPECT_EQ(scene->setLightPosition(Vector3(1, 2, 3), 0), sun);
    EXPECT_TRUE(sun->viewDirty);
    EXPECT_FLOAT_EQ(sun->description.Position.z, 3.0f);
    scene->removeAllLights();
    EXPECT_EQ(scene->countLights(), 0);
}

TEST_F(SceneTest, FadeFrameRatesAndTime)
{
    scene->setFadeOutValue(1.5f);
    // Fade values are clamped to 0..1.
    EXPECT_FLOAT_EQ(scene->getFadeOutValue(), 1.0f);
    scene->setFadeOutValue(-2.0f);
    EXPECT_FLOAT_EQ(scene->getFadeOutValue(), 0.0f);

    for (int i = 1; i <= 20; ++i) {
        scene->pushFrameRate(static_cast<float>(i));
    }
    // Only the latest 16 rates are kept, 5 to 20, with the oldest at index 0; their mean is (5 +
    // 20) / 2 = 12.5.
    EXPECT_EQ(scene->frameRateCount(), 16u);
    EXPECT_FLOAT_EQ(scene->frameRateAt(0), 5.0f);
    EXPECT_FLOAT_EQ(scene->getAverageFrameRate(), 12.5f);

    makeCamera(Vector3(0, 0, -10), Vector3(0, 0, 0));
    CameraAffector* orbit = scene->getCamera()->addAffector("CameraRotate");
    ASSERT_NE(orbit, nullptr);
    const Vector3 before = scene->getCamera()->getPosition();
    const float time = CSceneManager::sceneTime();
    // update advances the shared scene time and runs the camera's affectors, so the rotating
    // affector moves the camera.
    scene->update(0.5f);
    EXPECT_FLOAT_EQ(CSceneManager::sceneTime(), time + 0.5f);
    EXPECT_NE(scene->getCamera()->getPosition(), before);
}

TEST_F(SceneTest, ScreenCoordinates)
{
    // Without a camera: fixed answers.
    EXPECT_EQ(scene->worldToScreen(Vector3(1, 2, 3)), Vector3());
    CRay none = scene->getPickRay(10, 10);
    EXPECT_EQ(none.direction, Vector3(0, 0, 1));

    makeCamera(Vector3(0, 0, -20), Vector3(0, 0, 0));
    const Vector3 centre = scene->worldToScreen(Vector3(0, 0, 0));
    // The origin, straight ahead, lands at the screen centre plus half a pixel; its depth lies
    // strictly between 0 and 1.
    EXPECT_FLOAT_EQ(centre.x, 0.5f + kSceneWidth / 2);
    EXPECT_FLOAT_EQ(centre.y, 0.5f + kSceneHeight / 2);
    EXPECT_GT(centre.z, 0.0f);
    EXPECT_LT(centre.z, 1.0f);
    const Vector3 upperLeft = scene->worldToScreen(Vector3(-4, 4, 0));
    EXPECT_LT(upperLeft.x, centre.x);
    // Screen y grows downward, so a point up and to the left has both smaller x and smaller y.
    EXPECT_LT(upperLeft.y, centre.y);

    makeCamera(Vector3(0, 20, -20), Vector3(0, 0, 0));

    const Plane ground(0, 1, 0, 0);
    Vector3 point;
    // From (0, 20, -20) toward the origin, the ray through the screen centre meets the ground at
    // the origin.
    ASSERT_TRUE(scene->screenToPlane(kSceneWidth / 2.0f, kSceneHeight / 2.0f, ground, point));
    EXPECT_NEAR(point.x, 0.0f, 1e-3f);
    EXPECT_NEAR(point.z, 0.0f, 1e-3f);
    std::vector<Vector3> footprint;
    EXPECT_TRUE(scene->getScreenFootprint(ground, footprint));
    ASSERT_EQ(footprint.size(), 4u);
    EXPECT_LT(footprint[0].x, footprint[1].x); // top left, top right
    // Corner 0 is top left and corner 3 lies at the bottom, nearer the camera.
    EXPECT_GT(footprint[0].z, footprint[3].z); // the top of the screen lies farther

    // Looking up, the upper corners see the sky: the footprint fails there.
    makeCamera(Vector3(0, 5, 0), Vector3(0, 7, 10));
    EXPECT_FALSE(scene->getScreenFootprint(ground, footprint));
    // On failure the footprint is left empty, not partly filled.
    EXPECT_TRUE(footprint.empty());
    EXPECT_FALSE(scene->screenToPlane(kSceneWidth / 2.0f, 0.0f, ground, point));
}

TEST_F(SceneTest, FrameDrawsEachVisibleObjectOnce)
{
    makeCamera(Vector3(0, 0, -20), Vector3(0, 0, 0));
    SquareObject* inside = add(2, Vector3(0, 0, 0));
    SquareObject* behind = add(2, Vector3(0, 0, -40));
    SquareObject* gui = add(17, Vector3(1, 0, 0));
    auto* effected = new EffectObject(scene.get(), false);
    scene->addRenderable(4, effected);
    int repaints = 0;
    static int* counter = nullptr;
    counter = &repaints;
    // The lambda captures nothing and reaches the count through a static pointer; layer 3 holds no
    // objects, yet its function runs once a frame.
    scene->setRepaintFunction(3, [](CSceneManager*, CGameCamera*) { ++*counter; });

    scene->beginRender(true);
    scene->renderScene();
    scene->endRender();
    EXPECT_EQ(inside->drawn, 1);
    // Behind the camera at z -20, this object is never drawn.
    EXPECT_EQ(behind->drawn, 0);
    EXPECT_EQ(gui->drawn, 1);
    EXPECT_EQ(effected->drawn, 1);
    EXPECT_EQ(effected->lastEffect, effected->getEffect());
    EXPECT_EQ(repaints, 1);
    // Each completed frame pushes one frame rate.
    EXPECT_EQ(scene->frameRateCount(), 1u);

    scene->drawGui = false;
    scene->beginRender(true);
    scene->renderScene();
    scene->endRender();
    // With drawGui off, layer 17 is not drawn, while the scene layers still are.
    EXPECT_EQ(gui->drawn, 1);
    EXPECT_EQ(inside->drawn, 2);
}

// The application's hooks in the order the frame calls them, and the pages
// the debug information sees.
std::vector<std::string>& hookJournal()
{
    static std::vector<std::string> journal;
    return journal;
}

TEST_F(SceneTest, TheApplicationsHooksRunInTheirPlacesOfTheFrame)
{
    makeCamera(Vector3(0, 0, -20), Vector3(0, 0, 0));
    hookJournal().clear();
    // The hooks are global; the lambdas capture nothing and write to the function-local journal.
    setRepaintWindowsHook(
        [](CSceneManager*, bool cursor) { hookJournal().push_back(cursor ? "cursor" : "gui"); });
    setDebugGeometryHook([] { hookJournal().push_back("geometry"); });
    setDebugInfoHook([] { hookJournal().push_back("info"); });

    scene->beginRender(true);
    scene->renderScene();
    scene->renderDebugInfo();
    scene->endRender();
    EXPECT_EQ(hookJournal(), (std::vector<std::string> { "gui", "geometry", "cursor", "info" }));

    hookJournal().clear();
    scene->drawGui = false;
    scene->drawCursor = false;
    scene->beginRender(true);
    scene->renderScene();
    scene->endRender();
    // With GUI and cursor off, only the debug-geometry hook runs, and renderDebugInfo was not
    // called.
    EXPECT_EQ(hookJournal(), (std::vector<std::string> { "geometry" }));

    // Cleared so that later tests run without these hooks.
    setRepaintWindowsHook(nullptr);
    setDebugGeometryHook(nullptr);
    setDebugInfoHook(nullptr);
}

TEST_F(SceneTest, ASceneThatGoesIsNoLongerTheSceneInUse)
{
    currentSceneManager = scene.get();
    scene.reset();
    // Destroying the scene that is current resets the global to null.
    EXPECT_EQ(currentSceneManager, nullptr);
    CSceneManager other(device.device());
    currentSceneManager = &other;
    {
        CSceneManager third(device.device());
    }
    // Destroying some other scene leaves the global as it was.
    EXPECT_EQ(currentSceneManager, &other) << "another scene's end leaves it";
    currentSceneManager = nullptr;
}

TEST_F(SceneTest, DeviceLossReachesEveryRenderable)
{
    SquareObject* a = add(0, Vector3());
    SquareObject* b = add(19, Vector3());
    const size_t targets = scene->heldRenderTargetCount();
    // Loss reaches the renderables at both ends of the layer range and releases every render
    // target the scene held; reset restores the same count.
    EXPECT_EQ(scene->onLostDevice(), S_OK);
    EXPECT_EQ(a->lost, 1);
    EXPECT_EQ(b->lost, 1);
    EXPECT_EQ(scene->heldRenderTargetCount(), 0u);
    EXPECT_EQ(scene->onResetDevice(device.device()), S_OK);
    EXPECT_EQ(a->reset, 1);
    EXPECT_EQ(b->reset, 1);
    EXPECT_EQ(scene->heldRenderTargetCount(), targets);
}

TEST_F(SceneTest, ObjectsThatRemoveThemselvesDuringThePasses)
{
    makeCamera(Vector3(0, 0, -20), Vector3(0, 0, 0));
    bool firstDeleted = false;
    bool secondDeleted = false;
    auto* first = new HookedObject(scene.get(), Vector3(0, 0, 0), &firstDeleted);
    auto* second = new HookedObject(scene.get(), Vector3(1, 0, 0), &secondDeleted);
    SquareObject* last = add(4, Vector3(2, 0, 0));
    // Layer 4 is then [last, first, second].
    scene->addRenderable(4, first);
    scene->addRenderable(4, second);
    // The first removes itself with deletion from inside the visibility pass,
    // and the second, while drawn, deletes the last one drawn after it.
    first->onBeginFrame = [this, first] { scene->removeRenderable(first, true); };
    second->onDraw = [this, last] { scene->removeRenderable(last, true); };
    scene->beginRender(true);
    // beginRender runs the visibility pass, so first has already deleted itself; second moves into
    // its slot, which leaves two entries.
    EXPECT_TRUE(firstDeleted);
    EXPECT_EQ(scene->getVisibleList(4).size(), 2u);
    scene->renderScene();
    scene->endRender();
    EXPECT_EQ(second->drawn, 1);
    // Removing last from [last, second] moves second into slot 0.
    EXPECT_EQ(scene->getLayer(4), (std::vector<Scene::Renderable*> { second }));

    // Everything deleted while a frame is open.
    scene->beginRender(true);
    EXPECT_TRUE(scene->deleteAllRenderables());
    scene->renderScene();
    scene->endRender();
    EXPECT_TRUE(secondDeleted);
    // After everything is deleted inside an open frame, the draw finds nothing and the visible
    // list is empty.
    EXPECT_TRUE(scene->getVisibleList(4).empty());
}

TEST_F(SceneTest, CamerasDegenerateOrSetAgain)
{
    CGameCamera* camera = makeCamera(Vector3(0, 0, -20), Vector3(0, 0, 0));
    scene->setCamera(camera); // the current one again: kept, not deleted
    EXPECT_EQ(scene->getCamera(), camera);
    add(1, Vector3());
    {
        QCC::LogCapture log;
        // Equal near and far planes, an eye on its target and a NaN target each log one message.
        camera->setNearFar(5.0f, 5.0f);
        camera->setLookAt(Vector3(1, 1, 1), Vector3(1, 1, 1), Vector3(0, 1, 0));
        camera->setLookAt(Vector3(0, 0, 0), Vector3(0, NAN, 0), Vector3(0, 1, 0));
        EXPECT_EQ(log.count(), 3u);
    }
    scene->findVisibleObjects(camera);
    // After those degenerate calls, the pass still lists the object.
    EXPECT_EQ(scene->getVisibleList(1).size(), 1u);

    // A camera whose projection was never built has planes of no use; the
    // pass still runs on it.
    auto* raw = new CGameCamera();
    scene->setCamera(raw);
    scene->beginRender(true);
    scene->renderScene();
    scene->endRender();
    scene->setCamera(nullptr);
    scene->beginRender(true);
    // The frame is left open; TearDown then destroys the scene.
    scene->renderScene();
}

TEST_F(SceneTest, OctreeParticlesAndPostProcessing)
{
    // The octree's depth is read from the cvar at creation, so each createOctree picks up the
    // current value.
    cv_w_visMgrDepth->setInt(4);
    Scene::LOctree* octree = scene->createOctree(BoxRanges { 0, 100, 0, 50, 0, 100 });
    EXPECT_EQ(octree->getDepth(), 4);
    EXPECT_EQ(scene->getVisibilityManager(), octree);
    cv_w_visMgrDepth->setInt(6);
    EXPECT_EQ(scene->createOctree(BoxRanges {})->getDepth(), 6);

    {
        QCC::LogCapture log;
        // A missing particle script yields null and a log line naming the file.
        EXPECT_EQ(scene->createParticleSystem("Data\\Particles\\smoke.lua"), nullptr);
        EXPECT_TRUE(log.contains("smoke.lua"));
    }

    EXPECT_TRUE(scene->setPostProcessTechnique("FadeOut"));
    EXPECT_EQ(scene->getPostProcessTechnique(), "FadeOut");
    // "Skinned" is rejected and the stored name stays as it was.
    EXPECT_FALSE(scene->setPostProcessTechnique("Skinned"));
    EXPECT_EQ(scene->getPostProcessTechnique(), "FadeOut");
    ID3DXEffect* common = scene->getCommonEffect()->getD3DEffect();
    EXPECT_EQ(common->GetCurrentTechnique(), common->GetTechniqueByName("FadeOut"));
    scene->nextPostProcessTechnique();
    EXPECT_EQ(common->GetCurrentTechnique(), common->GetTechniqueByName("AddGlow"));
    // Stepping moves the effect's current technique on to AddGlow, while the reported name still
    // says FadeOut.
    EXPECT_EQ(scene->getPostProcessTechnique(), "FadeOut");
    // From the last technique the first comes round again.
    ASSERT_TRUE(scene->setPostProcessTechnique("Summa"));
    scene->nextPostProcessTechnique();
    EXPECT_EQ(common->GetCurrentTechnique(), common->GetTechniqueByName("FogOfWarWithBump"));
    scene->setDefaultPostProcess(true);
    EXPECT_EQ(scene->getPostProcessTechnique(), "FadeOut");
    scene->setDefaultPostProcess(false);
    // true reports FadeOut and false reports FogOfWarWithBump, which is also the technique the
    // last step reached.
    EXPECT_EQ(scene->getPostProcessTechnique(), "FogOfWarWithBump");
}

TEST_F(SceneTest, WithoutACommonEffectTheDefaultStandsIn)
{
    // The file goes before this scene is built, so its load fails.
    std::filesystem::remove(folder.path() / "Data" / "Shader" / "Common.fx");
    QCC::LogCapture log;
    CSceneManager bare(device.device());
    ASSERT_NE(bare.getCommonEffect(), nullptr);
    EXPECT_EQ(bare.getCommonEffect(), bare.getEffectManager()->getDefaultEffect());
    EXPECT_TRUE(log.contains("Common.fx"));
    EXPECT_FALSE(bare.setPostProcessTechnique("FadeOut"));
    // Without the common effect, no post-process technique is accepted and the reported name is
    // empty.
    EXPECT_TRUE(bare.getPostProcessTechnique().empty());
}
