// The application's small services: overlays by name, the pause and the game
// speed, sound keys to file keys, the hypertext message box with argument
// texts, the profile's sound and display options, and the GUI dumps.
#include "app/AppHooks.h"
#include "app/CTorvane.h"
#include "app/MsgBoxBridge.h"
#include "app/media/BackgroundMusic.h"
#include "app/media/MediaCenter.h"
#include "app/media/SoundFXManager.h"
#include "foundation/attr/AttributeTree.h"
#include "foundation/files/FileWriter.h"
#include "foundation/log/Log.h"
#include "foundation/math/RandomTables.h"
#include "foundation/text/NumberFormat.h"
#include "foundation/text/StringUtils.h"
#include "gui_elements/elements/GuiElement.h"
#include "gui_elements/overlays/Overlay.h"
#include "gui_elements/overlays/OverlayManager.h"
#include "gui_elements/widgets/CTooltipGuiElement.h"
#include "render/device/CD3DDevice.h"
#include "render/texture/CTexture.h"

#include <string>
#include <vector>

namespace {

// Prefix of every sound entry's path in mediaConfig: the key "Click" is looked up as
// "SoundFX.Click", and GetSoundFXPathSet also reads "SoundFX.ClickBegin" and "SoundFX.ClickEnd".
const std::string kSoundFXNode = "SoundFX.";

// The variant count of a sound entry: "SndCount", 1 when absent. A count
// below 1 is bad data: the sound stays silent rather than play a variant
// that cannot exist.
bool soundVariantCount(const Attr::AttributeHandle& entry, const std::string& key, int32_t& count)
{
    count = Attr::getIntegerValue(Attr::findChild(entry, "SndCount"), 1);
    if (count > 0) {
        return true;
    }
    logWarning("Sound: \"SndCount\" of the sound \"%s\" is %d; the sound is not played", key.c_str(), count);
    return false;
}

// Only the exact texts "true" and "1" read as true; "TRUE", "yes" or "on" read as false. The
// fallback is used only when the profile hook gives no answer.
bool readBoolOption(const std::string& name, bool fallback)
{
    WString text;
    if (!askHook(appHooks().readProfileOption, false, name, text)) {
        return fallback;
    }
    const std::string value = wideToString(text);
    return value == "true" || value == "1";
}

float readFloatOption(const std::string& name, float fallback)
{
    WString text;
    if (!askHook(appHooks().readProfileOption, false, name, text)) {
        return fallback;
    }
    return static_cast<float>(parseDouble(wideToString(text).c_str()));
}

std::string readTextOption(const std::string& name, const std::string& fallback)
{
    WString text;
    if (!askHook(appHooks().readProfileOption, false, name, text)) {
        return fallback;
    }
    return wideToString(text);
}

// A node of another type, such as the integer 1, gives the fallback and is not converted.
bool readConfigBool(const Attr::AttributeHandle& config, const std::string& path, bool fallback)
{
    const Attr::AttributeHandle& node = Attr::findPath(config, path);
    if (!node || node->getType() != Attr::TYPE_BOOLEAN) {
        return fallback;
    }
    return node->getValue<Attr::TYPE_BOOLEAN>();
}

// Writes the names one a line; nothing (and false) for none or a path that
// leaves the game folder.
bool writeNameList(const char* function, const std::string& fileName, const std::vector<std::string>& names)
{
    // The path is checked before the list, so a path outside the folder is warned about even with
    // no names. An empty list returns false and leaves any existing file as it was.
    if (!isPathInsideGameFolder(fileName)) {
        logWarning("%s: \"%s\" is outside the game folder; nothing is written", function, fileName.c_str());
        return false;
    }
    if (names.empty()) {
        return false;
    }
    std::string text;
    for (const std::string& name : names) {
        text += name;
        text += '\n';
    }
    // The whole file is replaced by the new text in one write.
    if (!core::writeFileReplacing(fileName, text.data(), text.size())) {
        logWarning("%s: \"%s\" could not be written", function, fileName.c_str());
        return false;
    }
    return true;
}

} // namespace

gui_elements::Overlay* findOverlay(const std::string& name)
{
    gui_elements::OverlayManager* overlays = gui_elements::OverlayManager::getInstance();
    // Null both when the manager is absent and when no overlay has the name.
    return overlays != nullptr ? overlays->getOverlay(name) : nullptr;
}

// A shown modal overlay counts as a pause, except while the main-menu hook reports the menu
// visible. Without that hook any modal overlay pauses.
bool isModalBlocking()
{
    const gui_elements::OverlayManager* overlays = gui_elements::OverlayManager::getInstance();
    return overlays != nullptr && overlays->getModalOverlay() != nullptr
        && !askHook(appHooks().mainMenuVisible, false);
}

bool CTorvane::show_overlay(const std::string& name, bool modal)
{
    if (name.empty()) {
        return false;
    }
    // A tooltip left showing would float over the overlay that changes.
    if (auto* tip = dynamic_cast<gui_elements::CTooltipGuiElement*>(tooltip)) {
        tip->reset();
    } else if (tooltip != nullptr) {
        tooltip->hide();
    }
    gui_elements::Overlay* overlay = findOverlay(name);
    if (overlay == nullptr) {
        return false;
    }
    // The overlay is loaded before it is shown, and the result is whether it really ended up
    // shown.
    overlay->ensureLoaded();
    if (modal) {
        overlay->showModal();
    } else {
        overlay->show();
    }
    return overlay->isShown();
}

void CTorvane::hide_overlay(const std::string& name)
{
    if (name.empty()) {
        return;
    }
    if (gui_elements::Overlay* overlay = findOverlay(name)) {
        overlay->hide();
    }
}

// Since on differs from paused past the first check, a paused game under a modal overlay is never
// unpaused. Otherwise paused becomes on, or true while a modal blocks. The level and the sounds
// are told only when the value passes these checks.
void CTorvane::set_pause(bool on)
{
    if (on == paused) {
        return;
    }
    const bool blocked = isModalBlocking();
    if (blocked && paused) {
        return;
    }
    paused = on || blocked;
    if (activeLevel != nullptr) {
        activeLevel->setPause(paused);
    }
    callHook(appHooks().pauseAllSounds, paused);
}

// Reports a pause under a modal overlay even when the paused member is false.
bool CTorvane::is_paused() const
{
    return paused || isModalBlocking();
}

// The toggle starts from is_paused, which includes a modal overlay. With a modal open and paused
// false, set_pause(false) changes nothing and true is returned. Tactical levels get a fog-of-war
// rebuild on every call.
bool CTorvane::toggle_pause()
{
    set_pause(!is_paused());
    if (levelType == LEVEL_TACTICAL) {
        callHook(appHooks().flagFogOfWarRebuild);
    }
    return is_paused();
}

// The speed reaches the level after the pause is set. A nonzero speed then clears the paused
// member directly, even when set_pause kept it under a modal, and that assignment does not tell
// the level or the sounds.
void CTorvane::SetGameSpeed(int32_t speed)
{
    set_pause(speed == 0);
    if (activeLevel != nullptr) {
        activeLevel->setGameSpeed(speed);
    }
    gameSpeed = speed;
    if (speed != 0) {
        paused = false;
    }
}

// There is no clamp: from 1, a delta of -1 gives 0 and pauses, while a delta of -2 gives -1, which
// is not 0, so set_pause(false) is called.
int32_t CTorvane::adjustGameSpeed(int32_t delta)
{
    gameSpeed += delta;
    set_pause(gameSpeed == 0);
    return gameSpeed;
}

// The result is a function-local static, and each call overwrites it. An unknown key returns the
// key itself. An entry with no "Path", or a bad count, returns an empty string. The variant is
// value % count + 1, so count 3 and value 7 append "2".
const std::string& CTorvane::GetSoundFXPath(const std::string& key) const
{
    static std::string result;
    result = key;
    const Attr::AttributeHandle& entry = Attr::findPath(mediaConfig, kSoundFXNode + key);
    if (!entry) {
        return result;
    }
    result = Attr::getStringValue(Attr::findChild(entry, "Path"), std::string());
    if (result.empty()) {
        return result;
    }
    int32_t count = 0;
    if (!soundVariantCount(entry, key, count)) {
        result.clear();
        return result;
    }
    result += std::to_string(nextRandomTableValue() % count + 1);
    return result;
}

// Returns the variant count, or 0 with nothing written when the entry, its path or its count is
// missing. Begin and end get the same variant number as main. Either one is left untouched when
// its entry is absent, so the caller's values stay.
int32_t CTorvane::GetSoundFXPathSet(
    const std::string& key, std::string& main, std::string& begin, std::string& end) const
{
    const Attr::AttributeHandle& entry = Attr::findPath(mediaConfig, kSoundFXNode + key);
    if (!entry) {
        return 0;
    }
    const std::string path = Attr::getStringValue(Attr::findChild(entry, "Path"), std::string());
    if (path.empty()) {
        return 0;
    }
    int32_t count = 0;
    if (!soundVariantCount(entry, key, count)) {
        return 0;
    }
    const std::string variant = std::to_string(nextRandomTableValue() % count + 1);
    main = path + variant;
    if (const Attr::AttributeHandle& last = Attr::findPath(mediaConfig, kSoundFXNode + key + "End")) {
        end = Attr::getStringValue(Attr::findChild(last, "Path"), std::string()) + variant;
    }
    if (const Attr::AttributeHandle& first = Attr::findPath(mediaConfig, kSoundFXNode + key + "Begin")) {
        begin = Attr::getStringValue(Attr::findChild(first, "Path"), std::string()) + variant;
    }
    return count;
}

void CTorvane::showMsgBoxHT(const std::string& argKey, const WString& widgetTexts, const WString& title)
{
    // In the players' automatic mode no box is shown at all.
    if (askHook(appHooks().playersAutomaticMode, false)) {
        return;
    }
    showFilledMsgBoxHT(0, title, std::string(), argKey, widgetTexts);
}

// Each value starts from mediaConfig, or from 50 and 70 for missing volumes, and the profile
// option overrides it when the profile hook answers.
void CTorvane::applyProfileSettings()
{
    const bool musicDefault = readConfigBool(mediaConfig, "BackgroundMusic.Enabled", false);
    const auto musicVolumeDefault = static_cast<float>(
        Attr::getFloatValue(Attr::findPath(mediaConfig, "BackgroundMusic.Volume"), 50.0));
    const bool effectsDefault = readConfigBool(mediaConfig, "SoundFX.SFXEnabled", false);
    const auto effectsVolumeDefault
        = static_cast<float>(Attr::getFloatValue(Attr::findPath(mediaConfig, "SoundFX.Volume"), 70.0));

    if (MediaCenter* media = MediaCenter::getInstance()) {
        if (BackgroundMusic* music = media->getMusic()) {
            music->setFlag(BackgroundMusic::kEnabled, readBoolOption("MusicEnable", musicDefault));
            music->setVolume(readFloatOption("MusicVol", musicVolumeDefault));
        }
        media->setSoundFXEnabled(readBoolOption("SndFXEnable", effectsDefault));
        if (SoundFXManager* effects = media->getSoundFX()) {
            // The volume is truncated to int, so 70.9 becomes 70.
            effects->setMasterVolume(static_cast<int>(readFloatOption("SndFXVol", effectsVolumeDefault)));
        }
        media->hardwareAcceleration = readBoolOption("HardwAccelEnable", true);
    }
    if (CD3DDevice* device = CD3DDevice::getInstance()) {
        // The current device values are the fallbacks, so missing options keep them. The gamma
        // ramp is rebuilt once, after both values are read.
        device->gammaLevel = readFloatOption("GammaLevel", device->gammaLevel);
        device->brightnessLevel = readFloatOption("BrightnessLevel", device->brightnessLevel);
        device->updateGammaRamp();
    }
    difficultyKey = readTextOption("DifLevel", difficultyKey);
    // Repeat and the two fade flags are set on every call, whatever the profile says.
    if (MediaCenter* media = MediaCenter::getInstance()) {
        if (BackgroundMusic* music = media->getMusic()) {
            music->setFlag(BackgroundMusic::kRepeat | BackgroundMusic::kFadeInEveryTrack
                    | BackgroundMusic::kFadeByPosition,
                true);
        }
    }
}

bool CTorvane::save_visible_overlays(const std::string& fileName)
{
    std::vector<std::string> names;
    if (gui_elements::OverlayManager* overlays = gui_elements::OverlayManager::getInstance()) {
        // Names come from each resource's getName, in the name map's order. Every resource in the
        // map is cast to Overlay.
        for (const auto& [key, resource] : overlays->getNameMap()) {
            if (static_cast<const gui_elements::Overlay*>(resource.get())->isShown()) {
                names.push_back(resource->getName());
            }
        }
    }
    return writeNameList("save_visible_overlays", fileName, names);
}

bool CTorvane::save_loaded_textures(const std::string& fileName)
{
    std::vector<std::string> names;
    if (CTextureContainer* textures = CTextureContainer::getInstance()) {
        for (const auto& [key, resource] : textures->getNameMap()) {
            if (resource->isLoaded()) {
                names.push_back(resource->getName());
            }
        }
    }
    return writeNameList("save_loaded_textures", fileName, names);
}

// The editor never returns to the main menu. Other levels return only in the three modes listed.
bool CTorvane::returnsToMainMenu() const
{
    if (levelType == LEVEL_EDITOR) {
        return false;
    }
    return gameMode == 2 || gameMode == GAME_MODE_SINGLE_MISSION || gameMode == GAME_MODE_MENU_MAP;
}
