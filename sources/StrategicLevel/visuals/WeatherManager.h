// WeatherManager: the wind over the strategic map. A looping wind sound
// starts when the camera climbs above the least height of "sl_wind_height",
// grows louder toward its greatest height and stops when the camera comes
// down again or "sl_weather_enable" is switched off. Made by the level's
// start, deleted with its scenery; main thread only.
#pragma once

#include "foundation/Singleton.h"

#include <cstdint>
#include <string>

class WeatherManager : public QCC::Singleton<WeatherManager> {
public:
    WeatherManager();
    // Stops every sound it holds.
    ~WeatherManager() override;
    WeatherManager(const WeatherManager&) = delete;
    WeatherManager& operator=(const WeatherManager&) = delete;

    // One step of the wind at the current scene camera's height.
    void update();
    // The same at the given height (the camera's y).
    void updateAtHeight(float cameraHeight);
    // Stops every slot that holds a sound; all four become -1.
    void stopAll();
    // "sl_wind_attenuation": x for "Small", y for "Medium", z otherwise.
    float getAttenuation() const;
    // The volume at a height: the attenuation times the height's share of
    // the range, 0 to 1; a range of no width counts any height above as full.
    float volumeAt(float cameraHeight) const;

    int32_t getWindSound() const { return m_windSound; }
    bool isEnabled() const { return m_enabled; }
    const std::string& getWindStrength() const { return m_windStrength; }

private:
    int32_t m_windSound = -1;
    std::string m_windStrength = "Small";
    int32_t m_otherSounds[3] = { -1, -1, -1 };
    bool m_enabled = false;
};
