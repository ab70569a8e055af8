#include "StrategicLevel/cities/SLCityManager.h"

#include "StrategicLevel/actors/SLPlayersManager.h"
#include "StrategicLevel/core/SLStandInCalls.h"

#include <algorithm>

SLCity::SLCity(std::string id, int32_t playerId, const Vector3& pos)
    : m_id(std::move(id))
    , m_playerId(playerId)
    , m_pos(pos)
{
}

bool SLCity::hasBuilding(const std::string& name) const
{
    return std::find(buildings.begin(), buildings.end(), name) != buildings.end();
}

void SLCityManager::dailyUpdate()
{
    SLStandInCalls::record("SLCityManager::dailyUpdate");
}

SLCity* SLCityManager::addCity(const std::string& id, int32_t playerId, const Vector3& pos)
{
    if (getCity(id) != nullptr) {
        return nullptr;
    }
    m_cities.push_back(std::make_unique<SLCity>(id, playerId, pos));
    if (SLPlayersManager* players = SLPlayersManager::getInstance()) {
        if (SLPlayer* owner = players->getPlayer(playerId)) {
            owner->addCity(id);
        }
    }
    return m_cities.back().get();
}

SLCity* SLCityManager::getCity(const std::string& id) const
{
    for (const auto& city : m_cities) {
        if (city->getId() == id) {
            return city.get();
        }
    }
    return nullptr;
}
