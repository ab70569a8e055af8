// Fixed-function and pipeline state of the device: transforms, viewport,
// material, lights, render, texture-stage and sampler states, bound textures.
#include "platform/d3d9/DeviceCore.h"

#include "platform/d3d9/DeviceCoreInternal.h"

#include <algorithm>

namespace d3d9 {

HRESULT DeviceCore::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix)
{
    count(Call::SetTransform);
    // The transform type indexes m_transforms directly, so any type at or beyond its size is
    // refused.
    if (matrix == nullptr || state >= m_transforms.size()) {
        callError("SetTransform %u refused", state);
        return D3DERR_INVALIDCALL;
    }
    m_transforms[state] = *matrix;
    return D3D_OK;
}

HRESULT DeviceCore::GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix)
{
    if (matrix == nullptr || state >= m_transforms.size()) {
        return D3DERR_INVALIDCALL;
    }
    *matrix = m_transforms[state];
    return D3D_OK;
}

// An out-of-range index falls back to matrix 0 instead of failing, so internal readers always get
// a matrix.
const D3DMATRIX& DeviceCore::transform(UINT index) const
{
    return m_transforms[index < m_transforms.size() ? index : 0];
}

HRESULT DeviceCore::SetViewport(const D3DVIEWPORT9* viewport)
{
    count(Call::SetViewport);
    // Validation needs render target 0, so a viewport cannot be set before that slot is bound.
    if (viewport == nullptr || m_renderTargets[0] == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    const D3DSURFACE_DESC& desc = m_renderTargets[0]->desc;
    // The viewport must lie inside the target. On a 640-wide target, X 600 with Width 64 reaches
    // 664 and is refused. MinZ and MaxZ are only checked against 0 and 1.
    if (viewport->Width == 0 || viewport->Height == 0 || viewport->X + viewport->Width > desc.Width
        || viewport->Y + viewport->Height > desc.Height || viewport->MinZ < 0.0f || viewport->MaxZ > 1.0f) {
        callError("SetViewport %u,%u %ux%u outside the %ux%u target", viewport->X, viewport->Y,
            viewport->Width, viewport->Height, desc.Width, desc.Height);
        return D3DERR_INVALIDCALL;
    }
    m_viewport = *viewport;
    return D3D_OK;
}

HRESULT DeviceCore::GetViewport(D3DVIEWPORT9* viewport)
{
    if (viewport == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *viewport = m_viewport;
    return D3D_OK;
}

HRESULT DeviceCore::SetMaterial(const D3DMATERIAL9* material)
{
    count(Call::SetMaterial);
    if (material == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    m_material = *material;
    return D3D_OK;
}

HRESULT DeviceCore::GetMaterial(D3DMATERIAL9* material)
{
    if (material == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *material = m_material;
    return D3D_OK;
}

// Indices up to 4095 are accepted. m_lights holds pairs of light and enabled flag.
HRESULT DeviceCore::SetLight(DWORD index, const D3DLIGHT9* light)
{
    count(Call::SetLight);
    if (light == nullptr || index >= 4096) {
        return D3DERR_INVALIDCALL;
    }
    // Growing the array fills every new slot with a disabled white directional light pointing
    // along +Z. Setting a light never changes its enabled flag.
    if (index >= m_lights.size()) {
        D3DLIGHT9 defaults {};
        defaults.Type = D3DLIGHT_DIRECTIONAL;
        defaults.Diffuse = D3DCOLORVALUE { 1.0f, 1.0f, 1.0f, 0.0f };
        defaults.Direction = D3DVECTOR { 0.0f, 0.0f, 1.0f };
        m_lights.resize(index + 1, { defaults, false });
    }
    m_lights[index].first = *light;
    return D3D_OK;
}

HRESULT DeviceCore::GetLight(DWORD index, D3DLIGHT9* light)
{
    // Only indices that SetLight or LightEnable have already grown into can be read back.
    if (light == nullptr || index >= m_lights.size()) {
        return D3DERR_INVALIDCALL;
    }
    *light = m_lights[index].first;
    return D3D_OK;
}

HRESULT DeviceCore::LightEnable(DWORD index, BOOL enable)
{
    count(Call::LightEnable);
    if (index >= 4096) {
        return D3DERR_INVALIDCALL;
    }
    // Enabling an index that was never set grows the array the same way, so the light that gets
    // enabled is the default directional one.
    if (index >= m_lights.size()) {
        D3DLIGHT9 defaults {};
        defaults.Type = D3DLIGHT_DIRECTIONAL;
        defaults.Diffuse = D3DCOLORVALUE { 1.0f, 1.0f, 1.0f, 0.0f };
        defaults.Direction = D3DVECTOR { 0.0f, 0.0f, 1.0f };
        m_lights.resize(index + 1, { defaults, false });
    }
    m_lights[index].second = enable != FALSE;
    return D3D_OK;
}

HRESULT DeviceCore::SetClipPlane(DWORD index, const float* plane)
{
    count(Call::SetClipPlane);
    if (plane == nullptr || index >= 6) {
        return D3DERR_INVALIDCALL;
    }
    return D3D_OK;
}

HRESULT DeviceCore::SetRenderState(D3DRENDERSTATETYPE state, DWORD value)
{
    count(Call::SetRenderState);
    if (state >= kRenderStateCount) {
        callError("SetRenderState %u out of range", state);
        return D3DERR_INVALIDCALL;
    }
    // m_renderStates is indexed by the raw state value, so kRenderStateCount bounds every accepted
    // state.
    m_renderStates[state] = value;
    return D3D_OK;
}

HRESULT DeviceCore::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value)
{
    count(Call::GetRenderState);
    if (value == nullptr || state >= kRenderStateCount) {
        return D3DERR_INVALIDCALL;
    }
    *value = m_renderStates[state];
    return D3D_OK;
}

// The device holds one reference per bound stage. A texture must be a TextureStore of this device
// in the default or managed pool.
HRESULT DeviceCore::SetTexture(DWORD stage, IDirect3DBaseTexture9* texture)
{
    count(Call::SetTexture);
    auto* store = texture == nullptr ? nullptr : dynamic_cast<TextureStore*>(texture);
    if (stage >= kSamplerCount || (texture != nullptr && (store == nullptr || store->device != this))) {
        callError("SetTexture on stage %u with a foreign or orphaned texture", stage);
        return D3DERR_INVALIDCALL;
    }
    if (store != nullptr && store->pool != D3DPOOL_DEFAULT && store->pool != D3DPOOL_MANAGED) {
        callError("SetTexture with a texture of pool %u", store->pool);
        return D3DERR_INVALIDCALL;
    }
    // Rebinding the same texture returns early, so the reference count is left unchanged.
    if (m_textures[stage] == store) {
        return D3D_OK;
    }
    // The new texture is AddRef'd before the old one is released.
    if (store != nullptr) {
        store->asUnknown()->AddRef();
    }
    if (m_textures[stage] != nullptr) {
        m_textures[stage]->asUnknown()->Release();
    }
    m_textures[stage] = store;
    return D3D_OK;
}

// An empty stage yields nullptr with D3D_OK, unlike GetRenderTarget, which reports
// D3DERR_NOTFOUND.
HRESULT DeviceCore::GetTexture(DWORD stage, IDirect3DBaseTexture9** texture)
{
    if (texture == nullptr || stage >= kSamplerCount) {
        return D3DERR_INVALIDCALL;
    }
    *texture = nullptr;
    if (m_textures[stage] != nullptr) {
        m_textures[stage]->asUnknown()->AddRef();
        *texture = dynamic_cast<IDirect3DBaseTexture9*>(m_textures[stage]->asUnknown());
    }
    return D3D_OK;
}

HRESULT DeviceCore::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value)
{
    count(Call::SetTextureStageState);
    if (stage >= kTextureStageCount || type >= kTextureStageStateCount) {
        callError("SetTextureStageState %u/%u out of range", stage, type);
        return D3DERR_INVALIDCALL;
    }
    m_stageStates[stage][type] = value;
    return D3D_OK;
}

HRESULT DeviceCore::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value)
{
    count(Call::GetTextureStageState);
    if (value == nullptr || stage >= kTextureStageCount || type >= kTextureStageStateCount) {
        return D3DERR_INVALIDCALL;
    }
    *value = m_stageStates[stage][type];
    return D3D_OK;
}

// Internal reader: out-of-range arguments give 0 instead of an error.
DWORD DeviceCore::textureStageState(UINT stage, UINT type) const
{
    return stage < kTextureStageCount && type < kTextureStageStateCount ? m_stageStates[stage][type] : 0;
}

HRESULT DeviceCore::SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value)
{
    count(Call::SetSamplerState);
    if (sampler >= kSamplerCount || type >= kSamplerStateCount) {
        callError("SetSamplerState %u/%u out of range", sampler, type);
        return D3DERR_INVALIDCALL;
    }
    m_samplerStates[sampler][type] = value;
    return D3D_OK;
}

HRESULT DeviceCore::GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value)
{
    count(Call::GetSamplerState);
    if (value == nullptr || sampler >= kSamplerCount || type >= kSamplerStateCount) {
        return D3DERR_INVALIDCALL;
    }
    *value = m_samplerStates[sampler][type];
    return D3D_OK;
}

// Internal reader: out-of-range arguments give 0 instead of an error.
DWORD DeviceCore::samplerState(UINT sampler, UINT type) const
{
    return sampler < kSamplerCount && type < kSamplerStateCount ? m_samplerStates[sampler][type] : 0;
}

// The rectangle is stored without bounds checks. Binding render target 0 later overwrites it with
// the full target.
HRESULT DeviceCore::SetScissorRect(const RECT* rect)
{
    count(Call::SetScissorRect);
    if (rect == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    m_scissor = *rect;
    return D3D_OK;
}

// The call is counted and accepted, but the value is not used.
HRESULT DeviceCore::SetNPatchMode(float)
{
    count(Call::SetNPatchMode);
    return D3D_OK;
}

} // namespace d3d9
