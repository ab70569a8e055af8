/*
 * Handles the scene's bookkeeping outside the drawing itself: building and tearing down targets,
 * effects and helpers, the per-layer renderable lists with their cull records, the per-frame
 * visibility pass, the owned camera, the light table, the shared scene clock, post-process
 * technique choice, screen and world conversions, and a ring of recent frame rates. Each layer
 * vector and its record vector are changed together, so entry k of one pairs with entry k of the
 * other. findVisibleObjects rebuilds the visible and shadow lists from those pairs, either by
 * reading a record or by asking the renderable. Lights are reused by index through their free flag
 * and are never erased one by one.
 */
#include "render/scene/CSceneManager.h"

#include "foundation/cvars/CVarCatalogue.h"
#include "foundation/dump/DebugStats.h"
#include "foundation/log/Log.h"
#include "foundation/memory/Memory.h"
#include "foundation/profiler/Profiler.h"
#include "foundation/text/StringUtils.h"
#include "platform/Clock.h"
#include "render/RenderMath.h"
#include "render/camera/CGameCamera.h"
#include "render/device/CD3DDevice.h"
#include "render/effects/EffectOptions.h"
#include "render/fx/EffectManager.h"
#include "render/instancing/InstanceRenderObject.h"
#include "render/objects/Renderable.h"
#include "render/octree/LOctree.h"
#include "render/scene/MovableNode.h"
#include "render/scene/SceneParticles.h"
#include "render/state/CStateMgr.h"
#include "render/texture/CTexture.h"

#include <algorithm>
#include <cmath>
#include <functional>

int32_t wireframeMode = 0;
CSceneManager* currentSceneManager = nullptr;

namespace {

// One clock for every scene: particles and water move on with it across levels.
float g_sceneTime = 0.0f;

// The layer that getInstanceRenderObj puts new instanced renderers into.
constexpr int32_t kInstanceLayer = 6;
// Only layers 0 to 14 feed the shadow list in findVisibleObjects.
constexpr int32_t kLastShadowLayer = 14;
// Option index the constructor sets to 1 through setGlobalEffectOption when depth shadows are
// supported.
constexpr int32_t kUseDepthTextureOption = 12;

// The default repaint function of the GUI layer: it calls the repaint-windows hook with false when
// one is installed and ignores the camera.
void repaintGuiWindows(CSceneManager* scene, CGameCamera*)
{
    if (RepaintWindowsHook hook = repaintWindowsHook()) {
        hook(scene, false);
    }
}

// Cvar callback that re-collects allocations on every change; the constructor also calls it once
// directly.
void collectAllocsOnChange(CVar*)
{
    Mem_CollectAllocs();
}

// Returned by reference for layer numbers outside 0..19, so callers always get a valid, empty
// list.
const std::vector<Scene::Renderable*> g_emptyList;

} // namespace

CSceneManager::CSceneManager(IDirect3DDevice9* device)
    : m_device(device)
{
    // Reserved up front so the visibility pass rarely has to grow the shadow list.
    m_shadowList.reserve(kShadowListReserve);
    m_frameTimerStart = platform::queryPerformanceCounter();

    // The render targets are created before the effect manager and before m_depthShadowsSupported
    // is read below.
    createScreenTargets();
    createTempTarget();
    createShadowTargets(device);

    // A failing effect manager is logged and the scene goes on without effects, so m_effectManager
    // and m_commonEffect can be null from here on.
    try {
        m_effectManager = std::make_unique<EffectManager>(this);
    } catch (const EffectException& e) {
        logError("CSceneManager: the scene has no effects: %s", e.what().c_str());
    }
    if (m_effectManager != nullptr) {
        // Only the Common effect is kept; the results of the Default and LandWater lookups are
        // discarded.
        m_commonEffect = m_effectManager->findEffect("Common");
        m_effectManager->findEffect("Default");
        m_effectManager->findEffect("LandWater");
    }

    m_movableTree = std::make_unique<MovableTree>();
    // Every layer starts without a repaint function except the GUI layer, 16.
    m_repaintFunctions.fill(nullptr);
    m_repaintFunctions[kGuiLayer] = repaintGuiWindows;
    trianglesThisFrame = 0;
    particlesThisFrame = 0;

    if (Scene::ParticleManagerMaker maker = Scene::particleManagerMaker()) {
        m_particleManager = maker(this);
    }
    // Shadows start off whatever the hardware supports; the depth-texture option depends only on
    // m_depthShadowsSupported.
    shadowsEnabled = false;
    if (m_depthShadowsSupported) {
        setGlobalEffectOption(kUseDepthTextureOption, 1);
    }
    m_lightCamera = std::make_unique<CGameCamera>();
    // The callback is installed and then called once, so allocation collection matches the cvar's
    // value from the start.
    if (cv_d_memStackDepth != nullptr) {
        cv_d_memStackDepth->setCallback(collectAllocsOnChange);
        collectAllocsOnChange(cv_d_memStackDepth);
    }
}

CSceneManager::~CSceneManager()
{
    // The global pointer is cleared first, so no code reaches this half-destroyed scene through
    // it.
    if (currentSceneManager == this) {
        currentSceneManager = nullptr;
    }
    // The scene owns its camera (see setCamera), so it deletes it here.
    delete m_camera;
    m_camera = nullptr;
    // Device resources are let go first, then every renderable of the layers is deleted.
    CSceneManager::onLostDevice();
    CSceneManager::deleteAllRenderables();
    m_particleManager.reset();
    m_effectManager.reset();
    m_commonEffect = nullptr;
    m_movableTree.reset();
    m_lightCamera.reset();
    m_visibilityManager.reset();
    m_renderTargets.clear();
    m_shadowDepthTexture = SharedPtr<CTexture>();
    m_pendingVisibilityUpdates.clear();
    // Done last, so no global texture parameter is left pointing at a texture this scene held.
    forgetGlobalTextures();
}

// ---------------------------------------------------------------------------
// Layers and registration

bool CSceneManager::addToLayer(int32_t layer, Scene::Renderable* renderable, bool answersByRecord)
{
    if (renderable == nullptr) {
        return false;
    }
    if (layer < 0 || layer >= kLayerCount) {
        logWarning("CSceneManager::addRenderable: there is no layer %d", layer);
        return false;
    }
    std::vector<Scene::Renderable*>& list = m_layers[static_cast<size_t>(layer)];
    list.push_back(renderable);
    // An empty record goes in beside the renderable, which keeps the layer and its records the
    // same length.
    m_cullRecords[static_cast<size_t>(layer)].emplace_back();
    // An object listed twice keeps its first record; the second entry asks it.
    if (!renderable->hasCullRecord()) {
        // The binding stores this scene, the layer and the new entry's index; for example, the
        // fourth object of a layer gets index 3.
        renderable->bindCullRecord(this, layer, static_cast<uint32_t>(list.size() - 1), answersByRecord);
    }
    return true;
}

// Swap-and-pop removal with no bounds check, so `layer` and `index` must be valid.
void CSceneManager::removeFromLayer(int32_t layer, size_t index)
{
    std::vector<Scene::Renderable*>& list = m_layers[static_cast<size_t>(layer)];
    std::vector<Scene::CullRecord>& records = m_cullRecords[static_cast<size_t>(layer)];
    Scene::Renderable* removed = list[index];
    // The removed renderable drops its binding only when the binding points at this very slot; a
    // duplicate entry whose record is elsewhere keeps its record.
    if (removed->isCullRecordAt(this, layer, static_cast<uint32_t>(index))) {
        removed->unbindCullRecord();
    }
    const size_t last = list.size() - 1;
    // The moved renderable is told its new index only when its binding was the last slot. For
    // example, with 5 entries, removing index 1 moves entry 4 to index 1.
    if (index != last && list[last]->isCullRecordAt(this, layer, static_cast<uint32_t>(last))) {
        list[last]->moveCullRecord(static_cast<uint32_t>(index));
    }
    // When `index` is the last entry, these assignments copy it onto itself and the pops remove
    // it.
    list[index] = list[last];
    records[index] = records[last];
    list.pop_back();
    records.pop_back();
}

Scene::CullRecord* CSceneManager::findCullRecord(
    const Scene::Renderable* renderable, int32_t layer, uint32_t& index)
{
    if (layer < 0 || layer >= kLayerCount) {
        return nullptr;
    }
    std::vector<Scene::Renderable*>& list = m_layers[static_cast<size_t>(layer)];
    std::vector<Scene::CullRecord>& records = m_cullRecords[static_cast<size_t>(layer)];
    // Fast path: the cached index is trusted when it still names this renderable; otherwise the
    // search below corrects `index` through the reference.
    if (index < list.size() && list[index] == renderable) {
        return &records[index];
    }
    // Moved by a removal that did not know it (the layer emptied from the front).
    auto found = std::find(list.begin(), list.end(), renderable);
    if (found == list.end()) {
        return nullptr;
    }
    index = static_cast<uint32_t>(found - list.begin());
    return &records[index];
}

bool CSceneManager::removeRenderable(Scene::Renderable* renderable, bool deleteIt)
{
    if (renderable == nullptr) {
        return false;
    }
    // Only the first occurrence, in the lowest-numbered layer that lists it, is removed; further
    // duplicates stay listed.
    for (int32_t i = 0; i < kLayerCount; ++i) {
        std::vector<Scene::Renderable*>& layer = m_layers[static_cast<size_t>(i)];
        auto found = std::find(layer.begin(), layer.end(), renderable);
        if (found == layer.end()) {
            continue;
        }
        removeFromLayer(i, static_cast<size_t>(found - layer.begin()));
        // Plain pointers to the renderable also sit in the visible, shadow and simple lists and in
        // the pending updates, so they are purged before any deletion.
        forgetVisible(renderable);
        forgetVisibilityUpdate(renderable);
        // At most one map entry is erased, and the loop breaks at once so the erased iterator is
        // never advanced.
        for (auto it = m_instancedObjects.begin(); it != m_instancedObjects.end(); ++it) {
            if (it->second == renderable) {
                m_instancedObjects.erase(it);
                break;
            }
        }
        if (deleteIt) {
            // The flag is raised before delete, which marks the object as one the scene deleted.
            renderable->deletedByScene = true;
            delete renderable;
        }
        return true;
    }
    return false;
}

void CSceneManager::forgetVisible(Scene::Renderable* renderable)
{
    // Erase-remove drops every occurrence, not just the first.
    auto drop = [renderable](std::vector<Scene::Renderable*>& list) {
        list.erase(std::remove(list.begin(), list.end(), renderable), list.end());
    };
    for (std::vector<Scene::Renderable*>& list : m_visibleLists) {
        drop(list);
    }
    drop(m_shadowList);
    drop(m_renderSimple);
}

bool CSceneManager::deleteAllRenderables()
{
    // The visible lists are emptied before the deletions, so they hold no dangling pointers.
    clearVisibleObjects();
    m_renderSimple.clear();
    for (size_t i = 0; i < m_layers.size(); ++i) {
        std::vector<Scene::Renderable*>& layer = m_layers[i];
        std::vector<Scene::CullRecord>& records = m_cullRecords[i];
        while (!layer.empty()) {
            // The front entry is always taken, so its binding is checked against index 0 and the
            // remaining entries shift down.
            Scene::Renderable* renderable = layer.front();
            renderable->deletedByScene = true;
            if (renderable->isCullRecordAt(this, static_cast<int32_t>(i), 0)) {
                renderable->unbindCullRecord();
            }
            layer.erase(layer.begin());
            records.erase(records.begin());
            forgetVisibilityUpdate(renderable);
            // Deleted only after it has left its layer, its records and the pending updates.
            delete renderable;
        }
    }
    // The instanced renderers lived in the layers and have just been deleted, so only the map
    // entries remain to drop.
    m_instancedObjects.clear();
    return true;
}

InstanceRenderObject* CSceneManager::getInstanceRenderObj(
    const std::string& effectName, const std::string& shadowEffectName)
{
    PROFILE_SCOPE("CSceneManager::getInstanceRenderObj");
    // One instanced renderer per effect name. The shadow effect name matters only when the
    // renderer is created; a later call with another shadow effect gets the existing renderer.
    auto found = m_instancedObjects.find(effectName);
    if (found != m_instancedObjects.end()) {
        return found->second;
    }
    auto* created = new InstanceRenderObject(effectName, this, shadowEffectName);
    m_instancedObjects[effectName] = created;
    addRenderable(kInstanceLayer, created);
    return created;
}

Scene::LOctree* CSceneManager::createOctree(const BoxRanges& bounds)
{
    // The old visibility manager is destroyed before the new octree is built; the depth is 6 when
    // the cvar does not exist.
    m_visibilityManager.reset();
    const int32_t depth = cv_w_visMgrDepth != nullptr ? cv_w_visMgrDepth->intValue() : 6;
    auto octree = std::make_unique<Scene::LOctree>(bounds, depth);
    // The returned pointer stays valid until the next createOctree or the scene's destruction.
    Scene::LOctree* kept = octree.get();
    m_visibilityManager = std::move(octree);
    return kept;
}

AdvParticleSystem* CSceneManager::createParticleSystem(const std::string& definitionFile)
{
    if (m_particleManager == nullptr) {
        return nullptr;
    }
    std::string name;
    // Only the name part that splitPath yields is passed on, under the system type
    // "AdvancedSystem".
    splitPath(definitionFile, nullptr, &name, nullptr);
    return m_particleManager->createParticleSystem("AdvancedSystem", name, std::string());
}

const std::vector<Scene::Renderable*>& CSceneManager::getLayer(int32_t layer) const
{
    return layer >= 0 && layer < kLayerCount ? m_layers[static_cast<size_t>(layer)] : g_emptyList;
}

const std::vector<Scene::Renderable*>& CSceneManager::getVisibleList(int32_t layer) const
{
    return layer >= 0 && layer < kLayerCount ? m_visibleLists[static_cast<size_t>(layer)] : g_emptyList;
}

void CSceneManager::setRepaintFunction(int32_t layer, RepaintFunction function)
{
    if (layer >= 0 && layer < kLayerCount) {
        m_repaintFunctions[static_cast<size_t>(layer)] = function;
    }
}

RepaintFunction CSceneManager::getRepaintFunction(int32_t layer) const
{
    return layer >= 0 && layer < kLayerCount ? m_repaintFunctions[static_cast<size_t>(layer)] : nullptr;
}

// ---------------------------------------------------------------------------
// Visibility

void CSceneManager::clearVisibleObjects()
{
    // Only the contents are cleared; the vectors keep their capacity for the next pass.
    PROFILE_SCOPE("scene ClearVisibleObjects");
    for (std::vector<Scene::Renderable*>& list : m_visibleLists) {
        list.clear();
    }
    m_shadowList.clear();
}

void CSceneManager::findVisibleObjects(const CGameCamera* camera)
{
    PROFILE_SCOPE("scene findvisibleobjects");
    clearVisibleObjects();
    // Without a camera, records that need a sphere test never count as visible, and renderables
    // are asked with a null camera.
    const Frustum* planes = camera != nullptr ? &camera->getFrustum() : nullptr;
    for (int32_t i = 0; i < kLayerCount; ++i) {
        std::vector<Scene::Renderable*>& layer = m_layers[static_cast<size_t>(i)];
        if (layer.empty()) {
            continue;
        }
        const std::vector<Scene::CullRecord>& records = m_cullRecords[static_cast<size_t>(i)];
        std::vector<Scene::Renderable*>& visible = m_visibleLists[static_cast<size_t>(i)];
        // Reserves for the case where every entry is visible; since clearing kept the capacity,
        // this allocates only when a layer has grown.
        visible.reserve(layer.size());
        // Casters are collected only while shadows are enabled and only from layers 0 to 14.
        const bool shadowLayer = shadowsEnabled && i <= kLastShadowLayer;
        auto list = [&](Scene::Renderable* renderable) {
            visible.push_back(renderable);
            if (shadowLayer && renderable->castsShadow) {
                m_shadowList.push_back(renderable);
            }
        };
        for (size_t k = 0; k < layer.size();) {
            // An object whose answers its record holds is not read at all.
            const Scene::CullRecord& record = records[k];
            // A record without Ask decides alone: Hidden excludes the object, a Sphere record must
            // meet the frustum, and a record with neither flag is always listed.
            if ((record.flags & Scene::CullRecord::Ask) == 0) {
                if ((record.flags & Scene::CullRecord::Hidden) == 0
                    && ((record.flags & Scene::CullRecord::Sphere) == 0
                        || (planes != nullptr && isSphereInFrustum(*planes, record.centre, record.radius)))) {
                    list(layer[k]);
                }
                ++k;
                continue;
            }
            // A renderable may take itself (or another) out of the layer from
            // inside its calls: then the entry at k is the one moved into its
            // place, which is looked at next without advancing.
            Scene::Renderable* renderable = layer[k];
            // beginFrame runs for every asked renderable, disabled ones included, before the
            // enabled check.
            renderable->beginFrame(camera);
            if (!stillAt(layer, k, renderable)) {
                continue;
            }
            // Disabled renderables and those taken by instancing are not listed.
            if (!renderable->isEnabled() || renderable->addToInstancing()) {
                if (stillAt(layer, k, renderable)) {
                    ++k;
                }
                continue;
            }
            const bool seen = renderable->isVisible(camera);
            if (!stillAt(layer, k, renderable)) {
                continue;
            }
            if (seen) {
                list(renderable);
            }
            ++k;
        }
    }
}

// ---------------------------------------------------------------------------
// Cameras

void CSceneManager::setCamera(CGameCamera* camera)
{
    if (camera == m_camera) {
        return;
    }
    // Deleting the previous camera is what makes the scene the owner of the new one.
    delete m_camera;
    m_camera = camera;
}

CGameCamera* CSceneManager::createCamera(const std::string& argument)
{
    // Any current camera is deleted; the scene owns the returned one.
    delete m_camera;
    m_camera = new CGameCamera(argument);
    return m_camera;
}

// ---------------------------------------------------------------------------
// Lights

int32_t CSceneManager::allocLight()
{
    // The lowest free slot is reused first, and it keeps the description and matrices of its
    // previous user.
    for (size_t i = 0; i < m_lights.size(); ++i) {
        if (m_lights[i].free) {
            m_lights[i].active = true;
            m_lights[i].free = false;
            return static_cast<int32_t>(i);
        }
    }
    // A new slot starts from CLight's defaults; emplace_back may reallocate, which invalidates
    // every CLight pointer handed out earlier.
    m_lights.emplace_back();
    m_lights.back().active = true;
    m_lights.back().free = false;
    return static_cast<int32_t>(m_lights.size() - 1);
}

int32_t CSceneManager::addLight(const D3DLIGHT9& description)
{
    const int32_t index = allocLight();
    // setDescription raises the light's matrix flags, so its shadow matrices are rebuilt for the
    // new description.
    m_lights[static_cast<size_t>(index)].setDescription(description);
    return index;
}

void CSceneManager::setLightDiffuse(int32_t index, const D3DCOLORVALUE& colour)
{
    if (CLight* light = getLight(index)) {
        // Only r, g and b are written; alpha and the dirty flags stay as they were.
        light->description.Diffuse.r = colour.r;
        light->description.Diffuse.g = colour.g;
        light->description.Diffuse.b = colour.b;
    }
}

void CSceneManager::setLightAmbient(int32_t index, const D3DCOLORVALUE& colour)
{
    if (CLight* light = getLight(index)) {
        light->description.Ambient.r = colour.r;
        light->description.Ambient.g = colour.g;
        light->description.Ambient.b = colour.b;
    }
}

CLight* CSceneManager::setLightPosition(const Vector3& position, int32_t index)
{
    CLight* light = getLight(index);
    if (light == nullptr) {
        logWarning("CSceneManager::setLightPosition: there is no light %d", index);
        return nullptr;
    }
    light->description.Position = D3DVECTOR { position.x, position.y, position.z };
    // The view-dependent flags are raised; projectionDirty is left as it is.
    light->viewDirty = true;
    light->viewProjTexDirty = true;
    light->viewProjDirty = true;
    return light;
}

bool CSceneManager::freeLight(int32_t index)
{
    if (index < 0 || static_cast<size_t>(index) >= m_lights.size()) {
        return false;
    }
    // Only the flag changes: the slot stays in the table, and freeing a slot that is already free
    // still returns true.
    m_lights[static_cast<size_t>(index)].free = true;
    return true;
}

CLight* CSceneManager::getLight(int32_t index)
{
    // A free slot counts as absent, just like an index outside the table.
    if (index < 0 || static_cast<size_t>(index) >= m_lights.size()
        || m_lights[static_cast<size_t>(index)].free) {
        return nullptr;
    }
    return &m_lights[static_cast<size_t>(index)];
}

int32_t CSceneManager::countLights() const
{
    return static_cast<int32_t>(
        std::count_if(m_lights.begin(), m_lights.end(), [](const CLight& light) { return !light.free; }));
}

void CSceneManager::removeAllLights()
{
    // Every earlier index and CLight pointer becomes invalid.
    m_lights.clear();
}

// ---------------------------------------------------------------------------
// Per-tick update, fade and post-processing choice

void CSceneManager::update(float dt)
{
    if (m_camera != nullptr) {
        m_camera->update(dt);
    }
    advanceTime(dt);
}

void CSceneManager::advanceTime(float dt)
{
    // The shader receives the time before this tick is added; for example, at 2.0 with dt 0.5 the
    // effect gets 2.0 and the clock becomes 2.5.
    if (m_commonEffect != nullptr && m_commonEffect->handle(SemanticTime) != nullptr) {
        m_commonEffect->setVector(SemanticTime, D3DXVECTOR4 { g_sceneTime, 0.0f, 0.0f, 0.0f });
    }
    g_sceneTime += dt;
}

float CSceneManager::sceneTime()
{
    return g_sceneTime;
}

void CSceneManager::setFadeOutValue(float value)
{
    // NaN becomes 0 and other values are clamped, so 1.7 gives 1 and -0.2 gives 0.
    m_fadeValue = std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f);
}

bool CSceneManager::setPostProcessTechnique(const std::string& name)
{
    if (m_commonEffect == nullptr) {
        return false;
    }
    ID3DXEffect* effect = m_commonEffect->getD3DEffect();
    D3DXHANDLE technique = effect->GetTechniqueByName(name.c_str());
    // The name is stored only once the technique exists, validates and is set; on failure the
    // effect keeps its previous technique and the stored name is kept too.
    if (technique == nullptr || FAILED(effect->ValidateTechnique(technique))
        || FAILED(effect->SetTechnique(technique))) {
        return false;
    }
    m_postProcessTechnique = name;
    return true;
}

void CSceneManager::nextPostProcessTechnique()
{
    if (m_commonEffect == nullptr) {
        return;
    }
    ID3DXEffect* effect = m_commonEffect->getD3DEffect();
    D3DXHANDLE next = nullptr;
    // The search starts after the current technique and wraps to the first valid one. Only the
    // effect changes; m_postProcessTechnique keeps its old name.
    if (FAILED(effect->FindNextValidTechnique(effect->GetCurrentTechnique(), &next)) || next == nullptr) {
        if (FAILED(effect->FindNextValidTechnique(nullptr, &next)) || next == nullptr) {
            return;
        }
    }
    effect->SetTechnique(next);
}

void CSceneManager::setDefaultPostProcess(bool fading)
{
    if (m_commonEffect != nullptr) {
        setPostProcessTechnique(fading ? "FadeOut" : "FogOfWarWithBump");
    }
}

// ---------------------------------------------------------------------------
// Coordinates

Vector3 CSceneManager::worldToScreen(const Vector3& point)
{
    if (m_camera == nullptr) {
        return Vector3();
    }
    D3DVIEWPORT9 viewport {};
    getViewport(viewport);
    const Vector3 n = m_camera->projectPoint(point);
    const float width = static_cast<float>(viewport.Width);
    const float height = static_cast<float>(viewport.Height);
    // Maps device coordinates to pixels with y flipped. With an 800 x 600 viewport, n = (0, 0)
    // gives (400.5, 300.5); z passes through unchanged.
    return Vector3(
        0.5f + std::trunc((n.x + 1.0f) * width * 0.5f), 0.5f + std::trunc((1.0f - n.y) * height * 0.5f), n.z);
}

CRay CSceneManager::getPickRay(float x, float y)
{
    if (m_camera == nullptr) {
        // Without a camera the ray starts at the origin and points along +z.
        return CRay(Vector3(), Vector3(0.0f, 0.0f, 1.0f));
    }
    D3DVIEWPORT9 viewport {};
    getViewport(viewport);
    // A zero-sized viewport counts as 1 wide or high, which avoids a division by zero.
    const float width = viewport.Width > 0 ? static_cast<float>(viewport.Width) : 1.0f;
    const float height = viewport.Height > 0 ? static_cast<float>(viewport.Height) : 1.0f;
    // Pixels become offsets from the centre in -0.5..0.5 with y up; for example, x = 200 in an
    // 800-wide viewport gives -0.25.
    return m_camera->getPickRay(x / width - 0.5f, 0.5f - y / height);
}

bool CSceneManager::screenToPlane(float x, float y, const Plane& plane, Vector3& point)
{
    CRay ray = getPickRay(x, y);
    // The direction is normalised, so t measures distance along the ray.
    ray.direction.normalize();
    float t = 0.0f;
    if (!rayPlaneIntersection(ray, plane, t)) {
        return false;
    }
    point = ray.origin + ray.direction * t;
    return true;
}

bool CSceneManager::getScreenFootprint(const Plane& plane, std::vector<Vector3>& points)
{
    points.clear();
    D3DVIEWPORT9 viewport {};
    getViewport(viewport);
    const float width = static_cast<float>(viewport.Width);
    const float height = static_cast<float>(viewport.Height);
    // The corners run top-left, top-right, bottom-right, bottom-left; a miss returns false and
    // leaves the corners already found in `points`.
    const float corners[4][2] = { { 0.0f, 0.0f }, { width, 0.0f }, { width, height }, { 0.0f, height } };
    for (const auto& corner : corners) {
        Vector3 point;
        if (!screenToPlane(corner[0], corner[1], plane, point)) {
            return false;
        }
        points.push_back(point);
    }
    return true;
}

// ---------------------------------------------------------------------------
// Frame timing

void CSceneManager::pushFrameRate(float rate)
{
    // A fixed ring of 16 entries: it fills until full, then overwrites the oldest. For example,
    // with start 3 and count 5, the new rate goes to slot 8.
    if (m_frameRateCount < kFrameRateCount) {
        m_frameRates[(m_frameRateStart + m_frameRateCount) % kFrameRateCount] = rate;
        ++m_frameRateCount;
        return;
    }
    // When the ring is full, the slot at start holds the oldest rate, so it is replaced and start
    // moves on to the next oldest.
    m_frameRates[m_frameRateStart] = rate;
    m_frameRateStart = (m_frameRateStart + 1) % kFrameRateCount;
}

float CSceneManager::frameRateAt(size_t index) const
{
    // Index 0 is the oldest kept rate; an index at or past the count gives 0.
    return index < m_frameRateCount ? m_frameRates[(m_frameRateStart + index) % kFrameRateCount] : 0.0f;
}

float CSceneManager::getAverageFrameRate() const
{
    // Without any samples the average is 0 rather than a division by zero.
    if (m_frameRateCount == 0) {
        return 0.0f;
    }
    float sum = 0.0f;
    for (size_t i = 0; i < m_frameRateCount; ++i) {
        sum += frameRateAt(i);
    }
    return sum / static_cast<float>(m_frameRateCount);
}
