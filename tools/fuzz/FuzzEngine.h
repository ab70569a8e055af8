// What the render fuzz targets stand on: the scratch folder for the input
// file, a headless window and a device of the null back end with the
// engine's device resources, and a texture container. Made once per
// process and kept to its end.
#pragma once

#include "FuzzSupport.h"

#include "platform/Window.h"
#include "platform/d3d9/D3D9Backend.h"
#include "render/device/CD3DDevice.h"
#include "render/texture/CTexture.h"

#include <cstdlib>
#include <string>

struct FuzzEngine {
    FuzzEngine()
    {
        folder = fuzz::scratchFolder();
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
        fuzz::writeScratchFile(name, data, size);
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
