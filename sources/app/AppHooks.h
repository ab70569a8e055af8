// The application's reach above its floor: game managers, levels, the front
// end, media and developer tools are made, driven and deleted through these
// hooks, which the top floor fills before start-up (top/AppHookRegistration).
//
// An empty hook means that part of the game is not there: a factory then
// makes nothing, a query answers "none" or false, and an action does
// nothing, so start-up, the loop and shutdown run whatever is plugged in.
// Callers use the helpers below rather than testing each hook. Main thread.
#pragma once

#include "foundation/attr/Attribute.h"
#include "foundation/math/Vector3.h"
#include "platform/CodePage.h"

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>

class BaseLevel;
class CSceneManager;
class StrategicLevelBase;
class TacticLevelBase;
class GunsManager;
class CNationsManager;
class CIndicatorManager;
class ScriptTimerManager;
class ArgStringTable;
class CLandscapeGrid;
struct IDirect3DDevice9;

namespace gui_types {
class MediaCenter;
}

// What the debug information text shows of a battle: the map point under
// the mouse and the counters of the landscape, the vegetation, the physics
// world and the battle's scene.
struct TacticalDebugFacts {
    Vector3 mouseMapPoint;
    bool hasPatches = false; // the landscape has patches: the height is known
    float height = 0.0f;
    int32_t visiblePatches = 0;
    int32_t visibleTrees = 0;
    int32_t visibleGrass = 0;
    int32_t bodies = 0;
    int32_t shapes = 0;
    int32_t particles = 0;
    int32_t sceneNodes = 0;
    int32_t rayCasts = 0; // since the last ask: asking resets the physics world's counter
};

// A stored video mode of the player's profile.
struct ProfileVideoMode {
    int32_t width = 0;
    int32_t height = 0;
    int32_t refreshRate = 0;
};

struct AppHooks {
    // Game managers that start-up makes and shutdown deletes.
    std::function<GunsManager*(const Attr::AttributeHandle& gameParams)> createGunsManager;
    std::function<void(GunsManager*)> deleteGunsManager;
    std::function<CNationsManager*(const Attr::AttributeHandle& nations)> createNationsManager;
    std::function<void(CNationsManager*)> deleteNationsManager;
    std::function<CIndicatorManager*()> createIndicatorManager;
    std::function<void(CIndicatorManager*)> deleteIndicatorManager;
    std::function<void()> removeAllIndicators;
    std::function<void()> updateIndicators;
    std::function<ScriptTimerManager*()> createScriptTimerManager;
    std::function<void(ScriptTimerManager*)> deleteScriptTimerManager;
    std::function<void()> removeAllScriptTimers;
    std::function<ArgStringTable*()> createArgStringTable;
    std::function<void(ArgStringTable*)> deleteArgStringTable;
    std::function<void()> createGuiScriptManager;
    std::function<void()> deleteGuiScriptManager;
    // Lets go of the GUI scripting's Lua values while the Lua state still exists.
    std::function<void()> releaseGuiScriptValues;
    // Strategic squad types (made with their types loaded) and the hypertext message boxes.
    std::function<void()> createSquadManager;
    std::function<void()> deleteSquadManager;
    std::function<void()> clearHyperTextMessageBoxes;
    std::function<void()> clearLandscape;

    // Developer tools. The automatic tests of the named registry ("All":
    // every test) run with their report on the log; true when they failed.
    std::function<bool(const std::string& name, std::ostream& log)> runAutoTests;
    std::function<void()> startDebugPipeServer;
    std::function<void()> stopDebugPipeServer;
    std::function<std::string()> takeDebugPipeText;
    std::function<void()> updateDebugVisualizers;

    // Front end.
    std::function<void()> createGameMenu;
    std::function<void()> deleteGameMenu;
    std::function<void()> createSaveLoadPanel;
    std::function<void()> deleteSaveLoadPanel;
    std::function<void(const std::string& saveFolder)> createProfileManager;
    std::function<void()> deleteProfileManager;
    std::function<bool(ProfileVideoMode& mode)> readProfileVideoMode;
    std::function<void(const WString& text)> storeProfileVideoMode;
    // The current profile's option text; false when the profile lacks it.
    std::function<bool(const std::string& name, WString& value)> readProfileOption;
    std::function<void()> countLoadingQuotes;
    // The main menu: made once (its options applied; the result is the new
    // value of the menu-map switch), shown, asked whether it is visible.
    std::function<bool()> mainMenuExists;
    std::function<bool()> mainMenuVisible;
    std::function<bool(bool menuMapActive)> createMainMenu;
    std::function<void()> showMainMenu;
    std::function<void()> deleteMainMenu;
    std::function<void()> updateMainMenuCredits;
    // Escape on the main menu ends the credits' scroll when it runs.
    std::function<void()> stopMainMenuCredits;
    // The in-game menu: whether it exists, whether its overlay is shown, show or hide it.
    std::function<bool()> gameMenuExists;
    std::function<bool()> gameMenuVisible;
    std::function<void(bool show)> showGameMenu;
    // The strategic battle dialog is shown.
    std::function<bool()> battleDialogVisible;
    // The loading screen.
    std::function<void(int32_t mode, const WString& text)> showLoadingScreen;
    std::function<void(const std::string& textKey)> loadingScreenStep;
    std::function<void()> hideLoadingScreen;
    std::function<void(const std::string& weights)> setLoadingStageWeights;
    std::function<void(const WString& text)> setLoadingScreenText;
    // The loading screen's fade value, with its fade flag set; then the fade
    // loop that moves it by `step` each pass until it ends.
    std::function<void(float value)> setLoadingScreenFade;
    std::function<void(float step)> loadingScreenFadeLoop;
    // The path of a save of the current profile (empty when there is none),
    // and the message box that tells the player a text.
    std::function<std::string(const std::string& saveName)> saveFilePath;
    // Writes a game tree into the named slot of the current profile and
    // records it there; false when nothing was written.
    std::function<bool(const Attr::AttributeHandle& game, const WString& saveName)> saveGame;
    // Sets an option text of the current profile.
    std::function<void(const std::string& name, const WString& value)> writeProfileOption;
    std::function<void(int32_t kind, const std::string& textKey)> showMessageBox;

    // Levels. The application keeps no level pointers of its own: these
    // answer the one live level of each kind (null when none).
    std::function<CSceneManager*(IDirect3DDevice9* device)> createStrategicSceneManager;
    std::function<void(CSceneManager*)> deleteSceneManager;
    std::function<StrategicLevelBase*()> strategicLevel;
    std::function<StrategicLevelBase*()> createStrategicLevel;
    std::function<void()> deleteStrategicLevel;
    std::function<TacticLevelBase*()> tacticLevel;
    std::function<TacticLevelBase*(const std::string& mapName)> createTacticLevel;
    std::function<TacticLevelBase*(const std::string& mapName)> createEditor;
    std::function<void()> deleteTacticLevel;
    // The tactical map's landscape grid (null when there is no tactical map).
    std::function<const CLandscapeGrid*()> tacticalLandscapeGrid;
    // The arrange-area manager's areas show or hide their on-map labels
    // (nothing without the manager).
    std::function<void(bool shown)> showArrangeAreaLabels;
    // The debug text's facts of the tactical map; false when there is none.
    std::function<bool(TacticalDebugFacts& facts)> tacticalDebugFacts;
    // The strategic map's description of the point under the mouse; false
    // when there is no strategic map.
    std::function<bool(std::string& text)> strategicMapDescription;
    // The battle's arrange mode, in which steps run even while paused.
    std::function<bool()> arrangeMode;
    // The tactical unit manager's look-ups by id and by name (null: none),
    // for the verbosity script functions.
    std::function<const void*(int32_t id)> findUnitById;
    std::function<const void*(int32_t id)> findSquadById;
    std::function<const void*(const std::string& name)> findUnitByName;
    // The tactical fog of war is built again at its next update.
    std::function<void()> flagFogOfWarRebuild;
    // The strategic players run in automatic mode: no hypertext message boxes.
    std::function<bool()> playersAutomaticMode;

    // Texts and message boxes of the game GUI.
    // A long text's body, or its title; the key itself when the table lacks it.
    std::function<WString(const std::string& key, bool title)> longText;
    // The modal message box (kind 0 one button, 1 yes and no, 2 three
    // buttons); confirming it runs the action as Lua.
    std::function<void(int32_t kind, const WString& text, const std::string& action)> showMsgBox;
    // Shows the hypertext message box, or queues it behind the one on
    // screen, its text made from the argument-string record of the key;
    // false when there is no box to fill. The button captions are string
    // keys separated by "," (empty: the buttons' own).
    std::function<bool(int32_t kind, const WString& title, const std::string& actions,
        const std::string& argKey, const std::string& captionKeys)>
        showMsgBoxHT;
    // The text of a named text widget of the box just filled (none: nothing).
    std::function<void(const std::string& widget, const WString& text)> setMsgBoxHTWidgetText;
    // Lays the box just filled out again, fitted to its text.
    std::function<void()> layoutMsgBoxHT;
    std::function<bool()> msgBoxHTVisible;
    // The element name of the last queued hypertext box, else of the one on screen.
    std::function<std::string()> msgBoxHTName;

    // Media. The video player draws its own frames while it plays.
    std::function<void()> createMediaCenter;
    // The media centre as the GUI's player of interface sounds (null: silent GUI).
    std::function<gui_types::MediaCenter*()> guiSoundPlayer;
    std::function<void()> deleteMediaCenter;
    std::function<void()> updateMedia;
    std::function<bool()> isVideoPlaying;
    std::function<void()> skipVideo;
    std::function<void(const Attr::AttributeHandle& clips)> playVideoClips;
    std::function<void()> resumeAllSounds;
    std::function<void(bool paused)> pauseAllSounds;
    std::function<bool()> soundPlayerExists;
    std::function<void(const Vector3& position, const Vector3& up, const Vector3& forward)> setSoundListener;
    // Land texture sets and the landscape's cached auxiliary object.
    std::function<void(const std::string& path)> loadLandTextureSet;
    std::function<void()> deleteLandscapeAuxiliary;
};

// The process's hooks.
AppHooks& appHooks();

// Runs the hook when it is set.
template <class F, class... A> void callHook(const F& hook, A&&... arguments)
{
    if (hook) {
        hook(std::forward<A>(arguments)...);
    }
}

// The hook's answer, or `fallback` when the hook is empty.
template <class F, class R, class... A> R askHook(const F& hook, R fallback, A&&... arguments)
{
    return hook ? static_cast<R>(hook(std::forward<A>(arguments)...)) : fallback;
}

// The live levels (null when none).
StrategicLevelBase* strategicLevel();
TacticLevelBase* tacticLevel();
