// SLCityManager and SLCity: the cities of the strategic map. So far the
// city table and what the map and the nations ask of it: a city's id (its
// index in the list), name, zone id text, owner, map figure position,
// population, buildings and weekly income; the daily update is still noted
// in SLStandInCalls. The economy and epidemics come with the cities themselves.
//
// The table is the node "StrategicCitiesStartParams" of the game parameters,
// one child per city in the node's order (its "Nation" names the owner, its
// "ZoneId" the zone key), and the city figures of "StrategicCities.xml"
// ("City_" + name; the file's z is negated onto the map). Main thread only.
#pragma once

#include "StrategicLevel/actors/SLArmy.h"
#include "foundation/Singleton.h"
#include "foundation/attr/Attribute.h"
#include "foundation/math/Vector3.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class SLPlayer;

class SLCity {
public:
    SLCity(int32_t id, std::string name);

    int32_t getId() const { return m_id; }
    const std::string& getName() const { return m_name; }
    // "IDS_" + the zone name: the key of the zone's borders and history.
    const std::string& getZoneId() const { return zoneId; }
    int32_t getPlayerId() const { return m_playerId; }
    // The owner; null when the owner id is negative or outside the player list.
    SLPlayer* getPlayer() const;
    // The owner's nation name, as the table or the last owner change gave it.
    const std::string& getNation() const { return nation; }
    // A new owner (or -1): marks the political underlay out of date, asks
    // the borders for a highlight refresh and notes a capture in the zone's
    // history. Nothing when the owner stays.
    void setPlayer(int32_t playerId);
    // The position of the city's figure on the map.
    const Vector3& getFishPos() const { return fishPos; }
    const Vector3& getPos() const { return fishPos; }
    bool hasBuilding(const std::string& name) const;
    bool hasResidence() const { return hasBuilding("Residence"); }
    float getRealWeekIndustry() const { return weekIndustry; }
    float getRealWeekEducation() const { return weekEducation; }

    std::string zoneId;
    std::string nation;
    Vector3 fishPos;
    float population = 0.0f;
    float weekIndustry = 0.0f;
    float weekEducation = 0.0f;
    std::vector<std::string> buildings;
    // The garrison, made with the city; it follows the city's owner.
    SLArmy* getArmy() const { return army.get(); }
    SLArmyHandle army;
    float production_speed = 100.0f;
    // The owner does not build by itself (the human player's cities).
    bool IsAutoBuilding = true;

private:
    friend class SLCityManager;
    int32_t m_id;
    std::string m_name;
    int32_t m_playerId = -1;
};

class SLCityManager : public QCC::Singleton<SLCityManager> {
public:
    static constexpr const char* kCitiesFile = ".\\Data\\StrategicMap\\StrategicCities.xml";

    // No cities yet (tests and tools add their own).
    SLCityManager();
    // Reads the table from the game parameters and the figure file.
    SLCityManager(const Attr::AttributeHandle& gameParams, const std::string& citiesFile);
    ~SLCityManager() override;

    // The daily update of every city, then the epidemics.
    void dailyUpdate();

    // By name or zone id text; null when none.
    SLCity* getCity(const std::string& nameOrId) const;
    // Null for an index outside the list.
    SLCity* getCityByIndex(int32_t index) const;
    int32_t getCitiesCount() const { return static_cast<int32_t>(m_cities.size()); }
    const std::vector<std::unique_ptr<SLCity>>& getCities() const { return m_cities; }
    // Appends the ids of the player's cities (-1: every city); the count appended.
    int32_t getCitiesOfPlayer(std::vector<int32_t>& out, int32_t playerId) const;
    // A city added at the end of the list (tests and tools build small maps).
    // The owner is the first player of the nation; the owner lists the city.
    SLCity* addCity(const std::string& name, const std::string& zoneId, const std::string& nation,
        const Vector3& fishPos);
    // A city of that player at `pos`; null when the name is taken.
    SLCity* addCity(const std::string& name, int32_t playerId, const Vector3& pos);

private:
    void readTable(const Attr::AttributeHandle& gameParams, const std::string& citiesFile);

    std::vector<std::unique_ptr<SLCity>> m_cities;
};
