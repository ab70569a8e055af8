// SLCityBuildings: the buildings raised in one city, in order of completion
// (a building completed twice is listed twice), with the questions the
// construction, the panels and the computer player ask of the building
// table "StrategicCityBuildings": built, under construction, queued,
// affordable, allowed, building time. Completion and removal run the
// building's bonus scripts and tell the player. Owned by its city.
#pragma once

#include "foundation/attr/Attribute.h"

#include <string>
#include <vector>

class SLCity;

class SLCityBuildings {
public:
    explicit SLCityBuildings(SLCity* city);

    Attr::AttributeHandle getBuildingNode(const std::string& id) const;
    bool isBuilt(const std::string& id) const;
    bool isBuilding(const std::string& id) const;
    void getBuildingsUnderConstruction(std::vector<std::string>& out) const;
    bool isQueuedByNation(const std::string& id) const;
    // The outputs stay untouched for an unknown building.
    void getCost(const std::string& id, float& industry, float& science) const;
    bool canAfford(const std::string& id) const;
    void getRequirements(const std::string& id, std::vector<std::string>& out) const;
    bool areRequirementsBuilt(const std::string& id) const;
    bool isBuildingDisabled(const std::string& id) const;
    bool isEverythingBuilt() const;
    // Whole days; 0 for an unknown building.
    int32_t getBuildTime(const std::string& id) const;
    void completeBuilding(const std::string& id, bool notify);
    void removeBuilding(const std::string& id);
    // The script text of the key ("Bonus", "OnRemoveBonus") with "%city%"
    // and the building's "Params" put in; empty when there is none.
    std::string getBuildingScript(const std::string& id, const std::string& key) const;

    const std::vector<std::string>& getBuilt() const { return built; }
    void store(const Attr::AttributeHandle& cityNode) const;
    bool restore(const Attr::AttributeHandle& cityNode);

    float getBuildTimeCoef() const { return buildTimeCoef; }

private:
    void runBuildingScript(const std::string& id, const std::string& key);
    void callProfessionLevelHook(const std::string& id, const char* hook);
    void announce(const std::string& id);

    SLCity* city;
    std::vector<std::string> built;
    Attr::AttributeHandle table;
    float buildTimeCoef = 1.0f;
};
