/*
 * Tests the scroll bar widget built from an overlay script. The script defines 16-pixel up and
 * down button templates, a thumb panel and a ScrollBar template "Sb" that names them. makeBar
 * instantiates "Sb" as "Bar", sizes it and adds it to overlay "O". It also registers a
 * RecordingScroll and calls _update. Mouse input goes through the overlay manager in screen
 * fractions, so it hits elements by their laid-out rectangles; a click is a press followed by a
 * release. A ManualGuiClock drives the held-button repeat. The tests cover part naming, thumb size
 * and position, button, drag, track and wheel scrolling, ensureVisible, enabling, and template
 * bars.
 */
#include "gui_elements/widgets/ScrollBarGuiElement.h"

#include "support/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using gui_elements::ElementMap;
using gui_elements::ScrollBarGuiElement;
using testing_support::GuiToolkitScope;
using testing_support::kGuiHeight;
using testing_support::kGuiWidth;

namespace {

// Square 16-pixel buttons and a thumb template; a vertical bar of 16 x 122
// pixels has a 90-pixel track between its buttons.
const char* const kScrollBarTemplates = R"(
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
    up_button SbUp
    down_button SbDown
    scroll_bit SbBit
}
)";

// Keeps every value in arrival order, so repeated steps and re-sent positions can be counted. Only
// the latest page and range are kept.
class RecordingScroll : public gui_elements::ScrollListener {
public:
    void scrollPerformed(gui_elements::ScrollEvent* event) override
    {
        values.push_back(event->value);
        lastPage = event->page;
        lastRange = event->range;
    }
    std::vector<uint32_t> values;
    uint32_t lastPage = 0;
    uint32_t lastRange = 0;
};

class ScrollBarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The script's length is passed explicitly, and "sb.overlay" is the name it is parsed
        // under.
        GuiToolkitScope::overlays()->parseScript(
            kScrollBarTemplates, std::char_traits<char>::length(kScrollBarTemplates), "sb.overlay");
        // If the script fails to register "Sb", every test stops here instead of failing later in
        // makeBar.
        ASSERT_NE(GuiToolkitScope::elements()->findElement(ElementMap::Templates, "Sb"), nullptr);
    }
    ScrollBarGuiElement* makeBar(float width, float height)
    {
        auto* b = static_cast<ScrollBarGuiElement*>(
            GuiToolkitScope::elements()->createElementFromTemplate("Sb", "", "Bar", false));
        b->setPosition(0, 0);
        b->setDimensions(width, height);
        overlay->add2D(b);
        b->addScrollListener(&scroll);
        b->_update();
        return b;
    }
    // Pixel positions are divided by the screen size to give the fractions the event carries.
    // Moves get -1 as the final argument and every other kind gets 1. z2 carries the wheel turn.
    void mouse(int32_t id, float px, float py, float wheel = 0.0f)
    {
        gui_elements::MouseEvent e = testing_support::mouseEvent(
            id, px / kGuiWidth, py / kGuiHeight, id == gui_elements::ME_MOVED ? -1 : 1);
        e.z2 = wheel;
        GuiToolkitScope::overlays()->processEvent(&e);
    }
    void click(float px, float py)
    {
        mouse(gui_elements::ME_PRESSED, px, py);
        mouse(gui_elements::ME_RELEASED, px, py);
    }

    // The repeat test sets this clock to control the times that _update sees.
    testing_support::ManualGuiClock clock;
    GuiToolkitScope gui { kGuiWidth, kGuiHeight };
    gui_elements::Overlay* overlay = GuiToolkitScope::overlay("O");
    RecordingScroll scroll;
};

} // namespace

// Each part's name is the bar's name plus "/UpButton", "/DownButton" or "/ScrollBit", and the
// thumb is not cloneable. scroll_bit_size defaults to -1, and setting it sets both the x and the y
// size.
TEST_F(ScrollBarTest, PartsAreMadeFromTheTemplatesAndNamedAfterTheBar)
{
    ScrollBarGuiElement* b = makeBar(16, 122);
    EXPECT_EQ(b->getTypeName(), "ScrollBar");
    EXPECT_EQ(b->getParamDictionaryName(), "ScrollBarGuiElement");
    ASSERT_NE(b->getUpButton(), nullptr);
    ASSERT_NE(b->getDownButton(), nullptr);
    ASSERT_NE(b->getScrollBit(), nullptr);
    EXPECT_EQ(b->getUpButton()->getName(), "Bar/UpButton");
    EXPECT_EQ(b->getDownButton()->getName(), "Bar/DownButton");
    EXPECT_EQ(b->getScrollBit()->getName(), "Bar/ScrollBit");
    EXPECT_FALSE(b->getScrollBit()->isCloneable());
    EXPECT_EQ(b->getParameter("up_button"), "SbUp");
    EXPECT_EQ(b->getParameter("scroll_bit_size"), "-1");
    b->setParameter("scroll_bit_size", "20");
    EXPECT_EQ(b->getParameter("scroll_bit_size_x"), "20");
    EXPECT_EQ(b->getParameter("scroll_bit_size_y"), "20");
}

// The 122-pixel bar minus two 16-pixel buttons leaves a 90-pixel track. The thumb starts just
// below the up button, at 16. The click at (8, 114) falls inside the down button, which spans 106
// to 122. It moves one position and reports the page of 10 and the range of 100.
TEST_F(ScrollBarTest, ProportionalThumbAndADownClickMoveByOnePosition)
{
    ScrollBarGuiElement* b = makeBar(16, 122);
    b->setRange(100, 0, 10);
    EXPECT_FLOAT_EQ(b->getScrollBit()->getHeight(), 9.0f) << "90 x 10 / 100, below the limit";
    EXPECT_FLOAT_EQ(b->getScrollBit()->getTop(), 16.0f);
    click(8, 114);
    ASSERT_EQ(scroll.values, std::vector<uint32_t>({ 1 }));
    EXPECT_EQ(scroll.lastPage, 10u);
    EXPECT_EQ(scroll.lastRange, 100u);
    EXPECT_EQ(b->getPosition(), 1u);
    // 16.9 pixels, kept as a whole pixel.
    EXPECT_FLOAT_EQ(b->getScrollBit()->getTop(), 17.0f);
}

// y = 8 hits the up button and y = 114 hits the down button. At either end, and when the range (5)
// is smaller than the page (10), a click neither moves the bar nor sends an event. From 89, down
// reaches the last position, 90, and sends one event.
TEST_F(ScrollBarTest, ButtonsStopAtTheEndsOfTheList)
{
    const struct {
        uint32_t range, position, page;
        float buttonY;
        uint32_t expected;
        size_t events;
    } cases[] = {
        { 100, 0, 10, 8, 0, 0 }, // up at 0
        { 100, 90, 10, 114, 90, 0 }, // down at range - page
        { 100, 89, 10, 114, 90, 1 }, { 100, 5, 10, 8, 4, 1 },
        { 5, 0, 10, 114, 0, 0 }, // a range below the page has nothing to scroll
    };
    // A single bar is reused for every case; setRange resets it and the recorded values are
    // cleared first.
    ScrollBarGuiElement* b = makeBar(16, 122);
    for (const auto& c : cases) {
        scroll.values.clear();
        b->setRange(c.range, c.position, c.page);
        click(8, c.buttonY);
        EXPECT_EQ(b->getPosition(), c.expected) << c.range << " " << c.position << " " << c.buttonY;
        EXPECT_EQ(scroll.values.size(), c.events);
    }
}

// A step comes only when more than 100 ms have passed since the press or the last step. 1100 and
// 1201 are exactly 100 ms after them and give nothing; 1101 and 1202 give the two steps. 1302 is
// again exactly 100 ms after 1202, so it adds nothing. The move before the press puts the pointer
// over the down button.
TEST_F(ScrollBarTest, AHeldButtonRepeatsEveryHundredMilliseconds)
{
    ScrollBarGuiElement* b = makeBar(16, 122);
    b->setRange(100, 0, 10);
    clock.set(1000);
    b->_update();
    mouse(gui_elements::ME_MOVED, 8, 114);
    mouse(gui_elements::ME_PRESSED, 8, 114);
    for (uint32_t t : { 1050u, 1100u, 1101u, 1150u, 1201u, 1202u, 1302u }) {
        clock.set(t);
        b->_update();
    }
    EXPECT_EQ(scroll.values, std::vector<uint32_t>({ 1, 2 })) << "steps at 1101 and 1202 only";
    mouse(gui_elements::ME_RELEASED, 8, 114);
    EXPECT_EQ(scroll.values, std::vector<uint32_t>({ 1, 2, 3 })) << "the click's own step";
}

// The press at y = 20 lands on the thumb, which spans 16 to 25. After the 40-pixel drag the thumb
// is redrawn from the new position: 16 + 44 x 81 / 90 = 55.6, shown as 56. Dragging far below the
// bar clamps the value to 90 and the thumb's top to 97.
TEST_F(ScrollBarTest, DraggingTheThumbPastTheEndStopsAtTheLastPosition)
{
    ScrollBarGuiElement* b = makeBar(16, 122);
    b->setRange(100, 0, 10);
    b->_update();
    mouse(gui_elements::ME_MOVED, 8, 20);
    mouse(gui_elements::ME_PRESSED, 8, 20);
    EXPECT_TRUE(b->isDragging());
    mouse(gui_elements::ME_DRAGGED, 8, 60);
    ASSERT_FALSE(scroll.values.empty());
    // Track from 16 to 122 - 16 - 9 = 97: 40 pixels down is 40 x 90 / 81 positions.
    EXPECT_EQ(scroll.values.back(), 44u);
    EXPECT_FLOAT_EQ(b->getScrollBit()->getTop(), 56.0f);
    mouse(gui_elements::ME_DRAGGED, 8, 400);
    EXPECT_EQ(scroll.values.back(), 90u);
    EXPECT_FLOAT_EQ(b->getScrollBit()->getTop(), 97.0f);
    mouse(gui_elements::ME_RELEASED, 8, 400);
    EXPECT_FALSE(b->isDragging());
}

TEST_F(ScrollBarTest, AClickOnTheTrackJumpsTwiceTheThumbToward)
{
    ScrollBarGuiElement* b = makeBar(16, 122);
    // On this instance, giving the bar a material is what creates the track element, named after
    // the bar with "_scrollline_0".
    b->setMaterialName("Any");
    ASSERT_NE(b->getTrack(), nullptr);
    EXPECT_EQ(b->getTrack()->getName(), "Bar_scrollline_0");
    b->setRange(100, 0, 10);
    b->_update();
    click(8, 80);
    ASSERT_FALSE(scroll.values.empty());
    // From 16 by 2 x 9 to 34: 18 x 90 / 81 positions.
    EXPECT_EQ(scroll.values.back(), 20u);
}

// A wheel turn of +1 sends position - 1 and -1 sends position + 1, clamped at 0 and at 90 (range
// minus page). The bar's own position never changes. The listener is detached before it goes out
// of scope.
TEST_F(ScrollBarTest, TheWheelSendsTheNeighbouringPositionWithoutMovingTheBar)
{
    ScrollBarGuiElement* b = makeBar(16, 122);
    gui_elements::CScrollBarMotionListener wheel;
    wheel.attachTo(b);
    const struct {
        uint32_t position;
        float turn;
        uint32_t expected;
    } cases[] = { { 0, 1.0f, 0 }, { 5, 1.0f, 4 }, { 5, -1.0f, 6 }, { 90, -1.0f, 90 } };
    for (const auto& c : cases) {
        b->setRange(100, c.position, 10);
        scroll.values.clear();
        mouse(gui_elements::ME_WHEEL, 8, 60, c.turn);
        ASSERT_EQ(scroll.values.size(), 1u);
        EXPECT_EQ(scroll.values[0], c.expected);
        EXPECT_EQ(b->getPosition(), c.position);
    }
    wheel.attachTo(nullptr);
}

// Each case destroys the old "Bar" and flushes pending destruction so the name can be reused.
// Range 0 gives the whole 90-pixel track. A fixed 20-pixel thumb runs from 16 to 200 - 16 - 20 =
// 164. A single proportional position fills 200 - 32 = 168. A page of 8 over a range of 4 gives 90
// x 8 / 4 = 180. isHorizontal picks which edge and length are checked.
TEST_F(ScrollBarTest, ThumbPlacementByRangeAndSize)
{
    const struct {
        float width, height, sizeX, sizeY;
        uint32_t range, position, page;
        float left, top, length;
    } cases[] = {
        { 16, 122, -1, -1, 0, 0, 1, 0, 16, 90 }, // range 0: the whole track
        { 200, 16, 20, 20, 10, 0, 1, 16, 0, 20 }, // fixed 20: from the button...
        { 200, 16, 20, 20, 10, 9, 1, 164, 0, 20 }, // ...to W - button - 20
        { 200, 16, 20, 20, 1, 0, 1, 16, 0, 20 }, // one position: at the start
        { 200, 16, -1, -1, 1, 0, 1, 16, 0, 168 },
        { 16, 122, -1, -1, 4, 0, 8, 0, 16, 180 }, // page above range: the thumb is longer than the track
    };
    for (const auto& c : cases) {
        GuiToolkitScope::elements()->destroyElement("Bar", ElementMap::Instances);
        GuiToolkitScope::elements()->destroyPendingElements();
        ScrollBarGuiElement* b = makeBar(c.width, c.height);
        b->setScrollBitSizeX(c.sizeX);
        b->setScrollBitSizeY(c.sizeY);
        b->setRange(c.range, c.position, c.page);
        const gui_elements::GuiElement* bit = b->getScrollBit();
        if (b->isHorizontal()) {
            EXPECT_FLOAT_EQ(bit->getLeft(), c.left) << c.range << " " << c.position;
            EXPECT_FLOAT_EQ(bit->getWidth(), c.length) << c.range << " " << c.position;
        } else {
            EXPECT_FLOAT_EQ(bit->getTop(), c.top) << c.range;
            EXPECT_FLOAT_EQ(bit->getHeight(), c.length) << c.range;
        }
    }
}

// The proportional thumb would be 90 x 50 / 100 = 45, and the static limit cuts it to 30. Because
// the limit applies to all bars, it is reset to -1 afterwards, which gives 45 again.
TEST_F(ScrollBarTest, TheMaximumThumbLengthLimitsProportionalVerticalThumbs)
{
    ScrollBarGuiElement::setMaxThumbLength(30);
    ScrollBarGuiElement* b = makeBar(16, 122);
    b->setRange(100, 50, 50);
    EXPECT_FLOAT_EQ(b->getScrollBit()->getHeight(), 30.0f);
    // 16 + 90 x 0.5 x 60 / 45
    EXPECT_FLOAT_EQ(b->getScrollBit()->getTop(), 76.0f);
    ScrollBarGuiElement::setMaxThumbLength(-1);
    b->setRange(100, 50, 50);
    EXPECT_FLOAT_EQ(b->getScrollBit()->getHeight(), 45.0f);
}

// A proportional thumb puts the index at the top, so 50 and then 3 become the position. With a
// fixed thumb the index comes in at the bottom of the page of 10: 40 gives 30. 35 is already
// within 30 to 39, so the position stays at 30, but an event is still sent.
TEST_F(ScrollBarTest, EnsureVisibleScrollsJustFarEnough)
{
    ScrollBarGuiElement* b = makeBar(16, 122);
    b->setRange(100, 10, 10);
    b->ensureVisible(50);
    EXPECT_EQ(b->getPosition(), 50u) << "proportional: the index goes to the top";
    b->ensureVisible(3);
    EXPECT_EQ(b->getPosition(), 3u);
    b->setScrollBitSize(20);
    b->ensureVisible(40);
    EXPECT_EQ(b->getPosition(), 30u) << "fixed: the index comes in at the bottom";
    b->ensureVisible(35);
    EXPECT_EQ(b->getPosition(), 30u);
    EXPECT_EQ(scroll.values, std::vector<uint32_t>({ 50, 3, 30, 30 }));
}

// Disabling disables the buttons and clears the thumb's visible flag; enabling restores both.
TEST_F(ScrollBarTest, DisablingHidesTheThumbAndDisablesTheButtons)
{
    ScrollBarGuiElement* b = makeBar(16, 122);
    b->setEnabled(false);
    EXPECT_FALSE(b->isEnabled());
    EXPECT_FALSE(b->getUpButton()->isEnabled());
    EXPECT_FALSE(b->getScrollBit()->testFlag(gui_elements::GEF_VISIBLE));
    b->setEnabled(true);
    EXPECT_TRUE(b->getDownButton()->isEnabled());
    EXPECT_TRUE(b->getScrollBit()->testFlag(gui_elements::GEF_VISIBLE));
}

// The bar held in the template map has no buttons or thumb, gets no track from a material, and
// keeps reporting itself as enabled.
TEST_F(ScrollBarTest, ATemplateBarHasNoPartsAndIgnoresEnabling)
{
    auto* t = static_cast<ScrollBarGuiElement*>(
        GuiToolkitScope::elements()->findElement(ElementMap::Templates, "Sb"));
    EXPECT_EQ(t->getUpButton(), nullptr);
    EXPECT_EQ(t->getScrollBit(), nullptr);
    t->setMaterialName("Any");
    EXPECT_EQ(t->getTrack(), nullptr);
    t->setEnabled(false);
    EXPECT_TRUE(t->isEnabled());
}

TEST_F(ScrollBarTest, DestroyingTheBarTakesItsPartsAlong)
{
    ScrollBarGuiElement* b = makeBar(16, 122);
    b->setMaterialName("Any");
    GuiToolkitScope::elements()->destroyElement("Bar", ElementMap::Instances);
    // Pending destruction is flushed before the lookups, so the parts are checked after the bar is
    // really gone.
    GuiToolkitScope::elements()->destroyPendingElements();
    for (const char* part : { "Bar/UpButton", "Bar/DownButton", "Bar/ScrollBit" }) {
        EXPECT_EQ(GuiToolkitScope::elements()->findElement(part), nullptr) << part;
    }
}
