/*
 * Checks TextAreaGuiElement: its parameters, how a caption becomes the lines, positions and
 * colours of its text render operation, and how that operation is queued after the element's
 * panel. The fixture loads a monospaced font named Mono and measures one character as cw by ch
 * pixels. Expected positions and sizes are therefore written in character cells. Setting the
 * caption lays the text out at once while a font and a non-zero viewport are present.
 */
#include "gui_elements/text/TextAreaGuiElement.h"

#include "foundation/log/Log.h"
#include "foundation/text/StringUtils.h"
#include "gui_elements/fonts/Font.h"

#include "support/FontTestSupport.h"
#include "support/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using gui_elements::ElementMap;
using gui_elements::TextAreaGuiElement;
using testing_support::GuiToolkitScope;

namespace {

// The viewport size given to the toolkit; relative areas are measured against it.
constexpr int kWidth = 1024;
constexpr int kHeight = 768;

// Copies the laid-out lines as narrow strings for comparison.
std::vector<std::string> narrowLines(const TextAreaGuiElement& area)
{
    std::vector<std::string> lines;
    for (const WString& line : area.textRenderOperation().lines) {
        lines.push_back(wideToString(line));
    }
    return lines;
}

class TextAreaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Glyph pages must be ready before a font can be added.
        ASSERT_TRUE(pages.ready());
        mono = testing_support::addFont("Mono", "Courier New", 10);
        ASSERT_NE(mono, nullptr);
        int32_t height = 0;
        // Measuring "M" gives the cell width and line height that the expected values below are
        // built from.
        ASSERT_TRUE(mono->measureText(u"M", cw, height));
        ch = height;
    }
    // A pixel-metrics text area at (left, top) of w x h pixels with the mono font.
    TextAreaGuiElement* area(const std::string& name, float left, float top, float w, float h)
    {
        auto* text = static_cast<TextAreaGuiElement*>(
            GuiToolkitScope::elements()->createAndRegisterElement(name, "TextArea", ElementMap::Instances));
        // Pixel metrics are set before position and size, so those values are read as pixels.
        text->setParameter("metrics_mode", "pixels");
        text->setPosition(left, top);
        text->setDimensions(w, h);
        // The font is set last. Setting it fits the char height to the font and can grow the area,
        // as the next test shows.
        text->setParameter("font_name", "Mono");
        return text;
    }

    // Declared before gui, so it is constructed before the toolkit and destroyed after it.
    testing_support::GlyphPagesScope pages;
    GuiToolkitScope gui { kWidth, kHeight };
    gui_elements::Font* mono = nullptr;
    int32_t cw = 0;
    int32_t ch = 0;
};

} // namespace

TEST_F(TextAreaTest, NewTextAreasHaveTheirDefaults)
{
    auto* text = static_cast<TextAreaGuiElement*>(
        GuiToolkitScope::elements()->createAndRegisterElement("T", "TextArea", ElementMap::Instances));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getTypeName(), "TextArea");
    EXPECT_EQ(text->getParamDictionaryName(), "TextAreaGuiElement");
    // Relative metrics by default: 0.02 of the viewport height.
    EXPECT_EQ(text->getParameter("char_height"), "0.02");
    EXPECT_EQ(text->getParameter("font_name"), "");
    EXPECT_EQ(text->getParameter("colour"), "1 1 1 1");
    EXPECT_EQ(text->getParameter("text_align"), "left");
    EXPECT_EQ(text->getParameter("text_valign"), "top");
    EXPECT_EQ(text->getParameter("wordwrap"), "false");
    // The shadow reads as its flag, colour and offset joined by '*'.
    EXPECT_EQ(text->getParameter("text_shadow"), "false*0 0 0 0.7*3 3 0");
    EXPECT_EQ(text->getParameter("paragraph_tab"), "0");
    // Switching to pixels takes the char height in pixels.
    text->setParameter("metrics_mode", "pixels");
    // 0.02 of the 768-pixel height is 15.36, read back as 15.
    EXPECT_EQ(text->getParameter("char_height"), "15");
}

TEST_F(TextAreaTest, AFontSetsTheCharHeightAndGrowsTheArea)
{
    TextAreaGuiElement* text = area("T", 10, 20, 200, 5);
    EXPECT_EQ(text->getParameter("font_name"), "Mono");
    EXPECT_EQ(text->getCharHeight(), static_cast<float>(ch));
    EXPECT_EQ(text->getSpaceWidth(), static_cast<float>(cw));
    // A height of 5 pixels is raised to one line of ch.
    EXPECT_EQ(text->getPixelHeight(), static_cast<float>(ch)) << "the area grows to one line";

    // An unknown font leaves the area without font: nothing is laid out.
    TextAreaGuiElement* none = area("U", 0, 0, 100, 100);
    none->setParameter("font_name", "NoSuchFont");
    none->setCaption(u"text");
    // An unknown font leaves no font set, and the caption then produces no lines.
    EXPECT_EQ(none->getFont(), nullptr);
    EXPECT_TRUE(none->textRenderOperation().lines.empty());
}

TEST_F(TextAreaTest, SettingTheCaptionLaysOutAtOnce)
{
    TextAreaGuiElement* text = area("T", 10, 20, 20 * cw, 5 * ch);
    text->setCaption(u"one two\nthree");
    // The newline splits the caption, and "one two" fits within 20 cells.
    EXPECT_EQ(narrowLines(*text), (std::vector<std::string> { "one two", "three" }));
    const auto& positions = text->textRenderOperation().positions;
    ASSERT_EQ(positions.size(), 2u);
    // Lines start at the area's pixel position, 10 and 20, and step down by ch.
    EXPECT_FLOAT_EQ(positions[0].first, 10.0f);
    EXPECT_FLOAT_EQ(positions[0].second, 20.0f);
    EXPECT_FLOAT_EQ(positions[1].second, 20.0f + ch);
    EXPECT_EQ(text->textRenderOperation().fontName, "Mono");
    EXPECT_EQ(text->getTotalLines(), 2);
    // The layout ran inside setCaption, so nothing is left dirty.
    EXPECT_FALSE(text->isTextDirty());
}

TEST_F(TextAreaTest, AlignmentWordsAndTheirReadForms)
{
    TextAreaGuiElement* text = area("T", 0, 0, 10 * cw, 4 * ch);
    text->setCaption(u"ab");
    // For two characters in ten cells, centred x is (10 - 2) / 2 = 4 cells and right-aligned x is
    // 10 - 2 = 8 cells; an unknown word falls back to left. For one line in four, middle y is (4 -
    // 1) / 2 = 1.5 lines and bottom y is 3. Horizontal "middle" reads back as "center", and
    // vertical "center" as "middle".
    const struct {
        const char* attribute;
        const char* value;
        const char* readBack;
        float x;
        float y;
    } cases[] = {
        { "text_align", "middle", "center", 4.0f * cw, 0.0f },
        { "text_align", "right", "right", 8.0f * cw, 0.0f },
        { "text_align", "bogus", "left", 0.0f, 0.0f },
        { "text_valign", "center", "middle", 0.0f, 1.5f * ch },
        { "text_valign", "bottom", "bottom", 0.0f, 3.0f * ch },
        { "text_valign", "top", "top", 0.0f, 0.0f },
    };
    for (const auto& c : cases) {
        // The value is read back in its normalised form.
        text->setParameter(c.attribute, c.value);
        EXPECT_EQ(text->getParameter(c.attribute), c.readBack) << c.value;
        // The alignment waits for the next layout unless one was pending.
        text->_update();
        ASSERT_EQ(text->textRenderOperation().positions.size(), 1u);
        EXPECT_FLOAT_EQ(text->textRenderOperation().positions[0].first, c.x) << c.attribute << " " << c.value;
        EXPECT_FLOAT_EQ(text->textRenderOperation().positions[0].second, c.y)
            << c.attribute << " " << c.value;
    }
}

TEST_F(TextAreaTest, ColoursAndShadow)
{
    TextAreaGuiElement* text = area("T", 0, 0, 10 * cw, 4 * ch);
    text->setCaption(u"ab");
    // colour sets both the top and the bottom colour.
    text->setParameter("colour", "1 0 0 1");
    EXPECT_EQ(text->getParameter("colour_top"), "1 0 0 1");
    EXPECT_EQ(text->getParameter("colour_bottom"), "1 0 0 1");
    ASSERT_EQ(text->textRenderOperation().colours.size(), 1u);
    // The laid-out line uses the top colour, red, so its green is 0.
    EXPECT_FLOAT_EQ(text->textRenderOperation().colours[0].g, 0.0f);
    // The bottom colour is kept for its attribute only.
    text->setParameter("colour_bottom", "0 1 0 1");
    // Changing only the bottom colour leaves the laid-out line red.
    EXPECT_FLOAT_EQ(text->textRenderOperation().colours[0].r, 1.0f);

    // A bare "true" turns the shadow on and keeps the default colour and offset.
    text->setParameter("text_shadow", "true");
    EXPECT_EQ(text->getParameter("text_shadow"), "true*0 0 0 0.7*3 3 0");
    // Laying the caption out again adds the shadow copy.
    text->setCaption(u"ab");
    const gui_elements::GuiRenderOp& op = text->textRenderOperation();
    ASSERT_EQ(op.lines.size(), 2u) << "every line twice, the shadow first";
    EXPECT_FLOAT_EQ(op.colours[0].a, 0.7f);
    // The shadow line sits at the 3, 3 offset with alpha 0.7, and the real line sits at 0.
    EXPECT_FLOAT_EQ(op.positions[0].first, 3.0f);
    EXPECT_FLOAT_EQ(op.positions[0].second, 3.0f);
    EXPECT_FLOAT_EQ(op.positions[1].first, 0.0f);

    // "1" reads back as true, and all three parts are replaced.
    text->setParameter("text_shadow", "1*0.5 0.5 0.5 1*1 2 0");
    EXPECT_EQ(text->getParameter("text_shadow"), "true*0.5 0.5 0.5 1*1 2 0");
    text->setParameter("text_shadow", "false");
    EXPECT_EQ(text->getParameter("text_shadow"), "false*0.5 0.5 0.5 1*1 2 0")
        << "missing parts keep their values";
}

TEST_F(TextAreaTest, SpaceWidthFollowsTheCharHeightAfterALayout)
{
    TextAreaGuiElement* text = area("T", 0, 0, 100, 100);
    // The given value is kept until a layout runs.
    text->setParameter("space_width", "3");
    EXPECT_EQ(text->getParameter("space_width"), "3");
    text->setCaption(u"x");
    // Laying out resets the space width to the char height.
    EXPECT_EQ(text->getParameter("space_width"), text->getParameter("char_height"));
}

TEST_F(TextAreaTest, WordWrapAndParagraphTab)
{
    // Six cells wide and ten lines high.
    TextAreaGuiElement* text = area("T", 0, 0, 6 * cw, 10 * ch);
    text->setCaption(u"aa bb cc");
    // Without wrapping, the line is cut after six characters, "aa bb ", and the rest is dropped.
    EXPECT_EQ(narrowLines(*text), std::vector<std::string> { "aa bb " }) << "cut at the edge without wrap";
    text->setParameter("wordwrap", "true");
    // Turning wrap on lays the text out again and moves "cc" to a second line.
    EXPECT_EQ(narrowLines(*text), (std::vector<std::string> { "aa bb ", "cc" })) << "laid out at once";

    text->setParameter("paragraph_tab", "2");
    EXPECT_EQ(text->getParameter("paragraph_tab"), "2");
    // Two spaces start the paragraph, so "  aa " fills the first line and "bb cc" the second.
    text->setCaption(u"aa bb cc");
    EXPECT_EQ(narrowLines(*text), (std::vector<std::string> { "  aa ", "bb cc" }));

    QCC::LogCapture log;
    text->setParameter("paragraph_tab", "100000000");
    // Values above 256 are cut to 256, with a warning.
    EXPECT_EQ(text->getParameter("paragraph_tab"), "256");
    EXPECT_TRUE(log.contains("paragraph tab of 100000000 characters is cut to 256", "WARNING"));
    text->setParameter("paragraph_tab", "-3");
    // Negative values become 0.
    EXPECT_EQ(text->getParameter("paragraph_tab"), "0");
}

TEST_F(TextAreaTest, TheCaretStaysInsideTheCaption)
{
    TextAreaGuiElement* text = area("T", 0, 0, 20 * cw, 2 * ch);
    text->caretShown = true;
    // A caret position past the end of the caption.
    text->caretPosition = 40;
    text->setCaption(u"abc");
    // The caret is pulled back to the caption length, 3, and drawn as "|" after the text.
    EXPECT_EQ(text->caretPosition, 3);
    EXPECT_EQ(narrowLines(*text), std::vector<std::string> { "abc|" });
}

TEST_F(TextAreaTest, VisibleLinesFollowTheHeightAndTheFirstLine)
{
    TextAreaGuiElement* text = area("T", 0, 0, 10 * cw, 3 * ch);
    // firstVisibleLine counts from 0, so 2 starts the view at "3".
    text->firstVisibleLine = 2;
    text->setCaption(u"1\n2\n3\n4\n5\n6\n7\n8\n9\n10");
    // Three lines fit in a height of 3 * ch.
    EXPECT_EQ(narrowLines(*text), (std::vector<std::string> { "3", "4", "5" }));
    // The scroll range is the total lines less the visible lines: 10 - 3 = 7.
    EXPECT_EQ(text->getScrollRange(), 7);
    EXPECT_EQ(text->getTotalLines(), 10);
}

TEST_F(TextAreaTest, SetTextAndColourMeasures)
{
    TextAreaGuiElement* text = area("T", 0, 0, 40 * cw, 4 * ch);
    float width = -1.0f;
    float height = -1.0f;
    // width and height receive the measured size of the text.
    text->setTextAndColour(u"abc\nde", Color(0.0f, 0.0f, 1.0f, 1.0f), width, height);
    // The widest line, "abc", is 3 cells, and two lines give 2 * ch.
    EXPECT_FLOAT_EQ(width, 3.0f * cw);
    EXPECT_FLOAT_EQ(height, 2.0f * ch);
    EXPECT_EQ(text->getParameter("colour"), "0 0 1 1");
    EXPECT_EQ(text->getCaption(), u"abc\nde");
}

TEST_F(TextAreaTest, TheTextIsQueuedAfterThePanel)
{
    gui_elements::Overlay* overlay = GuiToolkitScope::overlay("O");
    TextAreaGuiElement* text = area("T", 0, 0, 40 * cw, 4 * ch);
    GuiToolkitScope::materials()->create("Back");
    text->setMaterialName("Back");
    overlay->add2D(text);
    text->setCaption(u"queued");
    gui_elements::GuiRenderQueue queue;
    // With a material set, the panel's op is queued first and the text op after it.
    text->_updateRenderQueue(queue);
    ASSERT_EQ(queue.size(), 2u);
    EXPECT_TRUE(queue[0]->lines.empty());
    EXPECT_EQ(queue[1], &text->textRenderOperation());
    // The text op shares the element's z-order, so the stable sort by z-order keeps it after the
    // panel.
    EXPECT_EQ(queue[1]->zOrder, text->getZOrder());
    // A hidden text area queues neither op.
    text->hide();
    queue.clear();
    text->_updateRenderQueue(queue);
    EXPECT_TRUE(queue.empty());
}

TEST_F(TextAreaTest, RelativeAreasMeasureTheirFontInViewportUnits)
{
    auto* text = static_cast<TextAreaGuiElement*>(
        GuiToolkitScope::elements()->createAndRegisterElement("R", "TextArea", ElementMap::Instances));
    // Relative metrics, the default: left 0.5 and top 0.25 of the viewport.
    text->setPosition(0.5f, 0.25f);
    text->setDimensions(0.5f, 0.001f);
    text->setParameter("font_name", "Mono");
    // The char height is the font's pixel height over the 768-pixel viewport.
    EXPECT_FLOAT_EQ(text->getCharHeight(), static_cast<float>(ch) / kHeight);
    // The tiny height of 0.001 grows to one line.
    EXPECT_FLOAT_EQ(text->getRelativeHeight(), static_cast<float>(ch) / kHeight);
    text->setCaption(u"shown");
    EXPECT_EQ(narrowLines(*text), std::vector<std::string> { "shown" });
    ASSERT_EQ(text->textRenderOperation().positions.size(), 1u);
    // Text positions are in pixels: 0.5 * 1024 = 512 and 0.25 * 768 = 192.
    EXPECT_FLOAT_EQ(text->textRenderOperation().positions[0].first, 512.0f);
    EXPECT_FLOAT_EQ(text->textRenderOperation().positions[0].second, 192.0f);
}

TEST_F(TextAreaTest, NoViewportSuspendsLayouts)
{
    TextAreaGuiElement* text = area("T", 0, 0, 100, 100);
    // A viewport of zero size.
    GuiToolkitScope::overlays()->setViewportSize(0, 0);
    text->setCaption(u"waiting");
    // No lines are laid out, and the text is not marked dirty.
    EXPECT_TRUE(text->textRenderOperation().lines.empty());
    EXPECT_FALSE(text->isTextDirty());
    text->_update();
    GuiToolkitScope::overlays()->setViewportSize(kWidth, kHeight);
    // Once the viewport size is back, the next _update lays out the waiting caption.
    text->_update();
    EXPECT_EQ(narrowLines(*text), std::vector<std::string> { "waiting" });
}
