/*
 * Tests the render object's defaults, its level of detail, user pointer, visibility, world matrix
 * and render states, on the Direct3D 9 back end of the test support. BareObject has no bounding
 * volume and draws nothing, so only base-class behaviour shows. Visibility joins the enabled flag
 * with the bounding volume, and an attached movable node takes over the position and the world
 * matrix. An object keeps the default states until one really changes, and while the device holds
 * the defaults it sends no state calls.
 */
#include "render/objects/CRenderObject.h"

#include "platform/d3d9/D3D9Backend.h"
#include "render/camera/CBoundingSphere.h"
#include "render/camera/CGameCamera.h"
#include "render/scene/MovableNode.h"
#include "render/state/CStateMgr.h"

#include "support/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using testing_support::SquareObject;

namespace {

// A render object without a bounding volume.
class BareObject : public CRenderObject {
public:
    // Built with the misc kind and no scene, so setEffect later finds nothing.
    BareObject()
        : CRenderObject(RenderObjectMisc, nullptr)
    {
    }
    void Render_cam(CBaseCamera*) override { }
    HRESULT onResetDevice(IDirect3DDevice9*) override { return S_OK; }
    HRESULT onLostDevice() override { return S_OK; }
};

// A volume that is not a sphere: its own answer.
class AnsweringVolume : public CBoundingObject {
public:
    bool isInView(const CBaseCamera*) const override { return true; }
    bool contains(const Vector3&) const override { return false; }
};

} // namespace

TEST(CRenderObject, StartsWithTheTableDefaults)
{
    const int32_t before = CObjectWithUnikalNumber::counterValue();
    BareObject object;
    // The name is the prefix "RO_", a "_" and the next counter value.
    EXPECT_EQ(object.getName(), "RO__" + std::to_string(before + 1));
    EXPECT_EQ(object.getKind(), RenderObjectMisc);
    EXPECT_EQ(object.getTextureName(), "empty");
    EXPECT_EQ(object.getTextureFormat(), D3DFMT_R5G6B5);
    EXPECT_EQ(object.getMipLevels(), 1u);
    EXPECT_TRUE(object.isEnabled());
    EXPECT_FALSE(object.getAuxFlag());
    EXPECT_EQ(object.getUserPointer(), nullptr);
    EXPECT_EQ(object.getEffect(), nullptr);
    EXPECT_EQ(object.getShadowEffect(), nullptr);
    object.setEffect("Default"); // no scene: nothing
    EXPECT_EQ(object.getEffect(), nullptr);
}

TEST(CRenderObject, LevelOfDetailCountsTheDistancesNotGreater)
{
    BareObject object;
    // With no distances the index stays 0 at any range.
    object.selectLod(1000.0f);
    EXPECT_EQ(object.getLodIndex(), 0u);
    object.setLodDistances({ 50.0f, 100.0f });
    // The index counts the distances not greater than the range: 50 counts at 50 itself, so 50
    // gives 1 and 100 gives 2.
    const std::pair<float, uint32_t> cases[] = { { 30, 0 }, { 50, 1 }, { 75, 1 }, { 100, 2 }, { 150, 2 } };
    for (const auto& [distance, lod] : cases) {
        object.selectLod(distance);
        EXPECT_EQ(object.getLodIndex(), lod) << distance;
    }
    CGameCamera camera;
    camera.setLookAt(Vector3(0, 0, -60), Vector3(0, 0, 0), Vector3(0, 1, 0));
    // The camera is 60 from the object at the origin; only 50 is not greater, which gives level 1.
    object.updateLod(&camera);
    EXPECT_EQ(object.getLodIndex(), 1u);
}

TEST(CRenderObject, UserPointerKeepsElementZero)
{
    BareObject object;
    int a = 0;
    int b = 0;
    // setUserPointer returns the pointer it replaces, null the first time.
    EXPECT_EQ(object.setUserPointer(&a), nullptr);
    EXPECT_EQ(object.getUserPointer(), &a);
    EXPECT_EQ(object.setUserPointer(&b), &a);
}

TEST(CRenderObject, VisibilityFollowsEnabledVolumeAndNode)
{
    CGameCamera camera;
    camera.setNearFar(1.0f, 100.0f);
    camera.setFov(1.0f);
    // The camera is at the origin, looks down +z and sees from 1 to 100.
    camera.setLookAt(Vector3(0, 0, 0), Vector3(0, 0, 1), Vector3(0, 1, 0));

    BareObject bare;
    EXPECT_TRUE(bare.isVisible(&camera));
    bare.setEnabled(false);
    EXPECT_FALSE(bare.isVisible(&camera));
    EXPECT_FALSE(bare.isEnabled());

    SquareObject square(nullptr, Vector3(0, 0, -10), 1.0f, 0);
    // The square sits at z = -10, behind the camera.
    EXPECT_FALSE(square.isVisible(&camera));
    MovableTree tree;
    MovableNode* node = tree.createNode(nullptr);
    node->setPosition(Vector3(0, 0, 10));
    square.setMovableNode(node);
    // Attached to a node at z = 10, the square is tested where the node is, and it is in view.
    EXPECT_TRUE(square.isVisible(&camera));
    // The volume moved, the placement did not, until it is asked for.
    EXPECT_EQ(square.CMovableObject::getPosition(), Vector3(0, 0, -10));
    EXPECT_EQ(square.getPosition(), Vector3(0, 0, 10));
}

TEST(CRenderObject, SphereVolumeIsTestedAsItsLastUpdateLeftIt)
{
    CGameCamera camera;
    camera.setNearFar(1.0f, 100.0f);
    camera.setFov(1.0f);
    camera.setLookAt(Vector3(0, 0, 0), Vector3(0, 0, 1), Vector3(0, 1, 0));

    BareObject object;
    // A raw pointer to the sphere is kept, so the test can change it after the object takes
    // ownership.
    auto sphere = std::make_unique<CBoundingSphere>(Vector3(0, 0, -10), 1.0f);
    CBoundingSphere* volume = sphere.get();
    object.setBoundingObject(std::move(sphere));
    EXPECT_FALSE(object.isVisible(&camera));
    // setPosition carries the sphere's centre into view.
    object.setPosition(Vector3(0, 0, 10));
    EXPECT_TRUE(object.isVisible(&camera));
    // With a sphere volume a null camera gives invisible, unlike an object that has no volume.
    EXPECT_FALSE(object.isVisible(nullptr));
    // Changed behind the object's back, the volume counts from its update on.
    volume->centre = Vector3(0, 0, -10);
    // Radius 15 around z = -10 reaches z = 5, past the near plane at 1, so it is visible after
    // update.
    volume->radius = 15.0f;
    volume->update();
    EXPECT_TRUE(object.isVisible(&camera));
    volume->radius = 1.0f;
    volume->update();
    EXPECT_FALSE(object.isVisible(&camera));

    // A volume that is not a sphere gives its own answer.
    object.setBoundingObject(std::make_unique<AnsweringVolume>());
    EXPECT_TRUE(object.isVisible(&camera));
    object.setBoundingObject(std::make_unique<CBoundingSphere>(Vector3(0, 0, -10), 1.0f));
    EXPECT_FALSE(object.isVisible(&camera));
    // Removing the volume brings back the visible-by-default case.
    object.setBoundingObject(nullptr);
    EXPECT_TRUE(object.isVisible(&camera));
}

TEST(CRenderObject, WorldMatrixInDirect3DForm)
{
    BareObject object;
    object.setPosition(Vector3(1, 2, 3));
    // 0.7853982 is a quarter of pi, the half angle of a quarter turn about y.
    object.setOrientation(Quaternion(0, std::sin(0.7853982f), 0, std::cos(0.7853982f)));
    Matrix4 world;
    object.getWorldMatrix(world);
    // The translation sits in row 3, as in Direct3D's row-vector matrices.
    EXPECT_FLOAT_EQ(world.m[3][0], 1.0f);
    EXPECT_FLOAT_EQ(world.m[3][2], 3.0f);
    // Row 2 is where local +z goes: +x for a quarter turn about y.
    EXPECT_NEAR(world.m[2][0], 1.0f, 1e-6f);

    Matrix4 explicitWorld;
    explicitWorld.m[3][1] = 42.0f;
    object.setWorldMatrix(explicitWorld);
    // With the flag set, getWorldMatrix returns the explicit matrix unchanged.
    object.setUseWorldMatrix(true);
    object.getWorldMatrix(world);
    EXPECT_EQ(world, explicitWorld);

    MovableTree tree;
    MovableNode* node = tree.createNode(nullptr);
    node->setPosition(Vector3(7, 8, 9));
    object.setMovableNode(node);
    // An attached node overrides even the explicit matrix: its position fills row 3, and row 0's
    // fourth column stays 0.
    object.getWorldMatrix(world);
    EXPECT_FLOAT_EQ(world.m[3][0], 7.0f);
    EXPECT_FLOAT_EQ(world.m[3][2], 9.0f);
    EXPECT_FLOAT_EQ(world.m[0][3], 0.0f);
    EXPECT_EQ(object.getPosition(), Vector3(7, 8, 9));
}

TEST(CRenderObject, OwnStatesOnlyAfterARealChange)
{
    testing_support::SceneDevice scene;
    ASSERT_NE(scene.device(), nullptr);
    BareObject object;
    EXPECT_TRUE(object.usesDefaults());
    EXPECT_EQ(object.getCullMode(), CStateMgr::defaultRenderStates()[D3DRS_CULLMODE]);

    // Setting a state to its current value is no change, so the object keeps the defaults.
    object.setRenderState(D3DRS_CULLMODE, object.getCullMode());
    EXPECT_TRUE(object.usesDefaults());

    d3d9::DeviceControl* control = d3d9::control(scene.device());
    // Puts the defaults on the device first, so the next apply has no state to send.
    CStateMgr::applyDefaults();
    control->resetCallCounts();
    EXPECT_TRUE(object.applyRenderStates());
    // The device holds the defaults already: only the material goes out.
    EXPECT_EQ(control->callCount(d3d9::Call::SetRenderState), 0u);
    EXPECT_EQ(control->callCount(d3d9::Call::SetMaterial), 1u);

    object.setRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    EXPECT_FALSE(object.usesDefaults());
    control->resetCallCounts();
    object.applyRenderStates();
    EXPECT_GT(control->callCount(d3d9::Call::SetRenderState), 0u);
    // Sending its own states clears the manager's record that the defaults are on the device.
    EXPECT_FALSE(CStateMgr::defaultsApplied());
    DWORD cull = 0;
    scene.device()->GetRenderState(D3DRS_CULLMODE, &cull);
    // The device now holds the object's cull mode.
    EXPECT_EQ(cull, static_cast<DWORD>(D3DCULL_NONE));
}
