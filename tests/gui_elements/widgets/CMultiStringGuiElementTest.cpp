/*
 * Tests for the multi-string element, a text area paired with a scroll bar, built from the
 * templates that SetUp parses. Each test makes an element through make, which attaches it to the
 * overlay and updates it, then sets a caption. It then scrolls either with the mouse wheel through
 * the text area's motion listener or with scroll events passed to scrollPerformed. Finally it
 * checks that the text area's first visible line and the bar's position stay in step. The glyph
 * pages and the Mono font must exist before the templates are parsed, because MsText names that
 * font.
 */
#include "gui_elements/widgets/CMultiStringGuiElement.h"

#include "gui_elements/fonts/Font.h"
#include "gui_elements/text/TextAreaGuiElement.h"
#include "gui_elements/widgets/ScrollBarGuiElement.h"

#include "support/FontTestSupport.h"
#include "support/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <string>

using gui_elements::CMultiStringGuiElement;
using gui_elements::ScrollBarGuiElement;
using gui_elements::ScrollEvent;
using testing_support::GuiToolkitScope;

namespace {

// A text 200 x 60 pixels with a bar 16 pixels wide; "Odd" has a plain
// panel for a bar, "Bare" a text area without a font.
const char* const kMultiStringTemplates = R"(
template container TextArea(MsText)
{
    metrics_mode pixels
    font_name Mono
    wordwrap true
}
template container TextArea(MsBareText)
{
    metrics_mode pixels
    height 20
}
template container Button(MsUp)
{
    metrics_mode pixels
    width 16
    height 16
}
template container Button(MsDown)
{
    metrics_mode pixels
    width 16
    height 16
}
template container Panel(MsBit)
{
    metrics_mode pixels
    width 16
    height 16
}
template container ScrollBar(MsBar)
{
    metrics_mode pixels
    width 16
    up_button MsUp
    down_button MsDown
    scroll_bit MsBit
}
template container Panel(MsPanel)
{
    metrics_mode pixels
    width 16
}
template container MultiString(Ms)
{
    metrics_mode pixels
    width 200
    height 60
    text_area MsText
    scroll_bar MsBar
}
template container MultiString(Odd)
{
    metrics_mode pixels
    width 200
    height 60
    text_area MsText
    scroll_bar MsPanel
}
template container MultiString(Bare)
{
    metrics_mode pixels
    width 100
    height 60
    text_area MsBareText
}
)";

// Twenty lines, one a line feed.
std::u16string twentyLines()
{
    std::u16string text;
    for (int i = 1; i <= 20; ++i) {
        text += (i > 1 ? u"\n" : u"") + std::u16string(u"line ") + platform::utf8ToWide(std::to_string(i));
    }
    return text;
}

class MultiStringTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The font is added to the glyph pages, so a failed setup stops the test here rather than
        // failing later on a text with no line height.
        ASSERT_TRUE(pages.ready());
        ASSERT_NE(testing_support::addFont("Mono", "Courier New", 10), nullptr);
        // The templates are parsed after the Mono font is added, since MsText refers to it by
        // name.
        GuiToolkitScope::overlays()->parseScript(
            kMultiStringTemplates, std::char_traits<char>::length(kMultiStringTemplates), "ms.overlay");
    }
    CMultiStringGuiElement* make(const std::string& templateName, const std::string& name)
    {
        // The cast relies on every template passed here being of type MultiString; a null result
        // is handed back for the test to assert on.
        auto* element = static_cast<CMultiStringGuiElement*>(
            GuiToolkitScope::elements()->createElementFromTemplate(templateName, "", name, false));
        if (element != nullptr) {
            // The element joins the overlay before _update, so the bar and text area are laid out
            // before any test reads their sizes.
            overlay->add2D(element);
            element->_update();
        }
        return element;
    }
    // One notch of the wheel down over the text.
    static void wheelDown(CMultiStringGuiElement* text)
    {
        gui_elements::MouseEvent e = testing_support::mouseEvent(gui_elements::ME_MOVED, 0.0f, 0.0f);
        // A z2 of -1 is the single downward notch the test expects to move the text by one line.
        e.z2 = -1.0f;
        e.source = text->getTextArea()->asPositionTarget();
        // An ASSERT in a void helper returns only from the helper; the calling test goes on to its
        // own checks.
        ASSERT_NE(text->getTextArea()->getMouseMotionListener(), nullptr);
        text->getTextArea()->getMouseMotionListener()->mouseMoved(&e);
    }
    static void scroll(CMultiStringGuiElement* text, uint32_t position, uint32_t range)
    {
        ScrollEvent e;
        // The scroll event carries a position out of a range; the tests pass 20 as the range, the
        // line count, so each position maps to that line.
        e.id = gui_elements::SE_SCROLLED;
        e.value = position;
        e.range = range;
        text->scrollPerformed(&e);
    }

    // Members are built in declaration order: the glyph pages, then the toolkit, then the overlay
    // that needs the toolkit.
    testing_support::GlyphPagesScope pages;
    GuiToolkitScope gui { 1000, 500 };
    gui_elements::Overlay* overlay = GuiToolkitScope::overlay("O");
};

TEST_F(MultiStringTest, TheBarShowsOnlyForATextLongerThanThePanel)
{
    CMultiStringGuiElement* text = make("Ms", "Story");
    ASSERT_NE(text, nullptr);
    ASSERT_NE(text->getTextArea(), nullptr);
    ASSERT_NE(text->getScrollBar(), nullptr);
    EXPECT_EQ(text->getTextArea()->getName(), "Story/textArea");
    EXPECT_EQ(text->getScrollBar()->getName(), "Story/scrollBar");

    // A caption that fits the panel hides the bar and leaves the text area the full 200 pixels.
    text->setCaption(u"A short order.");
    EXPECT_FALSE(text->getScrollBar()->testFlag(gui_elements::GEF_VISIBLE));
    EXPECT_FLOAT_EQ(text->getTextArea()->getWidth(), 200.0f);

    text->setCaption(twentyLines());
    EXPECT_EQ(text->getCaption(), twentyLines());
    auto* bar = static_cast<ScrollBarGuiElement*>(text->getScrollBar());
    EXPECT_TRUE(bar->testFlag(gui_elements::GEF_VISIBLE));
    // 200 minus the 16-pixel bar is 184, where the bar starts; one more pixel is taken off the
    // text, leaving 183.
    EXPECT_FLOAT_EQ(text->getTextArea()->getWidth(), 183.0f) << "the width less the bar and a pixel";
    EXPECT_FLOAT_EQ(bar->getLeft(), 184.0f);
    EXPECT_FLOAT_EQ(bar->getHeight(), 60.0f);
    const int32_t total = text->getTextArea()->getTotalLines();
    const int32_t range = text->getTextArea()->getScrollRange();
    EXPECT_EQ(total, 20);
    ASSERT_GT(range, 0);
    // The bar's range is the total line count, 20, and its page is the lines that fit: total minus
    // the text area's scroll range.
    EXPECT_EQ(bar->getRange(), 20u);
    EXPECT_EQ(bar->getPage(), static_cast<uint32_t>(total - range));
    EXPECT_EQ(bar->getPosition(), 0u);
    // The wheel over the text drives the bar, and the bar the text.
    wheelDown(text);
    // One wheel notch moves the text one line, and the bar's position follows to 1.
    EXPECT_EQ(text->getTextArea()->firstVisibleLine, 1);
    EXPECT_EQ(bar->getPosition(), 1u);
}

TEST_F(MultiStringTest, ArrowsScrollALineAndJumpsScrollByShare)
{
    CMultiStringGuiElement* text = make("Ms", "Story");
    ASSERT_NE(text, nullptr);
    text->setCaption(twentyLines());
    const int32_t range = text->getTextArea()->getScrollRange();
    // The jump to 10 below must lie within the scroll range for the line to reach 10.
    ASSERT_GE(range, 10);
    auto* bar = static_cast<ScrollBarGuiElement*>(text->getScrollBar());

    struct Step {
        uint32_t position;
        int32_t firstLine;
        const char* what;
    };
    const Step steps[] = {
        { 1, 1, "the down arrow: one line" },
        { 2, 2, "again" },
        { 1, 1, "the up arrow: one line back" },
        { 10, 10, "a jump to the middle: the same share of the lines" },
        { 19, 10, "a jump past the last page is ignored" },
        { 0, 0, "a jump back to the top" },
    };
    for (const Step& s : steps) {
        scroll(text, s.position, 20);
        EXPECT_EQ(text->getTextArea()->firstVisibleLine, s.firstLine) << s.what;
        EXPECT_EQ(text->getScrollPosition(), s.firstLine) << s.what;
        EXPECT_EQ(bar->getPosition(), static_cast<uint32_t>(s.firstLine)) << s.what;
    }

    // A new text starts at its first line.
    scroll(text, 5, 20);
    ASSERT_EQ(text->getTextArea()->firstVisibleLine, 5);
    // Setting a new caption resets the first visible line from 5 back to 0.
    text->setCaption(twentyLines() + u"\nline 21");
    EXPECT_EQ(text->getTextArea()->firstVisibleLine, 0);
    text->setFirstVisibleLine(range + 5);
    EXPECT_EQ(text->getTextArea()->firstVisibleLine, 0) << "past the scroll range";
}

TEST_F(MultiStringTest, ABarOfAnotherTypeIsLaidOutButNeverScrollsTheText)
{
    // In Odd the scroll_bar template is a plain Panel, so the element gets a child that is not a
    // ScrollBar.
    CMultiStringGuiElement* text = make("Odd", "OddStory");
    ASSERT_NE(text, nullptr);
    ASSERT_NE(text->getScrollBar(), nullptr);
    EXPECT_EQ(text->getScrollBar()->getTypeName(), "Panel");
    text->setCaption(twentyLines());
    EXPECT_TRUE(text->getScrollBar()->testFlag(gui_elements::GEF_VISIBLE));
    EXPECT_FLOAT_EQ(text->getScrollBar()->getLeft(), 184.0f);
    EXPECT_FLOAT_EQ(text->getTextArea()->getWidth(), 183.0f);
    wheelDown(text);
    EXPECT_EQ(text->getTextArea()->firstVisibleLine, 0);
}

TEST_F(MultiStringTest, AJumpOverAnEmptyRangeOrWithoutLineHeightIsIgnored)
{
    // No font: the lines have no height.
    CMultiStringGuiElement* text = make("Bare", "BareStory");
    ASSERT_NE(text, nullptr);
    ASSERT_NE(text->getTextArea(), nullptr);
    text->setCaption(u"a long text");
    EXPECT_EQ(text->getCaption(), u"a long text");
    scroll(text, 7, 0);
    EXPECT_EQ(text->getTextArea()->firstVisibleLine, 0);
    text->setFirstVisibleLine(5);
    EXPECT_EQ(text->getTextArea()->firstVisibleLine, 0);

    // With lines: a range of 0 is no share of them either.
    CMultiStringGuiElement* story = make("Ms", "Story");
    ASSERT_NE(story, nullptr);
    story->setCaption(twentyLines());
    scroll(story, 7, 0);
    EXPECT_EQ(story->getTextArea()->firstVisibleLine, 0);
}

TEST_F(MultiStringTest, WithoutChildrenTheTextIsTheCaption)
{
    // Made by type with no template, the element has neither a text area nor a bar, and it keeps
    // the caption itself.
    auto* text = static_cast<CMultiStringGuiElement*>(GuiToolkitScope::elements()->createAndRegisterElement(
        "Plain", "MultiString", gui_elements::ElementMap::Instances));
    ASSERT_NE(text, nullptr);
    text->setCaption(u"kept");
    EXPECT_EQ(text->getCaption(), u"kept");
    // With no text area there is nothing to move; the test only checks the caption afterwards.
    scroll(text, 3, 10);
    text->setFirstVisibleLine(2);
    // A text area made later shows it.
    text->setTextAreaTemplate("MsText");
    ASSERT_NE(text->getTextArea(), nullptr);
    EXPECT_EQ(text->getTextArea()->getCaption(), u"kept");
}

} // namespace
