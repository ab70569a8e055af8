// BaseLevel: what the application asks of every level (the strategic level,
// a tactical level, the editor), plus the few operations it needs of the
// strategic and tactical levels in particular.
//
// The levels live above the application; they derive from these classes and
// are made and deleted through the application hooks (AppHooks.h). Main
// thread only.
#pragma once

#include "foundation/math/Vector3.h"
#include "platform/CodePage.h"

#include <cstdint>
#include <string>
#include <vector>

class CGameCamera;
class CSceneManager;
struct IDirect3DDevice9;

namespace gui_elements {
struct MouseEvent;
struct KeyEvent;
} // namespace gui_elements

// The level types of the application.
enum CURRENT_LEVEL_TYPE : int32_t {
    LEVEL_NONE = 0, // main menu or nothing
    LEVEL_STRATEGIC = 1,
    LEVEL_TACTICAL = 2,
    LEVEL_EDITOR = 3,
};

class BaseLevel {
public:
    virtual ~BaseLevel() = default;
    // Once per tick, in this order.
    virtual void oneCadrUpdate(float timeStep) = 0;
    virtual void guiUpdate(float timeStep) = 0;
    // Once per simulation step.
    virtual void update(float timeStep) = 0;
    // The event is freed when the call returns; a level never keeps it.
    virtual void onMouseEvent(gui_elements::MouseEvent* event) = 0;
    virtual void onKeyEvent(gui_elements::KeyEvent* event) = 0;
    virtual void setPause(bool on) = 0;
    virtual void setGameSpeed(int32_t speed) = 0;
    virtual int32_t getMyPlayerNum() const = 0;
    virtual void setMyPlayerNum(int32_t player) = 0;
    // The rectangle of a drag selection in progress, drawn by the scene's
    // layer 18; nothing by default.
    virtual void drawSelectionFrame(CSceneManager*, CGameCamera*) { }

    // While either is set the key and mouse handlers ignore every event.
    bool fadeOut = false;
    bool fadeIn = false;
};

// The strategic level as the main loop and the level switch use it.
class StrategicLevelBase : public BaseLevel {
public:
    // A new game, a save or the return from a battle, by the module name and
    // the inter-module data.
    virtual void activate(const WString& moduleName) = 0;
    virtual void deactivate() = 0;
    virtual void showFigures() = 0;
    virtual void refreshFigures() = 0;
    // The strategic map is ready to hand a requested battle over.
    virtual bool isBattleReady() const = 0;
    // The battle manager's state: 0 idle, 1 requested, 2 running, 3 over,
    // 4 result applied, 5 as the battle hand-over defines it.
    virtual int32_t getBattleState() const = 0;
    virtual void setBattleState(int32_t state) = 0;
    virtual void writeBattleInterModuleData() = 0;
    virtual std::string chooseBattleMap() = 0;
    virtual void readBattleResults() = 0;
    // The battle manager's step from state 4 back to 0.
    virtual void afterBattle() = 0;
    // Lays the left panel out for a new back-buffer size (when it has one).
    virtual void layoutLeftPanel() = 0;

    // The tactical maps of the campaign, which a battle falls back on when
    // its own map does not load; the level switch removes names that fail.
    std::vector<std::string> tacticMapNames;
};

// A tactical level (a battle, a single mission, the map behind the main
// menu) or the editor, as the application uses it.
class TacticLevelBase : public BaseLevel {
public:
    static constexpr int32_t kStateGameOver = 4;

    // Loads the map named by mapName; false when it cannot be loaded.
    virtual bool loadLevel(uint32_t flags) = 0;
    virtual void endLoading() = 0;
    virtual void activate(const std::string& stageKey) = 0;
    virtual void deactivate() = 0;
    virtual void writeBattleResult() = 0;
    virtual void onLostDevice() = 0;
    virtual void onResetDevice(IDirect3DDevice9* device) = 0;
    virtual CSceneManager* getSceneManager() const = 0;
    virtual bool isEditor() const { return false; }
    // The ground point under the mouse cursor (the origin until the level
    // can pick the map).
    virtual Vector3 getMouseMapPoint() const { return Vector3(); }
    // Forgets the unit the "attack" cursor was chosen for (a cursor switch).
    virtual void clearAttackCursorUnit() { }
    // Makes an empty map of size x size cells called `name`, when no map
    // could be loaded (the land texture set is loaded first).
    virtual void makeEmptyMap(const std::string& name, int32_t size)
    {
        mapName = name;
        emptyMapSize = size;
    }
    // Whether a map was loaded or made.
    virtual bool hasMap() const { return emptyMapSize > 0; }
    // The battle's sides and forces from the application's inter-module data.
    virtual void takeBattleData() { }
    virtual void refreshMiniMap() { }
    // Clears the local player's selection of units.
    virtual void clearSelection() { }
    virtual void setAIDisabled(bool disabled) { aiDisabled = disabled; }

    int32_t state = 0;
    std::string mapName;
    // The cells of a side of the empty map made in place of a missing one (0: none).
    int32_t emptyMapSize = 0;
    bool aiDisabled = false;
};
