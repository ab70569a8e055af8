// Radius circles: the ring's quads, the radius between its bounds, the
// description read from a parameter node.
#include "StrategicLevel/visuals/SLUnitRadius.h"
#include "StrategicLevel/visuals/CSLRadiusRO.h"

#include "foundation/attr/AttributeTree.h"
#include "render/scene/CSceneManager.h"
#include "support/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

class RadiusTest : public ::testing::Test {
protected:
    // The set is given the scene before any circle is added; the device and scene members are
    // declared before the set so they are built first.
    RadiusTest() { set.scene = &scene; }

    static Vector3 quadCentre(const SLGroundQuad& quad)
    {
        float x = 0.0f;
        float z = 0.0f;
        groundQuadCentre(quad, x, z);
        return Vector3(x, 0.0f, z);
    }

    testing_support::SceneDevice device;
    CSceneManager scene { device.device() };
    SLUnitRadiusSet set;
};

} // namespace

TEST_F(RadiusTest, ARingOfFourQuadsStandsAtTheQuarters)
{
    CSLRadiusRO ring(&scene);
    // Arguments: 4 quads on a radius of 100, each 10 along the circle and 20 across it; the quads
    // step 90 degrees, from +z through +x, -z and -x.
    ring.rebuild(4, 100.0f, 10.0f, 20.0f, "sl_radius_general.dds");
    ASSERT_EQ(ring.getQuads().size(), 4u);
    const Vector3 expected[]
        = { Vector3(0, 0, 100), Vector3(100, 0, 0), Vector3(0, 0, -100), Vector3(-100, 0, 0) };
    for (size_t i = 0; i < 4; ++i) {
        const Vector3 at = quadCentre(ring.getQuads()[i]);
        EXPECT_NEAR(at.x, expected[i].x, 1e-3f) << i;
        EXPECT_NEAR(at.z, expected[i].z, 1e-3f) << i;
    }
    // The first quad: its width along x (the circle), its depth along z (the radius).
    const SLGroundQuad& first = ring.getQuads()[0];
    // The first quad sits at (0, 100), where the circle runs along x, so its x extent is the width
    // 10 and its z extent the depth 20.
    EXPECT_NEAR(first[2].x - first[0].x, 10.0f, 1e-4f);
    EXPECT_NEAR(first[2].z - first[0].z, 20.0f, 1e-4f);
    EXPECT_TRUE(ring.getAuxFlag());
    EXPECT_FLOAT_EQ(ring.getRadius(), 100.0f);
    // A count of zero clears the ring.
    ring.rebuild(0, 50.0f, 10.0f, 10.0f, "");
    EXPECT_TRUE(ring.getQuads().empty());
}

TEST_F(RadiusTest, TheRadiusIsClampedAndTheRingFollowsIt)
{
    // From 100 with 10 quads of 10 by 10, up to 300 with 30 quads of 30 by 50; the circle starts
    // at its minimum radius.
    set.addRadius("army", 100.0f, 10, { 10.0f, 10.0f }, 300.0f, 30, { 30.0f, 50.0f }, "");
    SLUnitRadius* circle = set.getRadius("army");
    ASSERT_NE(circle, nullptr);
    ASSERT_NE(circle->render, nullptr);
    EXPECT_EQ(circle->render->getQuads().size(), 10u); // at its minimum first
    const auto& layer = scene.getLayer(SLUnitRadiusSet::kRenderLayer);
    EXPECT_NE(std::find(layer.begin(), layer.end(), circle->render.get()), layer.end());

    // 1000 clamps to the maximum of 300, which gives the maximum's 30 quads and quad size 30 by
    // 50.
    circle->setRadius(1000.0f);
    EXPECT_FLOAT_EQ(circle->radius, 300.0f);
    EXPECT_EQ(circle->render->getQuads().size(), 30u);
    const SLGroundQuad& quad = circle->render->getQuads()[0];
    EXPECT_NEAR(quad[2].x - quad[0].x, 30.0f, 1e-3f);
    EXPECT_NEAR(quad[2].z - quad[0].z, 50.0f, 1e-3f);

    // 200 is halfway from 100 to 300, so the count is 10 + 0.5 * (30 - 10) = 20.
    circle->setRadius(200.0f); // halfway
    EXPECT_EQ(circle->render->getQuads().size(), 20u);
    // A negative radius clamps up to the minimum of 100 and the minimum's 10 quads.
    circle->setRadius(-5.0f);
    EXPECT_FLOAT_EQ(circle->radius, 100.0f);
    EXPECT_EQ(circle->render->getQuads().size(), 10u);
}

TEST_F(RadiusTest, EqualBoundsKeepTheMinimumRing)
{
    // Both bounds are 80, so any radius clamps to 80 and the ring keeps the minimum's 12 quads
    // with finite corners.
    set.addRadius("fort", 80.0f, 12, { 8.0f, 8.0f }, 80.0f, 40, { 20.0f, 20.0f }, "");
    SLUnitRadius* circle = set.getRadius("fort");
    circle->setRadius(500.0f);
    EXPECT_FLOAT_EQ(circle->radius, 80.0f);
    ASSERT_EQ(circle->render->getQuads().size(), 12u);
    EXPECT_TRUE(std::isfinite(circle->render->getQuads()[0][0].x));
}

TEST_F(RadiusTest, ADescriptionWithoutValuesGivesTens)
{
    const Attr::AttributeHandle node = Attr::createAttribute("Radius", Attr::TYPE_OBJECT);
    // A null node adds nothing and returns -1.
    EXPECT_EQ(set.addRadiusFromParams(Attr::nullAttribute(), "none", 50.0f), -1);
    // The return value is the new circle's index; with no values in the node the radii, quad count
    // and sizes all come out as 10, and the texture name stays empty.
    EXPECT_EQ(set.addRadiusFromParams(node, "army", 50.0f), 0);
    const SLUnitRadius* circle = set.getRadius("army");
    ASSERT_NE(circle, nullptr);
    EXPECT_FLOAT_EQ(circle->minRadius, 10.0f);
    EXPECT_FLOAT_EQ(circle->maxRadius, 10.0f);
    EXPECT_FLOAT_EQ(circle->radius, 10.0f);
    EXPECT_EQ(circle->render->getQuads().size(), 10u);
    EXPECT_FLOAT_EQ(circle->minWidth, 10.0f);
    EXPECT_FLOAT_EQ(circle->maxHeight, 10.0f);
    EXPECT_TRUE(circle->textureName.empty());

    Attr::createChild(node, Attr::TYPE_INTEGER, "MaxRadius")->setValueString("200");
    Attr::createChild(node, Attr::TYPE_STRING, "TextureName")->setValueString("ring.dds");
    // The same name again appends a second circle at index 1 rather than replacing the first.
    EXPECT_EQ(set.addRadiusFromParams(node, "army", 50.0f), 1);
    // The radius went to the first circle of the name.
    EXPECT_EQ(set.getRadius("army"), circle);
    EXPECT_EQ(set.getCircles()[1].circle->textureName, "ring.dds");
}

TEST_F(RadiusTest, TheSetMovesShowsAndHidesItsCircles)
{
    set.addRadius("a", 10.0f, 4, { 2.0f, 2.0f }, 20.0f, 8, { 2.0f, 2.0f }, "");
    set.addRadius("b", 30.0f, 4, { 2.0f, 2.0f }, 40.0f, 8, { 2.0f, 2.0f }, "");
    // setPos and setVisible are passed on to the render object of each circle.
    set.setPos(Vector3(5.0f, 6.0f, 7.0f));
    set.setVisible(false);
    for (const SLUnitRadiusSet::Entry& entry : set.getCircles()) {
        EXPECT_EQ(entry.circle->render->getPosition(), Vector3(5.0f, 6.0f, 7.0f));
        EXPECT_FALSE(entry.circle->render->getEnabledFlag());
    }
    const size_t listed = scene.getLayer(SLUnitRadiusSet::kRenderLayer).size();
    // clear empties the list and takes both circles' objects out of the layer.
    set.clear();
    EXPECT_TRUE(set.getCircles().empty());
    EXPECT_EQ(scene.getLayer(SLUnitRadiusSet::kRenderLayer).size(), listed - 2);
}
