// A world for terrain tests: a temporary game folder whose Data holds the
// game's landscape content and shaders (linked, read-only), a virtual file
// system over them, a device (the null back end unless one is given), a
// mesh container and a scene with a visibility manager.
#pragma once

#include "foundation/files/MapDataReader.h"
#include "foundation/files/MemoryBuffer.h"
#include "foundation/vfs/VFSManager.h"
#include "render/camera/CGameCamera.h"
#include "render/mesh/MeshContainer.h"
#include "render/scene/CSceneManager.h"

#include "support/SceneTestSupport.h"

#include <filesystem>
#include <memory>
#include <string>

namespace testing_support {

class LandscapeWorld {
public:
    LandscapeWorld(IDirect3D9* direct3D = nullptr, IDirect3DDevice9* gl = nullptr, HWND window = nullptr)
        : device(direct3D != nullptr ? std::make_unique<SceneDevice>(direct3D, gl, window)
                                     : std::make_unique<SceneDevice>())
    {
        const std::filesystem::path data(KELMO_DATA_DIR);
        const std::filesystem::path own = folder.path() / "Data";
        std::filesystem::create_directory_symlink(data / "LandTextures", own / "LandTextures");
        std::filesystem::create_directory_symlink(data / "Misc", own / "Misc");
        for (const auto& entry : std::filesystem::directory_iterator(data / "Shader")) {
            if (entry.path().extension() != ".fx") {
                std::filesystem::copy_file(entry.path(), own / "Shader" / entry.path().filename());
            }
        }
        // As the game mounts its Data (no folder name holds a '?').
        VFS::mountFolderTree("Data", "?");
        scene = std::make_unique<CSceneManager>(device->device());
        BoxRanges bounds { -100.0f, 1200.0f, -100.0f, 400.0f, -1200.0f, 100.0f };
        scene->createOctree(bounds);
        camera = scene->createCamera("terrain");
        camera->setAspect(1.0f);
        camera->setFov(1.0f);
        camera->setNearFar(1.0f, 2000.0f);
    }

    GameFolder folder;
    VFS::VFSManager files;
    std::unique_ptr<SceneDevice> device;
    MeshContainer meshes;
    std::unique_ptr<CSceneManager> scene;
    CGameCamera* camera = nullptr;
};

inline MapDataReader readerOf(const MemoryBuffer& buffer)
{
    return MapDataReader(buffer.getData(), static_cast<size_t>(buffer.getLength()), 7);
}

} // namespace testing_support
