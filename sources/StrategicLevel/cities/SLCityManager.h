// SLCityManager and SLCity: the cities of the strategic map. A stand-in so
// far: it keeps cities by id text with their owner, position, population,
// buildings and weekly income, and notes the daily update the level's chain
// asks of it (SLStandInCalls); the city table, economy and epidemics come
// with the cities.
#pragma once

#include "foundation/Singleton.h"
#include "foundation/math/Vector3.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class SLCity {
public:
    SLCity(std::string id, int32_t playerId, const Vector3& pos);

    const std::string& getId() const { return m_id; }
    int32_t getPlayerId() const { return m_playerId; }
    const Vector3& getPos() const { return m_pos; }
    bool hasBuilding(const std::string& name) const;
    bool hasResidence() const { return hasBuilding("Residence"); }
    float getRealWeekIndustry() const { return weekIndustry; }
    float getRealWeekEducation() const { return weekEducation; }

    float population = 0.0f;
    float weekIndustry = 0.0f;
    float weekEducation = 0.0f;
    std::vector<std::string> buildings;
    // The owner does not build by itself (the human player's cities).
    bool IsAutoBuilding = true;

private:
    std::string m_id;
    int32_t m_playerId;
    Vector3 m_pos;
};

class SLCityManager : public QCC::Singleton<SLCityManager> {
public:
    SLCityManager() = default;
    // The daily update of every city, then the epidemics.
    void dailyUpdate();

    // A new city of the player; the player, when the players manager knows
    // it, lists it. Null when the id is taken.
    SLCity* addCity(const std::string& id, int32_t playerId, const Vector3& pos);
    // Null for an unknown id.
    SLCity* getCity(const std::string& id) const;
    const std::vector<std::unique_ptr<SLCity>>& getCities() const { return m_cities; }

private:
    std::vector<std::unique_ptr<SLCity>> m_cities;
};
