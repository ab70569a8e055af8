/*
 * Holds the process's Direct3D device, its surfaces and the order of its resources. CD3DDevice
 * owns the state manager and applies and restores the gamma ramp. The main colour and depth
 * surfaces and the size-keyed depth-surface cache are taken in acquireRenderSurfaces and dropped
 * in releaseRenderSurfaces. The create, lose, reset and destroy functions run the plugged-in steps
 * of renderResourceSteps around those surfaces in a fixed order. presentScene keeps one scene open
 * from frame to frame, and sceneOpen records whether one is open.
 */
#include "render/device/CD3DDevice.h"

#include "foundation/log/Log.h"
#include "foundation/profiler/Profiler.h"
#include "render/buffers/VertexPools.h"
#include "render/device/ReleaseAndClear.h"
#include "render/drawqueue/DrawQueue.h"
#include "render/effects/EffectCollection.h"
#include "render/state/CStateMgr.h"
#include "render/texture/CTexture.h"

#include <algorithm>

IDirect3DDevice9* renderDevice = nullptr;
IDirect3D9* renderDirect3D = nullptr;
HWND renderWindow = nullptr;

IDirect3DSurface9* mainColorSurface = nullptr;
IDirect3DSurface9* mainDepthSurface = nullptr;
// Entries outlive a device loss with their sizes. Their surfaces are made again in
// acquireRenderSurfaces.
std::vector<DepthSurfaceEntry> depthSurfaceCache;
DeviceCaps deviceCaps;
bool sceneOpen = false;
CTexture nullTexture("", D3DFMT_UNKNOWN);

namespace {

constexpr DWORD kInstancingFourCC = 0x54534E49; // 'INST'

// Empty steps are skipped. A part of the engine that never assigns its step simply has it left
// out.
void runStep(const std::function<void()>& step)
{
    if (step) {
        step();
    }
}

// The top level of a texture; the caller releases it.
IDirect3DSurface9* topLevelOf(CTexture* texture)
{
    // Null for a null texture, one without a 2D texture, or a failed GetSurfaceLevel. Otherwise
    // the surface holds a reference the caller must release.
    if (texture == nullptr || texture->getTexture2D() == nullptr) {
        return nullptr;
    }
    IDirect3DSurface9* surface = nullptr;
    if (FAILED(texture->getTexture2D()->GetSurfaceLevel(0, &surface))) {
        return nullptr;
    }
    return surface;
}

void createDepthSurface(DepthSurfaceEntry& entry)
{
    entry.surface = nullptr;
    if (renderDevice == nullptr) {
        return;
    }
    // A failure leaves the entry without a surface; binding it then binds none.
    if (FAILED(renderDevice->CreateDepthStencilSurface(static_cast<UINT>(entry.width),
            static_cast<UINT>(entry.height), D3DFMT_D24S8, D3DMULTISAMPLE_NONE, 0, TRUE, &entry.surface,
            nullptr))) {
        entry.surface = nullptr;
    }
}

// The engine's own steps: effects, buffer pools and the draw queue.
RenderResourceSteps engineResourceSteps()
{
    // The two scenes' loss steps and refreshClientSize are not set here. They stay empty until
    // someone assigns them through renderResourceSteps().
    RenderResourceSteps steps;
    steps.createEffectPool = createEffectPool;
    steps.createGlobalEffectParameters = createGlobalEffectParams;
    steps.registerIndexPoolDump = registerIndexPoolDump;
    steps.registerVertexFormats = [] {
        registerBuiltinVertexFormats();
        registerVertexPoolDump();
    };
    // The same function runs at creation, to clear stale declarations, and at destruction.
    steps.clearVertexDeclarationCache = releaseAllVertexDeclarations;
    steps.createInstanceStream = createInstanceStream;
    steps.effectsLostDevice = onLostDeviceEffects;
    steps.vertexPoolsLostDevice = onLostDeviceVertexPools;
    steps.indexPoolsLostDevice = onLostDeviceIndexPools;
    steps.effectsResetDevice = onResetDeviceEffects;
    steps.vertexPoolsResetDevice = onResetDeviceVertexPools;
    steps.indexPoolsResetDevice = onResetDeviceIndexPools;
    steps.releaseInstanceStream = releaseInstanceStream;
    steps.releaseEffectCollections = releaseAllEffectCollections;
    steps.releaseEffectPool = releaseEffectPool;
    steps.releaseVertexDeclarations = releaseAllVertexDeclarations;
    steps.releaseIndexBuffers = releaseAllIndexBuffers;
    steps.releaseVertexBuffers = releaseAllVertexBuffers;
    steps.reportRenderStats = reportRenderStats;
    return steps;
}

} // namespace

RenderResourceSteps& renderResourceSteps()
{
    // Built on first call. Assignments made through the returned reference persist for later
    // lifecycle calls.
    static RenderResourceSteps steps = engineResourceSteps();
    return steps;
}

// ---------------------------------------------------------------------------
// CD3DDevice

CD3DDevice::CD3DDevice(float gamma, float brightness)
    : gammaLevel(gamma)
    , brightnessLevel(brightness)
{
}

CD3DDevice::~CD3DDevice()
{
    delete stateManager;
    stateManager = nullptr;
}

void CD3DDevice::setDevice(IDirect3DDevice9* newDevice)
{
    // The old state manager is deleted before the new one is made. A new one is made even for a
    // null device, but a ramp is saved only from a real one. Calling again overwrites the saved
    // ramp.
    delete stateManager;
    stateManager = new CStateMgr(newDevice, this);
    device = newDevice;
    if (device != nullptr) {
        device->GetGammaRamp(0, &savedRamp);
        hasSavedRamp = true;
    }
}

HRESULT CD3DDevice::SetTexture(DWORD stage, SharedPtr<CTexture> texture)
{
    if (device == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    // An empty handle binds null, leaving the stage without a texture.
    return device->SetTexture(stage, texture ? texture->getTexture() : nullptr);
}

void buildGammaRamp(float gammaLevel, float brightnessLevel, D3DGAMMARAMP& ramp)
{
    // x runs from 0 to about 1 over the 256 entries. With gamma 1 and brightness 0, v = 0.5·(x +
    // x) = x, an identity ramp, and entry 255 is clamped to 65535. With brightness 0.2, entry 0 is
    // v = 0.1, giving 6553.
    const float step = 0.003921569f;
    for (int i = 0; i < 256; ++i) {
        float x = static_cast<float>(i) * step;
        float v = 0.5f * ((x + brightnessLevel) + ((x - 0.5f) * gammaLevel + 0.5f));
        if (v < 0.0f) {
            v = 0.0f;
        } else if (v > 1.0f) {
            v = 1.0f;
        }
        auto entry = static_cast<WORD>(static_cast<uint32_t>(v * 65535.0f));
        ramp.red[i] = ramp.green[i] = ramp.blue[i] = entry;
    }
}

HRESULT CD3DDevice::updateGammaRamp()
{
    if (device == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    D3DGAMMARAMP ramp {};
    buildGammaRamp(gammaLevel, brightnessLevel, ramp);
    // The result of SetGammaRamp is not read, so any device present gives D3D_OK.
    device->SetGammaRamp(0, D3DSGR_CALIBRATE, &ramp);
    return D3D_OK;
}

void CD3DDevice::restoreGammaRamp()
{
    if (device != nullptr && hasSavedRamp) {
        device->SetGammaRamp(0, D3DSGR_CALIBRATE, &savedRamp);
    }
}

// ---------------------------------------------------------------------------
// Surfaces, caps and targets

void acquireRenderSurfaces()
{
    if (renderDevice == nullptr) {
        return;
    }
    // Surfaces held from an earlier call are released first, so repeating the call after a reset
    // does not keep the old ones.
    releaseAndClear(mainColorSurface);
    releaseAndClear(mainDepthSurface);
    if (FAILED(renderDevice->GetRenderTarget(0, &mainColorSurface))) {
        logWarning("render: the device has no render target 0");
        mainColorSurface = nullptr;
    }
    // A device without a depth surface is not logged. The main depth stays null, and binding
    // mainSurfaceTexture as depth then binds none.
    if (FAILED(renderDevice->GetDepthStencilSurface(&mainDepthSurface))) {
        mainDepthSurface = nullptr;
    }
    for (DepthSurfaceEntry& entry : depthSurfaceCache) {
        releaseAndClear(entry.surface);
        createDepthSurface(entry);
    }
    // Caps are read again on each acquire, so they are current after a reset too.
    checkDeviceCaps();
}

void releaseRenderSurfaces()
{
    releaseAndClear(mainColorSurface);
    releaseAndClear(mainDepthSurface);
    for (DepthSurfaceEntry& entry : depthSurfaceCache) {
        releaseAndClear(entry.surface);
    }
}

void checkDeviceCaps()
{
    if (renderDevice == nullptr) {
        return;
    }
    D3DCAPS9 caps {};
    if (FAILED(renderDevice->GetDeviceCaps(&caps))) {
        return;
    }
    deviceCaps.vertexShaderVersion = caps.VertexShaderVersion;
    deviceCaps.pixelShaderVersion = caps.PixelShaderVersion;
    deviceCaps.simultaneousRenderTargets = caps.NumSimultaneousRTs;
    // Vertex shader 3.0 alone enables instancing, without the format query below.
    if (caps.VertexShaderVersion >= D3DVS_VERSION(3, 0)) {
        deviceCaps.hardwareInstancing = true;
        return;
    }
    deviceCaps.hardwareInstancing = false;
    // Otherwise the format query on adapter 0 decides. A success enables instancing and writes the
    // same code into D3DRS_POINTSIZE.
    if (renderDirect3D != nullptr
        && SUCCEEDED(renderDirect3D->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0,
            D3DRTYPE_SURFACE, static_cast<D3DFORMAT>(kInstancingFourCC)))) {
        deviceCaps.hardwareInstancing = true;
        renderDevice->SetRenderState(D3DRS_POINTSIZE, kInstancingFourCC);
    }
}

IDirect3DSurface9* getDepthSurfaceFor(IDirect3DSurface9* surface)
{
    if (surface == nullptr) {
        return nullptr;
    }
    D3DSURFACE_DESC desc {};
    if (FAILED(surface->GetDesc(&desc))) {
        return nullptr;
    }
    auto width = static_cast<int32_t>(desc.Width);
    auto height = static_cast<int32_t>(desc.Height);
    for (DepthSurfaceEntry& entry : depthSurfaceCache) {
        // Match on exact width and height. A size whose creation failed stays cached with a null
        // surface, so it keeps returning null until the next acquireRenderSurfaces makes it again.
        if (entry.width == width && entry.height == height) {
            return entry.surface;
        }
    }
    // The game uses a handful of target sizes; a 17th is refused.
    if (depthSurfaceCache.size() >= kDepthSurfaceCacheSize) {
        logWarning("render: depth surface cache full, no depth surface for %dx%d", width, height);
        return nullptr;
    }
    DepthSurfaceEntry entry;
    entry.width = width;
    entry.height = height;
    createDepthSurface(entry);
    // The entry is kept even when creation failed, so the size still counts towards the limit of
    // 16.
    depthSurfaceCache.push_back(entry);
    return entry.surface;
}

bool ensureDepthSurfaceFor(CTexture* texture)
{
    // True means the texture had a top level, not that a depth surface was made for it.
    IDirect3DSurface9* top = topLevelOf(texture);
    if (top == nullptr) {
        return false;
    }
    getDepthSurfaceFor(top);
    top->Release();
    return true;
}

bool setRenderTarget(CTexture* texture)
{
    if (renderDevice == nullptr) {
        return false;
    }
    // The sentinel is compared before topLevelOf, which would otherwise dereference it as a
    // texture.
    if (texture == mainSurfaceTexture) {
        return SUCCEEDED(renderDevice->SetRenderTarget(0, mainColorSurface));
    }
    IDirect3DSurface9* top = topLevelOf(texture);
    HRESULT hr = renderDevice->SetRenderTarget(0, top);
    if (top != nullptr) {
        // The device keeps its own reference to the bound surface, so ours is dropped at once.
        top->Release();
    }
    return SUCCEEDED(hr);
}

bool setDepthStencil(CTexture* texture)
{
    if (renderDevice == nullptr) {
        return false;
    }
    if (texture == mainSurfaceTexture) {
        return SUCCEEDED(renderDevice->SetDepthStencilSurface(mainDepthSurface));
    }
    if (texture == &nullTexture) {
        // Binds the cached depth surface matching render target 0's size. It binds none when the
        // target cannot be read or the cache is full.
        IDirect3DSurface9* target = nullptr;
        IDirect3DSurface9* depth = nullptr;
        if (SUCCEEDED(renderDevice->GetRenderTarget(0, &target))) {
            depth = getDepthSurfaceFor(target);
            target->Release();
        }
        return SUCCEEDED(renderDevice->SetDepthStencilSurface(depth));
    }
    IDirect3DSurface9* top = topLevelOf(texture);
    HRESULT hr = renderDevice->SetDepthStencilSurface(top);
    if (top != nullptr) {
        top->Release();
    }
    return SUCCEEDED(hr);
}

void copyBackBufferToTexture(CTexture* texture)
{
    if (renderDevice == nullptr || mainColorSurface == nullptr) {
        return;
    }
    IDirect3DSurface9* top = topLevelOf(texture);
    if (top == nullptr) {
        return;
    }
    // The whole main colour surface is stretched over the whole top level with linear filtering.
    renderDevice->StretchRect(mainColorSurface, nullptr, top, nullptr, D3DTEXF_LINEAR);
    top->Release();
}

void copyTextureToTexture(CTexture* source, const RECT* sourceRect, CTexture* destination)
{
    if (renderDevice == nullptr) {
        return;
    }
    IDirect3DSurface9* from = topLevelOf(source);
    IDirect3DSurface9* to = topLevelOf(destination);
    if (from != nullptr && to != nullptr) {
        renderDevice->StretchRect(from, sourceRect, to, nullptr, D3DTEXF_LINEAR);
    }
    // Whichever surface was obtained is released, even when the copy was skipped.
    for (IDirect3DSurface9* surface : { from, to }) {
        if (surface != nullptr) {
            surface->Release();
        }
    }
}

void clearTargets(D3DCOLOR colour, DWORD flags)
{
    PROFILE_SCOPE("render clearTargets");
    if (renderDevice != nullptr) {
        // Clears the whole viewport for the chosen flags, with depth set to 1.0 and stencil to 0.
        renderDevice->Clear(0, nullptr, flags, colour, 1.0f, 0);
    }
}

bool getViewport(D3DVIEWPORT9& viewport)
{
    if (renderDevice == nullptr) {
        // Without a device the viewport is zeroed and the result is still true.
        viewport = D3DVIEWPORT9 {};
        return true;
    }
    renderDevice->GetViewport(&viewport);
    return true;
}

bool presentScene()
{
    PROFILE_SCOPE("render presentScene");
    // Statistics are reported on every call, before the device check.
    runStep(renderResourceSteps().reportRenderStats);
    if (renderDevice == nullptr) {
        return false;
    }
    // On the first call no scene is open, so only BeginScene runs. On a loss the function returns
    // without beginning a scene, and the next call begins one.
    if (sceneOpen) {
        renderDevice->EndScene();
        HRESULT hr = renderDevice->Present(nullptr, nullptr, nullptr, nullptr);
        sceneOpen = false;
        // Other Present failures are ignored and the next scene begins.
        if (hr == D3DERR_DEVICELOST) {
            return false;
        }
    }
    renderDevice->BeginScene();
    sceneOpen = true;
    return true;
}

// ---------------------------------------------------------------------------
// Lifecycle

void createRenderResources()
{
    // A new device has no scene open, whatever an earlier one had.
    sceneOpen = false;
    RenderResourceSteps& steps = renderResourceSteps();
    // Surfaces and deviceCaps are set before any plugged-in step runs.
    acquireRenderSurfaces();
    runStep(steps.createEffectPool);
    runStep(steps.createGlobalEffectParameters);
    runStep(steps.registerIndexPoolDump);
    runStep(steps.registerVertexFormats);
    runStep(steps.clearVertexDeclarationCache);
    runStep(steps.createInstanceStream);
}

void loseRenderResources()
{
    RenderResourceSteps& steps = renderResourceSteps();
    // The scenes release first, then textures, effects and pools, and the surfaces last.
    runStep(steps.tacticalLevelLostDevice);
    runStep(steps.strategicSceneLostDevice);
    if (CTextureContainer* textures = CTextureContainer::getInstance()) {
        textures->onLostDevice();
    }
    runStep(steps.effectsLostDevice);
    runStep(steps.vertexPoolsLostDevice);
    runStep(steps.indexPoolsLostDevice);
    releaseRenderSurfaces();
    // A scene begun before the loss cannot be ended after the reset.
    if (sceneOpen && renderDevice != nullptr) {
        renderDevice->EndScene();
    }
    sceneOpen = false;
}

void resetRenderResources()
{
    RenderResourceSteps& steps = renderResourceSteps();
    // Reacquiring remakes the cached depth surfaces and rereads the caps before effects and pools
    // are reset. sceneOpen was already cleared by loseRenderResources.
    acquireRenderSurfaces();
    runStep(steps.effectsResetDevice);
    runStep(steps.vertexPoolsResetDevice);
    runStep(steps.indexPoolsResetDevice);
    runStep(steps.refreshClientSize);
}

void destroyRenderResources()
{
    RenderResourceSteps& steps = renderResourceSteps();
    // The instancing stream goes first and the vertex buffers last, then the surfaces.
    runStep(steps.releaseInstanceStream);
    runStep(steps.releaseEffectCollections);
    runStep(steps.releaseEffectPool);
    runStep(steps.releaseVertexDeclarations);
    runStep(steps.releaseIndexBuffers);
    runStep(steps.releaseVertexBuffers);
    releaseRenderSurfaces();
}
