/*
 * Keeps per-object copies of the state cache's render, texture-stage and sampler arrays and a
 * material. ensureInitialised fills them lazily from the shared defaults, and every public method
 * calls it first. Setters take the object off the defaults only when a stored value really
 * changes. applyRenderStates then sends either the object's own arrays or, if needed, the shared
 * defaults, followed by an identity world and the material.
 */
#include "render/objects/CRenderObjectSettings.h"

CRenderObjectSettings::CRenderObjectSettings(CSceneManager* sceneManager)
    : Scene::Renderable(sceneManager)
{
}

CRenderObjectSettings::~CRenderObjectSettings() = default;

void CRenderObjectSettings::ensureInitialised()
{
    if (m_initialised) {
        return;
    }
    m_initialised = true;
    // Once a setter changes a value this becomes false, and nothing here sets it back, even when
    // later calls restore the default values.
    m_usesDefaults = true;
    CStateMgr::copyDefaults(m_renderStates, m_stageStates, m_samplerStates);
    m_material = CStateMgr::defaultMaterial();
}

namespace {

// Stores the value at `index` when it differs; true when it did.
bool storeState(std::vector<DWORD>& states, DWORD index, DWORD value)
{
    // An index past the end is dropped without notice, so an unknown state neither grows the array
    // nor takes the object off the defaults.
    if (index >= states.size() || states[index] == value) {
        return false;
    }
    states[index] = value;
    return true;
}

} // namespace

void CRenderObjectSettings::setRenderState(DWORD state, DWORD value)
{
    ensureInitialised();
    if (storeState(m_renderStates, state, value)) {
        m_usesDefaults = false;
    }
}

void CRenderObjectSettings::setTextureStageState(DWORD state, DWORD value)
{
    ensureInitialised();
    // Only stage 0 is written; every other stage keeps its copy of the defaults.
    if (storeState(m_stageStates[0], state, value)) {
        m_usesDefaults = false;
    }
}

void CRenderObjectSettings::setSamplerState(DWORD state, DWORD value)
{
    ensureInitialised();
    if (storeState(m_samplerStates[0], state, value)) {
        m_usesDefaults = false;
    }
}

DWORD CRenderObjectSettings::getCullMode()
{
    ensureInitialised();
    // kUnset when the copied array is too short to hold the cull-mode entry.
    return m_renderStates.size() > D3DRS_CULLMODE ? m_renderStates[D3DRS_CULLMODE] : CStateMgr::kUnset;
}

bool CRenderObjectSettings::applyRenderStates()
{
    ensureInitialised();
    if (!m_usesDefaults) {
        CStateMgr::applyRenderStates(m_renderStates);
        CStateMgr::applyTextureStageStates(m_stageStates);
        CStateMgr::applySamplerStates(m_samplerStates);
    } else if (!CStateMgr::defaultsApplied()) {
        CStateMgr::applyDefaults();
    }
    CStateMgr::setWorldIdentity();
    if (IDirect3DDevice9* device = CStateMgr::cacheDevice()) {
        device->SetMaterial(&m_material);
    }
    return true;
}

void CRenderObjectSettings::setMaterial(const D3DMATERIAL9& material)
{
    ensureInitialised();
    m_material = material;
}

const D3DMATERIAL9& CRenderObjectSettings::getMaterial()
{
    ensureInitialised();
    return m_material;
}

bool CRenderObjectSettings::usesDefaults()
{
    ensureInitialised();
    return m_usesDefaults;
}
