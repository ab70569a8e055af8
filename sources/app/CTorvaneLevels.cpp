// Level switching: the strategic scene, the strategic and tactical levels
// and the editor are made, entered, left and deleted here, and the main
// menu is reached. The levels themselves are made through the hooks.
#include "app/AppHooks.h"
#include "app/CInterfaceAll.h"
#include "app/CTorvane.h"
#include "app/cursors/CMouseCursorFactory.h"
#include "app/input/CDirectInput8.h"
#include "app/media/BackgroundMusic.h"
#include "app/media/MediaCenter.h"
#include "app/messages/TMessage.h"
#include "commands/common/CommonCmdQueueManager.h"
#include "foundation/attr/AttributeTree.h"
#include "foundation/attr/AttributeXml.h"
#include "foundation/cvars/CVarCatalogue.h"
#include "foundation/log/Log.h"
#include "foundation/math/RandomTables.h"
#include "gamegui/texts/CStringTable.h"
#include "gui_elements/elements/GuiElement.h"
#include "gui_elements/manager/GuiManager.h"
#include "render/device/CD3DDevice.h"
#include "render/scene/CSceneManager.h"

namespace {

// The weights of the loading screen's stages while a tactical map loads. ShowLoadingScreen passes
// this string unchanged to the setLoadingStageWeights hook.
const char* const kTacticalWeights
    = "0.1  0.01 0.025 0.015 0.025 0.025  0.1  0.05  0.1  0.1  0.05  0.05  0.05  0.1  0.1  0.05  0.05  0.05";
// The stage weights for the strategic level's loading screen, used by SwitchToStrategicLevel in
// the same way.
const char* const kStrategicWeights = "0.2 0.2 0.2 0.2 0.2";
// The still picture behind the main menu, hidden while a map runs there.
const char* const kMainMenuBackground = "MainMenuBackground";
// Loaded through the hook just before the fallback empty map is made, so that map has land
// textures even when no campaign map loaded.
const char* const kLandTextureSet = "Data\\LandTextures\\LandTexSet.xml";
// The size handed to makeEmptyMap for the fallback map that is used when every campaign map fails.
constexpr int32_t kEmptyMapSize = 150;
// The music's flag a level's fade-in and the editor switch on.
constexpr unsigned int kMusicFadeFlag = 0x01;

// A battle whose map does not load is fought on one of the campaign's other
// maps, picked at random; when none loads, on an empty map.
bool loadCampaignMap(TacticLevelBase& tactic, StrategicLevelBase& strategic, const std::string& requested)
{
    // A reference to the strategic level's own list, so a map that fails is erased there and is
    // not drawn again for a later battle.
    std::vector<std::string>& names = strategic.tacticMapNames;
    while (!names.empty()) {
        // For example, with 3 names and a random value of 7, the index is 7 % 3 = 1. The loop ends
        // on the first map that loads or when the list is empty.
        const size_t index = nextRandomTableValue() % names.size();
        tactic.mapName = names[index];
        if (tactic.loadLevel(0)) {
            return true;
        }
        logWarning("level switch: the map \"%s\" did not load either", names[index].c_str());
        // Erasing shrinks the list, which bounds the loop: with n names, at most n loads are
        // tried.
        names.erase(names.begin() + static_cast<std::ptrdiff_t>(index));
    }
    // Reached only when the list started empty or every listed map failed.
    callHook(appHooks().loadLandTextureSet, std::string(kLandTextureSet));
    tactic.makeEmptyMap(requested, kEmptyMapSize);
    // True even for the empty map, so CreateTacticLevel goes on to take the battle data.
    return true;
}

// The media centre's music, or null when there is no media centre.
BackgroundMusic* backgroundMusic()
{
    MediaCenter* media = MediaCenter::getInstance();
    return media != nullptr ? media->getMusic() : nullptr;
}

// The playlist of the media configuration's node at the path; the music,
// or null without a media centre.
BackgroundMusic* setMusicPlaylist(const Attr::AttributeHandle& mediaConfig, const char* path)
{
    MediaCenter* media = MediaCenter::getInstance();
    if (media == nullptr) {
        return nullptr;
    }
    // The path is dot-separated, as in "BackgroundMusic.Tracks.Load". The playlist is set before
    // getMusic, so the music the caller starts plays from it.
    media->setPlaylist(Attr::findPath(mediaConfig, path));
    return media->getMusic();
}

void setCursor(const char* name)
{
    // Without a cursor factory the call does nothing. The teardown code passes an empty name here.
    if (CMouseCursorFactory* cursors = CMouseCursorFactory::getInstance()) {
        cursors->SetCursor(name);
    }
}

} // namespace

// Always returns true. A second call keeps the existing manager and does not change
// currentSceneManager or the camera.
bool CTorvane::CreateStrategicSceneManager()
{
    if (strategicSceneManager != nullptr) {
        return true;
    }
    // A hook may supply its own manager. A null result, whether there is no hook or the hook made
    // none, falls back to a plain CSceneManager on the same device.
    strategicSceneManager
        = askHook(appHooks().createStrategicSceneManager, static_cast<CSceneManager*>(nullptr), renderDevice);
    if (strategicSceneManager == nullptr) {
        strategicSceneManager = new CSceneManager(renderDevice);
    }
    currentSceneManager = strategicSceneManager;
    strategicSceneManager->createCamera("GameCamera");
    if (CDirectInput8* input = CDirectInput8::getInstance()) {
        // Only a newly made manager resets the mouse position's z component to 0.
        input->mouse.CurPos.z = 0.0f;
    }
    return true;
}

// Returns whether a strategic level exists afterwards. The hook runs only when there is none, so
// repeated calls make at most one level.
bool CTorvane::CreateStrategicLevel()
{
    CreateStrategicSceneManager();
    if (strategicLevel() == nullptr) {
        callHook(appHooks().createStrategicLevel);
    }
    return strategicLevel() != nullptr;
}

// An existing tactical level is kept and reported as success, whatever map it holds.
bool CTorvane::CreateTacticLevel(const std::string& mapName)
{
    if (tacticLevel() != nullptr) {
        return true;
    }
    TacticLevelBase* tactic
        = askHook(appHooks().createTacticLevel, static_cast<TacticLevelBase*>(nullptr), mapName);
    // This is the only false result. mapName is not stored then, and SwitchToTacticLevel restores
    // its previous tacticMapName.
    if (tactic == nullptr) {
        logError("level switch: no tactical level for the map \"%s\"", mapName.c_str());
        return false;
    }
    tactic->mapName = mapName;
    // The requested map is tried first. The campaign fallback is tried only when a strategic level
    // exists. Without one, a failed load is not retried and the method still returns true.
    bool loaded = tactic->loadLevel(0);
    StrategicLevelBase* strategic = strategicLevel();
    if (!loaded && strategic != nullptr) {
        loaded = loadCampaignMap(*tactic, *strategic, mapName);
    }
    // Battle data is taken only when a map loaded and there is a strategic level to take it from.
    if (loaded && strategic != nullptr) {
        tactic->takeBattleData();
    }
    // endLoading runs whether or not a map loaded.
    tactic->endLoading();
    // deleteLandscapeAuxiliary is called only when the level ended up with a map.
    if (tactic->hasMap()) {
        callHook(appHooks().deleteLandscapeAuxiliary);
    }
    return true;
}

// Unlike CreateTacticLevel, an existing tactical level makes this fail, since the editor is made
// in the same slot that tacticLevel() returns.
bool CTorvane::CreateEditor(const std::string& mapName)
{
    if (tacticLevel() != nullptr) {
        return false;
    }
    TacticLevelBase* editor
        = askHook(appHooks().createEditor, static_cast<TacticLevelBase*>(nullptr), mapName);
    if (editor == nullptr) {
        logError("level switch: there is no editor to start");
        return false;
    }
    // A map that does not load leaves the editor on a new empty one.
    if (!mapName.empty()) {
        editor->mapName = mapName;
        editor->loadLevel(0);
    }
    editor->endLoading();
    // Hack hotkeys are switched on here. SwitchToTacticLevel with leaveFirst and
    // SwitchToStrategicLevel's creation path switch them off again.
    setFlag(APP_HACK_HOTKEYS, true);
    return true;
}

// The cursor is cleared before the level is deleted, and the message list is emptied after it.
// Always returns true.
bool CTorvane::DestroyTacticLevel()
{
    setCursor("");
    callHook(appHooks().deleteTacticLevel);
    if (TMessage* messages = TMessage::getInstance()) {
        messages->clear();
    }
    return true;
}

// The strategic level goes before the tactical one, and the command queues are emptied after both.
// activeLevel is cleared last so it points at no deleted level. Always returns true.
bool CTorvane::LeaveLevels()
{
    callHook(appHooks().removeAllIndicators);
    setCursor("");
    callHook(appHooks().deleteStrategicLevel);
    DestroyTacticLevel();
    if (CommonCmdQueueManager* queues = CommonCmdQueueManager::getInstance()) {
        queues->clear();
    }
    activeLevel = nullptr;
    return true;
}

// The full path runs only when fade-in is on and the current scene draws its GUI. It starts the
// load playlist, shows the screen fully faded with its text, and runs the fade loop. Otherwise the
// screen is shown with no text and no music change. The stage weights are set in both cases.
void CTorvane::ShowLoadingScreen(const std::string& textKey, int32_t mode, const std::string& weights)
{
    CSceneManager* scene = getCurrentSceneManager();
    if (cv_fadeIn->boolValue() && scene != nullptr && scene->drawGui) {
        if (BackgroundMusic* music = setMusicPlaylist(mediaConfig, "BackgroundMusic.Tracks.Load")) {
            // The load track starts from fade level 0 instead of the music's current level.
            music->fadeLevel = 0.0f;
            music->startTrack(true);
        }
        callHook(appHooks().setLoadingScreenFade, 1.0f);
        callHook(appHooks().showLoadingScreen, mode, WString());
        callHook(appHooks().setLoadingScreenText, CStringTable::instance().getText(textKey));
        // The negative step here mirrors the 0.001 step that startLevelFadeIn passes once a level
        // is ready.
        callHook(appHooks().loadingScreenFadeLoop, -0.001f);
    } else {
        callHook(appHooks().showLoadingScreen, mode, WString());
    }
    callHook(appHooks().setLoadingStageWeights, weights);
}

// Used only at the end of a tactical switch with fade-in on. It resets the loading screen's fade
// to 0 and runs the fade loop with a positive step.
void CTorvane::startLevelFadeIn()
{
    if (BackgroundMusic* music = backgroundMusic()) {
        music->setFlag(kMusicFadeFlag, true);
    }
    callHook(appHooks().setLoadingScreenFade, 0.0f);
    callHook(appHooks().loadingScreenFadeLoop, 0.001f);
}

// leaveFirst tears every level down first, as show_main_menu does. startRequestedBattle passes
// false, so the strategic level survives the battle.
bool CTorvane::SwitchToTacticLevel(const std::string& mapName, bool leaveFirst)
{
    ShowLoadingScreen("IDS_SS_PROGRESS_LOAD_TACTIC_MAP", 0, kTacticalWeights);
    if (leaveFirst) {
        LeaveLevels();
        if (StrategicLevelBase* strategic = strategicLevel()) {
            strategic->deactivate();
        }
        DestroyTacticLevel();
        setFlag(APP_HACK_HOTKEYS, false);
        if (TacticLevelBase* tactic = tacticLevel()) {
            tactic->deactivate();
        }
    }
    // activeLevel may be null here and is set again once the level is made below.
    activeLevel = tacticLevel();
    levelType = LEVEL_TACTICAL;
    if (tacticLevel() == nullptr) {
        // The old name is kept so that a failed creation leaves tacticMapName as it was. The
        // loading screen is hidden before false is returned.
        const std::string previous = tacticMapName;
        tacticMapName = mapName;
        if (!CreateTacticLevel(mapName)) {
            tacticMapName = previous;
            callHook(appHooks().hideLoadingScreen);
            return false;
        }
        // A newly made level starts paused, except in a single mission or on the main menu's map.
        if (gameMode != GAME_MODE_SINGLE_MISSION && gameMode != GAME_MODE_MENU_MAP) {
            set_pause(true);
        }
    }
    GetMousePos();
    if (cursorFactory != nullptr) {
        cursorFactory->setMousePosition(
            Vector3(static_cast<float>(screenCentre[0]), static_cast<float>(screenCentre[1]), 0.0f));
        cursorFactory->SetCursor("default");
    }
    TacticLevelBase* tactic = tacticLevel();
    activeLevel = tactic;
    if (tactic != nullptr) {
        tactic->activate("IDS_SS_PROGRESS_ACTIVATE_TL");
        if (tactic->hasMap()) {
            tactic->refreshMiniMap();
        }
    }
    callHook(appHooks().loadingScreenStep, std::string("IDS_SS_PROGRESS_INIT_GUI"));
    // With fade-in on, the level starts with its fadeIn flag set, its AI disabled and its scene's
    // fade-out value at 0. The loading screen is hidden on both paths.
    if (cv_fadeIn->boolValue() && tactic != nullptr) {
        startLevelFadeIn();
        tactic->fadeIn = true;
        tactic->setAIDisabled(true);
        // Neither the cursor nor the GUI is drawn until the level's fade-in ends.
        if (CSceneManager* scene = tactic->getSceneManager()) {
            scene->setDefaultPostProcess(true);
            scene->setFadeOutValue(0.0f);
            scene->drawCursor = false;
            scene->drawGui = false;
        }
    }
    callHook(appHooks().hideLoadingScreen);
    return true;
}

// The queues are emptied before the switch, so commands queued under the previous level do not run
// on this one.
bool CTorvane::SwitchToStrategicLevel(const WString& name)
{
    if (CommonCmdQueueManager* queues = CommonCmdQueueManager::getInstance()) {
        queues->clear();
    }
    activeLevel = strategicLevel();
    levelType = LEVEL_STRATEGIC;
    ShowLoadingScreen("IDS_SS_PROGRESS_CREATE_SL", 1, kStrategicWeights);
    // An existing strategic level is only reactivated. The tactical level is left to the caller:
    // returnFromBattle destroys it before calling this.
    if (StrategicLevelBase* strategic = strategicLevel()) {
        strategic->activate(name);
    } else {
        if (TacticLevelBase* tactic = tacticLevel()) {
            tactic->clearSelection();
            tactic->deactivate();
        }
        // Only on the creation path is the tactical level cleared, deactivated and destroyed, and
        // the hack hotkeys switched off.
        DestroyTacticLevel();
        setFlag(APP_HACK_HOTKEYS, false);
        if (!CreateStrategicLevel()) {
            logError("level switch: there is no strategic level to start");
            callHook(appHooks().hideLoadingScreen);
            return false;
        }
        // Non-null here, because CreateStrategicLevel returned true.
        strategicLevel()->showFigures();
        strategicLevel()->activate(name);
        if (CDirectInput8* input = CDirectInput8::getInstance()) {
            GetMousePos();
            input->mouse.Speed = 1.0f;
            // Only a newly made strategic level puts the mouse at the screen centre with z 1000
            // and speed 1. A reactivated one keeps its mouse state.
            input->mouse.CurPos
                = Vector3(static_cast<float>(screenCentre[0]), static_cast<float>(screenCentre[1]), 1000.0f);
        }
    }
    activeLevel = strategicLevel();
    // The loading screen is stepped with an empty key, not hidden, on this path.
    callHook(appHooks().loadingScreenStep, std::string());
    return true;
}

// The tactic playlist restarts at track 0 on every call. The editor is made only when the app is
// not already in editor mode with a level; later calls only refresh activeLevel.
void CTorvane::StartEditor(const std::string& mapName)
{
    if (BackgroundMusic* music = setMusicPlaylist(mediaConfig, "BackgroundMusic.Tracks.Tactic")) {
        music->setFlag(kMusicFadeFlag, true);
        music->playTrack(0);
    }
    if (levelType != LEVEL_EDITOR || tacticLevel() == nullptr) {
        activeLevel = tacticLevel();
        levelType = LEVEL_EDITOR;
        // The result is not checked. The cursor is set and tacticLevel() is activated with an
        // empty name when it is non-null, whether or not CreateEditor succeeded.
        CreateEditor(mapName);
        setCursor("default");
        if (TacticLevelBase* editor = tacticLevel()) {
            editor->activate(std::string());
            if (editor->hasMap()) {
                editor->refreshMiniMap();
            }
        }
    }
    activeLevel = tacticLevel();
}

// Levels are left first. The renderables of whatever scenes remain are then deleted, and the
// script timers are removed last.
void CTorvane::ResetForMainMenu()
{
    LeaveLevels();
    // onlyIfChanged is false, so the 1024x768 change is always requested.
    SetVideoMode(1024, 768, false, false, false);
    if (TacticLevelBase* tactic = tacticLevel()) {
        if (CSceneManager* scene = tactic->getSceneManager()) {
            scene->deleteAllRenderables();
        }
    }
    if (strategicSceneManager != nullptr) {
        strategicSceneManager->deleteAllRenderables();
    }
    callHook(appHooks().removeAllScriptTimers);
}

void CTorvane::show_main_menu()
{
    ResetForMainMenu();
    levelType = LEVEL_NONE;
    // createMainMenu runs only when no menu exists yet and the hook is set. It is given the
    // current flag and returns the new one; otherwise menuMapActive keeps its value.
    if (!askHook(appHooks().mainMenuExists, false) && appHooks().createMainMenu) {
        menuMapActive = appHooks().createMainMenu(menuMapActive);
    }
    // With the menu map, a tactical map runs behind the menu. GAME_MODE_MENU_MAP is set before the
    // switch, so SwitchToTacticLevel does not pause it, and the map named by g_mainMenuMap loads
    // after every level has been left.
    if (menuMapActive) {
        CreateStrategicSceneManager();
        activeLevel = strategicLevel();
        levelType = LEVEL_STRATEGIC;
        gameMode = GAME_MODE_MENU_MAP;
        SwitchToTacticLevel(cv_g_mainMenuMap->text, true);
        SetVideoMode(1024, 768, false, false, true);
    } else {
        gameMode = GAME_MODE_NONE;
        CreateStrategicSceneManager();
        activeLevel = strategicLevel();
        levelType = LEVEL_STRATEGIC;
    }
    GetMousePos();
    if (cursorFactory != nullptr) {
        cursorFactory->SetCursor("default");
        cursorFactory->setMousePosition(
            Vector3(static_cast<float>(screenCentre[0]), static_cast<float>(screenCentre[1]), 0.0f));
    }
    set_pause(false);
    callHook(appHooks().showMainMenu);
    if (gui_elements::GuiManager* elements = gui_elements::GuiManager::getInstance()) {
        if (gui_elements::GuiElement* background = elements->findElement(kMainMenuBackground)) {
            if (menuMapActive) {
                background->hide();
            } else {
                background->show();
            }
        }
    }
    set_pause(false);
    if (activeLevel != nullptr) {
        activeLevel->setGameSpeed(1);
    }
    // Whatever the previous level left, the game runs at speed 1 unpaused. Clearing
    // APP_SHOW_MAIN_MENU stops Tick from calling this again.
    gameSpeed = 1;
    paused = false;
    setFlag(APP_SHOW_MAIN_MENU, false);
}

// Built once from gameParams' TacticMissions node and then returned from the cache. An empty node
// leaves the cache empty, so the node is read again on the next call.
const std::vector<TacticMission*>& CTorvane::getTacticMissions()
{
    if (!tacticMissions.empty()) {
        return tacticMissions;
    }
    const Attr::AttributeHandle missions = Attr::getChild(gameParams, "TacticMissions");
    for (auto it = Attr::childrenBegin(missions); it != Attr::childrenEnd(missions); ++it) {
        const Attr::AttributeHandle& node = it->second;
        auto* mission = new TacticMission();
        // For example, a node with MapName "Dunes" and no ScriptName gives scriptName "Dunes" and
        // mapName "Dunes.mpa". The extension is appended only after the name has been copied.
        mission->id = node->name;
        mission->mapName = Attr::getStringValue(Attr::findChild(node, "MapName"), "");
        mission->scriptName = Attr::getStringValue(Attr::findChild(node, "ScriptName"), "");
        if (mission->scriptName.empty()) {
            mission->scriptName = mission->mapName;
        }
        mission->mapName += ".mpa";
        tacticMissions.push_back(mission);
    }
    return tacticMissions;
}

TacticMission* CTorvane::getTacticMission(int32_t index)
{
    const std::vector<TacticMission*>& missions = getTacticMissions();
    // A negative or past-the-end index gives null and not an exception.
    if (index < 0 || static_cast<size_t>(index) >= missions.size()) {
        return nullptr;
    }
    return missions[static_cast<size_t>(index)];
}

// The checks run in order: a path from the hook, a file that parses, a StrategLevelModule node,
// and a SaveVersion above 0. Only the last check shows a message box, and a missing SaveVersion
// counts as 0, so it shows one too.
bool CTorvane::canLoadSave(const std::string& saveName)
{
    const std::string path = askHook(appHooks().saveFilePath, std::string(), saveName);
    if (path.empty()) {
        return false;
    }
    const Attr::AttributeHandle save = Attr::loadFromXmlFile(path);
    if (save.isNull()) {
        return false;
    }
    const Attr::AttributeHandle module = Attr::getChild(save, "StrategLevelModule");
    if (module.isNull()) {
        return false;
    }
    if (Attr::getIntegerValue(Attr::findChild(module, "SaveVersion"), 0) > 0) {
        return true;
    }
    callHook(appHooks().showMessageBox, 0, std::string("IDS_MSG_SaveVersionNotSupported"));
    return false;
}
