// AI::Path::CPathFindMap: the grid path search of the units, which the
// strategic map reuses for its ship and land grids.
//
// The map is a grid of nodes laid over the world: node (column, row) covers
// x from column * node width and z from -row * node depth downwards, the
// world's origin at its top-left corner. It is made from a byte grid in
// which the byte 160 closes a cell; attached subscribers may close more
// nodes or price them, asked once per node and search. A search is A* over
// the eight neighbours (four with the flag clear; a diagonal step never cuts
// past a closed corner) and gives up after expanding the node limit.
//
// Searches reuse the map's scratch storage: after the first search of a map
// they allocate nothing but the path they return. Main thread only.
#pragma once

#include "foundation/math/Vector3.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace AI::Path {

class CPathFindMap;

// A rule over the nodes of a search map: nodes it holds impassable are never
// entered, and its cost is added to each step into a node.
class PFNodeSubscriber {
public:
    virtual ~PFNodeSubscriber() = default;
    virtual bool isPassable(const CPathFindMap& map, int32_t column, int32_t row) = 0;
    virtual int32_t getCost(const CPathFindMap& map, int32_t column, int32_t row) = 0;
};

struct PathNode {
    // The cell's byte.
    int32_t value = 0;
    // Word 0 holds kNodeClosed; the others are the units' own.
    uint32_t flags[3] = {};
};

// The grid's straight walk between two cells of a grid `width` wide, as the
// search smooths its paths: a step of one axis asks `straight(column, row)`
// of the cell it enters; a step of both asks `diagonal(column, row,
// nextColumn, nextRow)`, which must refuse a step that cuts past a closed
// corner. False as soon as either refuses.
template <class Diagonal, class Straight>
bool walkLine(int32_t from, int32_t to, int32_t width, Diagonal diagonal, Straight straight)
{
    int32_t column = from % width;
    int32_t row = from / width;
    const int32_t toColumn = to % width;
    const int32_t toRow = to / width;
    const int32_t columnStep = toColumn > column ? 1 : -1;
    const int32_t rowStep = toRow > row ? 1 : -1;
    const int32_t columns = std::abs(toColumn - column);
    const int32_t rows = std::abs(toRow - row);
    const bool rowsMajor = columns < rows;
    const int32_t major = rowsMajor ? rows : columns;
    const int32_t minor = rowsMajor ? columns : rows;
    int32_t error = 2 * minor - major;
    for (int32_t i = 0; i < major; ++i) {
        if (error >= 1) {
            const int32_t nextColumn = column + columnStep;
            const int32_t nextRow = row + rowStep;
            if (!diagonal(column, row, nextColumn, nextRow)) {
                return false;
            }
            column = nextColumn;
            row = nextRow;
            error += 2 * (minor - major);
            continue;
        }
        if (rowsMajor) {
            row += rowStep;
        } else {
            column += columnStep;
        }
        if (!straight(column, row)) {
            return false;
        }
        error += 2 * minor;
    }
    return true;
}

class CPathFindMap {
public:
    static constexpr uint8_t kClosedByte = 160;
    static constexpr uint32_t kNodeClosed = 0x1;
    static constexpr int32_t kDefaultNodeLimit = 20000;

    CPathFindMap() = default;
    ~CPathFindMap();
    CPathFindMap(const CPathFindMap&) = delete;
    CPathFindMap& operator=(const CPathFindMap&) = delete;

    // The nodes of a grid of width x height cells, cell (x, y) at
    // cells[(x + y * width) * stride]; a null grid or a side below 1 leaves
    // the map empty (every search fails). Subscribers stay attached.
    void init(const uint8_t* cells, float nodeWidth, float nodeDepth, int32_t nodeLimit, int32_t width,
        int32_t height, int32_t stride);

    // 0 when a path was found: `path` then holds the centres of the corner
    // nodes of the way after the start node, the goal's last (nothing more
    // when both lie in one node); between two of them the way runs straight. 1 otherwise (outside the map, no
    // way, or the node limit reached), `path` untouched. With `diagonal` the eight neighbours count.
    int32_t find(const Vector3& from, const Vector3& to, std::vector<Vector3>& path, bool diagonal);

    // With `owned` the map deletes the subscriber when it is removed or the
    // map goes. Adding one twice adds nothing.
    void addSubscriber(PFNodeSubscriber* subscriber, bool owned);
    // Detaches (deleting it when owned); nothing for one not attached.
    void removeSubscriber(PFNodeSubscriber* subscriber);

    // The node's own flag and every subscriber's answer.
    bool isNodePassable(int32_t column, int32_t row);
    // Node under a world position; false outside the map.
    bool nodeAt(const Vector3& position, int32_t& column, int32_t& row) const;
    Vector3 nodeCentre(int32_t column, int32_t row) const;

    int32_t getWidth() const { return m_width; }
    int32_t getHeight() const { return m_height; }
    float getNodeWidth() const { return m_nodeWidth; }
    float getNodeDepth() const { return m_nodeDepth; }
    int32_t getNodeLimit() const { return m_nodeLimit; }
    const PathNode* getNode(int32_t column, int32_t row) const;
    // Nodes expanded by the last search.
    int32_t getLastExpanded() const { return m_lastExpanded; }

private:
    struct Subscription {
        PFNodeSubscriber* subscriber;
        bool owned;
    };
    struct OpenEntry {
        float total;
        int32_t node;
    };

    // Passability and extra cost of a node, asked of the rules once a search.
    bool nodeRule(int32_t index, float& extra);
    float estimate(int32_t index, int32_t goalColumn, int32_t goalRow) const;
    // The straight walk between two nodes, cell by cell, meets no closed
    // node; `cost` sums the first node's and every entered node's price.
    bool isLineOpen(int32_t from, int32_t to, float& cost);
    // A node's price from the rules (asked once a search).
    float nodeCost(int32_t index);

    std::vector<PathNode> m_nodes;
    int32_t m_width = 0;
    int32_t m_height = 0;
    float m_nodeWidth = 1.0f;
    float m_nodeDepth = 1.0f;
    int32_t m_nodeLimit = kDefaultNodeLimit;
    std::vector<Subscription> m_subscribers;

    // Scratch of the searches, stamped with the search's number so that no
    // pass clears it.
    uint32_t m_search = 0;
    std::vector<uint32_t> m_stamp;
    std::vector<uint32_t> m_ruleStamp;
    std::vector<uint8_t> m_state;
    std::vector<uint8_t> m_ruleOpen;
    std::vector<float> m_ruleCost;
    std::vector<float> m_cost;
    std::vector<int32_t> m_parent;
    std::vector<OpenEntry> m_open;
    std::vector<int32_t> m_trace;
    int32_t m_lastExpanded = 0;
};

} // namespace AI::Path
