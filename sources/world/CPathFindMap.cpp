/*
 * Builds a grid of path nodes from a byte array and searches it with A*, using either four or
 * eight neighbours per step. Subscribers can refuse any node or add to its cost. nodeRule caches
 * their answers per search, using a stamp counter, so the large per-node arrays are never cleared
 * between searches. After a search, the route found is cut down to its corner nodes and handed
 * back as node centres in world space. init must run before find, and subscribers added or removed
 * between searches take effect on the next search.
 */
#include "world/CPathFindMap.h"

#include "foundation/cvars/CVarCatalogue.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace AI::Path {

namespace {

// m_state is read only for nodes whose m_stamp equals the current search. The states a node held
// in earlier searches stay in the array, and that stamp check leaves them out.
enum : uint8_t { kUnseen = 0, kOpen = 1, kExpanded = 2 };

} // namespace

// Only subscriptions added with owned set are deleted here; all others stay with whoever added
// them.
CPathFindMap::~CPathFindMap()
{
    for (const Subscription& s : m_subscribers) {
        if (s.owned) {
            delete s.subscriber;
        }
    }
}

// Re-initialising drops all nodes first. On null cells or a non-positive size, the map stays empty
// with width and height 0, and every find on it returns 1. A non-positive node size is treated as
// 1.0f.
void CPathFindMap::init(const uint8_t* cells, float nodeWidth, float nodeDepth, int32_t nodeLimit,
    int32_t width, int32_t height, int32_t stride)
{
    m_nodes.clear();
    m_width = 0;
    m_height = 0;
    m_nodeWidth = nodeWidth > 0.0f ? nodeWidth : 1.0f;
    m_nodeDepth = nodeDepth > 0.0f ? nodeDepth : 1.0f;
    m_nodeLimit = nodeLimit;
    if (cells == nullptr || width < 1 || height < 1 || stride < 1) {
        return;
    }
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    m_nodes.resize(count);
    for (size_t i = 0; i < count; ++i) {
        // Node i is read from byte i * stride in row-major order. For example, with width 3 and
        // stride 4, the node at column 2, row 1 is node 5 and is read from byte 20.
        const uint8_t byte = cells[i * static_cast<size_t>(stride)];
        m_nodes[i].value = byte;
        m_nodes[i].flags[0] = byte == kClosedByte ? kNodeClosed : 0u;
    }
    m_width = width;
    m_height = height;
    // All stamps start at 0 and so does m_search, so the first find raises m_search to 1 and makes
    // every stamp stale.
    m_stamp.assign(count, 0);
    m_ruleStamp.assign(count, 0);
    m_state.assign(count, kUnseen);
    m_ruleOpen.assign(count, 0);
    m_ruleCost.assign(count, 0.0f);
    m_cost.assign(count, 0.0f);
    m_parent.assign(count, -1);
    m_search = 0;
}

// A null subscriber is ignored. Adding the same pointer again is also ignored, and the owned flag
// it was first added with is kept.
void CPathFindMap::addSubscriber(PFNodeSubscriber* subscriber, bool owned)
{
    if (subscriber == nullptr) {
        return;
    }
    for (const Subscription& s : m_subscribers) {
        if (s.subscriber == subscriber) {
            return;
        }
    }
    m_subscribers.push_back({ subscriber, owned });
}

// The entry is erased before the delete, so the list never holds a deleted pointer. A subscriber
// that is not in the list is left alone.
void CPathFindMap::removeSubscriber(PFNodeSubscriber* subscriber)
{
    for (auto it = m_subscribers.begin(); it != m_subscribers.end(); ++it) {
        if (it->subscriber == subscriber) {
            const bool owned = it->owned;
            m_subscribers.erase(it);
            if (owned) {
                delete subscriber;
            }
            return;
        }
    }
}

// Returns null for any column or row outside the grid; nodes are stored row-major.
const PathNode* CPathFindMap::getNode(int32_t column, int32_t row) const
{
    if (column < 0 || row < 0 || column >= m_width || row >= m_height) {
        return nullptr;
    }
    return &m_nodes[static_cast<size_t>(column) + static_cast<size_t>(row) * static_cast<size_t>(m_width)];
}

// World x maps to columns and world -z to rows, so rows grow toward negative z. Example: with
// nodes of 2 by 2, position (5, y, -3) gives c = 2.5 and r = 1.5, so column 2 and row 1. The
// negated range tests also reject NaN.
bool CPathFindMap::nodeAt(const Vector3& position, int32_t& column, int32_t& row) const
{
    const float c = position.x / m_nodeWidth;
    const float r = -position.z / m_nodeDepth;
    if (!(c >= 0.0f && c < static_cast<float>(m_width)) || !(r >= 0.0f && r < static_cast<float>(m_height))) {
        return false;
    }
    column = static_cast<int32_t>(c);
    row = static_cast<int32_t>(r);
    return true;
}

// Returns the middle of the node at height 0: column 2, row 1 with nodes of 2 by 2 gives (5, 0,
// -3).
Vector3 CPathFindMap::nodeCentre(int32_t column, int32_t row) const
{
    return Vector3((static_cast<float>(column) + 0.5f) * m_nodeWidth, 0.0f,
        -(static_cast<float>(row) + 0.5f) * m_nodeDepth);
}

// Unlike nodeRule, this is not cached: it asks every subscriber again on each call.
bool CPathFindMap::isNodePassable(int32_t column, int32_t row)
{
    const PathNode* node = getNode(column, row);
    if (node == nullptr || (node->flags[0] & kNodeClosed) != 0) {
        return false;
    }
    for (const Subscription& s : m_subscribers) {
        if (!s.subscriber->isPassable(*this, column, row)) {
            return false;
        }
    }
    return true;
}

// The first call for a node in a search asks the subscribers in order and stops at the first
// refusal. Later calls in the same search return the stored answer. A closed node asks no
// subscriber and costs 0. For a node refused partway, the stored cost is the sum from the
// subscribers asked before the refusal.
bool CPathFindMap::nodeRule(int32_t index, float& extra)
{
    const size_t i = static_cast<size_t>(index);
    if (m_ruleStamp[i] != m_search) {
        m_ruleStamp[i] = m_search;
        const int32_t column = index % m_width;
        const int32_t row = index / m_width;
        bool open = (m_nodes[i].flags[0] & kNodeClosed) == 0;
        float cost = 0.0f;
        for (size_t k = 0; open && k < m_subscribers.size(); ++k) {
            PFNodeSubscriber* rule = m_subscribers[k].subscriber;
            open = rule->isPassable(*this, column, row);
            if (open) {
                cost += static_cast<float>(rule->getCost(*this, column, row));
            }
        }
        m_ruleOpen[i] = open ? 1 : 0;
        m_ruleCost[i] = cost;
    }
    extra = m_ruleCost[i];
    return m_ruleOpen[i] != 0;
}

// Returns the distance in world units. For example, with 1 by 1 nodes and offsets dx = 3 and dz =
// 4, it gives 4 + 0.414 * 3, about 5.24.
float CPathFindMap::estimate(int32_t index, int32_t goalColumn, int32_t goalRow) const
{
    const float dx = std::fabs(static_cast<float>(index % m_width - goalColumn)) * m_nodeWidth;
    const float dz = std::fabs(static_cast<float>(index / m_width - goalRow)) * m_nodeDepth;
    // Octile distance: diagonal steps while both differ, then straight ones.
    const float low = std::min(dx, dz);
    return std::max(dx, dz) + (std::sqrt(2.0f) - 1.0f) * low;
}

// Returns 0 when a route is found, having appended its points to path without clearing it. Returns
// 1 when the map is empty, when either point lies off the map, when no route exists, or when
// m_nodeLimit expansions are spent. m_lastExpanded reports how many nodes were expanded.
int32_t CPathFindMap::find(const Vector3& from, const Vector3& to, std::vector<Vector3>& path, bool diagonal)
{
    m_lastExpanded = 0;
    int32_t startColumn = 0;
    int32_t startRow = 0;
    int32_t goalColumn = 0;
    int32_t goalRow = 0;
    if (m_nodes.empty() || !nodeAt(from, startColumn, startRow) || !nodeAt(to, goalColumn, goalRow)) {
        return 1;
    }
    const int32_t start = startColumn + startRow * m_width;
    const int32_t goal = goalColumn + goalRow * m_width;
    // Start and goal in the same node count as found, and nothing is appended to path.
    if (start == goal) {
        return 0;
    }
    // Each search gets a new stamp. When the counter wraps to 0, old stamps could match a new
    // search, so all stamps are reset and the count restarts at 1.
    if (++m_search == 0) {
        // The stamps wrapped: start them afresh.
        std::fill(m_stamp.begin(), m_stamp.end(), 0u);
        std::fill(m_ruleStamp.begin(), m_ruleStamp.end(), 0u);
        m_search = 1;
    }
    const float straightX = m_nodeWidth;
    const float straightZ = m_nodeDepth;
    const float slant = std::sqrt(m_nodeWidth * m_nodeWidth + m_nodeDepth * m_nodeDepth);
    // The first four steps are straight and the last four diagonal. Steps 0 and 1 change the
    // column, and steps 2 and 3 change the row.
    static constexpr int32_t kSteps[8][2]
        = { { 1, 0 }, { -1, 0 }, { 0, 1 }, { 0, -1 }, { 1, 1 }, { 1, -1 }, { -1, 1 }, { -1, -1 } };
    const int32_t stepCount = diagonal ? 8 : 4;
    // The comparison is reversed so that the standard heap functions keep the lowest total at the
    // front.
    const auto after = [](const OpenEntry& a, const OpenEntry& b) { return a.total > b.total; };

    m_open.clear();
    m_stamp[static_cast<size_t>(start)] = m_search;
    m_state[static_cast<size_t>(start)] = kOpen;
    m_cost[static_cast<size_t>(start)] = 0.0f;
    m_parent[static_cast<size_t>(start)] = -1;
    m_open.push_back({ estimate(start, goalColumn, goalRow), start });
    bool found = false;
    // A node can sit in the heap more than once, once for each time a cheaper cost was found.
    // Entries that are out of date are skipped when they are popped.
    while (!m_open.empty()) {
        std::pop_heap(m_open.begin(), m_open.end(), after);
        const OpenEntry entry = m_open.back();
        m_open.pop_back();
        const size_t current = static_cast<size_t>(entry.node);
        if (m_state[current] == kExpanded) {
            continue; // a stale entry of a node reached again more cheaply
        }
        // The goal is tested when it is popped, not when it is pushed, so its cost is final once
        // it is reached.
        if (entry.node == goal) {
            found = true;
            break;
        }
        // The limit is tested before each expansion, so with a limit of 0 even the start is never
        // expanded and find returns 1.
        if (m_lastExpanded >= m_nodeLimit) {
            break;
        }
        m_state[current] = kExpanded;
        ++m_lastExpanded;
        const int32_t column = entry.node % m_width;
        const int32_t row = entry.node / m_width;
        for (int32_t s = 0; s < stepCount; ++s) {
            const int32_t nc = column + kSteps[s][0];
            const int32_t nr = row + kSteps[s][1];
            if (nc < 0 || nr < 0 || nc >= m_width || nr >= m_height) {
                continue;
            }
            const int32_t next = nc + nr * m_width;
            const size_t n = static_cast<size_t>(next);
            if (m_stamp[n] == m_search && m_state[n] == kExpanded) {
                continue;
            }
            float extra = 0.0f;
            if (!nodeRule(next, extra)) {
                continue;
            }
            float step = s < 2 ? straightX : straightZ;
            if (s >= 4) {
                float ignored = 0.0f;
                // A diagonal step is allowed only when both side cells, (column, nr) and (nc,
                // row), are open, so a route never squeezes past a closed corner.
                if (!nodeRule(column + nr * m_width, ignored) || !nodeRule(nc + row * m_width, ignored)) {
                    continue;
                }
                step = slant;
            }
            // The cost of entering a node is the step length plus the extra cost the subscribers
            // give that node.
            const float candidate = m_cost[current] + step + extra;
            // A cost that only equals the known one does not replace it, so the first parent found
            // is kept on ties.
            if (m_stamp[n] == m_search && m_cost[n] <= candidate) {
                continue;
            }
            m_stamp[n] = m_search;
            m_state[n] = kOpen;
            m_cost[n] = candidate;
            m_parent[n] = entry.node;
            m_open.push_back({ candidate + estimate(next, goalColumn, goalRow), next });
            std::push_heap(m_open.begin(), m_open.end(), after);
        }
    }
    if (!found) {
        return 1;
    }
    // Only the corners of the way are kept: from the goal back, a node is
    // a corner when the straight line from the last corner past it is
    // blocked or, with path costs on, dearer than the way the search found
    // (a straight leg must not cut across land the search went round).
    const bool usePathCost = cv_d_usePathCost->boolValue();
    m_trace.clear();
    int32_t anchor = goal;
    m_trace.push_back(anchor);
    // A route was found and start differs from goal, so the goal has a parent. walked sums the
    // costs of candidate and anchor.
    int32_t candidate = m_parent[static_cast<size_t>(goal)];
    float walked = nodeCost(candidate) + nodeCost(anchor);
    // The loop follows parents back until it passes the start, whose parent is -1. The start
    // itself is never added to m_trace, so the points begin at the first corner or, failing one,
    // at the goal.
    for (int32_t next = m_parent[static_cast<size_t>(candidate)]; next != -1;
         next = m_parent[static_cast<size_t>(next)]) {
        const float chain = walked + nodeCost(next);
        float line = 0.0f;
        // Example: for goal G with parents A and then B, the anchor is G and A is the candidate.
        // If the line from G to B is blocked, A becomes the new anchor and walked restarts from
        // the costs of B and A. Otherwise walked takes the line's cost and B becomes the
        // candidate.
        if (!isLineOpen(anchor, next, line) || (usePathCost && chain < line)) {
            anchor = candidate;
            m_trace.push_back(anchor);
            walked = nodeCost(next) + nodeCost(anchor);
        } else {
            walked = line;
        }
        candidate = next;
    }
    // m_trace runs from the goal back, so it is read in reverse to append points from start to
    // goal.
    for (auto it = m_trace.rbegin(); it != m_trace.rend(); ++it) {
        path.push_back(nodeCentre(*it % m_width, *it / m_width));
    }
    return 0;
}

// Passability is ignored here; only the cached cost of the node is returned.
float CPathFindMap::nodeCost(int32_t index)
{
    float extra = 0.0f;
    (void)nodeRule(index, extra);
    return extra;
}

// cost starts with the cost of from and gains the cost of each node that the lambdas accept. A
// diagonal move checks its target and both side cells, but adds only the target's cost.
bool CPathFindMap::isLineOpen(int32_t from, int32_t to, float& cost)
{
    cost = nodeCost(from);
    float ignored = 0.0f;
    const auto diagonal = [&](int32_t column, int32_t row, int32_t nextColumn, int32_t nextRow) {
        // A step of both axes never cuts past a closed corner.
        if (!nodeRule(nextColumn + nextRow * m_width, ignored)
            || !nodeRule(nextColumn + row * m_width, ignored)
            || !nodeRule(column + nextRow * m_width, ignored)) {
            return false;
        }
        cost += nodeCost(nextColumn + nextRow * m_width);
        return true;
    };
    const auto straight = [&](int32_t column, int32_t row) {
        float extra = 0.0f;
        if (!nodeRule(column + row * m_width, extra)) {
            return false;
        }
        cost += extra;
        return true;
    };
    // walkLine decides which cells the line visits and calls one of the two lambdas for each step.
    return walkLine(from, to, m_width, diagonal, straight);
}

} // namespace AI::Path
