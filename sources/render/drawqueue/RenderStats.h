// The per-frame render statistics: counted by the geometry bindings and
// the draw queue, reported to the profiler and zeroed once per frame by
// reportRenderStats. Main thread only.
#pragma once

#include <cstdint>

struct RenderStats {
    int32_t passes = 0; // "techs/f"
    int32_t streamSources = 0; // "vp/f"
    int32_t indexBuffers = 0; // "ip/f"
    int32_t drawCalls = 0; // "dips/f"
    int32_t primitives = 0; // "tris/f"
};

extern RenderStats renderStats;

// The draws made outside the draw queue, which the debug text shows as
// "DrawPrimitive = " and "DrawPrimitiveUp = ": one count per draw from a
// vertex buffer (mini-map, decals) and one per draw from memory (the
// post-processing quad, screen helpers, poly-lines). Zeroed when a scene
// begins its frame; the draw queue keeps to its own statistics.
struct SceneDrawCounters {
    int32_t fromBuffers = 0;
    int32_t fromMemory = 0;
};

SceneDrawCounters& sceneDrawCounters();
