// CStrategicPlayerSC: a nation as scripts see it. Its methods so far: the
// budget ("get_resources", "add_resources", "get_industry", "get_education",
// "add_industry_ex", "add_education_ex"), the factors ("add_factor",
// "get_factor"), the nation timers ("add_timer", "remove_timer",
// "has_timer"), "in_war", "make_dead" and the bonuses on every city of the
// nation ("add_industry_bonus" and the like). Made by the players manager.
#pragma once

#include "StrategicLevel/actors/SLPlayer.h"
#include "foundation/script/ScriptClass.h"

#include <string>

class CCityFactors;

class CStrategicPlayerSC : public ScriptMgr::ScriptClass<SLPlayer> {
public:
    CStrategicPlayerSC();

private:
    // Every method answers nil, 0, false or nothing for a table that is no live nation.
    LuaPlus::LuaObject getResources(LuaPlus::LuaObject self);
    bool addResources(LuaPlus::LuaObject self, LuaPlus::LuaObject table);
    // The total of an item ("All", "Science", ... "Fort") as the nation sees it.
    double getIndustry(LuaPlus::LuaObject self, std::string item);
    double getEducation(LuaPlus::LuaObject self, std::string item);
    bool addIndustryEx(LuaPlus::LuaObject self, double amount, std::string item);
    bool addEducationEx(LuaPlus::LuaObject self, double amount, std::string item);
    void addFactor(LuaPlus::LuaObject self, std::string name, double value);
    double getFactor(LuaPlus::LuaObject self, std::string name);
    // (name, days, function name, parameter table); false when a timer of
    // the name runs.
    bool addTimer(LuaPlus::LuaObject self, std::string name, int duration, std::string function,
        LuaPlus::LuaObject params);
    bool removeTimer(LuaPlus::LuaObject self, std::string name);
    bool hasTimer(LuaPlus::LuaObject self, std::string name);
    bool inWar(LuaPlus::LuaObject self);
    // Add to a bonus field of every city of the nation.
    void addIndustryBonus(LuaPlus::LuaObject self, double value);
    void addEducationBonus(LuaPlus::LuaObject self, double value);
    void addLifeQualityBonus(LuaPlus::LuaObject self, double value);
    void addProductionSpeed(LuaPlus::LuaObject self, double value);
    void addEpidemicBonus(LuaPlus::LuaObject self, double value);
    void addToCities(const LuaPlus::LuaObject& self, float CCityFactors::*field, double value);
    void makeDead(LuaPlus::LuaObject self);
    // The science's table (nil without one or without its script class).
    LuaPlus::LuaObject getScience(LuaPlus::LuaObject self);
    // The nation's id; -1 for no nation.
    int getId(LuaPlus::LuaObject self);
    // Hired by the nation (at the origin) when the person may be hired.
    void addPerson(LuaPlus::LuaObject self, LuaPlus::LuaObject person);
};
