// Shutdown and the process entry: the single-instance rule, the application
// object's life, and CTorvane::ShutDown, which takes the game down in one
// fixed order whatever start-up managed to make.
#include "app/AppHooks.h"
#include "app/AppScriptFunctions.h"
#include "app/CInterfaceAll.h"
#include "app/CTorvane.h"
#include "app/GameTimerManager.h"
#include "app/ProcessEntry.h"
#include "app/console/CConsole.h"
#include "app/cursors/CMouseCursorFactory.h"
#include "app/input/CDirectInput8.h"
#include "commands/common/CommonCmdQueueManager.h"
#include "foundation/crash/CrashReport.h"
#include "foundation/log/Log.h"
#include "foundation/script/CScriptClasses.h"
#include "foundation/script/ScriptManager.h"
#include "platform/MessageBox.h"
#include "platform/NamedMutex.h"
#include "render/animation/AnimationContainer.h"
#include "render/device/CD3DDevice.h"
#include "render/mesh/MeshContainer.h"
#include "render/scene/CSceneManager.h"

#include <cstdio>
#include <cstring>

struct CTorvane::ShutDownStep {
    const char* name;
    void (CTorvane::*run)();
};

namespace {

template <class T> void deleteSingleton()
{
    delete T::getInstance();
}

// Deletes through the hook and clears the member; nothing when it is empty.
template <class T, class Hook> void deleteThroughHook(T*& member, const Hook& hook)
{
    if (member != nullptr && hook) {
        hook(member);
    }
    member = nullptr;
}

} // namespace

bool CTorvane::ShutDown()
{
    // Not the mirror of start-up: levels, menus and the strategic scene are
    // made while the game runs, the script manager goes before the engine
    // and the text and timer managers after it.
    static const ShutDownStep steps[] = {
        { "gamma ramp", &CTorvane::restoreGamma },
        { "nations", &CTorvane::deleteNations },
        { "game menu", &CTorvane::deleteGameMenu },
        { "indicators", &CTorvane::deleteIndicators },
        { "terrain", &CTorvane::releaseTerrain },
        { "console", &CTorvane::deleteConsole },
        { "save and load dialog, main menu", &CTorvane::deleteMenus },
        { "levels", &CTorvane::leaveLevels },
        { "strategic scene", &CTorvane::deleteStrategicScene },
        { "strategic squads", &CTorvane::deleteSquads },
        { "media centre", &CTorvane::deleteMedia },
        { "animation and instance-buffer containers", &CTorvane::deleteContainers },
        { "guns", &CTorvane::deleteGuns },
        { "hypertext message boxes", &CTorvane::clearMessageBoxes },
        { "input", &CTorvane::deleteInput },
        { "cursors", &CTorvane::deleteCursors },
        { "profiles", &CTorvane::deleteProfiles },
        { "single missions", &CTorvane::deleteMissions },
        { "script manager", &CTorvane::deleteScriptManager },
        { "engine", &CTorvane::shutDownEngine },
        { "script classes", &CTorvane::deleteScriptClasses },
        { "script timers", &CTorvane::deleteScriptTimers },
        { "argument strings", &CTorvane::deleteArgStrings },
        { "game timers", &CTorvane::deleteGameTimers },
        { "GUI scripting", &CTorvane::deleteGuiScripting },
        { "common command queues", &CTorvane::deleteCommonQueues },
    };
    for (const ShutDownStep& step : steps) {
        (this->*step.run)();
    }
    return true;
}

void CTorvane::restoreGamma()
{
    if (CD3DDevice* wrapper = CD3DDevice::getInstance()) {
        wrapper->restoreGammaRamp();
    }
}

void CTorvane::deleteNations()
{
    deleteThroughHook(nationsManager, appHooks().deleteNationsManager);
}

void CTorvane::deleteGameMenu()
{
    callHook(appHooks().deleteGameMenu);
}

void CTorvane::deleteIndicators()
{
    deleteThroughHook(indicatorManager, appHooks().deleteIndicatorManager);
}

void CTorvane::releaseTerrain()
{
    callHook(appHooks().clearLandscape);
}

void CTorvane::deleteConsole()
{
    CConsole::destroy();
}

void CTorvane::deleteMenus()
{
    callHook(appHooks().deleteSaveLoadPanel);
    callHook(appHooks().deleteMainMenu);
}

void CTorvane::leaveLevels()
{
    LeaveLevels();
}

void CTorvane::deleteStrategicScene()
{
    if (strategicSceneManager != nullptr) {
        if (appHooks().deleteSceneManager) {
            appHooks().deleteSceneManager(strategicSceneManager);
        } else {
            delete strategicSceneManager;
        }
        strategicSceneManager = nullptr;
    }
    currentSceneManager = nullptr;
}

void CTorvane::deleteSquads()
{
    callHook(appHooks().deleteSquadManager);
}

void CTorvane::deleteMedia()
{
    callHook(appHooks().deleteMediaCenter);
}

void CTorvane::deleteContainers()
{
    delete animationContainer;
    animationContainer = nullptr;
    delete instanceBufferContainer;
    instanceBufferContainer = nullptr;
}

void CTorvane::deleteGuns()
{
    deleteThroughHook(gunsManager, appHooks().deleteGunsManager);
}

void CTorvane::clearMessageBoxes()
{
    callHook(appHooks().clearHyperTextMessageBoxes);
}

void CTorvane::deleteInput()
{
    deleteSingleton<CDirectInput8>();
}

void CTorvane::deleteCursors()
{
    delete cursorFactory;
    cursorFactory = nullptr;
}

void CTorvane::deleteProfiles()
{
    callHook(appHooks().deleteProfileManager);
}

void CTorvane::deleteMissions()
{
    // The vector keeps its (now dangling) entries until the destructor frees it.
    for (TacticMission*& mission : tacticMissions) {
        delete mission;
        mission = nullptr;
    }
}

void CTorvane::deleteScriptManager()
{
    // Its functions reach the application: they go with the state, and so
    // does the pipe that feeds it Lua text.
    m_scriptFunctions.reset();
    callHook(appHooks().stopDebugPipeServer);
    // Handler values of GUI hooks would otherwise outlive the state.
    callHook(appHooks().releaseGuiScriptValues);
    deleteSingleton<ScriptMgr::ScriptManager>();
}

void CTorvane::shutDownEngine()
{
    CInterfaceAll::shutDown();
}

void CTorvane::deleteScriptClasses()
{
    delete scriptClasses;
    scriptClasses = nullptr;
}

void CTorvane::deleteScriptTimers()
{
    deleteThroughHook(scriptTimerManager, appHooks().deleteScriptTimerManager);
}

void CTorvane::deleteArgStrings()
{
    // The member is not cleared: nothing reads it after this point.
    if (argStringTable != nullptr && appHooks().deleteArgStringTable) {
        appHooks().deleteArgStringTable(argStringTable);
    }
}

void CTorvane::deleteGameTimers()
{
    deleteSingleton<GameTimerManager>();
}

void CTorvane::deleteGuiScripting()
{
    callHook(appHooks().deleteGuiScriptManager);
}

void CTorvane::deleteCommonQueues()
{
    deleteSingleton<CommonCmdQueueManager>();
}

// ---------------------------------------------------------------------------
// Process entry

void* processInstance = nullptr;

SingleInstanceLock::SingleInstanceLock(const std::string& name)
{
    int error = 0;
    m_mutex = platform::createNamedMutex(name, &error);
    if (!m_mutex.alreadyExists && m_mutex.handle == platform::invalidFileHandle) {
        // The log is not open yet; a game folder we cannot write to is no reason to stop.
        std::fprintf(stderr, "kelmo: no single-instance lock \"%s.lock\" (%s); starting anyway\n",
            name.c_str(), std::strerror(error));
    }
}

SingleInstanceLock::~SingleInstanceLock()
{
    release();
}

void SingleInstanceLock::release()
{
    if (!m_mutex.alreadyExists) {
        platform::releaseNamedMutex(m_mutex);
    }
}

namespace {

// A second game would share the first one's saves, configuration and log;
// it stops, and says so where the player looks: a box, and the folder's log
// (the running game's, so it is added to, never started anew).
void refuseSecondGame()
{
    joinLog(kLogName);
    logError("start-up: another game already runs in this folder (it holds \"%s.lock\"); this one stops",
        kSingleInstanceName);
    platform::showMessageBox("Kelmo",
        "Another game already runs in this folder.\nClose it, or start this one from another folder.",
        platform::MessageBoxIcon::warning);
}

} // namespace

int runApplication(void* instance, const std::string& commandLine)
{
    SingleInstanceLock lock(kSingleInstanceName);
    if (lock.alreadyExists()) {
        refuseSecondGame();
        return kExitAlreadyRunning;
    }
    processInstance = instance;
    auto* application = new CTorvane(u"Torvane", 0.0001f);
    installCrashHandler();
    int exitCode = kExitStartUpFailed;
    if (!application->StartUp(commandLine)) {
        application->ShutDown();
    } else {
        exitCode = application->Run();
        application->ShutDown();
    }
    delete application;
    lock.release();
    return exitCode;
}
