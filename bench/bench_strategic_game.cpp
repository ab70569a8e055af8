// The strategic game of Europe on the null back end, started as "start"
// "strateg" starts it:
//  - quick save (F5: the module written into the profile's slot file)
//    against the module stored into a tree alone; goal: under 1 s;
//  - quick load (the file read, a new game built, the module restored)
//    against building a new game alone; goal: under 1 s;
//  - the main bar's figures and the hover hint of one frame against the
//    date's text alone; goal: under 50 us a frame.
#include "StrategicLevel/hud/SLHintManager.h"
#include "StrategicLevel/level/CStrategicLevel.h"
#include "StrategicLevel/map/GameDate.h"
#include "app/CTorvane.h"
#include "app/input/CDirectInput8.h"
#include "foundation/attr/Attribute.h"
#include "foundation/cvars/CVarCatalogue.h"
#include "top/AppHookRegistration.h"

#include "PairRatios.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <system_error>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// A game folder with the repository's data and defaults, the game started
// in its strategic level; main shuts both down after the last benchmark,
// before the program's exit takes what the game stands on.
class StrategicGame {
public:
    StrategicGame()
    {
        setenv("KELMO_RENDER_BACKEND", "null", 0);
        setenv("ALSOFT_DRIVERS", "null", 0);
        char pattern[] = "/tmp/kelmo-bench-XXXXXX";
        m_path = mkdtemp(pattern);
        fs::create_directory_symlink(fs::path(KELMO_DATA_DIR), m_path / "Data");
        for (const char* name : { "config.cfg", "config.ai", "config.options", "config.own" }) {
            fs::copy_file(fs::path(KELMO_DATA_DIR).parent_path() / "defaults" / name, m_path / name);
        }
        std::ofstream(m_path / "config.own", std::ios::app)
            << "startUpVideo\tfalse\nstart\tstrateg\nd_existHackHotKey\ttrue\nfadeIn\tfalse\n";
        fs::current_path(m_path);
        registerApplicationHooks();
        application = new CTorvane(u"Torvane", 0.0001f);
        application->StartUp("");
        cv_d_grPerf->setBool(true);
        for (int i = 0; i < 10; ++i) {
            application->Tick();
        }
        level = CStrategicLevel::getInstance();
    }
    ~StrategicGame()
    {
        application->ShutDown();
        delete application;
        std::error_code ignored;
        fs::current_path(m_path.parent_path(), ignored);
        fs::remove_all(m_path, ignored);
    }

    CTorvane* application = nullptr;
    CStrategicLevel* level = nullptr;

private:
    fs::path m_path;
};

std::unique_ptr<StrategicGame> g_game;

StrategicGame& game()
{
    if (!g_game) {
        g_game = std::make_unique<StrategicGame>();
    }
    return *g_game;
}

void BM_QuickSave(benchmark::State& state)
{
    CStrategicLevel* level = game().level;
    for (auto _ : state) {
        level->saveToSlot(WString());
    }
}
BENCHMARK(BM_QuickSave)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_StoreOnlyBaseline(benchmark::State& state)
{
    CStrategicLevel* level = game().level;
    for (auto _ : state) {
        const Attr::AttributeHandle root = Attr::createAttribute("TorvaneSave", Attr::TYPE_OBJECT);
        level->store(root);
        benchmark::DoNotOptimize(root);
    }
}
BENCHMARK(BM_StoreOnlyBaseline)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_QuickLoad(benchmark::State& state)
{
    game().level->saveToSlot(WString());
    for (auto _ : state) {
        // Played on: the load rebuilds the game before it restores.
        game().application->set_pause(false);
        game().application->Tick();
        game().level->quickLoad();
    }
}
BENCHMARK(BM_QuickLoad)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_NewGameBaseline(benchmark::State& state)
{
    CStrategicLevel* level = game().level;
    for (auto _ : state) {
        level->newGame();
    }
}
BENCHMARK(BM_NewGameBaseline)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_MainBarAndHints(benchmark::State& state)
{
    CStrategicLevel* level = game().level;
    if (CDirectInput8* input = CDirectInput8::getInstance()) {
        input->mouse.CurPos = Vector3(512.0f, 400.0f, 250.0f);
    }
    for (auto _ : state) {
        level->UpdateMainBar();
        level->updateGameObjectsHints();
        level->getHintManager()->update();
    }
}
BENCHMARK(BM_MainBarAndHints)->Unit(benchmark::kMicrosecond);

void BM_DateTextBaseline(benchmark::State& state)
{
    CStrategicLevel* level = game().level;
    for (auto _ : state) {
        benchmark::DoNotOptimize(convertDateToWString(level->getDate(), true));
    }
}
BENCHMARK(BM_DateTextBaseline)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    const int result = bench_support::runWithRatios(argc, argv,
        {
            { "BM_QuickSave", "BM_StoreOnlyBaseline" },
            { "BM_QuickLoad", "BM_NewGameBaseline" },
            { "BM_MainBarAndHints", "BM_DateTextBaseline" },
        });
    g_game.reset();
    return result;
}
