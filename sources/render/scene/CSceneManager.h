// The 3D scene of one level: 20 render layers of renderables, the current
// camera and the light's camera, the light table, the scene graph, the
// effects of the scene, the particle manager, the visibility manager of the
// model instances, and the frame that draws them.
//
// Ownership: the scene owns every renderable of its layers (deleted by
// removeRenderable with deletion, deleteAllRenderables and the destructor),
// its cameras, its effect manager, particle manager, scene graph and
// visibility manager.
//
// Visibility: every frame the visible lists (one per layer) and the shadow
// list are rebuilt by asking each enabled renderable whether the camera sees
// it. The lists keep their capacity, so after warm-up the pass allocates
// nothing. They hold plain pointers; removing a renderable also takes it out
// of them, and the passes over layers and lists survive a renderable that
// removes or deletes itself (or others) from inside its own calls.
//
// The frame: beginRender presents the previous frame and clears; renderScene
// fits the sun's shadow camera, hands the shaders their parameters, draws
// layers 0 to 14 (the shadow map before layer 0, model instances before
// layers 1 and 11, each layer's objects grouped by effect), runs
// post-processing on the common effect's technique (fade, or the glow chain
// of tone mapping and blur, then the final combine), and draws the GUI
// layers 15 to 19 and the cursor. The render targets ("ShadowMapRT",
// "ShadowmapZ", "TempRT", "GlowRT", "fsRT0", "ParticleRT") live in the
// texture container, are let go on device loss and made again, at the new
// size, after the reset.
//
// Main thread only.
#pragma once

#include "foundation/SharedPtr.h"
#include "foundation/math/Frustum.h"
#include "foundation/math/Matrix4.h"
#include "foundation/math/Plane.h"
#include "foundation/math/Vector3.h"
#include "platform/d3d9/D3D9.h"
#include "render/camera/CRay.h"
#include "render/objects/CRenderObject.h"
#include "render/scene/CLight.h"
#include "render/scene/SceneHooks.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class AdvParticleSystem;
class CGameCamera;
class CTexture;
class Effect;
class EffectManager;
class InstanceRenderObject;
class MovableTree;

namespace Scene {
class LOctree;
class Renderable;
class SceneParticles;
class VisibiltyMgr;
} // namespace Scene

class CSceneManager;

// Called just before a layer is drawn.
using RepaintFunction = void (*)(CSceneManager* scene, CGameCamera* camera);

// The developer's wireframe switch: while 1 the frame is drawn in wireframe.
extern int32_t wireframeMode;

// The scene in use: the application sets it when it makes the strategic
// scene and clears it at shutdown; a scene that goes clears it as well.
extern CSceneManager* currentSceneManager;

class CSceneManager {
public:
    static constexpr int32_t kLayerCount = 20;
    static constexpr int32_t kGuiLayer = 16;
    static constexpr int32_t kFirstGuiLayer = 15;
    static constexpr size_t kShadowListReserve = 10000;
    static constexpr size_t kFrameRateCount = 16;
    static constexpr int32_t kLastSceneLayer = 14;
    static constexpr int32_t kGlowSize = 512;

    struct ScreenVertex {
        float x, y, z, u, v;
    };

    explicit CSceneManager(IDirect3DDevice9* device);

    virtual void clearVisibleObjects();
    virtual void findVisibleObjects(const CGameCamera* camera);
    virtual ~CSceneManager();
    CSceneManager(const CSceneManager&) = delete;
    CSceneManager& operator=(const CSceneManager&) = delete;
    // The scene owns the camera from now on; the previous one is deleted.
    // Passing the current camera again changes nothing.
    virtual void setCamera(CGameCamera* camera);
    virtual CGameCamera* createCamera(const std::string& argument);
    // Frame set-up: visibility pass when asked, present the previous frame,
    // clear. Nothing without a current camera.
    virtual void beginRender(bool findVisible);
    virtual void renderScene();
    virtual void endRender();
    virtual void renderDebugInfo();
    // The camera's update (with a camera), then advanceTime.
    virtual void update(float dt);
    // False for null or a renderable no layer lists.
    virtual bool removeRenderable(Scene::Renderable* renderable, bool deleteIt);
    virtual bool deleteAllRenderables();
    virtual HRESULT onResetDevice(IDirect3DDevice9* device);
    virtual HRESULT onLostDevice();
    // "FadeOut" when fading, else "FogOfWarWithBump".
    virtual void setDefaultPostProcess(bool fading);

    // Appends to the layer; false for null or a layer outside 0..19 (logged).
    bool addRenderable(int32_t layer, Scene::Renderable* renderable)
    {
        return addToLayer(layer, renderable, false);
    }
    // The same for an object of a known class: when the class answers the
    // visibility pass as CRenderObject does, the pass reads the object's
    // record instead of asking it.
    template <class T> bool addRenderable(int32_t layer, T* renderable)
    {
        return addToLayer(layer, renderable, renderable != nullptr && answersAsRenderObject(renderable));
    }
    // The renderable's record in the visibility pass's records of the layer,
    // found again (and `index` corrected) when its place changed; null when
    // the layer does not list it.
    Scene::CullRecord* findCullRecord(const Scene::Renderable* renderable, int32_t layer, uint32_t& index);
    // The shared instanced renderer registered under the drawing effect's
    // name, else a new one (with these effects) put into layer 6.
    InstanceRenderObject* getInstanceRenderObj(
        const std::string& effectName, const std::string& shadowEffectName);
    // A new loose octree over the bounds ("w_visMgrDepth" deep) replaces the
    // visibility manager.
    Scene::LOctree* createOctree(const BoxRanges& bounds);
    AdvParticleSystem* createParticleSystem(const std::string& definitionFile);

    // Lights, by index into the table. Pointers stay valid until the next
    // light is added.
    int32_t addLight(const D3DLIGHT9& description);
    int32_t allocLight();
    void setLightDiffuse(int32_t index, const D3DCOLORVALUE& colour);
    void setLightAmbient(int32_t index, const D3DCOLORVALUE& colour);
    CLight* setLightPosition(const Vector3& position, int32_t index);
    bool freeLight(int32_t index);
    CLight* getLight(int32_t index);
    int32_t countLights() const;
    void removeAllLights();

    // TIME of the common effect = (scene time, 0, 0, 0); then the scene time grows by dt.
    void advanceTime(float dt);
    static float sceneTime();

    void setFadeOutValue(float value);
    bool setPostProcessTechnique(const std::string& name);
    void nextPostProcessTechnique();

    // Pixels of the viewport; the zero vector without a camera.
    Vector3 worldToScreen(const Vector3& point);
    CRay getPickRay(float x, float y);
    bool screenToPlane(float x, float y, const Plane& plane, Vector3& point);
    bool getScreenFootprint(const Plane& plane, std::vector<Vector3>& points);

    void pushFrameRate(float rate);
    float getAverageFrameRate() const;

    // --- The frame ---
    // The frame proper through the camera: shadow camera, shader parameters,
    // layers 0 to 14 with the shadow map and the model instances,
    // post-processing, GUI layers, debug geometry and cursor. Nothing for null.
    void renderFrame(CGameCamera* camera);
    // The shadow list into the bound shadow target, each shadow effect begun
    // once per run of casters that share it; pass 0 only.
    void renderShadows();
    // The shadow-casting model categories 2, 7 and 12 seen from the light camera.
    void renderModelShadows();
    // The model categories drawn before layer 1 (1 twice, into "fsRT0" and
    // the frame, and 2) and before layer 11 (11).
    void renderModelCategories(int32_t layer, CGameCamera* camera);
    // One pass of the glow chain with the named technique of the common
    // effect, then "TempRT" copied into "GlowRT".
    void postProcessPass(const char* technique);
    // The screen quad once per pass of the effect's current technique; 0, or
    // the failure of a draw (nothing drawn when the effect does not begin).
    HRESULT drawFullScreenQuad(Effect* effect);
    // The entry's placement in the visibility manager is renewed at the next
    // beginRender (after its world matrix), once however often it is queued.
    void queueVisibilityUpdate(Scene::Renderable* entry);
    // Takes the entry out of the pending updates (it is going away).
    void forgetVisibilityUpdate(Scene::Renderable* entry);
    size_t pendingVisibilityUpdates() const { return m_pendingVisibilityUpdates.size(); }

    // --- Shader parameters ---
    // The global parameters of the effect collections for the camera (view,
    // projection, sun, shadow map, fade, terrain and screen textures).
    void setupGlobalParams(CGameCamera* camera);
    // Moves the light behind the ground the camera sees and makes the light
    // camera look along the light over just that ground; nothing when none
    // of the view lies above y = 0.
    void fitShadowCamera(CGameCamera* camera, CLight* light);
    // The map-edge fade: row 0 the far plane, rows 1 and 2 the two map edges
    // nearest the middle of the view, row 3 the thresholds (row by row).
    Matrix4 computeGlobalFade(CGameCamera* camera);
    // Up to 10 local lights (table entries 1 and up) whose reach touches the
    // view, brightest first, to the common effect and "vLights".
    void selectLocalLights(CGameCamera* camera);
    // 10 positions, diffuse and ambient colours each.
    void setLocalLightParams(
        const D3DXVECTOR4* positions, const D3DXVECTOR4* diffuse, const D3DXVECTOR4* ambient);
    // The fixed-function fog states while fog is enabled.
    void applyFog();
    // The water's Fresnel ramp, shared by every scene of the process.
    static const SharedPtr<CTexture>& fresnelTexture();

    const SharedPtr<CTexture>& getShadowDepthTexture() const { return m_shadowDepthTexture; }

    IDirect3DDevice9* getDevice() const { return m_device; }
    bool depthShadowsSupported() const { return m_depthShadowsSupported; }
    EffectManager* getEffectManager() const { return m_effectManager.get(); }
    Effect* getCommonEffect() const { return m_commonEffect; }
    MovableTree* getMovableTree() const { return m_movableTree.get(); }
    Scene::SceneParticles* getParticleManager() const { return m_particleManager.get(); }
    Scene::VisibiltyMgr* getVisibilityManager() const { return m_visibilityManager.get(); }
    CGameCamera* getCamera() const { return m_camera; }
    CGameCamera* getLightCamera() const { return m_lightCamera.get(); }
    const std::vector<Scene::Renderable*>& getLayer(int32_t layer) const;
    const std::vector<Scene::Renderable*>& getVisibleList(int32_t layer) const;
    const std::vector<Scene::Renderable*>& getShadowList() const { return m_shadowList; }
    // The kept frame rates, oldest first.
    size_t frameRateCount() const { return m_frameRateCount; }
    float frameRateAt(size_t index) const;
    const std::string& getPostProcessTechnique() const { return m_postProcessTechnique; }
    float getFadeOutValue() const { return m_fadeValue; }
    const std::array<ScreenVertex, 4>& getScreenQuad() const { return m_screenQuad; }
    size_t heldRenderTargetCount() const { return m_renderTargets.size(); }
    void setRepaintFunction(int32_t layer, RepaintFunction function);
    RepaintFunction getRepaintFunction(int32_t layer) const;

    D3DMATERIAL9 sceneMaterial {};
    bool postProcessActive = false;
    bool postProcessAllowed = true;
    bool shadowsEnabled = false;
    int32_t shadowMapHeight = 1024;
    int32_t shadowMapWidth = 1024;
    bool drawGui = true;
    bool drawCursor = true;
    std::array<float, 4> fadeColour { 0.0f, 0.0f, 0.0f, 1.0f };
    int32_t trianglesThisFrame = 0;
    int32_t particlesThisFrame = 0;
    bool fogEnabled = false;
    D3DCOLOR fogColour = 0;
    float fogDensity = 0.0f;
    std::array<float, 4> luminanceFactor { 0.6f, 0.6f, 0.6f, 0.0f };
    std::array<float, 4> bloomSaturation { 0.5f, 0.5f, 0.5f, 0.0f };
    std::array<float, 4> brightnessFactor { 1.0f, 1.0f, 1.0f, 1.0f };
    float shadowBackOff = 500.0f;
    bool deviceLost = false;

protected:
    struct FadeRecord {
        Vector3 normal;
        float w;
        float key;
    };

    // One border of the map as a plane with normal `normal` at `distance`,
    // keyed by its value at the middle of the view.
    static FadeRecord fadePlane(const Vector3& normal, float distance, const Vector3& middle);
    // The camera, fog, sun, factor and texture values of the common effect,
    // then the local lights.
    void setCommonFrameParams(CGameCamera* camera);
    void setShadowMapSize(Effect* effect) const;
    // The shadow depth texture with depth shadows, else "ShadowMapRT".
    SharedPtr<CTexture> shadowMapTexture() const;
    // The shadow map pass: the shadow target cleared to white, the casters drawn.
    void renderShadowPass();
    void postProcess();
    // Keeps "i_allocFrameDump" set for exactly one frame.
    static void dumpOneFrameOfAllocations();
    // Global texture parameters point at textures the scene may outlive.
    static void forgetGlobalTextures();

    // The frame's render targets; 0, or a failure code when one could not be made.
    HRESULT createShadowTargets(IDirect3DDevice9* device);
    HRESULT createTempTarget();
    HRESULT createScreenTargets();
    // Draws visible list `layer`: effect users grouped by effect, the others
    // by themselves.
    void renderVisibleList(int32_t layer, CGameCamera* camera);
    void renderGuiLayers(CGameCamera* camera);
    // Every pass of the begun effect: BeginPass, Render, EndPass.
    static void drawThroughEffectPasses(Scene::Renderable* renderable, Effect* effect, UINT passes);
    // Whether the list still holds `renderable` at `index` (it may have
    // taken itself out during the call just made).
    static bool stillAt(
        const std::vector<Scene::Renderable*>& list, size_t index, Scene::Renderable* renderable)
    {
        return index < list.size() && list[index] == renderable;
    }
    void forgetVisible(Scene::Renderable* renderable);
    bool addToLayer(int32_t layer, Scene::Renderable* renderable, bool answersByRecord);
    // Takes entry `index` out of the layer and its records, the last one
    // moving into its place.
    void removeFromLayer(int32_t layer, size_t index);
    // The call on every renderable of the layers, surviving one that leaves
    // its layer during the call.
    template <class Call> void forEachRenderable(Call call);

    std::array<ScreenVertex, 4> m_screenQuad {};
    std::unique_ptr<Scene::VisibiltyMgr> m_visibilityManager;
    std::unique_ptr<MovableTree> m_movableTree;
    std::vector<SharedPtr<CTexture>> m_renderTargets;
    Effect* m_commonEffect = nullptr;
    SharedPtr<CTexture> m_shadowDepthTexture;
    bool m_depthShadowsSupported = false;
    float m_fadeValue = 1.0f;
    std::unique_ptr<EffectManager> m_effectManager;
    IDirect3DDevice9* m_device;
    std::array<std::vector<Scene::Renderable*>, kLayerCount> m_layers;
    // Beside each layer, entry for entry: what the visibility pass reads.
    std::array<std::vector<Scene::CullRecord>, kLayerCount> m_cullRecords;
    std::map<std::string, InstanceRenderObject*> m_instancedObjects;
    std::vector<Scene::Renderable*> m_shadowList;
    std::array<std::vector<Scene::Renderable*>, kLayerCount> m_visibleLists;
    CGameCamera* m_camera = nullptr;
    std::vector<CLight> m_lights;
    std::array<float, kFrameRateCount> m_frameRates {};
    size_t m_frameRateStart = 0;
    size_t m_frameRateCount = 0;
    int64_t m_frameTimerStart = 0;
    std::array<RepaintFunction, kLayerCount> m_repaintFunctions {};
    std::unique_ptr<Scene::SceneParticles> m_particleManager;
    std::unique_ptr<CGameCamera> m_lightCamera;
    std::string m_postProcessTechnique;
    std::vector<Scene::Renderable*> m_renderSimple;
    std::vector<Scene::Renderable*> m_pendingVisibilityUpdates;
};
