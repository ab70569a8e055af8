// The one Direct3D device of the game and what hangs on it: the device
// handles, the CD3DDevice wrapper (state manager, gamma ramp), the main
// colour and depth surfaces with a cache of extra depth surfaces, the
// capability check, the per-frame scene bracket, render targets, and the
// order in which the engine's device resources are made, lost, restored and
// destroyed. Main thread only; nothing here is locked.
//
// Steps that belong to other parts of the engine (effect pool, vertex and
// index pools, instancing tables, the levels' loss handlers) are plugged in
// through renderResourceSteps(); the order they run in is fixed here.
#pragma once

#include "foundation/SharedPtr.h"
#include "foundation/Singleton.h"
#include "platform/d3d9/D3D9.h"

#include <cstdint>
#include <functional>
#include <vector>

class CTexture;
class CStateMgr;

// Process-wide handles, set at engine start-up.
extern IDirect3DDevice9* renderDevice;
extern IDirect3D9* renderDirect3D;
extern HWND renderWindow;

class CD3DDevice : public QCC::Singleton<CD3DDevice> {
public:
    CD3DDevice(float gamma, float brightness);
    // Deletes the state manager and withdraws the singleton.
    ~CD3DDevice() override;

    // Replaces the state manager with a new one on this device and keeps the
    // device's gamma ramp to restore at shutdown.
    void setDevice(IDirect3DDevice9* device);
    // Binds the handle's texture (none for an empty handle) to the stage.
    HRESULT SetTexture(DWORD stage, SharedPtr<CTexture> texture);
    // Builds the ramp from gammaLevel and brightnessLevel and sets it on swap chain 0.
    HRESULT updateGammaRamp();
    // Puts back the ramp the device had when it was given.
    void restoreGammaRamp();

    IDirect3DDevice9* getDevice() const { return device; }
    CStateMgr* getStateManager() const { return stateManager; }

    IDirect3DDevice9* device = nullptr;
    CStateMgr* stateManager = nullptr;
    float gammaLevel = 1.0f;
    float brightnessLevel = 0.0f;
    D3DGAMMARAMP savedRamp {};
    bool hasSavedRamp = false;
};

// The ramp of gammaLevel and brightnessLevel (entry = trunc(v * 65535)).
void buildGammaRamp(float gammaLevel, float brightnessLevel, D3DGAMMARAMP& ramp);

struct DepthSurfaceEntry {
    int32_t width = 0;
    int32_t height = 0;
    IDirect3DSurface9* surface = nullptr;
};

struct DeviceCaps {
    DWORD vertexShaderVersion = 0;
    DWORD pixelShaderVersion = 0;
    DWORD simultaneousRenderTargets = 0;
    bool hardwareInstancing = false;
};

// Module state, valid between acquireRenderSurfaces and releaseRenderSurfaces.
extern IDirect3DSurface9* mainColorSurface;
extern IDirect3DSurface9* mainDepthSurface;
// At most kDepthSurfaceCacheSize entries; the sizes survive a device loss.
extern std::vector<DepthSurfaceEntry> depthSurfaceCache;
constexpr size_t kDepthSurfaceCacheSize = 16;
extern DeviceCaps deviceCaps;
extern bool sceneOpen;
// Only its address is used: setDepthStencil(&nullTexture) binds the cached
// depth surface that matches render target 0.
extern CTexture nullTexture;
// What setRenderTarget and setDepthStencil take for the main surfaces.
CTexture* const mainSurfaceTexture = reinterpret_cast<CTexture*>(static_cast<intptr_t>(-1));

void acquireRenderSurfaces();
void releaseRenderSurfaces();
void checkDeviceCaps();
// The cached depth surface of the surface's size, made on first request;
// null when the cache is full or the surface cannot be read.
IDirect3DSurface9* getDepthSurfaceFor(IDirect3DSurface9* surface);
bool ensureDepthSurfaceFor(CTexture* texture);
// texture, mainSurfaceTexture (-1) or null; true when the device accepted it.
bool setRenderTarget(CTexture* texture);
// texture, mainSurfaceTexture (-1), &nullTexture or null; true when accepted.
bool setDepthStencil(CTexture* texture);
void copyBackBufferToTexture(CTexture* texture);
// Stretches the part of the source's top level (all of it for a null
// rectangle) over the whole top level of the destination, filtered
// linearly; nothing when either has no 2D top level.
void copyTextureToTexture(CTexture* source, const RECT* sourceRect, CTexture* destination);
void clearTargets(D3DCOLOR colour, DWORD flags);
bool getViewport(D3DVIEWPORT9& viewport);
// Ends and presents the open scene, then begins the next; false when the
// device was lost (no scene is open then).
bool presentScene();

void createRenderResources();
void resetRenderResources();
void destroyRenderResources();
// The engine's loss handlers in their order, ending with releaseRenderSurfaces.
void loseRenderResources();

// The steps of other parts of the engine; an empty step is skipped.
struct RenderResourceSteps {
    // createRenderResources, after the surfaces, in this order.
    std::function<void()> createEffectPool;
    std::function<void()> createGlobalEffectParameters;
    std::function<void()> registerIndexPoolDump;
    std::function<void()> registerVertexFormats;
    std::function<void()> clearVertexDeclarationCache;
    std::function<void()> createInstanceStream;
    // loseRenderResources, in this order (the texture container runs after the scenes).
    std::function<void()> tacticalLevelLostDevice;
    std::function<void()> strategicSceneLostDevice;
    std::function<void()> effectsLostDevice;
    std::function<void()> vertexPoolsLostDevice;
    std::function<void()> indexPoolsLostDevice;
    // resetRenderResources, after the surfaces, in this order.
    std::function<void()> effectsResetDevice;
    std::function<void()> vertexPoolsResetDevice;
    std::function<void()> indexPoolsResetDevice;
    // destroyRenderResources, in this order, before the surfaces go.
    std::function<void()> releaseInstanceStream;
    std::function<void()> releaseEffectCollections;
    std::function<void()> releaseEffectPool;
    std::function<void()> releaseVertexDeclarations;
    std::function<void()> releaseIndexBuffers;
    std::function<void()> releaseVertexBuffers;
    // presentScene's first step: the per-frame render statistics.
    std::function<void()> reportRenderStats;
    // resetRenderResources' last step: the client size is read again.
    std::function<void()> refreshClientSize;
};
RenderResourceSteps& renderResourceSteps();
