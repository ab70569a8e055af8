// The terrain's values in the battle's map description.
#include "tactical/level/CTacticLevel.h"

#include "foundation/xml/XmlValues.h"
#include "render/scene/CSceneManager.h"
#include "scenery/landscape/CLandscape.h"
#include "scenery/landscape/CLandscapeWater.h"

#include "support/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The test writes one terrain's water and ground values into a new description, checks three of
// the written Water children, and reads the description back into a second terrain. It then reads
// a separate description that holds only a negative cubemap id.
TEST(CTacticLevel, TheMapDescriptionKeepsTheWaterValues)
{
    testing_support::GameFolder folder;
    testing_support::SceneDevice device;
    CSceneManager scene(device.device());
    // Neither writeMapDescription nor readMapDescription is handed this terrain, so the test
    // relies on both static calls finding the one made here.
    auto land = std::make_unique<CLandscape>(&scene);
    CLandscapeWater& water = *land->water;
    // Two reflections give the selected index 1 an entry to refer to. The fresh terrain gets the
    // same pair before reading.
    water.reflections = { { "a", "a.dds" }, { "b", "b.dds" } };
    water.fresnelBias = 0.25f;
    water.deepColor = { 0.1f, 0.2f, 0.3f, 1.0f };
    water.selectedReflection = 1;
    land->underwaterAlphaCap = 180;
    land->waterFloorHeight = 12;
    land->diffuse = { 0.5f, 0.6f, 0.7f, 1.0f };

    XmlDescription description;
    TiXmlElement* root = description.newRoot();
    CTacticLevel::writeMapDescription(root);
    const TiXmlElement* element = xmlFindChild(root, "Water");
    ASSERT_NE(element, nullptr);
    EXPECT_FLOAT_EQ(static_cast<float>(xmlReadChildFloat(element, "FresnelBias", 0.0)), 0.25f);
    // The -1 defaults differ from the written values 1 and 180, so a missing child fails these
    // checks instead of passing by chance.
    EXPECT_EQ(xmlReadInt(xmlFindChild(element, "CubemapId"), -1), 1);
    EXPECT_EQ(xmlReadInt(xmlFindChild(element, "Transparency"), -1), 180);

    // Read into a fresh terrain: the values come back, a negative id is clamped.
    land = std::make_unique<CLandscape>(&scene);
    land->water->reflections = { { "a", "a.dds" }, { "b", "b.dds" } };
    // Each value checked below must come from the description, because the terrain was replaced
    // just before this read.
    CTacticLevel::readMapDescription(root);
    EXPECT_FLOAT_EQ(land->water->fresnelBias, 0.25f);
    EXPECT_FLOAT_EQ(land->water->deepColor[2], 0.3f);
    EXPECT_EQ(land->water->selectedReflection, 1);
    EXPECT_EQ(land->underwaterAlphaCap, 180);
    EXPECT_EQ(land->waterFloorHeight, 12);
    EXPECT_FLOAT_EQ(land->diffuse[1], 0.6f);
    // drawQueue is not among the values written, so this checks that reading leaves the water's
    // layer alone.
    EXPECT_EQ(land->water->drawQueue, 7) << "the water keeps its layer until it is initialised";

    XmlDescription negative;
    TiXmlElement* other = negative.newRoot();
    xmlWriteInt(xmlFindOrAddChild(other, "Water"), "CubemapId", -3, true);
    CTacticLevel::readMapDescription(other);
    // The selection was 1 before this read; the -3 read from `other` leaves it at 0.
    EXPECT_EQ(land->water->selectedReflection, 0);
}

} // namespace
