// Choosing the back end of the Direct3D stand-in, and the control panel of a
// device that tests and tools use: call counts, recorded draws, forced loss.
//
// "null" opens no window and draws nothing: every object, state change and
// draw call is recorded and counted; clears, fills and copies still act on
// the surfaces' memory so read-backs give sensible pictures. "gl" draws with
// OpenGL 3.3 core into an SDL window.
#pragma once

#include "platform/d3d9/D3D9.h"

#include <cstdint>
#include <string>
#include <vector>

namespace d3d9 {

enum class BackendKind { Null, GL };

// KELMO_RENDER_BACKEND ("null" or "gl"); without it "gl" when a display is
// present (DISPLAY or WAYLAND_DISPLAY), else "null". An unknown value logs a
// warning and counts as absent.
BackendKind backendFromEnvironment();
const char* backendName(BackendKind kind);

// A new Direct3D object of that back end, with one reference.
IDirect3D9* createDirect3D(BackendKind kind);

// Device methods that are counted.
enum class Call : uint16_t {
    TestCooperativeLevel,
    Reset,
    Present,
    SetGammaRamp,
    CreateTexture,
    CreateCubeTexture,
    CreateVertexBuffer,
    CreateIndexBuffer,
    CreateRenderTarget,
    CreateDepthStencilSurface,
    CreateOffscreenPlainSurface,
    GetRenderTargetData,
    StretchRect,
    ColorFill,
    SetRenderTarget,
    GetRenderTarget,
    SetDepthStencilSurface,
    GetDepthStencilSurface,
    BeginScene,
    EndScene,
    Clear,
    SetTransform,
    SetViewport,
    SetMaterial,
    SetLight,
    LightEnable,
    SetClipPlane,
    SetRenderState,
    GetRenderState,
    SetTexture,
    SetTextureStageState,
    GetTextureStageState,
    SetSamplerState,
    GetSamplerState,
    SetScissorRect,
    SetNPatchMode,
    DrawPrimitive,
    DrawIndexedPrimitive,
    DrawPrimitiveUP,
    DrawIndexedPrimitiveUP,
    CreateVertexDeclaration,
    SetVertexDeclaration,
    SetFVF,
    CreateVertexShader,
    SetVertexShader,
    SetVertexShaderConstantF,
    SetVertexShaderConstantI,
    SetVertexShaderConstantB,
    SetStreamSource,
    SetStreamSourceFreq,
    SetIndices,
    CreatePixelShader,
    SetPixelShader,
    SetPixelShaderConstantF,
    SetPixelShaderConstantI,
    SetPixelShaderConstantB,
    Count
};
const char* callName(Call call);

// One recorded draw call with the state it ran under.
struct DrawRecord {
    Call call;
    D3DPRIMITIVETYPE type;
    UINT primitiveCount;
    DWORD fvf;
    IDirect3DVertexDeclaration9* declaration; // not owned; compare only
    IDirect3DBaseTexture9* texture0; // not owned; compare only
    IDirect3DSurface9* renderTarget0; // not owned; compare only
};

class DeviceControl {
public:
    virtual BackendKind backend() const = 0;
    virtual uint64_t callCount(Call call) const = 0;
    virtual void resetCallCounts() = 0;
    // Draws since the last clearDraws (the list keeps the latest 65536).
    virtual const std::vector<DrawRecord>& draws() const = 0;
    virtual void clearDraws() = 0;
    // Loses the device as a switch away from full screen would: Present and
    // TestCooperativeLevel report D3DERR_DEVICELOST until resetPossible, then
    // TestCooperativeLevel reports D3DERR_DEVICENOTRESET and Reset may run.
    virtual void loseDevice(bool resetPossible) = 0;
    virtual bool isLost() const = 0;
    // Live objects of a pool created by this device (implicit surfaces excluded).
    virtual size_t liveResourceCount(D3DPOOL pool) const = 0;

protected:
    ~DeviceControl() = default;
};

// The control panel of a device of this layer; null for anything else.
DeviceControl* control(IDirect3DDevice9* device);

} // namespace d3d9

// The entry point the engine calls: a Direct3D object of the back end the
// environment chooses (d3d9::backendFromEnvironment); null only when the
// version is not ours.
IDirect3D9* Direct3DCreate9(UINT sdkVersion);
