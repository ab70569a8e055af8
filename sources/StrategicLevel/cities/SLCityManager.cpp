/*
 * Owns the map's cities, which are built from the game parameters' start table and the map objects
 * in the cities file. The manager indexes cities by name and drives their daily updates,
 * epidemics, figures, saving and script access. A city's id is the count at append time, which
 * equals its index in m_cities, so m_indexById maps a name to a vector position. Script classes
 * and functions are registered at construction only when a script manager exists. The daily pass
 * runs every city's update before the epidemic pass.
 */
#include "StrategicLevel/cities/SLCityManager.h"

#include "StrategicLevel/actors/SLPlayersManager.h"
#include "StrategicLevel/cities/SLCityMapObjects.h"
#include "StrategicLevel/cities/SLFortification.h"
#include "StrategicLevel/game/SLGame.h"
#include "StrategicLevel/game/SLScriptClasses.h"
#include "StrategicLevel/map/SLStandInCalls.h"
#include "StrategicLevel/visuals/SLCityFish.h"
#include "app/CTorvane.h"
#include "foundation/attr/AttributeTree.h"
#include "foundation/log/Log.h"
#include "foundation/profiler/Profiler.h"
#include "foundation/script/ScriptFunctions.h"
#include "foundation/script/ScriptManager.h"
#include "render/scene/CSceneManager.h"

#include <algorithm>
#include <cmath>

namespace {

float pointDistance(const Vector3& a, const Vector3& b)
{
    // Straight-line distance over all three axes.
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    const float dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

} // namespace

SLCityManager::SLCityManager()
{
    registerScriptFunctions();
}

SLCityManager::SLCityManager(const Attr::AttributeHandle& gameParams, const std::string& citiesFile)
    : m_gameParams(gameParams)
{
    registerScriptFunctions();
    build(gameParams, citiesFile);
}

SLCityManager::~SLCityManager()
{
    // Cities go before the script classes whose tables stand for them.
    m_cities.clear();
    // The index holds positions into m_cities, so it is cleared together with them.
    m_indexById.clear();
}

void SLCityManager::registerScriptFunctions()
{
    // Without a script manager, no script classes or functions exist, and createScriptObject
    // returns an empty object.
    if (ScriptMgr::ScriptManager::getInstance() == nullptr) {
        return;
    }
    m_scriptClass = SLScriptClasses::make(SLScriptClasses::makers().city);
    m_factorsScriptClass = SLScriptClasses::make(SLScriptClasses::makers().cityFactors);
    m_scriptFunctions = std::make_unique<ScriptMgr::ScriptFunctionSet>();
    m_scriptFunctions->registerFunction("sl_get_city", this, &SLCityManager::scriptGetCity);
    m_scriptFunctions->registerFunction("sl_get_city_names", this, &SLCityManager::scriptGetCityNames);
    m_scriptFunctions->registerFunction("sl_get_city_count", this, &SLCityManager::scriptGetCityCount);
    m_scriptFunctions->registerFunction("sl_get_selected_city", this, &SLCityManager::scriptGetSelectedCity);
}

void SLCityManager::build(const Attr::AttributeHandle& gameParams, const std::string& citiesFile)
{
    SLCityMapObjects objects;
    // A failed load is tolerated: cities are still made, without figures, and the missing-figure
    // warning stays quiet rather than repeating for every row.
    const bool haveObjects = objects.load(citiesFile);
    const Attr::AttributeHandle& table = Attr::findChild(gameParams, "StrategicCitiesStartParams");
    if (!table) {
        logWarning(
            "cities: the game parameters hold no \"StrategicCitiesStartParams\"; the map has no cities");
        return;
    }
    m_cities.reserve(Attr::childCount(table));
    for (auto it = Attr::childrenBegin(table); it != Attr::childrenEnd(table); ++it) {
        const Attr::AttributeHandle& row = it->second;
        // Only object rows become cities, so a skipped row takes no id and the ids stay dense.
        if (row->getType() != Attr::TYPE_OBJECT) {
            logWarning("cities: start row \"%s\" is a %s, not an object; no city", row->name.c_str(),
                row->getTypeName().c_str());
            continue;
        }
        const SLCityMapObject* figure = objects.findCity(row->name);
        if (figure == nullptr && haveObjects) {
            logWarning("cities: \"%s\" has no city object in \"%s\"; it has no figure", row->name.c_str(),
                citiesFile.c_str());
        }
        if (figure != nullptr && objects.countCities(row->name) > 1) {
            logWarning("cities: \"%s\" has %zu city objects in \"%s\"; the first one stands",
                row->name.c_str(), objects.countCities(row->name), citiesFile.c_str());
        }
        // getCitiesCount is the id, so the new city's id equals its index in m_cities.
        SLCity* city = append(std::make_unique<SLCity>(getCitiesCount(), row, figure));
        const std::string& zone = city->getZoneId();
        // The fortification key is the zone id without its first four characters: "IDS_North"
        // looks up "North". Zones of four characters or fewer get no fortification.
        const SLCityMapObject* fort
            = zone.size() > 4 ? objects.findFortification(std::string_view(zone).substr(4)) : nullptr;
        if (fort != nullptr) {
            city->setFortification(std::make_unique<SLFortification>(city, *fort));
        }
    }
}

SLCity* SLCityManager::append(std::unique_ptr<SLCity> city)
{
    m_indexById.emplace(city->getName(), city->getId());
    m_cities.push_back(std::move(city));
    return m_cities.back().get();
}

SLCity* SLCityManager::addCity(const std::string& id, int32_t playerId, const Vector3& pos)
{
    // Duplicates are refused with null. getCity also matches zone ids, so an id equal to an
    // existing zone id is refused too.
    if (getCity(id) != nullptr) {
        return nullptr;
    }
    SLCity* city = append(std::make_unique<SLCity>(getCitiesCount(), id, pos));
    // A small map's owner is only recorded: nothing was captured, and the
    // owner need not be a nation of the game.
    if (playerId != -1) {
        // Any id other than -1 is recorded quietly.
        city->changeOwnerQuietly(playerId);
    }
    return city;
}

Attr::AttributeHandle SLCityManager::gameParams()
{
    // The running manager's parameters when it has some, otherwise the application's, otherwise
    // the null attribute.
    const SLCityManager* manager = getInstance();
    if (manager != nullptr && manager->m_gameParams) {
        return manager->m_gameParams;
    }
    const CTorvane* app = CTorvane::getInstance();
    return app != nullptr ? app->gameParams : Attr::nullAttribute();
}

// --- Lookups -----------------------------------------------------------------

SLCity* SLCityManager::getCity(const std::string& id) const
{
    PROFILE_SCOPE("SLCityManager::getCity");
    // The name index is tried first; only on a miss are zone ids scanned linearly.
    const auto found = m_indexById.find(id);
    if (found != m_indexById.end()) {
        return m_cities[static_cast<size_t>(found->second)].get();
    }
    // Saves and confirmations name a city by its text id ("IDS_" + zone).
    for (const auto& city : m_cities) {
        if (city->getZoneId() == id) {
            return city.get();
        }
    }
    return nullptr;
}

SLCity* SLCityManager::getCityByIndex(int32_t index) const
{
    // Out-of-range indexes, negative ones included, give null.
    if (index < 0 || index >= getCitiesCount()) {
        return nullptr;
    }
    return m_cities[static_cast<size_t>(index)].get();
}

void SLCityManager::getCitiesOfPlayer(std::vector<SLCity*>& out, int32_t playerId) const
{
    for (const auto& city : m_cities) {
        // A playerId of -1 selects every city. Results are appended, and anything already in out
        // is kept.
        if (playerId == -1 || city->getPlayerId() == playerId) {
            out.push_back(city.get());
        }
    }
}

void SLCityManager::getCitiesByDistance(
    int32_t playerId, const Vector3& point, std::multimap<float, SLCity*>& out) const
{
    std::vector<SLCity*> cities;
    getCitiesOfPlayer(cities, playerId);
    for (SLCity* city : cities) {
        // The multimap keeps cities at equal distance, and iterating it gives the nearest city
        // first.
        out.emplace(pointDistance(point, city->getFishPos()), city);
    }
}

SLCity* SLCityManager::getCityInRect(const Vector3& corner1, const Vector3& corner2, int32_t playerId) const
{
    const CTorvane* app = CTorvane::getInstance();
    CSceneManager* scene = app != nullptr ? app->strategicSceneManager : nullptr;
    if (scene == nullptr) {
        return nullptr;
    }
    // The corners may come in any order; the rectangle is normalised on screen axes.
    const float left = std::min(corner1.x, corner2.x);
    const float right = std::max(corner1.x, corner2.x);
    const float top = std::min(corner1.y, corner2.y);
    const float bottom = std::max(corner1.y, corner2.y);
    for (const auto& city : m_cities) {
        if (city->getFish() == nullptr || (playerId != -1 && city->getPlayerId() != playerId)) {
            continue;
        }
        const Vector3 screen = scene->worldToScreen(city->getFishPos());
        // The first city in list order inside the rectangle wins, not the nearest one.
        if (screen.x >= left && screen.x <= right && screen.y >= top && screen.y <= bottom) {
            return city.get();
        }
    }
    return nullptr;
}

SLCity* SLCityManager::getCityAt(const Vector3& point) const
{
    for (const auto& city : m_cities) {
        const SLCityFish* fish = city->getFish();
        // A point exactly on the pick radius still hits.
        if (fish != nullptr && pointDistance(point, fish->getPosition()) <= fish->getPickRadius()) {
            return city.get();
        }
    }
    return nullptr;
}

// --- Work --------------------------------------------------------------------

void SLCityManager::applyStartParams()
{
    for (const auto& city : m_cities) {
        city->applyStartParams();
    }
}

void SLCityManager::dailyUpdate()
{
    const SLGame* level = SLGame::get();
    // Without a running level, the day passed on is 0.
    dailyUpdate(level != nullptr ? level->getDayCounter() : 0);
}

void SLCityManager::dailyUpdate(int32_t dayCount)
{
    PROFILE_SCOPE("SLCityManager::dailyUpdate");
    for (const auto& city : m_cities) {
        city->dailyUpdate(dayCount);
    }
    updateEpidemic(dayCount);
}

void SLCityManager::createFigureModels(CSceneManager* scene)
{
    for (const auto& city : m_cities) {
        if (SLCityFish* fish = city->getFish()) {
            fish->createModel(scene);
        }
        const SLFortification* fort = city->getFortification();
        // Fortification figures are created in the same pass as their city's figure.
        if (SLCityFish* fish = fort != nullptr ? fort->getFish() : nullptr) {
            fish->createModel(scene);
        }
    }
}

void SLCityManager::setFiguresVisible(bool shown)
{
    // An unchanged state returns early, so figures are not toggled again.
    if (shown == m_figuresShown) {
        return;
    }
    m_figuresShown = shown;
    for (const auto& city : m_cities) {
        if (SLCityFish* fish = city->getFish()) {
            fish->show(shown);
        }
    }
}

void SLCityManager::updateFlashing()
{
    // While figures are hidden, no city flashes.
    if (!m_figuresShown) {
        return;
    }
    for (const auto& city : m_cities) {
        city->updateFlashing();
    }
}

void SLCityManager::updateFlashing(uint32_t now)
{
    if (!m_figuresShown) {
        return;
    }
    for (const auto& city : m_cities) {
        city->updateFlashing(now);
    }
}

// --- Save --------------------------------------------------------------------

void SLCityManager::store(const Attr::AttributeHandle& parent)
{
    const Attr::AttributeHandle node = Attr::getOrCreateChild(parent, "SLCityManager", Attr::TYPE_OBJECT);
    for (const auto& city : m_cities) {
        // Each city is saved under its id as text, and restore looks it up by the same key.
        city->store(Attr::getOrCreateChild(node, std::to_string(city->getId()), Attr::TYPE_OBJECT));
    }
}

bool SLCityManager::restore(const Attr::AttributeHandle& parent)
{
    const Attr::AttributeHandle& node = Attr::findChild(parent, "SLCityManager");
    if (!node) {
        return false;
    }
    // Only cities that exist now are restored. Saved entries for other ids are ignored, and a city
    // missing from the save keeps its current state.
    for (const auto& city : m_cities) {
        if (const Attr::AttributeHandle& child = Attr::findChild(node, std::to_string(city->getId()))) {
            city->restore(child);
        }
    }
    return true;
}

// --- Scripts -----------------------------------------------------------------

LuaPlus::LuaObject SLCityManager::createScriptObject(SLCity* city) const
{
    ScriptMgr::ScriptManager* scripts = ScriptMgr::ScriptManager::getInstance();
    if (scripts == nullptr) {
        // With no script manager the result is an empty object; a missing city or class gives Lua
        // nil.
        return LuaPlus::LuaObject();
    }
    if (city == nullptr || !m_scriptClass) {
        return scripts->newNil();
    }
    return m_scriptClass->createScriptObject(city);
}

LuaPlus::LuaObject SLCityManager::createFactorsScriptObject(SLCity* city) const
{
    ScriptMgr::ScriptManager* scripts = ScriptMgr::ScriptManager::getInstance();
    if (scripts == nullptr) {
        return LuaPlus::LuaObject();
    }
    // Same cases as createScriptObject: an empty object without a script manager, otherwise nil
    // for a missing city or class.
    if (city == nullptr || !m_factorsScriptClass) {
        return scripts->newNil();
    }
    return m_factorsScriptClass->createScriptObject(city);
}

LuaPlus::LuaObject SLCityManager::scriptGetCity(std::string id)
{
    SLCity* city = getCity(id);
    // The city's own table: hooks and "sl_get_city" hand out the same one.
    return city != nullptr ? city->getScriptObject() : createScriptObject(nullptr);
}

LuaPlus::LuaObject SLCityManager::scriptGetCityNames()
{
    // Keys are city ids and values are city names; this assumes a script manager exists.
    LuaPlus::LuaObject table = ScriptMgr::ScriptManager::getInstance()->newTable();
    for (const auto& city : m_cities) {
        table.setObject(city->getId(), ScriptMgr::ScriptManager::getInstance()->newString(city->getName()));
    }
    return table;
}

int SLCityManager::scriptGetCityCount()
{
    return getCitiesCount();
}

LuaPlus::LuaObject SLCityManager::scriptGetSelectedCity()
{
    // The human player's selection marks its city; one city at a time.
    for (const auto& city : m_cities) {
        // The first selected city in list order is returned; if none is selected, the result is
        // nil.
        if (city->isSelected()) {
            return city->getScriptObject();
        }
    }
    return createScriptObject(nullptr);
}
