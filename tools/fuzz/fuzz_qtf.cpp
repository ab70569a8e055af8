// libFuzzer target for the tagged container reader and the LM models read
// from it: every input is written to a folder as "input.lm", mounted, read
// as a container (each tag fetched), then loaded as a model through the
// model container on a device of the null back end with the engine's
// device resources.
#include "foundation/vfs/VFSManager.h"
#include "platform/Window.h"
#include "platform/d3d9/D3D9Backend.h"
#include "render/device/CD3DDevice.h"
#include "render/mesh/MeshContainer.h"
#include "render/model/Model.h"
#include "render/model/TaggedContainer.h"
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
        renderDirect3D = direct3D;
        renderWindow = window;
        createRenderResources();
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
    {
        std::ofstream out(e.folder + "/input.lm", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    VFS::VFSManager vfs;
    vfs.mount(e.folder, "filesystem");
    {
        TaggedContainer container;
        if (container.read("input.lm") == TaggedContainer::Ok) {
            uint32_t version = 0;
            (void)container.getVersion(version);
            for (uint32_t id = 0; id < 4; ++id) {
                const uint8_t* tag = nullptr;
                uint32_t tagSize = 0;
                if (container.getTag(id, tag, tagSize) == TaggedContainer::Ok && tagSize > 0) {
                    volatile uint8_t last = tag[tagSize - 1];
                    (void)last;
                }
            }
        }
    }
    MeshContainer models;
    SharedPtr<Scene::Model> model = Scene::Model::getModel(&models, "input.lm");
    if (model) {
        model->unload();
    }
    return 0;
}
