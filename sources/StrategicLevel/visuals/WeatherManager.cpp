/*
 * Each update first follows the "sl_weather_enable" switch. It then starts the looping wind sound
 * once the camera is above the lower "sl_wind_height", sets the volume from the height and stops
 * the sound at or below that height. Sound handles are integers, with -1 meaning none. The other
 * three slots are only ever stopped and reset here.
 */
#include "StrategicLevel/visuals/WeatherManager.h"

#include "app/CTorvane.h"
#include "app/media/MediaCenter.h"
#include "app/media/SoundFXManager.h"
#include "foundation/cvars/CVarCatalogue.h"
#include "render/camera/CGameCamera.h"
#include "render/scene/CSceneManager.h"

#include <algorithm>

namespace {

// Null while effects are off, so the wind does not start then. Stopping uses the sound manager
// directly, so a sound already playing can still be stopped.
SoundFXManager* windSoundPlayer()
{
    MediaCenter* media = MediaCenter::getInstance();
    return media != nullptr && media->areEffectsOn() ? media->getSoundFX() : nullptr;
}

} // namespace

WeatherManager::WeatherManager() = default;

WeatherManager::~WeatherManager()
{
    stopAll();
}

void WeatherManager::stopAll()
{
    SoundFXManager* sounds = nullptr;
    if (MediaCenter* media = MediaCenter::getInstance()) {
        sounds = media->getSoundFX();
    }
    // Every slot becomes -1 even without a sound manager.
    for (int32_t* slot : { &m_windSound, &m_otherSounds[0], &m_otherSounds[1], &m_otherSounds[2] }) {
        if (*slot >= 0 && sounds != nullptr) {
            sounds->stop(*slot, true, 0);
        }
        *slot = -1;
    }
}

float WeatherManager::getAttenuation() const
{
    // The strength is compared as text: any value other than "Small" or "Medium" uses the third
    // component.
    if (m_windStrength == "Small") {
        return cv_sl_wind_attenuation->floatValue(0);
    }
    if (m_windStrength == "Medium") {
        return cv_sl_wind_attenuation->floatValue(1);
    }
    return cv_sl_wind_attenuation->floatValue(2);
}

float WeatherManager::volumeAt(float cameraHeight) const
{
    const float low = cv_sl_wind_height->floatValue(0);
    const float high = cv_sl_wind_height->floatValue(1);
    if (cameraHeight <= low) {
        return 0.0f;
    }
    // Equal heights would divide by zero: above them the wind is simply full.
    const float range = high - low;
    // With heights 100 and 300 and the camera at 200, share = 0.5. An attenuation of 0.8 then
    // gives 0.4, and a camera at 400 clamps to full.
    const float share = range > 0.0f ? std::clamp((cameraHeight - low) / range, 0.0f, 1.0f) : 1.0f;
    return getAttenuation() * share;
}

void WeatherManager::update()
{
    CTorvane* app = CTorvane::getInstance();
    CSceneManager* scene = app != nullptr ? app->GetSceneManager() : nullptr;
    const CGameCamera* camera = scene != nullptr ? scene->getCamera() : nullptr;
    if (camera == nullptr) {
        return;
    }
    updateAtHeight(camera->getPosition().y);
}

void WeatherManager::updateAtHeight(float cameraHeight)
{
    const bool enabled = cv_sl_weather_enable->boolValue();
    // Sounds stop only when the switch turns off. m_enabled starts false, so the first update with
    // the switch on only records it.
    if (enabled != m_enabled) {
        m_enabled = enabled;
        if (!enabled) {
            stopAll();
        }
    }
    if (!m_enabled) {
        return;
    }
    const float low = cv_sl_wind_height->floatValue(0);
    // The camera must be strictly above the lower height. When the path is empty or effects are
    // off, the slot stays -1 and the next update tries again.
    if (m_windSound < 0 && low < cameraHeight) {
        const CTorvane* app = CTorvane::getInstance();
        const std::string path
            = app != nullptr ? app->GetSoundFXPath("Wind_" + m_windStrength) : std::string();
        SoundFXManager* sounds = windSoundPlayer();
        if (!path.empty() && sounds != nullptr) {
            m_windSound = sounds->play(path, Vector3(), true, SoundFXManager::kWorldPriority, true, 0.5f);
        }
    }
    if (m_windSound < 0) {
        return;
    }
    SoundFXManager* sounds = nullptr;
    if (MediaCenter* media = MediaCenter::getInstance()) {
        sounds = media->getSoundFX();
    }
    // Stopping and clearing the slot here lets the next climb start the sound afresh.
    if (cameraHeight <= low) {
        if (sounds != nullptr) {
            sounds->stop(m_windSound, true, 0);
        }
        m_windSound = -1;
        return;
    }
    if (sounds != nullptr) {
        sounds->setSoundVolume(m_windSound, volumeAt(cameraHeight));
    }
}
