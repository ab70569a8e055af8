// CStrategicLevel: the strategic game, one at a time. It owns the strategic
// managers and the game clock: every simulation step moves the game date on
// by round(1 / step) x 6000 ms, and a new day of the month runs the daily
// chain of the managers in its fixed order. Pause and speed are the
// application's; the level only shows them on the main bar.
//
// The managers of a game are made by createManagers (the part of a new game
// that builds them; the start-up scripts come with the new game itself) and
// the per-step chain requires all of them. Several managers, the main bar
// and the battle manager are still stand-ins that note the calls made to
// them (SLStandInCalls). Main thread only.
#pragma once

#include "app/BaseLevel.h"
#include "foundation/FlagObject.h"
#include "foundation/SharedPtr.h"
#include "foundation/Singleton.h"
#include "foundation/script/ScriptClass.h"
#include "platform/SystemTime.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Attr {
class AbstractAttribute;
}

class CBattleManager;
class CRelationsManager;
class CSLMainBar;
class CStrategicLevelSC;
class CStrategicMap;
class SLBonusEventsManager;
class SLCityManager;
class SLFastPathFinder;
class SLControlState;
class SLEventManager;
class SLFishManager;
class SLPersonManager;
class SLPlayer;
class SLPlayersManager;
class SLQuestManager;
class SLWorldPolicy;

namespace ScriptMgr {
class ScriptFunctionSet;
}

// Bits of the level's flag byte (saved as "Flags").
enum : uint8_t {
    SL_SHOW_ALL_RADII = 0x1, // radius circles of all the human player's persons and city armies
    SL_WAR_VIDEO_1 = 0x2, // the first war-start video is still to be played
    SL_WAR_VIDEO_2 = 0x4, // the second war-start video is still to be played
    SL_LANDING_VIDEO = 0x8, // the landing video is still to be played
};

class CStrategicLevel : public StrategicLevelBase,
                        public QCC::Singleton<CStrategicLevel>,
                        public QCC::FlagObject<uint8_t>,
                        public ScriptMgr::ScriptBound {
public:
    // Hands the level to Lua as "SL" when the script manager exists.
    CStrategicLevel();
    ~CStrategicLevel() override;

    // --- What the application calls ---
    void oneCadrUpdate(float frameTime) override;
    void guiUpdate(float frameTime) override;
    // One simulation step of stepSeconds (see the file's top).
    void update(float stepSeconds) override;
    // Presses and releases on the map go to the current control state.
    void onMouseEvent(gui_elements::MouseEvent* event) override;
    void onKeyEvent(gui_elements::KeyEvent*) override { }
    void setPause(bool on) override;
    void setGameSpeed(int32_t speed) override;
    // The players manager's human player; -1 without a players manager.
    int32_t getMyPlayerNum() const override;
    void setMyPlayerNum(int32_t player) override;

    // Makes the managers of a game when there are none yet.
    void activate(const WString& name) override;
    void deactivate() override { }
    void showFigures() override { }
    void refreshFigures() override { }
    bool isBattleReady() const override { return false; }
    // The battle manager's state; 0 without one.
    int32_t getBattleState() const override;
    // Nothing without a battle manager.
    void setBattleState(int32_t state) override;
    void writeBattleInterModuleData() override { }
    std::string chooseBattleMap() override { return std::string(); }
    void readBattleResults() override { }
    void afterBattle() override { setBattleState(0); }
    void layoutLeftPanel() override { }

    // --- The game's managers and windows ---
    // Makes every manager of a game, deleting those of a game before; the
    // nations come from the application's game parameters, or from the
    // given tree (headless runs and tests).
    void createManagers();
    void createManagers(const SharedPtr<Attr::AbstractAttribute>& gameParams);
    void deleteManagers();
    // The map's part of a new game: the map itself, its sea routes, then the
    // route graph over the cities. False when the map is refused.
    bool loadMap();
    // The main bar (the other strategic windows come with the windows set-up).
    void createWindows();
    void deleteWindows();

    // --- Helpers of the other strategic subsystems ---
    // Takes ownership of the state. Deferred: it waits, replacing (and
    // deleting) an earlier waiting one, until the next frame; true.
    // Immediate: a different waiting state wins over the given one, which is
    // deleted; false when no state results, else it becomes current.
    bool setControlState(SLControlState* state, bool deferred);
    SLControlState* getControlState() const { return m_controlState.get(); }
    SLControlState* getPendingControlState() const { return m_pendingControlState.get(); }
    // a + r (b - a) with the level's float random r, drawn anew once per
    // game day (the new one serves the next call).
    float getRangeRandom(float a, float b);
    // Appends the map name unless exactly that name is listed already.
    void addRandomTacticMap(const std::string& mapName);
    // The human player, or null.
    SLPlayer* getMyPlayer() const;
    // The index 0 to 3 of a speed among "sl_StrategGameSpeeds".
    static int32_t speedIndexOf(int32_t speed);

    // Hooks of parts of the level still to come: saving into a slot (noted
    // in SLStandInCalls), the end-of-game check and the main bar's texts.
    void saveToSlot(const WString& slotName);
    void checkEndGame(bool newDay);
    void UpdateMainBar() { }

    // --- State ---
    SYSTEMTIME& getDate() { return m_date; }
    const SYSTEMTIME& getDate() const { return m_date; }
    void setDate(const SYSTEMTIME& date) { m_date = date; }
    int32_t getDayCounter() const { return m_dayCounter; }
    int32_t getWeekCounter() const { return m_weekCounter; }
    int32_t getLastDay() const { return m_lastDay; }
    // As a restore sets them.
    void setCounters(int32_t dayCounter, int32_t weekCounter, int32_t lastDay);
    int32_t getSpeedIndex() const { return m_speedIndex; }
    int32_t getSavedGameSpeed() const { return m_savedGameSpeed; }
    uint32_t getFrameCounter() const { return m_frameCounter; }
    float getFloatRandom() const { return m_floatRandom; }
    bool isFadedOut() const { return m_fadedOut; }
    void setFadedOut(bool on) { m_fadedOut = on; }
    bool isFogEnabled() const { return m_fogEnabled; }
    uint32_t getFogColor() const { return m_fogColor; }
    float getFogDensity() const { return m_fogDensity; }

    CSLMainBar* getMainBar() const { return m_mainBar.get(); }
    SLPlayersManager* getPlayersManager() const { return m_playersManager.get(); }
    SLPersonManager* getPersonManager() const { return m_personManager.get(); }
    SLQuestManager* getQuestManager() const { return m_questManager.get(); }
    SLEventManager* getEventManager() const { return m_eventManager.get(); }
    CBattleManager* getBattleManager() const { return m_battleManager.get(); }
    CStrategicMap* getStrategicMap() const { return m_strategicMap.get(); }
    // The map's city manager, or null.
    SLCityManager* getCityManager() const;
    SLFastPathFinder* getFastPathFinder() const { return m_fastPathFinder.get(); }

    WString moduleName;
    bool rectangleSelection = false;
    bool quickUnitProduction = false;
    bool restoring = false;
    bool battleReturn = false;
    WString saveToLoad;

private:
    bool runDailyChain();
    // The fade before a battle or after the start: one frame of it. False
    // while it goes on (the frame's other work waits).
    bool fadeFrame();
    void confirmSeaMovement();
    void exitWithMyPlayerVictory();

    std::unique_ptr<CRelationsManager> m_relationsManager;
    std::unique_ptr<SLPlayersManager> m_playersManager;
    std::unique_ptr<SLPersonManager> m_personManager;
    std::unique_ptr<SLEventManager> m_eventManager;
    std::unique_ptr<SLFishManager> m_fishManager;
    std::unique_ptr<SLQuestManager> m_questManager;
    std::unique_ptr<SLBonusEventsManager> m_bonusEventsManager;
    std::unique_ptr<SLWorldPolicy> m_worldPolicy;
    bool m_fadedOut = false;
    std::unique_ptr<CStrategicMap> m_strategicMap;
    std::unique_ptr<CBattleManager> m_battleManager;
    std::unique_ptr<SLFastPathFinder> m_fastPathFinder;
    SYSTEMTIME m_date;
    float m_floatRandom;
    int32_t m_floatRandomDay = 0;
    std::unique_ptr<CSLMainBar> m_mainBar;
    std::unique_ptr<SLControlState> m_controlState;
    std::unique_ptr<SLControlState> m_pendingControlState;
    std::unique_ptr<CStrategicLevelSC> m_scriptClass;
    std::unique_ptr<ScriptMgr::ScriptFunctionSet> m_scriptFunctions;
    int32_t m_savedGameSpeed = -1;
    int32_t m_speedIndex = 0;
    bool m_fogEnabled = false;
    uint32_t m_fogColor = 0xFFFFFFFF;
    float m_fogDensity = 0.0f;
    int32_t m_dayCounter = 0;
    int32_t m_weekCounter = 0;
    int32_t m_lastDay = 0;
    uint32_t m_frameCounter = 0;
    bool m_autoSavePeriodWarned = false;
};

// True when no console variable of that name exists or its value is true
// (the gameplay options: "OptionsGameplay_HistoricalEvents_Check" ...).
bool isOptionEnabled(const std::string& name);
// The text of "IDS_NATION_" + the nation's name (beside the nations, in SLPlayer.cpp).
WString getNationNameW(const std::string& nation);
// Shows or hides the overlay of that name; nothing without an application.
void showOverlayByName(const std::string& name, bool show);
// The text, widened, as an on-screen message (white, at 30, 488, for 60
// frames); nothing for empty text.
void showScreenMessageById(const std::string& text);
