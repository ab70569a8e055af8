// One frame of the demo scene (a lit crate casting its shadow on the
// ground, a glowing lamp, a path of lines and a mini-map) drawn through the
// whole frame: shadow map, layers, glow chain and GUI layers.
//  - on the null back end: the CPU time of one frame, with the draw calls,
//    triangles and lines it sends to the device (counters "draws/frame",
//    "tris/frame", "lines/frame");
//  - on the GL back end under Xvfb at 1024 x 768: the time of one frame,
//    drawn by Mesa's software rasteriser (a figure to report, no goal).
#include "platform/d3d9/D3D9Backend.h"

#include "support/FrameDemoScene.h"
#include "support/RenderTestSupport.h"
#include "support/SceneTestSupport.h"

#include "PairRatios.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

// Mesa's software rasteriser keeps worker threads and the code it compiled
// alive until the process ends, which the leak checker cannot tell from a
// leak at exit; this program runs without it (the address checks stay on).
extern "C" const char* __lsan_default_options()
{
    return "detect_leaks=0";
}

namespace {

using testing_support::FrameDemo;

constexpr UINT kNullWidth = 640;
constexpr UINT kNullHeight = 480;
constexpr UINT kGLWidth = 1024;
constexpr UINT kGLHeight = 768;

bool isTriangles(D3DPRIMITIVETYPE type)
{
    return type == D3DPT_TRIANGLELIST || type == D3DPT_TRIANGLESTRIP || type == D3DPT_TRIANGLEFAN;
}

bool isLines(D3DPRIMITIVETYPE type)
{
    return type == D3DPT_LINELIST || type == D3DPT_LINESTRIP;
}

void BM_DemoFrameNull(benchmark::State& state)
{
    testing_support::SceneDevice device(kNullWidth, kNullHeight);
    FrameDemo demo(device.device(), kNullWidth, kNullHeight);
    d3d9::DeviceControl* control = d3d9::control(device.device());
    demo.drawFrame(); // warm-up: targets, effects and lists reach their size
    for (auto _ : state) {
        control->clearDraws();
        demo.drawFrame();
    }
    // The last frame's draws: every frame of the still scene sends the same.
    int64_t triangles = 0;
    int64_t lines = 0;
    for (const d3d9::DrawRecord& draw : control->draws()) {
        if (isTriangles(draw.type)) {
            triangles += draw.primitiveCount;
        } else if (isLines(draw.type)) {
            lines += draw.primitiveCount;
        }
    }
    state.counters["draws/frame"] = static_cast<double>(control->draws().size());
    state.counters["tris/frame"] = static_cast<double>(triangles);
    state.counters["lines/frame"] = static_cast<double>(lines);
}
BENCHMARK(BM_DemoFrameNull)->Unit(benchmark::kMicrosecond);

void BM_DemoFrameGL(benchmark::State& state)
{
    // One display for every run of this benchmark.
    testing_support::VirtualDisplay& xvfb = bench_support::sharedWorld<testing_support::VirtualDisplay>();
    if (!testing_support::useGLBackendOn(xvfb)) {
        state.SkipWithError("Xvfb could not be started; the GL back end needs a display");
        return;
    }
    {
        testing_support::GLRenderDevice gl("frame bench", kGLWidth, kGLHeight);
        if (gl.device == nullptr) {
            state.SkipWithError("no GL device");
            return;
        }
        testing_support::SceneDevice device(gl.direct3D, gl.device, gl.window);
        FrameDemo demo(gl.device, kGLWidth, kGLHeight);
        demo.drawFrame();
        for (auto _ : state) {
            demo.drawFrame();
            // Wait for the frame itself, not only for its commands.
            benchmark::DoNotOptimize(testing_support::backBufferPixel(gl.device, 0, 0));
        }
    }
    setenv("KELMO_RENDER_BACKEND", "null", 1);
}
BENCHMARK(BM_DemoFrameGL)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return bench_support::runWithRatios(argc, argv, {});
}
