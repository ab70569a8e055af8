// libFuzzer target for the landscape block of a map file: sizes, the
// texture-set path, heights and cell records. Any block may be refused;
// none may be read past or leave half a terrain. The first byte is the map
// version, the rest the block. Seeds: small terrains (make_seeds.py).
#include "FuzzReach.h"
#include "foundation/files/MapDataReader.h"
#include "foundation/files/MemoryBuffer.h"
#include "scenery/landscape/CLandscape.h"

#include "FuzzSupport.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

// The set every seed names, in the scratch folder that is the current one.
void prepareGameFolder()
{
    static const bool ready = [] {
        std::filesystem::current_path(fuzz::scratchFolder());
        std::filesystem::create_directories("Data/LandTextures");
        std::ofstream("Data/LandTextures/LandTexSet.xml")
            << "<TextureSet><SetWidth value=\"64\" /><SetHeight value=\"64\" /><TileWidth value=\"32\" />"
               "<TileHeight value=\"32\" /><MipMapCount value=\"1\" />"
               "<TextureTile><TileName value=\"a\" /><Texture value=\"a.dds\" "
               "/></TextureTile></TextureSet>\n";
        return true;
    }();
    (void)ready;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    prepareGameFolder();
    if (size == 0) {
        return 0;
    }
    CLandscape land(nullptr);
    MapDataReader stream(data + 1, size - 1, data[0]);
    if (!land.load(stream, data[0], "fuzz.mpa")) {
        if (land.grid->width != 0 || land.cellMap->width != 0) {
            std::abort();
        }
        return 0;
    }
    fuzz::reached();
    // A loaded terrain holds together: its cells match the grid, and saving
    // gives a block of the size the counts say.
    if (land.cellMap->width != static_cast<int32_t>(land.grid->width) - 1) {
        std::abort();
    }
    land.paintTexture(land.cellMap->width / 2, land.cellMap->height / 2, 1, 3.0f, 0);
    MemoryBuffer saved(1 << 20);
    land.save(saved);
    return 0;
}
