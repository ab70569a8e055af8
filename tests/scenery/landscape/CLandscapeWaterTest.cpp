/*
 * Checks the water material: its phase swinging back and forth, init loading the shader,
 * reflection list and cubemap once, the choice of a reflection by clamped index, and the quality
 * setting written as option 18. settingOf reads an option's value back from the material's
 * settings list.
 */
#include "scenery/landscape/CLandscapeWater.h"

#include "foundation/cvars/CVarCatalogue.h"
#include "foundation/log/Log.h"
#include "render/effects/EffectParams.h"
#include "render/texture/CTexture.h"

#include "scenery/landscape/LandscapeTestSupport.h"
#include "support/SavedCVar.h"

#include <gtest/gtest.h>

#include <bit>

using namespace testing_support;

namespace {

int32_t settingOf(const CLandscapeWater& water, int32_t option)
{
    for (int32_t i = 0; i < water.optionSettingCount; ++i) {
        if (water.optionSettings[i].option == option) {
            return water.optionSettings[i].value;
        }
    }
    // -100 marks an absent option, kept apart from -1, which quality 3 really sets.
    return -100;
}

TEST(CLandscapeWater, ThePhaseRunsBetween0And3)
{
    CLandscapeWater water;
    EXPECT_FLOAT_EQ(water.phaseSpeed, -0.3f);
    // One update turns the starting -0.3 into a positive speed. After three more steps the phase
    // is above 3, and the next update gives the same bit pattern with the sign bit set, which
    // brings the phase back below 3.
    water.update(1.0f);
    EXPECT_EQ(std::bit_cast<uint32_t>(water.phaseSpeed), 0x3F4CCCCCu);
    for (int step = 0; step < 3; ++step) {
        water.update(1.0f);
    }
    EXPECT_GT(water.phase, 3.0f);
    water.update(1.0f);
    EXPECT_EQ(std::bit_cast<uint32_t>(water.phaseSpeed), 0xBF4CCCCCu);
    EXPECT_LT(water.phase, 3.0f);
}

TEST(CLandscapeWater, InitLoadsTheGamesWaterOnceInLayer11)
{
    LandscapeWorld world;
    CLandscapeWater water;
    EXPECT_EQ(water.drawQueue, 7);
    // init moves the draw queue from 7 to 11, the queue the patches' water meshes also use.
    EXPECT_TRUE(water.init());
    EXPECT_EQ(water.drawQueue, 11);
    ASSERT_EQ(water.reflections.size(), 2u);
    EXPECT_EQ(water.reflections[1].name, "Overcast");
    ASSERT_TRUE(water.reflectionCubemap);
    EXPECT_NE(water.reflectionCubemap->getCubeTexture(), nullptr);
    EXPECT_EQ(settingOf(water, 18), 2);
    EXPECT_EQ(water.name, "Water material");
    ASSERT_NE(water.collection, nullptr) << "Data/Shader/water.qfx";
    ASSERT_NE(water.value(ParamFresnelCoefs), nullptr);
    EXPECT_FLOAT_EQ(water.value(ParamFresnelCoefs)->floats()[0], 0.1f);
    EXPECT_FLOAT_EQ(water.value(ParamFresnelCoefs)->floats()[2], 0.5f);
    EXPECT_FLOAT_EQ(water.value(ParamDeepColor)->floats()[0], 0.2f);
    // The albedo slot holds the water's own grey texture.
    EXPECT_EQ(water.value(ParamAlbedo)->texture(), water.grayTexture.get());

    EXPECT_FALSE(water.init()) << "a second init changes nothing";
    EXPECT_EQ(water.reflections.size(), 2u);
}

TEST(CLandscapeWater, ReflectionsAreClampedIntoTheList)
{
    LandscapeWorld world;
    CLandscapeWater water;
    water.selectReflection(1);
    EXPECT_FALSE(water.reflectionCubemap) << "nothing on an empty list";
    water.reflections
        = { { "a", "refl_clear.dds" }, { "b", "refl_overcast.dds" }, { "c", "refl_clear.dds" } };
    const struct {
        int32_t asked;
        int32_t selected;
    } cases[] = { { 5, 2 }, { 1, 1 }, { -4, 0 } };
    for (const auto& c : cases) {
        water.selectReflection(c.asked);
        EXPECT_EQ(water.selectedReflection, c.selected) << c.asked;
        EXPECT_TRUE(water.reflectionCubemap) << c.asked;
    }
}

TEST(CLandscapeWater, QualityAndMissingFiles)
{
    LandscapeWorld world;
    SavedCVar quality(cv_w_wtQuality);
    // Quality 0 to 3 give option 18 the values 2, 1, 0 and -1.
    const int32_t expected[] = { 2, 1, 0, -1 };
    for (int32_t q = 0; q < 4; ++q) {
        cv_w_wtQuality->setFromString(std::to_string(q).c_str());
        CLandscapeWater water;
        water.applyQuality();
        EXPECT_EQ(settingOf(water, 18), expected[q]) << q;
    }
    // No reflection list: the water is still set up, and init reports the loss.
    world.folder.write("Other/readme.txt", "");
    CLandscapeWater water;
    QCC::LogCapture log;
    EXPECT_FALSE(water.loadReflections("Other\\WaterRefl.xml"));
    EXPECT_TRUE(water.reflections.empty());
}

} // namespace
