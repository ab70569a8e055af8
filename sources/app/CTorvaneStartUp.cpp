// CTorvane::StartUp: from a constructed application to a running game, in
// one table of named steps; and the window procedure, the title screen and
// the memory report that start-up uses.
#include "app/AppCommandIds.h"
#include "app/AppHooks.h"
#include "app/AppScriptFunctions.h"
#include "app/CInterfaceAll.h"
#include "app/CTorvane.h"
#include "app/GameTimerManager.h"
#include "app/ProcessEntry.h"
#include "app/console/CConsole.h"
#include "app/cursors/CMouseCursorFactory.h"
#include "app/debug/VerboseSettings.h"
#include "app/input/CDirectInput8.h"
#include "commands/common/CommonCmdQueueManager.h"
#include "foundation/attr/AttributeTree.h"
#include "foundation/cli/GameCommandLine.h"
#include "foundation/cvars/CVarCatalogue.h"
#include "foundation/log/Log.h"
#include "foundation/math/TrigTables.h"
#include "foundation/script/CScriptClasses.h"
#include "foundation/script/ScriptManager.h"
#include "gamegui/texts/CStringTable.h"
#include "gui_elements/elements/GuiElement.h"
#include "gui_elements/events/EventListener.h"
#include "gui_elements/fonts/FontManager.h"
#include "gui_elements/manager/GuiManager.h"
#include "gui_elements/materials/MaterialManager.h"
#include "gui_elements/overlays/OverlayManager.h"
#include "gui_elements/widgets/ScrollBarGuiElement.h"
#include "platform/FileOS.h"
#include "platform/MemoryStatus.h"
#include "render/animation/AnimationContainer.h"
#include "render/device/CD3DDevice.h"
#include "render/device/CMyD3DApplication.h"
#include "render/mesh/MeshContainer.h"
#include "render/texture/CTexture.h"

#include <cinttypes>
#include <cstdio>
#include <string>

// A table entry of StartUp. The table's order is the order of start-up, and each step reports
// success as a bool.
struct CTorvane::StartUpStep {
    const char* name;
    bool (CTorvane::*run)();
    // Start-up ends when this step fails (a command line that does not
    // parse; no window or device, which the device layer has reported);
    // every other failure is logged and passed.
    bool fatal;
};

namespace {

// Drawn by drawTitle and released by releaseTitle under this same name, so the two must match.
const char* const kTitleTexture = "title.dds";
const char* const kInitScript = "data\\LuaScripts\\init_common.lua";
const char* const kToolTipTemplate = "MainToolTipTemplate";
const char* const kToolTipName = "KelmoToolTip";
// The longest proportional thumb of a vertical scroll bar.
constexpr float kMaxScrollBarThumb = 100.0f;
// Pixel size of the title quad, centred in the client area. An 800-wide client gives left = (800 -
// 1024) * 0.5 = -112, so the sides are cut off.
constexpr int32_t kTitleWidth = 1024;
constexpr int32_t kTitleHeight = 768;
// The overlay scripts are laid out for this screen.
constexpr int32_t kGuiWidth = 1024;
constexpr int32_t kGuiHeight = 768;
// The smallest window the player can drag it down to.
constexpr LONG kMinWindowSize = 100;
// WindowProc compares these with the WM_SYSCOMMAND wParam after masking it with 0xFFF0.
constexpr WPARAM SC_SIZE = 0xF000;
constexpr WPARAM SC_MOVE = 0xF010;
constexpr WPARAM SC_MAXIMIZE = 0xF030;
constexpr WPARAM SC_MONITORPOWER = 0xF170;
constexpr WPARAM PBT_APMQUERYSUSPEND = 0;
constexpr WPARAM PBT_APMRESUMESUSPEND = 7;

// The first memory snapshot of the run. taken makes the grass check happen on the first report
// only.
struct MemoryReportState {
    bool taken = false;
    platform::MemoryStatus first;
};

MemoryReportState& memoryReport()
{
    static MemoryReportState state;
    return state;
}

// "17179.869.184": millions, thousands and units, the last two with three digits.
std::string groupedBytes(uint64_t bytes)
{
    // 48 bytes hold the widest uint64. For 2147483648 the three parts are 2147, 483 and 648,
    // giving "2147.483.648".
    char text[48];
    std::snprintf(text, sizeof text, "%" PRIu64 ".%03u.%03u", bytes / 1000000,
        static_cast<unsigned>(bytes / 1000 % 1000), static_cast<unsigned>(bytes % 1000));
    return text;
}

void logMemoryLine(const std::string& text)
{
    // Each text becomes one MESSAGE entry, and endLogEntry closes it.
    logEntry("MESSAGE") << text;
    endLogEntry();
}

struct ScreenTexturedVertex {
    float x, y, z, rhw;
    float u, v;
};

} // namespace

// Every call logs the framed report. Only the first stores the snapshot and compares physical
// memory in MiB with cv_g_MemoryForDisableAllGrass, whose negative values count as 0. With 4096
// MiB and a threshold of 6000, all grass is disabled. Start-up makes the first call from
// openLogFile.
void logMemoryStatus(const std::string& title)
{
    const platform::MemoryStatus status = platform::globalMemoryStatus();
    const std::string dashes(81, '-');
    logMemoryLine(dashes);
    if (!title.empty()) {
        logMemoryLine("----- " + title + " -----");
    }
    const std::pair<const char*, uint64_t> lines[] = {
        { "----- total physical memory: ", status.totalPhysical },
        { "----- available physical memory: ", status.availablePhysical },
        { "----- total virtual memory: ", status.totalVirtual },
        { "----- available virtual memory: ", status.availableVirtual },
        { "----- total page file: ", status.totalPageFile },
        { "----- available page file: ", status.availablePageFile },
    };
    for (const auto& [label, bytes] : lines) {
        logMemoryLine(label + groupedBytes(bytes) + " bytes -----");
    }
    logMemoryLine(dashes);
    MemoryReportState& report = memoryReport();
    if (report.taken) {
        return;
    }
    report.taken = true;
    report.first = status;
    const uint64_t megabytes = status.totalPhysical / 1048576;
    if (megabytes < static_cast<uint64_t>(std::max(cv_g_MemoryForDisableAllGrass->intValue(), 0))) {
        cv_g_DisableAllGrass->setBool(true);
    }
}

void showTitleScreen(const std::string& textureName)
{
    // Draws and presents a single frame directly. Without a device or application nothing happens,
    // and a failed BeginScene returns without presenting.
    IDirect3DDevice9* device = renderDevice;
    CMyD3DApplication* application = d3dApplication();
    if (device == nullptr || application == nullptr) {
        return;
    }
    // Clears to opaque black, so a missing texture still presents a black frame.
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xFF000000, 1.0f, 0);
    if (FAILED(device->BeginScene())) {
        return;
    }
    SharedPtr<CTexture> texture;
    if (CTextureContainer* textures = CTextureContainer::getInstance()) {
        texture = textures->GetTexture(textureName, D3DFMT_UNKNOWN);
    }
    if (texture && texture->getTexture() != nullptr) {
        const float left = (application->getClientWidth() - kTitleWidth) * 0.5f;
        const float top = (application->getClientHeight() - kTitleHeight) * 0.5f;
        const float right = left + kTitleWidth;
        const float bottom = top + kTitleHeight;
        // Pre-transformed XYZRHW vertices in strip order top-left, top-right, bottom-left,
        // bottom-right make the two triangles of the quad.
        const ScreenTexturedVertex quad[4] = {
            { left, top, 0.0f, 1.0f, 0.0f, 0.0f },
            { right, top, 0.0f, 1.0f, 1.0f, 0.0f },
            { left, bottom, 0.0f, 1.0f, 0.0f, 1.0f },
            { right, bottom, 0.0f, 1.0f, 1.0f, 1.0f },
        };
        // Fixed-function state: no depth test, culling, blending or alpha test. The colour and
        // alpha come from the texture alone.
        device->SetRenderState(D3DRS_ZENABLE, FALSE);
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
        device->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
        device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        device->SetVertexShader(nullptr);
        device->SetPixelShader(nullptr);
        device->SetFVF(D3DFVF_XYZRHW | D3DFVF_TEX1);
        device->SetTexture(0, texture->getTexture());
        device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ScreenTexturedVertex));
        device->SetTexture(0, nullptr);
        ++application->drawPrimitiveUPCount;
    }
    device->EndScene();
    // A lost device is flagged on the application, so later frames can handle the reset.
    if (device->Present(nullptr, nullptr, nullptr, nullptr) == D3DERR_DEVICELOST) {
        application->setDeviceLost(true);
    }
}

// Steps run in table order, and later ones rely on earlier ones. The desktop size feeds the screen
// sizes and video mode. The command line feeds the start mode. Input comes before key binds and
// the mouse range. The title is drawn before the GUI loads and released after. Script functions
// come before FinishTacticLevel and the init script. Only "command line" and "engine" stop
// start-up; runApplication then calls ShutDown on the part-built game.
bool CTorvane::StartUp(const std::string& commandLine)
{
    static const StartUpStep steps[] = {
        { "desktop size", &CTorvane::readDesktop, false },
        { "math tables", &CTorvane::fillMathTables, false },
        { "crash folder", &CTorvane::createCrashFolder, false },
        { "command line", &CTorvane::parseCommandLine, true },
        { "script manager", &CTorvane::createScriptManager, false },
        { "test options", &CTorvane::takeTestOptions, false },
        { "engine", &CTorvane::startEngine, true },
        { "log", &CTorvane::openLogFile, false },
        { "game managers", &CTorvane::createGameManagers, false },
        { "developer pipe", &CTorvane::startDebugPipe, false },
        { "input", &CTorvane::createInput, false },
        { "animation and instance-buffer containers", &CTorvane::recreateContainers, false },
        { "script functions", &CTorvane::registerScriptFunctions, false },
        { "background update", &CTorvane::setBackgroundUpdate, false },
        { "key bindings", &CTorvane::loadKeyBinds, false },
        { "start mode", &CTorvane::chooseStartMode, false },
        { "screen sizes", &CTorvane::setScreenSizes, false },
        { "video mode", &CTorvane::setStartVideoMode, false },
        { "title screen", &CTorvane::drawTitle, false },
        { "GUI", &CTorvane::loadGui, false },
        { "media centre", &CTorvane::createMediaCenter, false },
        { "tooltip", &CTorvane::createTooltip, false },
        { "game menu", &CTorvane::createGameMenu, false },
        { "sound effects resumed", &CTorvane::resumeSounds, false },
        { "overlay viewport", &CTorvane::setOverlayViewport, false },
        { "cursors and squads", &CTorvane::createCursorsAndSquads, false },
        { "inter-module data", &CTorvane::createInterModuleData, false },
        { "profiles", &CTorvane::createProfiles, false },
        { "profile settings", &CTorvane::applyProfile, false },
        { "save and load dialog", &CTorvane::createSaveLoadPanel, false },
        { "start action", &CTorvane::runStartAction, false },
        { "console", &CTorvane::createConsole, false },
        { "FinishTacticLevel", &CTorvane::registerFinishTacticLevel, false },
        { "mouse range", &CTorvane::setMouseRange, false },
        { "hardware cursor", &CTorvane::hideHardwareCursor, false },
        { "title released", &CTorvane::releaseTitle, false },
        { "init script", &CTorvane::runInitScript, false },
        { "scroll bar thumbs", &CTorvane::limitScrollBarThumbs, false },
    };
    // parseCommandLine reads the text from this member. It is cleared after a full run but kept
    // when a fatal step returns early.
    m_commandLine = commandLine;
    for (const StartUpStep& step : steps) {
        if ((this->*step.run)()) {
            continue;
        }
        // Non-fatal failures leave their results unmade, so later steps check for them, as
        // registerFinishTacticLevel does.
        if (step.fatal) {
            return false;
        }
        // The step has logged its reason when it knew one.
        logWarning("start-up: the step \"%s\" failed; start-up goes on", step.name);
    }
    m_commandLine.clear();
    return true;
}

// Right and bottom serve as width and height, taking the desktop rectangle to start at 0,0. On
// failure the members keep their earlier values, and setScreenSizes rejects a height of 0 or less.
bool CTorvane::readDesktop()
{
    RECT desktop {};
    if (!GetWindowRect(GetDesktopWindow(), &desktop)) {
        return false;
    }
    m_desktopWidth = desktop.right;
    m_desktopHeight = desktop.bottom;
    return true;
}

bool CTorvane::fillMathTables()
{
    initMathTables();
    return true;
}

bool CTorvane::createCrashFolder()
{
    // The log is not open yet: the failure is only reported by the step runner.
    return platform::createDirectory(".\\crash");
}

// Fatal step. The parsed switches and test fields are copied into the members for chooseStartMode
// and runStartAction.
bool CTorvane::parseCommandLine()
{
    GameCommandLine parsed;
    if (!parseGameCommandLine(m_commandLine, parsed)) {
        return false;
    }
    m_switchStrateg = parsed.strateg;
    m_switchEditor = parsed.editor;
    m_hasMapName = parsed.hasMapName;
    m_mapName = parsed.mapName;
    testName = parsed.testName;
    testAdditionalName = parsed.testAdditionalName;
    testParams = parsed.testParams;
    return true;
}

// The manager is not kept here. Later code reaches it through ScriptManager::getInstance, which is
// also how shutdown deletes it. A manager with no state fails the step but stays alive.
bool CTorvane::createScriptManager()
{
    auto* manager = new ScriptMgr::ScriptManager();
    return manager->getState() != nullptr;
}

bool CTorvane::takeTestOptions()
{
    // The parse above has filled testName, testAdditionalName and testParams.
    return true;
}

// Fatal step. The engine gets WindowProc and the game's configuration file list.
bool CTorvane::startEngine()
{
    EngineStartUpRecord record;
    record.windowProc = &CTorvane::WindowProc;
    record.configFiles.assign(gameConfigFiles().begin(), gameConfigFiles().end());
    return CInterfaceAll::startUp(record);
}

// Log files go per level. The memory report here is the first one, so it also makes the grass
// decision.
bool CTorvane::openLogFile()
{
    openLog(kLogName, cv_g_needSaveOldLogs->boolValue());
    setLogPerLevelFiles(true);
    logMemoryStatus("state of memory on start application");
    return true;
}

// Any missing hook leaves its member null, which shutdown's deleteThroughHook accepts. The timer
// and queue managers are not stored and are deleted through getInstance at shutdown. The step
// never fails.
bool CTorvane::createGameManagers()
{
    AppHooks& hooks = appHooks();
    gunsManager = askHook(hooks.createGunsManager, static_cast<GunsManager*>(nullptr), gameParams);
    nationsManager = askHook(hooks.createNationsManager, static_cast<CNationsManager*>(nullptr),
        Attr::getChild(gameParams, "Nations"));
    indicatorManager = askHook(hooks.createIndicatorManager, static_cast<CIndicatorManager*>(nullptr));
    scriptClasses = new CScriptClasses();
    scriptTimerManager = askHook(hooks.createScriptTimerManager, static_cast<ScriptTimerManager*>(nullptr));
    argStringTable = askHook(hooks.createArgStringTable, static_cast<ArgStringTable*>(nullptr));
    new GameTimerManager();
    new CommonCmdQueueManager();
    callHook(hooks.createGuiScriptManager);
    return true;
}

bool CTorvane::startDebugPipe()
{
    if (cv_g_NeedDebugPipe->boolValue()) {
        callHook(appHooks().startDebugPipeServer);
    }
    return true;
}

bool CTorvane::createInput()
{
    // Keyboard and mouse are made only when DirectInput is, but acquire is called either way.
    auto* input = new CDirectInput8();
    HWND window = renderWindow;
    // A device that cannot be made is never polled; start-up goes on.
    if (input->create(nullptr) == DI_OK) {
        input->createKeyboard(window);
        input->createMouse(window);
    }
    input->acquire();
    return true;
}

bool CTorvane::recreateContainers()
{
    // Whatever the members hold is deleted before the new containers are made.
    delete animationContainer;
    delete instanceBufferContainer;
    animationContainer = new AnimationContainer();
    instanceBufferContainer = new InstanceBufferContainer();
    return true;
}

// With no script manager this fails, and registerFinishTacticLevel fails after it.
bool CTorvane::registerScriptFunctions()
{
    if (ScriptMgr::ScriptManager::getInstance() == nullptr) {
        return false;
    }
    m_scriptFunctions = std::make_unique<AppScriptFunctions>();
    return true;
}

bool CTorvane::setBackgroundUpdate()
{
    setFlag(APP_UPDATE_IN_BACKGROUND, cv_g_updateInBackground->boolValue());
    return true;
}

bool CTorvane::loadKeyBinds()
{
    if (CDirectInput8* input = CDirectInput8::getInstance()) {
        input->loadKeyBinds();
    }
    return true;
}

// The cvar "tactic" wins over both switches. Strategic comes before editor: a cvar "editor" with
// the strateg switch gives 2. Anything else gives 3. runStartAction sends 0 and 3 down its default
// path.
bool CTorvane::chooseStartMode()
{
    const std::string& start = cv_start->text;
    if (start == "tactic") {
        m_startMode = 0;
    } else if (start == "strateg" || m_switchStrateg) {
        m_startMode = 2;
    } else if (start == "editor" || m_switchEditor) {
        m_startMode = 1;
    } else {
        m_startMode = 3;
    }
    return true;
}

bool CTorvane::setScreenSizes()
{
    // The third component is zeroed, and the callback is invoked by hand after all three
    // components are set.
    cv_g_fsSizes->setComponent(0, static_cast<float>(m_desktopWidth));
    cv_g_fsSizes->setComponent(1, static_cast<float>(m_desktopHeight));
    cv_g_fsSizes->setComponent(2, 0.0f);
    if (cv_g_fsSizes->callback != nullptr) {
        cv_g_fsSizes->callback->onChanged(cv_g_fsSizes);
    }
    gui_elements::OverlayManager* overlays = gui_elements::OverlayManager::getInstance();
    if (overlays == nullptr || m_desktopHeight <= 0) {
        return false;
    }
    // The aspect ratio is width over height, so 1920 x 1080 gives about 1.778.
    overlays->setViewportAspect(static_cast<float>(m_desktopWidth) / static_cast<float>(m_desktopHeight));
    return true;
}

bool CTorvane::setStartVideoMode()
{
    if (d3dApplication() == nullptr) {
        return false;
    }
    // The third argument is the inverse of cv_wndModeScreen.
    SetVideoMode(m_desktopWidth, m_desktopHeight, !cv_wndModeScreen->boolValue(), false, false);
    return true;
}

bool CTorvane::drawTitle()
{
    showTitleScreen(kTitleTexture);
    return true;
}

bool CTorvane::loadGui()
{
    gui_elements::OverlayManager* overlays = gui_elements::OverlayManager::getInstance();
    gui_elements::MaterialManager* materials = gui_elements::MaterialManager::getInstance();
    if (overlays == nullptr || materials == nullptr) {
        logError("start-up: the GUI toolkit is not there; no overlay is loaded");
        return false;
    }
    // Overlays load against 1024 x 768. setOverlayViewport later switches to the real client size.
    overlays->setViewportSize(kGuiWidth, kGuiHeight);
    materials->initialise();
    if (gui_elements::FontManager* fonts = gui_elements::FontManager::getInstance()) {
        fonts->loadScripts(".font");
    }
    // Materials and fonts are set up and the string-table translator is installed before the
    // overlay scripts load.
    overlays->setTextTranslator(&CStringTable::instance());
    overlays->loadScripts(".overlay");
    return true;
}

bool CTorvane::createMediaCenter()
{
    callHook(appHooks().createMediaCenter);
    if (gui_elements::OverlayManager* overlays = gui_elements::OverlayManager::getInstance()) {
        // When the sound-player hook is absent, the overlays get null.
        overlays->setSoundPlayer(
            askHook(appHooks().guiSoundPlayer, static_cast<gui_types::MediaCenter*>(nullptr)));
    }
    return true;
}

bool CTorvane::createTooltip()
{
    gui_elements::GuiManager* elements = gui_elements::GuiManager::getInstance();
    gui_elements::OverlayManager* overlays = gui_elements::OverlayManager::getInstance();
    if (elements == nullptr || overlays == nullptr) {
        return false;
    }
    tooltip = elements->createElementFromTemplate(kToolTipTemplate, "", kToolTipName, false);
    if (tooltip == nullptr) {
        logWarning("start-up: no tooltip, the template \"%s\" is missing", kToolTipTemplate);
        return false;
    }
    // The listener is null when the element is not a MouseMotionListener. The tooltip starts
    // hidden, and show_overlay resets or hides it again.
    overlays->setToolTip(tooltip, dynamic_cast<gui_elements::MouseMotionListener*>(tooltip));
    tooltip->hide();
    return true;
}

bool CTorvane::createGameMenu()
{
    callHook(appHooks().createGameMenu);
    return true;
}

bool CTorvane::resumeSounds()
{
    callHook(appHooks().resumeAllSounds);
    return true;
}

bool CTorvane::setOverlayViewport()
{
    gui_elements::OverlayManager* overlays = gui_elements::OverlayManager::getInstance();
    CMyD3DApplication* application = d3dApplication();
    if (overlays == nullptr || application == nullptr) {
        return false;
    }
    // Replaces the 1024 x 768 used for loading with the client size of the chosen video mode.
    overlays->setViewportSize(application->getClientWidth(), application->getClientHeight());
    return true;
}

bool CTorvane::createCursorsAndSquads()
{
    cursorFactory = new CMouseCursorFactory();
    callHook(appHooks().createSquadManager);
    return true;
}

bool CTorvane::createInterModuleData()
{
    // Fails only when createAttribute returns an empty handle.
    interModuleData = Attr::createAttribute("InterModuleData", Attr::TYPE_OBJECT);
    return bool(interModuleData);
}

bool CTorvane::createProfiles()
{
    callHook(appHooks().createProfileManager, std::string(".\\save"));
    return true;
}

bool CTorvane::applyProfile()
{
    applyProfileSettings();
    callHook(appHooks().countLoadingQuotes);
    return true;
}

bool CTorvane::createSaveLoadPanel()
{
    callHook(appHooks().createSaveLoadPanel);
    return true;
}

bool CTorvane::runStartAction()
{
    // Without cv_d_existHackHotKey the main-menu path is always taken and a test name is ignored.
    // With it, a test name skips the start action entirely.
    int32_t mode = m_startMode;
    if (!cv_d_existHackHotKey->boolValue()) {
        mode = 3;
    } else if (!testName.empty()) {
        // The message loop runs the automatic tests instead.
        return true;
    }
    switch (mode) {
    case 1: {
        // The command line's map, when given, replaces cv_startmap. Levels are left before the
        // editor starts.
        std::string map = cv_startmap->text;
        if (m_hasMapName) {
            map = m_mapName;
        }
        LeaveLevels();
        StartEditor(map);
        return true;
    }
    case 2:
        gameMode = GAME_MODE_CAMPAIGN;
        // The step's result is whether the switch to the strategic level succeeded.
        return SwitchToStrategicLevel(WString());
    default:
        // Start-up clips play only with mediaConfig present, cv_startUpVideo on and a
        // "StartUpVideo.Clips" node. The main menu is flagged either way.
        if (mediaConfig && cv_startUpVideo->boolValue()) {
            const Attr::AttributeHandle& clips = Attr::findPath(mediaConfig, "StartUpVideo.Clips");
            if (clips) {
                callHook(appHooks().playVideoClips, clips);
            }
        }
        setFlag(APP_SHOW_MAIN_MENU, true);
        return true;
    }
}

bool CTorvane::createConsole()
{
    // No console is a normal start: "showConsole" is off.
    CConsole::create();
    return true;
}

bool CTorvane::registerFinishTacticLevel()
{
    // Needs the object made by registerScriptFunctions.
    if (!m_scriptFunctions) {
        return false;
    }
    m_scriptFunctions->registerFinishTacticLevel();
    return true;
}

bool CTorvane::setMouseRange()
{
    CDirectInput8* input = CDirectInput8::getInstance();
    CMyD3DApplication* application = d3dApplication();
    if (input == nullptr || application == nullptr) {
        return false;
    }
    input->mouse.PosRangeMin.x = 0.0f;
    input->mouse.PosRangeMin.y = 0.0f;
    input->mouse.PosRangeMax.x = static_cast<float>(application->getClientWidth());
    input->mouse.PosRangeMax.y = static_cast<float>(application->getClientHeight());
    // The mouse starts in the centre: a 1280 x 720 client gives (640, 360), with z halfway through
    // its range.
    input->mouse.CurPos = Vector3(input->mouse.PosRangeMax.x * 0.5f, input->mouse.PosRangeMax.y * 0.5f,
        (input->mouse.PosRangeMax.z - input->mouse.PosRangeMin.z) * 0.5f);
    // The drawn cursor starts where the mouse does, not at the corner until
    // the first poll.
    if (cursorFactory != nullptr) {
        cursorFactory->setMousePosition(input->mouse.CurPos);
    }
    return true;
}

bool CTorvane::hideHardwareCursor()
{
    // WM_SETCURSOR turns the device cursor back on in active full-screen mode.
    if (renderDevice == nullptr) {
        return false;
    }
    renderDevice->ShowCursor(FALSE);
    return true;
}

bool CTorvane::releaseTitle()
{
    if (CTextureContainer* textures = CTextureContainer::getInstance()) {
        // Released only after the GUI has loaded and the start action has run, so the title stays
        // on screen until then.
        textures->ReleaseTexture(kTitleTexture);
    }
    return true;
}

bool CTorvane::runInitScript()
{
    ScriptMgr::ScriptManager* scripts = ScriptMgr::ScriptManager::getInstance();
    if (scripts == nullptr) {
        return false;
    }
    // Makes every class's verbosity record, so that the script finds their functions.
    VerboseSubject application;
    application.object = this;
    getVerboseLevel(application);
    // A nonzero status is logged and fails the step, which is not fatal.
    const int status = scripts->doFile(kInitScript);
    if (status != 0) {
        logWarning("start-up: \"%s\" ended with status %d", kInitScript, status);
    }
    return status == 0;
}

bool CTorvane::limitScrollBarThumbs()
{
    // One static limit for all scroll bars, set after the overlays are loaded.
    gui_elements::ScrollBarGuiElement::setMaxThumbLength(kMaxScrollBarThumb);
    return true;
}

LRESULT CTorvane::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Messages that arrive before the application object exists get 0, without default handling.
    // With no D3D application the window counts as windowed.
    CTorvane* application = getInstance();
    if (application == nullptr) {
        return 0;
    }
    CMyD3DApplication* d3d = d3dApplication();
    const bool windowed = d3d == nullptr || d3d->isWindowed();
    switch (message) {
    case WM_ACTIVATE: {
        CDirectInput8* input = CDirectInput8::getInstance();
        // With background update off, activity follows the focus and the system cursor is hidden
        // while active. With it on, the system cursor is always shown.
        if (!application->testFlag(APP_UPDATE_IN_BACKGROUND)) {
            const bool active = loWord(wParam) != WA_INACTIVE;
            if (d3d != nullptr) {
                d3d->setActive(active);
            }
            // The GUI draws the pointer while the game has the focus.
            ShowCursor(active ? FALSE : TRUE);
        } else {
            ShowCursor(TRUE);
        }
        if (input != nullptr) {
            // Keys and buttons held across the switch would stay down forever.
            input->clearState();
            // Input is reacquired only when the game is active, or when there is no D3D
            // application.
            if (d3d == nullptr || d3d->isActive()) {
                input->acquire();
            } else {
                input->unacquire();
            }
        }
        break;
    }
    case WM_CLOSE:
        // Only a quit is posted. Returning early skips DefWindowProc, so the window is not
        // destroyed here.
        PostQuitMessage(0);
        return 0;
    case WM_SETCURSOR:
        // In active full-screen mode the system cursor is removed and the device cursor shown once
        // the device objects are ready. Returning 1 stops default handling.
        if (d3d != nullptr && d3d->isActive() && !windowed) {
            SetCursor(nullptr);
            if (d3d->deviceObjectsReady() && renderDevice != nullptr) {
                renderDevice->ShowCursor(TRUE);
            }
            return 1;
        }
        break;
    case WM_GETMINMAXINFO:
        if (auto* limits = reinterpret_cast<MINMAXINFO*>(lParam)) {
            limits->ptMinTrackSize = POINT { kMinWindowSize, kMinWindowSize };
        }
        break;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        // Escape skips a playing video, and the key still goes on to default handling.
        if (wParam == VK_ESCAPE && askHook(appHooks().isVideoPlaying, false)) {
            callHook(appHooks().skipVideo);
        }
        break;
    case WM_COMMAND:
        if (loWord(wParam) == kAltEnterCommand) {
            const bool menu = isMainMenuVisible();
            // In the main menu the mode is 1024 x 768, otherwise -1 for both. The resulting
            // windowed state is then saved to cv_wndModeScreen.
            application->SetVideoMode(menu ? 1024 : -1, menu ? 768 : -1, true, false, true);
            if (d3d != nullptr) {
                cv_wndModeScreen->setBool(d3d->isWindowed());
            }
            return 0;
        }
        if (loWord(wParam) == kIgnoredCommand) {
            return 0;
        }
        break;
    case WM_SYSCOMMAND: {
        // The low four bits of the command are masked off before it is compared. In full screen,
        // size, move, maximize and monitor power are answered with 1 and never reach
        // DefWindowProc.
        const WPARAM command = wParam & 0xFFF0;
        if (!windowed
            && (command == SC_SIZE || command == SC_MOVE || command == SC_MAXIMIZE
                || command == SC_MONITORPOWER)) {
            return 1;
        }
        break;
    }
    case WM_POWERBROADCAST:
        // These two power events are answered with 1 without default handling.
        if (wParam == PBT_APMQUERYSUSPEND || wParam == PBT_APMRESUMESUSPEND) {
            return 1;
        }
        break;
    default:
        break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}
