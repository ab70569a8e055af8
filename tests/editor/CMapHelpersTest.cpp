// The editor's selection of map objects: picks by radius and rectangle,
// moving and dropping, deleting, and the indicator drawn at every selected
// object, house and unit.
#include "editor/CMapHelpers.h"

#include "StrategicLevel/map/QuaternionEuler.h"
#include "platform/d3d9/D3D9Backend.h"
#include "render/RenderMath.h"
#include "render/camera/CGameCamera.h"
#include "render/device/CD3DDevice.h"
#include "render/fx/EffectManager.h"
#include "render/objects/CObjFileRenderObject.h"
#include "render/scene/CSceneManager.h"
#include "tactical/battlefield/CHouse.h"
#include "tactical/battlefield/CTacticMapMisc.h"
#include "tactical/units/TLBaseUnit.h"

#include "support/SceneTestSupport.h"
#include "support/TerrainTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

using namespace testing_support;

namespace {

// Fixture with a scene whose one camera looks from (50, 100, 0) down at (50, 0, -50). A fresh
// CMapHelpers works on the fixture's own misc, house and unit collections, so each test starts
// with empty collections.
class EditorSelection : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(device.device(), nullptr);
        scene = std::make_unique<CSceneManager>(device.device());
        CGameCamera* camera = scene->createCamera("test");
        camera->setAspect(1.6f);
        camera->setFov(1.0f);
        camera->setNearFar(1.0f, 1000.0f);
        camera->setLookAt(Vector3(50, 100, 0), Vector3(50, 0, -50), Vector3(0, 1, 0));
        // CMapHelpers gets raw pointers; the fixture owns the scene and the three collections for
        // the whole test.
        helpers = std::make_unique<CMapHelpers>(scene.get(), &miscs, &houses, &units);
    }

    // Creates an object at the given position and hands ownership to miscs. It returns the pointer
    // miscs.add gives back, which the tests compare with the selection.
    CTacticMapMisc* misc(const Vector3& at)
    {
        auto object = std::make_unique<CTacticMapMisc>();
        object->position = at;
        return miscs.add(std::move(object));
    }

    // Where the camera shows a world point, in pixels.
    Vector3 onScreen(const Vector3& point) const
    {
        D3DVIEWPORT9 viewport {};
        getViewport(viewport);
        const Vector3 p = scene->getCamera()->projectPoint(point);
        // projectPoint yields coordinates in -1..1; x maps left to right and y is flipped because
        // pixel rows grow downward. For an 800 by 600 viewport, p = (0.5, 0.5) gives (600, 150).
        return Vector3((p.x + 1.0f) * 0.5f * static_cast<float>(viewport.Width),
            (1.0f - p.y) * 0.5f * static_cast<float>(viewport.Height), 0.0f);
    }

    GameFolder folder;
    // Declared before scene, so the scene is destroyed first; helpers, declared last, is destroyed
    // before everything it points at.
    SceneDevice device;
    std::unique_ptr<CSceneManager> scene;
    MiscsManager miscs;
    HouseSelector houses;
    TLUnitSelection units;
    std::unique_ptr<CMapHelpers> helpers;
};

} // namespace

TEST_F(EditorSelection, AClickPicksWithinFiveUnitsOnce)
{
    CTacticMapMisc* at5 = misc(Vector3(53, 40, -46));
    misc(Vector3(55.01f, 0, -50));
    CTacticMapMisc* near = misc(Vector3(50, 0, -50));
    // The radius is measured across the ground only. at5 lies 3 along x and 4 along z from the
    // click, 5 in all, and counts despite its height of 40; the object 5.01 away does not.
    EXPECT_EQ(helpers->selectAtPoint(Vector3(50, 0, -50), true), 2);
    // Adding (false) the same objects again still finds two but does not list them twice.
    EXPECT_EQ(helpers->selectAtPoint(Vector3(50, 0, -50), false), 2);
    std::vector<CTacticMapMisc*> expected { at5, near };
    // getSelection comes back in pointer order, so the expectation is sorted the same way.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(helpers->getSelection(), expected);
    // Replacing (true) with a click that hits nothing leaves the selection empty.
    EXPECT_EQ(helpers->selectAtPoint(Vector3(0, 0, 0), true), 0);
    EXPECT_TRUE(helpers->getSelection().empty());
}

TEST_F(EditorSelection, ARectanglePicksWhatLiesStrictlyInside)
{
    CTacticMapMisc* inside = misc(Vector3(50, 0, -50));
    CTacticMapMisc* onEdge = misc(Vector3(60, 0, -50));
    misc(Vector3(90, 0, -50));
    const Vector3 centre = onScreen(inside->position);
    const Vector3 edge = onScreen(onEdge->position);
    TLBaseUnit unit;
    units.units.push_back(&unit);
    // Corners in any order; one side runs through the second object.
    const float across = 2 * centre.x - edge.x;
    // beyond moves that side one pixel past onEdge, away from the centre, so the second rectangle
    // takes it in.
    const float beyond = edge.x + (edge.x > centre.x ? 1.0f : -1.0f);
    EXPECT_EQ(
        helpers->selectInRect(Vector3(edge.x, centre.y + 20, 0), Vector3(across, centre.y - 20, 0), true), 1);
    EXPECT_EQ(helpers->getSelection(), std::vector<CTacticMapMisc*> { inside });
    // A replacing rectangle drops the unit selection too.
    EXPECT_TRUE(units.units.empty());
    // With false the result counts everything inside, and inside, already selected, is not listed
    // again.
    EXPECT_EQ(
        helpers->selectInRect(Vector3(beyond, centre.y + 20, 0), Vector3(across, centre.y - 20, 0), false),
        2);
    EXPECT_EQ(helpers->getSelection().size(), 2u);
}

TEST_F(EditorSelection, SelectedObjectsMoveDropOntoTheGroundAndGo)
{
    // Ground height is half the x coordinate.
    TestTerrain terrain(40, 40, 4.0f, [](float x, float) { return x * 0.5f; });
    CTacticMapMisc* a = misc(Vector3(10, 3, -10));
    CTacticMapMisc* b = misc(Vector3(12, 3, -12));
    CTacticMapMisc* other = misc(Vector3(100, 0, -100));
    helpers->selectAtPoint(Vector3(11, 0, -11), true);
    helpers->moveSelection(Vector3(1, 2, 0));
    EXPECT_EQ(a->position, Vector3(11, 5, -10));
    // The move also updates the world matrix, whose fourth row holds the translation.
    EXPECT_FLOAT_EQ(a->world[3][1], 5.0f);
    // true drops onto the ground: a goes from x = 11 to 12 and lands at 12 * 0.5 = 6, whatever its
    // height before.
    helpers->placeSelection(Vector3(1, 0, 0), true);
    EXPECT_FLOAT_EQ(a->position.y, 6.0f);
    // b went from x = 12 to 13 with the move and to 14 here, so 14 * 0.5 = 7.
    EXPECT_FLOAT_EQ(b->position.y, 7.0f);
    // false adds the offset without dropping: b rises from 7 to 8.
    helpers->placeSelection(Vector3(0, 1, 0), false);
    EXPECT_FLOAT_EQ(b->position.y, 8.0f);
    helpers->deleteSelection();
    EXPECT_TRUE(helpers->getSelection().empty());
    ASSERT_EQ(miscs.getCount(), 1u);
    EXPECT_EQ(miscs.get(0), other);
}

TEST_F(EditorSelection, TheIndicatorIsMadeOnlyWhenSomethingIsSelected)
{
    helpers->drawSelection();
    EXPECT_TRUE(scene->getLayer(CMapHelpers::kIndicatorLayer).empty());
    CMapHelpers sceneless(nullptr, &miscs, nullptr, nullptr);
    EXPECT_EQ(sceneless.getSelectionIndicator(), nullptr);

    CTacticMapMisc* object = misc(Vector3(50, 0, -50));
    object->heightOffset = 2.0f;
    object->eulerAngles = Vector3(0, 1, 0);
    helpers->addToSelection(object);
    helpers->addToSelection(object);
    EXPECT_EQ(helpers->getSelection().size(), 1u);
    helpers->drawSelection();
    CObjFileRenderObject* indicator = helpers->getSelectionIndicator();
    ASSERT_NE(indicator, nullptr);
    EXPECT_EQ(scene->getLayer(CMapHelpers::kIndicatorLayer), std::vector<Scene::Renderable*> { indicator });
    EXPECT_FALSE(indicator->getDrawFlag());
    EXPECT_EQ(indicator->getEffect()->getName(), "ObjFileRenderObject");
    // The indicator sits at the object's position raised by heightOffset, 0 + 2 = 2, and takes the
    // object's Euler angles.
    EXPECT_EQ(indicator->getPosition(), Vector3(50, 2, -50));
    EXPECT_EQ(indicator->getEulerAngles(), Vector3(0, 1, 0));

    CHouse house;
    house.position = Vector3(40, 0, -40);
    houses.selected.push_back(&house);
    helpers->clearSelection();
    helpers->drawSelection();
    // The pointer taken earlier is checked again, so drawing moved the existing indicator instead
    // of making another; at a house its scale is 2.
    EXPECT_EQ(indicator->getPosition(), Vector3(40, 0, -40));
    EXPECT_EQ(indicator->getScale(), Vector3(2, 2, 2));

    // A unit turned by 0.5 about y: its angles come from its matrix, the
    // turn negated.
    houses.selected.clear();
    TLBaseUnit unit;
    unit.position = Vector3(30, 0, -30);
    D3DXMATRIX rows {};
    D3DXMatrixRotationY(&rows, 0.5f);
    D3DXMATRIX columns {};
    // D3DXMatrixRotationY builds the turn for row vectors; its transpose is what goes into the
    // unit's matrix.
    D3DXMatrixTranspose(&columns, &rows);
    unit.worldMatrix = fromD3DMatrix(columns);
    units.units.push_back(&unit);
    helpers->drawSelection();
    EXPECT_EQ(indicator->getPosition(), Vector3(30, 0, -30));
    EXPECT_NEAR(indicator->getEulerAngles().x, 0.0f, 1e-5f);
    EXPECT_NEAR(indicator->getEulerAngles().y, -0.5f, 1e-5f);
    EXPECT_NEAR(indicator->getEulerAngles().z, 0.0f, 1e-5f);
}

TEST(QuaternionEuler, AnglesOfRotationsAndThePoles)
{
    // h is both sin and cos of pi/4, so (h, 0, 0, h) is a quarter turn about x, and likewise for y
    // and z.
    const float h = std::sqrt(0.5f);
    struct Case {
        float x, y, z, w;
        Vector3 angles;
    };
    const auto halfPi = static_cast<float>(std::numbers::pi / 2);
    const Case cases[] = {
        { 0, 0, 0, 1, Vector3(0, 0, 0) },
        { h, 0, 0, h, Vector3(halfPi, 0, 0) },
        { 0, h, 0, h, Vector3(0, halfPi, 0) },
        { 0, 0, h, h, Vector3(0, 0, halfPi) }, // t = 0.5: the north pole
        { 0, 0, -h, h, Vector3(0, 0, -halfPi) },
    };
    for (const Case& c : cases) {
        const Vector3 angles = quaternionToEuler(c.x, c.y, c.z, c.w);
        EXPECT_NEAR(angles.x, c.angles.x, 1e-5f);
        EXPECT_NEAR(angles.y, c.angles.y, 1e-5f);
        EXPECT_NEAR(angles.z, c.angles.z, 1e-5f);
    }
}

TEST(D3DXMatrixDecompose, SplitsScaleRotationAndTranslation)
{
    const D3DXQUATERNION turn { 0.0f, std::sin(0.3f), 0.0f, std::cos(0.3f) };
    D3DXMATRIX rotation {};
    D3DXMatrixRotationQuaternion(&rotation, &turn);
    D3DXMATRIX scale {};
    D3DXMatrixScaling(&scale, 2.0f, 3.0f, 4.0f);
    D3DXMATRIX m {};
    // Scale times rotation: with D3DX row vectors the scale applies first, the order Decompose
    // splits out.
    D3DXMatrixMultiply(&m, &scale, &rotation);
    m.m[3][0] = 7.0f;
    m.m[3][1] = 8.0f;
    m.m[3][2] = 9.0f;
    D3DXVECTOR3 s {};
    D3DXVECTOR3 t {};
    D3DXQUATERNION q {};
    ASSERT_EQ(D3DXMatrixDecompose(&s, &q, &t, &m), S_OK);
    EXPECT_NEAR(s.x, 2.0f, 1e-5f);
    EXPECT_NEAR(s.y, 3.0f, 1e-5f);
    EXPECT_NEAR(s.z, 4.0f, 1e-5f);
    EXPECT_NEAR(q.y, turn.y, 1e-5f);
    EXPECT_NEAR(q.w, turn.w, 1e-5f);
    EXPECT_FLOAT_EQ(t.z, 9.0f);
    D3DXMATRIX flat {};
    D3DXMatrixScaling(&flat, 1.0f, 0.0f, 1.0f);
    // A zero scale along y makes the matrix singular, so decomposing fails, and q is overwritten
    // with w = 1.
    EXPECT_EQ(D3DXMatrixDecompose(&s, &q, &t, &flat), E_FAIL);
    EXPECT_EQ(q.w, 1.0f);
}
