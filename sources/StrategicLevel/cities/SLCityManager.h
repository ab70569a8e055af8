// SLCityManager: every city of the strategic map, built once from the rows
// of "StrategicCitiesStartParams" (in the node's name order: a city's index
// is the position of its id among the ids) and the map objects of
// "StrategicCities.xml". The set of cities never changes during a game.
// It finds cities by id, index, owner, map point and screen rectangle, runs
// the cities' day, drives the figures' flashing every frame, and registers
// "sl_get_city", "sl_get_city_names", "sl_get_city_count" and
// "sl_get_selected_city". A missing or broken map-object file, or a row
// without its object, gives cities without figures (one log line each).
// Main thread only.
#pragma once

#include "StrategicLevel/cities/SLCity.h"
#include "foundation/Singleton.h"
#include "foundation/attr/Attribute.h"
#include "foundation/math/Vector3.h"
#include "foundation/script/ScriptClass.h"
#include "platform/lua/LuaObject.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CSceneManager;

namespace ScriptMgr {
class ScriptFunctionSet;
}

class SLCityManager : public QCC::Singleton<SLCityManager> {
public:
    static constexpr const char* kCitiesFile = ".\\Data\\StrategicMap\\StrategicCities.xml";

    // No cities (tests and tools add their own with addCity).
    SLCityManager();
    // The cities of the game parameters' start table and the map-object file.
    SLCityManager(const Attr::AttributeHandle& gameParams, const std::string& citiesFile);
    ~SLCityManager() override;

    // --- Lookups (null when none) ---
    // By id (the row name) or text id (its "ZoneId"); null when none.
    SLCity* getCity(const std::string& id) const;
    SLCity* getCityByIndex(int32_t index) const;
    int32_t getCitiesCount() const { return static_cast<int32_t>(m_cities.size()); }
    const std::vector<std::unique_ptr<SLCity>>& getCities() const { return m_cities; }
    // Appends, in index order, the cities of the owner (every city for -1);
    // the list is not cleared first.
    void getCitiesOfPlayer(std::vector<SLCity*>& out, int32_t playerId) const;
    // Distance from the point to each such city's figure; ties in index order.
    void getCitiesByDistance(
        int32_t playerId, const Vector3& point, std::multimap<float, SLCity*>& out) const;
    // The first city of the owner whose figure projects into the screen
    // rectangle of the corners, bounds included.
    SLCity* getCityInRect(const Vector3& corner1, const Vector3& corner2, int32_t playerId) const;
    // The first city whose figure is within its pick radius of the point.
    SLCity* getCityAt(const Vector3& point) const;

    // --- Work ---
    // New game only: every city's start parameters.
    void applyStartParams();
    // Every city's day with the level's day counter, then the epidemics.
    void dailyUpdate();
    void dailyUpdate(int32_t dayCount);
    void updateEpidemic(int32_t dayCount);
    // The models of the cities' and fortifications' figures in the scene; a
    // fortification not built keeps its model hidden until it is.
    void createFigureModels(CSceneManager* scene);
    void setFiguresVisible(bool shown);
    bool areFiguresVisible() const { return m_figuresShown; }
    // Every frame: the cities' flashing while the figures are shown.
    void updateFlashing();
    void updateFlashing(uint32_t now);

    // --- Save ---
    void store(const Attr::AttributeHandle& parent);
    // False, nothing changed, without "SLCityManager".
    bool restore(const Attr::AttributeHandle& parent);

    // --- Scripts ---
    // The city's table (nil for null or without a script manager).
    LuaPlus::LuaObject createScriptObject(SLCity* city) const;
    LuaPlus::LuaObject createFactorsScriptObject(SLCity* city) const;

    // The game parameters the cities were built from (the application's
    // when the manager was made without them).
    static Attr::AttributeHandle gameParams();

    // A city added at the end (tests and tools build small maps): the owner
    // is recorded; null when the id is taken.
    SLCity* addCity(const std::string& id, int32_t playerId, const Vector3& pos);

private:
    void build(const Attr::AttributeHandle& gameParams, const std::string& citiesFile);
    void registerScriptFunctions();
    SLCity* append(std::unique_ptr<SLCity> city);

    LuaPlus::LuaObject scriptGetCity(std::string id);
    LuaPlus::LuaObject scriptGetCityNames();
    int scriptGetCityCount();
    LuaPlus::LuaObject scriptGetSelectedCity();

    std::unique_ptr<ScriptMgr::ScriptClass<SLCity>> m_scriptClass;
    std::unique_ptr<ScriptMgr::ScriptClass<SLCity>> m_factorsScriptClass;
    std::unique_ptr<ScriptMgr::ScriptFunctionSet> m_scriptFunctions;
    std::vector<std::unique_ptr<SLCity>> m_cities;
    std::map<std::string, int32_t, std::less<>> m_indexById;
    bool m_figuresShown = true;
    Attr::AttributeHandle m_gameParams;
};
