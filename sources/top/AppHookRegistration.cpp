#include "top/AppHookRegistration.h"

#include "StrategicLevel/actors/SLSquadManager.h"
#include "StrategicLevel/core/CStrategicLevel.h"
#include "app/AppHooks.h"
#include "app/CTorvane.h"
#include "autotests/AutoTestRunner.h"
#include "autotests/visualizers/DebugVisualizerManager.h"
#include "editor/CEditor.h"
#include "frontend/CGameMenu.h"
#include "frontend/MainMenu.h"
#include "frontend/ProfileManager.h"
#include "frontend/SaveLoadPanel.h"
#include "gamegui/ArgStringTable.h"
#include "gamegui/GUIScriptManager.h"
#include "scenery/CStrategicSceneManager.h"
#include "tactical/hud/ScriptTimerManager.h"
#include "tactical/level/CTacticLevel.h"
#include "tactical/units/CIndicatorManager.h"
#include "tactical/units/CNationsManager.h"
#include "tactical/vehicles/GunsManager.h"

namespace {

template <class T> void deleteInstance()
{
    delete T::getInstance();
}

UserProfile* defaultProfile()
{
    ProfileManager* profiles = ProfileManager::getInstance();
    return profiles != nullptr ? profiles->getProfile("default") : nullptr;
}

void registerManagers(AppHooks& hooks)
{
    hooks.createGunsManager = [](const Attr::AttributeHandle& params) { return new GunsManager(params); };
    hooks.deleteGunsManager = [](GunsManager* manager) { delete manager; };
    hooks.createNationsManager
        = [](const Attr::AttributeHandle& nations) { return new CNationsManager(nations); };
    hooks.deleteNationsManager = [](CNationsManager* manager) { delete manager; };
    hooks.createIndicatorManager = [] { return new CIndicatorManager(); };
    hooks.deleteIndicatorManager = [](CIndicatorManager* manager) { delete manager; };
    hooks.removeAllIndicators = [] {
        if (CIndicatorManager* indicators = CIndicatorManager::getInstance()) {
            indicators->removeAll();
        }
    };
    hooks.updateIndicators = [] {
        if (CIndicatorManager* indicators = CIndicatorManager::getInstance()) {
            indicators->update();
        }
    };
    hooks.createScriptTimerManager = [] { return new ScriptTimerManager(); };
    hooks.deleteScriptTimerManager = [](ScriptTimerManager* manager) { delete manager; };
    hooks.removeAllScriptTimers = [] {
        if (ScriptTimerManager* timers = ScriptTimerManager::getInstance()) {
            timers->removeAll();
        }
    };
    hooks.createArgStringTable = [] { return new ArgStringTable(); };
    hooks.deleteArgStringTable = [](ArgStringTable* table) { delete table; };
    hooks.createGuiScriptManager = [] { new GUIScriptManager(); };
    hooks.deleteGuiScriptManager = deleteInstance<GUIScriptManager>;
    hooks.createSquadManager = [] { (new SLSquadManager())->loadSquadTypes(); };
    hooks.deleteSquadManager = deleteInstance<SLSquadManager>;
    hooks.createStrategicSceneManager
        = [](IDirect3DDevice9* device) { return new CStrategicSceneManager(device); };
    hooks.deleteSceneManager = [](CSceneManager* scene) { delete scene; };
}

void registerLevels(AppHooks& hooks)
{
    hooks.strategicLevel = []() -> StrategicLevelBase* { return CStrategicLevel::getInstance(); };
    hooks.createStrategicLevel = []() -> StrategicLevelBase* { return new CStrategicLevel(); };
    hooks.deleteStrategicLevel = deleteInstance<CStrategicLevel>;
    hooks.tacticLevel = []() -> TacticLevelBase* { return CTacticLevel::getInstance(); };
    hooks.createTacticLevel
        = [](const std::string& map) -> TacticLevelBase* { return new CTacticLevel(map); };
    hooks.createEditor = [](const std::string& map) -> TacticLevelBase* {
        auto* editor = new CEditor("Editor");
        editor->mapName = map;
        return editor;
    };
    hooks.deleteTacticLevel = deleteInstance<CTacticLevel>;
}

void registerDeveloperTools(AppHooks& hooks)
{
    hooks.runAutoTests = runRegisteredAutoTests;
    hooks.startDebugPipeServer = [] {
        DebugVisualizerManager* manager = DebugVisualizerManager::getInstance();
        if (manager == nullptr) {
            manager = new DebugVisualizerManager();
        }
        manager->startPipeServer();
    };
    hooks.stopDebugPipeServer = deleteInstance<DebugVisualizerManager>;
    hooks.takeDebugPipeText = [] {
        DebugVisualizerManager* manager = DebugVisualizerManager::getInstance();
        return manager != nullptr ? manager->takePipeText() : std::string();
    };
    hooks.updateDebugVisualizers = [] {
        if (DebugVisualizerManager* manager = DebugVisualizerManager::getInstance()) {
            manager->update();
        }
    };
}

void registerFrontEnd(AppHooks& hooks)
{
    hooks.createGameMenu = [] { (new CGameMenu())->show(false); };
    hooks.deleteGameMenu = deleteInstance<CGameMenu>;
    hooks.gameMenuExists = [] { return CGameMenu::getInstance() != nullptr; };
    hooks.gameMenuVisible = [] {
        CGameMenu* menu = CGameMenu::getInstance();
        return menu != nullptr && menu->isShown();
    };
    hooks.showGameMenu = [](bool show) {
        if (CGameMenu* menu = CGameMenu::getInstance()) {
            menu->show(show);
        }
    };
    hooks.createSaveLoadPanel = [] { new SaveLoadPanel(); };
    hooks.deleteSaveLoadPanel = deleteInstance<SaveLoadPanel>;
    hooks.createProfileManager = [](const std::string& folder) {
        new ProfileManager(folder);
        if (CTorvane* application = CTorvane::getInstance()) {
            application->profile = defaultProfile();
        }
    };
    hooks.deleteProfileManager = [] {
        if (CTorvane* application = CTorvane::getInstance()) {
            application->profile = nullptr;
        }
        deleteInstance<ProfileManager>();
    };
    hooks.readProfileVideoMode = [](ProfileVideoMode& mode) {
        const UserProfile* profile = defaultProfile();
        return profile != nullptr
            && ProfileManager::readVideoMode(*profile, mode.width, mode.height, mode.refreshRate);
    };
    hooks.storeProfileVideoMode = [](const WString& text) {
        if (UserProfile* profile = defaultProfile()) {
            ProfileManager::setOption(*profile, ProfileManager::kVideoModeOption, text);
        }
    };
    hooks.mainMenuExists = [] { return MainMenu::getInstance() != nullptr; };
    hooks.mainMenuVisible = [] {
        MainMenu* menu = MainMenu::getInstance();
        return menu != nullptr && menu->isVisible();
    };
    // Without the options dialog the menu map stays as it is.
    hooks.createMainMenu = [](bool menuMapActive) {
        new MainMenu();
        return menuMapActive;
    };
    hooks.showMainMenu = [] {
        if (MainMenu* menu = MainMenu::getInstance()) {
            menu->show();
        }
    };
    hooks.deleteMainMenu = deleteInstance<MainMenu>;
}

} // namespace

void registerApplicationHooks()
{
    AppHooks& hooks = appHooks();
    registerManagers(hooks);
    registerLevels(hooks);
    registerDeveloperTools(hooks);
    registerFrontEnd(hooks);
}
