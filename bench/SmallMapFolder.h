// The small strategic test map in a game folder of its own, made current
// for the benchmark's life: the map's files under "Data\StrategicMap",
// the map variables naming them and a file system mounting them.
#pragma once

#include "StrategicLevel/cities/SLCityManager.h"
#include "StrategicLevel/map/CStrategicMap.h"
#include "foundation/attr/AttributeXml.h"
#include "foundation/cvars/CVarCatalogue.h"
#include "foundation/vfs/VFSManager.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>

struct SmallMapFolder {
    SmallMapFolder()
    {
        namespace fs = std::filesystem;
        char pattern[] = "/tmp/kelmo-bench-XXXXXX";
        folder = mkdtemp(pattern);
        const fs::path source = fs::path(KELMO_DATA_DIR) / ".." / "tests" / "fixtures" / "StrategicSmall";
        fs::create_directories(folder / "Data" / "StrategicMap");
        for (const auto& entry : fs::directory_iterator(source)) {
            fs::copy_file(entry.path(), folder / "Data" / "StrategicMap" / entry.path().filename());
        }
        previous = fs::current_path();
        fs::current_path(folder);
        const std::pair<CVar*, const char*> files[] = { { cv_ai_slMapName, "Heights.hmap" },
            { cv_ai_slPassShipName, "PassShip.bin" }, { cv_ai_slPassNonShipName, "PassLand.bin" },
            { cv_ai_slZoneMap, "Zones.bin" }, { cv_ai_slZoneMapTex, "Zones.tga" } };
        for (const auto& [variable, name] : files) {
            variable->setFromString((std::string("Data\\StrategicMap\\") + name).c_str());
        }
        vfs = std::make_unique<VFS::VFSManager>();
        VFS::mountFolderTree("Data\\StrategicMap", "");
    }
    ~SmallMapFolder()
    {
        vfs.reset();
        std::filesystem::current_path(previous);
        std::filesystem::remove_all(folder);
    }
    SmallMapFolder(const SmallMapFolder&) = delete;
    SmallMapFolder& operator=(const SmallMapFolder&) = delete;

    // The folder's map, its cities given their start parameters, loaded.
    static std::unique_ptr<CStrategicMap> loadMap()
    {
        auto map = std::make_unique<CStrategicMap>(
            nullptr, Attr::loadFromXmlFile("Data/StrategicMap/GameParams.xml"));
        map->getCityManager()->applyStartParams();
        map->load();
        return map;
    }

    std::filesystem::path folder;
    std::filesystem::path previous;
    std::unique_ptr<VFS::VFSManager> vfs;
};
