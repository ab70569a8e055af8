// libFuzzer target for the DDS, TGA and BMP readers of the D3DX stand-in:
// the input's description is read, then it is loaded as a texture and as a
// cube texture on a device of the null back end.
#include "FuzzReach.h"
#include "platform/Window.h"
#include "platform/d3d9/D3D9Backend.h"
#include "platform/d3d9/D3DX9.h"

#include <cstdint>
#include <cstdlib>

namespace {

IDirect3DDevice9* device()
{
    static IDirect3DDevice9* made = [] {
        platform::WindowSettings settings;
        settings.headless = true;
        settings.clientWidth = 64;
        settings.clientHeight = 64;
        HWND window = platform::createWindow(settings, nullptr);
        IDirect3D9* direct3D = d3d9::createDirect3D(d3d9::BackendKind::Null);
        D3DPRESENT_PARAMETERS params {};
        params.Windowed = TRUE;
        params.hDeviceWindow = window;
        IDirect3DDevice9* result = nullptr;
        if (direct3D == nullptr
            || FAILED(direct3D->CreateDevice(0, D3DDEVTYPE_HAL, window, 0, &params, &result))) {
            std::abort();
        }
        return result;
    }();
    return made;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const UINT bytes = static_cast<UINT>(size);
    D3DXIMAGE_INFO info {};
    D3DXGetImageInfoFromFileInMemory(data, bytes, &info);
    IDirect3DTexture9* texture = nullptr;
    if (SUCCEEDED(D3DXCreateTextureFromFileInMemoryEx(device(), data, bytes, D3DX_DEFAULT, D3DX_DEFAULT,
            D3DX_DEFAULT, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0xFF000000, &info,
            nullptr, &texture))) {
        fuzz::reached();
        texture->Release();
    }
    IDirect3DCubeTexture9* cube = nullptr;
    if (SUCCEEDED(D3DXCreateCubeTextureFromFileInMemoryEx(device(), data, bytes, D3DX_DEFAULT, 1, 0,
            D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, &info, nullptr, &cube))) {
        cube->Release();
    }
    return 0;
}
