#include "render/scene/SceneHooks.h"

namespace {

RepaintWindowsHook g_repaintWindows = nullptr;
DebugGeometryHook g_debugGeometry = nullptr;
DebugInfoHook g_debugInfo = nullptr;
CurrentSceneHook g_currentScene = nullptr;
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

void setDebugGeometryHook(DebugGeometryHook hook)
{
    g_debugGeometry = hook;
}

DebugGeometryHook debugGeometryHook()
{
    return g_debugGeometry;
}

void setDebugInfoHook(DebugInfoHook hook)
{
    g_debugInfo = hook;
}

DebugInfoHook debugInfoHook()
{
    return g_debugInfo;
}

void setCurrentSceneHook(CurrentSceneHook hook)
{
    g_currentScene = hook;
}

CSceneManager* currentSceneManager()
{
    return g_currentScene != nullptr ? g_currentScene() : nullptr;
}

void setSceneTerrainHook(SceneTerrainHook hook)
{
    g_terrain = hook;
}

const SceneTerrain* sceneTerrain()
{
    return g_terrain != nullptr ? g_terrain() : nullptr;
}
