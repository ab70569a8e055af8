/*
 * Configures the framework application's window and depth-buffer requirements and fills in its
 * device hooks. Creation and restore reset the render-state cache for the current device.
 * Invalidation and deletion first clear the textures of stages 0 to 7, and invalidation also
 * detaches the cache. Adapter choice and default mode size come from console variables, with
 * adapter 0, the hardware type and 1024 by 768 as fallbacks.
 */
#include "render/device/CMyD3DApplication.h"

#include "foundation/cvars/CVar.h"
#include "render/device/CD3DDevice.h"
#include "render/state/CStateMgr.h"

#include <cstring>

namespace {

// A null device is ignored, so the hooks may run without a device.
void unbindStages(IDirect3DDevice9* device)
{
    if (device == nullptr) {
        return;
    }
    for (DWORD stage = 0; stage < 8; ++stage) {
        device->SetTexture(stage, nullptr);
    }
}

} // namespace

CMyD3DApplication::CMyD3DApplication()
{
    m_windowClassName = "D3D Window";
    m_windowTitle = "Torvane";
    m_creationWidth = 1024;
    m_creationHeight = 768;
    m_minFullscreenWidth = 1024;
    m_minFullscreenHeight = 768;
    m_minDepthBits = 24;
    m_minStencilBits = 8;
    m_startFullscreen = false;
}

CMyD3DApplication::~CMyD3DApplication()
{
    // Here, not in the framework's destructor, so that our hooks still run.
    cleanup();
}

HRESULT CMyD3DApplication::confirmDevice(const D3DCAPS9&, DWORD, D3DFORMAT, D3DFORMAT)
{
    return S_OK;
}

HRESULT CMyD3DApplication::oneTimeSceneInit()
{
    SendMessageA(getWindow(), WM_PAINT, 0, 0);
    return S_OK;
}

HRESULT CMyD3DApplication::initDeviceObjects()
{
    CStateMgr::resetCache(getDevice());
    return S_OK;
}

HRESULT CMyD3DApplication::restoreDeviceObjects()
{
    CStateMgr::resetCache(getDevice());
    return S_OK;
}

HRESULT CMyD3DApplication::invalidateDeviceObjects()
{
    unbindStages(getDevice());
    CStateMgr::detach();
    return S_OK;
}

HRESULT CMyD3DApplication::deleteDeviceObjects()
{
    unbindStages(getDevice());
    return S_OK;
}

void CMyD3DApplication::chooseAdapter(IDirect3D9* direct3D, UINT& adapter, D3DDEVTYPE& type)
{
    adapter = 0;
    type = D3DDEVTYPE_HAL;
    CVar* perf = findCVar("d_grPerf");
    // A missing or cleared variable, or no Direct3D object, keeps adapter 0 with the hardware type
    // set above.
    if (perf == nullptr || !perf->boolValue() || direct3D == nullptr) {
        return;
    }
    for (UINT i = 0; i < direct3D->GetAdapterCount(); ++i) {
        D3DADAPTER_IDENTIFIER9 identifier {};
        // The first adapter whose description matches exactly is taken; adapters whose identifier
        // cannot be read are passed over.
        if (SUCCEEDED(direct3D->GetAdapterIdentifier(i, 0, &identifier))
            && std::strcmp(identifier.Description, "NVIDIA NVPerfHUD") == 0) {
            adapter = i;
            type = D3DDEVTYPE_REF;
            return;
        }
    }
}

void CMyD3DApplication::defaultModeSize(bool fullscreen, int& width, int& height)
{
    width = 1024;
    height = 768;
    CVar* sizes = findCVar(fullscreen ? "g_fsSizes" : "g_wndSizes");
    // Both components must be positive or 1024 by 768 stays; values are truncated, so 1280.9 gives
    // 1280.
    if (sizes != nullptr && sizes->floatValue(0) > 0.0f && sizes->floatValue(1) > 0.0f) {
        width = static_cast<int>(sizes->floatValue(0));
        height = static_cast<int>(sizes->floatValue(1));
    }
}

void CMyD3DApplication::afterReset()
{
    resetRenderResources();
}
