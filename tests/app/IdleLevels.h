// A strategic level and a battle that do nothing: the application's tests
// derive from them and override only what they watch.
#pragma once

#include "app/BaseLevel.h"

#include <string>

namespace testing_support {

// What every level answers, idle.
template <class Level> struct IdleLevel : Level {
    // IdleLevel derives from the level base it is given and makes the members both bases share do
    // nothing, so each idle level below adds only what its own base asks for.
    void oneCadrUpdate(float) override { }
    void guiUpdate(float) override { }
    void update(float) override { }
    void onMouseEvent(gui_elements::MouseEvent*) override { }
    void onKeyEvent(gui_elements::KeyEvent*) override { }
    void setPause(bool) override { }
    void setGameSpeed(int32_t) override { }
    // Player number 0 for any call; setMyPlayerNum does not change it.
    int32_t getMyPlayerNum() const override { return 0; }
    void setMyPlayerNum(int32_t) override { }
    void deactivate() override { }
};

// A battle is never ready, its state always reads 0 and setting it changes nothing;
// chooseBattleMap gives an empty name.
struct IdleStrategicLevel : IdleLevel<StrategicLevelBase> {
    void activate(const WString&) override { }
    void showFigures() override { }
    void refreshFigures() override { }
    bool isBattleReady() const override { return false; }
    int32_t getBattleState() const override { return 0; }
    void setBattleState(int32_t) override { }
    void writeBattleInterModuleData() override { }
    std::string chooseBattleMap() override { return std::string(); }
    void readBattleResults() override { }
    void afterBattle() override { }
    void layoutLeftPanel() override { }
};

struct IdleTacticLevel : IdleLevel<TacticLevelBase> {
    // Any level id loads successfully and the scene manager is null, so code under test that asks
    // for one gets none.
    bool loadLevel(uint32_t) override { return true; }
    void endLoading() override { }
    void activate(const std::string&) override { }
    void writeBattleResult() override { }
    void onLostDevice() override { }
    void onResetDevice(IDirect3DDevice9*) override { }
    CSceneManager* getSceneManager() const override { return nullptr; }
};

} // namespace testing_support
