// The hypertext panel's layout: a report of 1,000 words in 50 runs, 20 of
// them links, in a 400 x 300 pixel panel with a scroll bar.
//  - relayout: updateLayout on the filled panel, as after a resize or a
//    changed text (every word is split again from the pool, measured,
//    broken into lines and placed);
//  - refill: clear, the 50 runs added again and laid out, as the game's
//    formatter does for a new message;
//  - baseline: the same text laid out with word wrap by one text area, the
//    toolkit's text primitive, measured in the same run.
// Time per layout on a device of the null back end.
#include "gui_elements/hypertext/HyperTextGuiElement.h"
#include "gui_elements/text/TextAreaGuiElement.h"

#include "support/FontTestSupport.h"
#include "support/GuiTestSupport.h"

#include <benchmark/benchmark.h>

#include <string>

using namespace gui_elements;
using testing_support::GuiToolkitScope;

namespace {

constexpr int kRuns = 50;
constexpr int kWordsPerRun = 20;
constexpr int kLinks = 20;
constexpr uint32_t kInk = 0xFF261A0D;
constexpr uint32_t kLinkInk = 0xFF1F3F8F;

const char16_t* const kVocabulary[] = { u"the", u"guns", u"fell", u"silent", u"along", u"whole", u"front",
    u"at", u"eleven", u"trenches", u"fields", u"battalion", u"reserve", u"artillery", u"supplies", u"road" };

WString run(int index)
{
    WString text;
    for (int w = 0; w < kWordsPerRun; ++w) {
        text += kVocabulary[(index * 7 + w * 3) % 16];
        text += u' ';
    }
    return text;
}

struct Scene {
    Scene()
    {
        testing_support::addFont("Body", "Verdana", 10);
        const char* templates
            = "template container Panel(Thumb)\n{\nmetrics_mode pixels\nwidth 16\nheight 16\n}\n"
              "template container ScrollBar(Bar)\n{\nmetrics_mode pixels\nwidth 16\nheight 50\n"
              "scroll_bit Thumb\n}\n";
        GuiToolkitScope::overlays()->parseScript(
            templates, std::char_traits<char>::length(templates), "b.overlay");
        overlay = GuiToolkitScope::overlay("Bench");
        panel = static_cast<HyperTextGuiElement*>(GuiToolkitScope::elements()->createAndRegisterElement(
            "Text", "HyperTextPanel", ElementMap::Instances));
        panel->setMetricsMode(GMM_PIXELS);
        panel->setDimensions(400, 300);
        overlay->add2D(panel);
        panel->setScrollBarTemplate("Bar");
    }
    void fill()
    {
        for (int i = 0; i < kRuns; ++i) {
            const bool link = i < kLinks;
            panel->addText("", run(i), "Body", link ? "ref" + std::to_string(i) : std::string(),
                link ? kLinkInk : kInk, 0, "");
        }
    }

    testing_support::GlyphPagesScope pages;
    GuiToolkitScope gui { 1024, 768 };
    Overlay* overlay = nullptr;
    HyperTextGuiElement* panel = nullptr;
};

void BM_HyperTextRelayout(benchmark::State& state)
{
    Scene scene;
    scene.fill();
    scene.panel->updateLayout(true);
    for (auto _ : state) {
        scene.panel->updateLayout(true);
        benchmark::DoNotOptimize(scene.panel->contentHeight);
    }
    state.counters["words"] = static_cast<double>(scene.panel->getWidgets().size());
    state.counters["lines"] = static_cast<double>(scene.panel->getLines().size());
}
BENCHMARK(BM_HyperTextRelayout)->Unit(benchmark::kMicrosecond);

void BM_HyperTextRefill(benchmark::State& state)
{
    Scene scene;
    for (auto _ : state) {
        scene.panel->clear();
        scene.fill();
        scene.panel->updateLayout(true);
        benchmark::DoNotOptimize(scene.panel->contentHeight);
    }
}
BENCHMARK(BM_HyperTextRefill)->Unit(benchmark::kMicrosecond);

void BM_TextAreaBaseline(benchmark::State& state)
{
    Scene scene;
    auto* area = static_cast<TextAreaGuiElement*>(
        GuiToolkitScope::elements()->createAndRegisterElement("Plain", "TextArea", ElementMap::Instances));
    area->setMetricsMode(GMM_PIXELS);
    area->setDimensions(384, 300);
    area->setFontName("Body");
    area->setWordWrap(true);
    WString text;
    for (int i = 0; i < kRuns; ++i) {
        text += run(i);
    }
    for (auto _ : state) {
        float width = 0.0f;
        float height = 0.0f;
        area->layoutText(text, width, height);
        benchmark::DoNotOptimize(height);
    }
}
BENCHMARK(BM_TextAreaBaseline)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
