/*
 * Checks the draggable panel types: they keep their base type name, add a boolean stay_on_screen
 * parameter, and move under press, drag and release sequences sent through the overlay dispatcher.
 * With stay_on_screen set, the panel is clamped inside the screen; a press on a child moves
 * nothing. makePanel registers one panel under the name "Fly" and places it by pixels or by
 * relative units. mouse() turns pixel positions into screen fractions, and drag() sends a press,
 * two drags and a release.
 */
#include "gui_elements/widgets/CFlyEngine.h"

#include "support/GuiTestSupport.h"

#include <gtest/gtest.h>

using gui_elements::ElementMap;
using gui_elements::GuiElement;
using testing_support::GuiToolkitScope;
using testing_support::kGuiHeight;
using testing_support::kGuiWidth;

namespace {

class FlyPanelTest : public ::testing::Test {
protected:
    // A panel of 200 x 100 pixels at (100, 100), or the same place in relative units.
    GuiElement* makePanel(const char* type, bool pixels, bool stayOnScreen)
    {
        // Each panel is registered as "Fly", so a loop must destroy it before it can make the next
        // one.
        GuiElement* p
            = GuiToolkitScope::elements()->createAndRegisterElement("Fly", type, ElementMap::Instances);
        if (pixels) {
            p->setParameter("metrics_mode", "pixels");
            p->setPosition(100, 100);
            p->setDimensions(200, 100);
        } else {
            // In relative units the panel covers the same place as the pixel one: 100 pixels from
            // the left and top, 200 x 100 in size.
            p->setPosition(0.1f, 0.2f);
            p->setDimensions(0.2f, 0.2f);
        }
        // Set on every panel, because a new panel reads "true" for this parameter.
        p->setParameter("stay_on_screen", stayOnScreen ? "true" : "false");
        overlay->add2D(p);
        p->_update();
        return p;
    }
    // Mouse events as input makes them, at pixel positions.
    void mouse(int32_t id, float px, float py)
    {
        // Events carry positions as fractions of the screen, so pixels are divided by its width
        // and height.
        gui_elements::MouseEvent e = testing_support::mouseEvent(id, px / kGuiWidth, py / kGuiHeight);
        if (id == gui_elements::ME_DRAGGED) {
            // Only drag events get this modifier bit; presses and releases go out without it.
            e.modifiers |= 0x10;
        }
        GuiToolkitScope::overlays()->processEvent(&e);
    }
    void drag(float fromX, float fromY, float toX, float toY)
    {
        mouse(gui_elements::ME_PRESSED, fromX, fromY);
        // The midpoint step makes the move arrive in two parts, so the final place depends on the
        // steps adding up.
        mouse(gui_elements::ME_DRAGGED, (fromX + toX) / 2, (fromY + toY) / 2);
        mouse(gui_elements::ME_DRAGGED, toX, toY);
        mouse(gui_elements::ME_RELEASED, toX, toY);
    }

    GuiToolkitScope gui { kGuiWidth, kGuiHeight };
    gui_elements::Overlay* overlay = GuiToolkitScope::overlay("O");
};

TEST_F(FlyPanelTest, KeepTheBaseTypeNameAndAddStayOnScreen)
{
    // Per factory: the type name it reports, which is the base's, and its own parameter
    // dictionary.
    const struct {
        const char* factory;
        const char* typeName;
        const char* dictionary;
    } cases[] = {
        { "FlyBorderPanel", "BorderPanel", "CClassFlyBorderPanel" },
        { "FlyPanel", "Panel", "CClassFlyPanel" },
    };
    for (const auto& c : cases) {
        GuiElement* p
            = GuiToolkitScope::elements()->createAndRegisterElement("P", c.factory, ElementMap::Instances);
        ASSERT_NE(p, nullptr) << c.factory;
        EXPECT_EQ(p->getTypeName(), c.typeName);
        EXPECT_EQ(p->getParamDictionaryName(), c.dictionary);
        // stay_on_screen defaults to true; "1" also reads back as "true".
        EXPECT_EQ(p->getParameter("stay_on_screen"), "true");
        p->setParameter("stay_on_screen", "1");
        EXPECT_EQ(p->getParameter("stay_on_screen"), "true");
        // "yes" is not a true spelling here and reads back as "false".
        p->setParameter("stay_on_screen", "yes");
        EXPECT_EQ(p->getParameter("stay_on_screen"), "false");
        const auto& definitions = p->getParamDictionary()->getParameters();
        // The new parameter comes last in the dictionary, after the base's, and is boolean.
        EXPECT_EQ(definitions.back().name, "stay_on_screen");
        EXPECT_EQ(definitions.back().type, PT_BOOL);
        EXPECT_NE(p->getParameter("left"), "") << "the base's parameters are there too";
        // Destroyed each round so the next factory can register the name "P" again.
        GuiToolkitScope::elements()->destroyElement("P", ElementMap::Instances);
    }
    GuiElement* border
        = GuiToolkitScope::elements()->createAndRegisterElement("B", "FlyBorderPanel", ElementMap::Instances);
    // The border panel keeps its base's border parameters as well.
    EXPECT_NE(border->getParameter("border_size"), "");
}

// Drags in pixels from a point on the panel; where its top-left corner ends up.
TEST_F(FlyPanelTest, DragSequencesMoveAndClampThePanel)
{
    // The press at (150, 150) is 50 pixels inside the panel's corner at (100, 100). A move to
    // (250, 200) shifts it by (100, 50) to (200, 150). Without stay, (-100, 2000) shifts it by
    // (-250, 1850) to (-150, 1950). With stay, the expected 800 and 400 are the screen width and
    // height less the panel's 200 x 100.
    const struct {
        const char* what;
        bool pixels;
        bool stay;
        float toX, toY; // the mouse goes from (150, 150) to here
        float left, top; // in pixels
    } cases[] = {
        { "plain move", true, true, 250, 200, 200, 150 },
        { "pixels, past the left and top, stay", true, true, -100, -100, 0, 0 },
        { "pixels, past the right and bottom, stay", true, true, 2000, 2000, 800, 400 },
        { "pixels, no stay: anywhere", true, false, -100, 2000, -150, 1950 },
        { "relative, plain move", false, true, 250, 200, 200, 150 },
        { "relative, past the right, no stay", false, false, 1500, 150, 800, 100 },
        { "relative, past the bottom, no stay", false, false, 150, 900, 100, 400 },
        { "relative, past the left, stay", false, true, -200, 150, 0, 100 },
        { "relative, past the left, no stay", false, false, -200, 150, -250, 100 },
    };
    for (const auto& c : cases) {
        GuiElement* p = makePanel("FlyBorderPanel", c.pixels, c.stay);
        drag(150, 150, c.toX, c.toY);
        // Relative results are scaled back to pixels; the 0.5 tolerance allows for float rounding.
        const float scaleX = c.pixels ? 1.0f : static_cast<float>(kGuiWidth);
        const float scaleY = c.pixels ? 1.0f : static_cast<float>(kGuiHeight);
        EXPECT_NEAR(p->getLeft() * scaleX, c.left, 0.5f) << c.what;
        EXPECT_NEAR(p->getTop() * scaleY, c.top, 0.5f) << c.what;
        GuiToolkitScope::elements()->destroyElement("Fly", ElementMap::Instances);
        // Pending destruction has to finish before the next round registers "Fly" again.
        GuiToolkitScope::elements()->destroyPendingElements();
    }
}

TEST_F(FlyPanelTest, DraggingStartsOnlyWithAPressAndEndsWithTheRelease)
{
    auto* p = static_cast<gui_elements::CFlyPanelGuiElement*>(makePanel("FlyPanel", true, true));
    // A release without a press only refreshes the panel.
    mouse(gui_elements::ME_RELEASED, 150, 150);
    // A release with no press before it leaves the panel out of drag mode.
    EXPECT_EQ(p->dragging, 0);
    mouse(gui_elements::ME_PRESSED, 150, 150);
    EXPECT_EQ(p->dragging, 1);
    // The press stores the pointer's position in pixels, which the next drag step measures from.
    EXPECT_FLOAT_EQ(p->lastX, 150.0f);
    EXPECT_FLOAT_EQ(p->lastY, 150.0f);
    mouse(gui_elements::ME_DRAGGED, 160, 170);
    // The drag to (160, 170) moves the pointer by (10, 20), so the corner goes from (100, 100) to
    // (110, 120).
    EXPECT_FLOAT_EQ(p->getPixelLeft(), 110.0f);
    EXPECT_FLOAT_EQ(p->getPixelTop(), 120.0f);
    mouse(gui_elements::ME_RELEASED, 160, 170);
    EXPECT_EQ(p->dragging, 0);
    // Sent straight to the panel, not through the dispatcher, to show that a drag after the
    // release has no effect.
    gui_elements::MouseEvent late = testing_support::mouseEvent(gui_elements::ME_DRAGGED, 0.5f, 0.5f);
    p->mouseDragged(&late);
    EXPECT_FLOAT_EQ(p->getPixelLeft(), 110.0f) << "a drag after the release moves nothing";
}

TEST_F(FlyPanelTest, APressOnAChildDoesNotMoveThePanel)
{
    GuiElement* p = makePanel("FlyPanel", true, true);
    // The child covers pixels 100 to 150 of the screen once it sits at (0, 0) inside the panel.
    gui_elements::PanelGuiElement* child = GuiToolkitScope::panel("Fly/Child");
    child->setParameter("metrics_mode", "pixels");
    child->setPosition(0, 0);
    child->setDimensions(50, 50);
    static_cast<gui_elements::GuiContainer*>(p)->addChild(child);
    p->_update();
    // The press at (120, 120) lands on the child, so the whole drag leaves the panel at (100,
    // 100).
    drag(120, 120, 320, 320);
    EXPECT_FLOAT_EQ(p->getPixelLeft(), 100.0f);
    EXPECT_FLOAT_EQ(p->getPixelTop(), 100.0f);
}

} // namespace
