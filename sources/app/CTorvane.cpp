#include "app/CTorvane.h"

#include "app/AppHooks.h"
#include "app/AppScriptFunctions.h"
#include "app/CInterfaceAll.h"
#include "app/input/CDirectInput8.h"
#include "foundation/attr/AttributeXml.h"
#include "foundation/cvars/CVarCatalogue.h"
#include "foundation/log/Log.h"
#include "render/device/CMyD3DApplication.h"

int32_t tickIntervalMs = 1000 / 30;

namespace {

const char* const kGameParamsPath = "Data\\XmlFiles\\GameParams.xml";
const char* const kMediaConfigPath = "Data\\XmlFiles\\mediacfg.xml";

// Modal blocking: a modal overlay is open outside the main menu. The GUI
// toolkit's overlay manager answers it once it is there.
bool modalBlocking()
{
    return false;
}

} // namespace

CTorvane::CTorvane(const WString&, float)
{
    tickTimer.restart();
    gameParams = Attr::loadFromXmlFile(kGameParamsPath);
    mediaConfig = Attr::loadFromXmlFile(kMediaConfigPath);
    tickTimer.restart();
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
    CTorvane* application = getInstance();
    if (application == nullptr || variable == nullptr) {
        return;
    }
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
    if (ticksBySec <= 0) {
        // The tick puts 30 back before it divides; until then keep the old rate.
        return;
    }
    if (application != nullptr) {
        application->timeStep = 1.0f / static_cast<float>(ticksBySec);
    }
    tickIntervalMs = 1000 / ticksBySec;
}

CSceneManager* CTorvane::GetSceneManager() const
{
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
    if (CMyD3DApplication* application = d3dApplication()) {
        screenSize[0] = application->getClientWidth();
        screenSize[1] = application->getClientHeight();
    }
    screenCentre[0] = screenSize[0] / 2;
    screenCentre[1] = screenSize[1] / 2;
    if (CDirectInput8* input = CDirectInput8::getInstance()) {
        mousePos[0] = static_cast<int32_t>(input->mousePosition.x);
        mousePos[1] = static_cast<int32_t>(input->mousePosition.y);
    }
    return mousePos;
}

void CTorvane::set_pause(bool on)
{
    if (on == paused) {
        return;
    }
    const bool blocked = modalBlocking();
    if (blocked && paused) {
        return;
    }
    paused = on || blocked;
    if (activeLevel != nullptr) {
        activeLevel->setPause(paused);
    }
    callHook(appHooks().pauseAllSounds, paused);
}

bool CTorvane::is_paused() const
{
    return paused || modalBlocking();
}

void CTorvane::SetGameSpeed(int32_t speed)
{
    set_pause(speed == 0);
    if (activeLevel != nullptr) {
        activeLevel->setGameSpeed(speed);
    }
    gameSpeed = speed;
    if (speed != 0) {
        paused = false;
    }
}
