// The main loop: the message loop with its fixed-step tick, one frame per
// tick, the video-mode change with its device reset, and what is refreshed
// after a reset.
#include "app/AppCommandIds.h"
#include "app/AppHooks.h"
#include "app/CInterfaceAll.h"
#include "app/CTorvane.h"
#include "app/GameTimerManager.h"
#include "app/console/CConsole.h"
#include "app/cursors/CMouseCursorFactory.h"
#include "app/debug/DebugText.h"
#include "app/input/CDirectInput8.h"
#include "app/messages/TextDrawing.h"
#include "commands/common/CommonCmdQueueManager.h"
#include "foundation/cvars/CVarCatalogue.h"
#include "foundation/log/Log.h"
#include "foundation/profiler/Profiler.h"
#include "foundation/script/ScriptManager.h"
#include "foundation/text/StringUtils.h"
#include "gui_elements/overlays/OverlayManager.h"
#include "gui_elements/widgets/CTooltipGuiElement.h"
#include "platform/Window.h"
#include "render/camera/CGameCamera.h"
#include "render/device/CD3DDevice.h"
#include "render/device/CMyD3DApplication.h"
#include "render/scene/CSceneManager.h"
#include "render/texture/CTexture.h"

#include <algorithm>

namespace {

// Used when g_ticksBySec is zero or negative. Tick writes this value back into the variable.
constexpr int32_t kDefaultTicksBySec = 30;
// Bit 29 of a WM_SYSKEYDOWN lParam is the context code, which is set while Alt is held.
constexpr LPARAM kAltDownBit = LPARAM(1) << 29;

// The one entry of the accelerator table: Alt+Enter.
bool translateAccelerator(HWND window, const MSG& message)
{
    // Only Alt+Enter on the render window matches. It is sent synchronously as kAltEnterCommand,
    // and the message is then neither translated nor dispatched.
    if (window == nullptr || message.hwnd != window || message.message != WM_SYSKEYDOWN
        || message.wParam != VK_RETURN || (message.lParam & kAltDownBit) == 0) {
        return false;
    }
    SendMessageA(window, WM_COMMAND, kAltEnterCommand, 0);
    return true;
}

bool windowActive()
{
    CMyD3DApplication* application = d3dApplication();
    return application != nullptr && application->isActive();
}

} // namespace

// With hack hotkeys enabled and a test name set, the auto tests run instead of the loop, and their
// result becomes the exit code 1 or 0.
int CTorvane::Run()
{
    if (cv_d_existHackHotKey->boolValue() && !testName.empty()) {
        return RunAutoTests(testName) ? 1 : 0;
    }
    HWND window = renderWindow;
    MSG message {};
    // Peeking without removing makes sure the thread has a message queue. The message is then
    // reset to WM_NULL so the loop condition does not see a stale value.
    PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE);
    message.message = WM_NULL;
    bool videoWasPlaying = false;
    int64_t frames = 0;
    CTimer runTimer;
    platform::noteMainLoopStarted();
    while (message.message != WM_QUIT && !quitRequested) {
        const bool videoPlaying = askHook(appHooks().isVideoPlaying, false);
        bool gotMessage = false;
        // While the window is active or a video plays, the queue is polled so frames run when it
        // is empty. Otherwise GetMessage blocks until a message arrives.
        if (windowActive() || videoPlaying) {
            gotMessage = PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE) != FALSE;
        } else {
            GetMessageA(&message, nullptr, 0, 0);
            gotMessage = true;
            // When a video ends while the window is inactive, the application is marked active
            // again so the next pass polls.
            if (videoWasPlaying && d3dApplication() != nullptr) {
                d3dApplication()->setActive(true);
            }
        }
        videoWasPlaying = videoPlaying;
        // A message is handled, or a frame is attempted only when the queue was empty and the
        // window is active. WM_QUIT ends the loop through the while condition.
        if (gotMessage && message.message != WM_QUIT) {
            if (!translateAccelerator(window, message)) {
                TranslateMessage(&message);
                DispatchMessageA(&message);
            }
        } else if (!gotMessage && windowActive()) {
            CMyD3DApplication* application = d3dApplication();
            // A lost device that can now be reset is reset with width and height -1, which lets
            // SetVideoMode read the mode stored in the profile.
            if (application->isDeviceLost() && renderDevice != nullptr
                && renderDevice->TestCooperativeLevel() == D3DERR_DEVICENOTRESET) {
                SetVideoMode(-1, -1, false, true, true);
            }
            // No tick runs while a video plays. Tick itself returns false when no tick is due yet.
            const bool ticked = !videoPlaying && Tick();
            if (ticked) {
                // A pending tooltip is prepared at most once, after a tick and before the frame is
                // drawn.
                if (tooltip != nullptr && tooltipRefreshPending) {
                    if (auto* tip = dynamic_cast<gui_elements::CTooltipGuiElement*>(tooltip)) {
                        tip->prepare(true);
                    }
                    tooltipRefreshPending = false;
                }
                // Render fails only without a scene manager, and then the window is asked to
                // close.
                if (!Render()) {
                    PostMessageA(window, WM_CLOSE, 0, 0);
                }
                ++frames;
            }
            Profiler::endFrame();
            if (!ticked && !videoPlaying) {
                // Until the next tick is due the loop only waits for the window's messages.
                platform::waitForMessages(static_cast<uint32_t>(msUntilNextTick()));
            }
        }
        // The media hook runs on every pass while the window is active and no quit is requested,
        // whether a message was handled or not.
        if (!quitRequested && windowActive()) {
            callHook(appHooks().updateMedia);
        }
    }
    platform::noteMainLoopEnded();
    logMessage("main loop: %lld ticks and %lld frames in %lld ms", static_cast<long long>(m_ticks),
        static_cast<long long>(frames), static_cast<long long>(runTimer.getElapsedMs()));
    // The exit code is WM_QUIT's wParam, or 0 when quitRequested ended the loop.
    return message.message == WM_QUIT ? static_cast<int>(message.wParam) : 0;
}

// Returns 0 in the main menu or in perf mode, so Run does not wait. Otherwise it returns what is
// left of the interval: with 33 ms and 20 elapsed it gives 13, and a late tick gives 0.
int64_t CTorvane::msUntilNextTick() const
{
    if (testFlag(APP_SHOW_MAIN_MENU) || cv_d_grPerf->boolValue()) {
        return 0;
    }
    return std::max<int64_t>(0, tickIntervalMs - tickTimer.getElapsedMs());
}

// Returns true whenever a tick ran, even a paused one, so Run renders. It returns false when no
// tick is due or when it showed the main menu.
bool CTorvane::Tick()
{
    if (testFlag(APP_SHOW_MAIN_MENU)) {
        show_main_menu();
        return false;
    }
    if (cv_g_ticksBySec->intValue() <= 0) {
        logWarning("main loop: \"g_ticksBySec\" %d is no rate, %d is used", cv_g_ticksBySec->intValue(),
            kDefaultTicksBySec);
        cv_g_ticksBySec->setInt(kDefaultTicksBySec);
    }
    // In perf mode every pass ticks, regardless of the interval.
    if (!cv_d_grPerf->boolValue() && tickTimer.getElapsedMs() < tickIntervalMs) {
        return false;
    }
    // A late tick runs once: the game slows down rather than skipping.
    tickTimer.restart();
    Profiler::beginFrame();
    ++m_ticks;
    // Text from the debug pipe, when the hook returns any, runs as a script at the start of the
    // tick.
    const std::string pipeText = askHook(appHooks().takeDebugPipeText, std::string());
    if (!pipeText.empty()) {
        if (ScriptMgr::ScriptManager* scripts = ScriptMgr::ScriptManager::getInstance()) {
            scripts->doString(pipeText);
        }
    }
    if (levelType != LEVEL_STRATEGIC) {
        callHook(appHooks().updateDebugVisualizers);
    }
    UpdateInput();
    // In arrange mode, simulation steps run even while paused, at speed 0 or behind the main menu.
    if (!askHook(appHooks().arrangeMode, false)) {
        const bool menuBlocks = !menuMapActive && isMainMenuVisible();
        if (is_paused() || gameSpeed == 0 || menuBlocks) {
            return true;
        }
    }
    // A positive gameSpeed runs that many steps per tick; speed 3 runs three. For a negative speed
    // -n, m_stepCounter counts up from -n each tick and a step runs only when it reaches 1, so -3
    // steps once every 5 ticks.
    int32_t steps = 1;
    if (gameSpeed > 0) {
        m_stepCounter = gameSpeed;
        steps = gameSpeed;
    } else if (m_stepCounter != 1) {
        ++m_stepCounter;
        return true;
    }
    for (int32_t step = 0; step < steps; ++step) {
        // Further steps of this tick stop once a battle has ended in one.
        if (!runSimulationSteps()) {
            break;
        }
    }
    if (m_stepCounter >= 1) {
        m_stepCounter = gameSpeed;
    }
    return true;
}

// One simulation step; false when the battle ended in it and no further
// step of this tick may run.
bool CTorvane::runSimulationSteps()
{
    // Each step runs in order: the command queues, the timers, the sound listener placed at the
    // camera, the scene, the cursor, and then one level.
    if (CommonCmdQueueManager* queues = CommonCmdQueueManager::getInstance()) {
        queues->update();
    }
    if (GameTimerManager* timers = GameTimerManager::getInstance()) {
        timers->update(timeStep);
    }
    CSceneManager* scene = GetSceneManager();
    CGameCamera* camera = scene != nullptr ? scene->getCamera() : nullptr;
    if (camera != nullptr && askHook(appHooks().soundPlayerExists, false)) {
        callHook(appHooks().setSoundListener, camera->getPosition(), camera->getUp(), camera->getDirection());
    }
    if (scene != nullptr) {
        scene->update(timeStep);
    }
    ++frameCounter;
    if (CMouseCursor* cursor = cursorFactory != nullptr ? cursorFactory->getCursor() : nullptr) {
        cursor->update(static_cast<double>(frameCounter));
    }
    if (TacticLevelBase* tactic = tacticLevel()) {
        tactic->update(timeStep);
        // The tactical level has priority; when it exists, the strategic level is not updated in
        // the same step.
        if (tactic->state == TacticLevelBase::kStateGameOver) {
            returnFromBattle();
            return false;
        }
        return true;
    }
    StrategicLevelBase* strategic = strategicLevel();
    // The strategic level is not updated while its battle state is 1 or 5. State 1 is the one
    // UpdateInput waits on before starting a battle.
    if (strategic != nullptr && strategic->getBattleState() != 1 && strategic->getBattleState() != 5) {
        strategic->update(timeStep);
    }
    return true;
}

void CTorvane::returnFromBattle()
{
    // Without a strategic level, the main menu is shown in game mode 2, in a single mission or on
    // the menu map, unless the editor is running.
    StrategicLevelBase* strategic = strategicLevel();
    if (strategic == nullptr) {
        if ((gameMode == 2 || gameMode == GAME_MODE_SINGLE_MISSION || gameMode == GAME_MODE_MENU_MAP)
            && levelType != LEVEL_EDITOR) {
            show_main_menu();
        }
        return;
    }
    // Battle state moves to 3 before the result is written and to 4 after it is read back, with
    // the tactical level destroyed between the two.
    strategic->setBattleState(3);
    if (TacticLevelBase* tactic = tacticLevel()) {
        tactic->writeBattleResult();
    }
    DestroyTacticLevel();
    SwitchToStrategicLevel(WString());
    // Read again, because SwitchToStrategicLevel may have created the level.
    strategic = strategicLevel();
    if (strategic == nullptr) {
        return;
    }
    strategic->readBattleResults();
    if (cursorFactory != nullptr) {
        cursorFactory->SetCursor("default");
    }
    strategic->refreshFigures();
    strategic->setBattleState(4);
    strategic->afterBattle();
    // Toggled twice, the console keeps its state and a shown one is modal
    // again over the screens the strategic level brought up.
    if (CConsole* console = CConsole::getInstance()) {
        console->toggle();
        console->toggle();
    }
}

// Devices are polled only while the window is active. The level's per-frame and GUI updates run
// even when it is not.
void CTorvane::UpdateInput()
{
    if (windowActive()) {
        if (CDirectInput8* input = CDirectInput8::getInstance()) {
            if (input->isKeyboardReady()) {
                input->pollKeyboard();
            }
            if (input->isMouseReady()) {
                input->pollMouse();
            }
        }
    }
    if (TacticLevelBase* tactic = tacticLevel()) {
        tactic->oneCadrUpdate(timeStep);
        tactic->guiUpdate(timeStep);
    } else if (StrategicLevelBase* strategic = strategicLevel()) {
        strategic->oneCadrUpdate(timeStep);
        strategic->guiUpdate(timeStep);
        // A battle requested by the strategic level (state 1) starts from here once the level
        // reports it ready.
        if (strategic->getBattleState() == 1 && strategic->isBattleReady()) {
            startRequestedBattle();
        }
    }
    if (isMainMenuVisible()) {
        callHook(appHooks().updateMainMenuCredits);
    }
    callHook(appHooks().updateIndicators);
    // Unlike the simulation step, this updates the cursor with the current frameCounter without
    // advancing it.
    if (CMouseCursor* cursor = cursorFactory != nullptr ? cursorFactory->getCursor() : nullptr) {
        cursor->update(static_cast<double>(frameCounter));
    }
}

// Requires a strategic level; UpdateInput calls this only when strategicLevel() was non-null.
void CTorvane::startRequestedBattle()
{
    StrategicLevelBase* strategic = strategicLevel();
    strategic->writeBattleInterModuleData();
    // With false, the strategic level stays alive through the battle, and its state moves to 2
    // after the switch.
    SwitchToTacticLevel(strategic->chooseBattleMap(), false);
    strategic->setBattleState(2);
    set_pause(false);
    if (activeLevel != nullptr) {
        activeLevel->setGameSpeed(1);
    }
    gameSpeed = 1;
    paused = false;
}

// Returns false only without a scene manager, which makes Run close the window.
bool CTorvane::Render()
{
    CSceneManager* scene = GetSceneManager();
    if (scene == nullptr) {
        return false;
    }
    scene->beginRender(true);
    scene->renderScene();
    if (scene->drawGui) {
        drawDebugInfo();
    }
    // Texture stage 0 and stream 0 are unbound before endRender.
    if (CD3DDevice* wrapper = CD3DDevice::getInstance()) {
        wrapper->SetTexture(0, SharedPtr<CTexture>());
    }
    if (renderDevice != nullptr) {
        renderDevice->SetStreamSource(0, nullptr, 0, 0);
    }
    scene->endRender();
    return true;
}

void CTorvane::drawDebugInfo()
{
    for (const DebugTextLine& line : debugVersionLines()) {
        show_text(line.font, line.x, line.y, line.text, line.colour);
    }
    // The developer's wireframe switch must not reach the text.
    if (renderDevice != nullptr) {
        renderDevice->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
    }
    for (const DebugTextLine& line : debugInfoLines(*this)) {
        show_text(line.font, line.x, line.y, line.text, line.colour);
    }
    CSceneManager* scene = GetSceneManager();
    // The scene's own debug info is drawn only with developer hotkeys enabled.
    if (scene != nullptr && testFlag(APP_DEVELOPER_HOTKEYS)) {
        scene->renderDebugInfo();
    }
}

// Device objects are always released first. AfterDeviceReset runs even when the change fails, but
// not when there is no application.
void CTorvane::SetVideoMode(int width, int height, bool toggle, bool resetOnly, bool onlyIfChanged)
{
    CMyD3DApplication* application = d3dApplication();
    LoseDeviceObjects();
    int refreshRate = 0;
    // While the main menu is shown, the arguments and the profile are ignored and 1024x768 is
    // used.
    if (isMainMenuVisible()) {
        width = 1024;
        height = 768;
    } else if (application != nullptr) {
        ProfileVideoMode stored;
        // Width and height -1 ask for the mode stored in the profile. When the hook finds none,
        // they stay -1, are not listed, and fall back below.
        if (width == -1 && height == -1 && askHook(appHooks().readProfileVideoMode, false, stored)) {
            width = stored.width;
            height = stored.height;
            refreshRate = stored.refreshRate;
        }
        const std::vector<D3DDISPLAYMODE>& modes = application->getDisplayModes();
        const bool listed = std::any_of(modes.begin(), modes.end(), [&](const D3DDISPLAYMODE& mode) {
            return static_cast<int>(mode.Width) == width && static_cast<int>(mode.Height) == height;
        });
        // A mode the adapter does not list is replaced by the last listed mode, which is stored
        // back as text such as "1280 x 1024 , 60 Hz".
        if (!listed && !modes.empty()) {
            width = static_cast<int>(modes.back().Width);
            height = static_cast<int>(modes.back().Height);
            refreshRate = static_cast<int>(modes.back().RefreshRate);
            callHook(appHooks().storeProfileVideoMode,
                stringToWide(
                    intToStr(width) + " x " + intToStr(height) + " , " + intToStr(refreshRate) + " Hz"));
        }
    }
    if (application == nullptr) {
        return;
    }
    // resetOnly keeps the current mode and only resets the device. Running out of video memory is
    // reported under its own code and not as a failed reset.
    if (!resetOnly) {
        if (FAILED(application->changeMode(width, height, refreshRate, toggle, onlyIfChanged))) {
            application->reportError(CD3DApplication::kErrorResetFailed);
        }
    } else {
        const HRESULT result = application->resetDevice();
        if (result == D3DERR_OUTOFVIDEOMEMORY) {
            application->reportError(D3DERR_OUTOFVIDEOMEMORY);
        } else if (FAILED(result)) {
            application->reportError(CD3DApplication::kErrorResetFailed);
        }
    }
    AfterDeviceReset();
}

// The tactical level and the strategic scene release their objects before the shared render
// resources do.
void CTorvane::LoseDeviceObjects()
{
    if (TacticLevelBase* tactic = tacticLevel()) {
        tactic->onLostDevice();
    }
    if (strategicSceneManager != nullptr) {
        strategicSceneManager->onLostDevice();
    }
    // The texture container and the device's other resources.
    loseRenderResources();
}

void CTorvane::AfterDeviceReset()
{
    CMyD3DApplication* application = d3dApplication();
    if (application == nullptr) {
        return;
    }
    // The mouse range, the overlay viewport, the camera aspect, the levels and finally the
    // textures are rebuilt in that order after the reset.
    application->afterReset();
    const float width = static_cast<float>(application->getClientWidth());
    const float height = static_cast<float>(application->getClientHeight());
    CDirectInput8* input = CDirectInput8::getInstance();
    if (input != nullptr) {
        input->mouse.PosRangeMax.x = width;
        input->mouse.PosRangeMax.y = height;
    }
    if (gui_elements::OverlayManager* overlays = gui_elements::OverlayManager::getInstance()) {
        overlays->setViewportSize(application->getClientWidth(), application->getClientHeight());
    }
    GetMousePos();
    CSceneManager* scene = GetSceneManager();
    // A zero height skips the division. For example, 1024x768 gives an aspect of about 1.333.
    if (CGameCamera* camera = scene != nullptr ? scene->getCamera() : nullptr;
        camera != nullptr && screenSize[1] > 0) {
        // Setting the aspect rebuilds the projection.
        camera->setAspect(static_cast<float>(screenSize[0]) / static_cast<float>(screenSize[1]));
    }
    if (TacticLevelBase* tactic = tacticLevel()) {
        tactic->onResetDevice(renderDevice);
    }
    StrategicLevelBase* strategic = strategicLevel();
    // The strategic left panel is laid out again only while the strategic level is the current
    // one.
    if (levelType == LEVEL_STRATEGIC && strategic != nullptr) {
        strategic->layoutLeftPanel();
    }
    if (strategicSceneManager != nullptr) {
        strategicSceneManager->onResetDevice(renderDevice);
    }
    if (input != nullptr) {
        // The range is written again after the levels have reset, with its minimum pinned at 0.
        input->mouse.PosRangeMin.x = 0.0f;
        input->mouse.PosRangeMin.y = 0.0f;
        input->mouse.PosRangeMax.x = width;
        input->mouse.PosRangeMax.y = height;
    }
    if (CTextureContainer* textures = CTextureContainer::getInstance()) {
        textures->onResetDevice();
    }
}
