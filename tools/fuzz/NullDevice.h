// The device of the fuzz targets that load and draw: the null back end on a
// headless window, set as the engine's device, with a texture container.
// Made once per process and never freed (the fuzzer ends the process).
#pragma once

#include "platform/Window.h"
#include "platform/d3d9/D3D9Backend.h"
#include "render/device/CD3DDevice.h"
#include "render/texture/CTexture.h"

#include <cstdlib>

inline void startNullDevice()
{
    static const bool started = [] {
        platform::WindowSettings settings;
        settings.headless = true;
        HWND window = platform::createWindow(settings, nullptr);
        IDirect3D9* direct3D = d3d9::createDirect3D(d3d9::BackendKind::Null);
        D3DPRESENT_PARAMETERS params {};
        params.Windowed = TRUE;
        params.hDeviceWindow = window;
        if (window == nullptr || direct3D == nullptr
            || FAILED(direct3D->CreateDevice(0, D3DDEVTYPE_HAL, window, 0, &params, &renderDevice))) {
            std::abort();
        }
        new CTextureContainer();
        return true;
    }();
    (void)started;
}
