// SLCitySC: a city as scripts see it (agents, timers, flashing, flags, zone
// and border queries, "get_factors", "get_army"), and SCCityFactors: a city's factors
// as scripts see them (the getters and setters with their clamps,
// "set_defaults", "get_table"). A factors table stands for its city, so it
// dies with the city. Made by the city manager; main thread only.
#pragma once

#include "StrategicLevel/cities/SLCity.h"
#include "foundation/script/ScriptClass.h"

#include <string>

class SLCitySC : public ScriptMgr::ScriptClass<SLCity> {
public:
    SLCitySC();

private:
    // Every method answers nil, 0, false or nothing for a table that is no live city.
    void addAgent(LuaPlus::LuaObject self, int playerId);
    bool hasAgent(LuaPlus::LuaObject self, int playerId);
    // The construction: a building in production; a person (by the key of
    // the persons' table) queued for hiring.
    bool isBuilding(LuaPlus::LuaObject self, std::string building);
    void addPersonToQueue(LuaPlus::LuaObject self, std::string personKey);
    void removeAgent(LuaPlus::LuaObject self, int playerId);
    void removeAllAgents(LuaPlus::LuaObject self);
    // (name, nation id, days, function name, parameter table); false when a
    // timer of the name and nation runs.
    bool addTimer(LuaPlus::LuaObject self, std::string name, int playerId, int duration, std::string function,
        LuaPlus::LuaObject params);
    bool removeTimer(LuaPlus::LuaObject self, std::string name, int playerId);
    bool hasTimer(LuaPlus::LuaObject self, std::string name, int playerId);
    void setFlashing(LuaPlus::LuaObject self, bool on);
    void setInstantSquadProductionFlag(LuaPlus::LuaObject self, bool on);
    void setInstantBuildingProductionFlag(LuaPlus::LuaObject self, bool on);
    void setInfluencesImmunityFlag(LuaPlus::LuaObject self, bool on);
    bool getInfluencesImmunityFlag(LuaPlus::LuaObject self);
    LuaPlus::LuaObject getZoneNameW(LuaPlus::LuaObject self);
    bool hasBordersOn(LuaPlus::LuaObject self, int playerId);
    bool isSeaCity(LuaPlus::LuaObject self);
    double getRealLifeQuality(LuaPlus::LuaObject self);
    LuaPlus::LuaObject getFactors(LuaPlus::LuaObject self);
    void startRebellion(LuaPlus::LuaObject self, bool withArmy);
    void infect(LuaPlus::LuaObject self);
    void stopEpidemic(LuaPlus::LuaObject self);
    // The other city's table, or nil for none.
    bool migrateCapitalTo(LuaPlus::LuaObject self, LuaPlus::LuaObject capital);
    void setPlayerId(LuaPlus::LuaObject self, int playerId);
    // {x, y, z} of the fortification's figure; nil without one.
    LuaPlus::LuaObject getFortPos(LuaPlus::LuaObject self);
    // The owner; -1 for no city.
    int getPlayerId(LuaPlus::LuaObject self);
    // The figure's point; -111 in every part for no city.
    LuaPlus::LuaObject getPos(LuaPlus::LuaObject self);
    // The garrison's table; nil without a city.
    LuaPlus::LuaObject getArmy(LuaPlus::LuaObject self);
};

class SCCityFactors : public ScriptMgr::ScriptClass<SLCity> {
public:
    SCCityFactors();

private:
    void setDefaults(LuaPlus::LuaObject self);
    LuaPlus::LuaObject getTable(LuaPlus::LuaObject self);
    double getPopulation(LuaPlus::LuaObject self);
    void setPopulation(LuaPlus::LuaObject self, double value);
    double getDPopulation(LuaPlus::LuaObject self);
    void setDPopulation(LuaPlus::LuaObject self, double value);
    double getLifeQualityBonus(LuaPlus::LuaObject self);
    void setLifeQualityBonus(LuaPlus::LuaObject self, double value);
    double getIndustryBonus(LuaPlus::LuaObject self);
    void setIndustryBonus(LuaPlus::LuaObject self, double value);
    double getEducationBonus(LuaPlus::LuaObject self);
    void setEducationBonus(LuaPlus::LuaObject self, double value);
    double getProductionSpeed(LuaPlus::LuaObject self);
    void setProductionSpeed(LuaPlus::LuaObject self, double value);
    double getEpidemicBonus(LuaPlus::LuaObject self);
    void setEpidemicBonus(LuaPlus::LuaObject self, double value);
    double getMainPersonDefence(LuaPlus::LuaObject self);
    void setMainPersonDefence(LuaPlus::LuaObject self, double value);
    double getProductionDissent(LuaPlus::LuaObject self);
    void setProductionDissent(LuaPlus::LuaObject self, double value);
    double getHumanistAgitation(LuaPlus::LuaObject self);
    void setHumanistAgitation(LuaPlus::LuaObject self, double value);
    void setMinimalDissent(LuaPlus::LuaObject self, double value);

    CCityFactors* factors(const LuaPlus::LuaObject& self);
    double get(const LuaPlus::LuaObject& self, float CCityFactors::*field);
    void set(const LuaPlus::LuaObject& self, float CCityFactors::*field, double value);
};
