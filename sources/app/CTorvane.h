// CTorvane: the application. One object per process, made by the process
// entry before anything else of the game and deleted last. It owns the
// process-wide managers that start-up makes, the trees of
// "Data\XmlFiles\GameParams.xml" and "Data\XmlFiles\mediacfg.xml", the
// inter-module data of the battle hand-over and the state of the running
// game; other subsystems reach it through getInstance and read its members.
//
// Its work is split by phase: start-up (CTorvaneStartUp.cpp), the main loop
// with the fixed-step tick and the frame (CTorvaneLoop.cpp), the level
// switch (CTorvaneLevels.cpp) and shutdown with the process entry
// (CTorvaneShutDown.cpp). Main thread only.
#pragma once

#include "app/BaseLevel.h"
#include "app/debug/CTimer.h"
#include "foundation/FlagObject.h"
#include "foundation/Singleton.h"
#include "foundation/attr/Attribute.h"
#include "platform/Window.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CScriptClasses;
class GunsManager;
class CNationsManager;
class CIndicatorManager;
class ScriptTimerManager;
class ArgStringTable;
class AnimationContainer;
class InstanceBufferContainer;
class CSceneManager;
class CMouseCursorFactory;
class AppScriptFunctions;
struct CVar;
struct UserProfile;

namespace gui_elements {
class GuiElement;
class Overlay;
struct GuiEvent;
struct KeyEvent;
struct MouseEvent;
} // namespace gui_elements

// The application's flag bits.
enum : uint32_t {
    APP_DEBUG_TEXT = 0x1, // draw the debug information lines
    APP_SHOW_MAIN_MENU = 0x2, // open the main menu at the next tick
    APP_UPDATE_IN_BACKGROUND = 0x4, // keep running while the window is inactive
    APP_HACK_HOTKEYS = 0x8,
    APP_DEVELOPER_HOTKEYS = 0x10, // also draws the scene's debug information
    APP_CHEAT_CODES = 0x20,
};

// What kind of game runs.
enum : int32_t {
    GAME_MODE_NONE = 0,
    GAME_MODE_CAMPAIGN = 1,
    GAME_MODE_SINGLE_MISSION = 3,
    GAME_MODE_MENU_MAP = 5,
    GAME_MODE_TRAINING = 6,
};

// One single mission of "TacticMissions".
struct TacticMission {
    std::string id;
    std::string scriptName;
    std::string mapName; // with ".mpa"
};

class CTorvane : public QCC::FlagObject<uint32_t>, public QCC::Singleton<CTorvane> {
public:
    // The title and epsilon of the process entry are not used further.
    CTorvane(const WString& title, float epsilon);
    ~CTorvane() override;

    // --- Start-up, loop and shutdown ---
    // False when the command line does not parse (the usage box was shown)
    // or no window and device could be made (the device layer said why).
    bool StartUp(const std::string& commandLine);
    // The message loop; the quit message's code, or the automatic tests' result.
    int Run();
    // True when a frame should be drawn.
    bool Tick();
    // Milliseconds until Tick would run the next tick; 0 when it would now.
    int64_t msUntilNextTick() const;
    void UpdateInput();
    // False when there is no scene manager to draw with.
    bool Render();
    // The debug information text over the frame (app/debug/DebugText.h),
    // then, under flag 0x10, the scene's own debug drawing.
    void drawDebugInfo();
    // Tears everything down in a fixed order; true always.
    bool ShutDown();
    static LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    // --- Video mode and device loss ---
    // width and height -1: the stored mode.
    void SetVideoMode(int width, int height, bool toggle, bool resetOnly, bool onlyIfChanged);
    void AfterDeviceReset();
    void LoseDeviceObjects();

    // --- Levels ---
    CSceneManager* GetSceneManager() const;
    bool SwitchSceneManager(CURRENT_LEVEL_TYPE type);
    bool CreateStrategicSceneManager();
    bool CreateStrategicLevel();
    bool CreateTacticLevel(const std::string& mapName);
    bool CreateEditor(const std::string& mapName);
    bool DestroyTacticLevel();
    bool LeaveLevels();
    void ShowLoadingScreen(const std::string& textKey, int32_t mode, const std::string& weights);
    void startLevelFadeIn();
    bool SwitchToTacticLevel(const std::string& mapName, bool leaveFirst);
    bool SwitchToStrategicLevel(const WString& name);
    void StartEditor(const std::string& mapName);
    void ResetForMainMenu();
    void show_main_menu();
    // The six integers mousePos, screenCentre, screenSize, refreshed.
    int32_t* GetMousePos();
    // The single missions of "TacticMissions", read once, in name order.
    const std::vector<TacticMission*>& getTacticMissions();
    // Null for an index outside the list.
    TacticMission* getTacticMission(int32_t index);
    // Whether the save of the current profile can be loaded; a save of an
    // older version is refused with a message box.
    bool canLoadSave(const std::string& saveName);

    // --- Input routing ---
    // The input's mouse and key events (freed when the call returns): the
    // GUI first, then the camera and the active level.
    void OnMouseEvent(gui_elements::MouseEvent* event);
    void OnKeyDown(gui_elements::KeyEvent* event);
    // The application's own keys, the last stop of a released key that
    // nobody else took (app/CTorvaneKeys.cpp).
    void OnHotkey(gui_elements::KeyEvent* event);
    // The back buffer as ".\screenshots\screenshot_" + tick count + ".bmp"
    // (the first free name); nothing but the folder without a back buffer.
    void takeScreenshot();
    // The effect named by "d_psName" on the ground under the mouse (a
    // battle with a scene only).
    void spawnDebugParticleSystem();
    // Runs the named automatic tests ("All": every test) with the log
    // "../AutoTests/" + name + additional name + ".log"; true when the run
    // failed or could not run (a name that would put the log elsewhere, no
    // tests under the name).
    bool RunAutoTests(const std::string& name);

    // --- Services (CTorvaneServices.cpp) ---
    // Shows the overlay of that name (loaded first when needed), modal or
    // not, and hides the tooltip; false for an unknown name.
    bool show_overlay(const std::string& name, bool modal);
    void hide_overlay(const std::string& name);
    // The pause cannot be released while a modal overlay is open outside
    // the main menu; the sound effects pause with the game.
    void set_pause(bool on);
    // The flag, or a modal overlay open outside the main menu.
    bool is_paused() const;
    bool toggle_pause();
    // Speed 0 pauses, any other speed runs even under a modal overlay.
    void SetGameSpeed(int32_t speed);
    // The speed moved by delta; the caller tells the level. The new speed.
    int32_t adjustGameSpeed(int32_t delta);
    // The file key of a sound key: its "SoundFX.<key>.Path" with a random
    // variant number of "SndCount" appended; the key itself when the media
    // configuration does not describe it, empty for a description without
    // a path. The text is one process-wide string, overwritten by every call.
    const std::string& GetSoundFXPath(const std::string& key) const;
    // The key's file key with its "Begin" and "End" companions, all of one
    // random variant; the variant count, 0 (outputs untouched) without a path.
    int32_t GetSoundFXPathSet(
        const std::string& key, std::string& main, std::string& begin, std::string& end) const;
    // The hypertext message box of the argument-string key, its named text
    // widgets set from "name|text|name|text..."; none in automatic mode.
    void showMsgBoxHT(const std::string& argKey, const WString& widgetTexts, const WString& title);
    // The profile's music, sound, display and difficulty options over the
    // media configuration's defaults.
    void applyProfileSettings();
    // Developer dumps, one name a line, into a file inside the game folder;
    // false (logged) for a path outside it or a failed write, and when there
    // is nothing to write.
    bool save_visible_overlays(const std::string& fileName);
    bool save_loaded_textures(const std::string& fileName);
    // Whether leaving the battle goes back to the main menu.
    bool returnsToMainMenu() const;

    // Steps and ticks run since start (ticks also count those without steps).
    int64_t getTickCount() const { return m_ticks; }

    CScriptClasses* scriptClasses = nullptr;
    GunsManager* gunsManager = nullptr;
    CNationsManager* nationsManager = nullptr;
    CIndicatorManager* indicatorManager = nullptr;
    ScriptTimerManager* scriptTimerManager = nullptr;
    ArgStringTable* argStringTable = nullptr;
    std::string difficultyKey = "OptionsDifficulty_Easy";
    UserProfile* profile = nullptr; // the current user profile, not owned
    float timeStep = 1.0f / 30.0f;
    bool debugMode = false;
    gui_elements::GuiElement* tooltip = nullptr;
    bool tooltipRefreshPending = false;
    Attr::AttributeHandle interModuleData;
    int32_t gameMode = GAME_MODE_NONE;
    AnimationContainer* animationContainer = nullptr;
    InstanceBufferContainer* instanceBufferContainer = nullptr;
    CSceneManager* strategicSceneManager = nullptr;
    std::string tacticMapName;
    BaseLevel* activeLevel = nullptr;
    int32_t frameCounter = 0;
    CMouseCursorFactory* cursorFactory = nullptr;
    int32_t gameSpeed = 1;
    CTimer tickTimer;
    bool quitRequested = false;
    Attr::AttributeHandle mediaConfig;
    Attr::AttributeHandle gameParams;
    bool menuMapActive = false;
    CURRENT_LEVEL_TYPE levelType = LEVEL_NONE;
    std::string testName;
    std::string testAdditionalName;
    std::string testParams;
    std::vector<TacticMission*> tacticMissions;
    int32_t loadedSaveVersion = 0;
    int32_t mousePos[2] = { 0, 0 };
    int32_t screenCentre[2] = { 0, 0 };
    int32_t screenSize[2] = { 0, 0 };
    bool paused = false;

private:
    struct StartUpStep;
    struct ShutDownStep;
    // The start-up steps, in their order (CTorvaneStartUp.cpp).
    bool readDesktop();
    bool fillMathTables();
    bool createCrashFolder();
    bool parseCommandLine();
    bool createScriptManager();
    bool takeTestOptions();
    bool startEngine();
    bool openLogFile();
    bool createGameManagers();
    bool startDebugPipe();
    bool createInput();
    bool recreateContainers();
    bool registerScriptFunctions();
    bool setBackgroundUpdate();
    bool loadKeyBinds();
    bool chooseStartMode();
    bool setScreenSizes();
    bool setStartVideoMode();
    bool drawTitle();
    bool loadGui();
    bool createMediaCenter();
    bool createTooltip();
    bool createGameMenu();
    bool resumeSounds();
    bool setOverlayViewport();
    bool createCursorsAndSquads();
    bool createInterModuleData();
    bool createProfiles();
    bool applyProfile();
    bool createSaveLoadPanel();
    bool runStartAction();
    bool createConsole();
    bool registerFinishTacticLevel();
    bool setMouseRange();
    bool hideHardwareCursor();
    bool releaseTitle();
    bool runInitScript();
    bool limitScrollBarThumbs();

    // The shutdown steps, in their order (CTorvaneShutDown.cpp).
    void restoreGamma();
    void deleteNations();
    void deleteGameMenu();
    void deleteIndicators();
    void releaseTerrain();
    void deleteConsole();
    void deleteMenus();
    void leaveLevels();
    void deleteStrategicScene();
    void deleteSquads();
    void deleteMedia();
    void deleteContainers();
    void deleteGuns();
    void clearMessageBoxes();
    void deleteInput();
    void deleteCursors();
    void deleteProfiles();
    void deleteMissions();
    void deleteScriptManager();
    void shutDownEngine();
    void deleteScriptClasses();
    void deleteScriptTimers();
    void deleteArgStrings();
    void deleteGameTimers();
    void deleteGuiScripting();
    void deleteCommonQueues();

    static void onHotkeyCvarChanged(CVar* variable);
    static void onTicksBySecChanged(CVar* variable);
    bool runSimulationSteps();
    // The GUI's share of an input event, in its relative units.
    void passEventToGui(gui_elements::GuiEvent* event);
    // Steps 3 of the key handler: the profiler keys and the cheat-mode key.
    void onReleasedDeveloperKey(const gui_elements::KeyEvent& event);
    void returnFromBattle();
    void startRequestedBattle();

    // Start-up's own values, dropped when start-up returns.
    std::string m_commandLine;
    int32_t m_desktopWidth = 1024;
    int32_t m_desktopHeight = 768;
    int32_t m_startMode = 3;
    bool m_switchStrateg = false;
    bool m_switchEditor = false;
    bool m_hasMapName = false;
    std::string m_mapName;
    // Counts ticks while the game speed is below 1.
    int32_t m_stepCounter = 0;
    int64_t m_ticks = 0;
    std::unique_ptr<AppScriptFunctions> m_scriptFunctions;
};

// The overlay of that name, or null; no reference is kept.
gui_elements::Overlay* findOverlay(const std::string& name);
// The application's notices (a mode switched by a key): white at (30, 488)
// for 60 frames; nothing for an empty text.
void addApplicationMessage(const WString& text);
// The main menu is shown (false while there is none).
bool isMainMenuVisible();
// Outside the main menu, a modal overlay is open: the game counts as paused.
bool isModalBlocking();
// The console is shown (it takes the keyboard and mouse from the levels).
bool isConsoleVisible();
// The screenshot's file: ".\screenshots\screenshot_" + tick count + ".bmp",
// or with 0, 1, 2 ... after the tick count when that name is taken.
std::string screenshotFileName(uint32_t tickCount);

// The tick interval in milliseconds: 1000 / "g_ticksBySec".
extern int32_t tickIntervalMs;
// The scene manager of the current level type, as CTorvane::GetSceneManager.
CSceneManager* getCurrentSceneManager();
