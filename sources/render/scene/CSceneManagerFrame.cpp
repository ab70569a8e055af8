// The frame of a scene: begin (pending visibility updates, visibility,
// present the previous frame, clear), the render cycle of layers 0 to 14
// with the shadow map and the model instances, post-processing, the GUI
// layers, debug geometry and the cursor, end (frame timing); the render
// targets and device loss.
#include "render/scene/CSceneManager.h"

#include "foundation/cvars/CVarCatalogue.h"
#include "foundation/dump/DebugStats.h"
#include "foundation/log/Log.h"
#include "foundation/memory/Memory.h"
#include "foundation/profiler/Profiler.h"
#include "platform/Clock.h"
#include "render/RenderMath.h"
#include "render/camera/CGameCamera.h"
#include "render/device/CD3DDevice.h"
#include "render/drawqueue/DrawQueue.h"
#include "render/fx/EffectManager.h"
#include "render/model/ModelInst.h"
#include "render/objects/Renderable.h"
#include "render/octree/LOctree.h"
#include "render/scene/SceneParticles.h"
#include "render/state/CStateMgr.h"
#include "render/texture/CTexture.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string_view>

namespace {

// The layer whose visible list gets the particle manager appended in renderFrame, just before that
// list is sorted by effect and drawn, so the particles are batched with the layer's other effect
// users.
constexpr int32_t kParticleLayer = 14;
// Position plus one set of texture coordinates, matching the five floats of each ScreenVertex that
// createScreenTargets writes into m_screenQuad.
constexpr DWORD kScreenQuadFVF = D3DFVF_XYZ | D3DFVF_TEX1;
// The colour the shadow target is cleared to before any caster draws, with every channel at its
// maximum.
constexpr D3DCOLOR kShadowClear = 0xFFFFFFFF;

// A render target of the texture container, created (or the registered one).
SharedPtr<CTexture> makeTarget(const char* name, int32_t width, int32_t height, D3DFORMAT format, DWORD usage)
{
    // Without a texture container the result is an empty pointer, and the create functions below
    // skip it; otherwise one mip level is made in the default pool, which is why onLostDevice
    // drops every such target and onResetDevice makes them again.
    CTextureContainer* container = CTextureContainer::getInstance();
    if (container == nullptr) {
        return SharedPtr<CTexture>();
    }
    return container->CreateTexture(name, width, height, 1, format, usage, D3DPOOL_DEFAULT);
}

// The loaded texture registered under the name; empty when there is none.
SharedPtr<CTexture> findTarget(const char* name)
{
    // Looks the texture up with D3DFMT_UNKNOWN, so any format registered under the name is
    // returned.
    CTextureContainer* container = CTextureContainer::getInstance();
    return container != nullptr ? container->GetTexture(name, D3DFMT_UNKNOWN) : SharedPtr<CTexture>();
}

// Orders renderables so that the users of one effect follow each other.
void sortByEffect(std::vector<Scene::Renderable*>& list)
{
    // Sorts by effect address, descending. Renderables sharing an effect end up next to each other
    // and null effects go last. std::sort is not stable, so the order among users of one effect is
    // not kept.
    std::sort(list.begin(), list.end(), [](Scene::Renderable* a, Scene::Renderable* b) {
        return std::greater<Effect*>()(a->getEffect(), b->getEffect());
    });
}

// Clears both programmable stages so that what draws next, including fixed-function renderables,
// does not inherit the shaders a model flush left bound.
void unbindShaders(IDirect3DDevice9* device)
{
    if (device != nullptr) {
        device->SetVertexShader(nullptr);
        device->SetPixelShader(nullptr);
    }
}

// The name of the effect's current technique, held by the effect; empty without one.
std::string_view currentTechniqueName(ID3DXEffect* effect)
{
    D3DXTECHNIQUE_DESC desc {};
    D3DXHANDLE technique = effect->GetCurrentTechnique();
    // Any failure gives an empty view, which equals none of the technique names postProcess tests,
    // so only the final full-screen quad runs.
    if (technique == nullptr || FAILED(effect->GetTechniqueDesc(technique, &desc)) || desc.Name == nullptr) {
        return std::string_view();
    }
    return desc.Name;
}

} // namespace

void CSceneManager::beginRender(bool findVisible)
{
    // Without a camera nothing is reset, including the counters and deviceLost.
    if (m_camera == nullptr) {
        return;
    }
    PROFILE_SCOPE("begin render");
    // Counters are zeroed before anything draws, so they cover exactly one frame.
    trianglesThisFrame = 0;
    particlesThisFrame = 0;
    sceneDrawCounters() = SceneDrawCounters {};
    if (m_device != nullptr) {
        // The view and projection go to the device for fixed-function drawing; the shader paths
        // get them from setCommonFrameParams and setupGlobalParams.
        const D3DXMATRIX view = toD3DMatrix(m_camera->getView());
        const D3DXMATRIX projection = toD3DMatrix(m_camera->getProjection());
        m_device->SetTransform(D3DTS_VIEW, &view);
        m_device->SetTransform(D3DTS_PROJECTION, &projection);
    }
    // An entry may queue itself again from its update: it runs in this pass.
    for (size_t i = 0; i < m_pendingVisibilityUpdates.size(); ++i) {
        // Indexing, with the size read again on every round, is needed because a push_back from
        // inside update may reallocate the vector; iterators would dangle, and entries added
        // during the loop would otherwise be missed.
        Scene::Renderable* entry = m_pendingVisibilityUpdates[i];
        entry->updateWorldMatrix();
        if (m_visibilityManager != nullptr) {
            m_visibilityManager->update(entry);
        }
    }
    // Cleared only after the loop, since every entry queued so far, including those queued during
    // it, has been handled.
    m_pendingVisibilityUpdates.clear();
    // Without findVisible the fill mode and postProcessActive keep their values from the last
    // frame that searched.
    if (findVisible) {
        findVisibleObjects(m_camera);
        // Only the value 1 selects wireframe; any other value draws solid. Post-processing is off
        // in wireframe so the full-screen quad does not cover the lines.
        if (wireframeMode == 1) {
            CStateMgr::setRenderState(D3DRS_FILLMODE, D3DFILL_WIREFRAME);
            postProcessActive = false;
        } else {
            CStateMgr::setRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
            postProcessActive = postProcessAllowed;
        }
    }
    // The targets are cleared only when presenting succeeded; on failure deviceLost is set and the
    // frame is not cleared.
    if (presentScene()) {
        deviceLost = false;
        clearTargets(fogColour, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL);
    } else {
        deviceLost = true;
    }
}

void CSceneManager::queueVisibilityUpdate(Scene::Renderable* entry)
{
    // Null entries and entries already queued are ignored, so an entry is updated at most once per
    // beginRender. The duplicate check is a linear search of the queue.
    if (entry != nullptr
        && std::find(m_pendingVisibilityUpdates.begin(), m_pendingVisibilityUpdates.end(), entry)
            == m_pendingVisibilityUpdates.end()) {
        m_pendingVisibilityUpdates.push_back(entry);
    }
}

void CSceneManager::forgetVisibilityUpdate(Scene::Renderable* entry)
{
    // Removes every occurrence of the entry, so an entry that is going away is not updated by the
    // next beginRender.
    m_pendingVisibilityUpdates.erase(
        std::remove(m_pendingVisibilityUpdates.begin(), m_pendingVisibilityUpdates.end(), entry),
        m_pendingVisibilityUpdates.end());
}

void CSceneManager::renderScene()
{
    // Without a camera the whole render cycle, post-processing and GUI included, is skipped.
    if (m_camera == nullptr) {
        return;
    }
    PROFILE_SCOPE("render scene");
    renderFrame(m_camera);
}

void CSceneManager::renderFrame(CGameCamera* camera)
{
    if (camera == nullptr) {
        return;
    }
    // The shadow camera is fitted first because setCommonFrameParams reads the sun's light
    // matrices and setupGlobalParams reads m_lightCamera, both of which the fit updates.
    if (CLight* sun = getLight(0)) {
        fitShadowCamera(camera, sun);
    }
    if (m_commonEffect != nullptr) {
        setCommonFrameParams(camera);
    }
    applyFog();
    if (m_commonEffect != nullptr) {
        setShadowMapSize(m_commonEffect);
    }
    // The bound is inclusive: layers 0 to kLastSceneLayer are drawn here; the GUI layers come
    // later from renderGuiLayers.
    for (int32_t i = 0; i <= kLastSceneLayer; ++i) {
        PROFILE_SCOPE("render cycle");
        // Fog is applied again for every layer, so a layer starts with the scene fog whatever the
        // previous layer's draws set. Nothing happens when fog is disabled.
        applyFog();
        if (RepaintFunction repaint = m_repaintFunctions[static_cast<size_t>(i)]) {
            PROFILE_SCOPE("RepaintFunctions");
            repaint(this, camera);
        }
        // Acts only on layers 1 and 11; on every other layer it returns at once.
        renderModelCategories(i, camera);
        // The shadow map is drawn once, while layer 0 is handled, so it is ready before layer 1's
        // opaque models sample it.
        if (i == 0) {
            renderShadowPass();
        }
        if (i == kParticleLayer && m_particleManager != nullptr) {
            m_particleManager->setDrawMode(1);
            m_visibleLists[static_cast<size_t>(i)].push_back(m_particleManager.get());
        }
        // renderVisibleList refills m_renderSimple with the layer's renderables that have no aux
        // flag, so it must start empty for each layer.
        m_renderSimple.clear();
        renderVisibleList(i, camera);
    }
    if (postProcessActive) {
        postProcess();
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
    // Resets the state manager's defaults at the end of the frame unless they already hold.
    if (!CStateMgr::defaultsApplied()) {
        CStateMgr::applyDefaults();
    }
}

void CSceneManager::renderShadowPass()
{
    // Without its target (the device is being reset) the pass would clear
    // and draw into the frame itself.
    SharedPtr<CTexture> target = findTarget("ShadowMapRT");
    if (!target || !setRenderTarget(target.get())) {
        return;
    }
    // With depth shadows the D24S8 texture is the depth buffer. Otherwise createShadowTargets left
    // m_shadowDepthTexture empty and nullTexture is bound.
    setDepthStencil(m_shadowDepthTexture ? m_shadowDepthTexture.get() : &nullTexture);
    // The clear also runs when shadows are off, so samplers read the clear value and not an
    // earlier frame's casters.
    clearTargets(kShadowClear, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER);
    if (shadowsEnabled) {
        renderShadows();
        renderModelShadows();
    }
    // Both the colour and the depth target go back to the main surface before layer 0's
    // renderables draw.
    setRenderTarget(mainSurfaceTexture);
    setDepthStencil(mainSurfaceTexture);
}

void CSceneManager::renderShadows()
{
    if (m_shadowList.empty()) {
        return;
    }
    PROFILE_SCOPE("CSceneManager::renderShadows");
    sortByEffect(m_shadowList);
    Effect* current = nullptr;
    bool begun = false;
    // Ends the pass and the effect only when begin succeeded, then marks nothing as begun.
    auto end = [&]() {
        if (begun) {
            current->getD3DEffect()->EndPass();
            current->getD3DEffect()->End();
        }
        begun = false;
    };
    // Only pass 0 is used. An effect with no passes, or whose first pass fails, is ended again at
    // once and its casters are skipped.
    auto begin = [&](Effect* effect) {
        current = effect;
        UINT passes = 0;
        begun = current != nullptr && SUCCEEDED(current->getD3DEffect()->Begin(&passes, 0));
        if (begun && (passes == 0 || FAILED(current->getD3DEffect()->BeginPass(0)))) {
            current->getD3DEffect()->End();
            begun = false;
        }
    };
    begin(m_shadowList.front()->getShadowEffect());
    // k moves on only when stillAt reports the caster still at k, so an entry that Render removed
    // does not make the loop skip the one that slid into its place.
    for (size_t k = 0; k < m_shadowList.size();) {
        Scene::Renderable* caster = m_shadowList[k];
        if (caster->getShadowEffect() != current) {
            end();
            begin(caster->getShadowEffect());
        }
        // A caster with no shadow effect has nothing to draw with.
        if (begun) {
            caster->Render(current);
        }
        if (stillAt(m_shadowList, k, caster)) {
            ++k;
        }
    }
    // Closes the last effect group; end does nothing if nothing was begun.
    end();
}

void CSceneManager::renderModelShadows()
{
    if (m_visibilityManager == nullptr) {
        return;
    }
    PROFILE_SCOPE("new render shadows");
    // Global parameters are set from the light camera here, so models draw in light space.
    // renderModelCategories sets them back from the scene camera on layer 1.
    setupGlobalParams(m_lightCamera.get());
    // Visibility is searched from the light's view, so casters outside the player's view still
    // draw into the shadow map.
    Scene::ModelInst::findVisible(m_lightCamera.get(), m_visibilityManager.get());
    Scene::ModelInst::collectQueue(2, Scene::ModelInst::Unsorted);
    // Queue 2 is flushed on its own; queues 7 and 12 are collected together and flushed once with
    // the other flag value.
    flushDrawQueue(TechniqueShadowcast, false);
    Scene::ModelInst::collectQueue(7, Scene::ModelInst::Unsorted);
    Scene::ModelInst::collectQueue(12, Scene::ModelInst::Unsorted);
    flushDrawQueue(TechniqueShadowcast, true);
    unbindShaders(m_device);
}

void CSceneManager::renderModelCategories(int32_t layer, CGameCamera* camera)
{
    // Layer 1 draws queues 1 and 2, layer 11 draws queue 11, and all other layers return at once.
    if (m_visibilityManager == nullptr || (layer != 1 && layer != 11)) {
        return;
    }
    PROFILE_SCOPE("new render");
    setupGlobalParams(camera);
    // Visibility is searched again from the scene camera, replacing the light-camera search that
    // renderShadowPass ran during layer 0.
    Scene::ModelInst::findVisible(camera, m_visibilityManager.get());
    if (layer == 1) {
        SharedPtr<CTexture> screen = findTarget("fsRT0");
        // Queue 1 is drawn first into fsRT0, when that target exists, and then collected and drawn
        // again into the main surface, so fsRT0 holds the opaque models alone.
        if (screen && setRenderTarget(screen.get())) {
            Scene::ModelInst::collectQueue(1, Scene::ModelInst::Unsorted);
            flushDrawQueue(TechniqueOpaque, true);
            setRenderTarget(mainSurfaceTexture);
        }
        Scene::ModelInst::collectQueue(1, Scene::ModelInst::Unsorted);
        flushDrawQueue(TechniqueOpaque, true);
        // Queue 2 draws when the cvar is missing or true.
        if (cv_w_lsRender == nullptr || cv_w_lsRender->boolValue()) {
            // Queued nearest first; the flush keeps that order.
            Scene::ModelInst::collectQueue(2, Scene::ModelInst::NearestFirst);
            flushDrawQueue(TechniqueOpaque, false);
        }
    } else {
        Scene::ModelInst::collectQueue(11, Scene::ModelInst::Unsorted);
        flushDrawQueue(TechniqueOpaque, true);
    }
    unbindShaders(m_device);
}

// ---------------------------------------------------------------------------
// Post-processing

void CSceneManager::postProcess()
{
    if (m_commonEffect == nullptr) {
        return;
    }
    PROFILE_SCOPE("postprocessing");
    Effect* common = m_commonEffect;
    // The common effect's current technique chooses every branch below: FadeOut sets the fade
    // values, the glow techniques run the blur chain, and Summa keeps fsRT0 as layer 1 left it.
    const std::string_view technique = currentTechniqueName(common->getD3DEffect());
    if (technique == "FadeOut") {
        // For a fade the window hook is called with false before the fade parameters are set; the
        // cursor call in renderFrame passes true.
        if (RepaintWindowsHook hook = repaintWindowsHook()) {
            hook(this, false);
        }
        common->setFloatByName("gFadeOutValue", m_fadeValue);
        common->setVectorByName(
            "gFadeOutColor", D3DXVECTOR4 { fadeColour[0], fadeColour[1], fadeColour[2], fadeColour[3] });
    }
    SharedPtr<CTexture> glow = findTarget("GlowRT");
    if (technique == "AddGlow" || technique == "AddGlow2" || technique == "ToneMap") {
        SharedPtr<CTexture> temporary = findTarget("TempRT");
        // The chain runs only when both targets exist. GlowRT, bound as the specular texture,
        // first takes the back buffer; each pass then draws into TempRT, whose depth buffer is
        // unbound, and copies back into GlowRT, so ToneMap, HBlur and VBlur each read the previous
        // result.
        if (glow && temporary) {
            common->setSpecularTexture(glow);
            copyBackBufferToTexture(glow.get());
            setRenderTarget(temporary.get());
            setDepthStencil(nullptr);
            clearTargets(0, D3DCLEAR_TARGET);
            postProcessPass("ToneMap");
            postProcessPass("HBlur");
            postProcessPass("VBlur");
            setRenderTarget(mainSurfaceTexture);
            setDepthStencil(mainSurfaceTexture);
        }
    }
    SharedPtr<CTexture> screen = findTarget("fsRT0");
    // Summa skips the copy, so fsRT0 keeps the opaque models that renderModelCategories drew into
    // it on layer 1.
    if (technique != "Summa") {
        copyBackBufferToTexture(screen.get());
    }
    common->setModelTexture(screen);
    common->setSpecularTexture(glow);
    // The final quad uses the current technique, with fsRT0 as the model texture and GlowRT as the
    // specular texture.
    drawFullScreenQuad(common);
}

void CSceneManager::postProcessPass(const char* technique)
{
    ID3DXEffect* effect = m_commonEffect->getD3DEffect();
    const D3DXHANDLE previous = effect->GetCurrentTechnique();
    // When the effect has no technique of that name, the current technique draws instead.
    if (D3DXHANDLE named = effect->GetTechniqueByName(technique)) {
        effect->SetTechnique(named);
    }
    drawFullScreenQuad(m_commonEffect);
    // The previous technique is restored so postProcess's final quad still uses the technique it
    // chose.
    if (previous != nullptr) {
        effect->SetTechnique(previous);
    }
    const RECT glowArea { 0, 0, kGlowSize, kGlowSize };
    // Only the kGlowSize square is copied, the size both TempRT and GlowRT are made with.
    copyTextureToTexture(findTarget("TempRT").get(), &glowArea, findTarget("GlowRT").get());
}

HRESULT CSceneManager::drawFullScreenQuad(Effect* effect)
{
    // Returns 0, S_OK, when there is nothing to draw with or Begin fails, so callers see no error.
    if (effect == nullptr || m_device == nullptr) {
        return 0;
    }
    m_device->SetFVF(kScreenQuadFVF);
    ID3DXEffect* d3dEffect = effect->getD3DEffect();
    UINT passes = 0;
    if (FAILED(d3dEffect->Begin(&passes, 0))) {
        return 0;
    }
    HRESULT result = 0;
    for (UINT pass = 0; pass < passes; ++pass) {
        d3dEffect->BeginPass(pass);
        const HRESULT drawn
            = m_device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, m_screenQuad.data(), sizeof(ScreenVertex));
        ++sceneDrawCounters().fromMemory;
        // A failing pass does not stop the later ones; the result is the last failing HRESULT, or
        // 0 when all succeed. BeginPass results are not checked.
        if (FAILED(drawn)) {
            result = drawn;
        }
        d3dEffect->EndPass();
    }
    d3dEffect->End();
    return result;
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
        // After sorting, users of one effect are adjacent, so Begin and End run once per group and
        // not once per renderable.
        sortByEffect(visible);
    }
    Effect* current = nullptr;
    UINT passes = 0;
    for (size_t k = 0; k < visible.size();) {
        PROFILE_SCOPE("cycle");
        Scene::Renderable* renderable = visible[k];
        // Renderables without the aux flag are collected and drawn after every effect group,
        // through their own render states.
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
            // A failed Begin leaves current null. The next renderable with that effect differs
            // from null and tries Begin again; renderables with no effect are never drawn here.
            if (current != nullptr && FAILED(current->getD3DEffect()->Begin(&passes, 0))) {
                current = nullptr;
            }
        }
        if (current != nullptr) {
            // The pass count from the group's Begin is reused for each renderable of the group.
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
        // A renderable whose applyRenderStates fails is not drawn. Each stillAt check guards
        // against the previous call having removed it from the list.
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
    // Every pass of the effect is drawn; the caller owns Begin and End around this loop.
    for (UINT pass = 0; pass < passes; ++pass) {
        d3dEffect->BeginPass(pass);
        renderable->Render(effect);
        d3dEffect->EndPass();
    }
}

void CSceneManager::renderGuiLayers(CGameCamera* camera)
{
    PROFILE_SCOPE("render gui");
    // Fog is switched off for the GUI layers; applyFog never turns it off itself.
    CStateMgr::setRenderState(D3DRS_FOGENABLE, FALSE);
    // GUI layers are not sorted: they draw in list order, and each aux renderable begins and ends
    // its own effect, so there is no batching.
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
    // The time since the previous call in milliseconds, measured with the performance counter and
    // then restarted from now.
    const double elapsed = static_cast<double>(now - m_frameTimerStart) * 1000.0
        / static_cast<double>(platform::queryPerformanceFrequency());
    m_frameTimerStart = now;
    // Truncated to whole milliseconds: 16.7 ms gives 16 and a rate of 62.5. Under one millisecond
    // the rate is reported as 1000.
    const auto milliseconds = static_cast<int64_t>(elapsed);
    pushFrameRate(milliseconds == 0 ? 1000.0f : 1000.0f / static_cast<float>(milliseconds));
}

void CSceneManager::renderDebugInfo()
{
    PROFILE_SCOPE("render debug info");
    MemoryStats live {};
    MemoryStats allTime {};
    // live is what is allocated now and allTime covers everything since start; each page below
    // shows only when it is open.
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
        // The frame counters are cleared on every call, shown or not, so the next page covers
        // exactly the allocations since this call.
        Mem_ClearFrameStats();
    }
    dumpOneFrameOfAllocations();
    // The pages are complete: the application's report and overlay show them.
    if (SceneDebugHook debugInfo = debugInfoHook()) {
        debugInfo();
    }
}

void CSceneManager::dumpOneFrameOfAllocations()
{
    // The variable stays set for one whole frame: found set, the toggle
    // flips; found set with the toggle clear, the variable is cleared.
    static bool toggle = true;
    // The toggle is static, so it is shared by every scene manager. Tracing from true: the call
    // that finds the variable set turns toggle false and leaves the variable set; the next call
    // turns toggle true again and clears the variable, ready for the next request.
    if (cv_i_allocFrameDump == nullptr || !cv_i_allocFrameDump->boolValue()) {
        return;
    }
    const bool wasClear = !toggle;
    toggle = !toggle;
    if (wasClear) {
        cv_i_allocFrameDump->setBool(false);
    }
}

// ---------------------------------------------------------------------------
// Render targets and device loss

HRESULT CSceneManager::createShadowTargets(IDirect3DDevice9* device)
{
    m_depthShadowsSupported = false;
    IDirect3D9* direct3D = nullptr;
    // GetDirect3D adds a reference, released below. The depth path is chosen only when the default
    // adapter's HAL can make D24S8 depth-stencil textures in the current display format.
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
        // An existing depth texture is kept and reloaded when it is not loaded, since onLostDevice
        // does not empty it.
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
    // Without a texture container every makeTarget returns empty, and that alone is not counted as
    // a failure.
    return CTextureContainer::getInstance() != nullptr ? result : S_OK;
}

HRESULT CSceneManager::createTempTarget()
{
    // Always returns S_OK, even when TempRT could not be made; postProcess then skips the glow
    // chain.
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
    // A zero viewport counts as one pixel, so the divisions below stay finite.
    const float width = viewport.Width > 0 ? static_cast<float>(viewport.Width) : 1.0f;
    const float height = viewport.Height > 0 ? static_cast<float>(viewport.Height) : 1.0f;
    // Clip space spans two units, so 1/width is half a pixel: for a width of 800, dx is 0.00125.
    // The quad is shifted by half a pixel on each axis, and the vertices go top-left, top-right,
    // bottom-right, bottom-left, the order the fan needs, with texture coordinates from 0 to 1.
    const float dx = 1.0f / width;
    const float dy = 1.0f / height;
    m_screenQuad = { ScreenVertex { -1.0f - dx, 1.0f - dy, 1.0f, 0.0f, 0.0f },
        ScreenVertex { 1.0f - dx, 1.0f - dy, 1.0f, 1.0f, 0.0f },
        ScreenVertex { 1.0f - dx, -1.0f - dy, 1.0f, 1.0f, 1.0f },
        ScreenVertex { -1.0f - dx, -1.0f - dy, 1.0f, 0.0f, 1.0f } };
    // The quad is built before this check, so drawFullScreenQuad has vertices even without a
    // container.
    CTextureContainer* container = CTextureContainer::getInstance();
    if (container == nullptr) {
        return S_OK;
    }
    const auto screenWidth = static_cast<int32_t>(viewport.Width);
    const auto screenHeight = static_cast<int32_t>(viewport.Height);
    // fsRT0 and ParticleRT follow the viewport size, so the old ones are released before being
    // made again. GlowRT has a fixed size and is not released.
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
    // Walks m_layers, not the visible lists, so renderables that are not visible this frame also
    // get the device calls.
    for (std::vector<Scene::Renderable*>& layer : m_layers) {
        for (size_t k = 0; k < layer.size();) {
            Scene::Renderable* renderable = layer[k];
            call(renderable);
            // The callback may remove the renderable; the index moves on only when it is still in
            // place.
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
    // The effect holds the targets it was given; held there they would
    // outlive the loss and the device could not be reset.
    if (m_commonEffect != nullptr) {
        m_commonEffect->setShadowMapTexture(SharedPtr<CTexture>());
        m_commonEffect->setModelTexture(SharedPtr<CTexture>());
        m_commonEffect->setSpecularTexture(SharedPtr<CTexture>());
    }
    // Dropping the manager's references lets the default-pool targets be released before the
    // device is reset.
    m_renderTargets.clear();
    HRESULT result = S_OK;
    if (m_effectManager != nullptr) {
        result = m_effectManager->onLostDevice();
    }
    // Any success code, S_FALSE among them, is returned as S_OK.
    return FAILED(result) ? result : S_OK;
}

HRESULT CSceneManager::onResetDevice(IDirect3DDevice9* device)
{
    HRESULT result = S_OK;
    // Every renderable is reset even after one fails; any failure makes the result E_FAIL.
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
    // The braced list evaluates its elements in order, so shadow targets, TempRT and the screen
    // targets are made in that order. A later failing step overwrites an earlier failure code.
    for (HRESULT step : { createShadowTargets(device), createTempTarget(), createScreenTargets() }) {
        if (FAILED(step)) {
            result = step;
        }
    }
    return result;
}
