// A strategic level that does nothing: the application's tests derive from
// it and override only what they watch.
#pragma once

#include "app/BaseLevel.h"

#include <string>

namespace testing_support {

// The same empty strategic level as IdleLevel<StrategicLevelBase>, with the shared members written
// out in the struct itself.
struct IdleStrategicLevel : StrategicLevelBase {
    void oneCadrUpdate(float) override { }
    void guiUpdate(float) override { }
    void update(float) override { }
    void onMouseEvent(gui_elements::MouseEvent*) override { }
    void onKeyEvent(gui_elements::KeyEvent*) override { }
    void setPause(bool) override { }
    void setGameSpeed(int32_t) override { }
    // Always player 0; setting the number keeps nothing.
    int32_t getMyPlayerNum() const override { return 0; }
    void setMyPlayerNum(int32_t) override { }
    void activate(const WString&) override { }
    void deactivate() override { }
    void showFigures() override { }
    void refreshFigures() override { }
    // Never ready for a battle, and the battle state always reads 0 whatever setBattleState is
    // given.
    bool isBattleReady() const override { return false; }
    int32_t getBattleState() const override { return 0; }
    void setBattleState(int32_t) override { }
    void writeBattleInterModuleData() override { }
    // The map chosen for a battle is always the empty name.
    std::string chooseBattleMap() override { return std::string(); }
    void readBattleResults() override { }
    void afterBattle() override { }
    void layoutLeftPanel() override { }
};

} // namespace testing_support
