// CTacticLevel: the battle level, one at a time. So far it owns its scene and
// answers the application's calls; the map, units, AI and victory watch come
// with the tactical level's own work, and until then no map loads.
#pragma once

#include "app/BaseLevel.h"
#include "foundation/Singleton.h"
#include "tactical/units/TLBaseUnit.h"

#include <memory>

class CTacticSceneManager;
struct TacticalDebugFacts;

class CTacticLevel : public TacticLevelBase, public QCC::Singleton<CTacticLevel> {
public:
    explicit CTacticLevel(const std::string& levelMapName);
    ~CTacticLevel() override;

    void oneCadrUpdate(float) override { }
    void guiUpdate(float) override { }
    // One simulation step of the battle: so far its particle effects.
    void update(float timeStep) override;
    void onMouseEvent(gui_elements::MouseEvent*) override { }
    void onKeyEvent(gui_elements::KeyEvent*) override { }
    void setPause(bool on) override { m_paused = on; }
    void setGameSpeed(int32_t speed) override { m_gameSpeed = speed; }
    int32_t getMyPlayerNum() const override { return m_myPlayer; }
    void setMyPlayerNum(int32_t player) override { m_myPlayer = player; }

    // False: no map loader exists yet (logged).
    bool loadLevel(uint32_t flags) override;
    void endLoading() override { }
    void activate(const std::string&) override { }
    void deactivate() override { }
    void writeBattleResult() override { }
    void onLostDevice() override;
    void onResetDevice(IDirect3DDevice9* device) override;
    CSceneManager* getSceneManager() const override;

    // The debug text's counters the battle has so far: the live particles
    // of its last step and the nodes of its scene graph.
    void fillDebugFacts(TacticalDebugFacts& facts) const;

    // The current player's selected units.
    TLUnitSelection& getSelection() { return m_selection; }
    void clearPlayerSelection() { m_selection.clear(); }

private:
    std::unique_ptr<CTacticSceneManager> m_scene;
    TLUnitSelection m_selection;
    bool m_paused = false;
    int32_t m_gameSpeed = 1;
    int32_t m_myPlayer = 0;
    int32_t m_particleCount = 0;
};
