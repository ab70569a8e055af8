// The application's own keys (Escape, the pause, the game speed, the
// screenshot, and the developer keys behind the hack-hotkey flag), the
// screenshot writer, the debug particle effect and the automatic tests.
#include "app/AppHooks.h"
#include "app/CTorvane.h"
#include "app/debug/DebugInfo.h"
#include "app/messages/TMessage.h"
#include "foundation/cvars/CVarCatalogue.h"
#include "foundation/log/Log.h"
#include "foundation/text/StringUtils.h"
#include "gui_elements/events/GuiEvent.h"
#include "platform/Clock.h"
#include "platform/FileOS.h"
#include "platform/FileSystem.h"
#include "platform/d3d9/D3DX9.h"
#include "render/camera/CGameCamera.h"
#include "render/device/CD3DDevice.h"
#include "render/scene/CSceneManager.h"
#include "render/scene/MovableNode.h"
#include "render/scene/SceneParticles.h"
#include "scenery/landscape/CLandscapeGrid.h"
#include "scenery/particles/AdvParticleSystem.h"

#include <fstream>
#include <mutex>

namespace {

// DirectInput key codes.
constexpr int32_t kKeyEscape = 1;
// DirectInput scan codes of the keys handled below.
constexpr int32_t kKeyU = 22;
constexpr int32_t kKeyD = 32;
constexpr int32_t kKeyC = 46;
constexpr int32_t kKeySpace = 57;
constexpr int32_t kKeyF1 = 59;
constexpr int32_t kKeyF2 = 60;
constexpr int32_t kKeyF9 = 67;
constexpr int32_t kKeyNumpadMinus = 74;
constexpr int32_t kKeyNumpadPlus = 78;
constexpr int32_t kKeyF12 = 88;
// Print Screen and Pause use DirectInput's extended codes.
constexpr int32_t kKeyPrintScreen = 183;
constexpr int32_t kKeyPause = 197;

constexpr uint32_t kNone = 0;
constexpr uint32_t kShift = gui_elements::ME_BTN_SHIFT;
constexpr uint32_t kControl = gui_elements::ME_BTN_CTRL;
constexpr uint32_t kAlt = gui_elements::ME_BTN_ALT;
// Hotkeys compare the masked modifiers for equality, so each combination must be held exactly.
constexpr uint32_t kShiftControl = kShift | kControl;
constexpr uint32_t kControlAlt = kControl | kAlt;
constexpr uint32_t kShiftControlAlt = kShift | kControl | kAlt;

// Game-speed bounds; the keypad keys refuse to move the speed once it is at or beyond the bound on
// that side.
constexpr int32_t kFastestSpeed = 100;
constexpr int32_t kSlowestSpeed = -20;
// The far distance Shift+F9 sets, which also marks the widened state on the next press.
constexpr float kFarClip = 50000.0f;
// Relative to the working directory, as is the test-log folder.
constexpr const char* kScreenshotFolder = ".\\screenshots";
constexpr const char* kTestLogFolder = "../AutoTests/";

// The camera's clip distances before the first Shift+F9, kept for the process.
struct ClipMemory {
    // Set on the first Shift+F9 and never cleared, so every restore goes back to the distances
    // seen at that moment.
    bool taken = false;
    float nearDistance = 0.0f;
    float farDistance = 0.0f;
};
ClipMemory g_clipMemory;

// Short ASCII notices are widened and shown on the application's message line.
void say(const std::string& text)
{
    addApplicationMessage(stringToWide(text));
}

void onEscape()
{
    AppHooks& hooks = appHooks();
    // Skipping a video does not return, so the same Escape also goes on to the menus.
    if (askHook(hooks.isVideoPlaying, false)) {
        callHook(hooks.skipVideo);
    }
    // With the main menu shown, Escape only stops its credits.
    if (askHook(hooks.mainMenuExists, false) && isMainMenuVisible()) {
        callHook(hooks.stopMainMenuCredits);
        return;
    }
    // The game menu is not toggled while the console or a battle dialog is visible.
    if (askHook(hooks.gameMenuExists, false) && !isConsoleVisible()
        && !askHook(hooks.battleDialogVisible, false)) {
        // Passing the negated visibility makes Escape toggle the game menu.
        callHook(hooks.showGameMenu, !askHook(hooks.gameMenuVisible, false));
    }
}

// The log name must stay inside the test-log folder.
bool safeTestLogName(const std::string& name)
{
    // Rejects any separator and any "..", so "a/b" and "..x" fail; an empty name passes.
    return name.find_first_of("/\\") == std::string::npos && name.find("..") == std::string::npos;
}

} // namespace

std::string screenshotFileName(uint32_t tickCount)
{
    // For example, tick 123456 gives ".\screenshots\screenshot_123456.bmp".
    const std::string stem = std::string(kScreenshotFolder) + "\\screenshot_" + std::to_string(tickCount);
    std::string name = stem + ".bmp";
    // When that name is taken, the loop tries "screenshot_1234560.bmp", "screenshot_1234561.bmp"
    // and so on, stopping at the first name that does not exist.
    for (uint32_t n = 0; platform::pathExists(name); ++n) {
        name = stem + std::to_string(n) + ".bmp";
    }
    return name;
}

void CTorvane::OnHotkey(gui_elements::KeyEvent* event)
{
    CSceneManager* scene = GetSceneManager();
    // Other modifier bits are masked off so that the exact comparisons below are not disturbed by
    // them.
    const uint32_t modifiers = static_cast<uint32_t>(event->modifiers) & kShiftControlAlt;
    const int32_t key = event->keyCode;
    // These keys work without the hack-hotkey flag, and each one returns before the developer
    // keys.
    switch (key) {
    case kKeyEscape:
        onEscape();
        return;
    case kKeySpace:
    case kKeyPause:
        // Space and Pause toggle the pause only when pressed with no modifier.
        if (modifiers == kNone) {
            toggle_pause();
        }
        return;
    case kKeyNumpadPlus:
    case kKeyNumpadMinus: {
        const bool up = key == kKeyNumpadPlus;
        // The speed stays put while the main menu or a blocking modal is up, or when it is already
        // at the bound on that side.
        if (isMainMenuVisible() || isModalBlocking()
            || (up ? gameSpeed >= kFastestSpeed : gameSpeed <= kSlowestSpeed)) {
            return;
        }
        // Shift+Ctrl+Alt moves the speed in steps of 10 instead of 1.
        const int32_t step = modifiers == kShiftControlAlt ? 10 : 1;
        adjustGameSpeed(up ? step : -step);
        // adjustGameSpeed does not tell the level, so the new speed is passed on here.
        if (activeLevel != nullptr) {
            activeLevel->setGameSpeed(gameSpeed);
        }
        return;
    }
    case kKeyPrintScreen:
        takeScreenshot();
        return;
    default:
        break;
    }
    // Every key below needs the hack-hotkey flag.
    if (!testFlag(APP_HACK_HOTKEYS)) {
        return;
    }
    switch (key) {
    case kKeyU:
        if (modifiers == kNone) {
            // Toggles between 1 and 0; any other value goes to 1.
            wireframeMode = wireframeMode != 1 ? 1 : 0;
        } else if (modifiers == kShiftControlAlt) {
            const bool on = !testFlag(APP_UPDATE_IN_BACKGROUND);
            setFlag(APP_UPDATE_IN_BACKGROUND, on);
            if (TMessage* messages = TMessage::getInstance()) {
                messages->AddMessage(
                    10, 100, u"background update enabled", on ? 50 : 0, 0xFFFF7F00, false, true);
            }
        }
        return;
    case kKeyD:
        if (modifiers == kShiftControl) {
            setFlag(APP_DEBUG_TEXT, !testFlag(APP_DEBUG_TEXT));
        } else if (modifiers == kShiftControlAlt) {
            requestProfilerLog();
        } else if (modifiers == kControlAlt) {
            // Ctrl+Alt+D sets a stack depth of 14, turns the allocation dump on and enables the
            // developer hotkeys; the notice reads the variable back.
            cv_d_memStackDepth->setInt(14);
            cv_i_allocFrameDump->setBool(true);
            say(std::string("Hotkeys ") + (cv_i_allocFrameDump->boolValue() ? "enabled" : "disabled"));
            setFlag(APP_DEVELOPER_HOTKEYS, true);
        }
        return;
    case kKeyC: {
        // In the editor, Shift+Ctrl+C also needs Alt. Elsewhere, Shift+Ctrl is enough with or
        // without Alt.
        const bool altAllowed = levelType == LEVEL_EDITOR ? (modifiers & kAlt) != 0 : true;
        if ((modifiers & kShiftControl) == kShiftControl && altAllowed) {
            debugMode = !debugMode;
            say(debugMode ? "DebugMode ON" : "DebugMode OFF");
        }
        return;
    }
    case kKeyF1:
        if (modifiers == kNone) {
            spawnDebugParticleSystem();
            event->consumed = true;
        } else if (modifiers == kShiftControl) {
            if (scene != nullptr && scene->getParticleManager() != nullptr) {
                scene->getParticleManager()->clear();
            }
            event->consumed = true;
        }
        return;
    case kKeyF2: {
        if (scene == nullptr) {
            return;
        }
        // Plain F2 cycles the techniques. Each combination names one technique, and the notice
        // appears only when the scene accepts it.
        const char* technique = nullptr;
        if (modifiers == kNone) {
            scene->nextPostProcessTechnique();
        } else if (modifiers == kControl) {
            technique = "AddGlow2";
        } else if (modifiers == kShiftControl) {
            technique = "AddGlow";
        } else if (modifiers == kControlAlt) {
            technique = "FogOfWarWithBump";
        }
        if (technique != nullptr && scene->setPostProcessTechnique(technique)) {
            say(std::string("set ") + technique);
        }
        return;
    }
    case kKeyF9: {
        CGameCamera* camera = scene != nullptr ? scene->getCamera() : nullptr;
        if (modifiers != kShift || camera == nullptr) {
            return;
        }
        // Captured only once, before the first switch to the wide range.
        if (!g_clipMemory.taken) {
            g_clipMemory = ClipMemory { true, camera->getNear(), camera->getFar() };
        }
        // An exact match with 50000 means the wide range is on, so the stored distances are put
        // back; any other far distance switches to 1 to 50000.
        if (camera->getFar() == kFarClip) {
            camera->setNearFar(g_clipMemory.nearDistance, g_clipMemory.farDistance);
        } else {
            camera->setNearFar(1.0f, kFarClip);
        }
        return;
    }
    case kKeyF12:
        if (scene == nullptr) {
            return;
        }
        if (modifiers == kNone) {
            // The arrange-area labels follow the GUI's visibility through the hook.
            scene->drawGui = !scene->drawGui;
            callHook(appHooks().showArrangeAreaLabels, scene->drawGui);
        } else if (modifiers == kControl) {
            scene->drawCursor = !scene->drawCursor;
        } else if (modifiers == kShiftControl) {
            setFlag(APP_DEVELOPER_HOTKEYS, !testFlag(APP_DEVELOPER_HOTKEYS));
        }
        return;
    default:
        return;
    }
}

void CTorvane::takeScreenshot()
{
    TacticLevelBase* tactic = tacticLevel();
    TMessage* messages = TMessage::getInstance();
    // The map name is shown only when "d_mapOnScreenShot" is on, a tactic level exists and
    // messages are available.
    if (cv_d_mapOnScreenShot->boolValue() && tactic != nullptr && messages != nullptr) {
        say("Map: " + tactic->mapName);
        // Drawn at once, so the name is in the picture.
        messages->drawMessages();
    }
    // The folder is made before the back buffer is checked, so it exists even when nothing is
    // written.
    platform::createDirectory(kScreenshotFolder);
    IDirect3DSurface9* surface = nullptr;
    // Asks for the first swap chain's first back buffer.
    if (renderDevice == nullptr || FAILED(renderDevice->GetBackBuffer(0, 0, 0, &surface))
        || surface == nullptr) {
        logWarning("screenshot: the back buffer cannot be taken; nothing is written");
        return;
    }
    const std::string name = screenshotFileName(platform::getTickCount());
    if (FAILED(D3DXSaveSurfaceToFileA(name.c_str(), D3DXIFF_BMP, surface, nullptr, nullptr))) {
        logWarning("screenshot: \"%s\" cannot be written", name.c_str());
    }
    // Releases the reference GetBackBuffer added, whether or not the save succeeded.
    surface->Release();
}

void CTorvane::spawnDebugParticleSystem()
{
    TacticLevelBase* tactic = tacticLevel();
    // Uses the tactic level's scene directly, not GetSceneManager, so strategic scenes never get
    // the effect.
    CSceneManager* scene = tactic != nullptr ? tactic->getSceneManager() : nullptr;
    if (scene == nullptr) {
        return;
    }
    // The effect's name comes from "d_psName".
    AdvParticleSystem* system = scene->createParticleSystem(cv_d_psName->text);
    if (system == nullptr) {
        return;
    }
    Vector3 point = tactic->getMouseMapPoint();
    if (const CLandscapeGrid* grid
        = askHook(appHooks().tacticalLandscapeGrid, static_cast<const CLandscapeGrid*>(nullptr))) {
        // When the hook supplies the tactical grid, the point is dropped onto the ground height at
        // its x and z.
        point.y = grid->heightAt(point.x, point.z);
    }
    if (MovableNode* node = system->getNode()) {
        node->setPosition(point);
        // Invalidated after the move, so the node takes its new position.
        node->invalidate();
    }
}

bool CTorvane::RunAutoTests(const std::string& name)
{
    // Both parts are checked because they are joined into one file name.
    if (!safeTestLogName(name) || !safeTestLogName(testAdditionalName)) {
        logError(
            "automatic tests: the test name \"%s\" with \"%s\" would put the log outside %s; nothing runs",
            name.c_str(), testAdditionalName.c_str(), kTestLogFolder);
        // True reports a failed run.
        return true;
    }
    if (!appHooks().runAutoTests) {
        logError("automatic tests: \"%s\" asked for, but there are none to run", name.c_str());
        return true;
    }
    if (!platform::isAccessibleDirectory(kTestLogFolder)) {
        platform::createDirectory(kTestLogFolder);
    }
    const std::string logPath = std::string(kTestLogFolder) + name + testAdditionalName + ".log";
    // Truncation replaces the log of any earlier run of the same name.
    std::ofstream log(platform::resolvePath(logPath), std::ios::out | std::ios::trunc);
    // A log that cannot be opened is only warned about; the tests still run with the failed
    // stream.
    if (!log) {
        logWarning(
            "automatic tests: the log \"%s\" cannot be opened; the tests run without it", logPath.c_str());
    }
    // The hook's result is returned unchanged as the failure flag.
    const bool failed = appHooks().runAutoTests(name, log);
    log.close();
    return failed;
}
