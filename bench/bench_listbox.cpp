// The list box over 100 and 10,000 items side by side in one run, ten rows
// of 20 pixels showing:
//  - scroll: one row down and back up, as the scroll bar's arrow does (the
//    rows are bound to other items and the bar's range is set again);
//  - select: a click on one visible row, then on the next, each firing the
//    action events, and the row pass that the next update runs for it.
// Both should cost the same at either size: the list keeps row elements
// only for the rows that show and remembers which items are bound and
// chosen instead of walking them. Time per step on the toolkit without a
// device.
#include "gui_elements/events/EventListener.h"
#include "gui_elements/events/GuiEvent.h"
#include "gui_elements/manager/GuiManager.h"
#include "gui_elements/overlays/Overlay.h"
#include "gui_elements/overlays/OverlayManager.h"
#include "gui_elements/widgets/CListBoxGuiElement.h"
#include "platform/CodePage.h"

#include "support/GuiTestSupport.h"

#include <benchmark/benchmark.h>

#include <string>

using namespace gui_elements;
using testing_support::GuiToolkitScope;

namespace {

const char* const kTemplates
    = "template container TextArea(Row)\n{\nmetrics_mode pixels\nwidth 200\nheight 20\n}\n"
      "template container Panel(Thumb)\n{\nmetrics_mode pixels\nwidth 16\nheight 16\n}\n"
      "template container ScrollBar(Bar)\n{\nmetrics_mode pixels\nwidth 16\n"
      "scroll_bit Thumb\n}\n"
      "template container ListBox(List)\n{\nmetrics_mode pixels\nitem_element Row\n"
      "scroll_bar Bar\n}\n";

class CountingListener final : public ActionListener {
public:
    // A null event is the refresh notice that ends a row pass.
    void actionPerformed(ActionEvent* event) override { (event != nullptr ? actions : passes) += 1; }
    int64_t actions = 0;
    int64_t passes = 0;
};

struct Scene {
    explicit Scene(int items)
    {
        GuiToolkitScope::overlays()->parseScript(
            kTemplates, std::char_traits<char>::length(kTemplates), "b.overlay");
        list = static_cast<CListBoxGuiElement*>(
            GuiToolkitScope::elements()->createElementFromTemplate("List", "", "Bench", false));
        list->setDimensions(216, 200);
        GuiToolkitScope::overlay("Bench")->add2D(list);
        for (int i = 0; i < items; ++i) {
            list->insertItem(u"Battalion " + platform::utf8ToWide(std::to_string(i)), -1, u"");
        }
        list->addActionListener(&listener);
        list->_update();
        // Half way down, where a walk over the items would cost the most.
        scrollTo(items / 2);
    }
    ~Scene() { list->removeActionListener(&listener); }
    void scrollTo(int top)
    {
        ScrollEvent e;
        e.id = SE_SCROLLED;
        e.value = static_cast<uint32_t>(top);
        e.page = static_cast<uint32_t>(list->getRows().size());
        e.range = static_cast<uint32_t>(list->getItemCount());
        list->scrollPerformed(&e);
    }

    GuiToolkitScope gui { 1024, 768 };
    CListBoxGuiElement* list = nullptr;
    CountingListener listener;
};

void BM_ListScrollOneRow(benchmark::State& state)
{
    Scene scene(static_cast<int>(state.range(0)));
    const int top = scene.list->getTopIndex();
    int step = 0;
    for (auto _ : state) {
        scene.scrollTo(top + (++step & 1));
        benchmark::DoNotOptimize(scene.list->getTopIndex());
    }
    state.counters["rows"] = static_cast<double>(scene.list->getRows().size());
}
BENCHMARK(BM_ListScrollOneRow)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_ListSelect(benchmark::State& state)
{
    Scene scene(static_cast<int>(state.range(0)));
    const int top = scene.list->getTopIndex();
    int step = 0;
    scene.listener.actions = 0;
    scene.listener.passes = 0;
    for (auto _ : state) {
        scene.list->selectByUser(top + 1 + (++step & 1), 0);
        scene.list->_update();
        benchmark::DoNotOptimize(scene.list->getSelectedIndex());
    }
    if (scene.listener.actions == 0 || scene.listener.passes == 0) {
        state.SkipWithError("no action event was fired or no row pass ran");
    }
    state.counters["rows"] = static_cast<double>(scene.list->getRows().size());
}
BENCHMARK(BM_ListSelect)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
