// CTacticLevel: the battle level, one at a time. So far it owns its scene and
// answers the application's calls; the map, units, AI and victory watch come
// with the tactical level's own work, and until then no map loads.
#pragma once

#include "app/BaseLevel.h"
#include "foundation/Singleton.h"
#include "tactical/units/TLBaseUnit.h"
#include "world/CPathFindMap.h"

#include <memory>

class CLandscape;
class CTacticMap;
class CTacticSceneManager;
struct TacticalDebugFacts;
class TiXmlElement;

class CTacticLevel : public TacticLevelBase, public QCC::Singleton<CTacticLevel> {
public:
    explicit CTacticLevel(const std::string& levelMapName);
    ~CTacticLevel() override;

    void oneCadrUpdate(float) override { }
    void guiUpdate(float) override { }
    // One simulation step of the battle: so far its particle effects and the terrain.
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
    // The terrain's values of the map description under `description`: the
    // element "Water" (the water's shader values, the selected reflection as
    // "CubemapId", the terrain's underwater alpha cap as "Transparency" and
    // water floor as "DeepTransparency") and "MaterialDiffuse_Landscape".
    // Nothing without a terrain.
    static void writeMapDescription(TiXmlElement* description);
    // Puts the values back, selects the reflection and rebuilds the patches;
    // missing values keep the terrain's own.
    static void readMapDescription(const TiXmlElement* description);

    CLandscape* getLandscape() const { return m_landscape.get(); }
    // The battle's map: trees, terrain building and their light.
    CTacticMap* getMap() const { return m_map.get(); }
    // The units' passability grid of the battle; empty until a map fills it.
    AI::Path::CPathFindMap& getPathMap() { return m_pathMap; }

    // The current player's selected units.
    TLUnitSelection& getSelection() { return m_selection; }
    void clearPlayerSelection() { m_selection.clear(); }

private:
    std::unique_ptr<CTacticSceneManager> m_scene;
    std::unique_ptr<CLandscape> m_landscape;
    std::unique_ptr<CTacticMap> m_map;
    AI::Path::CPathFindMap m_pathMap;
    TLUnitSelection m_selection;
    bool m_paused = false;
    int32_t m_gameSpeed = 1;
    int32_t m_myPlayer = 0;
    int32_t m_particleCount = 0;
};
