/*
 * Builds a table of sea routes between every ordered pair of cities on the strategic map.
 * makeRoutes copies the ship grid's passability into a SeaGridSearch and runs one shortest-path
 * search from each city's cell. For every other city it then asks cornersTo for the cells where
 * the found path turns, with the path straightened wherever the game's straight-line walk allows.
 * searchFrom must run before reached, lengthTo and cornersTo, which read the costs and parents it
 * leaves behind; each new search wipes out the previous one's.
 */
#include "SeaRouteMaker.h"

#include "StrategicLevel/map/CStrategicMap.h"
#include "StrategicLevel/map/CStrategicPassabilityMap.h"
#include "world/CPathFindMap.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <memory>

namespace {

// Step costs are in fixed point: a straight step costs 70, so any cost divided by 70 is a length
// in cells.
constexpr uint32_t kStraight = 70;
constexpr uint32_t kDiagonal = 99; // 99/70 is the diagonal's length to a few parts in a hundred thousand
// Marks a cell no search has reached; it is also the largest cost, so any real candidate beats it.
constexpr uint32_t kUnreached = std::numeric_limits<uint32_t>::max();

} // namespace

SeaGridSearch::SeaGridSearch(std::vector<uint8_t> open, int32_t width, int32_t height)
    : m_open(std::move(open))
    , m_width(width)
    , m_height(height)
    , m_buckets(kDiagonal + 1)
{
    // Negative sizes count as zero, and open is cut or padded with closed cells to exactly width
    // times height, so every index taken below lies inside it.
    const size_t count = static_cast<size_t>(std::max(width, 0)) * static_cast<size_t>(std::max(height, 0));
    m_open.resize(count, 0);
    m_cost.assign(count, kUnreached);
    m_parent.assign(count, -1);
}

bool SeaGridSearch::isOpen(int32_t column, int32_t row) const
{
    return column >= 0 && row >= 0 && column < m_width && row < m_height
        && m_open[static_cast<size_t>(column + row * m_width)] != 0;
}

void SeaGridSearch::searchFrom(int32_t column, int32_t row)
{
    // Cleared first, so a start outside the grid leaves every cell unreached rather than keeping
    // the previous search's results.
    std::fill(m_cost.begin(), m_cost.end(), kUnreached);
    std::fill(m_parent.begin(), m_parent.end(), -1);
    if (column < 0 || row < 0 || column >= m_width || row >= m_height) {
        return;
    }
    static constexpr int32_t kSteps[8][2]
        = { { 1, 0 }, { -1, 0 }, { 0, 1 }, { 0, -1 }, { 1, 1 }, { 1, -1 }, { -1, 1 }, { -1, -1 } };
    // Dial's buckets: every step costs less than the ring of buckets is long,
    // so a cell waits in the bucket of its cost and no heap is needed.
    const int32_t start = column + row * m_width;
    m_cost[static_cast<size_t>(start)] = 0;
    m_buckets[0].push_back(start);
    size_t pending = 1;
    // pending counts every queued entry, stale ones included, so the loop ends once the last
    // bucket has been drained.
    for (uint32_t distance = 0; pending > 0; ++distance) {
        // The ring has 100 buckets and each step adds 70 or 99, so all queued costs lie within
        // distance..distance+99 and never share a bucket with another cost. At distance 99, for
        // example, a cell of cost 140 waits in bucket 40. No step lands in the bucket being
        // walked, so clearing it afterwards loses nothing.
        std::vector<int32_t>& bucket = m_buckets[distance % m_buckets.size()];
        for (size_t k = 0; k < bucket.size(); ++k) {
            --pending;
            const int32_t node = bucket[k];
            if (m_cost[static_cast<size_t>(node)] != distance) {
                continue; // reached again more cheaply
            }
            const int32_t c = node % m_width;
            const int32_t r = node / m_width;
            for (int32_t s = 0; s < 8; ++s) {
                const int32_t nc = c + kSteps[s][0];
                const int32_t nr = r + kSteps[s][1];
                // A diagonal step is taken only when both cells beside it are open, so a path
                // never cuts across a land corner.
                if (!isOpen(nc, nr) || (s >= 4 && (!isOpen(nc, r) || !isOpen(c, nr)))) {
                    continue;
                }
                const uint32_t candidate = distance + (s >= 4 ? kDiagonal : kStraight);
                const size_t next = static_cast<size_t>(nc + nr * m_width);
                if (candidate >= m_cost[next]) {
                    continue;
                }
                m_cost[next] = candidate;
                m_parent[next] = node;
                m_buckets[candidate % m_buckets.size()].push_back(static_cast<int32_t>(next));
                ++pending;
            }
        }
        bucket.clear();
    }
}

bool SeaGridSearch::reached(int32_t column, int32_t row) const
{
    return column >= 0 && row >= 0 && column < m_width && row < m_height
        && m_cost[static_cast<size_t>(column + row * m_width)] != kUnreached;
}

double SeaGridSearch::lengthTo(int32_t column, int32_t row) const
{
    // The length is in straight steps: one diagonal step gives 99/70, about 1.414, and an
    // unreached cell gives 0.
    return reached(column, row) ? m_cost[static_cast<size_t>(column + row * m_width)] / double(kStraight)
                                : 0.0;
}

bool SeaGridSearch::isLineOpen(int32_t from, int32_t to) const
{
    // The game's straight walk, so that a leg it would refuse is never kept.
    return AI::Path::walkLine(
        from, to, m_width,
        [this](int32_t column, int32_t row, int32_t nextColumn, int32_t nextRow) {
            // Uses the same corner rule as searchFrom, so straight legs and search steps agree on
            // what is passable.
            return isOpen(nextColumn, nextRow) && isOpen(nextColumn, row) && isOpen(column, nextRow);
        },
        [this](int32_t column, int32_t row) { return isOpen(column, row); });
}

// Fills cells with the goal and the path cells where the route must turn, leaving out the start
// cell itself. Starting at the goal, it follows parents and keeps stretching a straight leg from
// the current anchor. When the line to the next cell is blocked, the last cell that could still be
// seen becomes the new anchor. For a path S, A, B, G where G cannot see S, the result is A, G.
void SeaGridSearch::cornersTo(int32_t column, int32_t row, std::vector<int32_t>& cells) const
{
    cells.clear();
    if (!reached(column, row)) {
        return;
    }
    const int32_t goal = column + row * m_width;
    int32_t candidate = m_parent[static_cast<size_t>(goal)];
    if (candidate < 0) {
        return; // the start
    }
    int32_t anchor = goal;
    cells.push_back(anchor);
    for (int32_t next = m_parent[static_cast<size_t>(candidate)]; next != -1;
         next = m_parent[static_cast<size_t>(next)]) {
        if (!isLineOpen(anchor, next)) {
            anchor = candidate;
            cells.push_back(anchor);
        }
        candidate = next;
    }
    // The cells were collected from the goal backwards, so they are reversed into travel order.
    std::reverse(cells.begin(), cells.end());
}

namespace SeaRouteMaker {

// Rows and columns follow the order of getCityPositions. An entry stays empty when a city has no
// cell on the grid, when two cities share one cell, or when no water joins them.
SLSeaRouteTable makeRoutes(CStrategicMap& map)
{
    const std::vector<Vector3> positions = map.getCityPositions();
    const size_t n = positions.size();
    SLSeaRouteTable table(n);
    for (auto& row : table) {
        row.resize(n);
    }
    CStrategicPassabilityMap* passability = map.getPassabilityMap();
    // Without a passability map, every route stays empty.
    if (passability == nullptr) {
        return table;
    }
    AI::Path::CPathFindMap& grid = passability->getShipGrid().getSearchMap();
    const int32_t width = grid.getWidth();
    const int32_t height = grid.getHeight();
    std::vector<uint8_t> open(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int32_t r = 0; r < height; ++r) {
        for (int32_t c = 0; c < width; ++c) {
            open[static_cast<size_t>(c + r * width)] = grid.isNodePassable(c, r) ? 1 : 0;
        }
    }
    SeaGridSearch search(std::move(open), width, height);
    const SLHeightMap* heights = map.getHeightMap();
    std::vector<int32_t> corners;
    for (size_t i = 0; i < n; ++i) {
        int32_t fromColumn = 0;
        int32_t fromRow = 0;
        if (!grid.nodeAt(positions[i], fromColumn, fromRow)) {
            continue;
        }
        // One search per starting city serves all of its destinations.
        search.searchFrom(fromColumn, fromRow);
        for (size_t j = 0; j < n; ++j) {
            int32_t toColumn = 0;
            int32_t toRow = 0;
            if (i == j || !grid.nodeAt(positions[j], toColumn, toRow)) {
                continue;
            }
            search.cornersTo(toColumn, toRow, corners);
            if (corners.empty()) {
                continue; // no water between them, or one cell for both
            }
            auto route = std::make_unique<SLRoute>();
            route->reserve(corners.size() + 2);
            // The ends are the cities' own positions; the corners between them are cell centres
            // lifted to the height map, or left at 0 when there is none.
            route->push_back(positions[i]);
            for (const int32_t cell : corners) {
                const Vector3 at = grid.nodeCentre(cell % width, cell / width);
                float y = 0.0f;
                if (heights != nullptr) {
                    heights->getHeightAt(at, y);
                }
                route->emplace_back(at.x, y, at.z);
            }
            route->push_back(positions[j]);
            table[i][j] = std::move(route);
        }
    }
    return table;
}

} // namespace SeaRouteMaker
