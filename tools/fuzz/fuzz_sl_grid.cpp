// libFuzzer target for the strategic byte grids (the zone grid and the ship
// and land grids share the layout): any bytes may be refused, none may be
// read past; a grid that loads is searched corner to corner. Seeds: small
// grids (make_seeds.py).
#include "FuzzReach.h"
#include "StrategicLevel/map/BaseMap2d.h"
#include "world/CPathFindMap.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    BaseMap2d<unsigned char> grid;
    if (!grid.loadFromBytes(data, size, "fuzz.bin")) {
        return 0;
    }
    fuzz::reached();
    unsigned char cell = 0;
    grid.get(grid.getWidth() - 1, grid.getHeight() - 1, cell);
    grid.get(-1, 0, cell);
    AI::Path::CPathFindMap search;
    search.init(grid.getCells().data(), 2.0f, 2.0f, 2000, grid.getWidth(), grid.getHeight(), 1);
    std::vector<Vector3> path;
    search.find(Vector3(1.0f, 0.0f, -1.0f),
        Vector3(grid.getWidth() * 2.0f - 1.0f, 0.0f, -(grid.getHeight() * 2.0f - 1.0f)), path, true);
    return 0;
}
