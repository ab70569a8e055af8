// GUI scripting: a method of a GUI element called from Lua ("get_width")
// against a plain bound global function doing the same work (the goal is at
// most 1.5 times), and a mouse event delivered by a hook to a Lua handler:
// time per event, and allocations per event beyond those of making the
// event's table (the goal is none).
#include "CountedAllocations.h"

#include "foundation/script/ScriptFunctions.h"
#include "foundation/script/ScriptManager.h"
#include "gamegui/GUIScriptManager.h"
#include "gamegui/script/GUIScriptClasses.h"
#include "gui_elements/elements/GuiElement.h"
#include "gui_elements/events/GuiEvent.h"
#include "gui_elements/manager/GuiManager.h"
#include "gui_elements/manager/GuiToolkit.h"
#include "gui_elements/overlays/OverlayManager.h"

#include "PairRatios.h"

#include <benchmark/benchmark.h>

#include <ctime>

namespace {

// The same read as the method, bound as a plain global function.
struct PlainWidth {
    gui_elements::GuiElement* element = nullptr;
    float width()
    {
        return element->getMetricsMode() == gui_elements::GMM_PIXELS ? element->getPixelWidth()
                                                                     : element->getRelativeWidth();
    }
};

struct Fixture {
    ScriptMgr::ScriptManager scripts;
    bool toolkit = gui_elements::startUp();
    GUIScriptManager manager;
    PlainWidth plain;
    ScriptMgr::ScriptFunctionSet functions;
    gui_elements::GuiElement* panel = nullptr;
    LuaPlus::LuaObject methodLoop;
    LuaPlus::LuaObject plainLoop;

    Fixture()
    {
        gui_elements::OverlayManager::getInstance()->setViewportSize(1024, 768);
        panel = gui_elements::GuiManager::getInstance()->createAndRegisterElement(
            "P", "Panel", gui_elements::ElementMap::Instances);
        panel->setDimensions(0.25f, 0.5f);
        plain.element = panel;
        functions.registerFunction("plain_width", &plain, &PlainWidth::width);
        scripts.doString("p = ge_get('P') "
                         "function method_loop(n) local e = p for i = 1, n do e:get_width() end end "
                         "function plain_loop(n) for i = 1, n do plain_width() end end "
                         "clicks = 0 P_on_click = function(e) clicks = clicks + 1 end enable_events('P')");
        methodLoop = scripts.getGlobal("method_loop");
        plainLoop = scripts.getGlobal("plain_loop");
    }
};

Fixture& fixture()
{
    return bench_support::sharedWorld<Fixture>();
}

constexpr int kCallsPerRun = 10000;

void BM_MethodGetWidth(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        f.methodLoop.call(0, kCallsPerRun);
    }
    state.SetItemsProcessed(state.iterations() * kCallsPerRun);
}
BENCHMARK(BM_MethodGetWidth);

void BM_PlainBoundFunction(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        f.plainLoop.call(0, kCallsPerRun);
    }
    state.SetItemsProcessed(state.iterations() * kCallsPerRun);
}
BENCHMARK(BM_PlainBoundFunction);

// Both in turns within one iteration, so a busy machine slows both alike;
// "ratio" is the method's processor time over the plain function's (the
// processor time: the machines are shared, and waiting is not work).
void BM_MethodOverPlain(benchmark::State& state)
{
    Fixture& f = fixture();
    std::clock_t methodTicks = 0;
    std::clock_t plainTicks = 0;
    for (auto _ : state) {
        const std::clock_t start = std::clock();
        f.plainLoop.call(0, kCallsPerRun);
        const std::clock_t middle = std::clock();
        f.methodLoop.call(0, kCallsPerRun);
        const std::clock_t end = std::clock();
        plainTicks += middle - start;
        methodTicks += end - middle;
    }
    state.counters["ratio"] = static_cast<double>(methodTicks) / static_cast<double>(plainTicks);
}
BENCHMARK(BM_MethodOverPlain)->Iterations(300);

gui_elements::MouseEvent clickEvent()
{
    gui_elements::MouseEvent event;
    event.id = gui_elements::ME_CLICKED;
    event.x = 0.1f;
    event.y = 0.1f;
    event.clickCount = 1;
    return event;
}

// A click through the hook to the Lua handler; "allocations" counts those
// beyond making the event's table (measured apart in the same run).
void BM_HookDelivery(benchmark::State& state)
{
    Fixture& f = fixture();
    // Warm: the collector's and the bookkeeping's buffers are grown once.
    for (int i = 0; i < 1000; ++i) {
        gui_elements::MouseEvent event = clickEvent();
        f.panel->fireMouseEvent(&event);
    }
    uint64_t tableAllocations = 0;
    for (int i = 0; i < 1000; ++i) {
        gui_elements::MouseEvent event = clickEvent();
        const uint64_t before = allocationCount();
        LuaPlus::LuaObject table = MouseEventScriptClass::getInstance()->createScriptObject(&event);
        tableAllocations += allocationCount() - before;
    }
    uint64_t deliveryAllocations = 0;
    uint64_t events = 0;
    for (auto _ : state) {
        gui_elements::MouseEvent event = clickEvent();
        const uint64_t before = allocationCount();
        f.panel->fireMouseEvent(&event);
        deliveryAllocations += allocationCount() - before;
        ++events;
    }
    state.SetItemsProcessed(static_cast<int64_t>(events));
    state.counters["table_allocs"] = static_cast<double>(tableAllocations) / 1000.0;
    state.counters["allocs"] = static_cast<double>(deliveryAllocations) / static_cast<double>(events);
    state.counters["beyond_table"]
        = static_cast<double>(deliveryAllocations) / static_cast<double>(events) - tableAllocations / 1000.0;
}
BENCHMARK(BM_HookDelivery);

} // namespace

int main(int argc, char** argv)
{
    return bench_support::runWithRatios(argc, argv, {});
}
