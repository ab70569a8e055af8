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
// Main thread only.
#pragma once

#include "foundation/SharedPtr.h"
#include "foundation/math/Frustum.h"
#include "foundation/math/Plane.h"
#include "foundation/math/Vector3.h"
#include "platform/d3d9/D3D9.h"
#include "render/camera/CRay.h"
#include "render/scene/CLight.h"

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

// The application's GUI drawing (CInterfaceAll::RepaintWindows): the GUI
// windows and messages, or the mouse cursor. The application installs it at
// start-up; without it the GUI layer and the cursor draw nothing.
using RepaintWindowsHook = void (*)(CSceneManager* scene, bool cursor);
void setRepaintWindowsHook(RepaintWindowsHook hook);
RepaintWindowsHook repaintWindowsHook();

// The application's debug drawing: the profiler report and the statistics
// pages at the end of renderDebugInfo, and the debug geometry queued during
// the frame, drawn after the GUI layers. Empty hooks draw nothing.
using SceneDebugHook = void (*)();
void setDebugInfoHook(SceneDebugHook hook);
SceneDebugHook debugInfoHook();
void setDebugGeometryHook(SceneDebugHook hook);
SceneDebugHook debugGeometryHook();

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
    bool addRenderable(int32_t layer, Scene::Renderable* renderable);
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
    bool fogEnabled = false;
    D3DCOLOR fogColour = 0;
    float fogDensity = 0.0f;
    std::array<float, 4> luminanceFactor { 0.6f, 0.6f, 0.6f, 0.0f };
    std::array<float, 4> bloomSaturation { 0.5f, 0.5f, 0.5f, 0.0f };
    std::array<float, 4> brightnessFactor { 1.0f, 1.0f, 1.0f, 1.0f };
    float shadowBackOff = 500.0f;
    bool deviceLost = false;

protected:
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
        const std::vector<Scene::Renderable*>& list, size_t index, Scene::Renderable* renderable);
    void forgetVisible(Scene::Renderable* renderable);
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
};
