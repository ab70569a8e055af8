// The render-state cache and the effect state manager.
//
// The cache is class data: the shared default render, texture-stage and
// sampler states render objects start from (0x7FFFFFFF marks an unset entry,
// which is never sent), whether the device holds exactly those defaults, and
// the last world transform. resetCache runs when the device is created or
// restored, detach when its objects are released; between the two nothing
// may be sent. CStateMgr itself is a pass-through ID3DXEffectStateManager
// owned by CD3DDevice. Main thread only.
#pragma once

#include "platform/d3d9/D3DX9Effect.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <span>
#include <vector>

class CD3DDevice;

class CStateMgr : public ID3DXEffectStateManager {
public:
    static constexpr DWORD kUnset = 0x7FFFFFFF;
    static constexpr size_t kRenderStates = 256;
    static constexpr size_t kStageStates = 64;
    static constexpr size_t kSamplerStates = 32;
    static constexpr size_t kCachedStages = 3;

    // One reference at creation.
    CStateMgr(IDirect3DDevice9* device, CD3DDevice* owner);
    ~CStateMgr() override;

    HRESULT QueryInterface(REFIID riid, void** object) override;
    ULONG AddRef() override;
    // Deletes the object when the count reaches 0, and then returns 0.
    ULONG Release() override;

    HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override;
    HRESULT SetMaterial(const D3DMATERIAL9* material) override;
    HRESULT SetLight(DWORD index, const D3DLIGHT9* light) override;
    HRESULT LightEnable(DWORD index, BOOL enable) override;
    HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
    HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) override;
    HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override;
    HRESULT SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) override;
    HRESULT SetNPatchMode(float segments) override;
    HRESULT SetFVF(DWORD fvf) override;
    HRESULT SetVertexShader(IDirect3DVertexShader9* shader) override;
    HRESULT SetVertexShaderConstantF(UINT startRegister, const float* data, UINT count) override;
    HRESULT SetVertexShaderConstantI(UINT startRegister, const int* data, UINT count) override;
    HRESULT SetVertexShaderConstantB(UINT startRegister, const BOOL* data, UINT count) override;
    HRESULT SetPixelShader(IDirect3DPixelShader9* shader) override;
    HRESULT SetPixelShaderConstantF(UINT startRegister, const float* data, UINT count) override;
    HRESULT SetPixelShaderConstantI(UINT startRegister, const int* data, UINT count) override;
    HRESULT SetPixelShaderConstantB(UINT startRegister, const BOOL* data, UINT count) override;

    IDirect3DDevice9* getDevice() const { return m_device; }
    CD3DDevice* getOwner() const { return m_owner; }

    // --- The cache (class data) ---
    using StageArrays = std::array<std::vector<DWORD>, kCachedStages>;

    // Identity world, attaches the device, rebuilds the defaults and sends
    // them unless the device is known to hold them already.
    static void resetCache(IDirect3DDevice9* device);
    // The cache's device becomes null.
    static void detach();
    static IDirect3DDevice9* cacheDevice();
    // Copies the defaults into a render object's own arrays.
    static void copyDefaults(
        std::vector<DWORD>& renderStates, StageArrays& stageStates, StageArrays& samplerStates);
    // Sends every set entry in index order; then the defaults count as not applied.
    static void applyRenderStates(std::span<const DWORD> renderStates);
    static void applyTextureStageStates(const StageArrays& stageStates);
    // Reads each set sampler state back and sends it only when it differs.
    static void applySamplerStates(const StageArrays& samplerStates);
    // The default arrays, sent only when the device may not hold them.
    static void applyDefaults();
    // Reads the device's value; sends the new one only when the read works and they differ.
    static void setSamplerState(DWORD state, DWORD sampler, DWORD value);
    static void setRenderState(DWORD state, DWORD value);
    static void setTextureStageState(DWORD stage, DWORD state, DWORD value);
    // Reads the device's value of every set entry of stages 0 to 2 into the arrays.
    static void captureTextureStageStates(StageArrays& stageStates);
    // Sets D3DTS_WORLD only when the 64 bytes differ from the last one sent.
    static void setWorldTransform(const D3DMATRIX& matrix);
    static void setWorldIdentity();

    static bool defaultsApplied();
    static bool worldIsIdentity();
    static const D3DMATRIX& worldTransform();
    static const std::vector<DWORD>& defaultRenderStates();
    static const StageArrays& defaultStageStates();
    static const StageArrays& defaultSamplerStates();
    // The material render objects start from; written by the scene's lighting.
    static D3DMATERIAL9& defaultMaterial();

private:
    IDirect3DDevice9* m_device;
    std::atomic<int32_t> m_references { 1 };
    CD3DDevice* m_owner;
};
