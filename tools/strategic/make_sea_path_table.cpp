// Makes Data/StrategicMap/SeaPathTable.spt over the shipped map and the
// campaign's cities, so that the game need not make it at its first start.
// Unlike the game's own rebuild it searches without a node limit, so every
// pair of ports joined by water has its shortest route. Run from the
// repository's root:
//
//     build/release/tools/strategic/make_sea_path_table [output file]
//
// It reads the map files the shipped configuration names, the game
// parameters (Data/XmlFiles/GameParams.xml) and the city figures, and
// writes the table through a temporary file. Exit code 0 on success.
#include "SeaRouteMaker.h"
#include "StrategicLevel/map/CStrategicMap.h"
#include "StrategicLevel/map/CStrategicPassabilityMap.h"
#include "foundation/attr/AttributeXml.h"
#include "foundation/cvars/CVarCatalogue.h"
#include "foundation/cvars/ConfigFiles.h"
#include "foundation/files/FileWriter.h"
#include "foundation/vfs/VFSManager.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    const std::string output = argc > 1 ? argv[1] : "Data/StrategicMap/SeaPathTable.spt";
    for (CVar* variable : { cv_ai_slMapName, cv_ai_slPassShipName, cv_ai_slPassNonShipName, cv_ai_slZoneMap,
             cv_ai_slZoneMapTex }) {
        variable->setFromString(shippedValue(variable->name));
    }
    VFS::VFSManager vfs;
    VFS::mountFolderTree("Data\\StrategicMap", "");
    const Attr::AttributeHandle params = Attr::loadFromXmlFile("Data\\XmlFiles\\GameParams.xml");
    if (!params) {
        std::fprintf(stderr, "make_sea_path_table: Data/XmlFiles/GameParams.xml cannot be read\n");
        return 1;
    }
    CStrategicMap map(nullptr, params);
    if (!map.load()) {
        std::fprintf(stderr, "make_sea_path_table: the map cannot be loaded\n");
        return 1;
    }
    map.getPassabilityMap()->resetPlayersPassability();
    const SLSeaRouteTable table = SeaRouteMaker::makeRoutes(map);
    const std::vector<uint8_t> bytes = SLSeaPathTable::write(table);
    int32_t routes = 0;
    for (const auto& row : table) {
        for (const auto& route : row) {
            routes += route != nullptr ? 1 : 0;
        }
    }
    if (!core::writeFileReplacing(output, bytes.data(), bytes.size())) {
        std::fprintf(stderr, "make_sea_path_table: %s cannot be written\n", output.c_str());
        return 1;
    }
    std::printf("%s: %zu cities, %d routes, %zu bytes\n", output.c_str(), map.getCityPositions().size(),
        routes, bytes.size());
    return 0;
}
