// The maker of the shipped sea-route table. The game's own grid search
// gives up after its node limit, which the long ways between the seas pass
// (the Channel to the Levant), so the table is made here with one unbounded
// search per port over the whole ship grid: every pair of ports joined by
// water gets its shortest way, kept as the corners the game's search keeps.
#pragma once

#include "StrategicLevel/map/SLSeaPathTable.h"

#include <cstdint>
#include <vector>

class CStrategicMap;

// Shortest ways over a grid of open and closed cells: eight neighbours a
// step, a diagonal step never past a closed corner, as the game's search.
class SeaGridSearch {
public:
    // open[column + row * width] != 0 for a cell ships may enter.
    SeaGridSearch(std::vector<uint8_t> open, int32_t width, int32_t height);

    // Every cell's shortest way from the start cell (entered whatever it holds).
    void searchFrom(int32_t column, int32_t row);
    // The last search reached the cell (an open one, or the start).
    bool reached(int32_t column, int32_t row) const;
    // The way's length to a reached cell in cells.
    double lengthTo(int32_t column, int32_t row) const;
    // The corners of the way to a reached cell, start left out, the cell
    // last: a cell is a corner where the straight line from the corner after
    // it past it runs into a closed cell. Empty for the start itself.
    void cornersTo(int32_t column, int32_t row, std::vector<int32_t>& cells) const;

    int32_t getWidth() const { return m_width; }
    int32_t getHeight() const { return m_height; }

private:
    bool isOpen(int32_t column, int32_t row) const;
    bool isLineOpen(int32_t from, int32_t to) const;

    std::vector<uint8_t> m_open;
    int32_t m_width;
    int32_t m_height;
    // Costs in whole units of the straight step, diagonals 99/70 of it.
    std::vector<uint32_t> m_cost;
    std::vector<int32_t> m_parent;
    std::vector<std::vector<int32_t>> m_buckets;
};

namespace SeaRouteMaker {

// The routes between every ordered pair of the map's cities in the form the
// game keeps them (the city's position, the corners at ground height, the
// other city's position); none where water does not join them. The map must
// be loaded with every player's passability reset.
SLSeaRouteTable makeRoutes(CStrategicMap& map);

} // namespace SeaRouteMaker
