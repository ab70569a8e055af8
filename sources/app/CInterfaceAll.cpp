#include "app/CInterfaceAll.h"

#include "app/debug/DebugInfo.h"
#include "app/messages/TMessage.h"
#include "foundation/cvars/CVarCatalogue.h"
#include "foundation/dump/StateDump.h"
#include "foundation/log/Log.h"
#include "foundation/script/ScriptFunctions.h"
#include "foundation/script/ScriptManager.h"
#include "foundation/vfs/MountList.h"
#include "foundation/vfs/VFSManager.h"
#include "render/device/CD3DDevice.h"
#include "render/device/CMyD3DApplication.h"
#include "render/drawqueue/DrawQueue.h"
#include "render/effects/EffectCollection.h"
#include "render/scene/CSceneManager.h"
#include "render/texture/CTexture.h"

#include <memory>

TerrainTileSizes terrainTileSizes;

namespace {

constexpr int kApplicationIcon = 101;
constexpr D3DCOLOR kRepaintClearColour = 0xFF0000FF;

// The "dumpState" script function.
class EngineScriptFunctions {
public:
    void dumpState(std::string name) { ::dumpState(name); }
};

struct EngineState {
    EngineStartUpRecord record;
    std::unique_ptr<CMyD3DApplication> application;
    std::unique_ptr<ScriptMgr::ScriptFunctionSet> scriptFunctions;
    EngineScriptFunctions scriptTarget;
};

EngineState& engine()
{
    static EngineState state;
    return state;
}

void setTileSizes(int32_t tileSize)
{
    if (tileSize <= 0) {
        logWarning("engine: \"w_tileSize\" %d is no tile size, 2 is used", tileSize);
        tileSize = 2;
    }
    terrainTileSizes.tileWidth = tileSize;
    terrainTileSizes.tileHeight = tileSize;
    terrainTileSizes.halfTileWidth = tileSize / 2;
    terrainTileSizes.halfTileHeight = tileSize / 2;
    terrainTileSizes.inverseTileWidth = 1.0f / static_cast<float>(tileSize);
    terrainTileSizes.inverseTileHeight = 1.0f / static_cast<float>(tileSize);
}

void registerEngineScriptFunctions()
{
    if (ScriptMgr::ScriptManager::getInstance() == nullptr) {
        logWarning("engine: no script manager, \"reloadShaders\" and \"dumpState\" are not registered");
        return;
    }
    EngineState& s = engine();
    s.scriptFunctions = std::make_unique<ScriptMgr::ScriptFunctionSet>();
    registerEffectScriptFunctions(*s.scriptFunctions);
    s.scriptFunctions->registerFunction("dumpState", &s.scriptTarget, &EngineScriptFunctions::dumpState);
}

bool createWindowAndDevice(const EngineStartUpRecord& record)
{
    EngineState& s = engine();
    s.application = std::make_unique<CMyD3DApplication>();
    if (FAILED(s.application->create(record.instance, record.windowProc, kApplicationIcon))) {
        // The device layer has reported why.
        s.application.reset();
        return false;
    }
    renderDirect3D = s.application->getDirect3D();
    renderWindow = s.application->getWindow();
    renderDevice = s.application->getDevice();
    return true;
}

const char* presentFailureName(HRESULT result)
{
    switch (result) {
    case D3DERR_DRIVERINTERNALERROR:
        return ": driverinternalerror";
    case D3DERR_DEVICELOST:
        return ": devicelost";
    case D3DERR_INVALIDCALL:
        return ": invalidcall";
    default:
        return "";
    }
}

// Begins the scene, trying once more after ending a scene left open.
bool beginRepaintScene(IDirect3DDevice9* device)
{
    if (SUCCEEDED(device->BeginScene())) {
        return true;
    }
    device->EndScene();
    return SUCCEEDED(device->BeginScene());
}

void presentRepaint(IDirect3DDevice9* device)
{
    device->EndScene();
    const HRESULT result = device->Present(nullptr, nullptr, nullptr, nullptr);
    if (SUCCEEDED(result)) {
        return;
    }
    logWarning("failed Present in CInterfaceAll::RepaintWindows%s", presentFailureName(result));
    if (result == D3DERR_DEVICELOST && d3dApplication() != nullptr) {
        d3dApplication()->setDeviceLost(true);
    }
}

// The GUI toolkit's render operations of one repaint, at the repaint size:
// the given overlay's, else the modal overlay's when modalOnly, else those of
// every shown overlay. The toolkit's overlay manager is joined here once it
// exists; until then no overlay is shown and nothing is queued.
size_t queueGuiRenderOperations(int32_t, int32_t, bool, gui_elements::Overlay*)
{
    return 0;
}

// Sets both repaint flags for its life and puts back what they were.
class RepaintFlagsScope {
public:
    RepaintFlagsScope()
        : m_saved { repaintFlags[0], repaintFlags[1] }
    {
        repaintFlags[0] = 1;
        repaintFlags[1] = 1;
    }
    ~RepaintFlagsScope()
    {
        repaintFlags[0] = m_saved[0];
        repaintFlags[1] = m_saved[1];
    }
    RepaintFlagsScope(const RepaintFlagsScope&) = delete;
    RepaintFlagsScope& operator=(const RepaintFlagsScope&) = delete;

private:
    int32_t m_saved[2];
};

} // namespace

CMyD3DApplication* d3dApplication()
{
    return engine().application.get();
}

CInterfaceAll::~CInterfaceAll() = default;

bool CInterfaceAll::startUp(const EngineStartUpRecord& record)
{
    EngineState& s = engine();
    // There is no COM here to initialise; the record is kept for shut-down.
    s.record = record;
    new CInterfaceAll();
    new TMessage();
    new VFS::VFSManager();
    VFS::mountResourceList();
    for (const ConfigFile& file : record.configFiles) {
        loadConfigFile(file.name);
    }
    if (!createWindowAndDevice(record)) {
        return false;
    }
    createRenderResources();
    initDebugDrawing();
    setTileSizes(cv_w_tileSize->intValue());
    new CTextureContainer();
    auto* wrapper = new CD3DDevice(1.0f, 0.0f);
    wrapper->setDevice(renderDevice);
    guiRepaintFunction() = repaintGuiLayer;
    registerEngineScriptFunctions();
    return true;
}

void CInterfaceAll::shutDown()
{
    EngineState& s = engine();
    if (CInterfaceAll::getInstance() == nullptr) {
        return;
    }
    for (const ConfigFile& file : s.record.configFiles) {
        if (file.saveMask != 0 && !saveConfigFile(file.name, file.saveMask)) {
            logError("engine: the configuration file %s was not saved", file.name);
        }
    }
    s.scriptFunctions.reset();
    delete CD3DDevice::getInstance();
    delete CTextureContainer::getInstance();
    if (s.application) {
        releaseDebugDrawing();
        clearImmediateDraw();
        destroyRenderResources();
        s.application.reset();
    }
    guiRepaintFunction() = nullptr;
    renderDevice = nullptr;
    renderDirect3D = nullptr;
    renderWindow = nullptr;
    delete VFS::VFSManager::getInstance();
    delete TMessage::getInstance();
    delete CInterfaceAll::getInstance();
    s.record = EngineStartUpRecord();
}

void repaintGuiLayer(CSceneManager* scene, CBaseCamera*)
{
    CInterfaceAll::RepaintWindows(scene, false, nullptr);
}

void CInterfaceAll::RepaintWindows(CSceneManager* scene, bool modalOnly, gui_elements::Overlay* overlay)
{
    RepaintFlagsScope flags;
    IDirect3DDevice9* device = scene != nullptr ? scene->getDevice() : renderDevice;
    int32_t width = 1024;
    int32_t height = 768;
    if (scene != nullptr) {
        width = scene->getRenderTargetWidth();
        height = scene->getRenderTargetHeight();
    }
    if (queueGuiRenderOperations(width, height, modalOnly, overlay) == 0 || device == nullptr) {
        return;
    }
    if (scene == nullptr) {
        device->Clear(
            0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, kRepaintClearColour, 1.0f, 0);
        if (!beginRepaintScene(device)) {
            return;
        }
    }
    device->SetRenderState(D3DRS_ZENABLE, FALSE);
    device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    if (overlay == nullptr && !modalOnly) {
        if (TMessage* messages = TMessage::getInstance()) {
            messages->drawMessages();
        }
    }
    if (scene == nullptr) {
        presentRepaint(device);
    }
}
