// GUI text on the null back end:
//  - the layout of a 1,000-word text wrapped into a 300-pixel area (time
//    per relayout), by the line breaker alone and through a text area,
//    against one measurement of the same text in the same run (what the
//    layout cannot do with less: every glyph looked up once);
//  - a frame of 200 text areas of 50 characters each: updated, queued and
//    drawn, against drawing the same 200 lines straight (CPU time per
//    frame; draw calls of a frame as "dips");
//  - glyph rasterisation: the first batch of a font (its page made and 95
//    glyphs drawn), and one new glyph at a time into a font that has its page.
#include "gui_elements/fonts/Font.h"
#include "gui_elements/fonts/FontManager.h"
#include "gui_elements/manager/GuiManager.h"
#include "gui_elements/manager/GuiToolkit.h"
#include "gui_elements/overlays/Overlay.h"
#include "gui_elements/overlays/OverlayManager.h"
#include "gui_elements/render/GuiRenderer.h"
#include "gui_elements/text/TextAreaGuiElement.h"
#include "gui_elements/text/TextLayout.h"
#include "platform/d3d9/D3D9Backend.h"
#include "render/device/CD3DDevice.h"
#include "render/texture/CTexture.h"

#include "support/FontTestSupport.h"
#include "support/RenderTestSupport.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

struct Fonts {
    std::unique_ptr<gui_elements::Font> font(const std::string& name)
    {
        auto made = std::make_unique<gui_elements::Font>(name);
        made->setFaceName("Verdana");
        made->setSize(10);
        return made;
    }
    testing_support::GlyphPagesScope pages;
};

WString thousandWords()
{
    static const char16_t* const words[] = { u"the", u"army", u"advanced", u"toward", u"Verdun,", u"while",
        u"artillery", u"shelled", u"trenches", u"at", u"dawn." };
    WString text;
    for (int i = 0; i < 1000; ++i) {
        text += words[i % 11];
        text += (i % 97 == 96) ? u'\n' : u' ';
    }
    return text;
}

void BM_MeasureThousandWords(benchmark::State& state)
{
    Fonts fonts;
    auto font = fonts.font("Measure");
    const WString text = thousandWords();
    int32_t width = 0;
    int32_t height = 0;
    font->measureText(text, width, height);
    for (auto _ : state) {
        font->measureText(text, width, height);
        benchmark::DoNotOptimize(width);
    }
}
BENCHMARK(BM_MeasureThousandWords);

void BM_LayoutThousandWords(benchmark::State& state)
{
    Fonts fonts;
    auto font = fonts.font("Layout");
    const WString text = thousandWords();
    gui_elements::TextLayoutRequest request;
    request.font = font.get();
    request.viewportWidth = 1024.0f;
    request.areaWidth = 300.0f;
    request.areaHeight = 400.0f;
    request.wordWrap = true;
    request.visibleLines = 30;
    request.charHeight = 16.0f;
    std::vector<WString> lines;
    std::vector<std::pair<float, float>> positions;
    std::vector<Color> colours;
    int64_t total = 0;
    for (auto _ : state) {
        total = gui_elements::layoutTextLines(text, request, { lines, positions, colours }).totalLines;
        benchmark::DoNotOptimize(lines.data());
    }
    state.counters["lines"] = static_cast<double>(total);
}
BENCHMARK(BM_LayoutThousandWords);

// A font's first batch: its page is made, then 95 glyphs drawn (time per batch).
void BM_FirstGlyphsOfAFont(benchmark::State& state)
{
    Fonts fonts;
    WString printable;
    for (char16_t c = 0x20; c < 0x7F; ++c) {
        printable.push_back(c);
    }
    int serial = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto font = fonts.font("First" + std::to_string(serial++));
        state.ResumeTiming();
        font->prepareGlyphs(printable);
        state.PauseTiming();
        font.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FirstGlyphsOfAFont);

// One new glyph at a time into a font that has its page (time per glyph):
// Latin, Greek and Cyrillic letters, a fresh font when they run out.
void BM_OneNewGlyph(benchmark::State& state)
{
    Fonts fonts;
    WString letters;
    for (char16_t c = 0x21; c < 0x250; ++c) {
        letters.push_back(c);
    }
    for (char16_t c = 0x391; c < 0x4FA; ++c) {
        letters.push_back(c);
    }
    int serial = 0;
    size_t next = letters.size();
    std::unique_ptr<gui_elements::Font> font;
    for (auto _ : state) {
        if (next == letters.size()) {
            state.PauseTiming();
            font = fonts.font("Steady" + std::to_string(serial++));
            font->setTextureSize(2048);
            font->prepareGlyphs(u" ");
            next = 0;
            state.ResumeTiming();
        }
        font->prepareGlyphs(WString(1, letters[next++]));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_OneNewGlyph);

constexpr int kTextAreas = 200;

// The toolkit on a null device with one font, "Verdana10".
struct GuiText {
    GuiText()
    {
        gui_elements::startUp();
        gui_elements::OverlayManager::getInstance()->setViewportSize(1024, 768);
        testing_support::addFont("Verdana10", "Verdana", 10);
    }
    ~GuiText() { gui_elements::shutDown(); }
    gui_elements::TextAreaGuiElement* area(
        const std::string& name, float left, float top, float width, float height)
    {
        auto* text = static_cast<gui_elements::TextAreaGuiElement*>(
            gui_elements::GuiManager::getInstance()->createAndRegisterElement(
                name, "TextArea", gui_elements::ElementMap::Instances));
        text->setParameter("metrics_mode", "pixels");
        text->setPosition(left, top);
        text->setDimensions(width, height);
        text->setParameter("font_name", "Verdana10");
        return text;
    }
    testing_support::GlyphPagesScope pages;
};

void BM_TextAreaRelayoutThousandWords(benchmark::State& state)
{
    GuiText gui;
    gui_elements::TextAreaGuiElement* text = gui.area("Text", 10, 10, 300, 400);
    text->setWordWrap(true);
    const WString words = thousandWords();
    for (auto _ : state) {
        text->setCaption(words);
        benchmark::DoNotOptimize(text->textRenderOperation().lines.data());
    }
    state.counters["lines"] = static_cast<double>(text->getTotalLines());
}
BENCHMARK(BM_TextAreaRelayoutThousandWords);

WString fiftyCharacters(int i)
{
    WString line = u"Line " + platform::utf8ToWide(std::to_string(i)) + u": the battalion holds the ridge";
    line.resize(50, u'.');
    return line;
}

// What the text costs without the GUI: the 200 lines drawn straight.
void BM_DrawTwoHundredLinesStraight(benchmark::State& state)
{
    GuiText gui;
    IDirect3DDevice9* device = gui.pages.device();
    std::vector<WString> lines;
    for (int i = 0; i < kTextAreas; ++i) {
        lines.push_back(fiftyCharacters(i));
    }
    d3d9::DeviceControl* control = d3d9::control(device);
    int64_t draws = 0;
    for (auto _ : state) {
        control->resetCallCounts();
        for (int i = 0; i < kTextAreas; ++i) {
            testing_support::drawTextLine(device, "Verdana10", 10.0f, static_cast<float>(i * 3),
                lines[static_cast<size_t>(i)], 0xFFFFFFFFu);
        }
        draws = static_cast<int64_t>(control->callCount(d3d9::Call::DrawPrimitiveUP));
    }
    state.counters["dips"] = static_cast<double>(draws);
}
BENCHMARK(BM_DrawTwoHundredLinesStraight);

// A frame of 200 text areas in a shown overlay: update, queue and draw.
void BM_DrawTwoHundredTextAreas(benchmark::State& state)
{
    GuiText gui;
    IDirect3DDevice9* device = gui.pages.device();
    gui_elements::OverlayManager* overlays = gui_elements::OverlayManager::getInstance();
    gui_elements::Overlay* overlay = overlays->create("Texts");
    overlay->updateZOrderIndex();
    overlay->show();
    for (int i = 0; i < kTextAreas; ++i) {
        gui_elements::TextAreaGuiElement* text = gui.area("Text" + std::to_string(i),
            static_cast<float>(i % 2) * 500, static_cast<float>(i / 2) * 7, 500, 16);
        text->setCaption(fiftyCharacters(i));
        overlay->add2D(text);
    }
    gui_elements::GuiRenderer renderer;
    const gui_elements::GuiTextLineDrawer drawer
        = [device](const std::string& font, float x, float y, const WString& text, uint32_t argb) {
              testing_support::drawTextLine(device, font, x, y, text, argb);
          };
    d3d9::DeviceControl* control = d3d9::control(device);
    int64_t draws = 0;
    int64_t lines = 0;
    for (auto _ : state) {
        control->resetCallCounts();
        overlays->_queueOverlaysForRendering(1024, 768);
        lines = renderer.drawRenderQueue(device, overlays->getRenderQueue(), drawer).textLines;
        draws = static_cast<int64_t>(control->callCount(d3d9::Call::DrawPrimitiveUP));
    }
    state.counters["dips"] = static_cast<double>(draws);
    state.counters["lines"] = static_cast<double>(lines);
}
BENCHMARK(BM_DrawTwoHundredTextAreas);

} // namespace

BENCHMARK_MAIN();
