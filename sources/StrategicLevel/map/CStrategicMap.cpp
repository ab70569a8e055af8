/*
 * Implements the strategic map's model. Construction makes the city manager and zone map, which
 * get the game parameters, and registers "sl_get_distance" when scripting exists. load then builds
 * the height map, the render objects, the zone borders and a passability map, which is handed to
 * the scene or else kept here. Sea routes, indexed by city order, are read from their file or
 * built by ship-grid searches. The questions delegate to the height map, the zone map and a cached
 * ray-against-mesh pick. The destructor tears down in reverse so that nothing is left holding a
 * pointer to this map.
 */
#include "StrategicLevel/map/CStrategicMap.h"

#include "StrategicLevel/actors/SLPlayersManager.h"
#include "StrategicLevel/cities/SLCityManager.h"
#include "StrategicLevel/diplomacy/CRelationsManager.h"
#include "StrategicLevel/hud/SLMiniMap.h"
#include "StrategicLevel/map/CStrategicPassabilityMap.h"
#include "StrategicLevel/map/SLStandInCalls.h"
#include "StrategicLevel/map/SLZoneBorders.h"
#include "StrategicLevel/map/SLZoneMap.h"
#include "StrategicLevel/visuals/CStrategicWater.h"
#include "StrategicLevel/visuals/SLCityFish.h"
#include "StrategicLevel/visuals/SLSkyFogLayers.h"
#include "app/CTorvane.h"
#include "foundation/cvars/CVarCatalogue.h"
#include "foundation/files/WritableLayer.h"
#include "foundation/log/Log.h"
#include "foundation/profiler/Profiler.h"
#include "foundation/script/ScriptFunctions.h"
#include "foundation/script/ScriptManager.h"
#include "render/mesh/Mesh.h"
#include "render/objects/CObjFileRenderObject.h"
#include "render/scene/CSceneManager.h"

#include <cmath>
#include <limits>

// Written only when a pick hits, so after a miss it still holds the previous hit.
Vector3 g_lastPickedMapPoint;

namespace {

// Falls back to the null attribute when there is no application instance.
Attr::AttributeHandle applicationGameParams()
{
    const CTorvane* application = CTorvane::getInstance();
    return application != nullptr ? application->gameParams : Attr::nullAttribute();
}

// Null without an application, so every caller of sceneManager() must handle a missing scene.
CSceneManager* applicationStrategicScene()
{
    const CTorvane* application = CTorvane::getInstance();
    return application != nullptr ? application->strategicSceneManager : nullptr;
}

// Slab test of a ray against a box.
bool rayHitsBox(const Vector3& origin, const Vector3& direction, const Vector3& low, const Vector3& high)
{
    // The entry and exit parameters start at the widest float range and narrow per axis; the box
    // is hit when all three slabs still overlap.
    float nearest = -std::numeric_limits<float>::max();
    float farthest = std::numeric_limits<float>::max();
    const float o[3] = { origin.x, origin.y, origin.z };
    const float d[3] = { direction.x, direction.y, direction.z };
    const float lo[3] = { low.x, low.y, low.z };
    const float hi[3] = { high.x, high.y, high.z };
    for (int axis = 0; axis < 3; ++axis) {
        // A ray parallel to this axis never crosses the slab's planes, so it hits only if its
        // origin already lies between them.
        if (std::fabs(d[axis]) < 1e-12f) {
            if (o[axis] < lo[axis] || o[axis] > hi[axis]) {
                return false;
            }
            continue;
        }
        // Example: origin x = 0, direction x = 2, box x in [4, 8] gives t0 = 2, t1 = 4.
        float t0 = (lo[axis] - o[axis]) / d[axis];
        float t1 = (hi[axis] - o[axis]) / d[axis];
        if (t0 > t1) {
            std::swap(t0, t1);
        }
        nearest = std::max(nearest, t0);
        farthest = std::min(farthest, t1);
        // farthest < 0 means the whole box lies behind the origin.
        if (nearest > farthest || farthest < 0.0f) {
            return false;
        }
    }
    return true;
}

// Moeller-Trumbore: the distance and barycentric u, v of a hit in front of the origin.
bool rayHitsTriangle(const Vector3& origin, const Vector3& direction, const Vector3& a, const Vector3& b,
    const Vector3& c, float& distance, float& u, float& v)
{
    const Vector3 e1 = b - a;
    const Vector3 e2 = c - a;
    const Vector3 p = Vector3::cross(direction, e2);
    const float det = Vector3::dot(e1, p);
    // A determinant near zero means the ray runs parallel to the triangle's plane.
    if (std::fabs(det) < 1e-12f) {
        return false;
    }
    const float inv = 1.0f / det;
    const Vector3 s = origin - a;
    u = Vector3::dot(s, p) * inv;
    if (u < 0.0f || u > 1.0f) {
        return false;
    }
    const Vector3 q = Vector3::cross(s, e1);
    v = Vector3::dot(direction, q) * inv;
    // The hit is inside only when u, v >= 0 and u + v <= 1; u = 0.3 with v = 0.8 sums to 1.1 and
    // is rejected.
    if (v < 0.0f || u + v > 1.0f) {
        return false;
    }
    // Measured in units of the direction's length; pickMapPoint normalises it, so this is a world
    // distance, and a negative one lies behind the origin.
    distance = Vector3::dot(e2, q) * inv;
    return distance >= 0.0f;
}

// The index is not checked here; pickMapPoint checks it against the vertex count first.
Vector3 vertexPosition(const MeshVertex* vertices, uint16_t index)
{
    const MeshVertex& vertex = vertices[index];
    return Vector3(vertex.position[0], vertex.position[1], vertex.position[2]);
}

} // namespace

// Example: (0,0,0), (3,0,0), (3,4,0) has segments 3 and 4, giving sqrt(9 + 16) = 5, not 7; a
// one-point route also gives 0.
float routeLength(const SLRoute& route)
{
    float sum = 0.0f;
    for (size_t i = 1; i < route.size(); ++i) {
        const Vector3 d = route[i] - route[i - 1];
        sum += d.x * d.x + d.y * d.y + d.z * d.z;
    }
    return std::sqrt(sum);
}

CStrategicMap::CStrategicMap(CStrategicLevel* owner)
    : m_owner(owner)
    , m_gameParams(applicationGameParams())
{
    construct();
}

CStrategicMap::CStrategicMap(CStrategicLevel* owner, const Attr::AttributeHandle& gameParams)
    : m_owner(owner)
    , m_gameParams(gameParams)
{
    construct();
}

// Both constructors share this setup. The city manager is made first because the zone map is given
// its pointer.
void CStrategicMap::construct()
{
    m_cityManager = std::make_unique<SLCityManager>(m_gameParams, SLCityManager::kCitiesFile);
    m_zoneMap = std::make_unique<SLZoneMap>(m_cityManager.get(), m_gameParams);
    // Without a script manager, m_scriptFunctions stays null and "sl_get_distance" is not
    // registered.
    if (ScriptMgr::ScriptManager::getInstance() != nullptr) {
        m_scriptFunctions = std::make_unique<ScriptMgr::ScriptFunctionSet>();
        m_scriptFunctions->registerFunction("sl_get_distance", this, &CStrategicMap::scriptDistance);
    }
}

CStrategicMap::~CStrategicMap()
{
    // The render objects go first, since the mini-map in the scene asks this map.
    if (m_renderObjectsBuilt) {
        destroyRenderObjects();
    }
    // The passability's rules ask this map; it goes with it.
    if (m_passabilityScene != nullptr && m_passabilityMap != nullptr) {
        // The map is removed from a scene only if one took it; otherwise the owned pointer below
        // frees it.
        m_passabilityScene->removeRenderable(m_passabilityMap, true);
    }
    m_passabilityMap = nullptr;
    m_ownedPassabilityMap.reset();
    // The height map is released after the passability map, which init was given a raw pointer to.
    m_heightMap.reset();
    m_zoneMap.reset();
    m_zoneBorders.reset();
    m_cityManager.reset();
    clearSeaRoutes();
}

bool CStrategicMap::load()
{
    // Each load starts a new height map; on failure it returns before the render objects, borders
    // or passability are touched.
    m_heightMap = std::make_unique<SLHeightMap>();
    if (!m_heightMap->load(cv_ai_slMapName->text, cv_ai_slMapHeightScale->floatValue())) {
        logError("strategic map: no map without its height map \"%s\"", cv_ai_slMapName->text.c_str());
        return false;
    }
    m_zoneMap->resetScale();
    m_skyFog = std::make_unique<SLSkyFogLayers>();
    // Destroying nulls the mesh, mini-map and water pointers, so createRenderObjects rebuilds them
    // from the new height map rather than keeping the old ones.
    if (m_renderObjectsBuilt) {
        destroyRenderObjects();
    }
    // The result decides whether the destructor and the next load call destroyRenderObjects.
    m_renderObjectsBuilt = createRenderObjects();
    // The route finder needs the neighbour table with or without a scene.
    if (!m_zoneBorders) {
        m_zoneBorders = std::make_unique<SLZoneBorders>(Vector3(), cv_ai_slMapMeshScale->floatValue());
        m_zoneBorders->buildZoneIndex(m_cityManager.get(), m_gameParams);
    }

    // The previous passability map is taken out of the scene it was added to before a new one is
    // made.
    if (m_passabilityScene != nullptr && m_passabilityMap != nullptr) {
        m_passabilityScene->removeRenderable(m_passabilityMap, true);
    }
    m_passabilityMap = nullptr;
    m_ownedPassabilityMap.reset();
    // Remembered so that later removal uses this same scene, even if setSceneManager changes
    // sceneManager() in between.
    m_passabilityScene = sceneManager();
    auto passability = std::make_unique<CStrategicPassabilityMap>(m_passabilityScene);
    m_passabilityMap = passability.get();
    // Ownership: if layer 4 of the scene accepts it, the unique_ptr lets go. Otherwise it stays in
    // m_ownedPassabilityMap, and the scene pointer is nulled so that no scene is asked to remove
    // it. m_passabilityMap points to it either way.
    if (m_passabilityScene != nullptr && m_passabilityScene->addRenderable(4, passability.get())) {
        passability.release();
    } else {
        m_passabilityScene = nullptr;
        m_ownedPassabilityMap = std::move(passability);
    }
    // Called after ownership is settled, so it runs on whichever owner holds the map.
    m_passabilityMap->init(m_heightMap->minCorner, m_heightMap->maxCorner, m_heightMap.get(),
        cv_ai_slPassNonShipName->text, cv_ai_slPassShipName->text, 1.0f);
    return true;
}

bool CStrategicMap::createRenderObjects()
{
    // Each part is made only if it is missing, so repeated calls add only what is absent.
    CSceneManager* scene = sceneManager();
    if (scene == nullptr) {
        return false;
    }
    if (m_mapMesh == nullptr) {
        const float scale = cv_ai_slMapMeshScale->floatValue();
        m_mapMesh = new CObjFileRenderObject(scene, cv_ai_slMapMesh->text, "", "", 0, scale);
        m_mapMesh->setEffect("SLMapRender");
        scene->addRenderable(2, m_mapMesh);
        m_mapMesh->setAuxFlag(true);
        // The old borders are destroyed before new ones are built at the mesh's position with the
        // scene; every city's borders are then drawn once.
        m_zoneBorders.reset();
        m_zoneBorders = std::make_unique<SLZoneBorders>(m_mapMesh->getPosition(), scale, scene);
        m_zoneBorders->buildZoneIndex(m_cityManager.get(), m_gameParams);
        for (int32_t i = 0; i < m_cityManager->getCitiesCount(); ++i) {
            const SLCity* city = m_cityManager->getCityByIndex(i);
            m_zoneBorders->updateZoneBorders(city);
        }
        m_cityManager->createFigureModels(scene);
        m_zoneBorders->highlightDirty = true;
    }
    // Water needs the height map's corners; without a height map it is skipped without failing.
    if (m_water == nullptr && m_heightMap) {
        m_water = new CStrategicWater(scene);
        scene->addRenderable(11, m_water);
        m_water->setup(m_heightMap->minCorner.x, m_heightMap->minCorner.y, m_heightMap->minCorner.z,
            m_heightMap->maxCorner.x, m_heightMap->maxCorner.y, m_heightMap->maxCorner.z);
    }
    if (m_skyFog) {
        m_skyFog->createRenderObjects(scene);
    }
    if (m_miniMap == nullptr) {
        m_miniMap = new SLMiniMap(scene, this);
        // The scene did not take a refused mini-map, so it is deleted here; the false result
        // reaches m_renderObjectsBuilt through load.
        if (!scene->addRenderable(16, m_miniMap)) {
            delete m_miniMap;
            m_miniMap = nullptr;
            return false;
        }
    }
    return true;
}

bool CStrategicMap::destroyRenderObjects()
{
    // The pointers are nulled whether or not a scene is found, so the next createRenderObjects
    // builds fresh objects.
    CSceneManager* scene = sceneManager();
    if (m_mapMesh != nullptr && scene != nullptr) {
        scene->removeRenderable(m_mapMesh, true);
    }
    m_mapMesh = nullptr;
    // The mini-map asks this map: it must not outlive it in the scene.
    if (m_miniMap != nullptr && scene != nullptr) {
        scene->removeRenderable(m_miniMap, true);
    }
    m_miniMap = nullptr;
    if (m_water != nullptr && scene != nullptr) {
        scene->removeRenderable(m_water, true);
    }
    m_water = nullptr;
    // The sky-fog object itself is kept; only its renderables go, so createRenderObjects can add
    // them again.
    if (m_skyFog) {
        m_skyFog->removeRenderObjects();
    }
    m_renderObjectsBuilt = false;
    return true;
}

void CStrategicMap::dailyUpdate()
{
    PROFILE_SCOPE("CStrategicMap::dailyUpdate");
    SLStandInCalls::record("CStrategicMap::dailyUpdate");
    if (m_miniMap != nullptr) {
        m_miniMap->onMapChanged();
    }
}

CSceneManager* CStrategicMap::sceneManager() const
{
    // A scene given with setSceneManager wins over the application's scene.
    return m_sceneManager != nullptr ? m_sceneManager : applicationStrategicScene();
}

// --- Sea routes ---

std::vector<Vector3> CStrategicMap::getCityPositions() const
{
    // Positions follow city index order, so row and column i of the sea-route table belong to city
    // i.
    std::vector<Vector3> positions;
    for (int32_t i = 0; i < m_cityManager->getCitiesCount(); ++i) {
        positions.push_back(m_cityManager->getCityByIndex(i)->getFishPos());
    }
    return positions;
}

bool CStrategicMap::readSeaPathTable(const std::string& fileName)
{
    SharedPtr<VFS::File> file = WritableLayer::open(fileName);
    if (!file) {
        return false;
    }
    const uint32_t size = file->getSize();
    // The data is released whatever the read's result, once the reader is done with the bytes.
    const uint8_t* bytes = file->getData(0, size);
    const bool read = SLSeaPathTable::read(bytes, size, getCityPositions(), m_seaRoutes, fileName)
        == SLSeaPathTable::ReadResult::Read;
    file->releaseData();
    return read;
}

std::vector<uint8_t> CStrategicMap::buildSeaPathTable()
{
    const std::vector<Vector3> positions = getCityPositions();
    // An n x n table in which the diagonal stays null, and every entry stays null without a
    // passability map; 3 cities give 6 searches.
    const size_t n = positions.size();
    m_seaRoutes.resize(n);
    for (size_t i = 0; i < n; ++i) {
        m_seaRoutes[i].resize(n);
        for (size_t j = 0; j < n; ++j) {
            m_seaRoutes[i][j].reset();
            if (i == j || m_passabilityMap == nullptr) {
                continue;
            }
            std::vector<Vector3> points;
            // Only a non-empty path is stored, prefixed with the start city's position, so a null
            // entry means no ship path was found.
            if (m_passabilityMap->findGridPath(CStrategicPassabilityMap::kShipGrid, m_heightMap.get(),
                    positions[i], positions[j], points)
                && !points.empty()) {
                auto route = std::make_unique<SLRoute>();
                route->reserve(points.size() + 1);
                route->push_back(positions[i]);
                route->insert(route->end(), points.begin(), points.end());
                m_seaRoutes[i][j] = std::move(route);
            }
        }
    }
    // The file bytes come from m_seaRoutes, so the table in memory and the file match.
    return SLSeaPathTable::write(m_seaRoutes);
}

void CStrategicMap::loadSeaPathTable()
{
    if (readSeaPathTable(SLSeaPathTable::kFileName)) {
        return;
    }
    // Made whole in memory and renamed into place: a failed write keeps the old file.
    const std::vector<uint8_t> bytes = buildSeaPathTable();
    // The write's result is ignored; the routes are already in memory.
    WritableLayer::write(SLSeaPathTable::kFileName, bytes.data(), bytes.size());
}

const SLRoute* CStrategicMap::getSeaRoute(int32_t from, int32_t to) const
{
    // The row index is checked against the table, and the column against that row's own length.
    if (from < 0 || to < 0 || static_cast<size_t>(from) >= m_seaRoutes.size()
        || static_cast<size_t>(to) >= m_seaRoutes[static_cast<size_t>(from)].size()) {
        return nullptr;
    }
    return m_seaRoutes[static_cast<size_t>(from)][static_cast<size_t>(to)].get();
}

void CStrategicMap::clearSeaRoutes()
{
    m_seaRoutes.clear();
}

// --- Questions ---

SLPlayer* CStrategicMap::getPlayerOfTerritory(const Vector3& position)
{
    PROFILE_SCOPE("CStrategicMap::getPlayerOfTerritory");
    // The zone map's city id is used directly as the index; a null city gives no player.
    const SLCity* city = m_cityManager->getCityByIndex(m_zoneMap->getCityId(position));
    return city != nullptr ? city->getPlayer() : nullptr;
}

bool CStrategicMap::getGroundHeight(const Vector3& position, float& height) const
{
    if (!m_heightMap) {
        // Set to 0 so callers that ignore the result still read a defined value.
        height = 0.0f;
        return false;
    }
    return m_heightMap->getHeightAt(position, height);
}

float CStrategicMap::getWidth()
{
    // Width runs along x and height along z; fabs keeps them positive whichever corner is larger.
    return m_heightMap ? std::fabs(m_heightMap->maxCorner.x - m_heightMap->minCorner.x) : 0.0f;
}

float CStrategicMap::getHeight()
{
    return m_heightMap ? std::fabs(m_heightMap->maxCorner.z - m_heightMap->minCorner.z) : 0.0f;
}

bool CStrategicMap::pickMapPoint(float screenX, float screenY, Vector3& point)
{
    CSceneManager* scene = sceneManager();
    if (scene == nullptr || m_mapMesh == nullptr) {
        return false;
    }
    const CRay ray = scene->getPickRay(screenX, screenY);
    Vector3 direction = ray.direction;
    direction.normalize();
    SharedPtr<Mesh> mesh = m_mapMesh->getCurrentMesh();
    ID3DXMesh* d3dMesh = mesh ? mesh->getD3DMesh() : nullptr;
    if (d3dMesh == nullptr) {
        return false;
    }
    // The cache hits only on the same mesh pointer, exactly the same origin and the same
    // normalised direction; a cached miss leaves point untouched.
    if (m_lastPick.mesh == d3dMesh && m_lastPick.origin == ray.origin && m_lastPick.direction == direction) {
        if (m_lastPick.hit) {
            point = m_lastPick.point;
            g_lastPickedMapPoint = point;
        }
        return m_lastPick.hit;
    }
    DWORD rangeCount = 0;
    // The first call only counts the ranges; the second fills them.
    d3dMesh->GetAttributeTable(nullptr, &rangeCount);
    std::vector<D3DXATTRIBUTERANGE> ranges(rangeCount);
    if (rangeCount > 0) {
        d3dMesh->GetAttributeTable(ranges.data(), &rangeCount);
    }
    void* vertexBytes = nullptr;
    void* indexBytes = nullptr;
    if (FAILED(d3dMesh->LockVertexBuffer(D3DLOCK_READONLY, &vertexBytes))) {
        return false;
    }
    // If the index buffer cannot be locked, the vertex buffer is unlocked before returning, so
    // neither stays locked.
    if (FAILED(d3dMesh->LockIndexBuffer(D3DLOCK_READONLY, &indexBytes))) {
        d3dMesh->UnlockVertexBuffer();
        return false;
    }
    const auto* vertices = static_cast<const MeshVertex*>(vertexBytes);
    const auto* indices = static_cast<const uint16_t*>(indexBytes);
    const DWORD vertexCount = d3dMesh->GetNumVertices();
    bool hit = false;
    // The search stops after the first subset that produced a hit, so the point is the nearest one
    // within that subset, in attribute-table order.
    for (size_t s = 0; s < ranges.size() && !hit; ++s) {
        Vector3 low;
        Vector3 high;
        // A subset is skipped only when its bounds are known and the ray misses them; without
        // bounds, all of its faces are tested.
        if (mesh->getSubsetBounds(s, low, high) && !rayHitsBox(ray.origin, direction, low, high)) {
            continue;
        }
        float best = std::numeric_limits<float>::max();
        for (DWORD f = ranges[s].FaceStart; f < ranges[s].FaceStart + ranges[s].FaceCount; ++f) {
            const uint16_t ia = indices[f * 3];
            const uint16_t ib = indices[f * 3 + 1];
            const uint16_t ic = indices[f * 3 + 2];
            if (ia >= vertexCount || ib >= vertexCount || ic >= vertexCount) {
                continue;
            }
            const Vector3 a = vertexPosition(vertices, ia);
            const Vector3 b = vertexPosition(vertices, ib);
            const Vector3 c = vertexPosition(vertices, ic);
            float distance = 0.0f;
            float u = 0.0f;
            float v = 0.0f;
            if (rayHitsTriangle(ray.origin, direction, a, b, c, distance, u, v) && distance < best) {
                best = distance;
                // Example: u = 0.25 and v = 0.5 give a + 0.25(b - a) + 0.5(c - a).
                point = a + (b - a) * u + (c - a) * v;
                hit = true;
            }
        }
    }
    d3dMesh->UnlockIndexBuffer();
    d3dMesh->UnlockVertexBuffer();
    // Misses are cached too, so a still cursor over empty space does not search again.
    m_lastPick = LastPick { d3dMesh, ray.origin, direction, point, hit };
    if (hit) {
        g_lastPickedMapPoint = point;
    }
    return hit;
}

// --- Per-player passability ---

void CStrategicMap::blockNations(const std::vector<int32_t>& ids, bool passable, int32_t cost)
{
    // Each listed player gets the same cost and passability flag.
    if (m_passabilityMap == nullptr) {
        return;
    }
    for (int32_t id : ids) {
        m_passabilityMap->setPlayerPassability(id, cost, passable);
    }
}

void CStrategicMap::blockTerritoriesByRelation(int32_t relationType, int32_t playerId)
{
    std::vector<int32_t> ids;
    // Without a relations manager, the list starts empty.
    if (const CRelationsManager* relations = CRelationsManager::getInstance()) {
        relations->getNationsByRelations(playerId, relationType, ids, nullptr);
    }
    // For the neutral relation, the player of the nation "Neutral" is blocked as well; blocking
    // uses cost 0.
    if (relationType == SLRelation::Neutral) {
        if (const SLPlayersManager* players = SLPlayersManager::getInstance()) {
            ids.push_back(players->getPlayerIdByNation("Neutral"));
        }
    }
    blockNations(ids, false, 0);
}

void CStrategicMap::allowEnemyTerritories(int32_t playerId)
{
    std::vector<int32_t> ids;
    if (const CRelationsManager* relations = CRelationsManager::getInstance()) {
        relations->getNationsByRelations(playerId, SLRelation::Opponents, ids, nullptr);
    }
    // Enemy territory becomes passable but carries kEnemyExtraCost (500).
    blockNations(ids, true, kEnemyExtraCost);
}

void CStrategicMap::blockNeutralTerritories(int32_t playerId)
{
    blockTerritoriesByRelation(SLRelation::Neutral, playerId);
}

void CStrategicMap::showPassability(int32_t mode, bool on)
{
    if (m_passabilityMap == nullptr) {
        return;
    }
    // Turning a mode on changes only the display mode; turning it off resets the mode to 0 and
    // also disables the layer.
    if (on) {
        m_passabilityMap->setDisplayMode(mode);
        return;
    }
    m_passabilityMap->setDisplayMode(0);
    m_passabilityMap->setEnabled(false);
}

bool CStrategicMap::isPassabilityShown(int32_t mode) const
{
    // After any mode is turned off the mode is 0, so asking about mode 0 then answers true.
    return m_passabilityMap != nullptr && m_passabilityMap->getDisplayMode() == mode;
}

double CStrategicMap::scriptDistance(LuaPlus::LuaObject a, LuaPlus::LuaObject b)
{
    // A value that is not a table gives the origin, and a missing or non-number field stays 0:
    // {x=3, y=4} against {} gives 5.
    const auto pointOf = [](const LuaPlus::LuaObject& value) {
        Vector3 point;
        if (!value.isTable()) {
            return point;
        }
        const char* names[] = { "x", "y", "z" };
        float* parts[] = { &point.x, &point.y, &point.z };
        for (int i = 0; i < 3; ++i) {
            const LuaPlus::LuaObject field = value.getByName(names[i]);
            if (field.isNumber()) {
                *parts[i] = static_cast<float>(field.getNumber());
            }
        }
        return point;
    };
    const Vector3 p = pointOf(a);
    const Vector3 q = pointOf(b);
    // Computed in double from the float parts.
    const double dx = static_cast<double>(p.x) - q.x;
    const double dy = static_cast<double>(p.y) - q.y;
    const double dz = static_cast<double>(p.z) - q.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}
