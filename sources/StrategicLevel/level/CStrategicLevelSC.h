// CStrategicLevelSC: the strategic level as scripts see it, the global "SL".
// Its methods so far: the level's random values, the random tactic maps,
// the game date and the main bar's refresh.
#pragma once

#include "StrategicLevel/level/CStrategicLevel.h"
#include "foundation/script/ScriptClass.h"

#include <memory>
#include <string>

class SLScienceSC;

class CStrategicLevelSC : public ScriptMgr::ScriptClass<CStrategicLevel> {
public:
    CStrategicLevelSC();
    ~CStrategicLevelSC() override;

private:
    // Every method answers nil, 0 or nothing for a table that is no live level.
    double getRangeRandom(LuaPlus::LuaObject self, double a, double b);
    int getRangeRandomInt(LuaPlus::LuaObject self, double a, double b);
    void addRandomTacticMap(LuaPlus::LuaObject self, const std::string& mapName);
    // New tables {Year =, Month =, Day =}.
    LuaPlus::LuaObject getDate(LuaPlus::LuaObject self);
    LuaPlus::LuaObject getDateWithDaysAdded(LuaPlus::LuaObject self, int days);
    // "%d.%d.%d" of day, month and year.
    std::string getDateAsString(LuaPlus::LuaObject self);
    void updateMainBar(LuaPlus::LuaObject self);
    void guiUpdate(LuaPlus::LuaObject self);
    // The game date becomes that day at 00:00:00.000, day of week 0.
    void setDate(LuaPlus::LuaObject self, int year, int month, int day);
    // The human player's id (nothing without a players manager).
    void setMyPlayerNum(LuaPlus::LuaObject self, int player);
    // The quick save read back (after the player said yes).
    void quickLoad(LuaPlus::LuaObject self);

    std::unique_ptr<SLScienceSC> m_scienceClass;
};
