// What the render fuzz targets stand on: a temporary folder for the input
// file, a headless window and a device of the null back end with the
// engine's device resources, and a texture container. Made once per
// process and kept to its end.
#pragma once

#include "platform/Window.h"
#include "platform/d3d9/D3D9Backend.h"
#include "render/device/CD3DDevice.h"
#include "render/texture/CTexture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

struct FuzzEngine {
    FuzzEngine()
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

    // Writes the input as a file of the folder.
    void write(const std::string& name, const uint8_t* data, size_t size) const
    {
        std::ofstream out(folder + "/" + name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }

    static FuzzEngine& get()
    {
        static FuzzEngine* made = new FuzzEngine();
        return *made;
    }

    std::string folder;
    HWND window = nullptr;
    IDirect3D9* direct3D = nullptr;
    CTextureContainer* textures = nullptr;
};
