/*
 * Runs the strategic level around its managers. createManagers builds the game's managers in a
 * fixed order and deleteManagers removes them in reverse; until they exist, update only moves the
 * clock on. Each frame, oneCadrUpdate handles the fades, pausing, the pending control state,
 * hints, info panels and the mini-map; guiUpdate steps the panels; and update advances the date,
 * runs the daily chain when the day changes, updates the managers and calls the script step
 * "sl_main". Once a fade-out finishes, m_fadedOut makes all three return at once.
 */
#include "StrategicLevel/level/CStrategicLevel.h"

#include "StrategicLevel/actors/SLPersonManager.h"
#include "StrategicLevel/actors/SLPlayersManager.h"
#include "StrategicLevel/cities/SLBonusEventsManager.h"
#include "StrategicLevel/cities/SLCityManager.h"
#include "StrategicLevel/cities/SLEventManager.h"
#include "StrategicLevel/control/SLControlState.h"
#include "StrategicLevel/control/SLMapInput.h"
#include "StrategicLevel/dialogs/SLStrategicWindows.h"
#include "StrategicLevel/diplomacy/CRelationsManager.h"
#include "StrategicLevel/diplomacy/SLQuestManager.h"
#include "StrategicLevel/diplomacy/SLWorldPolicy.h"
#include "StrategicLevel/hud/CSLMainBar.h"
#include "StrategicLevel/hud/SLHintManager.h"
#include "StrategicLevel/hud/SLMiddlePanel.h"
#include "StrategicLevel/hud/SLMiniMap.h"
#include "StrategicLevel/hud/SLPersonFastSelectionGUI.h"
#include "StrategicLevel/level/CStrategicLevelPersons.h"
#include "StrategicLevel/level/CStrategicLevelSC.h"
#include "StrategicLevel/map/CStrategicMap.h"
#include "StrategicLevel/map/CStrategicPassabilityMap.h"
#include "StrategicLevel/map/GameDate.h"
#include "StrategicLevel/map/SLFastPathFinder.h"
#include "StrategicLevel/map/SLStandInCalls.h"
#include "StrategicLevel/map/SLZoneBorders.h"
#include "StrategicLevel/messages/SLMessageManager.h"
#include "StrategicLevel/visuals/SLFishInfoPanel.h"
#include "StrategicLevel/visuals/SLFishManager.h"
#include "StrategicLevel/visuals/SLPathDebugRoutes.h"
#include "StrategicLevel/visuals/WeatherManager.h"
#include "app/CTorvane.h"
#include "app/GameTimerManager.h"
#include "app/media/BackgroundMusic.h"
#include "app/media/MediaCenter.h"
#include "foundation/attr/Attribute.h"
#include "foundation/cvars/CVarCatalogue.h"
#include "foundation/log/Log.h"
#include "foundation/math/Color.h"
#include "foundation/math/RandomTables.h"
#include "foundation/profiler/Profiler.h"
#include "foundation/script/ScriptFunctions.h"
#include "foundation/script/ScriptManager.h"
#include "foundation/text/StringUtils.h"
#include "render/camera/CGameCamera.h"
#include "render/scene/CSceneManager.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Game milliseconds of one step: round(1 / step) x 6000, the rounding adding
// 0.5 and truncating; a step of no length or beyond reason is clamped.
int32_t stepMilliseconds(float stepSeconds)
{
    // A step of 1/30 s gives 30.0 + 0.5, truncated to 30, times 6000 = 180000. A step of 0 gives
    // infinity, clamped to the int32 maximum. A negative step, such as -0.03 (-32 after
    // truncation), or NaN fails the test below and gives 0.
    const double perSecond = std::trunc(1.0 / static_cast<double>(stepSeconds) + 0.5);
    const double milliseconds = perSecond * 6000.0;
    if (!(milliseconds >= 0.0)) {
        return 0;
    }
    return static_cast<int32_t>(
        std::min(milliseconds, static_cast<double>(std::numeric_limits<int32_t>::max())));
}

// The music's volume is kept in percent: a hundredth of its range a frame.
constexpr float kMusicFadeStep = 1.0f;

void changeMusicVolume(BackgroundMusic* music, float delta)
{
    if (music != nullptr) {
        // The volume is kept within 0..100, so a fade from full to silent takes 100 frames.
        music->setVolume(std::clamp(music->volume + delta, 0.0f, 100.0f));
    }
}

bool applicationPaused()
{
    const CTorvane* app = CTorvane::getInstance();
    return app != nullptr && app->is_paused();
}

} // namespace

CStrategicLevel::CStrategicLevel()
    : m_controlState(std::make_unique<SLCommonControlState>())
{
    // The scripts set the real start date.
    m_date.wYear = 1939;
    m_date.wMonth = 3;
    m_date.wDay = 1;
    // The screens are registered first here and unregistered first in the destructor.
    setScreens(this);
    m_fogEnabled = cv_sl_globalFogEnabled->boolValue();
    m_fogColor = colorToARGB(Color(cv_sl_globalFogColor->floatValue(0), cv_sl_globalFogColor->floatValue(1),
        cv_sl_globalFogColor->floatValue(2), cv_sl_globalFogColor->floatValue(3)));
    m_fogDensity = cv_sl_globalFogDensity->floatValue();
    m_infoPanels = std::make_unique<SLFishInfoPanelManager>();
    m_hintManager = std::make_unique<SLHintManager>("templ_game_tooltip", CSLMainBar::kOverlayName);
    m_messageManager = std::make_unique<SLMessageManager>();
    hookTreeVariables();
    strategic_persons::installPersonServices();

    ScriptMgr::ScriptManager* scripts = ScriptMgr::ScriptManager::getInstance();
    // Without a script manager the constructor stops here, with no "SL" global, no registered
    // functions and m_scriptClass null; the destructor then leaves "SL" alone.
    if (scripts == nullptr) {
        return;
    }
    m_scriptClass = std::make_unique<CStrategicLevelSC>();
    scripts->setGlobal("SL", m_scriptClass->createScriptObject(this));
    m_scriptFunctions = std::make_unique<ScriptMgr::ScriptFunctionSet>();
    m_scriptFunctions->registerFunction(
        "sl_confirm_sea_movement", this, &CStrategicLevel::confirmSeaMovement);
    m_scriptFunctions->registerFunction(
        "sl_exit_with_my_player_victory", this, &CStrategicLevel::exitWithVictory);
}

CStrategicLevel::~CStrategicLevel()
{
    // Teardown order: the screens go first, the windows go before the managers they show, person
    // services are removed after the info panels, and the timers are cleared last.
    setScreens(nullptr);
    unhookTreeVariables();
    releaseScenery();
    clearForLoad();
    deleteWindows();
    deleteManagers();
    m_infoPanels.reset();
    strategic_persons::removePersonServices();
    m_messageManager.reset();
    m_hintManager.reset();
    if (GameTimerManager* timers = GameTimerManager::getInstance()) {
        timers->clearAll();
    }
    ScriptMgr::ScriptManager* scripts = ScriptMgr::ScriptManager::getInstance();
    if (scripts != nullptr && m_scriptClass) {
        scripts->setGlobal("SL", scripts->newNil());
    }
}

void CStrategicLevel::createManagers()
{
    const CTorvane* app = CTorvane::getInstance();
    createManagers(app != nullptr ? app->gameParams : Attr::nullAttribute());
}

void CStrategicLevel::createManagers(const Attr::AttributeHandle& gameParams)
{
    // A second call replaces the whole set of managers.
    deleteManagers();
    m_gameParams = gameParams;
    m_relationsManager = std::make_unique<CRelationsManager>();
    m_playersManager = std::make_unique<SLPlayersManager>("CampaignDefault", gameParams);
    m_personManager = std::make_unique<SLPersonManager>(gameParams);
    m_eventManager = std::make_unique<SLEventManager>(gameParams);
    m_fishManager = std::make_unique<SLFishManager>();
    // The quest manager comes after the players manager, because getMyPlayer reads
    // m_playersManager.
    m_questManager = std::make_unique<SLQuestManager>(getMyPlayer(), cv_Tutorial->text, gameParams);
    m_bonusEventsManager = std::make_unique<SLBonusEventsManager>(gameParams);
    m_worldPolicy = std::make_unique<SLWorldPolicy>();
    m_strategicMap = std::make_unique<CStrategicMap>(this);
    m_battleManager = SLBattles::make();
    setBattles(m_battleManager.get());
    m_fastPathFinder = std::make_unique<SLFastPathFinder>();
    m_fastPathFinder->setDebugDisplay(std::make_unique<SLPathDebugRoutes>());
    // The cities' first owners and buildings, then the nations' first
    // start, once every manager of the game exists.
    m_strategicMap->getCityManager()->applyStartParams();
    m_playersManager->initPlayers(false);
}

SLCityManager* CStrategicLevel::getCityManager() const
{
    return m_strategicMap ? m_strategicMap->getCityManager() : nullptr;
}

void CStrategicLevel::deleteManagers()
{
    m_fastPathFinder.reset();
    // The battles are unregistered before their manager is freed, and the rest go in reverse of
    // creation.
    setBattles(nullptr);
    m_battleManager.reset();
    m_strategicMap.reset();
    m_worldPolicy.reset();
    m_bonusEventsManager.reset();
    m_questManager.reset();
    m_fishManager.reset();
    m_eventManager.reset();
    m_personManager.reset();
    m_playersManager.reset();
    m_relationsManager.reset();
}

void CStrategicLevel::createWindows()
{
    showOverlayByName(SLStrategicWindows::kArmyInfoOverlay, false);
    // The old bar goes first: its going hides the overlay the new one shows.
    m_mainBar.reset();
    m_mainBar = std::make_unique<CSLMainBar>();
    UpdateMainBar();
    // The windows object is made once and kept; create runs on every call, and deleteWindows only
    // calls destroy on it.
    if (!m_windows) {
        m_windows = std::make_unique<SLStrategicWindows>();
    }
    m_windows->create(battleReturn);
}

void CStrategicLevel::deleteWindows()
{
    showOverlayByName(SLStrategicWindows::kArmyInfoOverlay, false);
    m_mainBar.reset();
    if (m_windows) {
        m_windows->destroy();
    }
}

void CStrategicLevel::oneCadrUpdate(float)
{
    PROFILE_SCOPE("CStrategicLevel::oneCadrUpdate");
    if (m_fadedOut) {
        return;
    }
    // -1 is the only value that means no tree is being placed.
    if (cv_d_TreeForAdd->intValue() != -1) {
        // Trees are being placed: the map stands, its hint goes away.
        if (m_hintManager) {
            m_hintManager->clearShown();
            m_hintManager->update();
        }
        return;
    }
    if (!fadeFrame()) {
        return;
    }
    if (SLCityManager* cities = getCityManager()) {
        cities->updateFlashing();
    }
    // Read once per frame and used for pausing, rectangle selection and the city sound.
    const bool modal = isModalBlocking();
    if (m_mainBar) {
        const bool stopped = m_mainBar->getSelectedSpeedButton() == "sl_mb/stop";
        // A modal window pauses a running game. With the stop button selected while the
        // application itself is not paused, setPause(false) resumes the bar and restores the saved
        // speed.
        if (!stopped && modal) {
            setPause(true);
        } else if (stopped && !applicationPaused()) {
            setPause(false);
        }
    }
    if (m_pendingControlState) {
        // release() runs before the call and empties the pending slot, so setControlState treats
        // the state as a given one.
        setControlState(m_pendingControlState.release(), false);
    }
    updateMapControls(this);
    // While the application is paused, tutorial quests advance every 100 level frames; update()
    // does this every 50 application frames when not paused.
    if (m_frameCounter % 100 == 0 && applicationPaused() && m_questManager && m_questManager->isTutorial()) {
        m_questManager->dailyUpdate();
    }
    if (m_infoPanels) {
        m_infoPanels->update();
    }
    updateGameObjectsHints();
    if (m_hintManager) {
        m_hintManager->update();
    }
    if (m_infoPanels) {
        m_infoPanels->updatePosition();
    }
    if (SLMiniMap* miniMap = m_strategicMap ? m_strategicMap->getMiniMap() : nullptr) {
        miniMap->prepare();
    }
    ++m_frameCounter;
    if (modal) {
        rectangleSelection = false;
    }
    updateCitySelectionSound(modal);
    updateSnds();
}

void CStrategicLevel::onMouseEvent(gui_elements::MouseEvent* event)
{
    dispatchMapMouseEvent(this, event);
}

bool CStrategicLevel::fadeFrame()
{
    if (!fadeOut && !fadeIn) {
        return true;
    }
    CTorvane* app = CTorvane::getInstance();
    CSceneManager* scene = app != nullptr ? app->GetSceneManager() : nullptr;
    if (scene == nullptr) {
        return true;
    }
    CGameCamera* camera = scene->getCamera();
    MediaCenter* media = MediaCenter::getInstance();
    BackgroundMusic* music = media != nullptr ? media->getMusic() : nullptr;
    // d is the scene's fade value: fade-out lowers it by 0.01 a frame and fade-in raises it.
    const float d = scene->getFadeOutValue();
    if (fadeOut) {
        // From 1.0 a fade-out takes about 100 frames, narrowing the view by about 40 degrees and
        // lowering the music by one percent a frame.
        if (d >= 0.0001f) {
            changeMusicVolume(music, -kMusicFadeStep);
            scene->setFadeOutValue(d - 0.01f);
            if (camera != nullptr) {
                // The map closes in while it darkens: 0.4 degrees a frame.
                camera->setFov((camera->getFov() * 57.29578f - 0.4f) * 0.017453292f);
                camera->updateProjection();
            }
            // The info panels follow their figures as the view narrows.
            if (m_infoPanels) {
                m_infoPanels->updatePosition();
            }
            return false;
        }
        if (music != nullptr) {
            music->setFlag(BackgroundMusic::kFadeOut, true);
        }
        fadeOut = false;
        scene->setDefaultPostProcess(false);
        if (camera != nullptr) {
            camera->setFov(0.7854f);
            camera->updateProjection();
        }
        // Nothing shown here clears m_fadedOut; after this point oneCadrUpdate, guiUpdate and
        // update all return at once.
        m_fadedOut = true;
        return true;
    }
    // Fade-in climbs until the value passes 0.99, about 100 frames from 0.
    if (d <= 0.99f) {
        changeMusicVolume(music, kMusicFadeStep);
        scene->setFadeOutValue(d + 0.01f);
        return false;
    }
    fadeIn = false;
    scene->setDefaultPostProcess(false);
    return true;
}

void CStrategicLevel::guiUpdate(float)
{
    PROFILE_SCOPE("CStrategicLevel::guiUpdate");
    if (m_fadedOut) {
        return;
    }
    // The sliding panels take one step of a running slide each. Only the
    // middle panel slides so far; the left and right ones stand fixed.
    if (SLMiddlePanel* middle = m_windows ? m_windows->getMiddlePanel() : nullptr) {
        middle->update();
    }
    if (SLPersonFastSelectionGUI* fastSelection = SLPersonFastSelectionGUI::getInstance()) {
        fastSelection->update();
    }
    UpdateMainBar();
}

void CStrategicLevel::update(float stepSeconds)
{
    PROFILE_SCOPE("CStrategicLevel update");
    if (m_fadedOut || fadeOut || fadeIn || cv_d_TreeForAdd->intValue() != -1) {
        return;
    }
    // Cleared by the first step that gets past the fades.
    m_freshGame = false;
    addMillisecondsToDate(m_date, stepMilliseconds(stepSeconds));
    // A level that has no game yet (no managers) only keeps its clock.
    const bool hasGame = m_playersManager != nullptr;
    bool newDay = false;
    // The chain runs when the date's day number differs from the last one seen, or on every step
    // while the cvar forces it.
    if (hasGame && (m_date.wDay != m_lastDay || cv_d_SlAlwaysDayliUpdate->boolValue())) {
        newDay = runDailyChain();
    }
    CTorvane* app = CTorvane::getInstance();
    if (hasGame && !applicationPaused()) {
        // This runs on every unpaused step, not only on new days, with the current day count.
        m_playersManager->dailyUpdate(m_dayCounter);
    }
    if (hasGame && !applicationPaused()) {
        m_playersManager->update();
        m_personManager->update();
        m_fishManager->update();
        // Uses the application's frame counter: tutorial quests advance every 50 application
        // frames.
        if (app != nullptr && app->frameCounter % 50 == 0 && m_questManager->isTutorial()) {
            m_questManager->dailyUpdate();
        }
    }
    if (hasGame && !applicationPaused()) {
        checkEndGame(newDay);
    }
    // sl_main runs on every step that gets this far, paused or not, with or without managers.
    if (ScriptMgr::ScriptManager* scripts = ScriptMgr::ScriptManager::getInstance()) {
        const LuaPlus::LuaObject step = scripts->getGlobalFunction("sl_main");
        if (step.isFunction()) {
            // Errors of the script's step are its own; the step goes on.
            (void)step.call(0);
        }
    }
    if (newDay && app != nullptr) {
        app->tooltipRefreshPending = true;
    }
    // Paused or not: a war declared in a paused game shows on the borders.
    if (SLZoneBorders* borders = SLZoneBorders::getInstance()) {
        borders->refreshHighlight();
    }
}

bool CStrategicLevel::runDailyChain()
{
    PROFILE_SCOPE("Daily update");
    ++m_dayCounter;
    if (cv_sl_AutoSave->boolValue()) {
        const int32_t period = cv_sl_AutoSavePeriod->intValue();
        if (period <= 0) {
            if (!m_autoSavePeriodWarned) {
                logWarning("strategic level: \"sl_AutoSavePeriod\" is %d, not a number of days; no autosave",
                    period);
                m_autoSavePeriodWarned = true;
            }
        } else if (m_dayCounter % period == 0) {
            saveToSlot(u"Autosave");
        }
    }
    m_personManager->checkDeaths();
    m_strategicMap->dailyUpdate();
    m_worldPolicy->dailyUpdate();
    m_strategicMap->getCityManager()->dailyUpdate();
    m_questManager->dailyUpdate();
    // Events and bonus events run only while the human player is not AI-controlled.
    if (!m_playersManager->isMyPlayerAIEnabled()) {
        m_eventManager->dailyUpdate(m_date);
        m_bonusEventsManager->update();
    }
    if (m_dayCounter % 7 == 0) {
        ++m_weekCounter;
    }
    // Recording the day here makes the next step skip the chain until the day number changes.
    m_lastDay = m_date.wDay;
    // A day may pass without a script: what the day's native work let go of
    // in the scripts' heap is freed here, not whenever a script next runs.
    if (ScriptMgr::ScriptManager* scripts = ScriptMgr::ScriptManager::getInstance()) {
        scripts->collectGarbage();
    }
    // Always true, so update's newDay is set whenever the chain ran.
    return true;
}

void CStrategicLevel::setPause(bool on)
{
    if (!m_mainBar) {
        return;
    }
    const CTorvane* app = CTorvane::getInstance();
    if (on) {
        // Remembers the speed to return to; with no application the previous saved speed stays.
        m_savedGameSpeed = app != nullptr ? app->gameSpeed : m_savedGameSpeed;
        m_speedIndex = 0;
        m_mainBar->pause();
        return;
    }
    m_mainBar->resume();
    // Resume goes back to the speed saved by the last pause or speed change.
    setGameSpeed(m_savedGameSpeed);
}

void CStrategicLevel::setGameSpeed(int32_t speed)
{
    if (!m_mainBar) {
        return;
    }
    const CTorvane* app = CTorvane::getInstance();
    m_speedIndex = speedIndexOf(speed);
    if (app != nullptr) {
        m_savedGameSpeed = app->gameSpeed;
    }
    // Speed 0 pauses, and setPause stores the application's current speed again.
    if (speed == 0) {
        setPause(true);
        return;
    }
    static const char* const kButtons[4] = { nullptr, "sl_mb/play", "sl_mb/ffwd", "sl_mb/fffwd" };
    // Index 0 has no button, so a nonzero speed below the first table value selects no button.
    if (kButtons[m_speedIndex] != nullptr) {
        m_mainBar->selectSpeedButton(kButtons[m_speedIndex]);
    }
}

int32_t CStrategicLevel::speedIndexOf(int32_t speed)
{
    const auto value = static_cast<float>(speed);
    // If the table held 0, 1, 2 and 4, speed 1 would match low at i = 1 and give 1, and speed 3
    // would fall in (2, 4] at i = 2 and give 3. Speeds below the first value give 0, and speeds at
    // or above the last give 3.
    for (int i = 0; i < 3; ++i) {
        const float low = cv_sl_StrategGameSpeeds->floatValue(i);
        const float high = cv_sl_StrategGameSpeeds->floatValue(i + 1);
        if (value == low) {
            return i;
        }
        if (value > low && value <= high) {
            return i + 1;
        }
    }
    return value >= cv_sl_StrategGameSpeeds->floatValue(3) ? 3 : 0;
}

int32_t CStrategicLevel::getMyPlayerNum() const
{
    return m_playersManager ? m_playersManager->getMyPlayerId() : -1;
}

void CStrategicLevel::setMyPlayerNum(int32_t player)
{
    if (m_playersManager) {
        m_playersManager->setMyPlayerId(player);
    }
}

SLPlayer* CStrategicLevel::getMyPlayer() const
{
    return m_playersManager ? m_playersManager->getPlayer(getMyPlayerNum()) : nullptr;
}

int32_t CStrategicLevel::getBattleState() const
{
    return m_battleManager ? m_battleManager->state : 0;
}

void CStrategicLevel::setBattleState(int32_t state)
{
    if (m_battleManager) {
        m_battleManager->state = state;
    }
}

bool CStrategicLevel::setControlState(SLControlState* state, bool deferred)
{
    // When the given state is the pending one, the pending slot lets go of it so it does not end
    // up owned twice.
    if (state != nullptr && state == m_pendingControlState.get()) {
        m_pendingControlState.release();
    }
    std::unique_ptr<SLControlState> given(state);
    if (deferred) {
        // A deferred state replaces the pending one, and the previous pending state is deleted.
        m_pendingControlState = std::move(given);
        return true;
    }
    if (m_pendingControlState && m_pendingControlState.get() != given.get()) {
        // On an immediate call, a different pending state takes precedence, and the given one is
        // deleted.
        given = std::move(m_pendingControlState);
    }
    if (!given) {
        // With no given and no pending state, the current state stays and the result is false.
        return false;
    }
    m_controlState = std::move(given);
    // activate may return a follow-up state, which replaces and deletes the one just activated.
    if (SLControlState* next = m_controlState->activate()) {
        m_controlState.reset(next);
    }
    return true;
}

void CStrategicLevel::addRandomTacticMap(const std::string& mapName)
{
    // Duplicate names are ignored, found by a linear search.
    if (std::find(tacticMapNames.begin(), tacticMapNames.end(), mapName) == tacticMapNames.end()) {
        tacticMapNames.push_back(mapName);
    }
}

void CStrategicLevel::confirmSeaMovement()
{
    SLStandInCalls::record("sl_confirm_sea_movement");
}

void showOverlayByName(const std::string& name, bool show)
{
    CTorvane* app = CTorvane::getInstance();
    if (app == nullptr) {
        return;
    }
    if (show) {
        app->show_overlay(name, false);
    } else {
        app->hide_overlay(name);
    }
}

void showScreenMessageById(const std::string& text)
{
    // Empty text adds no message.
    if (!text.empty()) {
        addApplicationMessage(stringToWide(text));
    }
}
