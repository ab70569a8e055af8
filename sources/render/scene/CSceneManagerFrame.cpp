// The frame of a scene: begin (visibility, present the previous frame,
// clear), the layers drawn in order with their repaint functions, the GUI
// layers and the cursor, end (frame timing); its render targets and device
// loss. The shadow pass, the model categories and post-processing join the
// frame with the scene shader parameters.
#include "render/scene/CSceneManager.h"

#include "foundation/dump/DebugStats.h"
#include "foundation/log/Log.h"
#include "foundation/memory/Memory.h"
#include "foundation/profiler/Profiler.h"
#include "platform/Clock.h"
#include "render/RenderMath.h"
#include "render/camera/CGameCamera.h"
#include "render/device/CD3DDevice.h"
#include "render/fx/EffectManager.h"
#include "render/objects/Renderable.h"
#include "render/scene/SceneParticles.h"
#include "render/state/CStateMgr.h"
#include "render/texture/CTexture.h"

#include <algorithm>
#include <functional>

namespace {

constexpr int32_t kParticleLayer = 14;
constexpr int32_t kGlowSize = 512;

// The per-frame values every effect of the scene shares through the pool:
// camera matrices and the sun (light 0).
void setFrameParameters(Effect* common, CGameCamera* camera, CLight* sun, const D3DMATERIAL9& material)
{
    common->setMatrix(SemanticView, toD3DMatrix(camera->getView()));
    common->setMatrix(SemanticProj, toD3DMatrix(camera->getProjection()));
    common->setMatrix(SemanticViewProj, toD3DMatrix(camera->getViewProjection()));
    const Vector3 position = camera->getPosition();
    const Vector3 direction = camera->getDirection();
    common->setCameraPos(D3DXVECTOR4 { position.x, position.y, position.z, 1.0f });
    common->setCameraDir(D3DXVECTOR4 { direction.x, direction.y, direction.z, 0.0f });
    if (sun == nullptr) {
        return;
    }
    const D3DLIGHT9& light = sun->description;
    common->setLightDir(D3DXVECTOR4 { light.Direction.x, light.Direction.y, light.Direction.z, 0.0f });
    common->setVector(SemanticLightDiffuse,
        D3DXVECTOR4 { light.Diffuse.r * sun->diffuseMultiplier[0],
            light.Diffuse.g * sun->diffuseMultiplier[1], light.Diffuse.b * sun->diffuseMultiplier[2],
            light.Diffuse.a });
    common->setVector(SemanticLightAmbient,
        D3DXVECTOR4 { light.Ambient.r * sun->ambientMultiplier[0],
            light.Ambient.g * sun->ambientMultiplier[1], light.Ambient.b * sun->ambientMultiplier[2],
            light.Ambient.a });
    common->setVector(SemanticMatDiffuse,
        D3DXVECTOR4 { material.Diffuse.r, material.Diffuse.g, material.Diffuse.b, material.Diffuse.a });
    common->setVector(SemanticMatAmbient,
        D3DXVECTOR4 { material.Ambient.r, material.Ambient.g, material.Ambient.b, material.Ambient.a });
}

// A render target of the texture container, created (or the registered one).
SharedPtr<CTexture> makeTarget(const char* name, int32_t width, int32_t height, D3DFORMAT format, DWORD usage)
{
    CTextureContainer* container = CTextureContainer::getInstance();
    if (container == nullptr) {
        return SharedPtr<CTexture>();
    }
    return container->CreateTexture(name, width, height, 1, format, usage, D3DPOOL_DEFAULT);
}

} // namespace

void CSceneManager::beginRender(bool findVisible)
{
    if (m_camera == nullptr) {
        return;
    }
    PROFILE_SCOPE("begin render");
    trianglesThisFrame = 0;
    if (m_device != nullptr) {
        const D3DXMATRIX view = toD3DMatrix(m_camera->getView());
        const D3DXMATRIX projection = toD3DMatrix(m_camera->getProjection());
        m_device->SetTransform(D3DTS_VIEW, &view);
        m_device->SetTransform(D3DTS_PROJECTION, &projection);
    }
    if (findVisible) {
        findVisibleObjects(m_camera);
        if (wireframeMode == 1) {
            CStateMgr::setRenderState(D3DRS_FILLMODE, D3DFILL_WIREFRAME);
            postProcessActive = false;
        } else {
            CStateMgr::setRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
            postProcessActive = postProcessAllowed;
        }
    }
    if (presentScene()) {
        deviceLost = false;
        clearTargets(fogColour, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL);
    } else {
        deviceLost = true;
    }
}

void CSceneManager::renderScene()
{
    if (m_camera == nullptr) {
        return;
    }
    PROFILE_SCOPE("render scene");
    CGameCamera* camera = m_camera;
    if (m_commonEffect != nullptr) {
        setFrameParameters(m_commonEffect, camera, getLight(0), sceneMaterial);
    }
    for (int32_t i = 0; i < kFirstGuiLayer; ++i) {
        PROFILE_SCOPE("render cycle");
        if (RepaintFunction repaint = m_repaintFunctions[static_cast<size_t>(i)]) {
            PROFILE_SCOPE("RepaintFunctions");
            repaint(this, camera);
        }
        if (i == kParticleLayer && m_particleManager != nullptr) {
            m_particleManager->setDrawMode(1);
            m_visibleLists[static_cast<size_t>(i)].push_back(m_particleManager.get());
        }
        m_renderSimple.clear();
        renderVisibleList(i, camera);
    }
    if (drawGui) {
        renderGuiLayers(camera);
    }
    if (SceneDebugHook debugGeometry = debugGeometryHook()) {
        debugGeometry();
    }
    if (drawCursor) {
        PROFILE_SCOPE("render cursor");
        if (RepaintWindowsHook hook = repaintWindowsHook()) {
            hook(this, true);
        }
    }
    if (!CStateMgr::defaultsApplied()) {
        CStateMgr::applyDefaults();
    }
}

void CSceneManager::renderVisibleList(int32_t layer, CGameCamera* camera)
{
    std::vector<Scene::Renderable*>& visible = m_visibleLists[static_cast<size_t>(layer)];
    if (visible.empty()) {
        return;
    }
    PROFILE_SCOPE("render VisibleRenderObjects");
    {
        PROFILE_SCOPE("sort");
        std::sort(visible.begin(), visible.end(), [](Scene::Renderable* a, Scene::Renderable* b) {
            return std::greater<Effect*>()(a->getEffect(), b->getEffect());
        });
    }
    Effect* current = nullptr;
    UINT passes = 0;
    for (size_t k = 0; k < visible.size();) {
        PROFILE_SCOPE("cycle");
        Scene::Renderable* renderable = visible[k];
        if (!renderable->getAuxFlag()) {
            m_renderSimple.push_back(renderable);
            ++k;
            continue;
        }
        Effect* wanted = renderable->getEffect();
        if (wanted != current) {
            if (current != nullptr) {
                current->getD3DEffect()->End();
            }
            current = wanted;
            passes = 0;
            if (current != nullptr && FAILED(current->getD3DEffect()->Begin(&passes, 0))) {
                current = nullptr;
            }
        }
        if (current != nullptr) {
            drawThroughEffectPasses(renderable, current, passes);
        }
        if (stillAt(visible, k, renderable)) {
            ++k;
        }
    }
    if (current != nullptr) {
        current->getD3DEffect()->End();
    }
    PROFILE_SCOPE("render simple");
    for (size_t k = 0; k < m_renderSimple.size();) {
        Scene::Renderable* renderable = m_renderSimple[k];
        if (renderable->applyRenderStates() && stillAt(m_renderSimple, k, renderable)) {
            renderable->Render_cam(camera);
            if (stillAt(m_renderSimple, k, renderable)) {
                renderable->afterRender();
            }
        }
        if (stillAt(m_renderSimple, k, renderable)) {
            ++k;
        }
    }
}

void CSceneManager::drawThroughEffectPasses(Scene::Renderable* renderable, Effect* effect, UINT passes)
{
    ID3DXEffect* d3dEffect = effect->getD3DEffect();
    for (UINT pass = 0; pass < passes; ++pass) {
        d3dEffect->BeginPass(pass);
        renderable->Render(effect);
        d3dEffect->EndPass();
    }
}

void CSceneManager::renderGuiLayers(CGameCamera* camera)
{
    PROFILE_SCOPE("render gui");
    CStateMgr::setRenderState(D3DRS_FOGENABLE, FALSE);
    for (int32_t i = kFirstGuiLayer; i < kLayerCount; ++i) {
        if (RepaintFunction repaint = m_repaintFunctions[static_cast<size_t>(i)]) {
            repaint(this, camera);
        }
        std::vector<Scene::Renderable*>& visible = m_visibleLists[static_cast<size_t>(i)];
        for (size_t k = 0; k < visible.size();) {
            Scene::Renderable* renderable = visible[k];
            if (renderable->getAuxFlag()) {
                Effect* effect = renderable->getEffect();
                UINT passes = 0;
                if (effect != nullptr && SUCCEEDED(effect->getD3DEffect()->Begin(&passes, 0))) {
                    drawThroughEffectPasses(renderable, effect, passes);
                    effect->getD3DEffect()->End();
                }
            } else if (renderable->applyRenderStates() && stillAt(visible, k, renderable)) {
                renderable->Render_cam(camera);
                if (stillAt(visible, k, renderable)) {
                    renderable->afterRender();
                }
            }
            if (stillAt(visible, k, renderable)) {
                ++k;
            }
        }
    }
}

void CSceneManager::endRender()
{
    PROFILE_SCOPE("end render");
    const int64_t now = platform::queryPerformanceCounter();
    const double elapsed = static_cast<double>(now - m_frameTimerStart) * 1000.0
        / static_cast<double>(platform::queryPerformanceFrequency());
    m_frameTimerStart = now;
    const auto milliseconds = static_cast<int64_t>(elapsed);
    pushFrameRate(milliseconds == 0 ? 1000.0f : 1000.0f / static_cast<float>(milliseconds));
}

void CSceneManager::renderDebugInfo()
{
    PROFILE_SCOPE("render debug info");
    MemoryStats live {};
    MemoryStats allTime {};
    Mem_GetStats(live, allTime);
    {
        DebugStats::PageScope page("memory");
        if (page.isShown()) {
            DebugStats::addLine("num allocs", live.count);
            DebugStats::addLine("allocated", live.total);
        }
    }
    {
        DebugStats::PageScope page("allocs");
        if (page.isShown()) {
            DebugStats::addLine("num allocs", allTime.count);
            DebugStats::addLine("allocated", allTime.total);
            DebugStats::addLine("max allocation", allTime.max);
            DebugStats::addLine("min allocation", allTime.min);
        }
    }
    {
        MemoryStats allocs {};
        MemoryStats frees {};
        Mem_GetFrameStats(allocs, frees);
        DebugStats::PageScope page("memory/f");
        if (page.isShown()) {
            DebugStats::addLine("num allocs", allocs.count);
            DebugStats::addLine("allocated", allocs.total);
            DebugStats::addLine("num frees", frees.count);
            DebugStats::addLine("freed", frees.total);
            DebugStats::addLine("max allocation", allocs.max);
            DebugStats::addLine("min allocation", allocs.min);
        }
        Mem_ClearFrameStats();
    }
    // The pages are complete: the application's report and overlay show them.
    if (SceneDebugHook debugInfo = debugInfoHook()) {
        debugInfo();
    }
}

// ---------------------------------------------------------------------------
// Render targets and device loss

HRESULT CSceneManager::createShadowTargets(IDirect3DDevice9* device)
{
    m_depthShadowsSupported = false;
    IDirect3D9* direct3D = nullptr;
    if (device != nullptr && SUCCEEDED(device->GetDirect3D(&direct3D)) && direct3D != nullptr) {
        D3DDISPLAYMODE mode {};
        if (SUCCEEDED(direct3D->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode))) {
            m_depthShadowsSupported = SUCCEEDED(direct3D->CheckDeviceFormat(D3DADAPTER_DEFAULT,
                D3DDEVTYPE_HAL, mode.Format, D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_TEXTURE, D3DFMT_D24S8));
        }
        direct3D->Release();
    }
    HRESULT result = S_OK;
    if (m_depthShadowsSupported) {
        SharedPtr<CTexture> target = makeTarget(
            "ShadowMapRT", shadowMapWidth, shadowMapHeight, D3DFMT_A8R8G8B8, D3DUSAGE_RENDERTARGET);
        if (target) {
            m_renderTargets.push_back(target);
        }
        if (!m_shadowDepthTexture) {
            m_shadowDepthTexture = makeTarget(
                "ShadowmapZ", shadowMapWidth, shadowMapHeight, D3DFMT_D24S8, D3DUSAGE_DEPTHSTENCIL);
        } else if (!m_shadowDepthTexture->isLoaded()) {
            m_shadowDepthTexture->load(nullptr, 0);
        }
        if (!target || !m_shadowDepthTexture) {
            result = E_FAIL;
        }
    } else {
        SharedPtr<CTexture> target = makeTarget(
            "ShadowMapRT", shadowMapWidth, shadowMapHeight, D3DFMT_A16B16G16R16F, D3DUSAGE_RENDERTARGET);
        if (target) {
            m_renderTargets.push_back(target);
        } else {
            result = E_FAIL;
        }
        m_shadowDepthTexture = SharedPtr<CTexture>();
    }
    return CTextureContainer::getInstance() != nullptr ? result : S_OK;
}

HRESULT CSceneManager::createTempTarget()
{
    SharedPtr<CTexture> target
        = makeTarget("TempRT", kGlowSize, kGlowSize, D3DFMT_A8R8G8B8, D3DUSAGE_RENDERTARGET);
    if (target) {
        m_renderTargets.push_back(target);
    }
    return S_OK;
}

HRESULT CSceneManager::createScreenTargets()
{
    D3DVIEWPORT9 viewport {};
    getViewport(viewport);
    const float width = viewport.Width > 0 ? static_cast<float>(viewport.Width) : 1.0f;
    const float height = viewport.Height > 0 ? static_cast<float>(viewport.Height) : 1.0f;
    const float dx = 1.0f / width;
    const float dy = 1.0f / height;
    m_screenQuad = { ScreenVertex { -1.0f - dx, 1.0f - dy, 1.0f, 0.0f, 0.0f },
        ScreenVertex { 1.0f - dx, 1.0f - dy, 1.0f, 1.0f, 0.0f },
        ScreenVertex { 1.0f - dx, -1.0f - dy, 1.0f, 1.0f, 1.0f },
        ScreenVertex { -1.0f - dx, -1.0f - dy, 1.0f, 0.0f, 1.0f } };
    CTextureContainer* container = CTextureContainer::getInstance();
    if (container == nullptr) {
        return S_OK;
    }
    const auto screenWidth = static_cast<int32_t>(viewport.Width);
    const auto screenHeight = static_cast<int32_t>(viewport.Height);
    container->ReleaseTexture("fsRT0");
    for (SharedPtr<CTexture> target :
        { makeTarget("fsRT0", screenWidth, screenHeight, D3DFMT_A8R8G8B8, D3DUSAGE_RENDERTARGET),
            makeTarget("GlowRT", kGlowSize, kGlowSize, D3DFMT_A8R8G8B8, D3DUSAGE_RENDERTARGET) }) {
        if (target) {
            m_renderTargets.push_back(target);
        }
    }
    container->ReleaseTexture("ParticleRT");
    SharedPtr<CTexture> particles
        = makeTarget("ParticleRT", screenWidth, screenHeight, D3DFMT_A8R8G8B8, D3DUSAGE_RENDERTARGET);
    if (particles) {
        m_renderTargets.push_back(particles);
    }
    return S_OK;
}

template <class Call> void CSceneManager::forEachRenderable(Call call)
{
    for (std::vector<Scene::Renderable*>& layer : m_layers) {
        for (size_t k = 0; k < layer.size();) {
            Scene::Renderable* renderable = layer[k];
            call(renderable);
            if (stillAt(layer, k, renderable)) {
                ++k;
            }
        }
    }
}

HRESULT CSceneManager::onLostDevice()
{
    forEachRenderable([](Scene::Renderable* renderable) { renderable->onLostDevice(); });
    if (m_particleManager != nullptr) {
        m_particleManager->onLostDevice();
    }
    m_renderTargets.clear();
    HRESULT result = S_OK;
    if (m_effectManager != nullptr) {
        result = m_effectManager->onLostDevice();
    }
    return FAILED(result) ? result : S_OK;
}

HRESULT CSceneManager::onResetDevice(IDirect3DDevice9* device)
{
    HRESULT result = S_OK;
    forEachRenderable([device, &result](Scene::Renderable* renderable) {
        if (FAILED(renderable->onResetDevice(device))) {
            result = E_FAIL;
        }
    });
    if (m_particleManager != nullptr && FAILED(m_particleManager->onResetDevice(device))) {
        result = E_FAIL;
    }
    if (m_effectManager != nullptr && FAILED(m_effectManager->onResetDevice())) {
        result = E_FAIL;
    }
    for (HRESULT step : { createShadowTargets(device), createTempTarget(), createScreenTargets() }) {
        if (FAILED(step)) {
            result = step;
        }
    }
    return result;
}
