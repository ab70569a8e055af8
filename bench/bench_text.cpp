// GUI text on the null back end:
//  - the layout of a 1,000-word text wrapped into a 300-pixel area (time
//    per relayout), against one measurement of the same text in the same
//    run (what the layout cannot do with less: every glyph looked up once);
//  - glyph rasterisation: the first batch of a font (its page made and 95
//    glyphs drawn), and one new glyph at a time into a font that has its page.
#include "gui_elements/fonts/Font.h"
#include "gui_elements/text/TextLayout.h"
#include "render/device/CD3DDevice.h"
#include "render/texture/CTexture.h"

#include "support/RenderTestSupport.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

struct Fonts {
    Fonts()
        : device(1024, 768, D3DFMT_UNKNOWN)
    {
        renderDevice = device.device;
        textures = std::make_unique<CTextureContainer>();
    }
    ~Fonts()
    {
        textures.reset();
        renderDevice = nullptr;
    }
    std::unique_ptr<gui_elements::Font> font(const std::string& name)
    {
        auto made = std::make_unique<gui_elements::Font>(name);
        made->setFaceName("Verdana");
        made->setSize(10);
        return made;
    }
    testing_support::NullRenderDevice device;
    std::unique_ptr<CTextureContainer> textures;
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

} // namespace

BENCHMARK_MAIN();
