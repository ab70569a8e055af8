/*
 * Implements the entry point and the Direct3D object of this layer. Direct3DCreate9 checks the SDK
 * version, picks a back end from KELMO_RENDER_BACKEND or from whether a display is named, and
 * builds a Direct3DImpl. That object has one adapter, number 0, with a mode list taken from GL or
 * from fixed sizes. It answers format and caps queries and creates at most one device: a
 * DeviceCore of its kind that must initialise against a window before the caller gets it.
 * control() reaches a device's test panel by dynamic_cast, and callName turns counted calls into
 * names.
 */
#include "platform/d3d9/D3D9Backend.h"

#include "platform/LogSink.h"
#include "platform/Window.h"
#include "platform/d3d9/DeviceCore.h"
#include "platform/d3d9/PixelFormats.h"

#include <cstdlib>
#include <cstring>
#include <string_view>

namespace d3d9 {

BackendKind backendFromEnvironment()
{
    const char* chosen = std::getenv("KELMO_RENDER_BACKEND");
    // An empty value counts as unset and falls through to the display check without a warning.
    if (chosen != nullptr && *chosen != '\0') {
        std::string_view name(chosen);
        if (name == "null") {
            return BackendKind::Null;
        }
        if (name == "gl") {
            return BackendKind::GL;
        }
        platform::logWarning("d3d9: unknown KELMO_RENDER_BACKEND \"%s\"; choosing by the display", chosen);
    }
    // The GL back end is used only when an X11 or Wayland display is named, so headless runs get
    // the null back end.
    return platform::x11DisplayNamed() || platform::waylandDisplayNamed() ? BackendKind::GL
                                                                          : BackendKind::Null;
}

const char* backendName(BackendKind kind)
{
    // Any kind other than GL, including an out-of-range value, is named "null".
    return kind == BackendKind::GL ? "gl" : "null";
}

IDirect3D9* createDirect3D(BackendKind kind)
{
    return new Direct3DImpl(kind);
}

const char* callName(Call call)
{
    // The order must match enum Call entry for entry. The static_assert checks only the count, so
    // a name in the wrong place would mislabel calls without any compile error.
    static const char* const names[] = { "TestCooperativeLevel", "Reset", "Present", "SetGammaRamp",
        "CreateTexture", "CreateCubeTexture", "CreateVertexBuffer", "CreateIndexBuffer", "CreateRenderTarget",
        "CreateDepthStencilSurface", "CreateOffscreenPlainSurface", "GetRenderTargetData", "StretchRect",
        "ColorFill", "SetRenderTarget", "GetRenderTarget", "SetDepthStencilSurface", "GetDepthStencilSurface",
        "BeginScene", "EndScene", "Clear", "SetTransform", "SetViewport", "SetMaterial", "SetLight",
        "LightEnable", "SetClipPlane", "SetRenderState", "GetRenderState", "SetTexture",
        "SetTextureStageState", "GetTextureStageState", "SetSamplerState", "GetSamplerState",
        "SetScissorRect", "SetNPatchMode", "DrawPrimitive", "DrawIndexedPrimitive", "DrawPrimitiveUP",
        "DrawIndexedPrimitiveUP", "CreateVertexDeclaration", "SetVertexDeclaration", "SetFVF",
        "CreateVertexShader", "SetVertexShader", "SetVertexShaderConstantF", "SetVertexShaderConstantI",
        "SetVertexShaderConstantB", "SetStreamSource", "SetStreamSourceFreq", "SetIndices",
        "CreatePixelShader", "SetPixelShader", "SetPixelShaderConstantF", "SetPixelShaderConstantI",
        "SetPixelShaderConstantB" };
    static_assert(sizeof(names) / sizeof(names[0]) == static_cast<size_t>(Call::Count));
    size_t index = static_cast<size_t>(call);
    // Call::Count itself, or any larger value cast into Call, gives "?".
    return index < static_cast<size_t>(Call::Count) ? names[index] : "?";
}

DeviceControl* control(IDirect3DDevice9* device)
{
    // dynamic_cast yields null for a device that does not derive from DeviceCore, so devices from
    // outside this layer have no panel.
    return device == nullptr ? nullptr : dynamic_cast<DeviceCore*>(device);
}

Direct3DImpl::Direct3DImpl(BackendKind kind)
    : m_kind(kind)
{
    if (kind == BackendKind::GL) {
        // GL asks the display for its modes. When that list is empty, and always for the null back
        // end, the fixed list below is used.
        m_modes = glDisplayModes();
    }
    if (m_modes.empty()) {
        // There are seven fallback sizes, each stored at 60 Hz as X8R8G8B8.
        static const UINT sizes[][2] = { { 640, 480 }, { 800, 600 }, { 1024, 768 }, { 1280, 720 },
            { 1280, 1024 }, { 1600, 900 }, { 1920, 1080 } };
        for (const auto& size : sizes) {
            m_modes.push_back(D3DDISPLAYMODE { size[0], size[1], 60, D3DFMT_X8R8G8B8 });
        }
    }
}

HRESULT Direct3DImpl::GetAdapterIdentifier(UINT adapter, DWORD, D3DADAPTER_IDENTIFIER9* identifier)
{
    if (adapter != 0 || identifier == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *identifier = D3DADAPTER_IDENTIFIER9 {};
    // The struct was zeroed first and each copy stops one byte short of its array, so every string
    // stays NUL-terminated and the vendor and device ids stay 0.
    std::strncpy(identifier->Driver, m_kind == BackendKind::GL ? "kelmo-gl" : "kelmo-null",
        sizeof(identifier->Driver) - 1);
    std::strncpy(identifier->Description,
        m_kind == BackendKind::GL ? "Kelmo OpenGL renderer" : "Kelmo null renderer",
        sizeof(identifier->Description) - 1);
    std::strncpy(identifier->DeviceName, "display0", sizeof(identifier->DeviceName) - 1);
    return D3D_OK;
}

UINT Direct3DImpl::GetAdapterModeCount(UINT adapter, D3DFORMAT format)
{
    // Other adapters or formats report zero modes, which EnumAdapterModes then turns into
    // D3DERR_INVALIDCALL.
    if (adapter != 0 || (format != D3DFMT_X8R8G8B8 && format != D3DFMT_A8R8G8B8)) {
        return 0;
    }
    return static_cast<UINT>(m_modes.size());
}

HRESULT Direct3DImpl::EnumAdapterModes(UINT adapter, D3DFORMAT format, UINT mode, D3DDISPLAYMODE* displayMode)
{
    // Going through GetAdapterModeCount applies the same adapter and format checks. For example,
    // with the seven fallback modes, mode 7 fails.
    if (displayMode == nullptr || mode >= GetAdapterModeCount(adapter, format)) {
        return D3DERR_INVALIDCALL;
    }
    *displayMode = m_modes[mode];
    // Stored modes carry X8R8G8B8, so the copy is relabelled with the format asked for; an
    // A8R8G8B8 query sees A8R8G8B8.
    displayMode->Format = format;
    return D3D_OK;
}

HRESULT Direct3DImpl::GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* displayMode)
{
    if (adapter != 0 || displayMode == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    int width = 0;
    int height = 0;
    // The refresh rate reported below is always 60, whatever the desktop runs at.
    platform::desktopSize(width, height);
    *displayMode
        = D3DDISPLAYMODE { static_cast<UINT>(width), static_cast<UINT>(height), 60, D3DFMT_X8R8G8B8 };
    return D3D_OK;
}

HRESULT Direct3DImpl::CheckDeviceFormat(
    UINT adapter, D3DDEVTYPE, D3DFORMAT, DWORD usage, D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat)
{
    if (adapter != 0) {
        return D3DERR_INVALIDCALL;
    }
    const FormatInfo* info = formatInfo(checkFormat);
    // Formats without a FormatInfo entry, and R8G8B8, are refused for every usage. The device type
    // and adapter format are ignored.
    if (info == nullptr || checkFormat == D3DFMT_R8G8B8) {
        return D3DERR_NOTAVAILABLE;
    }
    // Depth-stencil use needs a depth format, on a surface or a plain texture only; cube textures
    // are refused.
    if (usage & D3DUSAGE_DEPTHSTENCIL) {
        return info->depth && (resourceType == D3DRTYPE_SURFACE || resourceType == D3DRTYPE_TEXTURE)
            ? D3D_OK
            : D3DERR_NOTAVAILABLE;
    }
    // Depth formats are refused for every other usage.
    if (info->depth) {
        return D3DERR_NOTAVAILABLE;
    }
    // Formats whose FormatInfo blockSize exceeds 1 cannot be render targets.
    if ((usage & D3DUSAGE_RENDERTARGET) && info->blockSize > 1) {
        return D3DERR_NOTAVAILABLE;
    }
    return D3D_OK;
}

HRESULT Direct3DImpl::GetDeviceCaps(UINT adapter, D3DDEVTYPE, D3DCAPS9* caps)
{
    if (adapter != 0 || caps == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    // fillCaps is used for every device type.
    fillCaps(*caps);
    return D3D_OK;
}

HRESULT Direct3DImpl::CreateDevice(UINT adapter, D3DDEVTYPE deviceType, HWND focusWindow, DWORD behaviorFlags,
    D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice9** device)
{
    // The output is cleared before any other check, so every later failure leaves *device null.
    if (device == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *device = nullptr;
    if (adapter != 0 || parameters == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    // m_device is set only after initialise succeeds, so a failed attempt does not block a later
    // one.
    if (m_device != nullptr) {
        platform::logError("d3d9: a second device was asked of one Direct3D object");
        return D3DERR_INVALIDCALL;
    }
    // hDeviceWindow takes precedence over the focus window.
    HWND window = parameters->hDeviceWindow != nullptr ? parameters->hDeviceWindow : focusWindow;
    if (window == nullptr) {
        platform::logError("d3d9: CreateDevice without a window");
        return D3DERR_INVALIDCALL;
    }
    // Changes go to a copy; the caller's struct is overwritten only on success.
    D3DPRESENT_PARAMETERS actual = *parameters;
    actual.hDeviceWindow = window;
    // If either size is zero, both are taken from the window's client area and each is clamped to
    // at least 1. For example, a client area reported as 0x0 gives a 1x1 back buffer.
    if (actual.BackBufferWidth == 0 || actual.BackBufferHeight == 0) {
        int width = 0;
        int height = 0;
        platform::windowClientSize(window, width, height);
        actual.BackBufferWidth = static_cast<UINT>(std::max(1, width));
        actual.BackBufferHeight = static_cast<UINT>(std::max(1, height));
    }
    DeviceCore* core = m_kind == BackendKind::GL ? createGLDevice(this) : createNullDevice(this);
    if (core == nullptr) {
        return D3DERR_NOTAVAILABLE;
    }
    // On failure the core's only reference is released and nothing is stored.
    if (!core->initialise(window, actual, behaviorFlags, deviceType)) {
        core->Release();
        return D3DERR_NOTAVAILABLE;
    }
    // The caller's parameters are then replaced by the ones the device settled on, such as a
    // filled-in back-buffer size.
    m_device = core;
    *parameters = core->presentParameters();
    *device = core;
    return D3D_OK;
}

} // namespace d3d9

IDirect3D9* Direct3DCreate9(UINT sdkVersion)
{
    // Any other version gets null and a logged error.
    if (sdkVersion != D3D_SDK_VERSION) {
        platform::logError("d3d9: Direct3DCreate9 asked for version %u", sdkVersion);
        return nullptr;
    }
    return d3d9::createDirect3D(d3d9::backendFromEnvironment());
}
