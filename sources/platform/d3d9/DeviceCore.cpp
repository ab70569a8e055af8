// The device core: life, reset, presentation, gamma and the call counters.
#include "platform/d3d9/DeviceCore.h"

#include "platform/LogSink.h"
#include "platform/d3d9/DeviceCoreInternal.h"
#include "platform/d3d9/PixelFormats.h"

#include <cstdarg>
#include <cstdio>

namespace d3d9 {

// Logs at most 200 warnings in all: the counter is static, so it is shared by every device. Each
// message is cut to what fits in 512 bytes including the terminator.
void callError(const char* format, ...)
{
    static int logged = 0;
    if (logged >= 200) {
        return;
    }
    ++logged;
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    platform::logWarning("d3d9: %s", text);
}

// Starts from an all-zero struct, so every field not set here reports 0.
void fillCaps(D3DCAPS9& caps)
{
    caps = D3DCAPS9 {};
    caps.DeviceType = D3DDEVTYPE_HAL;
    caps.AdapterOrdinal = 0;
    caps.MaxTextureWidth = kMaxTextureSize;
    caps.MaxTextureHeight = kMaxTextureSize;
    caps.MaxAnisotropy = 16;
    caps.MaxSimultaneousTextures = 8;
    caps.MaxTextureBlendStages = 8;
    caps.MaxActiveLights = 8;
    caps.MaxUserClipPlanes = 6;
    caps.MaxPrimitiveCount = 0xFFFFF;
    caps.MaxVertexIndex = 0xFFFFFF;
    caps.MaxStreams = DeviceCore::kStreamCount;
    caps.MaxStreamStride = 508;
    caps.VertexShaderVersion = D3DVS_VERSION(3, 0);
    caps.MaxVertexShaderConst = DeviceCore::kVertexConstantCount;
    caps.PixelShaderVersion = D3DPS_VERSION(3, 0);
    caps.MaxPointSize = 64.0f;
    caps.NumSimultaneousRTs = 4;
}

// Keeps a reference on the Direct3D object until the destructor. The 512 identity matrices cover
// every transform index.
DeviceCore::DeviceCore(Direct3DImpl* direct3D, BackendKind kind)
    : m_kind(kind)
    , m_direct3D(direct3D)
{
    m_direct3D->AddRef();
    m_transforms.assign(512, identityMatrix());
    m_draws.reserve(256);
}

// Bindings go first so that the device drops its references on bound objects, then the implicit
// surfaces. The registry is copied and cleared before the loop, so the loop never walks the set
// while it changes. A texture's surfaces are detached along with it.
DeviceCore::~DeviceCore()
{
    dropBindings();
    if (m_backBuffer != nullptr) {
        m_backBuffer->Release();
    }
    if (m_autoDepth != nullptr) {
        m_autoDepth->Release();
    }
    // Objects the game still holds become shells that fail their calls.
    std::vector<ResourceCore*> orphans(m_resources.begin(), m_resources.end());
    m_resources.clear();
    for (ResourceCore* resource : orphans) {
        resource->detachFromDevice();
        if (auto* store = dynamic_cast<TextureStore*>(resource)) {
            for (auto& surface : store->surfaces) {
                surface->detachFromDevice();
            }
        }
    }
    // The Direct3D object forgets this device before the reference taken in the constructor is
    // released.
    m_direct3D->deviceGone();
    m_direct3D->Release();
}

// The order matters. The back end starts before the implicit surfaces are made, because they go
// through backendCreateSurface. resetStates comes after them, because it binds the back buffer and
// the automatic depth surface.
bool DeviceCore::initialise(
    HWND window, const D3DPRESENT_PARAMETERS& parameters, DWORD behaviourFlags, D3DDEVTYPE type)
{
    m_window = window;
    m_parameters = parameters;
    m_creation = D3DDEVICE_CREATION_PARAMETERS { 0, type, window, behaviourFlags };
    if (!backendInitialise(window, m_parameters)) {
        return false;
    }
    if (!makeImplicitSurfaces()) {
        return false;
    }
    resetStates();
    // This builds an identity gamma ramp: i * 257 maps 0..255 onto 0..65535, so 255 gives 65535
    // and 128 gives 32896.
    for (UINT i = 0; i < 256; ++i) {
        WORD v = static_cast<WORD>(i * 257);
        m_gamma.red[i] = m_gamma.green[i] = m_gamma.blue[i] = v;
    }
    return true;
}

// Fills in a default format (X8R8G8B8) and a back-buffer count of 1 inside m_parameters, so Reset
// returns those values to the caller. Each surface made here starts with the one reference the
// device holds.
bool DeviceCore::makeImplicitSurfaces()
{
    if (m_parameters.BackBufferFormat == D3DFMT_UNKNOWN) {
        m_parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
    }
    if (m_parameters.BackBufferCount == 0) {
        m_parameters.BackBufferCount = 1;
    }
    D3DSURFACE_DESC desc {};
    desc.Format = m_parameters.BackBufferFormat;
    desc.Type = D3DRTYPE_SURFACE;
    desc.Usage = D3DUSAGE_RENDERTARGET;
    desc.Pool = D3DPOOL_DEFAULT;
    desc.Width = m_parameters.BackBufferWidth;
    desc.Height = m_parameters.BackBufferHeight;
    if (formatInfo(desc.Format) == nullptr || desc.Width == 0 || desc.Height == 0
        || desc.Width > kMaxTextureSize || desc.Height > kMaxTextureSize) {
        platform::logError(
            "d3d9: back buffer %ux%u of format %u cannot be made", desc.Width, desc.Height, desc.Format);
        return false;
    }
    m_backBuffer = new SurfaceImpl(this, desc, nullptr, 0, 0);
    m_backBuffer->implicit = true;
    backendCreateSurface(*m_backBuffer);
    if (m_parameters.EnableAutoDepthStencil) {
        if (!isDepthFormat(m_parameters.AutoDepthStencilFormat)) {
            platform::logError(
                "d3d9: automatic depth format %u is not a depth format", m_parameters.AutoDepthStencilFormat);
            return false;
        }
        // The depth surface reuses the back buffer's width and height; only the format and usage
        // change.
        desc.Format = m_parameters.AutoDepthStencilFormat;
        desc.Usage = D3DUSAGE_DEPTHSTENCIL;
        m_autoDepth = new SurfaceImpl(this, desc, nullptr, 0, 0);
        m_autoDepth->implicit = true;
        backendCreateSurface(*m_autoDepth);
    }
    return true;
}

// Empties every binding slot. Textures are released through asUnknown because the slots hold
// TextureStore pointers. Stream entries go back to their defaults, so the frequency returns to 1.
void DeviceCore::dropBindings()
{
    for (auto& rt : m_renderTargets) {
        hold<SurfaceImpl>(rt, nullptr);
    }
    hold<SurfaceImpl>(m_depthStencil, nullptr);
    for (auto& texture : m_textures) {
        if (texture != nullptr) {
            texture->asUnknown()->Release();
            texture = nullptr;
        }
    }
    for (auto& stream : m_streams) {
        hold<VertexBufferImpl>(stream.buffer, nullptr);
        stream = StreamSource {};
    }
    hold<IndexBufferImpl>(m_indices, nullptr);
    hold<VertexDeclarationImpl>(m_declaration, nullptr);
    hold<VertexShaderImpl>(m_vertexShader, nullptr);
    hold<PixelShaderImpl>(m_pixelShader, nullptr);
}

// Zeroes all render state and then sets only the non-zero defaults. Float states are stored as
// their bit patterns through floatBits. Z testing is on only when the device has an automatic
// depth surface.
void DeviceCore::resetStates()
{
    dropBindings();
    m_renderStates.fill(0);
    auto& rs = m_renderStates;
    rs[D3DRS_ZENABLE] = m_parameters.EnableAutoDepthStencil ? 1 : 0;
    rs[D3DRS_FILLMODE] = D3DFILL_SOLID;
    rs[D3DRS_SHADEMODE] = D3DSHADE_GOURAUD;
    rs[D3DRS_ZWRITEENABLE] = 1;
    rs[D3DRS_LASTPIXEL] = 1;
    rs[D3DRS_SRCBLEND] = D3DBLEND_ONE;
    rs[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
    rs[D3DRS_CULLMODE] = D3DCULL_CCW;
    rs[D3DRS_ZFUNC] = D3DCMP_LESSEQUAL;
    rs[D3DRS_ALPHAFUNC] = D3DCMP_ALWAYS;
    rs[D3DRS_FOGEND] = floatBits(1.0f);
    rs[D3DRS_FOGDENSITY] = floatBits(1.0f);
    rs[D3DRS_STENCILFAIL] = rs[D3DRS_STENCILZFAIL] = rs[D3DRS_STENCILPASS] = D3DSTENCILOP_KEEP;
    rs[D3DRS_STENCILFUNC] = D3DCMP_ALWAYS;
    rs[D3DRS_STENCILMASK] = rs[D3DRS_STENCILWRITEMASK] = 0xFFFFFFFF;
    rs[D3DRS_TEXTUREFACTOR] = 0xFFFFFFFF;
    rs[D3DRS_CLIPPING] = 1;
    rs[D3DRS_LIGHTING] = 1;
    rs[D3DRS_COLORVERTEX] = 1;
    rs[D3DRS_LOCALVIEWER] = 1;
    rs[D3DRS_DIFFUSEMATERIALSOURCE] = D3DMCS_COLOR1;
    rs[D3DRS_SPECULARMATERIALSOURCE] = D3DMCS_COLOR2;
    rs[D3DRS_POINTSIZE] = floatBits(1.0f);
    rs[D3DRS_POINTSIZE_MIN] = floatBits(1.0f);
    rs[D3DRS_POINTSCALE_A] = floatBits(1.0f);
    rs[D3DRS_MULTISAMPLEANTIALIAS] = 1;
    rs[D3DRS_MULTISAMPLEMASK] = 0xFFFFFFFF;
    rs[D3DRS_DEBUGMONITORTOKEN] = 0xBAADCAFE;
    rs[D3DRS_POINTSIZE_MAX] = floatBits(64.0f);
    rs[D3DRS_COLORWRITEENABLE] = rs[D3DRS_COLORWRITEENABLE1] = rs[D3DRS_COLORWRITEENABLE2]
        = rs[D3DRS_COLORWRITEENABLE3] = 0xF;
    rs[D3DRS_BLENDOP] = D3DBLENDOP_ADD;
    rs[D3DRS_POSITIONDEGREE] = 3;
    rs[D3DRS_NORMALDEGREE] = 1;
    rs[D3DRS_MINTESSELLATIONLEVEL] = rs[D3DRS_MAXTESSELLATIONLEVEL] = floatBits(1.0f);
    rs[D3DRS_CCW_STENCILFAIL] = rs[D3DRS_CCW_STENCILZFAIL] = rs[D3DRS_CCW_STENCILPASS] = D3DSTENCILOP_KEEP;
    rs[D3DRS_CCW_STENCILFUNC] = D3DCMP_ALWAYS;
    rs[D3DRS_BLENDFACTOR] = 0xFFFFFFFF;
    rs[D3DRS_SRCBLENDALPHA] = D3DBLEND_ONE;
    rs[D3DRS_DESTBLENDALPHA] = D3DBLEND_ZERO;
    rs[D3DRS_BLENDOPALPHA] = D3DBLENDOP_ADD;

    // Stage 0 modulates its texture with the current colour and takes the texture's alpha; every
    // later stage is disabled. Each stage reads the coordinate set with its own number.
    for (UINT stage = 0; stage < kTextureStageCount; ++stage) {
        auto& s = m_stageStates[stage];
        s.fill(0);
        s[D3DTSS_COLOROP] = stage == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
        s[D3DTSS_ALPHAOP] = stage == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
        s[D3DTSS_COLORARG1] = s[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
        s[D3DTSS_COLORARG2] = s[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
        s[D3DTSS_COLORARG0] = s[D3DTSS_ALPHAARG0] = s[D3DTSS_RESULTARG] = D3DTA_CURRENT;
        s[D3DTSS_TEXCOORDINDEX] = stage;
    }
    for (auto& s : m_samplerStates) {
        s.fill(0);
        s[D3DSAMP_ADDRESSU] = s[D3DSAMP_ADDRESSV] = s[D3DSAMP_ADDRESSW] = D3DTADDRESS_WRAP;
        s[D3DSAMP_MAGFILTER] = s[D3DSAMP_MINFILTER] = D3DTEXF_POINT;
        s[D3DSAMP_MIPFILTER] = D3DTEXF_NONE;
        s[D3DSAMP_MAXANISOTROPY] = 1;
    }
    std::fill(m_transforms.begin(), m_transforms.end(), identityMatrix());
    m_material = D3DMATERIAL9 {};
    m_lights.clear();
    m_vsConstants.fill(0.0f);
    m_psConstants.fill(0.0f);
    m_fvf = 0;
    // Render target 0 and the depth slot point back at the implicit surfaces, and the viewport and
    // scissor cover the whole back buffer.
    hold<SurfaceImpl>(m_renderTargets[0], m_backBuffer);
    hold<SurfaceImpl>(m_depthStencil, m_autoDepth);
    m_viewport
        = D3DVIEWPORT9 { 0, 0, m_parameters.BackBufferWidth, m_parameters.BackBufferHeight, 0.0f, 1.0f };
    m_scissor = RECT { 0, 0, static_cast<LONG>(m_parameters.BackBufferWidth),
        static_cast<LONG>(m_parameters.BackBufferHeight) };
    m_inScene = false;
}

// Only IUnknown is answered, with the device interface pointer and a new reference.
HRESULT DeviceCore::QueryInterface(REFIID riid, void** object)
{
    if (object == nullptr) {
        return E_INVALIDARG;
    }
    if (riid == IID_IUnknown) {
        *object = static_cast<IDirect3DDevice9*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG DeviceCore::AddRef()
{
    return ++m_refs;
}

// At a count of 0 it returns 0 without deleting, so an extra Release cannot delete the device
// twice. On the last release the back end shuts down before the destructor runs.
ULONG DeviceCore::Release()
{
    if (m_refs == 0) {
        return 0;
    }
    ULONG left = --m_refs;
    if (left == 0) {
        backendShutdown();
        delete this;
    }
    return left;
}

HRESULT DeviceCore::TestCooperativeLevel()
{
    count(Call::TestCooperativeLevel);
    switch (m_state) {
    case DeviceState::Lost:
        return D3DERR_DEVICELOST;
    case DeviceState::NotReset:
        return D3DERR_DEVICENOTRESET;
    default:
        return D3D_OK;
    }
}

HRESULT DeviceCore::GetDirect3D(IDirect3D9** direct3D)
{
    if (direct3D == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    m_direct3D->AddRef();
    *direct3D = m_direct3D;
    return D3D_OK;
}

HRESULT DeviceCore::GetDeviceCaps(D3DCAPS9* caps)
{
    if (caps == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    fillCaps(*caps);
    return D3D_OK;
}

// A windowed device reports the adapter's mode. A full-screen device reports its own back buffer's
// size, refresh rate and format.
HRESULT DeviceCore::GetDisplayMode(UINT swapChain, D3DDISPLAYMODE* mode)
{
    if (mode == nullptr || swapChain != 0) {
        return D3DERR_INVALIDCALL;
    }
    if (m_parameters.Windowed) {
        return m_direct3D->GetAdapterDisplayMode(0, mode);
    }
    *mode = D3DDISPLAYMODE { m_parameters.BackBufferWidth, m_parameters.BackBufferHeight,
        m_parameters.FullScreen_RefreshRateInHz, m_parameters.BackBufferFormat };
    return D3D_OK;
}

HRESULT DeviceCore::GetCreationParameters(D3DDEVICE_CREATION_PARAMETERS* parameters)
{
    if (parameters == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *parameters = m_creation;
    return D3D_OK;
}

// Returns whether the cursor was shown before this call.
BOOL DeviceCore::ShowCursor(BOOL show)
{
    BOOL previous = m_cursorShown ? TRUE : FALSE;
    m_cursorShown = show != FALSE;
    backendShowCursor(m_cursorShown);
    return previous;
}

// Refused while Lost, so only a device that is operational or NotReset can reset. Bindings are
// dropped first so the device's own references do not count as live objects. On any failure the
// state is NotReset, and the caller must release its objects and reset again.
HRESULT DeviceCore::Reset(D3DPRESENT_PARAMETERS* parameters)
{
    count(Call::Reset);
    if (parameters == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    if (m_state == DeviceState::Lost) {
        return D3DERR_DEVICELOST;
    }
    dropBindings();
    // As on the original platform: every default-pool object must be gone first.
    size_t live = liveResourceCount(D3DPOOL_DEFAULT);
    // A count above 1 means someone besides the device still holds the back buffer or the depth
    // surface.
    bool implicitHeld = (m_backBuffer != nullptr && m_backBuffer->references() > 1)
        || (m_autoDepth != nullptr && m_autoDepth->references() > 1);
    if (live > 0 || implicitHeld) {
        platform::logError("d3d9: Reset refused: %zu default-pool objects%s still alive", live,
            implicitHeld ? " and the back buffer or depth surface" : "");
        m_state = DeviceState::NotReset;
        resetStates();
        return D3DERR_INVALIDCALL;
    }
    D3DPRESENT_PARAMETERS next = *parameters;
    // If either width or height is 0, both old sizes are kept: a request of 0x600 keeps the old
    // width and height.
    if (next.BackBufferWidth == 0 || next.BackBufferHeight == 0) {
        next.BackBufferWidth = m_parameters.BackBufferWidth;
        next.BackBufferHeight = m_parameters.BackBufferHeight;
    }
    if (next.hDeviceWindow == nullptr) {
        next.hDeviceWindow = m_window;
    }
    // The device's references to the old implicit surfaces are released before the back end
    // resets.
    if (m_backBuffer != nullptr) {
        m_backBuffer->Release();
        m_backBuffer = nullptr;
    }
    if (m_autoDepth != nullptr) {
        m_autoDepth->Release();
        m_autoDepth = nullptr;
    }
    // When the back end fails, m_parameters still holds the old settings, so the implicit surfaces
    // are rebuilt as they were.
    if (!backendReset(next)) {
        platform::logError(
            "d3d9: Reset to %ux%u failed in the back end", next.BackBufferWidth, next.BackBufferHeight);
        m_state = DeviceState::NotReset;
        makeImplicitSurfaces();
        resetStates();
        return D3DERR_DRIVERINTERNALERROR;
    }
    m_parameters = next;
    if (!makeImplicitSurfaces()) {
        m_state = DeviceState::NotReset;
        return D3DERR_INVALIDCALL;
    }
    *parameters = m_parameters;
    resetStates();
    m_state = DeviceState::Operational;
    m_resetPossible = true;
    return D3D_OK;
}

// A NotReset device also gets DEVICELOST here. The rectangles, window and region are ignored.
HRESULT DeviceCore::Present(const RECT*, const RECT*, HWND, const void*)
{
    count(Call::Present);
    if (m_state != DeviceState::Operational) {
        return D3DERR_DEVICELOST;
    }
    if (m_inScene) {
        callError("Present inside BeginScene/EndScene");
        return D3DERR_INVALIDCALL;
    }
    return backendPresent();
}

// Only swap chain 0 and buffer 0 exist. The caller gets a new reference.
HRESULT DeviceCore::GetBackBuffer(UINT swapChain, UINT index, UINT, IDirect3DSurface9** surface)
{
    if (surface == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *surface = nullptr;
    if (swapChain != 0 || index != 0 || m_backBuffer == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    m_backBuffer->AddRef();
    *surface = m_backBuffer;
    return D3D_OK;
}

// A null ramp is ignored; otherwise the ramp is stored for GetGammaRamp and passed to the back
// end.
void DeviceCore::SetGammaRamp(UINT, DWORD, const D3DGAMMARAMP* ramp)
{
    count(Call::SetGammaRamp);
    if (ramp == nullptr) {
        return;
    }
    m_gamma = *ramp;
    backendGammaRamp(m_gamma);
}

void DeviceCore::GetGammaRamp(UINT, D3DGAMMARAMP* ramp)
{
    if (ramp != nullptr) {
        *ramp = m_gamma;
    }
}

// A call number outside the table counts as 0.
uint64_t DeviceCore::callCount(Call call) const
{
    size_t index = static_cast<size_t>(call);
    return index < m_counts.size() ? m_counts[index] : 0;
}

void DeviceCore::resetCallCounts()
{
    m_counts.fill(0);
}

// With resetPossible true the device becomes NotReset, so TestCooperativeLevel reports
// DEVICENOTRESET and Reset can succeed. Otherwise it becomes Lost and Reset is refused. Either way
// any open scene ends.
void DeviceCore::loseDevice(bool resetPossible)
{
    m_resetPossible = resetPossible;
    m_state = resetPossible ? DeviceState::NotReset : DeviceState::Lost;
    m_inScene = false;
}

// Counts objects in the pool that still have references, leaving out the implicit surfaces. Reset
// refuses while this count for the default pool is above 0.
size_t DeviceCore::liveResourceCount(D3DPOOL pool) const
{
    size_t live = 0;
    for (const ResourceCore* resource : m_resources) {
        if (!resource->implicit && resource->pool == pool && resource->references() > 0) {
            ++live;
        }
    }
    return live;
}

} // namespace d3d9
