// CStrategicLevel: the strategic game, one at a time. It owns the strategic
// managers and the game clock: every simulation step moves the game date on
// by round(1 / step) x 6000 ms, and a new day of the month runs the daily
// chain of the managers in its fixed order. Pause and speed are the
// application's; the level only shows them on the main bar.
//
// A game is made by newGame (managers, map, the scripts "slinit.lua" and
// "sl_main.lua", route graph) and started by start on every switch to the
// level; a save is read over a freshly made game (CStrategicLevelSave.cpp).
// The per-step chain requires every manager. Several managers and the
// battle manager are still stand-ins that note the calls made to them
// (SLStandInCalls). Main thread only.
#pragma once

#include "StrategicLevel/game/SLBattles.h"
#include "StrategicLevel/game/SLGame.h"
#include "app/BaseLevel.h"
#include "foundation/SharedPtr.h"
#include "foundation/Singleton.h"
#include "foundation/attr/Attribute.h"
#include "foundation/script/ScriptClass.h"
#include "platform/SystemTime.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Attr {
class AbstractAttribute;
}

class CRelationsManager;
class CSLMainBar;
class CSceneManager;
class CTorvane;
class SLCamera;
class SLHintManager;
class WeatherManager;
class TreesRenderObject;
class CStrategicLevelSC;
class CStrategicMap;
class SLBonusEventsManager;
class SLCityManager;
class SLFastPathFinder;
class SLControlState;
class SLEventManager;
class SLMessageManager;
class SLFishManager;
class SLFishInfoPanelManager;
class SLPersonManager;
class SLPlayer;
class SLPlayersManager;
class SLQuestManager;
class SLStrategicWindows;
class CGameCamera;
class SLWorldPolicy;

namespace ScriptMgr {
class ScriptFunctionSet;
}

class CStrategicLevel : public StrategicLevelBase,
                        public SLGame,
                        private SLGameScreens,
                        public QCC::Singleton<CStrategicLevel>,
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
    // Quick save (F5) and quick load after a question (F9).
    void onKeyEvent(gui_elements::KeyEvent* event) override;
    void setPause(bool on) override;
    void setGameSpeed(int32_t speed) override;
    // The players manager's human player; -1 without a players manager.
    int32_t getMyPlayerNum() const override;
    void setMyPlayerNum(int32_t player) override;

    // A new game when there is none yet, then start with the save of that
    // name (empty: none).
    void activate(const WString& name) override;
    // Leaving for a battle: the scenery goes, the game stays.
    void deactivate() override { releaseScenery(); }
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

    // --- Life cycle (CStrategicLevelStart.cpp) ---
    static constexpr const char* kTreesFile = "Data\\Objects\\Trees\\sl_trees.tre";

    // Builds a new game in its order, the nations from the application's
    // game parameters or from the given tree (tests); true.
    bool newGame();
    bool newGame(const Attr::AttributeHandle& gameParams);
    // Panels, the save to load, fade-in, scene, music, weather, camera
    // settings kept over a battle, octree and trees.
    void start();
    void activateScene();
    // Drops weather, trees and fog from the strategic scene.
    void releaseScenery();
    void startBattleFadeOut();
    // The camera into "SLCameraSettings", restored by the next start.
    void saveCameraSettings();
    // The strategic trees file read into the container; false (logged, no
    // tree added) when it is missing or damaged.
    bool loadTrees(const std::string& fileName);
    // The container's trees written to the file through a temporary file.
    bool saveTrees(const std::string& fileName) const;
    // Every strategic tree scaled by the ratio of the new scale to the old.
    void rescaleTrees(float scale);
    // The strategic scene's camera when it is the strategic camera.
    static SLCamera* getCamera();

    // --- Save (CStrategicLevelSave.cpp) ---
    // Writes "StrategLevelModule" under the root; true.
    bool store(const Attr::AttributeHandle& root);
    // False for a null root or one without "StrategLevelModule".
    bool restore(const Attr::AttributeHandle& root);
    void bindAttributes(bool load, const Attr::AttributeHandle& module);
    // The game into the slot of the current profile ("" is "Quick save");
    // false when it could not be written.
    bool saveToSlot(const WString& slotName);
    // F5: the quick save, and a line in the message log that it was saved
    // or why not (a box waiting for an answer, the tutorial, a failed write).
    void quickSave();
    // False, the running game kept, when the profile knows no file for the
    // slot, the file does not load or holds no module.
    bool loadFromSlot(const WString& slotName);
    void quickLoad();
    void writeSaveDescription(const Attr::AttributeHandle& node) const;
    // The nation's name and the date of a save's description node.
    static WString getSaveDescription(const Attr::AttributeHandle& node);
    void clearForLoad();
    void ensurePlayersManager();

    // --- Main bar, hints, sounds and the end of the game (CStrategicLevelHud.cpp) ---
    void UpdateMainBar();
    void updateGameObjectsHints();
    void updateSnds();
    // The selected city's sound: quiet under a modal box, else on.
    void updateCitySelectionSound(bool modal);
    // Once per step; true.
    bool checkEndGame(bool newDay);
    // Freezes the map, asks for the main menu and plays the outro video.
    void exitWithVictory();
    SLHintManager* getHintManager() const { return m_hintManager.get(); }
    SLFishInfoPanelManager* getInfoPanels() const { return m_infoPanels.get(); }

    // --- The game's managers and windows ---
    // Makes every manager of a game, deleting those of a game before; the
    // nations come from the application's game parameters, or from the
    // given tree (headless runs and tests).
    void createManagers();
    void createManagers(const SharedPtr<Attr::AbstractAttribute>& gameParams);
    void deleteManagers();
    // The map's part of a new game: the map itself and the camera's reset
    // view. False when the map is refused.
    bool loadMap();
    // The sea routes, then the route graph over the cities (once).
    void buildRoutes();
    // The main bar, then the other strategic windows (SLStrategicWindows).
    void createWindows();
    void deleteWindows();
    // Null before the first createWindows.
    SLStrategicWindows* getWindows() const { return m_windows.get(); }

    // --- Map input, object panels and the rectangle selection
    // (CStrategicLevelInput.cpp) ---
    // The middle panel shows no page and the right panel is emptied.
    void resetObjectPanels() override;
    // On a left press over open map in the "Common" or "PersonSelected"
    // state: the rectangle starts at the map point under the mouse.
    void beginRectSelection();
    // On every move (finish false) and at the end: from 20 map units on the
    // selection follows what the rectangle holds.
    void updateRectSelection(gui_elements::MouseEvent* event, bool finish);
    void endRectSelection(gui_elements::MouseEvent* event);
    // True when the rectangle was drawn.
    bool drawRectSelection();
    void drawSelectionFrame(CSceneManager* scene, CGameCamera* camera) override;
    // The next living player becomes the human player; its index.
    int32_t switchToNextPlayer();
    // Empty without a human player.
    std::string getMyNationName() const;

    // --- What the model asks of the screens ---
    void updateMainBar() override { UpdateMainBar(); }
    void showBalanceAlert(bool alert) override;
    void dropPersonSelection(const SLPerson* person) override;
    void leaveTargetSelection() override;
    void selectSkillTarget(const SLSkillTargetRequest& request) override;
    void openCaptivesPanel(SLPlayer* captor) override;
    void removeFortificationPanel(int32_t cityIndex) override;
    void openArmySwap(SLArmy* other, const WString& otherName, SLPerson* actor) override;

    // --- Helpers of the other strategic subsystems ---
    // Takes ownership of the state. Deferred: it waits, replacing (and
    // deleting) an earlier waiting one, until the next frame; true.
    // Immediate: a different waiting state wins over the given one, which is
    // deleted; false when no state results, else it becomes current.
    bool setControlState(SLControlState* state, bool deferred);
    SLControlState* getControlState() const { return m_controlState.get(); }
    SLControlState* getPendingControlState() const { return m_pendingControlState.get(); }
    // Appends the map name unless exactly that name is listed already.
    void addRandomTacticMap(const std::string& mapName);
    // The human player, or null.
    SLPlayer* getMyPlayer() const override;
    // The index 0 to 3 of a speed among "sl_StrategGameSpeeds".
    static int32_t speedIndexOf(int32_t speed);

    // --- State ---
    int32_t getSpeedIndex() const { return m_speedIndex; }
    int32_t getSavedGameSpeed() const { return m_savedGameSpeed; }
    uint32_t getFrameCounter() const { return m_frameCounter; }
    bool isFadedOut() const { return m_fadedOut; }
    void setFadedOut(bool on) { m_fadedOut = on; }
    bool isFogEnabled() const { return m_fogEnabled; }
    void setFogEnabled(bool on) { m_fogEnabled = on; }
    // The scale the strategic trees stand at.
    float getTreesScale() const { return m_treesScale; }
    uint32_t getFogColor() const { return m_fogColor; }
    float getFogDensity() const { return m_fogDensity; }

    CSLMainBar* getMainBar() const { return m_mainBar.get(); }
    SLPlayersManager* getPlayersManager() const { return m_playersManager.get(); }
    SLPersonManager* getPersonManager() const { return m_personManager.get(); }
    SLEventManager* getEventManager() const { return m_eventManager.get(); }
    SLMessageManager* getMessageManager() const { return m_messageManager.get(); }
    SLBattles* getBattleManager() const { return m_battleManager.get(); }
    CStrategicMap* getStrategicMap() const { return m_strategicMap.get(); }
    // The map's city manager, or null.
    SLCityManager* getCityManager() const;
    SLFastPathFinder* getFastPathFinder() const { return m_fastPathFinder.get(); }

    WString moduleName;
    bool rectangleSelection = false;
    // The map point under the mouse where the rectangle started.
    Vector3 rectangleStart;
    // The camera settings kept over a battle (null when none).
    Attr::AttributeHandle cameraSettings;
    bool battleReturn = false;
    WString saveToLoad;

private:
    bool runDailyChain();
    // The fade before a battle or after the start: one frame of it. False
    // while it goes on (the frame's other work waits).
    bool fadeFrame();
    void confirmSeaMovement();
    static CTorvane* app();
    void showStartingMessage();
    void startTrees(CSceneManager* scene);
    void hookTreeVariables();
    void unhookTreeVariables();
    // Reads a save file and checks its module; null (logged) when unusable.
    static Attr::AttributeHandle readSaveFile(const std::string& path);
    void restoreManagers(const Attr::AttributeHandle& module);

    std::unique_ptr<CRelationsManager> m_relationsManager;
    std::unique_ptr<SLPlayersManager> m_playersManager;
    std::unique_ptr<SLPersonManager> m_personManager;
    std::unique_ptr<SLEventManager> m_eventManager;
    std::unique_ptr<SLMessageManager> m_messageManager;
    std::unique_ptr<SLFishManager> m_fishManager;
    std::unique_ptr<SLBonusEventsManager> m_bonusEventsManager;
    std::unique_ptr<SLWorldPolicy> m_worldPolicy;
    bool m_fadedOut = false;
    std::unique_ptr<CStrategicMap> m_strategicMap;
    std::unique_ptr<SLBattles> m_battleManager;
    std::unique_ptr<SLFastPathFinder> m_fastPathFinder;
    std::unique_ptr<CSLMainBar> m_mainBar;
    std::unique_ptr<SLStrategicWindows> m_windows;
    std::unique_ptr<SLControlState> m_controlState;
    std::unique_ptr<SLControlState> m_pendingControlState;
    std::unique_ptr<CStrategicLevelSC> m_scriptClass;
    std::unique_ptr<ScriptMgr::ScriptFunctionSet> m_scriptFunctions;
    int32_t m_savedGameSpeed = -1;
    int32_t m_speedIndex = 0;
    bool m_fogEnabled = false;
    uint32_t m_fogColor = 0xFFFFFFFF;
    float m_fogDensity = 0.0f;
    uint32_t m_frameCounter = 0;
    bool m_autoSavePeriodWarned = false;
    // Set by newGame, cleared by the first step or a restore: a save may be
    // read over this game without building another.
    bool m_freshGame = false;
    std::unique_ptr<SLHintManager> m_hintManager;
    std::unique_ptr<SLFishInfoPanelManager> m_infoPanels;
    std::unique_ptr<WeatherManager> m_weatherManager;
    TreesRenderObject* m_treesRenderObject = nullptr;
    // The scale "d_SlTreesScale" the trees were last scaled by.
    float m_treesScale = 1.0f;
    bool m_ownsTreeManager = false;
    // The map point under the mouse the hint last picked, and from where.
    struct HintPick {
        bool valid = false;
        float x = 0.0f;
        float y = 0.0f;
        Vector3 eye;
        Vector3 look;
        Vector3 point;
        bool hit = false;
    } m_hintPick;
    // The end date has decided the game (once a session).
    bool m_endDateDecided = false;
    // The game parameters the game was built from.
    Attr::AttributeHandle m_gameParams;
    bool m_ownsTreeContainer = false;
};

// Turns the strategic camera to look at the map point.
void lookAtMapPoint(Vector3& point);

// The text of "IDS_NATION_" + the nation's name (beside the nations, in SLPlayer.cpp).
WString getNationNameW(const std::string& nation);
// Shows or hides the overlay of that name; nothing without an application.
void showOverlayByName(const std::string& name, bool show);
// The text, widened, as an on-screen message (white, at 30, 488, for 60
// frames); nothing for empty text.
void showScreenMessageById(const std::string& text);
