// The application's start-up and main loop on the null back end:
//  - StartUp of the application object up to its first presented frame
//    (the main menu opened, one tick, one frame and its present), against
//    the engine facade's start-up alone (window, device, files) in the same
//    run; goal: under 2 s in Release;
//  - one pass of an empty main loop (tick without its wait, frame, end of
//    profiler frame) against the frame alone.
#include "app/CInterfaceAll.h"
#include "app/CTorvane.h"
#include "foundation/cvars/CVarCatalogue.h"
#include "foundation/profiler/Profiler.h"
#include "render/device/CD3DDevice.h"
#include "top/AppHookRegistration.h"

#include "PairRatios.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// A game folder with the repository's data and defaults, current while it lives.
class GameFolder {
public:
    GameFolder()
    {
        setenv("KELMO_RENDER_BACKEND", "null", 0);
        char pattern[] = "/tmp/kelmo-bench-XXXXXX";
        m_path = mkdtemp(pattern);
        fs::create_directory_symlink(fs::path(KELMO_DATA_DIR), m_path / "Data");
        for (const char* name : { "config.cfg", "config.ai", "config.options", "config.own" }) {
            fs::copy_file(fs::path(KELMO_DATA_DIR).parent_path() / "defaults" / name, m_path / name);
        }
        m_previous = fs::current_path();
        fs::current_path(m_path);
        registerApplicationHooks();
    }
    ~GameFolder()
    {
        fs::current_path(m_previous);
        fs::remove_all(m_path);
    }

private:
    fs::path m_path;
    fs::path m_previous;
};

GameFolder& gameFolder()
{
    return bench_support::sharedWorld<GameFolder>();
}

void startToFirstFrame(CTorvane& application)
{
    application.StartUp("");
    // The configuration files have been read: ticks without their wait from here.
    cv_d_grPerf->setBool(true);
    application.Tick(); // opens the main menu
    application.Tick();
    application.Render();
    presentScene();
}

void stop(CTorvane* application)
{
    application->ShutDown();
    delete application;
}

void BM_StartUpToFirstFrame(benchmark::State& state)
{
    gameFolder();
    cv_d_grPerf->setBool(true);
    for (auto _ : state) {
        auto* application = new CTorvane(u"Torvane", 0.0001f);
        startToFirstFrame(*application);
        state.PauseTiming();
        stop(application);
        state.ResumeTiming();
    }
    cv_d_grPerf->setBool(false);
}
BENCHMARK(BM_StartUpToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_EngineStartUpBaseline(benchmark::State& state)
{
    gameFolder();
    EngineStartUpRecord record;
    record.configFiles.assign(gameConfigFiles().begin(), gameConfigFiles().end());
    for (auto _ : state) {
        CInterfaceAll::startUp(record);
        state.PauseTiming();
        CInterfaceAll::shutDown();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_EngineStartUpBaseline)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_EmptyLoopPass(benchmark::State& state)
{
    gameFolder();
    cv_d_grPerf->setBool(true);
    auto* application = new CTorvane(u"Torvane", 0.0001f);
    startToFirstFrame(*application);
    for (auto _ : state) {
        if (application->Tick()) {
            application->Render();
        }
        Profiler::endFrame();
    }
    stop(application);
    cv_d_grPerf->setBool(false);
}
BENCHMARK(BM_EmptyLoopPass)->Unit(benchmark::kMicrosecond);

void BM_FrameAloneBaseline(benchmark::State& state)
{
    gameFolder();
    cv_d_grPerf->setBool(true);
    auto* application = new CTorvane(u"Torvane", 0.0001f);
    startToFirstFrame(*application);
    for (auto _ : state) {
        application->Render();
    }
    stop(application);
    cv_d_grPerf->setBool(false);
}
BENCHMARK(BM_FrameAloneBaseline)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return bench_support::runWithRatios(argc, argv,
        {
            { "BM_StartUpToFirstFrame", "BM_EngineStartUpBaseline" },
            { "BM_EmptyLoopPass", "BM_FrameAloneBaseline" },
        });
}
