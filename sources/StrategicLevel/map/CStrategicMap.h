// CStrategicMap: the model of the strategic map of Europe, one at a time,
// made by the strategic level for a game. It owns the height map, the city
// manager, the zone map and borders, the sea routes, and the passability
// grids with their per-player rules, and answers what the strategic
// subsystems ask of the map: who owns the territory under a point, how high
// the ground is, how large the map is, which map point lies under the mouse
// and which sea route joins two cities. The map mesh is drawn in layer 2 of
// the strategic scene with the effect "SLMapRender".
//
// A map without its height map has no extent: load refuses it, and every
// question then answers false, null or none. Main thread only.
#pragma once

#include "StrategicLevel/map/SLHeightMap.h"
#include "StrategicLevel/map/SLSeaPathTable.h"
#include "foundation/FlagObject.h"
#include "foundation/Singleton.h"
#include "foundation/attr/Attribute.h"
#include "render/map/CBaseMap.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CObjFileRenderObject;
class CSceneManager;
class CStrategicLevel;
class CStrategicPassabilityMap;
class CStrategicWater;
class SLSkyFogLayers;
class SLCityManager;
class SLMiniMap;
class SLPlayer;
class SLZoneBorders;
class SLZoneMap;

namespace LuaPlus {
class LuaObject;
}
namespace ScriptMgr {
class ScriptFunctionSet;
}

// The change flags the mini-map consumes.
enum : uint8_t {
    SLMAP_POLITIC_CHANGED = 0x1, // a city changed owner
    SLMAP_DIPLOMACY_CHANGED = 0x2, // a relation changed
};

// The map point most recently picked under the mouse.
extern Vector3 g_lastPickedMapPoint;

// The edge weight of a route: the square root of the summed squared segment
// lengths (not the sum of the lengths); 0 for an empty route.
float routeLength(const SLRoute& route);

class CStrategicMap : public CBaseMap, public QCC::FlagObject<uint8_t>, public QCC::Singleton<CStrategicMap> {
public:
    static constexpr int32_t kEnemyExtraCost = 500;

    // The city manager, zone map and "sl_get_distance"; the city table from
    // the application's game parameters (none without an application).
    explicit CStrategicMap(CStrategicLevel* owner);
    CStrategicMap(CStrategicLevel* owner, const Attr::AttributeHandle& gameParams);
    ~CStrategicMap() override;

    // The height map, render objects and passability for a new game. False,
    // logged, when the height map cannot be had: the map is then refused
    // and has no passability.
    bool load();
    // False without a strategic scene manager.
    bool createRenderObjects();
    bool destroyRenderObjects();
    void dailyUpdate();

    // --- Sea routes ---
    // Reads the table, or makes it anew and writes it (the writable layer).
    void loadSeaPathTable();
    bool readSeaPathTable(const std::string& fileName);
    // Every route searched on the ship grid; the table's file bytes.
    std::vector<uint8_t> buildSeaPathTable();
    // None when either index is outside the table.
    const SLRoute* getSeaRoute(int32_t from, int32_t to) const;
    void clearSeaRoutes();

    // --- Questions ---
    SLPlayer* getPlayerOfTerritory(const Vector3& position);
    bool getGroundHeight(const Vector3& position, float& height) const;
    float getWidth() override;
    float getHeight() override;
    virtual float getDefaultFloat() { return 0.0f; }
    virtual Vector3 getDefaultVector() { return Vector3(); }
    // The point of the map mesh under the screen point (pixels). The same
    // ray on the same mesh gives the last answer again without a search.
    bool pickMapPoint(float screenX, float screenY, Vector3& point);

    // --- Per-player passability before a route search ---
    void blockTerritoriesByRelation(int32_t relationType, int32_t playerId);
    void allowEnemyTerritories(int32_t playerId);
    void blockNeutralTerritories(int32_t playerId);

    // The scene the map draws in: the application's strategic scene unless
    // one is given (tools and tests).
    CSceneManager* sceneManager() const;
    void setSceneManager(CSceneManager* scene) { m_sceneManager = scene; }

    void showPassability(int32_t mode, bool on);
    bool isPassabilityShown(int32_t mode) const;

    SLHeightMap* getHeightMap() const { return m_heightMap.get(); }
    SLCityManager* getCityManager() const { return m_cityManager.get(); }
    SLZoneMap* getZoneMap() const { return m_zoneMap.get(); }
    SLZoneBorders* getZoneBorders() const { return m_zoneBorders.get(); }
    CStrategicPassabilityMap* getPassabilityMap() const { return m_passabilityMap; }
    CObjFileRenderObject* getMapMesh() const { return m_mapMesh; }
    // Null until the render objects are made; the scene owns it.
    SLMiniMap* getMiniMap() const { return m_miniMap; }
    CStrategicWater* getWater() const { return m_water; }
    SLSkyFogLayers* getSkyFogLayers() const { return m_skyFog.get(); }
    CStrategicLevel* getOwner() const { return m_owner; }
    // The cities' figure positions in list order.
    std::vector<Vector3> getCityPositions() const;
    const Attr::AttributeHandle& getGameParams() const { return m_gameParams; }

private:
    // The last pick: the map is picked every frame under a cursor that
    // mostly stands still.
    struct LastPick {
        const void* mesh = nullptr;
        Vector3 origin;
        Vector3 direction;
        Vector3 point;
        bool hit = false;
    };
    LastPick m_lastPick;
    void construct();
    // The straight distance between the points {x, y, z} of two tables.
    double scriptDistance(LuaPlus::LuaObject a, LuaPlus::LuaObject b);
    void blockNations(const std::vector<int32_t>& ids, bool passable, int32_t cost);

    std::unique_ptr<SLCityManager> m_cityManager;
    std::unique_ptr<SLZoneBorders> m_zoneBorders;
    std::unique_ptr<SLZoneMap> m_zoneMap;
    CObjFileRenderObject* m_mapMesh = nullptr;
    SLMiniMap* m_miniMap = nullptr;
    CStrategicWater* m_water = nullptr;
    std::unique_ptr<SLSkyFogLayers> m_skyFog;
    CStrategicLevel* m_owner;
    std::unique_ptr<SLHeightMap> m_heightMap;
    CStrategicPassabilityMap* m_passabilityMap = nullptr;
    // Held here when no scene manager takes it.
    std::unique_ptr<CStrategicPassabilityMap> m_ownedPassabilityMap;
    CSceneManager* m_passabilityScene = nullptr;
    CSceneManager* m_sceneManager = nullptr;
    bool m_renderObjectsBuilt = false;
    SLSeaRouteTable m_seaRoutes;
    Attr::AttributeHandle m_gameParams;
    std::unique_ptr<ScriptMgr::ScriptFunctionSet> m_scriptFunctions;
};
