/*
 * Tests the hypertext panel. A flow of text runs, pictures, tabs and line breaks is laid out into
 * lines that fit the panel width, and a scroll bar built from templates is shown when the content
 * is too tall. The tests also cover centring, scrolling by whole lines, filling named widgets,
 * hover highlighting and click actions through listeners, XML loading, reuse of cleared widgets
 * from pools, and destruction. Each test starts from a 200 × 100 pixel panel and calls
 * updateLayout, then reads back lines, widgets and the scroll bar's range, page and position.
 */
#include "gui_elements/hypertext/HyperTextGuiElement.h"

#include "foundation/log/Log.h"
#include "gui_elements/widgets/ScrollBarGuiElement.h"

#include "support/FontTestSupport.h"
#include "support/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using gui_elements::ElementMap;
using gui_elements::HyperTextGuiElement;
using gui_elements::ht_elem::HTBaseWidget;
using gui_elements::ht_elem::HTTextWidget;
using testing_support::GuiToolkitScope;

namespace {

// Screen size given to the toolkit scope and to frame(); kInk is the opaque ARGB colour passed to
// every text run.
constexpr int kWidth = 1000;
constexpr int kHeight = 500;
constexpr uint32_t kInk = 0xFF204080;

// A 16-pixel wide scroll bar with square buttons.
const char* const kTemplates = R"(
template container Button(SbUp)
{
    metrics_mode pixels
    width 16
    height 16
}
template container Button(SbDown)
{
    metrics_mode pixels
    width 16
    height 16
}
template container Panel(SbBit)
{
    metrics_mode pixels
    width 16
    height 16
}
template container ScrollBar(Sb)
{
    metrics_mode pixels
    width 16
    height 50
    up_button SbUp
    down_button SbDown
    scroll_bit SbBit
}
)";

// One flow item of a table: a picture of that size, or a line break.
struct Item {
    // A negative width marks a line break; fill() tests only the sign, and kBreak uses -1.
    float width;
    float height;
};
constexpr Item kBreak { -1.0f, 0.0f };

class HyperTextTest : public ::testing::Test {
protected:
    // Each test needs the font "Mono", the material "Pic" and the scroll bar templates, all made
    // here before the panel. The panel is placed at 0, 0 in pixel metrics, so the widths and
    // heights the tests expect are in pixels.
    void SetUp() override
    {
        ASSERT_TRUE(pages.ready());
        ASSERT_NE(testing_support::addFont("Mono", "Courier New", 10), nullptr);
        GuiToolkitScope::overlays()->parseScript(
            kTemplates, std::char_traits<char>::length(kTemplates), "ht.overlay");
        GuiToolkitScope::materials()->create("Pic");
        ht = static_cast<HyperTextGuiElement*>(GuiToolkitScope::elements()->createAndRegisterElement(
            "HT", "HyperTextPanel", ElementMap::Instances));
        ht->setParameter("metrics_mode", "pixels");
        ht->setPosition(0, 0);
        ht->setDimensions(200, 100);
        overlay->add2D(ht);
    }
    // Naming the "Sb" template makes the panel build its scroll bar. Tests that never call this
    // lay out with no bar at all.
    void withBar()
    {
        ht->setParameter("scroll_bar", "Sb");
        ASSERT_NE(ht->getScrollBar(), nullptr);
    }
    void fill(const std::vector<Item>& items)
    {
        for (const Item& item : items) {
            if (item.width < 0.0f) {
                ht->addNewLine();
            } else {
                // Width and height are truncated to integers for addPicture.
                ht->addPicture(
                    "", "Pic", "", static_cast<int32_t>(item.width), static_cast<int32_t>(item.height));
            }
        }
    }
    std::vector<size_t> lineSizes() const
    {
        std::vector<size_t> sizes;
        for (const auto& line : ht->getLines()) {
            sizes.push_back(line.widgets.size());
        }
        return sizes;
    }
    std::vector<float> lineHeights() const
    {
        std::vector<float> heights;
        for (const auto& line : ht->getLines()) {
            heights.push_back(line.height);
        }
        return heights;
    }
    // Keeps only text widgets, found with dynamic_cast, so pictures and tabs do not appear in the
    // list.
    std::vector<std::u16string> words() const
    {
        std::vector<std::u16string> texts;
        for (const auto& widget : ht->getWidgets()) {
            if (const auto* text = dynamic_cast<const HTTextWidget*>(widget.get())) {
                texts.push_back(text->text);
            }
        }
        return texts;
    }
    // Queues the overlays at the screen size, as one frame would. The hover test calls it after
    // layout and before sending mouse events.
    void frame() { GuiToolkitScope::overlays()->_queueOverlaysForRendering(kWidth, kHeight); }
    // Aims at the element's centre, taken from its derived left and top plus half its relative
    // size. A move carries button -1 and a press or release carries button 1.
    void mouseAt(int32_t id, gui_elements::GuiElement* element)
    {
        const float x = element->_getDerivedLeft(false) + element->getRelativeWidth() * 0.5f;
        const float y = element->_getDerivedTop(false) + element->getRelativeHeight() * 0.5f;
        gui_elements::MouseEvent e
            = testing_support::mouseEvent(id, x, y, id == gui_elements::ME_MOVED ? -1 : 1);
        GuiToolkitScope::overlays()->processEvent(&e);
    }

    testing_support::GlyphPagesScope pages;
    GuiToolkitScope gui { kWidth, kHeight };
    // Declared after gui, so by the language's member order this initialiser runs once the toolkit
    // scope exists.
    gui_elements::Overlay* overlay = GuiToolkitScope::overlay("O");
    HyperTextGuiElement* ht = nullptr;
};

} // namespace

TEST_F(HyperTextTest, NewPanelsHaveTheirDefaults)
{
    EXPECT_EQ(ht->getTypeName(), "HyperTextPanel");
    EXPECT_EQ(ht->getParamDictionaryName(), "HyperTextGuiElement");
    EXPECT_EQ(ht->getParameter("h_centering_enabled"), "false");
    ht->setParameter("h_centering_enabled", "1");
    // "1" leaves horizontal centring off.
    EXPECT_FALSE(ht->hCenteringEnabled) << "only \"true\" switches it on";
    ht->setParameter("v_centering_enabled", "true");
    EXPECT_TRUE(ht->vCenteringEnabled);
    withBar();
    EXPECT_EQ(ht->getScrollBar()->getName(), "HT/ScrollBarHT");
    EXPECT_EQ(ht->getScrollBar()->getMetricsMode(), gui_elements::GMM_PIXELS);
    // The bar sits at the panel's right edge: 200 − 16 of bar width = 184. It takes the panel's
    // full height of 100.
    EXPECT_FLOAT_EQ(ht->getScrollBar()->getLeft(), 184.0f);
    EXPECT_FLOAT_EQ(ht->getScrollBar()->getHeight(), 100.0f);
    EXPECT_FALSE(ht->getScrollBar()->testFlag(gui_elements::GEF_VISIBLE));
}

TEST_F(HyperTextTest, AnEmptyPanelHasOneEmptyLine)
{
    withBar();
    ht->updateLayout(true);
    // An empty panel still has one line, 0 high. The hidden bar leaves the full 200 for the
    // layout, and range equals page at 100, so there is nothing to scroll.
    EXPECT_EQ(lineHeights(), std::vector<float>({ 0.0f }));
    EXPECT_FLOAT_EQ(ht->contentHeight, 0.0f);
    EXPECT_FLOAT_EQ(ht->layoutWidth, 200.0f);
    EXPECT_EQ(ht->getScrollBar()->getRange(), 100u);
    EXPECT_EQ(ht->getScrollBar()->getPosition(), 0u);
    EXPECT_EQ(ht->getScrollBar()->getPage(), 100u);
}

// A word ends after one space or no-break space, and that space stays with the word. In "a  b" the
// second space becomes a word of its own.
TEST_F(HyperTextTest, RunsAreCutIntoWordsThatKeepTheirSpace)
{
    const struct {
        const char16_t* text;
        std::vector<std::u16string> words;
    } cases[] = {
        { u"ab cd", { u"ab ", u"cd" } },
        { u"ab ", { u"ab " } },
        { u"abc", { u"abc" } },
        { u"a\u00A0b", { u"a\u00A0", u"b" } },
        { u"a  b", { u"a ", u" ", u"b" } },
    };
    for (const auto& c : cases) {
        ht->clear();
        ht->addText("Run", c.text, "Mono", "", kInk, 0, "");
        ht->updateLayout(true);
        EXPECT_EQ(words(), c.words) << std::u16string(c.text).size();
        ASSERT_FALSE(ht->getWidgets().empty());
        EXPECT_EQ(ht->getWidgets()[0]->name, std::string(c.words[0].begin(), c.words[0].end()))
            << "words are named by their text";
    }
    // Empty text makes no widget and returns nullptr.
    EXPECT_EQ(ht->addText("Empty", u"", "Mono", "", kInk, 0, ""), nullptr);
}

// An item fits only if it leaves room: 80 + 80 = 160 fits in 200, but adding another 80 gives 240,
// so the third wraps. 100 + 100 = 200 also breaks. The content height is the sum of the line
// heights plus twice the last line's height. For example, 20 + 20 + 2 × 20 = 80, and 0 + 30 + 12 +
// 2 × 12 = 66. The empty line between two breaks is 10 high, so that case gives 20 + 10 + 20 + 2 ×
// 20 = 90.
TEST_F(HyperTextTest, LinesBreakAtThePanelWidth)
{
    const struct {
        const char* what;
        std::vector<Item> items;
        std::vector<size_t> sizes;
        std::vector<float> heights;
        float content;
    } cases[] = {
        { "two fit, the third wraps", { { 80, 20 }, { 80, 20 }, { 80, 20 } }, { 2, 1 }, { 20, 20 }, 80 },
        { "exactly the width left breaks", { { 100, 20 }, { 100, 20 } }, { 1, 1 }, { 20, 20 }, 80 },
        { "a wide first item leaves an empty line", { { 250, 30 }, { 10, 12 } }, { 0, 1, 1 }, { 0, 30, 12 },
            66 },
        { "two breaks make a line of 10", { { 40, 20 }, kBreak, kBreak, { 40, 20 } }, { 1, 1, 2 },
            { 20, 10, 20 }, 90 },
        { "one line counts thrice", { { 40, 12 } }, { 1 }, { 12 }, 36 },
    };
    for (const auto& c : cases) {
        ht->clear();
        fill(c.items);
        ht->updateLayout(false);
        EXPECT_EQ(lineSizes(), c.sizes) << c.what;
        EXPECT_EQ(lineHeights(), c.heights) << c.what;
        EXPECT_FLOAT_EQ(ht->contentHeight, c.content) << c.what;
    }
}

TEST_F(HyperTextTest, TabsAndIndentsMoveThePen)
{
    // The flow is picture, tab, picture, newline, text, which makes five widgets, since the tab
    // and the newline are widgets too.
    ht->addPicture("", "Pic", "", 50, 20);
    ht->addTab(30.0f);
    ht->addPicture("", "Pic", "", 50, 20);
    ht->addNewLine();
    ht->addText("", u"x", "Mono", "", kInk, 25, "");
    ht->updateLayout(false);
    const auto& w = ht->getWidgets();
    ASSERT_EQ(w.size(), 5u);
    EXPECT_FLOAT_EQ(w[2]->element->getLeft(), 80.0f) << "50 + a gap of 30";
    EXPECT_FLOAT_EQ(w[4]->element->getLeft(), 25.0f) << "the indent at the start of a line";
    EXPECT_FLOAT_EQ(w[0]->element->getTop(), 0.0f);
    // Items sit on the bottom of their line.
    EXPECT_FLOAT_EQ(w[4]->element->getTop() + w[4]->height, 20.0f + std::max(10.0f, w[4]->height));
}

// Content is 20 + 2 × 20 = 60, so the block goes down by (100 − 60) / 2 = 20, and the 40-wide line
// moves right by (200 − 40) / 2 = 80. With the bar forced visible the width is 184, so the line
// moves by (184 − 40) / 2 = 72.
TEST_F(HyperTextTest, CentringShiftsLinesAndTheBlock)
{
    ht->vCenteringEnabled = true;
    ht->hCenteringEnabled = true;
    fill({ { 40, 20 } });
    ht->updateLayout(true);
    // No bar: content 60 in 100 is shifted down by 20; the line is centred in 200.
    const gui_elements::GuiElement* picture = ht->getWidgets()[0]->element;
    EXPECT_FLOAT_EQ(picture->getTop(), 20.0f);
    EXPECT_FLOAT_EQ(picture->getLeft(), 80.0f);

    withBar();
    ht->alwaysShowScrollBar = true;
    ht->updateLayout(true);
    EXPECT_TRUE(ht->getScrollBar()->isVisible());
    EXPECT_FLOAT_EQ(picture->getTop(), 0.0f) << "no vertical offset with the bar";
    EXPECT_FLOAT_EQ(picture->getLeft(), 72.0f) << "centred in the 184 left of the bar";
    EXPECT_FLOAT_EQ(ht->layoutWidth, 184.0f);
}

TEST_F(HyperTextTest, TallTextShowsTheBarAndScrollsByWholeLines)
{
    withBar();
    fill(std::vector<Item>(10, Item { 150, 20 }));
    ht->updateLayout(true);
    ASSERT_TRUE(ht->getScrollBar()->isVisible());
    ASSERT_EQ(lineSizes(), std::vector<size_t>(10, 1)) << "150 + 150 do not fit 184";
    EXPECT_FLOAT_EQ(ht->contentHeight, 240.0f);
    EXPECT_EQ(ht->getScrollBar()->getRange(), 114u) << "100 + 0.1 x 140";
    EXPECT_EQ(ht->getScrollBar()->getPage(), 100u);

    ht->getScrollBar()->ensureVisible(3);
    EXPECT_EQ(ht->getScrollBar()->getPosition(), 3u);
    const auto& lines = ht->getLines();
    EXPECT_FALSE(lines[0].widgets[0]->element->testFlag(gui_elements::GEF_VISIBLE))
        << "bottom 20 is above 30";
    for (size_t i = 1; i <= 4; ++i) {
        const gui_elements::GuiElement* e = lines[i].widgets[0]->element;
        EXPECT_TRUE(e->testFlag(gui_elements::GEF_VISIBLE)) << i;
        EXPECT_FLOAT_EQ(e->getTop(), 20.0f * static_cast<float>(i - 1)) << i;
    }
    EXPECT_FALSE(lines[5].widgets[0]->element->testFlag(gui_elements::GEF_VISIBLE))
        << "80 + 20 is not below 100";
}

TEST_F(HyperTextTest, ScrollToEndLeavesTheLastLinesInView)
{
    withBar();
    ht->scrollToEndOnLayout = true;
    fill(std::vector<Item>(10, Item { 150, 20 }));
    ht->updateLayout(true);
    // trunc(0.1 x (240 - 100)) = 14: lines whose bottom is below 140 are scrolled past.
    EXPECT_EQ(ht->getScrollBar()->getPosition(), 14u);
    const auto& lines = ht->getLines();
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_FALSE(lines[5].widgets[0]->element->testFlag(gui_elements::GEF_VISIBLE));
    EXPECT_TRUE(lines[9].widgets[0]->element->testFlag(gui_elements::GEF_VISIBLE));
    EXPECT_FLOAT_EQ(lines[9].widgets[0]->element->getTop(), 60.0f);
}

// setWidgetText fills the widgets named "Arg" one call at a time. Once both have text, findWidget
// no longer finds that name. Text given to a tab, or to a name no widget has, changes nothing.
TEST_F(HyperTextTest, NamedWidgetsAreFilledInTurn)
{
    ht->addText("Arg", u"?", "Mono", "", kInk, 0, "");
    ht->addText("Other", u"-", "Mono", "", kInk, 0, "");
    ht->addText("Arg", u"?", "Mono", "", kInk, 0, "");
    ht->addTab(5.0f)->name = "Gap";
    ht->setWidgetText("", "Arg", u"first", true);
    ht->setWidgetText("link", "Arg", u"second", true);
    ht->setWidgetText("", "Gap", u"ignored", true);
    ht->setWidgetText("", "Missing", u"ignored", true);
    EXPECT_EQ(words(), std::vector<std::u16string>({ u"first", u"-", u"second" }));
    EXPECT_EQ(ht->getWidgets()[2]->reference, "link");
    EXPECT_EQ(ht->findWidget("Arg"), nullptr);
    EXPECT_EQ(ht->findWidget("Gap"), ht->getWidgets()[3].get());
    const auto* first = static_cast<const HTTextWidget*>(ht->getWidgets()[0].get());
    // A filled widget is measured again, so "first" comes out wider than "-".
    EXPECT_GT(first->width, static_cast<const HTTextWidget*>(ht->getWidgets()[1].get())->width)
        << "the new text is measured";
}

// The runs split into "go ", "there", " ", "plain " and "again", which is five widgets. Moving
// onto a linked word turns every word with the reference "dest" to its inverted colour (one minus
// each of red and blue). The unlinked words keep the ink colour.
TEST_F(HyperTextTest, HoverHighlightsEveryWordOfTheReferenceAndAClickActs)
{
    testing_support::Journal journal;
    testing_support::RecordingListener listener("L", journal);
    ht->addMouseListener(&listener);
    ht->addActionListener(&listener);
    ht->addText("", u"go there", "Mono", "dest", kInk, 0, "");
    ht->addText("", u" plain ", "Mono", "", kInk, 0, "");
    ht->addText("", u"again", "Mono", "dest", kInk, 0, "");
    ht->updateLayout(true);
    frame();
    const auto& w = ht->getWidgets();
    ASSERT_EQ(w.size(), 5u);
    const Color ink = w[0]->element->getColour();

    mouseAt(gui_elements::ME_MOVED, w[0]->element);
    for (size_t i : { 0u, 1u, 4u }) {
        const Color c = w[i]->element->getColour();
        EXPECT_NEAR(c.r, 1.0f - ink.r, 1e-5f) << i;
        EXPECT_NEAR(c.b, 1.0f - ink.b, 1e-5f) << i;
    }
    EXPECT_NEAR(w[2]->element->getColour().r, ink.r, 1e-5f) << "no reference, no highlight";
    ASSERT_FALSE(journal.empty());
    EXPECT_EQ(journal.back(), "L:505");

    // A press and release over a linked word passes its reference to the action listener as the
    // command.
    mouseAt(gui_elements::ME_PRESSED, w[0]->element);
    mouseAt(gui_elements::ME_RELEASED, w[0]->element);
    EXPECT_EQ(listener.lastCommand, "dest");

    // Moving onto an unlinked word puts the ink colour back on every linked word.
    mouseAt(gui_elements::ME_MOVED, w[2]->element);
    EXPECT_NEAR(w[0]->element->getColour().r, ink.r, 1e-5f) << "restored on exit";
    EXPECT_NEAR(w[4]->element->getColour().r, ink.r, 1e-5f);
    ht->removeMouseListener(&listener);
    ht->removeActionListener(&listener);
}

// Layout goes ahead despite an unknown font, an unknown material, a negative width, a huge height
// and extreme tabs, as long as the content height stays finite. The last argument of addText is
// checked for "|" and for its count of numbers, and any fault is logged. frame() then queues the
// result for drawing.
TEST_F(HyperTextTest, BadInputIsLaidOutWithWhatIsSound)
{
    QCC::LogCapture log;
    withBar();
    ht->addText("", u"unknown font here", "NoSuchFont", "", kInk, 0, "");
    ht->addText("", u"no target", "Mono", "", kInk, 0, "1 0 0 1");
    ht->addText("", u"bad shadow", "Mono", "nowhere", kInk, 0, "1 0 0 1|2");
    ht->addPicture("", "NoSuchMaterial", "", 30, 30);
    ht->addPicture("", "Pic", "", -5, 1000000);
    ht->addTab(-20.0f);
    ht->addTab(1e30f);
    ht->updateLayout(true);
    EXPECT_TRUE(std::isfinite(ht->contentHeight));
    EXPECT_FALSE(ht->getLines().empty());
    EXPECT_TRUE(log.contains("has no \"|\""));
    EXPECT_TRUE(log.contains("four colour and three offset numbers"));
    frame();
}

TEST_F(HyperTextTest, AHundredThousandWordsAreLaidOut)
{
    withBar();
    std::u16string text;
    text.reserve(300000);
    for (int i = 0; i < 100000; ++i) {
        text += u"w ";
    }
    ht->addText("", text, "Mono", "", kInk, 0, "");
    ht->updateLayout(true);
    EXPECT_EQ(ht->getWidgets().size(), 100000u);
    EXPECT_GT(ht->getLines().size(), 1000u);
    EXPECT_GT(ht->getScrollBar()->getRange(), ht->getScrollBar()->getPage());
    ht->getScrollBar()->ensureVisible(ht->getScrollBar()->getRange() - 1);
    ht->clear();
    // Clearing puts the one run and each of the 100000 words into pool 0, which is 100001 in all.
    EXPECT_EQ(ht->getPoolSize(0), 100001u) << "the run and every word wait for reuse";
}

TEST_F(HyperTextTest, ClearedWidgetsAreReused)
{
    ht->addText("", u"one two", "Mono", "", kInk, 0, "");
    ht->addPicture("", "Pic", "", 10, 10);
    ht->updateLayout(true);
    // Widget 2 is the picture, after the words "one " and "two".
    const gui_elements::GuiElement* pictureElement = ht->getWidgets()[2]->element;
    const size_t children = ht->getChildCount();
    ht->clear();
    EXPECT_TRUE(ht->getWidgets().empty());
    // The one picture that was cleared is waiting in pool 1.
    EXPECT_EQ(ht->getPoolSize(1), 1u);
    ht->addText("", u"three four", "Mono", "", kInk, 0, "");
    HTBaseWidget* picture = ht->addPicture("", "Pic", "", 12, 12);
    // The new picture takes the element that was freed, and the same amount of text adds no
    // children.
    EXPECT_EQ(picture->element, pictureElement);
    ht->updateLayout(true);
    EXPECT_EQ(ht->getChildCount(), children) << "no new elements for the same amount of text";
}

// h="12.7" is truncated to 12. A text without col gets HTTextWidget::kWhite, and a picture without
// h gets height 0. Each missing attribute is logged, and the unknown element banner is logged and
// makes no widget. That leaves six widgets, the newline counted among them.
TEST_F(HyperTextTest, XmlFillsTheFlowAndMissingAttributesTakeDefaults)
{
    const std::string xml = R"(<hypertext>
  <text value="Verdun " font="Mono" col="FF800000" reference="verdun"/>
  <tab offset="12"/>
  <picture w="16" h="12.7" mat="Pic" reference="map"/>
  <newline/>
  <text value="no colour" font="Mono"/>
  <picture w="8"/>
  <banner/>
</hypertext>)";
    QCC::LogCapture log;
    ASSERT_TRUE(ht->loadXml(xml.data(), xml.size(), "sample.xml"));
    const auto& w = ht->getWidgets();
    ASSERT_EQ(w.size(), 6u);
    const auto* first = static_cast<const HTTextWidget*>(w[0].get());
    EXPECT_EQ(first->text, u"Verdun ");
    EXPECT_EQ(first->colour, 0xFF800000u);
    EXPECT_EQ(first->reference, "verdun");
    EXPECT_FALSE(first->listenerAttached) << "a loaded run attaches no listener";
    EXPECT_FLOAT_EQ(w[1]->width, 12.0f);
    EXPECT_FLOAT_EQ(w[2]->height, 12.0f);
    EXPECT_EQ(static_cast<const HTTextWidget*>(w[4].get())->colour, HTTextWidget::kWhite);
    EXPECT_FLOAT_EQ(w[5]->height, 0.0f);
    EXPECT_TRUE(log.contains("has no \"col\""));
    EXPECT_TRUE(log.contains("has no \"h\""));
    EXPECT_TRUE(log.contains("has no \"mat\""));
    EXPECT_TRUE(log.contains("unknown element \"banner\""));

    // Words with a reference get their listener only when layout runs, not when the XML is loaded.
    ht->updateLayout(true);
    EXPECT_TRUE(static_cast<const HTTextWidget*>(ht->getWidgets()[0].get())->listenerAttached)
        << "the words of a linked run listen";
}

// Each bad input makes loadXml return false, logs the source name, and leaves the panel with no
// widgets.
TEST_F(HyperTextTest, BrokenXmlIsRefused)
{
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        { "empty", "" },
        { "unclosed", "<hypertext><text value=\"a\">" },
        { "no xml", "\x01\x02 plain" },
    };
    for (const auto& c : cases) {
        QCC::LogCapture log;
        EXPECT_FALSE(ht->loadXml(c.text.data(), c.text.size(), "broken.xml")) << c.what;
        EXPECT_TRUE(log.contains("broken.xml")) << c.what;
        EXPECT_TRUE(ht->getWidgets().empty()) << c.what;
    }
}

TEST_F(HyperTextTest, DestroyingThePanelTakesTheWordsAlong)
{
    withBar();
    ht->addText("", u"one two", "Mono", "", kInk, 0, "");
    ht->updateLayout(true);
    const std::string word = ht->getWidgets()[0]->element->getName();
    ASSERT_NE(GuiToolkitScope::elements()->findElement(word), nullptr);
    // destroyElement only marks the panel. The words and the bar disappear from the lookup only
    // after destroyPendingElements runs.
    GuiToolkitScope::elements()->destroyElement("HT", ElementMap::Instances);
    GuiToolkitScope::elements()->destroyPendingElements();
    EXPECT_EQ(GuiToolkitScope::elements()->findElement(word), nullptr);
    EXPECT_EQ(GuiToolkitScope::elements()->findElement("HT/ScrollBarHT"), nullptr);
}
