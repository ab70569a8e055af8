#include "render/scene/CSceneManager.h"

#include "foundation/profiler/Profiler.h"
#include "platform/Clock.h"
#include "render/device/CD3DDevice.h"

#include <numeric>

CSceneManager* currentSceneManager = nullptr;
int32_t repaintFlags[2] = { 0, 0 };

SceneRepaintFunction& guiRepaintFunction()
{
    static SceneRepaintFunction function = nullptr;
    return function;
}

std::function<void()>& sceneDebugInfoHook()
{
    static std::function<void()> hook;
    return hook;
}

CSceneManager::CSceneManager(IDirect3DDevice9* device)
    : m_device(device)
    , m_frameStart(platform::queryPerformanceCounter())
{
    repaintFunctions[kGuiLayer] = guiRepaintFunction();
}

CSceneManager::~CSceneManager()
{
    if (currentSceneManager == this) {
        currentSceneManager = nullptr;
    }
}

void CSceneManager::clearVisibleObjects()
{
}

void CSceneManager::findVisibleObjects()
{
    clearVisibleObjects();
}

void CSceneManager::setCamera(CBaseCamera* camera)
{
    m_camera = camera;
}

CBaseCamera* CSceneManager::createCamera(const std::string&)
{
    return nullptr;
}

void CSceneManager::beginRender(bool findVisible)
{
    PROFILE_SCOPE("begin render");
    trianglesThisFrame = 0;
    // Shows the frame drawn last time and opens this one.
    presentScene();
    clearTargets(0xFF000000, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL);
    if (findVisible) {
        findVisibleObjects();
    }
}

void CSceneManager::renderScene()
{
    PROFILE_SCOPE("render scene");
    for (int32_t layer = 0; layer < kLayerCount; ++layer) {
        if (layer >= kFirstGuiLayer && !drawGui) {
            break;
        }
        if (repaintFunctions[layer] != nullptr) {
            repaintFunctions[layer](this, m_camera);
        }
    }
}

void CSceneManager::endRender()
{
    PROFILE_SCOPE("end render");
    const int64_t now = platform::queryPerformanceCounter();
    const int64_t elapsed = (now - m_frameStart) * 1000 / platform::queryPerformanceFrequency();
    m_frameStart = now;
    pushFrameRate(elapsed > 0 ? 1000.0f / static_cast<float>(elapsed) : 1000.0f);
}

void CSceneManager::renderDebugInfo()
{
    PROFILE_SCOPE("render debug info");
    if (sceneDebugInfoHook()) {
        sceneDebugInfoHook()();
    }
}

void CSceneManager::update(float)
{
}

void CSceneManager::deleteAllRenderables()
{
}

void CSceneManager::onResetDevice(IDirect3DDevice9* device)
{
    m_device = device;
}

void CSceneManager::onLostDevice()
{
}

void CSceneManager::setDefaultPostProcess(bool)
{
}

int32_t CSceneManager::getRenderTargetWidth() const
{
    D3DVIEWPORT9 viewport {};
    getViewport(viewport);
    return static_cast<int32_t>(viewport.Width);
}

int32_t CSceneManager::getRenderTargetHeight() const
{
    D3DVIEWPORT9 viewport {};
    getViewport(viewport);
    return static_cast<int32_t>(viewport.Height);
}

float CSceneManager::getFrameRate() const
{
    if (m_frameRates.empty()) {
        return 0.0f;
    }
    return std::accumulate(m_frameRates.begin(), m_frameRates.end(), 0.0f)
        / static_cast<float>(m_frameRates.size());
}

void CSceneManager::pushFrameRate(float rate)
{
    m_frameRates.push_back(rate);
    while (m_frameRates.size() > kFrameRatesKept) {
        m_frameRates.pop_front();
    }
}
