// What a scene needs of the floors above the renderer, as hooks those floors
// install at start-up: the application's GUI drawing, debug information and
// debug geometry, and the running level's terrain. A hook that is not
// installed answers nothing: the GUI and cursor draw nothing and there is no
// terrain. Main thread only.
#pragma once

#include <array>
#include <cstdint>

class CSceneManager;
class CTexture;

// The application's GUI drawing (CInterfaceAll::RepaintWindows): the GUI
// windows and messages, or the mouse cursor.
using RepaintWindowsHook = void (*)(CSceneManager* scene, bool cursor);
void setRepaintWindowsHook(RepaintWindowsHook hook);
RepaintWindowsHook repaintWindowsHook();

// The application's debug drawing: the profiler report and the statistics
// pages at the end of a scene's debug information, and the debug geometry
// queued during the frame, drawn after the GUI layers.
using SceneDebugHook = void (*)();
void setDebugInfoHook(SceneDebugHook hook);
SceneDebugHook debugInfoHook();
void setDebugGeometryHook(SceneDebugHook hook);
SceneDebugHook debugGeometryHook();

// The terrain of the running level as the shaders see it: its size in tiles
// along x and z, where its faded borders sit (tiles in from each edge, and
// world offsets), its colour and its reflection texture (may be null; not
// owned).
struct SceneTerrain {
    int32_t tilesX = 0;
    int32_t tilesZ = 0;
    int32_t borderX = 0;
    int32_t borderZ = 0;
    float offsetX = 0.0f;
    float offsetZ = 0.0f;
    std::array<float, 4> colour { 1.0f, 1.0f, 1.0f, 1.0f };
    CTexture* reflection = nullptr;
};

// Null when the running level has no terrain.
using SceneTerrainHook = const SceneTerrain* (*)();
void setSceneTerrainHook(SceneTerrainHook hook);
const SceneTerrain* sceneTerrain();
