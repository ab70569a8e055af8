// CInterfaceAll: the engine facade. Start-up brings the engine up in a fixed
// order (on-screen messages, the virtual file system with its mounts, the
// configuration files, the GUI toolkit's managers, the window and device,
// the texture and mesh containers and the device wrapper); shut-down saves
// the configuration files that have a save mask and takes it all down again.
// RepaintWindows draws the GUI of a frame: the scene managers call it
// through their repaint hook, and the loading screen and the video player
// call it without a scene.
//
// The facade sits with the application, above the renderer and the GUI
// toolkit, because it draws the GUI and the on-screen messages. Main thread.
#pragma once

#include "foundation/Singleton.h"
#include "foundation/cvars/ConfigFiles.h"
#include "platform/Window.h"

#include <cstdint>
#include <vector>

class CMyD3DApplication;
class CSceneManager;

namespace gui_elements {
class Overlay;
}

// What the application hands the engine at start-up; kept for shut-down.
struct EngineStartUpRecord {
    void* instance = nullptr;
    // Sees every message of the window first.
    WNDPROC windowProc = nullptr;
    std::vector<ConfigFile> configFiles;
};

// The terrain's tile sizes, from "w_tileSize" at engine start-up.
struct TerrainTileSizes {
    int32_t tileWidth = 2;
    int32_t tileHeight = 2;
    int32_t halfTileWidth = 1;
    int32_t halfTileHeight = 1;
    float inverseTileWidth = 0.5f;
    float inverseTileHeight = 0.5f;
};
extern TerrainTileSizes terrainTileSizes;

class CInterfaceAll : public QCC::Singleton<CInterfaceAll> {
public:
    ~CInterfaceAll() override;

    // Brings the engine up. False when no window or device could be made
    // (logged); the steps after that are skipped, and shutDown still takes
    // down what was made.
    static bool startUp(const EngineStartUpRecord& record);
    // Saves the configuration files with a save mask, then takes down
    // whatever startUp made. Safe to call when startUp did not run or failed.
    static void shutDown();

    // Draws the GUI at the scene's viewport size (without a scene, the
    // overlay manager's viewport size): the given overlay only, or the modal
    // one only, or every shown overlay, then the on-screen messages (not for
    // an overlay or the modal one). Nothing when no element is queued.
    // Without a scene manager it also clears, begins and ends the scene and
    // presents.
    static void RepaintWindows(CSceneManager* scene, bool modalOnly, gui_elements::Overlay* overlay);

private:
    CInterfaceAll() = default;
};

// The scene managers' repaint hook: the GUI windows of layer 16, or (cursor
// true) the cursor overlay, each through RepaintWindows with the scene.
void repaintSceneWindows(CSceneManager* scene, bool cursor);

// The application window and device; null before engine start-up and after shut-down.
CMyD3DApplication* d3dApplication();
