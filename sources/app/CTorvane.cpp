/*
 * Builds and tears down the application object, keeps its flag bits and tick rate in step with
 * three console variables, and picks the scene manager for the current level type. Mouse and key
 * events from the input go first to the GUI in relative units, then to the camera, then to the
 * active level. A released key that none of these consumed ends in OnHotkey. The file-wide
 * tickIntervalMs and the member timeStep are both rewritten whenever "g_ticksBySec" changes.
 */
#include "app/CTorvane.h"

#include "app/AppHooks.h"
#include "app/AppScriptFunctions.h"
#include "app/CInterfaceAll.h"
#include "app/console/CConsole.h"
#include "app/debug/DebugInfo.h"
#include "app/input/CDirectInput8.h"
#include "app/messages/TMessage.h"
#include "foundation/attr/AttributeXml.h"
#include "foundation/cvars/CVarCatalogue.h"
#include "foundation/log/Log.h"
#include "gamegui/texts/CStringTable.h"
#include "gui_elements/events/GuiEvent.h"
#include "gui_elements/overlays/OverlayManager.h"
#include "render/camera/CGameCamera.h"
#include "render/device/CMyD3DApplication.h"
#include "render/scene/CSceneManager.h"

#include <algorithm>

// Starts at 33 ms, which is 30 ticks a second after integer division; onTicksBySecChanged rewrites
// it.
int32_t tickIntervalMs = 1000 / 30;

namespace {

// Both trees are loaded once, by the constructor.
const char* const kGameParamsPath = "Data\\XmlFiles\\GameParams.xml";
const char* const kMediaConfigPath = "Data\\XmlFiles\\mediacfg.xml";

// DirectInput key codes the application reads itself.
constexpr int32_t kKeyDigit1 = 2;
// DirectInput numbers the top-row digits contiguously, "1" as 2 up to "0" as 11, so one range test
// covers all ten.
constexpr int32_t kKeyDigit0 = 11;
constexpr int32_t kKeyH = 35;
// The cheat-mode key needs all three of these held at once.
constexpr uint32_t kAllModifiers
    = gui_elements::ME_BTN_SHIFT | gui_elements::ME_BTN_CTRL | gui_elements::ME_BTN_ALT;

// The active level ignores input while it fades out or in.
bool levelFading(const BaseLevel* level)
{
    // A null level never counts as fading, so its input is not dropped.
    return level != nullptr && (level->fadeOut || level->fadeIn);
}

// The back buffer's size; at least 1 by 1, so events can be scaled by it.
void backBufferSize(float& width, float& height)
{
    width = 1.0f;
    height = 1.0f;
    if (CMyD3DApplication* application = d3dApplication()) {
        // Clamped to 1 so that a zero-sized client area, such as a minimized window, never becomes
        // a divisor.
        width = static_cast<float>(std::max(application->getClientWidth(), 1));
        height = static_cast<float>(std::max(application->getClientHeight(), 1));
    }
}

} // namespace

bool isMainMenuVisible()
{
    // Answers false when no main menu is hooked.
    return askHook(appHooks().mainMenuVisible, false);
}

void addApplicationMessage(const WString& text)
{
    TMessage* messages = TMessage::getInstance();
    if (!text.empty() && messages != nullptr) {
        messages->AddMessage(30, 488, text, 60, 0xFFFFFFFF, false, false);
    }
}

bool isConsoleVisible()
{
    return CConsole::isVisible();
}

// Neither argument is used.
CTorvane::CTorvane(const WString&, float)
{
    // The timer is restarted again after the XML loads, so their time does not count toward the
    // first tick.
    tickTimer.restart();
    gameParams = Attr::loadFromXmlFile(kGameParamsPath);
    mediaConfig = Attr::loadFromXmlFile(kMediaConfigPath);
    tickTimer.restart();
    // Both hotkey variables share one callback, which tells them apart by pointer.
    cv_g_GameHackHotkeys->setCallback(onHotkeyCvarChanged);
    cv_g_GameCheatCodes->setCallback(onHotkeyCvarChanged);
    cv_g_ticksBySec->setCallback(onTicksBySecChanged);
    // Both hotkey bits follow their variables once more with both hooked.
    onHotkeyCvarChanged(cv_g_GameHackHotkeys);
    onHotkeyCvarChanged(cv_g_GameCheatCodes);
}

CTorvane::~CTorvane()
{
    // The callbacks would reach a deleted application.
    cv_g_GameHackHotkeys->setCallback(nullptr);
    cv_g_GameCheatCodes->setCallback(nullptr);
    cv_g_ticksBySec->setCallback(nullptr);
    // The records were deleted by shutdown.
    tacticMissions.clear();
}

void CTorvane::onHotkeyCvarChanged(CVar* variable)
{
    // A static callback has no object of its own, so it looks the instance up and does nothing
    // without one.
    CTorvane* application = getInstance();
    if (application == nullptr || variable == nullptr) {
        return;
    }
    // Any other variable passed in is ignored.
    if (variable == cv_g_GameCheatCodes) {
        application->setFlag(APP_CHEAT_CODES, variable->boolValue());
    } else if (variable == cv_g_GameHackHotkeys) {
        application->setFlag(APP_HACK_HOTKEYS, variable->boolValue());
    }
}

void CTorvane::onTicksBySecChanged(CVar* variable)
{
    CTorvane* application = getInstance();
    const int32_t ticksBySec = variable->intValue();
    // Zero and negative values are rejected, which keeps the division below from dividing by zero.
    if (ticksBySec <= 0) {
        // The tick puts 30 back before it divides; until then keep the old rate.
        return;
    }
    if (application != nullptr) {
        // For example, 60 ticks a second gives a step of about 0.0167 s.
        application->timeStep = 1.0f / static_cast<float>(ticksBySec);
    }
    // Integer division truncates: 60 gives 16 ms and 7 gives 142 ms.
    tickIntervalMs = 1000 / ticksBySec;
}

CSceneManager* CTorvane::GetSceneManager() const
{
    // The strategic type prefers its own scene manager. Only while the menu map is active does it
    // fall back to the tactic level's scene manager.
    switch (levelType) {
    case LEVEL_STRATEGIC:
        if (strategicSceneManager != nullptr) {
            return strategicSceneManager;
        }
        if (menuMapActive) {
            TacticLevelBase* tactic = tacticLevel();
            return tactic != nullptr ? tactic->getSceneManager() : nullptr;
        }
        return nullptr;
    case LEVEL_TACTICAL:
    // The editor draws with the tactic level's scene manager.
    case LEVEL_EDITOR: {
        TacticLevelBase* tactic = tacticLevel();
        return tactic != nullptr ? tactic->getSceneManager() : nullptr;
    }
    default:
        return nullptr;
    }
}

CSceneManager* getCurrentSceneManager()
{
    CTorvane* application = CTorvane::getInstance();
    return application != nullptr ? application->GetSceneManager() : nullptr;
}

bool CTorvane::SwitchSceneManager(CURRENT_LEVEL_TYPE type)
{
    if (type == LEVEL_STRATEGIC) {
        // Every type other than strategic, LEVEL_NONE included, selects the tactic level. For
        // LEVEL_NONE, levelType keeps its old value.
        activeLevel = strategicLevel();
    } else {
        activeLevel = tacticLevel();
    }
    if (type == LEVEL_NONE) {
        return false;
    }
    levelType = type;
    return true;
}

int32_t* CTorvane::GetMousePos()
{
    // Without a D3D application, screenSize keeps its previous values and the centre is computed
    // from them; for example, 1024 by 768 gives a centre of 512, 384.
    if (CMyD3DApplication* application = d3dApplication()) {
        screenSize[0] = application->getClientWidth();
        screenSize[1] = application->getClientHeight();
    }
    screenCentre[0] = screenSize[0] / 2;
    screenCentre[1] = screenSize[1] / 2;
    if (CDirectInput8* input = CDirectInput8::getInstance()) {
        // The float cursor position is truncated to whole pixels.
        mousePos[0] = static_cast<int32_t>(input->mouse.CurPos.x);
        mousePos[1] = static_cast<int32_t>(input->mouse.CurPos.y);
    }
    return mousePos;
}

void CTorvane::passEventToGui(gui_elements::GuiEvent* event)
{
    gui_elements::OverlayManager* overlays = gui_elements::OverlayManager::getInstance();
    if (overlays == nullptr) {
        return;
    }
    // The GUI works in relative units: the viewport is 1 by 1.
    float width = 1.0f;
    float height = 1.0f;
    backBufferSize(width, height);
    // For example, x = 512 on a 1024-wide buffer becomes 0.5. The multiplications after
    // processEvent restore pixels for the camera and the level.
    event->x /= width;
    event->y /= height;
    overlays->processEvent(event);
    event->x *= width;
    event->y *= height;
}

void CTorvane::OnMouseEvent(gui_elements::MouseEvent* event)
{
    // A fading level drops the event entirely, so the GUI does not see it either.
    if (event == nullptr || levelFading(activeLevel)) {
        return;
    }
    passEventToGui(event);
    // Whether or not the GUI consumed it, the camera and the level see it too.
    if (isConsoleVisible() || gameMode == GAME_MODE_MENU_MAP) {
        return;
    }
    if (CSceneManager* scene = GetSceneManager()) {
        if (CGameCamera* camera = scene->getCamera()) {
            camera->onMouseEvent(event);
        }
    }
    gui_elements::OverlayManager* overlays = gui_elements::OverlayManager::getInstance();
    CDirectInput8* input = CDirectInput8::getInstance();
    // Outside the main menu, with a modal overlay open, a cursor over any overlay target keeps the
    // event from the level; the camera has already had it.
    if (!isMainMenuVisible() && overlays != nullptr && overlays->isModalOpen() && input != nullptr) {
        float width = 1.0f;
        float height = 1.0f;
        backBufferSize(width, height);
        if (overlays->getPositionTargetAt(
                input->mouse.CurPos.x / width, input->mouse.CurPos.y / height, false)
            != nullptr) {
            return;
        }
    }
    if (activeLevel != nullptr) {
        activeLevel->onMouseEvent(event);
    }
}

void CTorvane::OnKeyDown(gui_elements::KeyEvent* event)
{
    if (event == nullptr || levelFading(activeLevel)) {
        return;
    }
    passEventToGui(event);
    // Typed characters are the text boxes' alone.
    if (event->id == gui_elements::KE_TYPED) {
        return;
    }
    // Developer keys are checked on every release, before the consumed test, so they work even
    // when the GUI took the key.
    if (event->id == gui_elements::KE_RELEASED) {
        onReleasedDeveloperKey(*event);
    }
    if (event->consumed || isConsoleVisible()) {
        return;
    }
    // On the menu map, the camera and the level are skipped, but the release still reaches
    // OnHotkey.
    if (gameMode != GAME_MODE_MENU_MAP) {
        if (CSceneManager* scene = GetSceneManager()) {
            if (CGameCamera* camera = scene->getCamera()) {
                camera->onKeyEvent(event);
            }
        }
        if (activeLevel != nullptr) {
            activeLevel->onKeyEvent(event);
        }
        // Either the camera or the level may consume the key and so stop the hotkeys.
        if (event->consumed) {
            return;
        }
    }
    if (event->id == gui_elements::KE_RELEASED) {
        OnHotkey(event);
    }
}

void CTorvane::onReleasedDeveloperKey(const gui_elements::KeyEvent& event)
{
    // The profiler keys need both flags set.
    const bool profilerKeys = testFlag(APP_HACK_HOTKEYS) && testFlag(APP_DEVELOPER_HOTKEYS);
    if (profilerKeys && event.keyCode >= kKeyDigit1 && event.keyCode <= kKeyDigit0) {
        // "1" to "9" walk down into that line of the report, "0" back up.
        if (event.keyCode == kKeyDigit0) {
            profilerBack();
        } else {
            // "1" maps to index 0 and "9" to index 8.
            profilerNavigate(event.keyCode - kKeyDigit1);
        }
        return;
    }
    // Other modifier bits are masked off, so only Shift, Ctrl and Alt together with H toggle the
    // mode.
    if (event.keyCode != kKeyH || (event.modifiers & kAllModifiers) != kAllModifiers) {
        return;
    }
    // "d_existHackHotKey" decides whether this key toggles the hack-hotkey bit or the cheat-code
    // bit.
    const uint32_t mask = cv_d_existHackHotKey->boolValue() ? APP_HACK_HOTKEYS : APP_CHEAT_CODES;
    // The bit is switched on when it is currently clear, and off otherwise.
    const bool on = (getFlags() & mask) == 0;
    setFlag(mask, on);
    addApplicationMessage(
        CStringTable::instance().getText(on ? "IDS_MSG_CheatModeOn" : "IDS_MSG_CheatModeOff"));
}
