// The game's Direct3D application: the window "Torvane" (class "D3D Window",
// 1024 x 768, windowed, icon 101, depth of 24 bits with 8 stencil bits) and
// the device hooks that keep the render-state cache in step with the device.
#pragma once

#include "platform/d3d9/CD3DApplication.h"

class CMyD3DApplication : public CD3DApplication {
public:
    CMyD3DApplication();
    // Releases the device objects when outstanding, then the device and Direct3D.
    ~CMyD3DApplication() override;

    // Accepts every device.
    HRESULT confirmDevice(
        const D3DCAPS9& caps, DWORD behaviour, D3DFORMAT adapterFormat, D3DFORMAT backBufferFormat) override;
    // Sends WM_PAINT to the window.
    HRESULT oneTimeSceneInit() override;
    // Both reset the render-state cache for the device.
    HRESULT initDeviceObjects() override;
    HRESULT restoreDeviceObjects() override;
    // Unbinds stages 0 to 7 and detaches the render-state cache.
    HRESULT invalidateDeviceObjects() override;
    // Unbinds stages 0 to 7.
    HRESULT deleteDeviceObjects() override;
    // With "d_grPerf" set: the adapter described "NVIDIA NVPerfHUD" with the
    // reference device type, else adapter 0 with the hardware type.
    void chooseAdapter(IDirect3D9* direct3D, UINT& adapter, D3DDEVTYPE& type) override;
    // "g_fsSizes" for full screen, "g_wndSizes" for a window.
    void defaultModeSize(bool fullscreen, int& width, int& height) override;

    // The device layer's own after-reset hook: resetRenderResources.
    void afterReset();
};
