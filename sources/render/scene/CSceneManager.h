// CSceneManager: the 3D scene of a level as the application drives it: one
// frame is beginRender, renderScene, optionally renderDebugInfo, endRender;
// update runs once per simulation step.
//
// So far the scene holds no objects of its own: a frame presents the
// previous one, clears the targets and calls the repaint functions of the
// layers, of which layer 16 draws the GUI windows. Layers, cameras, visible
// sets, shadows and post-processing grow here. Main thread only.
#pragma once

#include "platform/d3d9/D3D9.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <string>

class CSceneManager;
class CBaseCamera;

using SceneRepaintFunction = void (*)(CSceneManager* scene, CBaseCamera* camera);

class CSceneManager {
public:
    static constexpr int32_t kLayerCount = 20;
    static constexpr int32_t kGuiLayer = 16;
    static constexpr int32_t kFirstGuiLayer = 15;
    static constexpr size_t kFrameRatesKept = 16;

    explicit CSceneManager(IDirect3DDevice9* device);

    virtual void clearVisibleObjects();
    virtual void findVisibleObjects();
    virtual ~CSceneManager();
    virtual void setCamera(CBaseCamera* camera);
    // The camera of that name, made on first request; null while the scene
    // has no camera kinds.
    virtual CBaseCamera* createCamera(const std::string& name);
    virtual void beginRender(bool findVisible);
    virtual void renderScene();
    virtual void endRender();
    // The profiler report and the statistics overlay (see sceneDebugInfoHook).
    virtual void renderDebugInfo();
    virtual void update(float timeStep);
    virtual void deleteAllRenderables();
    virtual void onResetDevice(IDirect3DDevice9* device);
    virtual void onLostDevice();
    virtual void setDefaultPostProcess(bool on);

    IDirect3DDevice9* getDevice() const { return m_device; }
    CBaseCamera* getCamera() const { return m_camera; }
    // The size of the main render target in pixels.
    int32_t getRenderTargetWidth() const;
    int32_t getRenderTargetHeight() const;
    // The mean of the kept frame rates (frames per second); 0 before the first frame.
    float getFrameRate() const;
    void pushFrameRate(float rate);

    // The scene draws the GUI layers, respectively the cursor, only while set.
    bool drawGui = true;
    bool drawCursor = true;
    SceneRepaintFunction repaintFunctions[kLayerCount] = {};
    int32_t trianglesThisFrame = 0;

private:
    IDirect3DDevice9* m_device;
    CBaseCamera* m_camera = nullptr;
    int64_t m_frameStart; // counter at the last endRender
    std::deque<float> m_frameRates;
};

// Layer 16's function of every new scene: the GUI repaint of the engine facade.
SceneRepaintFunction& guiRepaintFunction();
// What renderDebugInfo draws (the profiler report and the statistics overlay).
std::function<void()>& sceneDebugInfoHook();

// The scene in use (the strategic scene once made); null when none.
extern CSceneManager* currentSceneManager;
// Set to 1 for the length of a GUI repaint; device code that must draw
// differently for the GUI reads them.
extern int32_t repaintFlags[2];
