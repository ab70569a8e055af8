// SLFastPathFinder: routes of persons from city to city. Its graph has one
// node per city and two kinds of links: land routes to the cities of
// neighbouring zones (searched once on the land grid) and sea routes to
// every city the sea joins (the map's sea route table). A search is A* over
// the graph; the per-player table of the passability map keeps it out of
// the cities of nations it holds impassable, and sea links cost twice their
// length. The graph is built once, after the map and its sea routes.
//
// Searches share the nodes' state and one open list: one at a time, on the
// main thread. After the first search they allocate nothing but the output.
#pragma once

#include "StrategicLevel/map/SLSeaPathTable.h"
#include "foundation/Singleton.h"
#include "world/CPathFindMap.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class SLCity;
class SLZoneMap;
struct SLPlayerPassability;

namespace ScriptMgr {
class ScriptFunctionSet;
}

struct SLFPFNode;

struct SLFPFLink {
    enum Type : int32_t { Land = 0, Sea = 1, None = 3 };
    SLFPFNode* target = nullptr;
    // The route's length; -1 for a neighbour no land route reaches.
    float weight = 0.0f;
    // From this city's figure to the target's.
    SLRoute points;
    int32_t type = None;
};

struct SLFPFNode {
    SLCity* city = nullptr;
    std::vector<SLFPFLink> links;
    bool open = false;
    bool closed = false;
    SLFPFNode* parent = nullptr;
    float costSoFar = 0.0f;
    float estimatedTotal = 0.0f;
    int32_t heapPosition = -1;
};

// The rule on the land grid while one city's land links are built: only
// cells outside every zone or in the zones of the city and its neighbour.
// What draws the graph for debugging: rows of dots, each from a city's
// figure along a link's points. The level hands the finder the one of the
// map's visuals; without it the debug display draws nothing.
class SLPathDebugDisplay {
public:
    virtual ~SLPathDebugDisplay() = default;
    // One row, shown at once.
    virtual void addRoute(const Vector3& start, const SLRoute& points, const std::string& texture) = 0;
    // Every row off and gone.
    virtual void clear() = 0;
    virtual size_t getRouteCount() const = 0;
};

class SLFPFSubscriber : public AI::Path::PFNodeSubscriber {
public:
    SLFPFSubscriber(SLZoneMap* zoneMap, int32_t cityId);
    bool isPassable(const AI::Path::CPathFindMap& map, int32_t column, int32_t row) override;
    int32_t getCost(const AI::Path::CPathFindMap&, int32_t, int32_t) override { return 0; }

    int32_t neighbourId = -1;

private:
    SLZoneMap* m_zoneMap;
    int32_t m_cityId;
};

class SLFastPathFinder : public QCC::Singleton<SLFastPathFinder> {
public:
    // Route keys.
    enum RouteKey : int32_t { LandOnly = 0, SeaOnly = 1, LandAndSea = 2 };

    SLFastPathFinder();
    ~SLFastPathFinder() override;

    // One node per city of the map's city manager, then their links.
    void buildGraph();
    void buildNodeLinks(SLFPFNode& node);
    bool isGraphBuilt() const { return m_graphBuilt; }
    void setGraphBuilt(bool built) { m_graphBuilt = built; }

    // Between the cities whose zones hold the positions; ids appended from
    // the first city to the second (none: a reachability test).
    bool findPathByPos(const Vector3& from, const Vector3& to, std::vector<int32_t>* out, int32_t routeKey);
    bool findPath(SLCity* goal, SLCity* start, std::vector<int32_t>* out, int32_t routeKey);
    // The summed stored link weights along the route of key 2; -1 when there
    // is none, 0 within one city.
    float getPathLength(const Vector3& from, const Vector3& to);
    SLFPFLink* findLink(SLFPFNode* node, SLFPFNode* target) const;
    SLFPFNode* getNode(int32_t cityId) const;
    int32_t getNodeCount() const { return static_cast<int32_t>(m_nodes.size()); }

    // The debug display: every link of every city, or the links of the
    // route (key 2) between two cities named in the table, in blue; hiding
    // takes every row away. Script functions "sl_fast_path_finder_show_debug",
    // "sl_fast_path_finder_hide_debug" and "sl_fast_path_finder_show_path_debug".
    void showDebug();
    void hideDebug();
    void showPathDebug(const std::string& fromCity, const std::string& toCity);
    void setDebugDisplay(std::unique_ptr<SLPathDebugDisplay> display);
    SLPathDebugDisplay* getDebugDisplay() const { return m_debugDisplay.get(); }

    // The passability map's per-player table; searches read it.
    void setPlayersPassability(const std::vector<SLPlayerPassability>* table)
    {
        m_playersPassability = table;
    }

private:
    // A city whose owner the table holds impassable; an owner outside the
    // table is passable.
    bool isNodeUsable(const SLFPFNode* node) const;
    float estimate(const SLFPFNode* from, const SLFPFNode* goal) const;
    void heapPush(SLFPFNode* node);
    SLFPFNode* heapPop();
    void heapUp(int32_t index);
    void heapDown(int32_t index);
    void heapSwap(int32_t a, int32_t b);

    bool m_graphBuilt = false;
    std::vector<std::unique_ptr<SLFPFNode>> m_nodes;
    std::vector<SLFPFNode*> m_open;
    const std::vector<SLPlayerPassability>* m_playersPassability = nullptr;
    std::unique_ptr<SLPathDebugDisplay> m_debugDisplay;
    std::unique_ptr<ScriptMgr::ScriptFunctionSet> m_scriptFunctions;
};
