// Level switching: the strategic scene, the strategic and tactical levels
// and the editor are made, entered, left and deleted here, and the main
// menu is reached. The levels themselves are made through the hooks.
#include "app/AppHooks.h"
#include "app/CInterfaceAll.h"
#include "app/CTorvane.h"
#include "app/cursors/CMouseCursorFactory.h"
#include "app/input/CDirectInput8.h"
#include "app/messages/TMessage.h"
#include "commands/common/CommonCmdQueueManager.h"
#include "foundation/cvars/CVarCatalogue.h"
#include "foundation/log/Log.h"
#include "gui_elements/elements/GuiElement.h"
#include "gui_elements/manager/GuiManager.h"
#include "render/device/CD3DDevice.h"
#include "render/scene/CSceneManager.h"

namespace {

const char* const kTacticalWeights
    = "0.1  0.01 0.025 0.015 0.025 0.025  0.1  0.05  0.1  0.1  0.05  0.05  0.05  0.1  0.1  0.05  0.05  0.05";
const char* const kStrategicWeights = "0.2 0.2 0.2 0.2 0.2";
// The still picture behind the main menu, hidden while a map runs there.
const char* const kMainMenuBackground = "MainMenuBackground";

void setCursor(const char* name)
{
    if (CMouseCursorFactory* cursors = CMouseCursorFactory::getInstance()) {
        cursors->SetCursor(name);
    }
}

} // namespace

bool CTorvane::CreateStrategicSceneManager()
{
    if (strategicSceneManager != nullptr) {
        return true;
    }
    strategicSceneManager
        = askHook(appHooks().createStrategicSceneManager, static_cast<CSceneManager*>(nullptr), renderDevice);
    if (strategicSceneManager == nullptr) {
        strategicSceneManager = new CSceneManager(renderDevice);
    }
    currentSceneManager = strategicSceneManager;
    strategicSceneManager->createCamera("GameCamera");
    if (CDirectInput8* input = CDirectInput8::getInstance()) {
        input->mousePosition.z = 0.0f;
    }
    return true;
}

bool CTorvane::CreateStrategicLevel()
{
    CreateStrategicSceneManager();
    if (strategicLevel() == nullptr) {
        callHook(appHooks().createStrategicLevel);
    }
    return strategicLevel() != nullptr;
}

bool CTorvane::CreateTacticLevel(const std::string& mapName)
{
    if (tacticLevel() != nullptr) {
        return true;
    }
    TacticLevelBase* tactic
        = askHook(appHooks().createTacticLevel, static_cast<TacticLevelBase*>(nullptr), mapName);
    if (tactic == nullptr) {
        logError("level switch: no tactical level for the map \"%s\"", mapName.c_str());
        return false;
    }
    tactic->mapName = mapName;
    if (!tactic->loadLevel(0)) {
        logWarning("level switch: the map \"%s\" did not load", mapName.c_str());
    }
    tactic->endLoading();
    return true;
}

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
    setFlag(APP_HACK_HOTKEYS, true);
    return true;
}

bool CTorvane::DestroyTacticLevel()
{
    setCursor("");
    callHook(appHooks().deleteTacticLevel);
    if (TMessage* messages = TMessage::getInstance()) {
        messages->clear();
    }
    return true;
}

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

void CTorvane::ShowLoadingScreen(const std::string&, int32_t mode, const std::string& weights)
{
    callHook(appHooks().showLoadingScreen, mode, WString());
    callHook(appHooks().setLoadingStageWeights, weights);
}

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
    activeLevel = tacticLevel();
    levelType = LEVEL_TACTICAL;
    if (tacticLevel() == nullptr) {
        const std::string previous = tacticMapName;
        tacticMapName = mapName;
        if (!CreateTacticLevel(mapName)) {
            tacticMapName = previous;
            callHook(appHooks().hideLoadingScreen);
            return false;
        }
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
    }
    callHook(appHooks().loadingScreenStep, std::string("IDS_SS_PROGRESS_INIT_GUI"));
    callHook(appHooks().hideLoadingScreen);
    return true;
}

bool CTorvane::SwitchToStrategicLevel(const WString& name)
{
    if (CommonCmdQueueManager* queues = CommonCmdQueueManager::getInstance()) {
        queues->clear();
    }
    activeLevel = strategicLevel();
    levelType = LEVEL_STRATEGIC;
    ShowLoadingScreen("IDS_SS_PROGRESS_CREATE_SL", 1, kStrategicWeights);
    if (StrategicLevelBase* strategic = strategicLevel()) {
        strategic->activate(name);
    } else {
        if (TacticLevelBase* tactic = tacticLevel()) {
            tactic->deactivate();
        }
        DestroyTacticLevel();
        setFlag(APP_HACK_HOTKEYS, false);
        if (!CreateStrategicLevel()) {
            logError("level switch: there is no strategic level to start");
            callHook(appHooks().hideLoadingScreen);
            return false;
        }
        strategicLevel()->showFigures();
        strategicLevel()->activate(name);
        if (CDirectInput8* input = CDirectInput8::getInstance()) {
            GetMousePos();
            input->mouseSpeed = 1.0f;
            input->mousePosition
                = Vector3(static_cast<float>(screenCentre[0]), static_cast<float>(screenCentre[1]), 1000.0f);
        }
    }
    activeLevel = strategicLevel();
    callHook(appHooks().loadingScreenStep, std::string());
    return true;
}

void CTorvane::StartEditor(const std::string& mapName)
{
    if (levelType != LEVEL_EDITOR || tacticLevel() == nullptr) {
        activeLevel = tacticLevel();
        levelType = LEVEL_EDITOR;
        CreateEditor(mapName);
        setCursor("default");
    }
    activeLevel = tacticLevel();
}

void CTorvane::ResetForMainMenu()
{
    LeaveLevels();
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
    if (!askHook(appHooks().mainMenuExists, false) && appHooks().createMainMenu) {
        menuMapActive = appHooks().createMainMenu(menuMapActive);
    }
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
    gameSpeed = 1;
    paused = false;
    setFlag(APP_SHOW_MAIN_MENU, false);
}
