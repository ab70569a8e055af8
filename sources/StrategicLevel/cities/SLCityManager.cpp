#include "StrategicLevel/cities/SLCityManager.h"

#include "StrategicLevel/actors/SLPlayersManager.h"
#include "StrategicLevel/core/CStrategicLevel.h"
#include "StrategicLevel/core/CStrategicMap.h"
#include "StrategicLevel/core/SLStandInCalls.h"
#include "StrategicLevel/core/SLZoneBorders.h"
#include "StrategicLevel/core/SLZoneMap.h"
#include "foundation/attr/AttributeTree.h"
#include "foundation/log/Log.h"
#include "foundation/vfs/VFSManager.h"
#include "foundation/xml/XmlParse.h"
#include "foundation/xml/XmlValues.h"

#include <algorithm>
#include <map>

namespace {

// "City_" + name -> figure position of the figure file, its z negated.
std::map<std::string, Vector3> readCityFigures(const std::string& citiesFile)
{
    std::map<std::string, Vector3> figures;
    SharedPtr<VFS::File> file = VFS::openGameFile(citiesFile);
    if (!file) {
        logWarning("cities: \"%s\" is missing; the cities stand at the map's corner", citiesFile.c_str());
        return figures;
    }
    const uint32_t size = file->getSize();
    const uint8_t* bytes = file->getData(0, size);
    if (bytes != nullptr) {
        const std::string text(reinterpret_cast<const char*>(bytes), size);
        xmlVisitRootChildren(text.c_str(), text.size(), citiesFile,
            [&figures](const TiXmlElement& child, const std::string& name, int) {
                if (name != "Object" || xmlReadChildString(&child, "ObjectType", "") != "0") {
                    return;
                }
                Vector3 at = xmlReadChildVector3(&child, "Translate", Vector3());
                at.z = -at.z;
                figures[xmlReadChildString(&child, "Name", "")] = at;
            });
    }
    file->releaseData();
    return figures;
}

} // namespace

SLCity::SLCity(int32_t id, std::string name)
    : m_id(id)
    , m_name(std::move(name))
{
    army.create(this);
}

bool SLCity::hasBuilding(const std::string& name) const
{
    return std::find(buildings.begin(), buildings.end(), name) != buildings.end();
}

SLPlayer* SLCity::getPlayer() const
{
    const SLPlayersManager* players = SLPlayersManager::getInstance();
    return players != nullptr ? players->getPlayer(m_playerId) : nullptr;
}

void SLCity::setPlayer(int32_t playerId)
{
    if (playerId == m_playerId) {
        return;
    }
    const int32_t previous = m_playerId;
    m_playerId = playerId;
    army->setPlayer(playerId);
    if (const SLPlayer* owner = getPlayer()) {
        nation = owner->getNation();
    }
    if (CStrategicMap* map = CStrategicMap::getInstance()) {
        map->setFlag(SLMAP_POLITIC_CHANGED, true);
    }
    if (SLZoneBorders* borders = SLZoneBorders::getInstance()) {
        borders->highlightDirty = true;
    }
    if (SLZoneMap* zones = SLZoneMap::getInstance()) {
        SLZoneHistoryRecord record;
        if (const CStrategicLevel* level = CStrategicLevel::getInstance()) {
            record.date = level->getDate();
        }
        record.type = SLZoneHistoryRecord::Capture;
        record.winnerPlayerId = playerId;
        record.loserPlayerId = previous;
        zones->addZoneHistoryRecord(zoneId, record);
    }
}

SLCityManager::SLCityManager() = default;

SLCityManager::SLCityManager(const Attr::AttributeHandle& gameParams, const std::string& citiesFile)
{
    readTable(gameParams, citiesFile);
}

SLCityManager::~SLCityManager() = default;

void SLCityManager::readTable(const Attr::AttributeHandle& gameParams, const std::string& citiesFile)
{
    const Attr::AttributeHandle table = Attr::getChild(gameParams, "StrategicCitiesStartParams");
    if (!table) {
        logWarning("cities: the game parameters hold no \"StrategicCitiesStartParams\"");
        return;
    }
    const std::map<std::string, Vector3> figures = readCityFigures(citiesFile);
    for (auto it = Attr::childrenBegin(table); it != Attr::childrenEnd(table); ++it) {
        const Attr::AttributeHandle& row = it->second;
        const std::string& name = row->name;
        const auto figure = figures.find("City_" + name);
        if (figure == figures.end()) {
            logWarning("cities: \"%s\" has no figure in \"%s\"", name.c_str(), citiesFile.c_str());
        }
        addCity(name, Attr::getStringValue(Attr::findChild(row, "ZoneId"), ""),
            Attr::getStringValue(Attr::findChild(row, "Nation"), ""),
            figure != figures.end() ? figure->second : Vector3());
    }
}

SLCity* SLCityManager::addCity(
    const std::string& name, const std::string& zoneId, const std::string& nation, const Vector3& fishPos)
{
    auto city = std::make_unique<SLCity>(getCitiesCount(), name);
    city->zoneId = zoneId;
    city->nation = nation;
    city->fishPos = fishPos;
    if (const SLPlayersManager* players = SLPlayersManager::getInstance()) {
        city->m_playerId = players->getPlayerIdByNation(nation);
        city->army->setPlayer(city->m_playerId);
        if (SLPlayer* owner = players->getPlayer(city->m_playerId)) {
            owner->addCity(name);
        }
    }
    m_cities.push_back(std::move(city));
    return m_cities.back().get();
}

SLCity* SLCityManager::addCity(const std::string& name, int32_t playerId, const Vector3& pos)
{
    if (getCity(name) != nullptr) {
        return nullptr;
    }
    auto city = std::make_unique<SLCity>(getCitiesCount(), name);
    city->fishPos = pos;
    city->m_playerId = playerId;
    city->army->setPlayer(playerId);
    if (SLPlayersManager* players = SLPlayersManager::getInstance()) {
        if (SLPlayer* owner = players->getPlayer(playerId)) {
            city->nation = owner->getNation();
            owner->addCity(name);
        }
    }
    m_cities.push_back(std::move(city));
    return m_cities.back().get();
}

void SLCityManager::dailyUpdate()
{
    SLStandInCalls::record("SLCityManager::dailyUpdate");
}

SLCity* SLCityManager::getCity(const std::string& nameOrId) const
{
    for (const auto& city : m_cities) {
        if (city->getName() == nameOrId || city->zoneId == nameOrId) {
            return city.get();
        }
    }
    return nullptr;
}

SLCity* SLCityManager::getCityByIndex(int32_t index) const
{
    if (index < 0 || index >= getCitiesCount()) {
        return nullptr;
    }
    return m_cities[static_cast<size_t>(index)].get();
}

int32_t SLCityManager::getCitiesOfPlayer(std::vector<int32_t>& out, int32_t playerId) const
{
    int32_t count = 0;
    for (const auto& city : m_cities) {
        if (playerId == -1 || city->getPlayerId() == playerId) {
            out.push_back(city->getId());
            ++count;
        }
    }
    return count;
}
