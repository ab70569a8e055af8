/*
 * Brings the engine up and down and draws the GUI of a frame. A single function-local EngineState
 * keeps the start-up record, the window and device application, the engine script functions and
 * the GUI renderer across calls. startUp creates the singletons, mounts and configuration, the GUI
 * toolkit, the window and device, the render resources and containers, then installs the hooks and
 * script functions; shutDown saves the masked configuration files and removes the rest.
 * RepaintWindows collects overlay elements into the overlay manager's queue, draws them through
 * the kept renderer, adds the counts to the frame statistics, and owns the whole frame (clear,
 * begin, present) when no scene manager is given.
 */
#include "app/CInterfaceAll.h"

#include "app/debug/DebugInfo.h"
#include "app/messages/GuiTextFont.h"
#include "app/messages/TMessage.h"
#include "app/messages/TextDrawing.h"
#include "foundation/cvars/CVarCatalogue.h"
#include "foundation/dump/StateDump.h"
#include "foundation/log/Log.h"
#include "foundation/script/ScriptFunctions.h"
#include "foundation/script/ScriptManager.h"
#include "foundation/vfs/MountList.h"
#include "foundation/vfs/VFSManager.h"
#include "gui_elements/manager/GuiToolkit.h"
#include "gui_elements/overlays/Overlay.h"
#include "gui_elements/overlays/OverlayManager.h"
#include "gui_elements/render/GuiRenderer.h"
#include "render/device/CD3DDevice.h"
#include "render/device/CMyD3DApplication.h"
#include "render/drawqueue/DrawQueue.h"
#include "render/effects/EffectCollection.h"
#include "render/mesh/MeshContainer.h"
#include "render/scene/CSceneManager.h"
#include "render/texture/CTexture.h"

#include <memory>

// Starts with the struct's defaults and is rewritten once by setTileSizes during startUp.
TerrainTileSizes terrainTileSizes;

namespace {

// The icon resource id handed to the window creation.
constexpr int kApplicationIcon = 101;
// Used only when a repaint without a scene manager clears the target.
constexpr D3DCOLOR kRepaintClearColour = 0xFF0000FF;

// The "dumpState" script function.
class EngineScriptFunctions {
public:
    void dumpState(std::string name) { ::dumpState(name); }
};

// Its unique_ptr members let shutDown free the application and the script functions before the
// program ends.
struct EngineState {
    EngineStartUpRecord record;
    std::unique_ptr<CMyD3DApplication> application;
    std::unique_ptr<ScriptMgr::ScriptFunctionSet> scriptFunctions;
    EngineScriptFunctions scriptTarget;
    // Kept so that its sorting and batching storage lasts from repaint to repaint.
    gui_elements::GuiRenderer guiRenderer;
};

EngineState& engine()
{
    // Built on the first call, so it exists before startUp uses it, whatever the order of global
    // construction.
    static EngineState state;
    return state;
}

void setTileSizes(int32_t tileSize)
{
    // A size of zero or below is replaced by 2, matching the struct's defaults. A size of 5 gives
    // halves of 2 (integer division) and inverses of 0.2.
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
    // Owned by the engine state and reset first in shutDown, so the registrations go before the
    // engine objects they reach.
    s.scriptFunctions = std::make_unique<ScriptMgr::ScriptFunctionSet>();
    registerEffectScriptFunctions(*s.scriptFunctions);
    // The target is the engine state's own member, so it lasts as long as the registration.
    s.scriptFunctions->registerFunction("dumpState", &s.scriptTarget, &EngineScriptFunctions::dumpState);
}

bool createWindowAndDevice(const EngineStartUpRecord& record)
{
    EngineState& s = engine();
    s.application = std::make_unique<CMyD3DApplication>();
    // On failure the application is freed, so d3dApplication returns null and shutDown skips the
    // render teardown.
    if (FAILED(s.application->create(record.instance, record.windowProc, kApplicationIcon))) {
        // The device layer has reported why.
        s.application.reset();
        return false;
    }
    // The render globals are set only on success; they stay null otherwise.
    renderDirect3D = s.application->getDirect3D();
    renderWindow = s.application->getWindow();
    renderDevice = s.application->getDevice();
    return true;
}

// The suffix added to the Present warning; an unlisted code adds nothing.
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

// Begins the scene, trying once more after ending a scene left open (the
// renderer keeps one open between its frames); `endedOpen` tells the caller
// to open one again after its present, so the renderer finds what it left.
bool beginRepaintScene(IDirect3DDevice9* device, bool& endedOpen)
{
    endedOpen = false;
    if (SUCCEEDED(device->BeginScene())) {
        return true;
    }
    device->EndScene();
    endedOpen = true;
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
    // Only a lost device marks the application; any other failure is just logged.
    if (result == D3DERR_DEVICELOST && d3dApplication() != nullptr) {
        d3dApplication()->setDeviceLost(true);
    }
}

// Fills the overlay manager's queue for one repaint at the repaint size:
// the given overlay's elements, else the modal overlay's when modalOnly,
// else those of every shown overlay.
void queueGuiRenderOperations(gui_elements::OverlayManager& overlays, int32_t width, int32_t height,
    bool modalOnly, gui_elements::Overlay* overlay)
{
    gui_elements::GuiRenderQueue& queue = overlays.getRenderQueue();
    // Cleared so elements queued by the previous repaint are not drawn again.
    queue.clear();
    overlays.setViewportSize(width, height);
    if (overlay != nullptr) {
        overlay->_findVisibleObjects(&queue);
    } else if (modalOnly) {
        if (gui_elements::Overlay* modal = overlays.getModalOverlay()) {
            modal->_findVisibleObjects(&queue);
        }
    } else {
        overlays._queueOverlaysForRendering(width, height);
    }
}

// The text lines of the GUI go through the application's text drawing.
void drawGuiTextLine(const std::string& font, float x, float y, const WString& text, uint32_t argb)
{
    // The casts truncate toward zero: x = 10.7 draws at column 10.
    show_text(font, static_cast<int32_t>(x), static_cast<int32_t>(y), text, argb);
}

// GUI textures load at full size whatever the level's texture quality: the
// divisor and the minimum size are 1 for the repaint and put back after it.
class FullTextureQualityScope {
public:
    // RepaintWindows returns early on several paths; the destructor puts the level's values back
    // on each of them.
    FullTextureQualityScope()
        : m_divisor(textureSizeDivisor)
        , m_minSize(textureMinSize)
    {
        textureSizeDivisor = 1;
        textureMinSize = 1;
    }
    ~FullTextureQualityScope()
    {
        textureSizeDivisor = m_divisor;
        textureMinSize = m_minSize;
    }
    FullTextureQualityScope(const FullTextureQualityScope&) = delete;
    FullTextureQualityScope& operator=(const FullTextureQualityScope&) = delete;

private:
    int32_t m_divisor;
    int32_t m_minSize;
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
    // These singletons are deleted in shutDown through their getInstance.
    new CInterfaceAll();
    new TMessage();
    new VFS::VFSManager();
    VFS::mountResourceList();
    // Loaded before the device and the tile sizes, so values such as "w_tileSize" are read from
    // the files.
    for (const ConfigFile& file : record.configFiles) {
        loadConfigFile(file.name);
    }
    gui_elements::startUp();
    installGuiTextFonts();
    if (!createWindowAndDevice(record)) {
        return false;
    }
    createRenderResources();
    initDebugDrawing();
    setTileSizes(cv_w_tileSize->intValue());
    new CTextureContainer();
    new MeshContainer();
    // Needs renderDevice, which is set only once createWindowAndDevice has succeeded.
    auto* wrapper = new CD3DDevice(1.0f, 0.0f);
    wrapper->setDevice(renderDevice);
    setRepaintWindowsHook(repaintSceneWindows);
    setDebugInfoHook(drawDebugInformation);
    setDebugGeometryHook(drawDebugGeometry);
    registerEngineScriptFunctions();
    return true;
}

void CInterfaceAll::shutDown()
{
    EngineState& s = engine();
    // Without the facade instance startUp never ran, and there is nothing to save or free.
    if (CInterfaceAll::getInstance() == nullptr) {
        return;
    }
    for (const ConfigFile& file : s.record.configFiles) {
        // Files with a zero mask are not saved; a failed save is logged and the shut-down goes on.
        if (file.saveMask != 0 && !saveConfigFile(file.name, file.saveMask)) {
            logError("engine: the configuration file %s was not saved", file.name);
        }
    }
    s.scriptFunctions.reset();
    // The hooks are cleared before the objects they would reach are deleted.
    setRepaintWindowsHook(nullptr);
    setDebugInfoHook(nullptr);
    setDebugGeometryHook(nullptr);
    delete CD3DDevice::getInstance();
    delete MeshContainer::getInstance();
    delete CTextureContainer::getInstance();
    // The render teardown runs only when a window and device were made.
    if (s.application) {
        releaseDebugDrawing();
        clearImmediateDraw();
        destroyRenderResources();
        s.application.reset();
    }
    renderDevice = nullptr;
    renderDirect3D = nullptr;
    renderWindow = nullptr;
    setTextFontLookup(TextFontLookup());
    gui_elements::shutDown();
    delete VFS::VFSManager::getInstance();
    delete TMessage::getInstance();
    delete CInterfaceAll::getInstance();
    // Clears the record, so the engine state keeps nothing from this run.
    s.record = EngineStartUpRecord();
}

void repaintSceneWindows(CSceneManager* scene, bool cursor)
{
    // Without the cursor flag every shown overlay is repainted with the scene.
    if (!cursor) {
        CInterfaceAll::RepaintWindows(scene, false, nullptr);
        return;
    }
    // The cursor overlay is in no draw index: it is drawn by itself, over the rest.
    gui_elements::OverlayManager* overlays = gui_elements::OverlayManager::getInstance();
    if (overlays != nullptr && overlays->getCursorOverlay() != nullptr) {
        CInterfaceAll::RepaintWindows(scene, false, overlays->getCursorOverlay());
    }
}

void CInterfaceAll::RepaintWindows(CSceneManager* scene, bool modalOnly, gui_elements::Overlay* overlay)
{
    FullTextureQualityScope quality;
    gui_elements::OverlayManager* overlays = gui_elements::OverlayManager::getInstance();
    // Takes the scene's device, else the global one; nothing is drawn without an overlay manager
    // or a device.
    IDirect3DDevice9* device = scene != nullptr ? scene->getDevice() : renderDevice;
    if (overlays == nullptr || device == nullptr) {
        return;
    }
    int32_t width = overlays->getViewportWidth();
    int32_t height = overlays->getViewportHeight();
    // With a scene the size comes from the device's current viewport; without one the overlay
    // manager's size stands.
    if (scene != nullptr) {
        D3DVIEWPORT9 viewport {};
        device->GetViewport(&viewport);
        width = static_cast<int32_t>(viewport.Width);
        height = static_cast<int32_t>(viewport.Height);
    }
    queueGuiRenderOperations(*overlays, width, height, modalOnly, overlay);
    gui_elements::GuiRenderQueue& queue = overlays->getRenderQueue();
    // Returns before any clear or present, so an empty queue leaves the frame untouched.
    if (queue.empty()) {
        return;
    }
    bool endedOpenScene = false;
    // Without a scene manager this call owns the frame: it clears, begins and later presents.
    if (scene == nullptr) {
        device->Clear(
            0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, kRepaintClearColour, 1.0f, 0);
        if (!beginRepaintScene(device, endedOpenScene)) {
            return;
        }
    }
    const gui_elements::GuiDrawStats drawn
        = engine().guiRenderer.drawRenderQueue(device, queue, drawGuiTextLine);
    if (CMyD3DApplication* application = d3dApplication()) {
        // The draw calls and triangles are added to the statistics that the application and the
        // scene keep.
        application->drawPrimitiveUPCount += static_cast<int32_t>(drawn.drawCalls);
    }
    if (scene != nullptr) {
        scene->trianglesThisFrame += static_cast<int32_t>(drawn.triangles);
    }
    // The on-screen messages are drawn only in a full repaint, not in a single-overlay or modal
    // one.
    if (overlay == nullptr && !modalOnly) {
        if (TMessage* messages = TMessage::getInstance()) {
            messages->drawMessages();
        }
    }
    if (scene == nullptr) {
        presentRepaint(device);
        // Reopens the scene that was ended, so the renderer finds it open again.
        if (endedOpenScene) {
            device->BeginScene();
        }
    }
}
