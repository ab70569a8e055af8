// libFuzzer targets for the mesh readers: every input is written to a
// folder as a mesh file (fuzz_mesh) or a skinned-mesh file (fuzz_skinmesh,
// built with KELMO_FUZZ_SKINNED), mounted, loaded through the mesh container
// on a device of the null back end and drawn.
#include "foundation/vfs/VFSManager.h"
#include "platform/Window.h"
#include "platform/d3d9/D3D9Backend.h"
#include "render/device/CD3DDevice.h"
#include "render/mesh/MeshContainer.h"
#include "render/mesh/SkinnedMesh.h"
#include "render/texture/CTexture.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

struct Engine {
    Engine()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "kelmo-fuzz-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        folder = pattern;
        platform::WindowSettings settings;
        settings.headless = true;
        window = platform::createWindow(settings, nullptr);
        direct3D = d3d9::createDirect3D(d3d9::BackendKind::Null);
        D3DPRESENT_PARAMETERS params {};
        params.Windowed = TRUE;
        params.hDeviceWindow = window;
        if (window == nullptr || direct3D == nullptr
            || FAILED(direct3D->CreateDevice(0, D3DDEVTYPE_HAL, window, 0, &params, &renderDevice))) {
            std::abort();
        }
        textures = new CTextureContainer();
    }

    std::string folder;
    HWND window = nullptr;
    IDirect3D9* direct3D = nullptr;
    CTextureContainer* textures = nullptr;
};

Engine& engine()
{
    static Engine* made = new Engine();
    return *made;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Engine& e = engine();
#ifdef KELMO_FUZZ_SKINNED
    const char* const name = "input.skin";
#else
    const char* const name = "input.bin";
#endif
    {
        std::ofstream out(e.folder + "/" + name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    VFS::VFSManager vfs;
    vfs.mount(e.folder, "filesystem");
    MeshContainer meshes;
#ifdef KELMO_FUZZ_SKINNED
    SharedPtr<SkinnedMesh> mesh = meshes.getSkinnedMesh(name, 1.0f);
    if (mesh) {
        mesh->getBoneIndex("Geom_Root");
    }
#else
    SharedPtr<Mesh> mesh = meshes.getMesh("input.obj", 1.0f);
#endif
    if (mesh && mesh->getD3DMesh() != nullptr) {
        for (DWORD part = 0; part < mesh->getMaterials().size(); ++part) {
            mesh->drawPart(part);
        }
    }
    return 0;
}
