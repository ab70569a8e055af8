// The shipped map of Europe in a game folder of its own, made current for
// the benchmark's life: the repository's Data linked in, the map variables
// at their shipped values and a file system mounting "Data\StrategicMap".
#pragma once

#include "foundation/cvars/CVarCatalogue.h"
#include "foundation/cvars/ConfigFiles.h"
#include "foundation/vfs/VFSManager.h"

#include <cstdlib>
#include <filesystem>
#include <memory>

struct ShippedMapFolder {
    ShippedMapFolder()
    {
        namespace fs = std::filesystem;
        char pattern[] = "/tmp/kelmo-bench-XXXXXX";
        folder = mkdtemp(pattern);
        fs::create_directory_symlink(fs::path(KELMO_DATA_DIR), folder / "Data");
        previous = fs::current_path();
        fs::current_path(folder);
        for (CVar* variable : { cv_ai_slMapName, cv_ai_slPassShipName, cv_ai_slPassNonShipName,
                 cv_ai_slZoneMap, cv_ai_slZoneMapTex }) {
            variable->setFromString(shippedValue(variable->name));
        }
        vfs = std::make_unique<VFS::VFSManager>();
        VFS::mountFolderTree("Data\\StrategicMap", "");
    }
    ~ShippedMapFolder()
    {
        vfs.reset();
        std::filesystem::current_path(previous);
        std::filesystem::remove_all(folder);
    }
    ShippedMapFolder(const ShippedMapFolder&) = delete;
    ShippedMapFolder& operator=(const ShippedMapFolder&) = delete;

    std::filesystem::path folder;
    std::filesystem::path previous;
    std::unique_ptr<VFS::VFSManager> vfs;
};
