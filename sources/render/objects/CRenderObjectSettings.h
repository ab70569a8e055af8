// A renderable that carries its own render, texture-stage and sampler states
// and material, starting from the render-state cache's shared defaults, and
// applies them before it draws. While none of its states differs from the
// defaults it keeps using the shared ones (and sends nothing when the device
// holds them already).
#pragma once

#include "render/objects/Renderable.h"
#include "render/state/CStateMgr.h"

#include <vector>

class CRenderObjectSettings : public Scene::Renderable {
public:
    explicit CRenderObjectSettings(CSceneManager* sceneManager);
    ~CRenderObjectSettings() override;

    // Stores the value when it differs; the object then uses its own states.
    void setRenderState(DWORD state, DWORD value) override;
    // The same on texture stage 0 and sampler 0.
    void setTextureStageState(DWORD state, DWORD value);
    void setSamplerState(DWORD state, DWORD value);
    DWORD getCullMode();
    // Own states (or the defaults when the device may not hold them), the
    // identity world and the material; always true.
    bool applyRenderStates() override;

    void setMaterial(const D3DMATERIAL9& material);
    const D3DMATERIAL9& getMaterial();
    bool usesDefaults();

private:
    // Copies the shared defaults on first use.
    void ensureInitialised();

    bool m_usesDefaults = false;
    std::vector<DWORD> m_renderStates;
    CStateMgr::StageArrays m_stageStates;
    CStateMgr::StageArrays m_samplerStates;
    D3DMATERIAL9 m_material {};
    bool m_initialised = false;
};
