// SLScienceSC: a nation's science as scripts see it (the player's
// "get_science"): research sped up, slowed, finished, started and rolled
// back, technologies queried, science messages shown. Made and deleted by
// the level's script class; one at a time.
#pragma once

#include "StrategicLevel/construction/SLScience.h"
#include "foundation/Singleton.h"
#include "foundation/script/ScriptClass.h"
#include "platform/CodePage.h"

#include <string>

class SLScienceSC : public ScriptMgr::ScriptClass<SLScience>, public QCC::Singleton<SLScienceSC> {
public:
    SLScienceSC();

private:
    // Methods answer false, 0, an empty text or nothing for a table that is
    // no live science or a technology it does not have.
    bool addSpeedFactorForMostDevelopedTech(LuaPlus::LuaObject self, double factor, bool skipKey);
    LuaPlus::LuaObject addSpeedFactorForMostExpensiveTech(
        LuaPlus::LuaObject self, double factor, bool skipKey);
    void addSpeedFactor(LuaPlus::LuaObject self, double factor);
    double getCostFactor(LuaPlus::LuaObject self, std::string tech);
    void setCostFactor(LuaPlus::LuaObject self, std::string tech, double factor);
    void fastDevelop(LuaPlus::LuaObject self, std::string tech);
    // Developed here, not (yet) by that nation; any developed one for no nation.
    std::string getRandomDevelopedTech(LuaPlus::LuaObject self, int playerId);
    std::string getRandomDevelopingTech(LuaPlus::LuaObject self);
    void showMsg(LuaPlus::LuaObject self, std::string key, std::string tech);
    void setMsgEnabled(LuaPlus::LuaObject self, bool on);
    // Names under 0, 1, ... and "count".
    LuaPlus::LuaObject getResearchList(LuaPlus::LuaObject self, bool skipKey);
    int getResearchListSize(LuaPlus::LuaObject self);
    void updateScientistFactor(LuaPlus::LuaObject self);
    bool isDeveloped(LuaPlus::LuaObject self, std::string tech);
    bool isInDeveloping(LuaPlus::LuaObject self, std::string tech);
    bool isKeyTech(LuaPlus::LuaObject self, std::string tech);
    void addToResearch(LuaPlus::LuaObject self, std::string tech);
    // An empty name shares the percent among every technology in research.
    void rollbackResearch(LuaPlus::LuaObject self, std::string tech, int percent);
    std::string getMostDevelopedTech(LuaPlus::LuaObject self);
};
