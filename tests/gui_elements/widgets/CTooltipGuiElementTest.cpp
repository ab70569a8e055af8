/*
 * Tests for the tooltip window that the overlay manager shows when the mouse rests over an element
 * with a tooltip. The fixture sets a manual clock and registers a ToolTip element with a TipText
 * text area. It installs that element, hidden, as the overlays' tooltip, and places a panel with
 * the text "Save". Tests move the mouse through the overlay manager, then rest: they advance the
 * clock and queue a frame. After that they check what getShown returns, along with the window's
 * caption, size, place and presence in the cursor overlay. OwnWindow stands for a listener that
 * supplies a window of its own and is told when it is released.
 */
#include "gui_elements/widgets/CTooltipGuiElement.h"

#include "gui_elements/fonts/Font.h"
#include "gui_elements/text/TextAreaGuiElement.h"
#include "gui_elements/text/TextLayout.h"
#include "gui_elements/widgets/ButtonGuiElement.h"

#include "support/FontTestSupport.h"
#include "support/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using gui_elements::CTooltipGuiElement;
using gui_elements::ElementMap;
using gui_elements::GuiElement;
using testing_support::GuiToolkitScope;
using testing_support::kGuiHeight;
using testing_support::kGuiWidth;

namespace {

// The default delay and a little: the seconds are tick counts times 0.001
// in floats, which do not subtract to exactly 3.
constexpr uint32_t kDelay = 3005;

const char* const kTooltipTemplates = R"(
template element TextArea(TipText)
{
    metrics_mode pixels
    font_name Mono
}
)";

// A window of the listener's own, told when it goes.
class OwnWindow : public gui_elements::ToolTipListener {
public:
    // The window handed out is whatever the test stored, and null falls back to the plain tooltip.
    GuiElement* createToolTip(GuiElement*) override { return window; }
    void releaseToolTip(GuiElement* element, GuiElement* released) override
    {
        // The counters let a test check that the window was released exactly once, for which
        // element, and which window came back.
        ++releases;
        releasedFor = element != nullptr ? element->getName() : std::string();
        lastReleased = released;
    }
    GuiElement* window = nullptr;
    int releases = 0;
    std::string releasedFor;
    GuiElement* lastReleased = nullptr;
};

class TooltipTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pages.ready());
        // The TipText template names Mono, so the font must exist before the script is parsed.
        ASSERT_NE(testing_support::addFont("Mono", "Courier New", 10), nullptr);
        GuiToolkitScope::overlays()->parseScript(
            kTooltipTemplates, std::char_traits<char>::length(kTooltipTemplates), "tt.overlay");
        // The cursor overlay is created before the tooltip is used; the tests expect a shown
        // window to be listed among its roots.
        GuiToolkitScope::overlays()->createCursorOverlay();
        // The clock starts at a fixed count so each rest moves it by an exact number of
        // milliseconds.
        clock.set(10000);
        tip = static_cast<CTooltipGuiElement*>(
            GuiToolkitScope::elements()->createAndRegisterElement("Tip", "ToolTip", ElementMap::Instances));
        // Pixel metrics are set before the text area, so sizes from text layout are read as
        // pixels.
        tip->setParameter("metrics_mode", "pixels");
        tip->setParameter("text_area", "TipText");
        ASSERT_NE(tip->getTextPart(), nullptr);
        EXPECT_EQ(tip->getTextPart()->getName(), "Tip//TextArea");
        // The tooltip starts hidden, and getShown stays null until a delay has passed over an
        // element.
        tip->hide();
        GuiToolkitScope::overlays()->setToolTip(tip, tip);
        // A panel over (100, 100) to (300, 200) pixels with a tooltip.
        panel = GuiToolkitScope::panel("P", 0.1f, 0.2f, 0.2f, 0.2f);
        panel->setToolTip(u"Save");
        overlay->add2D(panel);
        frame();
    }
    // The delay is checked when a frame is queued, so a movement alone never shows a tooltip.
    void frame() { GuiToolkitScope::overlays()->_queueOverlaysForRendering(kGuiWidth, kGuiHeight); }
    // A movement to (px, py) pixels.
    void moveTo(float px, float py)
    {
        gui_elements::MouseEvent e
            = testing_support::mouseEvent(gui_elements::ME_MOVED, px / kGuiWidth, py / kGuiHeight, -1);
        e.x2 = 1.0f;
        GuiToolkitScope::overlays()->processEvent(&e);
    }
    // Rests the mouse for the time and lets a frame pass.
    void rest(uint32_t ms)
    {
        clock.advance(ms);
        frame();
    }
    bool inCursorOverlay(const GuiElement* window) const
    {
        const auto& roots = GuiToolkitScope::overlays()->getCursorOverlay()->getRootElements();
        return std::find(roots.begin(), roots.end(), window) != roots.end();
    }
    gui_elements::TextAreaGuiElement* text() const
    {
        return static_cast<gui_elements::TextAreaGuiElement*>(tip->getTextPart());
    }

    testing_support::ManualGuiClock clock;
    testing_support::GlyphPagesScope pages;
    GuiToolkitScope gui { kGuiWidth, kGuiHeight };
    gui_elements::Overlay* overlay = GuiToolkitScope::overlay("O");
    CTooltipGuiElement* tip = nullptr;
    gui_elements::PanelGuiElement* panel = nullptr;
};

} // namespace

TEST_F(TooltipTest, NewTooltipsHaveTheirDefaults)
{
    EXPECT_EQ(tip->getTypeName(), "ToolTip");
    EXPECT_EQ(tip->getParamDictionaryName(), "CTooltipGuiElement");
    EXPECT_EQ(tip->getParameter("tooltip_delay"), "3");
    EXPECT_EQ(tip->getParameter("recalc_size"), "true");
    EXPECT_EQ(tip->getParameter("text_area"), "TipText");
    // "1" is read as true and "yes" as false.
    tip->setParameter("recalc_size", "1");
    EXPECT_TRUE(tip->getRecalcSize());
    tip->setParameter("recalc_size", "yes");
    EXPECT_FALSE(tip->getRecalcSize());
}

TEST_F(TooltipTest, AppearsAfterTheDelayAndGoesWithTheNextMovement)
{
    moveTo(150, 150);
    // 2990 milliseconds is short of the 3-second delay; 20 more makes 3010, past it.
    rest(2990);
    EXPECT_EQ(tip->getShown(), nullptr);
    rest(20);
    ASSERT_EQ(tip->getShown(), tip);
    EXPECT_TRUE(tip->isVisible());
    EXPECT_TRUE(inCursorOverlay(tip));
    EXPECT_EQ(tip->getCaption(), u"Save");
    // The window's top-left is placed 32 pixels right of and below the mouse at (150, 150), giving
    // 182.
    EXPECT_FLOAT_EQ(tip->getLeft(), 182.0f) << "32 pixels right of the mouse";
    EXPECT_FLOAT_EQ(tip->getTop(), 182.0f);
    // Still resting: built and placed again after every further delay, still shown.
    rest(kDelay);
    EXPECT_EQ(tip->getShown(), tip);
    EXPECT_TRUE(tip->isVisible());
    // Any further movement hides the tooltip and takes it out of the cursor overlay, even a
    // movement of one pixel.
    moveTo(151, 150);
    EXPECT_EQ(tip->getShown(), nullptr);
    EXPECT_FALSE(tip->isVisible());
    EXPECT_FALSE(inCursorOverlay(tip)) << "a hidden tooltip leaves the cursor overlay";
}

TEST_F(TooltipTest, TheHotkeyFollowsInParentheses)
{
    auto* button = static_cast<gui_elements::ButtonGuiElement*>(
        GuiToolkitScope::elements()->createAndRegisterElement("B", "Button", ElementMap::Instances));
    // At 0.5 and 0.1 of the viewport the button covers 500 to 600 by 250 to 300 pixels, so (550,
    // 270) lies over it.
    button->setPosition(0.5f, 0.5f);
    button->setDimensions(0.1f, 0.1f);
    button->setToolTip(u"Save");
    button->setHotkey("s|ctrl");
    ASSERT_EQ(button->getText(), u"Ctrl+S");
    overlay->add2D(button);
    frame();
    moveTo(550, 270);
    rest(kDelay);
    ASSERT_EQ(tip->getShown(), tip);
    // The hotkey's text is added to the tooltip in parentheses after it.
    EXPECT_EQ(tip->getCaption(), u"Save (Ctrl+S)");
}

TEST_F(TooltipTest, TheNearestAncestorWithATooltipSpeaksUnlessABarStopsIt)
{
    // The child covers the panel's top-left corner, so (120, 120) lies over both the child and the
    // panel.
    auto* child = GuiToolkitScope::panel("P/Child", 0.0f, 0.0f, 0.1f, 0.1f);
    panel->addChild(child);
    frame();
    const struct {
        const char16_t* childTip;
        bool shown;
    } cases[] = { { u"", true }, { u"|", false }, { u"Own", true } };
    for (const auto& c : cases) {
        child->setToolTip(c.childTip);
        moveTo(120, 120);
        rest(kDelay);
        // The length of the child's text identifies which case failed.
        EXPECT_EQ(tip->getShown() != nullptr, c.shown) << std::u16string(c.childTip).size();
        if (c.shown) {
            EXPECT_EQ(tip->getCaption(), std::u16string(c.childTip).empty() ? u"Save" : c.childTip);
        }
    }
}

TEST_F(TooltipTest, NothingShowsWhileAButtonIsHeld)
{
    moveTo(150, 150);
    // 0.15 and 0.3 of the viewport are (150, 150) pixels, the place the mouse rests.
    gui_elements::MouseEvent press = testing_support::mouseEvent(gui_elements::ME_PRESSED, 0.15f, 0.3f, 1);
    GuiToolkitScope::overlays()->processEvent(&press);
    EXPECT_TRUE(tip->isMouseDown());
    // While the button is down the delay passes with no tooltip; after the release a second delay
    // shows it.
    rest(kDelay);
    EXPECT_EQ(tip->getShown(), nullptr);
    gui_elements::MouseEvent release = testing_support::mouseEvent(gui_elements::ME_RELEASED, 0.15f, 0.3f, 1);
    GuiToolkitScope::overlays()->processEvent(&release);
    rest(kDelay);
    EXPECT_EQ(tip->getShown(), tip);
}

TEST_F(TooltipTest, OneLineIsCentredAndALongTextWrapsAtHalfTheViewport)
{
    moveTo(150, 150);
    rest(kDelay);
    EXPECT_EQ(text()->getTextAlignment(), gui_elements::TA_CENTER);
    EXPECT_EQ(text()->getTextVerticalAlignment(), gui_elements::TVA_MIDDLE);
    // The height of one centred line is kept to compare with the wrapped text below.
    const float oneLine = tip->getHeight();

    std::u16string longText;
    for (int i = 0; i < 40; ++i) {
        longText += u"word ";
    }
    panel->setToolTip(longText);
    moveTo(151, 150);
    rest(kDelay);
    ASSERT_EQ(tip->getShown(), tip);
    // A long text is wrapped to half the 1000-pixel viewport, 500, and the window is 4 pixels
    // wider than that.
    EXPECT_FLOAT_EQ(tip->getWidth(), kGuiWidth / 2 + 4.0f);
    // Taking oneLine - 4 as one line's text height, more than twice that means the text wrapped
    // onto several lines.
    EXPECT_GT(tip->getHeight(), 2 * (oneLine - 4.0f));
    EXPECT_EQ(text()->getTextAlignment(), gui_elements::TA_LEFT);
    EXPECT_TRUE(text()->getWordWrap());
}

// A framed tooltip: the text lies inside the frame with a margin, and the
// window grows by the frame too, so a long wrapped text shows whole.
TEST_F(TooltipTest, AFramedTooltipKeepsItsTextInsideTheFrameAndGrowsToIt)
{
    // The four border sizes are read by the checks below as left 3, right 3, top 2, bottom 2.
    tip->setParameter("border_size", "3 3 2 2");
    std::u16string longText;
    for (int i = 0; i < 40; ++i) {
        longText += u"word ";
    }
    panel->setToolTip(longText);
    moveTo(150, 150);
    rest(kDelay);
    ASSERT_EQ(tip->getShown(), tip);
    const float margin = CTooltipGuiElement::kTextMargin;
    // Width is 500 for the text, plus 3 + 3 for the borders, plus a margin on each side.
    EXPECT_FLOAT_EQ(tip->getWidth(), kGuiWidth / 2 + 6.0f + 2.0f * margin);
    const GuiElement* part = tip->getTextPart();
    EXPECT_FLOAT_EQ(part->getLeft(), 3.0f + margin);
    EXPECT_FLOAT_EQ(part->getTop(), 2.0f + margin);
    EXPECT_FLOAT_EQ(part->getWidth(), kGuiWidth / 2.0f) << "the width the text was wrapped to";
    // Height removes the top and bottom borders, 2 + 2 = 4, and the two margins.
    EXPECT_FLOAT_EQ(part->getHeight(), tip->getHeight() - 4.0f - 2.0f * margin);
    // Every wrapped line fits the text part.
    float w = kGuiWidth / 2.0f;
    float h = 0.0f;
    // layoutText sets h to the height of the text wrapped at 500 pixels; the half-pixel slack
    // covers float rounding.
    text()->layoutText(longText, w, h);
    EXPECT_GE(part->getHeight() + 0.5f, h);
    EXPECT_GT(h, 2.0f * text()->getCharHeight()) << "the text wraps";
}

TEST_F(TooltipTest, ATooltipNearTheEdgesStaysInsideTheViewport)
{
    // Moving the panel to 800, 400 keeps it under the mouse at (990, 495), near the bottom-right
    // corner.
    panel->setPosition(0.8f, 0.8f);
    frame();
    moveTo(990, 495);
    rest(kDelay);
    ASSERT_EQ(tip->getShown(), tip);
    // The window is pushed left and up until its right and bottom edges meet 1000 and 500.
    EXPECT_FLOAT_EQ(tip->getLeft() + tip->getWidth(), static_cast<float>(kGuiWidth));
    EXPECT_FLOAT_EQ(tip->getTop() + tip->getHeight(), static_cast<float>(kGuiHeight));

    // A window larger than the viewport is put at 0, never at a negative place.
    tip->setRecalcSize(false);
    tip->setDimensions(2000, 1000);
    moveTo(991, 495);
    rest(kDelay);
    EXPECT_FLOAT_EQ(tip->getLeft(), 0.0f);
    EXPECT_FLOAT_EQ(tip->getTop(), 0.0f);
}

TEST_F(TooltipTest, RightTypeAnchorsAtTheElementsRightEdge)
{
    panel->setToolTipType(gui_elements::TT_RIGHT);
    moveTo(150, 150);
    rest(kDelay);
    ASSERT_EQ(tip->getShown(), tip);
    // A right tooltip is anchored at the panel's right edge, 300, and its top, 100, each plus 32
    // pixels.
    EXPECT_FLOAT_EQ(tip->getLeft(), 332.0f) << "300 + 32";
    EXPECT_FLOAT_EQ(tip->getTop(), 132.0f) << "100 + 32";
}

TEST_F(TooltipTest, AListenersWindowIsHandedBackAndLeavesTheCursorOverlay)
{
    auto* own = GuiToolkitScope::panel("OwnWindow", 0.0f, 0.0f, 0.05f, 0.05f);
    OwnWindow listener;
    listener.window = own;
    panel->setToolTipListener(&listener);
    moveTo(150, 150);
    rest(kDelay);
    ASSERT_EQ(tip->getShown(), own);
    // The listener's window is shown as it is, made transparent to events, and placed in the
    // cursor overlay.
    EXPECT_TRUE(own->isEventTransparent());
    EXPECT_TRUE(inCursorOverlay(own));
    // A movement releases the window through the listener, naming the panel P, and takes it out of
    // the cursor overlay.
    moveTo(160, 150);
    EXPECT_EQ(listener.releases, 1);
    EXPECT_EQ(listener.releasedFor, "P");
    EXPECT_EQ(listener.lastReleased, own);
    EXPECT_FALSE(inCursorOverlay(own));

    // No window of its own: the plain tooltip with the element's text.
    listener.window = nullptr;
    // With no window from the listener, the next delay shows the plain tooltip with the panel's
    // text.
    rest(kDelay);
    EXPECT_EQ(tip->getShown(), tip);
    EXPECT_EQ(tip->getCaption(), u"Save");
    // The listener is a local, so the panel is cleared of it before the test ends and the listener
    // is destroyed.
    panel->setToolTipListener(nullptr);
}

TEST_F(TooltipTest, ATargetThatLeavesTheMouseResetsTheTooltip)
{
    moveTo(150, 150);
    rest(kDelay);
    ASSERT_EQ(tip->getShown(), tip);
    // prepare(true) refreshes the text for the same element in place.
    panel->setToolTip(u"Saved");
    // prepare(true) returns the same window, with the caption rebuilt from the panel's new text
    // and the target still P.
    EXPECT_EQ(tip->prepare(true), tip);
    EXPECT_EQ(tip->getCaption(), u"Saved");
    EXPECT_EQ(tip->getTargetName(), "P");
    // Hiding the panel puts it out from under the mouse, so the next frame clears the shown window
    // and the target name.
    panel->hide();
    rest(kDelay);
    EXPECT_EQ(tip->getShown(), nullptr);
    EXPECT_TRUE(tip->getTargetName().empty());
}
