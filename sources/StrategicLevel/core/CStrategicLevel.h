// CStrategicLevel: the strategic game, one at a time. So far it answers the
// application's calls and runs the script's step "sl_main" when a script
// defines it; the map, the calendar and the nations come with the strategic
// level's own work.
#pragma once

#include "app/BaseLevel.h"
#include "foundation/Singleton.h"

class CStrategicLevel : public StrategicLevelBase, public QCC::Singleton<CStrategicLevel> {
public:
    CStrategicLevel() = default;

    void oneCadrUpdate(float) override { }
    void guiUpdate(float) override { }
    // Runs the script global "sl_main" when it is a function.
    void update(float timeStep) override;
    void onMouseEvent(gui_elements::MouseEvent*) override { }
    void onKeyEvent(gui_elements::KeyEvent*) override { }
    void setPause(bool on) override { m_paused = on; }
    void setGameSpeed(int32_t speed) override { m_gameSpeed = speed; }
    int32_t getMyPlayerNum() const override { return m_myPlayer; }
    void setMyPlayerNum(int32_t player) override { m_myPlayer = player; }

    void activate(const WString& name) override { moduleName = name; }
    void deactivate() override { }
    void showFigures() override { }
    void refreshFigures() override { }
    bool isBattleReady() const override { return false; }
    int32_t getBattleState() const override { return m_battleState; }
    void setBattleState(int32_t state) override { m_battleState = state; }
    void writeBattleInterModuleData() override { }
    std::string chooseBattleMap() override { return std::string(); }
    void readBattleResults() override { }
    void afterBattle() override { m_battleState = 0; }
    void layoutLeftPanel() override { }

    WString moduleName;

private:
    bool m_paused = false;
    int32_t m_gameSpeed = 1;
    int32_t m_myPlayer = 0;
    int32_t m_battleState = 0;
};
