/*
 * Holds one process-wide cache of default render, texture-stage and sampler states, plus the last
 * world matrix and a shared material, and offers `CStateMgr` objects that forward effect state
 * calls to a device. The instance methods use the object's own device pointer. The static methods
 * use only the cache's device, which `resetCache` attaches and `detach` clears. The apply and set
 * methods clear `defaultsApplied` whenever they send something. `applyDefaults` and `resetCache`
 * set it again after sending the whole default set, so a repeated `applyDefaults` with nothing
 * sent in between costs nothing. The single-state setters read the device's value first and skip
 * redundant sends.
 */
#include "render/state/CStateMgr.h"

#include <cstring>

namespace {

// `renderStates` being empty means the defaults have not been built yet, which `copyDefaults`,
// `applyDefaults` and `defaultRenderStates` test before using the arrays. Every array is indexed
// by the Direct3D state enum value.
struct StateCache {
    IDirect3DDevice9* device = nullptr;
    std::vector<DWORD> renderStates;
    CStateMgr::StageArrays stageStates;
    CStateMgr::StageArrays samplerStates;
    bool defaultsApplied = false;
    D3DMATRIX world {};
    bool worldIsIdentity = false;
    D3DMATERIAL9 material {};
};

StateCache& cache()
{
    static StateCache c;
    return c;
}

D3DMATRIX identity()
{
    D3DMATRIX m {};
    m._11 = m._22 = m._33 = m._44 = 1.0f;
    return m;
}

// Rebuilds every array from scratch. Entries not named here stay `kUnset` and are never sent, so
// the device keeps whatever it holds for them.
void setDefaults(StateCache& c)
{
    c.renderStates.assign(CStateMgr::kRenderStates, CStateMgr::kUnset);
    auto& rs = c.renderStates;
    rs[D3DRS_ZENABLE] = 1;
    rs[D3DRS_SHADEMODE] = 3;
    rs[D3DRS_ZWRITEENABLE] = 1;
    rs[D3DRS_ALPHATESTENABLE] = 1;
    rs[D3DRS_SRCBLEND] = D3DBLEND_ONE;
    rs[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
    rs[D3DRS_CULLMODE] = D3DCULL_CCW;
    rs[D3DRS_ZFUNC] = D3DCMP_LESSEQUAL;
    rs[D3DRS_ALPHAREF] = 33;
    rs[D3DRS_ALPHAFUNC] = D3DCMP_GREATEREQUAL;
    rs[D3DRS_DITHERENABLE] = 0;
    rs[D3DRS_ALPHABLENDENABLE] = 0;
    rs[D3DRS_FOGENABLE] = 0;
    rs[D3DRS_SPECULARENABLE] = 0;
    rs[D3DRS_STENCILENABLE] = 0;
    rs[D3DRS_TEXTUREFACTOR] = 0xFFFFFFFF;
    rs[D3DRS_WRAP0] = 0;
    rs[D3DRS_WRAP1] = 0;
    rs[D3DRS_CLIPPING] = 1;
    rs[D3DRS_LIGHTING] = 0;
    rs[D3DRS_AMBIENT] = 0xFF020202;
    rs[D3DRS_COLORVERTEX] = 1;
    rs[D3DRS_NORMALIZENORMALS] = 0;
    rs[D3DRS_DIFFUSEMATERIALSOURCE] = D3DMCS_MATERIAL;
    rs[D3DRS_EMISSIVEMATERIALSOURCE] = D3DMCS_MATERIAL;
    rs[D3DRS_COLORWRITEENABLE] = 15;
    rs[D3DRS_BLENDOP] = D3DBLENDOP_ADD;
    rs[D3DRS_BLENDFACTOR] = 0xFFFFFFFF;
    rs[D3DRS_SRGBWRITEENABLE] = 0;
    rs[D3DRS_DEPTHBIAS] = 0;
    rs[D3DRS_SRCBLENDALPHA] = D3DBLEND_ONE;
    rs[D3DRS_DESTBLENDALPHA] = D3DBLEND_ZERO;
    rs[D3DRS_BLENDOPALPHA] = D3DBLENDOP_ADD;

    // Stage 0 modulates texture by the current colour and takes alpha from the texture. Stages 1
    // and 2 copy it, then turn colour off and each read its own coordinate set, so only stage 0
    // draws until a render object enables more.
    std::vector<DWORD>& stage0 = c.stageStates[0];
    stage0.assign(CStateMgr::kStageStates, CStateMgr::kUnset);
    stage0[D3DTSS_COLOROP] = D3DTOP_MODULATE;
    stage0[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
    stage0[D3DTSS_COLORARG2] = D3DTA_CURRENT;
    stage0[D3DTSS_ALPHAOP] = D3DTOP_SELECTARG1;
    stage0[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
    stage0[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
    stage0[D3DTSS_TEXCOORDINDEX] = 0;
    stage0[D3DTSS_TEXTURETRANSFORMFLAGS] = 0;
    stage0[D3DTSS_COLORARG0] = D3DTA_CURRENT;
    stage0[D3DTSS_ALPHAARG0] = D3DTA_CURRENT;
    for (size_t stage = 1; stage < CStateMgr::kCachedStages; ++stage) {
        c.stageStates[stage] = stage0;
        c.stageStates[stage][D3DTSS_TEXCOORDINDEX] = static_cast<DWORD>(stage);
        c.stageStates[stage][D3DTSS_COLOROP] = D3DTOP_DISABLE;
    }

    std::vector<DWORD>& sampler0 = c.samplerStates[0];
    sampler0.assign(CStateMgr::kSamplerStates, CStateMgr::kUnset);
    sampler0[D3DSAMP_ADDRESSU] = D3DTADDRESS_WRAP;
    sampler0[D3DSAMP_ADDRESSV] = D3DTADDRESS_WRAP;
    sampler0[D3DSAMP_ADDRESSW] = D3DTADDRESS_WRAP;
    sampler0[D3DSAMP_BORDERCOLOR] = 0xFFFFFFFF;
    sampler0[D3DSAMP_MAGFILTER] = D3DTEXF_POINT;
    sampler0[D3DSAMP_MINFILTER] = D3DTEXF_POINT;
    sampler0[D3DSAMP_MIPFILTER] = D3DTEXF_LINEAR;
    // Direct3D 9 takes this float state as the raw bits of the float in a DWORD, so the bits of
    // -1.0 are copied instead of converting the number.
    float bias = -1.0f;
    DWORD biasBits = 0;
    std::memcpy(&biasBits, &bias, 4);
    sampler0[D3DSAMP_MIPMAPLODBIAS] = biasBits;
    sampler0[D3DSAMP_MAXMIPLEVEL] = 0;
    sampler0[D3DSAMP_MAXANISOTROPY] = 3;
    sampler0[D3DSAMP_SRGBTEXTURE] = 0;
    // Samplers 1 and 2 get identical copies of sampler 0.
    for (size_t sampler = 1; sampler < CStateMgr::kCachedStages; ++sampler) {
        c.samplerStates[sampler] = sampler0;
    }
}

} // namespace

CStateMgr::CStateMgr(IDirect3DDevice9* device, CD3DDevice* owner)
    : m_device(device)
    , m_owner(owner)
{
}

CStateMgr::~CStateMgr() = default;

// Both accepted ids return the same pointer and count a reference, which the caller must release.
// Any other id also clears the out pointer, so the caller never reads a stale value.
HRESULT CStateMgr::QueryInterface(REFIID riid, void** object)
{
    if (object == nullptr) {
        return E_INVALIDARG;
    }
    if (riid == IID_IUnknown || riid == IID_ID3DXEffectStateManager) {
        *object = static_cast<ID3DXEffectStateManager*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

// The count is atomic, but the rest of the object carries no locking.
ULONG CStateMgr::AddRef()
{
    return static_cast<ULONG>(++m_references);
}

// The count starts at 1 from construction, so releasing that first reference deletes the object
// once no other holder remains.
ULONG CStateMgr::Release()
{
    int32_t left = --m_references;
    if (left <= 0) {
        delete this;
        return 0;
    }
    return static_cast<ULONG>(left);
}

// The setters pass every call through: effects run without this manager, so
// it does not filter.
HRESULT CStateMgr::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix)
{
    // These use the instance's own device, not the cache's, so `detach` does not stop them; only a
    // null instance device makes them return `D3DERR_INVALIDCALL`.
    return m_device != nullptr ? m_device->SetTransform(state, matrix) : D3DERR_INVALIDCALL;
}

HRESULT CStateMgr::SetMaterial(const D3DMATERIAL9* material)
{
    return m_device != nullptr ? m_device->SetMaterial(material) : D3DERR_INVALIDCALL;
}

HRESULT CStateMgr::SetLight(DWORD index, const D3DLIGHT9* light)
{
    return m_device != nullptr ? m_device->SetLight(index, light) : D3DERR_INVALIDCALL;
}

HRESULT CStateMgr::LightEnable(DWORD index, BOOL enable)
{
    return m_device != nullptr ? m_device->LightEnable(index, enable) : D3DERR_INVALIDCALL;
}

HRESULT CStateMgr::SetRenderState(D3DRENDERSTATETYPE state, DWORD value)
{
    return m_device != nullptr ? m_device->SetRenderState(state, value) : D3DERR_INVALIDCALL;
}

HRESULT CStateMgr::SetTexture(DWORD stage, IDirect3DBaseTexture9* texture)
{
    return m_device != nullptr ? m_device->SetTexture(stage, texture) : D3DERR_INVALIDCALL;
}

HRESULT CStateMgr::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value)
{
    return m_device != nullptr ? m_device->SetTextureStageState(stage, type, value) : D3DERR_INVALIDCALL;
}

HRESULT CStateMgr::SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value)
{
    return m_device != nullptr ? m_device->SetSamplerState(sampler, type, value) : D3DERR_INVALIDCALL;
}

HRESULT CStateMgr::SetNPatchMode(float segments)
{
    return m_device != nullptr ? m_device->SetNPatchMode(segments) : D3DERR_INVALIDCALL;
}

HRESULT CStateMgr::SetFVF(DWORD fvf)
{
    return m_device != nullptr ? m_device->SetFVF(fvf) : D3DERR_INVALIDCALL;
}

HRESULT CStateMgr::SetVertexShader(IDirect3DVertexShader9* shader)
{
    return m_device != nullptr ? m_device->SetVertexShader(shader) : D3DERR_INVALIDCALL;
}

HRESULT CStateMgr::SetVertexShaderConstantF(UINT startRegister, const float* data, UINT count)
{
    return m_device != nullptr ? m_device->SetVertexShaderConstantF(startRegister, data, count)
                               : D3DERR_INVALIDCALL;
}

HRESULT CStateMgr::SetVertexShaderConstantI(UINT startRegister, const int* data, UINT count)
{
    return m_device != nullptr ? m_device->SetVertexShaderConstantI(startRegister, data, count)
                               : D3DERR_INVALIDCALL;
}

HRESULT CStateMgr::SetVertexShaderConstantB(UINT startRegister, const BOOL* data, UINT count)
{
    return m_device != nullptr ? m_device->SetVertexShaderConstantB(startRegister, data, count)
                               : D3DERR_INVALIDCALL;
}

HRESULT CStateMgr::SetPixelShader(IDirect3DPixelShader9* shader)
{
    return m_device != nullptr ? m_device->SetPixelShader(shader) : D3DERR_INVALIDCALL;
}

HRESULT CStateMgr::SetPixelShaderConstantF(UINT startRegister, const float* data, UINT count)
{
    return m_device != nullptr ? m_device->SetPixelShaderConstantF(startRegister, data, count)
                               : D3DERR_INVALIDCALL;
}

HRESULT CStateMgr::SetPixelShaderConstantI(UINT startRegister, const int* data, UINT count)
{
    return m_device != nullptr ? m_device->SetPixelShaderConstantI(startRegister, data, count)
                               : D3DERR_INVALIDCALL;
}

HRESULT CStateMgr::SetPixelShaderConstantB(UINT startRegister, const BOOL* data, UINT count)
{
    return m_device != nullptr ? m_device->SetPixelShaderConstantB(startRegister, data, count)
                               : D3DERR_INVALIDCALL;
}

void CStateMgr::resetCache(IDirect3DDevice9* device)
{
    // The cached world becomes identity but `worldIsIdentity` stays false, since the device's own
    // world is unknown; the next `setWorldIdentity` therefore sends it.
    StateCache& c = cache();
    c.world = identity();
    c.worldIsIdentity = false;
    c.device = device;
    setDefaults(c);
    // After `detach` the flag is false, so a restored device gets the defaults again. A second
    // `resetCache` without `detach` skips the send, and the three apply calls each clear the flag,
    // hence it is set afterwards.
    if (!c.defaultsApplied) {
        applyRenderStates(c.renderStates);
        applyTextureStageStates(c.stageStates);
        applySamplerStates(c.samplerStates);
        c.defaultsApplied = true;
    }
}

void CStateMgr::detach()
{
    // Detaching precedes a reset, and a reset returns every state to the
    // device's own defaults: the cache's defaults must go out again.
    cache().device = nullptr;
    cache().defaultsApplied = false;
}

IDirect3DDevice9* CStateMgr::cacheDevice()
{
    return cache().device;
}

// Builds the defaults on demand, so render objects made before the first `resetCache` still start
// from them; the caller gets its own copies to edit.
void CStateMgr::copyDefaults(
    std::vector<DWORD>& renderStates, StageArrays& stageStates, StageArrays& samplerStates)
{
    StateCache& c = cache();
    if (c.renderStates.empty()) {
        setDefaults(c);
    }
    renderStates = c.renderStates;
    stageStates = c.stageStates;
    samplerStates = c.samplerStates;
}

void CStateMgr::applyRenderStates(std::span<const DWORD> renderStates)
{
    StateCache& c = cache();
    // Without a device nothing is sent and `defaultsApplied` is left as it was.
    if (c.device == nullptr) {
        return;
    }
    // Render and stage states are sent without reading back, unlike samplers, so each set entry
    // costs one call every time.
    for (size_t i = 0; i < renderStates.size(); ++i) {
        if (renderStates[i] != kUnset) {
            c.device->SetRenderState(static_cast<D3DRENDERSTATETYPE>(i), renderStates[i]);
        }
    }
    // Cleared even when the array sent was the defaults themselves: the caller that knows it sent
    // all three sets, as `applyDefaults` does, sets the flag back.
    c.defaultsApplied = false;
}

void CStateMgr::applyTextureStageStates(const StageArrays& stageStates)
{
    StateCache& c = cache();
    if (c.device == nullptr) {
        return;
    }
    // Only stages 0 to 2 are walked, and each stage's vector length decides how many entries are
    // tried, so an empty vector sends nothing for that stage.
    for (size_t stage = 0; stage < kCachedStages; ++stage) {
        const std::vector<DWORD>& states = stageStates[stage];
        for (size_t i = 0; i < states.size(); ++i) {
            if (states[i] != kUnset) {
                c.device->SetTextureStageState(
                    static_cast<DWORD>(stage), static_cast<D3DTEXTURESTAGESTATETYPE>(i), states[i]);
            }
        }
    }
    c.defaultsApplied = false;
}

void CStateMgr::applySamplerStates(const StageArrays& samplerStates)
{
    StateCache& c = cache();
    if (c.device == nullptr) {
        return;
    }
    for (size_t sampler = 0; sampler < kCachedStages; ++sampler) {
        const std::vector<DWORD>& states = samplerStates[sampler];
        for (size_t i = 0; i < states.size(); ++i) {
            if (states[i] == kUnset) {
                continue;
            }
            DWORD current = 0;
            auto type = static_cast<D3DSAMPLERSTATETYPE>(i);
            // A failed read skips the entry rather than sending it blindly.
            if (SUCCEEDED(c.device->GetSamplerState(static_cast<DWORD>(sampler), type, &current))
                && current != states[i]) {
                c.device->SetSamplerState(static_cast<DWORD>(sampler), type, states[i]);
            }
        }
    }
    c.defaultsApplied = false;
}

void CStateMgr::applyDefaults()
{
    StateCache& c = cache();
    // The flag turns repeated calls into no-ops until some other send clears it.
    if (c.defaultsApplied || c.device == nullptr) {
        return;
    }
    if (c.renderStates.empty()) {
        setDefaults(c);
    }
    applyRenderStates(c.renderStates);
    applyTextureStageStates(c.stageStates);
    applySamplerStates(c.samplerStates);
    c.defaultsApplied = true;
}

// Argument order is state before sampler, the reverse of Direct3D's `SetSamplerState`. Only an
// actual send clears `defaultsApplied`; writing the value the device already holds keeps it.
void CStateMgr::setSamplerState(DWORD state, DWORD sampler, DWORD value)
{
    StateCache& c = cache();
    if (c.device == nullptr) {
        return;
    }
    DWORD current = 0;
    auto type = static_cast<D3DSAMPLERSTATETYPE>(state);
    if (SUCCEEDED(c.device->GetSamplerState(sampler, type, &current)) && current != value) {
        c.device->SetSamplerState(sampler, type, value);
        c.defaultsApplied = false;
    }
}

// Same read-compare-send as `setSamplerState`; a failed read sends nothing.
void CStateMgr::setRenderState(DWORD state, DWORD value)
{
    StateCache& c = cache();
    if (c.device == nullptr) {
        return;
    }
    DWORD current = 0;
    auto type = static_cast<D3DRENDERSTATETYPE>(state);
    if (SUCCEEDED(c.device->GetRenderState(type, &current)) && current != value) {
        c.device->SetRenderState(type, value);
        c.defaultsApplied = false;
    }
}

// Stage comes first here, unlike the sampler index in `setSamplerState`.
void CStateMgr::setTextureStageState(DWORD stage, DWORD state, DWORD value)
{
    StateCache& c = cache();
    if (c.device == nullptr) {
        return;
    }
    DWORD current = 0;
    auto type = static_cast<D3DTEXTURESTAGESTATETYPE>(state);
    if (SUCCEEDED(c.device->GetTextureStageState(stage, type, &current)) && current != value) {
        c.device->SetTextureStageState(stage, type, value);
        c.defaultsApplied = false;
    }
}

// Only entries already set are refreshed, so which entries are not `kUnset` decides what is
// captured. A failed read keeps the old value, and with no device nothing changes.
void CStateMgr::captureTextureStageStates(StageArrays& stageStates)
{
    StateCache& c = cache();
    if (c.device == nullptr) {
        return;
    }
    for (size_t stage = 0; stage < kCachedStages; ++stage) {
        std::vector<DWORD>& states = stageStates[stage];
        for (size_t i = 0; i < states.size(); ++i) {
            if (states[i] == kUnset) {
                continue;
            }
            DWORD current = 0;
            if (SUCCEEDED(c.device->GetTextureStageState(
                    static_cast<DWORD>(stage), static_cast<D3DTEXTURESTAGESTATETYPE>(i), &current))) {
                states[i] = current;
            }
        }
    }
}

void CStateMgr::setWorldTransform(const D3DMATRIX& matrix)
{
    StateCache& c = cache();
    // A bytewise compare: a matrix equal in value but holding -0.0 where 0.0 was sent counts as
    // different and is sent again.
    if (std::memcmp(&matrix, &c.world, sizeof(D3DMATRIX)) == 0) {
        return;
    }
    c.world = matrix;
    if (c.device != nullptr) {
        c.device->SetTransform(D3DTS_WORLD, &c.world);
    }
    // Cleared even when the matrix is an identity, so a later `setWorldIdentity` sends once more
    // instead of trusting the flag.
    c.worldIsIdentity = false;
}

void CStateMgr::setWorldIdentity()
{
    StateCache& c = cache();
    if (c.worldIsIdentity) {
        return;
    }
    // With the flag set, a run of identity calls costs a single `SetTransform`.
    c.world = identity();
    if (c.device != nullptr) {
        c.device->SetTransform(D3DTS_WORLD, &c.world);
    }
    c.worldIsIdentity = true;
}

bool CStateMgr::defaultsApplied()
{
    return cache().defaultsApplied;
}

bool CStateMgr::worldIsIdentity()
{
    return cache().worldIsIdentity;
}

const D3DMATRIX& CStateMgr::worldTransform()
{
    return cache().world;
}

const std::vector<DWORD>& CStateMgr::defaultRenderStates()
{
    StateCache& c = cache();
    if (c.renderStates.empty()) {
        setDefaults(c);
    }
    return c.renderStates;
}

const CStateMgr::StageArrays& CStateMgr::defaultStageStates()
{
    // Called for its side effect of building all three default arrays if none exist yet.
    defaultRenderStates();
    return cache().stageStates;
}

const CStateMgr::StageArrays& CStateMgr::defaultSamplerStates()
{
    defaultRenderStates();
    return cache().samplerStates;
}

D3DMATERIAL9& CStateMgr::defaultMaterial()
{
    // The cache only holds this material; no method here sends it to the device.
    return cache().material;
}
