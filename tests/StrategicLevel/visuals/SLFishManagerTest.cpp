// Map figures over the small test map: slots, overlaps and where a figure
// whose true position is taken is drawn.
#include "StrategicLevel/visuals/SLFishManager.h"
#include "StrategicLevel/visuals/SLCityFish.h"
#include "StrategicLevel/visuals/SLPathRO.h"

#include "StrategicLevel/map/StrategicMapFixture.h"
#include "render/objects/CObjFileRenderObject.h"
#include "render/scene/CSceneManager.h"
#include "support/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using testing_support::SavedCVar;
using testing_support::StrategicMapFixture;

namespace {

// A figure that walks in a direction of its choice (none: standing).
class Walker : public SLMovableFish {
public:
    // The radius is the figure's reach used by the overlap checks: two figures clash when closer
    // than their radii summed.
    explicit Walker(float r) { radius = r; }
    // Reports the stored direction, and whether it is walking at all through the return value; a
    // standing Walker returns false.
    bool getMoveDirection(Vector3& out) override
    {
        out = direction;
        return moving;
    }
    Vector3 direction;
    bool moving = false;
};

class FiguresTest : public StrategicMapFixture {
protected:
    void SetUp() override
    {
        useSmallMap();
        makeMap();
        // The cities' figures stand aside: these tests place persons alone.
        for (int32_t i = 0; i < map->getCityManager()->getCitiesCount(); ++i) {
            if (SLCityFish* figure = map->getCityManager()->getCityByIndex(i)->getFish()) {
                // The city figures are hidden so they take no part in overlap checks; hidden
                // figures are stepped over, as a later test shows.
                figure->visible = false;
            }
        }
    }

    // Distance on the ground plane only (x and z); y is ignored because placement snaps y to the
    // ground height.
    static float groundDistance(const Vector3& a, const Vector3& b)
    {
        return std::hypot(a.x - b.x, a.z - b.z);
    }

    SLFishManager manager;
};

} // namespace

TEST_F(FiguresTest, FiguresTakeSlotsAndFreedIdsComeBack)
{
    // The manager's table holds the map's city figures first, so the first new figure gets the id
    // equal to the city count.
    const int32_t cities = static_cast<int32_t>(manager.getFishes().size()); // the map's city figures
    EXPECT_EQ(cities, map->getCityManager()->getCitiesCount());
    auto a = std::make_unique<Walker>(10.0f);
    auto b = std::make_unique<Walker>(10.0f);
    EXPECT_EQ(a->getId(), cities);
    EXPECT_EQ(b->getId(), cities + 1);
    // Freeing a figure nulls its slot without shrinking the table, and the next figure takes the
    // lowest free id again.
    a.reset();
    EXPECT_EQ(manager.getFishes()[static_cast<size_t>(cities)], nullptr);
    Walker c(10.0f);
    EXPECT_EQ(c.getId(), cities);
    // An id beyond the table is ignored, so the size stays at the cities plus the two slots used.
    manager.releaseFish(cities + 7); // outside the table: nothing
    EXPECT_EQ(manager.getFishes().size(), static_cast<size_t>(cities + 2));
}

TEST_F(FiguresTest, TwoFiguresWhoseRadiiSumTo200StandAtLeast200Apart)
{
    Walker first(100.0f);
    first.setPos(Vector3(200.0f, 0.0f, -250.0f));
    Walker second(100.0f);
    second.moving = true;
    second.direction = Vector3(0.0f, 0.0f, 1.0f); // walking toward the first
    // pos is set directly to give the second a previous position 50 behind, so its walk runs +z
    // toward the first; the requested point 400 is 150 from the first, short of the 200 the radii
    // sum to.
    second.pos = Vector3(200.0f, 0.0f, -450.0f);
    second.setPos(Vector3(200.0f, 0.0f, -400.0f)); // 150 from the first
    EXPECT_GE(groundDistance(first.getPos(), second.getPos()), 200.0f - 1e-2f);
    // The requested position is kept as the wanted one even though the figure is drawn elsewhere,
    // and the pin marks that displacement.
    EXPECT_EQ(second.getWantedPos(), Vector3(200.0f, 0.0f, -400.0f));
    EXPECT_TRUE(second.isPinShown());
    // Once the first has gone the second goes back to its true position.
    first.setPos(Vector3(450.0f, 0.0f, -50.0f));
    // The first now stands at (450, -50), about 430 from the wanted (200, -400), more than 200, so
    // update puts the second back on its wanted point and hides the pin.
    second.update();
    EXPECT_FALSE(second.isPinShown());
    EXPECT_EQ(groundDistance(second.getPos(), second.getWantedPos()), 0.0f);
}

TEST_F(FiguresTest, AStandingFigureGoesToTheFirstFreePointOfTheSpiral)
{
    Walker first(40.0f);
    first.setPos(Vector3(250.0f, 0.0f, -250.0f));
    Walker second(40.0f);
    second.setPos(Vector3(250.0f, 0.0f, -250.0f));
    // Ring 50 is inside the first's reach of 80; ring 100 straight north is free.
    EXPECT_NEAR(second.getPos().x, 250.0f, 1e-3f);
    EXPECT_NEAR(second.getPos().z, -350.0f, 1e-3f);
    float ground = 0.0f;
    // The spiral's chosen point takes its y from the ground height there.
    ASSERT_TRUE(map->getGroundHeight(second.getPos(), ground));
    EXPECT_FLOAT_EQ(second.getPos().y, ground);
    // A figure whose every candidate is taken stays where it was drawn.
    Walker huge(600.0f);
    huge.pos = Vector3(1.0f, 2.0f, 3.0f);
    // When no candidate is free, the function returns the figure's current pos (1, 2, 3), not the
    // requested point.
    EXPECT_EQ(findFreeSpotSpiral(&huge, Vector3(250.0f, 0.0f, -250.0f)), Vector3(1.0f, 2.0f, 3.0f));
}

TEST_F(FiguresTest, AFigureDisplacedByLessThanTenUnitsShowsNoPin)
{
    Walker lone(20.0f);
    float ground = 0.0f;
    // sampleGroundHeight over kGroundRadius gives the height the figure is set to, so its y should
    // equal this sample.
    ASSERT_TRUE(sampleGroundHeight(Vector3(300.0f, 0.0f, -300.0f), SLMovableFish::kGroundRadius, ground));
    lone.setPos(Vector3(300.0f, ground, -300.0f));
    EXPECT_FALSE(lone.isPinShown());
    EXPECT_FLOAT_EQ(lone.getPos().y, ground);
    // Hidden figures are stepped over.
    Walker hidden(200.0f);
    hidden.visible = false;
    hidden.pos = Vector3(300.0f, 0.0f, -300.0f);
    // The hidden figure stands on the same point with a radius of 200, yet it is not reported
    // because it is not visible.
    EXPECT_EQ(findOverlappingFish(&lone, Vector3(300.0f, 0.0f, -300.0f), nullptr), nullptr);
}

// The circle lies on the ground plane, so y is ignored: the first ray passes 5 from a unit circle,
// the second touches it at x = 0 (t = 10 twice), and the third enters and leaves the circle of
// radius 2 at x = -2 and x = 2, t = 8 and 12.
TEST(FigurePlacement, RaysMeetCirclesInNoneOneOrTwoRoots)
{
    float t0 = 0.0f;
    float t1 = 0.0f;
    EXPECT_EQ(intersectRayCircle(Vector3(-10, 0, 5), Vector3(1, 0, 0), Vector3(), 1.0f, t0, t1), 0);
    EXPECT_EQ(intersectRayCircle(Vector3(-10, 0, 1), Vector3(1, 0, 0), Vector3(), 1.0f, t0, t1), 1);
    EXPECT_FLOAT_EQ(t0, 10.0f);
    EXPECT_FLOAT_EQ(t1, 10.0f);
    EXPECT_EQ(intersectRayCircle(Vector3(-10, 7, 0), Vector3(1, 0, 0), Vector3(0, -3, 0), 2.0f, t0, t1), 2);
    EXPECT_FLOAT_EQ(t0, 8.0f);
    EXPECT_FLOAT_EQ(t1, 12.0f);
}

TEST_F(FiguresTest, PinAndLinkStandInTheSceneWhileTheFigureIsDisplaced)
{
    testing_support::SceneDevice device;
    CSceneManager scene(device.device());
    // SavedCVar puts each console variable back when the test ends, so the values set here do not
    // leak into other tests.
    SavedCVar size(cv_ai_slFishLinkPointSize);
    SavedCVar spacing(cv_ai_slFishLinkPointsMinDist);
    cv_ai_slFishLinkPointSize->setFromString("6");
    cv_ai_slFishLinkPointsMinDist->setFromString("20");
    Walker first(40.0f);
    first.setPos(Vector3(250.0f, 0.0f, -250.0f));
    Walker second(40.0f);
    // The pin and link exist but stay disabled until the figure is drawn away from its wanted
    // position.
    second.createPinAndLink(&scene, "PersonRealPos.obj");
    ASSERT_NE(second.getPin(), nullptr);
    EXPECT_FALSE(second.getPin()->getEnabledFlag());
    second.setPos(Vector3(250.0f, 0.0f, -250.0f));
    EXPECT_TRUE(second.getPin()->getEnabledFlag());
    EXPECT_TRUE(second.getLink()->getEnabledFlag());
    // The spiral draws the figure on the 100 ring while the pin stays at the wanted point, so the
    // link covers 100 units: 100 / 20 = 5 dots.
    EXPECT_EQ(second.getPin()->getPosition(), Vector3(250.0f, 0.0f, -250.0f));
    EXPECT_EQ(second.getLink()->getQuads().size(), 5u); // 100 units at a spacing of 20
    // Hiding the figure disables the pin and the link along with it.
    second.setVisible(false);
    EXPECT_FALSE(second.getPin()->getEnabledFlag());
    EXPECT_FALSE(second.getLink()->getEnabledFlag());
}

TEST(CityFigure, TheModelStandsWhereTheDescriptionPutsIt)
{
    testing_support::SceneDevice device;
    CSceneManager scene(device.device());
    SLCityFish city(3, "sl_city.obj", Vector3(10.0f, 2.0f, -30.0f), Vector3(2.0f, 2.0f, 2.0f),
        Vector3(0.0f, 0.5f, 0.0f), 24.0f);
    // The size stays zero until a model is made.
    EXPECT_EQ(city.getSize(), Vector3());
    ASSERT_TRUE(city.createModel(&scene));
    CObjFileRenderObject* model = city.getModel();
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->getPosition(), Vector3(10.0f, 2.0f, -30.0f));
    EXPECT_EQ(model->getScale(), Vector3(2.0f, 2.0f, 2.0f));
    EXPECT_TRUE(model->getOption());
    EXPECT_TRUE(model->getAuxFlag());
    const auto& layer = scene.getLayer(SLCityFish::kRenderLayer);
    EXPECT_NE(std::find(layer.begin(), layer.end(), model), layer.end());
    // A second createModel succeeds without making a second model.
    EXPECT_TRUE(city.createModel(&scene));
    EXPECT_EQ(city.getModel(), model);
    city.hide();
    EXPECT_FALSE(model->getEnabledFlag());
    city.show();
    EXPECT_TRUE(model->getEnabledFlag());
    SLCityFish bare(4, "", Vector3(), Vector3(1, 1, 1), Vector3(), 0.0f);
    // With an empty model file name there is no model to make, and createModel returns false.
    EXPECT_FALSE(bare.createModel(&scene));
}
