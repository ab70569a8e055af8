// The wind's volume by camera height and its switch, without a sound player.
#include "StrategicLevel/visuals/WeatherManager.h"
#include "foundation/cvars/CVarCatalogue.h"

#include "support/SavedCVar.h"

#include <gtest/gtest.h>

#include <cmath>

using testing_support::SavedCVar;

namespace {

// The SavedCVar members are declared before weather, so both cvars are captured before the manager
// is built, and the manager is destroyed before them.
class WeatherManagerTest : public ::testing::Test {
protected:
    SavedCVar height { cv_sl_wind_height };
    SavedCVar enable { cv_sl_weather_enable };
    WeatherManager weather;
};

// With the default settings the wind is silent at 100, gives 0.15 (half of the 0.3 attenuation) at
// 2050, and stops at the attenuation at 9000.
TEST_F(WeatherManagerTest, TheVolumeGrowsWithHeightUpToTheAttenuation)
{
    EXPECT_EQ(weather.getWindStrength(), "Small");
    EXPECT_FLOAT_EQ(weather.getAttenuation(), 0.3f);
    EXPECT_FLOAT_EQ(weather.volumeAt(100.0f), 0.0f);
    EXPECT_NEAR(weather.volumeAt(2050.0f), 0.15f, 1e-5f);
    EXPECT_FLOAT_EQ(weather.volumeAt(9000.0f), 0.3f);
}

TEST_F(WeatherManagerTest, EqualHeightsGiveAFullWindAboveThem)
{
    // Equal lower and upper heights leave a zero-wide range. volumeAt must still give a finite
    // step: full above the height and silent below it.
    cv_sl_wind_height->setFromString("500 500 0");
    EXPECT_TRUE(std::isfinite(weather.volumeAt(600.0f)));
    EXPECT_FLOAT_EQ(weather.volumeAt(600.0f), 0.3f);
    EXPECT_FLOAT_EQ(weather.volumeAt(400.0f), 0.0f);
}

TEST_F(WeatherManagerTest, WithoutAPlayerNoSoundStartsAndSwitchingOffStopsAll)
{
    weather.updateAtHeight(300.0f);
    EXPECT_TRUE(weather.isEnabled());
    EXPECT_EQ(weather.getWindSound(), -1);
    cv_sl_weather_enable->setBool(false);
    weather.updateAtHeight(300.0f);
    EXPECT_FALSE(weather.isEnabled());
    EXPECT_EQ(weather.getWindSound(), -1);
}

} // namespace
