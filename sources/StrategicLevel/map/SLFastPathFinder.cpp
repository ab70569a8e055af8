/*
 * Builds a graph of cities and searches it for routes. buildGraph makes one node per city, then
 * buildNodeLinks gives each node its land links, found on the land grid under a temporary
 * subscriber, followed by sea links copied from the map's sea routes. findPath runs A* from the
 * start to the goal. Its open list is a binary min-heap in m_open, and each node's heapPosition is
 * kept in step with its slot so an improved node can be re-sorted in place. The per-search state
 * lives in the nodes and is reset at the start of every search.
 */
#include "StrategicLevel/map/SLFastPathFinder.h"

#include "StrategicLevel/cities/SLCityManager.h"
#include "StrategicLevel/map/CStrategicMap.h"
#include "StrategicLevel/map/CStrategicPassabilityMap.h"
#include "StrategicLevel/map/SLZoneBorders.h"
#include "StrategicLevel/map/SLZoneMap.h"
#include "foundation/script/ScriptFunctions.h"
#include "foundation/script/ScriptManager.h"

#include <algorithm>
#include <cmath>

namespace {

// clear() keeps this capacity, so later searches reuse it.
constexpr size_t kOpenListReserve = 100;
constexpr const char* kDebugTexture = "st_path_point.tga";
constexpr const char* kDebugPathTexture = "st_path_point_blue.tga";

} // namespace

// --- SLFPFSubscriber ---

SLFPFSubscriber::SLFPFSubscriber(SLZoneMap* zoneMap, int32_t cityId)
    : m_zoneMap(zoneMap)
    , m_cityId(cityId)
{
}

// The cell's centre in map space, with rows running toward negative z: with node width and depth
// 10, column 2 and row 3 give x 25 and z -35. The cell passes when it is in no zone (-1), in the
// building city's zone, or in the zone of the current neighbourId. Without a zone map, every cell
// counts as being in no zone.
bool SLFPFSubscriber::isPassable(const AI::Path::CPathFindMap& map, int32_t column, int32_t row)
{
    const Vector3 centre((static_cast<float>(column) + 0.5f) * map.getNodeWidth(), 0.0f,
        -(static_cast<float>(row) + 0.5f) * map.getNodeDepth());
    const int32_t id = m_zoneMap != nullptr ? m_zoneMap->getCityId(centre) : -1;
    return id == -1 || id == m_cityId || id == neighbourId;
}

// --- SLFastPathFinder ---

SLFastPathFinder::SLFastPathFinder()
{
    m_open.reserve(kOpenListReserve);
    // The debug functions are registered for scripts only when a script manager exists.
    if (ScriptMgr::ScriptManager::getInstance() != nullptr) {
        m_scriptFunctions = std::make_unique<ScriptMgr::ScriptFunctionSet>();
        m_scriptFunctions->registerFunction(
            "sl_fast_path_finder_show_debug", this, &SLFastPathFinder::showDebug);
        m_scriptFunctions->registerFunction(
            "sl_fast_path_finder_hide_debug", this, &SLFastPathFinder::hideDebug);
        m_scriptFunctions->registerFunction(
            "sl_fast_path_finder_show_path_debug", this, &SLFastPathFinder::showPathDebug);
    }
}

SLFastPathFinder::~SLFastPathFinder() = default;

void SLFastPathFinder::setDebugDisplay(std::unique_ptr<SLPathDebugDisplay> display)
{
    m_debugDisplay = std::move(display);
}

void SLFastPathFinder::showDebug()
{
    if (!m_debugDisplay) {
        return;
    }
    // Links of every kind, the unreachable neighbours' too.
    for (const auto& node : m_nodes) {
        for (const SLFPFLink& link : node->links) {
            m_debugDisplay->addRoute(node->city->getFishPos(), link.points, kDebugTexture);
        }
    }
}

void SLFastPathFinder::hideDebug()
{
    if (m_debugDisplay) {
        m_debugDisplay->clear();
    }
}

void SLFastPathFinder::showPathDebug(const std::string& fromCity, const std::string& toCity)
{
    hideDebug();
    const CStrategicMap* map = CStrategicMap::getInstance();
    const SLCityManager* cities = map != nullptr ? map->getCityManager() : nullptr;
    SLCity* from = cities != nullptr ? cities->getCity(fromCity) : nullptr;
    SLCity* to = cities != nullptr ? cities->getCity(toCity) : nullptr;
    std::vector<int32_t> ids;
    if (!m_debugDisplay || from == nullptr || to == nullptr
        || !findPathByPos(from->getFishPos(), to->getFishPos(), &ids, LandAndSea)) {
        return;
    }
    // ids run from the first city to the second, so each link is looked up on the earlier city
    // toward the next.
    for (size_t i = 0; i + 1 < ids.size(); ++i) {
        SLFPFNode* node = getNode(ids[i]);
        const SLFPFLink* link = node != nullptr ? findLink(node, getNode(ids[i + 1])) : nullptr;
        if (link != nullptr) {
            m_debugDisplay->addRoute(node->city->getFishPos(), link->points, kDebugPathTexture);
        }
    }
}

void SLFastPathFinder::buildGraph()
{
    // Nodes are pushed in city-manager index order while getNode reads m_nodes at a city id. A
    // second call drops the old nodes and every link into them.
    m_nodes.clear();
    const CStrategicMap* map = CStrategicMap::getInstance();
    const SLCityManager* cities = map != nullptr ? map->getCityManager() : nullptr;
    if (cities == nullptr) {
        return;
    }
    for (int32_t i = 0; i < cities->getCitiesCount(); ++i) {
        auto node = std::make_unique<SLFPFNode>();
        node->city = cities->getCityByIndex(i);
        m_nodes.push_back(std::move(node));
    }
    // Links are built only after every node exists, because each link's target comes from getNode.
    for (const auto& node : m_nodes) {
        buildNodeLinks(*node);
    }
}

void SLFastPathFinder::buildNodeLinks(SLFPFNode& node)
{
    CStrategicMap* map = CStrategicMap::getInstance();
    if (map == nullptr || node.city == nullptr) {
        return;
    }
    std::vector<SLCity*> neighbours;
    if (const SLZoneBorders* borders = map->getZoneBorders()) {
        borders->getNeighbourCities(node.city, neighbours);
    }
    CStrategicPassabilityMap* passability = map->getPassabilityMap();
    // Added to the land grid's search map for the land searches below, then removed and deleted
    // before the sea links are made.
    auto* rule = new SLFPFSubscriber(map->getZoneMap(), node.city->getId());
    if (passability != nullptr) {
        passability->getLandGrid().getSearchMap().addSubscriber(rule, false);
    }
    node.links.assign(neighbours.size(), SLFPFLink());
    for (size_t i = 0; i < neighbours.size(); ++i) {
        SLFPFLink& link = node.links[i];
        link.target = getNode(neighbours[i]->getId());
        // Reset before each search, so the grid path may enter only this neighbour's zone.
        rule->neighbourId = neighbours[i]->getId();
        std::vector<Vector3> points;
        if (passability != nullptr
            && passability->findGridPath(CStrategicPassabilityMap::kLandGrid, map->getHeightMap(),
                node.city->getFishPos(), neighbours[i]->getFishPos(), points)) {
            // This city's figure is put in front, so the points start there and routeLength also
            // counts the first leg.
            link.points.reserve(points.size() + 1);
            link.points.push_back(node.city->getFishPos());
            link.points.insert(link.points.end(), points.begin(), points.end());
            link.weight = routeLength(link.points);
            link.type = SLFPFLink::Land;
        } else {
            // An unreached neighbour keeps type None, which findPath skips; showDebug still draws
            // its empty points.
            link.weight = -1.0f;
        }
    }
    if (passability != nullptr) {
        passability->getLandGrid().getSearchMap().removeSubscriber(rule);
    }
    delete rule;

    const SLCityManager* cities = map->getCityManager();
    // Each other city index is tried as an id; a missing or empty sea route adds no link. Sea
    // links are placed after the land links.
    for (int32_t other = 0; other < cities->getCitiesCount(); ++other) {
        const SLRoute* route = map->getSeaRoute(node.city->getId(), other);
        if (route == nullptr || route->empty() || other == node.city->getId()) {
            continue;
        }
        SLFPFLink link;
        link.target = getNode(other);
        link.weight = routeLength(*route);
        link.points = *route;
        link.type = SLFPFLink::Sea;
        node.links.push_back(std::move(link));
    }
}

SLFPFNode* SLFastPathFinder::getNode(int32_t cityId) const
{
    if (cityId < 0 || cityId >= getNodeCount()) {
        return nullptr;
    }
    return m_nodes[static_cast<size_t>(cityId)].get();
}

SLFPFLink* SLFastPathFinder::findLink(SLFPFNode* node, SLFPFNode* target) const
{
    if (node == nullptr) {
        return nullptr;
    }
    // Returns the first match; land links come before sea links, so a pair joined both ways gives
    // the land link.
    for (SLFPFLink& link : node->links) {
        if (link.target == target) {
            return &link;
        }
    }
    return nullptr;
}

bool SLFastPathFinder::isNodeUsable(const SLFPFNode* node) const
{
    if (m_playersPassability == nullptr || node == nullptr || node->city == nullptr) {
        return true;
    }
    const int32_t owner = node->city->getPlayerId();
    if (owner < 0 || static_cast<size_t>(owner) >= m_playersPassability->size()) {
        return true;
    }
    return (*m_playersPassability)[static_cast<size_t>(owner)].passable;
}

// Manhattan distance in x and z only: figures at (0, 0) and (3, -4) give 7.
float SLFastPathFinder::estimate(const SLFPFNode* from, const SLFPFNode* goal) const
{
    const Vector3& a = from->city->getFishPos();
    const Vector3& b = goal->city->getFishPos();
    return std::fabs(b.z - a.z) + std::fabs(b.x - a.x);
}

bool SLFastPathFinder::findPathByPos(
    const Vector3& from, const Vector3& to, std::vector<int32_t>* out, int32_t routeKey)
{
    CStrategicMap* map = CStrategicMap::getInstance();
    if (map == nullptr || map->getZoneMap() == nullptr) {
        return false;
    }
    const SLCityManager* cities = map->getCityManager();
    // The zone map's id for each position is used as a city-manager index. The start comes from
    // `from` and is passed second, to fit findPath's goal-first order.
    SLCity* start = cities->getCityByIndex(map->getZoneMap()->getCityId(from));
    SLCity* goal = cities->getCityByIndex(map->getZoneMap()->getCityId(to));
    return findPath(goal, start, out, routeKey);
}

bool SLFastPathFinder::findPath(
    SLCity* goalCity, SLCity* startCity, std::vector<int32_t>* out, int32_t routeKey)
{
    if (goalCity == nullptr || startCity == nullptr) {
        return false;
    }
    // For the same city, the result is true and nothing is appended; getPathLength turns this into
    // 0.
    if (goalCity == startCity) {
        return true;
    }
    SLFPFNode* goal = getNode(goalCity->getId());
    SLFPFNode* start = getNode(startCity->getId());
    // Only the goal is checked against the table here; the start may have an impassable owner,
    // while every other city entered is checked below.
    if (goal == nullptr || start == nullptr || !isNodeUsable(goal)) {
        return false;
    }
    for (const auto& node : m_nodes) {
        node->costSoFar = 0.0f;
        node->estimatedTotal = 0.0f;
        node->parent = nullptr;
        node->open = false;
        node->closed = false;
        node->heapPosition = -1;
    }
    m_open.clear();
    start->open = true;
    heapPush(start);
    while (!m_open.empty()) {
        SLFPFNode* current = heapPop();
        if (current == goal) {
            if (out != nullptr) {
                // Parents are followed from the goal, and only the appended part is reversed, so
                // earlier contents of out stay and the new ids run from start to goal.
                const size_t first = out->size();
                for (SLFPFNode* node = goal; node != nullptr; node = node->parent) {
                    out->push_back(node->city->getId());
                }
                std::reverse(out->begin() + static_cast<std::ptrdiff_t>(first), out->end());
            }
            return true;
        }
        for (SLFPFLink& link : current->links) {
            // Keys 0 and 1 match the Land and Sea link types, and key 2 takes both. None links are
            // always skipped.
            if (link.type == SLFPFLink::None || (routeKey != LandAndSea && link.type != routeKey)) {
                continue;
            }
            SLFPFNode* target = link.target;
            if (target == nullptr || target->closed || !isNodeUsable(target)) {
                continue;
            }
            // A sea link of length 50 costs 100, so a land link of 80 to the same city wins.
            const float step = link.type == SLFPFLink::Sea ? link.weight * 2.0f : link.weight;
            const float candidate = current->costSoFar + step;
            // An open node changes only for a strictly cheaper cost; a node that is neither open
            // nor closed is always taken.
            if (target->open && target->costSoFar <= candidate) {
                continue;
            }
            target->costSoFar = candidate;
            target->parent = current;
            target->estimatedTotal = candidate + estimate(target, goal);
            // The key only drops here, so sifting up restores the order and the sift down then
            // finds nothing to do.
            if (target->open && target->heapPosition >= 0) {
                heapUp(target->heapPosition);
                heapDown(target->heapPosition);
            } else {
                target->open = true;
                heapPush(target);
            }
        }
        // A closed node is never reopened, even if a cheaper way to it turns up later.
        current->closed = true;
    }
    return false;
}

float SLFastPathFinder::getPathLength(const Vector3& from, const Vector3& to)
{
    std::vector<int32_t> ids;
    // Stored weights are summed, so sea legs count once here though the search doubled them: land
    // 30 plus sea 40 gives 70.
    if (!findPathByPos(from, to, &ids, LandAndSea)) {
        return -1.0f;
    }
    if (ids.size() < 2) {
        return 0.0f;
    }
    float length = 0.0f;
    for (size_t i = 1; i < ids.size(); ++i) {
        if (const SLFPFLink* link = findLink(getNode(ids[i - 1]), getNode(ids[i]))) {
            length += link->weight;
        }
    }
    return length;
}

// --- The open list: a binary min-heap on the estimated total ---

void SLFastPathFinder::heapSwap(int32_t a, int32_t b)
{
    // Keeps heapPosition equal to the slot, which the re-sort in findPath relies on.
    std::swap(m_open[static_cast<size_t>(a)], m_open[static_cast<size_t>(b)]);
    m_open[static_cast<size_t>(a)]->heapPosition = a;
    m_open[static_cast<size_t>(b)]->heapPosition = b;
}

void SLFastPathFinder::heapUp(int32_t index)
{
    while (index > 0) {
        // The children of slot i are 2i+1 and 2i+2, so slots 5 and 6 have the parent 2.
        const int32_t parent = (index - 1) / 2;
        if (m_open[static_cast<size_t>(parent)]->estimatedTotal
            <= m_open[static_cast<size_t>(index)]->estimatedTotal) {
            return;
        }
        heapSwap(parent, index);
        index = parent;
    }
}

void SLFastPathFinder::heapDown(int32_t index)
{
    const int32_t count = static_cast<int32_t>(m_open.size());
    for (;;) {
        const int32_t left = 2 * index + 1;
        const int32_t right = left + 1;
        int32_t least = index;
        if (left < count
            && m_open[static_cast<size_t>(left)]->estimatedTotal
                < m_open[static_cast<size_t>(least)]->estimatedTotal) {
            least = left;
        }
        if (right < count
            && m_open[static_cast<size_t>(right)]->estimatedTotal
                < m_open[static_cast<size_t>(least)]->estimatedTotal) {
            least = right;
        }
        if (least == index) {
            return;
        }
        heapSwap(index, least);
        index = least;
    }
}

void SLFastPathFinder::heapPush(SLFPFNode* node)
{
    node->heapPosition = static_cast<int32_t>(m_open.size());
    m_open.push_back(node);
    heapUp(node->heapPosition);
}

SLFPFNode* SLFastPathFinder::heapPop()
{
    // The root holds the least estimated total. The last node moves into the root's slot and sifts
    // down; with one node, the swap is with itself and the list ends empty.
    SLFPFNode* top = m_open.front();
    heapSwap(0, static_cast<int32_t>(m_open.size()) - 1);
    m_open.pop_back();
    top->heapPosition = -1;
    if (!m_open.empty()) {
        heapDown(0);
    }
    return top;
}
