/*
 * Holds each hook as a file-scope function pointer that starts null. Every setter overwrites its
 * pointer and every getter returns it unchanged, so callers must check for null before calling.
 */
#include "render/scene/SceneHooks.h"

namespace {

RepaintWindowsHook g_repaintWindows = nullptr;
SceneDebugHook g_debugGeometry = nullptr;
SceneDebugHook g_debugInfo = nullptr;
SceneTerrainHook g_terrain = nullptr;

} // namespace

void setRepaintWindowsHook(RepaintWindowsHook hook)
{
    g_repaintWindows = hook;
}

RepaintWindowsHook repaintWindowsHook()
{
    return g_repaintWindows;
}

void setDebugGeometryHook(SceneDebugHook hook)
{
    g_debugGeometry = hook;
}

SceneDebugHook debugGeometryHook()
{
    return g_debugGeometry;
}

void setDebugInfoHook(SceneDebugHook hook)
{
    g_debugInfo = hook;
}

SceneDebugHook debugInfoHook()
{
    return g_debugInfo;
}

void setSceneTerrainHook(SceneTerrainHook hook)
{
    g_terrain = hook;
}

const SceneTerrain* sceneTerrain()
{
    // Calls the hook on every request rather than caching its answer.
    return g_terrain != nullptr ? g_terrain() : nullptr;
}
