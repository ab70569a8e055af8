/*
 * Drives ButtonGuiElement through events and parameters and checks the material it shows, the
 * actions it fires and the child elements it manages. Mouse and key events go through the overlay
 * manager rather than straight to the button, so hit testing, overlay visibility and modality take
 * part in every result. The fixture creates all state and light materials up front; makeButton
 * builds a 200 × 50 pixel button at (100, 100) on overlay "O" and registers a RecordingListener
 * whose journal actions() counts. Covered are defaults, the up, highlighted, down and disabled
 * looks, firing rules, the light frame, press offsets of children, the all-in-one strip, the
 * caption child and colours, hotkeys, modal overlays and destruction.
 */
#include "gui_elements/widgets/ButtonGuiElement.h"

#include "gui_elements/events/EventDispatcher.h"

#include "support/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using gui_elements::ButtonGuiElement;
using gui_elements::ElementMap;
using gui_elements::GuiRenderQueue;
using testing_support::GuiToolkitScope;
using testing_support::Journal;
using testing_support::kGuiHeight;
using testing_support::kGuiWidth;
using testing_support::RecordingListener;

namespace {

// The button covers (100, 100) to (300, 150) pixels: in relative units
// 0.1 to 0.3 across and 0.2 to 0.3 down.
constexpr float kInsideX = 0.2f;
constexpr float kInsideY = 0.25f;
// 0.6 of the viewport's width and height is (600, 300) pixels, well outside the button.
constexpr float kOutsideX = 0.6f;
constexpr float kOutsideY = 0.6f;
constexpr int32_t kKeyB = 48;

class ButtonTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* name : { "Up", "Down", "Hilite", "Disabled", "Strip", "LightUp", "LightDown",
                 "LightHilite", "LightDisabled" }) {
            GuiToolkitScope::materials()->create(name);
        }
    }
    // With allMaterials false only the up material is set, for the fallback tests; the closing
    // _update makes the up material show at once.
    ButtonGuiElement* makeButton(const std::string& name, bool allMaterials = true)
    {
        auto* b = static_cast<ButtonGuiElement*>(
            GuiToolkitScope::elements()->createAndRegisterElement(name, "Button", ElementMap::Instances));
        b->setParameter("metrics_mode", "pixels");
        b->setPosition(100, 100);
        b->setDimensions(200, 50);
        if (allMaterials) {
            b->setParameter("button_down_material", "Down");
            b->setParameter("button_hilite_up_material", "Hilite");
            b->setParameter("button_disabled_material", "Disabled");
        }
        b->setParameter("button_up_material", "Up");
        overlay->add2D(b);
        // The listener is added before any event, so every action the button fires reaches the
        // journal.
        b->addActionListener(&listener);
        b->_update();
        return b;
    }
    // clicks is the click count carried by the event; the double-click test passes 2 for the
    // second press.
    void mouse(int32_t id, float x, float y, int32_t clicks = 1)
    {
        gui_elements::MouseEvent e = testing_support::mouseEvent(id, x, y, clicks);
        GuiToolkitScope::overlays()->processEvent(&e);
    }
    void click(float x, float y)
    {
        mouse(gui_elements::ME_PRESSED, x, y);
        mouse(gui_elements::ME_RELEASED, x, y);
    }
    // Only release events are sent; the consumed flag tells whether some element took the key.
    bool key(int32_t code, uint32_t modifiers)
    {
        gui_elements::KeyEvent e = testing_support::keyEvent(gui_elements::KE_RELEASED, code);
        e.modifiers = modifiers;
        GuiToolkitScope::overlays()->processEvent(&e);
        return e.consumed;
    }
    // Counts the journal entries exactly equal to "L:1001", the form the button's actions take in
    // these tests; any other entry is ignored.
    size_t actions() const
    {
        size_t count = 0;
        for (const std::string& entry : journal) {
            count += entry == "L:1001" ? 1 : 0;
        }
        return count;
    }

    GuiToolkitScope gui { kGuiWidth, kGuiHeight };
    gui_elements::Overlay* overlay = GuiToolkitScope::overlay("O");
    Journal journal;
    RecordingListener listener { "L", journal };
};

} // namespace

// Built without the down, highlight and disabled materials, so these are the values a new button
// reports with only makeButton's settings applied.
TEST_F(ButtonTest, NewButtonsHaveTheirDefaults)
{
    ButtonGuiElement* b = makeButton("B", false);
    EXPECT_EQ(b->getTypeName(), "Button");
    EXPECT_EQ(b->getParamDictionaryName(), "ButtonGuiElement");
    EXPECT_FALSE(b->getChildrenProcessEvents());
    EXPECT_EQ(b->getSound("press"), "DefButtonClick");
    EXPECT_EQ(b->getSound("enter"), "DefButtonEnter");
    EXPECT_EQ(b->getParameter("auto_change"), "true");
    EXPECT_EQ(b->getParameter("allinone"), "false");
    EXPECT_EQ(b->getParameter("button_light_size"), "5");
    EXPECT_EQ(b->getParameter("caption_colour"), "1 1 1 1");
    EXPECT_EQ(b->getParameter("cancel_ok"), "");
    EXPECT_EQ(b->getParameter("anykey"), "false");
    EXPECT_EQ(b->getMaterialName(), "Up") << "the up material shows at once";
}

// Each row sends one event, then checks look and action count: moving in highlights, pressing
// shows down, the release fires exactly once and goes back to highlighted since the pointer is
// still over the button, and leaving shows up. The action's command is the button's name.
TEST_F(ButtonTest, ClickSequenceShowsEachStateAndFiresOnce)
{
    ButtonGuiElement* b = makeButton("B");
    const struct {
        int32_t id;
        float x, y;
        const char* material;
        size_t actions;
    } steps[] = {
        { gui_elements::ME_MOVED, kInsideX, kInsideY, "Hilite", 0 },
        { gui_elements::ME_PRESSED, kInsideX, kInsideY, "Down", 0 },
        { gui_elements::ME_RELEASED, kInsideX, kInsideY, "Hilite", 1 },
        { gui_elements::ME_MOVED, kOutsideX, kOutsideY, "Up", 1 },
    };
    for (const auto& s : steps) {
        mouse(s.id, s.x, s.y);
        EXPECT_EQ(b->getMaterialName(), s.material) << "after event " << s.id;
        EXPECT_EQ(actions(), s.actions) << "after event " << s.id;
    }
    EXPECT_EQ(listener.lastCommand, "B");
}

// Leaving while pressed cancels the press at once, so the release outside fires nothing and leaves
// pressed at 0.
TEST_F(ButtonTest, DraggingOffBeforeTheReleaseFiresNothing)
{
    ButtonGuiElement* b = makeButton("B");
    mouse(gui_elements::ME_MOVED, kInsideX, kInsideY);
    mouse(gui_elements::ME_PRESSED, kInsideX, kInsideY);
    EXPECT_TRUE(b->isDown());
    mouse(gui_elements::ME_DRAGGED, kOutsideX, kOutsideY);
    EXPECT_FALSE(b->isDown());
    EXPECT_EQ(b->getMaterialName(), "Up") << "up again as soon as the mouse leaves";
    mouse(gui_elements::ME_RELEASED, kOutsideX, kOutsideY);
    EXPECT_EQ(actions(), 0u);
    EXPECT_EQ(b->getPressed(), 0);
}

// The first click fires on its release; the second press, with a click count of 2, fires at once
// and its release fires again, three actions in all.
TEST_F(ButtonTest, ADoubleClickFiresAtThePressAndAgainAtTheClick)
{
    makeButton("B");
    mouse(gui_elements::ME_MOVED, kInsideX, kInsideY);
    click(kInsideX, kInsideY);
    EXPECT_EQ(actions(), 1u);
    mouse(gui_elements::ME_PRESSED, kInsideX, kInsideY, 2);
    EXPECT_EQ(actions(), 2u);
    mouse(gui_elements::ME_RELEASED, kInsideX, kInsideY);
    EXPECT_EQ(actions(), 3u);
}

// With auto_change off the click still fires but the look stays up; after setPressed(1) and
// updateState the button shows down and pointer movement no longer changes it.
TEST_F(ButtonTest, WithoutAutoChangeTheProgramOwnsThePressedLook)
{
    ButtonGuiElement* b = makeButton("B");
    b->setParameter("auto_change", "false");
    mouse(gui_elements::ME_MOVED, kOutsideX, kOutsideY);
    click(kInsideX, kInsideY);
    mouse(gui_elements::ME_MOVED, kOutsideX, kOutsideY);
    EXPECT_EQ(actions(), 1u);
    EXPECT_EQ(b->getMaterialName(), "Up");
    b->setPressed(1);
    b->updateState(false);
    EXPECT_EQ(b->getMaterialName(), "Down") << "a toggle shows down wherever the mouse is";
    mouse(gui_elements::ME_MOVED, kInsideX, kInsideY);
    EXPECT_EQ(b->getMaterialName(), "Down");
}

// Without highlight and disabled materials both states keep the up material; the enable parameter
// follows setEnabled.
TEST_F(ButtonTest, MissingStateMaterialsFallBackToUp)
{
    ButtonGuiElement* b = makeButton("B", false);
    mouse(gui_elements::ME_MOVED, kInsideX, kInsideY);
    EXPECT_EQ(b->getMaterialName(), "Up") << "highlighted";
    b->setEnabled(false);
    EXPECT_EQ(b->getMaterialName(), "Up") << "disabled";
    EXPECT_EQ(b->getParameter("enable"), "false");
}

// Disabling in the middle of a press clears the press and the mouse-over state, so the later
// release fires nothing and re-enabling shows up even with the pointer still over the button.
TEST_F(ButtonTest, DisablingClearsThePressAndShowsTheDisabledLook)
{
    ButtonGuiElement* b = makeButton("B");
    mouse(gui_elements::ME_MOVED, kInsideX, kInsideY);
    mouse(gui_elements::ME_PRESSED, kInsideX, kInsideY);
    b->setEnabled(false);
    EXPECT_EQ(b->getPressed(), 0);
    EXPECT_FALSE(b->isMouseOver());
    EXPECT_EQ(b->getMaterialName(), "Disabled");
    mouse(gui_elements::ME_RELEASED, kInsideX, kInsideY);
    EXPECT_EQ(actions(), 0u);
    b->setEnabled(true);
    EXPECT_EQ(b->getMaterialName(), "Up");
}

TEST_F(ButtonTest, TheLightFrameFollowsTheState)
{
    // The light frame is cloned from this template element, which therefore carries the template
    // flag.
    gui_elements::GuiElement* light
        = GuiToolkitScope::elements()->createAndRegisterElement("LightTpl", "Panel", ElementMap::Templates);
    light->setFlag(gui_elements::GEF_TEMPLATE, true);
    ButtonGuiElement* b = makeButton("B", false);
    b->setParameter("button_up_material_light", "LightUp");
    b->setParameter("button_disabled_material_light", "LightDisabled");
    b->setParameter("button_light_element_template", "LightTpl");
    EXPECT_EQ(b->getParameter("button_light_element_template"), "LightTpl");
    gui_elements::GuiElement* frame = b->getLightElement();
    ASSERT_NE(frame, nullptr);
    // The frame is named after the button plus "/LightElement", lets events through and is not
    // cloned with the button. It reaches button_light_size, 5 by default, beyond each edge: left
    // -5, width 200 + 2 × 5 = 210, height 50 + 2 × 5 = 60.
    EXPECT_EQ(frame->getName(), "B/LightElement");
    EXPECT_TRUE(frame->isEventTransparent());
    EXPECT_FALSE(frame->isCloneable());
    EXPECT_EQ(frame->getLeft(), -5.0f);
    EXPECT_EQ(frame->getWidth(), 210.0f);
    EXPECT_EQ(frame->getHeight(), 60.0f);

    b->updateState(false);
    EXPECT_EQ(frame->getMaterialName(), "LightUp");
    EXPECT_TRUE(frame->testFlag(gui_elements::GEF_VISIBLE));
    // Disabled with a disabled light but no disabled picture: the current
    // picture stays and the frame shows the disabled light.
    b->setEnabled(false);
    EXPECT_EQ(b->getMaterialName(), "Up");
    EXPECT_EQ(frame->getMaterialName(), "LightDisabled");
    // A state without light material hides the frame.
    b->setParameter("button_up_material_light", "");
    b->setEnabled(true);
    EXPECT_FALSE(frame->testFlag(gui_elements::GEF_VISIBLE));

    // A new light size resizes the existing frame at once: left -2, width 200 + 2 × 2 = 204.
    b->setParameter("button_light_size", "2");
    EXPECT_EQ(frame->getLeft(), -2.0f);
    EXPECT_EQ(frame->getWidth(), 204.0f);
}

// While the button shows down, children move one pixel right and down, except one with
// offset_by_press false and the child named "B/AutoBorder", which getAutoBorderChild reports.
TEST_F(ButtonTest, GoingDownMovesTheChildrenThatFollowThePress)
{
    ButtonGuiElement* b = makeButton("B");
    gui_elements::PanelGuiElement* child = GuiToolkitScope::panel("B/Icon");
    child->setParameter("metrics_mode", "pixels");
    child->setPosition(10, 10);
    gui_elements::PanelGuiElement* still = GuiToolkitScope::panel("B/Still");
    still->setParameter("metrics_mode", "pixels");
    still->setParameter("offset_by_press", "false");
    still->setPosition(10, 10);
    gui_elements::PanelGuiElement* border = GuiToolkitScope::panel("B/AutoBorder");
    border->setParameter("metrics_mode", "pixels");
    border->setPosition(10, 10);
    b->addChild(child);
    b->addChild(still);
    b->addChild(border);
    EXPECT_EQ(b->getAutoBorderChild(), border);

    // auto_change is turned off so updateState shows the pressed state set here whatever the
    // pointer does.
    b->setPressed(1);
    b->setParameter("auto_change", "false");
    b->updateState(false);
    EXPECT_EQ(child->getLeft(), 11.0f);
    EXPECT_EQ(child->getTop(), 11.0f);
    EXPECT_EQ(still->getLeft(), 10.0f);
    EXPECT_EQ(border->getLeft(), 10.0f);
    b->setPressed(0);
    b->updateState(false);
    EXPECT_EQ(child->getLeft(), 10.0f);

    // A look change that keeps the children.
    b->setPressed(1);
    // updateState(true) switches the material to down but leaves the children at 10.
    b->updateState(true);
    EXPECT_EQ(b->getMaterialName(), "Down");
    EXPECT_EQ(child->getLeft(), 10.0f);

    // Removing that child clears the button's auto-border pointer.
    b->removeChild("B/AutoBorder");
    EXPECT_EQ(b->getAutoBorderChild(), nullptr);
}

// With allinone the strip material holds all four looks side by side: each state shows a quarter
// of u and all of v, up at 0, down at 0.25, highlighted at 0.5 and disabled at 0.75.
TEST_F(ButtonTest, AllInOneShowsAQuarterOfTheTexturePerState)
{
    ButtonGuiElement* b = makeButton("B", false);
    b->setMaterialName("Strip");
    b->setParameter("allinone", "true");
    EXPECT_EQ(b->getParameter("allinone"), "true");
    // _updateRenderQueue refreshes the vertices before they are read, and the width and v checks
    // repeat for every state.
    auto leftU = [&] {
        GuiRenderQueue queue;
        b->_updateRenderQueue(queue);
        const std::vector<gui_elements::GuiVertex>& v = b->renderOperation().vertices;
        EXPECT_FLOAT_EQ(v[2].u - v[0].u, 0.25f);
        EXPECT_FLOAT_EQ(v[0].v, 0.0f);
        EXPECT_FLOAT_EQ(v[1].v, 1.0f);
        return v[0].u;
    };
    b->updateState(false);
    EXPECT_FLOAT_EQ(leftU(), 0.0f) << "up";
    mouse(gui_elements::ME_MOVED, kInsideX, kInsideY);
    EXPECT_FLOAT_EQ(leftU(), 0.5f) << "highlighted";
    mouse(gui_elements::ME_PRESSED, kInsideX, kInsideY);
    EXPECT_FLOAT_EQ(leftU(), 0.25f) << "down";
    mouse(gui_elements::ME_RELEASED, kInsideX, kInsideY);
    b->setEnabled(false);
    EXPECT_FLOAT_EQ(leftU(), 0.75f) << "disabled";
    EXPECT_EQ(b->getStateMaterial(ButtonGuiElement::Disabled), "Strip");
    b->setParameter("allinone", "false");
    EXPECT_EQ(b->getAllInOneFrame(), ButtonGuiElement::kAllInOneOff);
}

TEST_F(ButtonTest, CaptionAttributeMakesAndRemovesTheCaptionChild)
{
    gui_elements::GuiElement* tpl = GuiToolkitScope::elements()->createAndRegisterElement(
        "CaptionTpl", "TextArea", ElementMap::Templates);
    tpl->setFlag(gui_elements::GEF_TEMPLATE, true);
    ButtonGuiElement* b = makeButton("B");
    // The value is a template name followed by the caption text; it clones "B/caption" from the
    // template, 200 pixels wide like the button and in pixel metrics.
    b->setParameter("caption", "CaptionTpl OK");
    gui_elements::GuiElement* caption = GuiToolkitScope::elements()->findElement("B/caption");
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(b->getCaptionChild(), caption);
    EXPECT_EQ(caption->getCaption(), u"OK");
    EXPECT_EQ(b->getCaption(), u"OK");
    EXPECT_EQ(b->getParameter("caption"), "CaptionTpl OK");
    EXPECT_EQ(caption->getWidth(), 200.0f);
    EXPECT_EQ(caption->getMetricsMode(), gui_elements::GMM_PIXELS);

    // setCaption rewrites both the child's text and the text part of the parameter.
    b->setCaption(u"Fire");
    EXPECT_EQ(caption->getCaption(), u"Fire");
    EXPECT_EQ(b->getParameter("caption"), "CaptionTpl Fire");

    // An empty value destroys the caption child and unregisters it.
    b->setParameter("caption", "");
    EXPECT_EQ(b->getCaptionChild(), nullptr);
    EXPECT_EQ(GuiToolkitScope::elements()->findElement("B/caption"), nullptr);
    EXPECT_EQ(b->getParameter("caption"), "");

    // With an unknown template no child is made, but the button still keeps the text.
    b->setParameter("caption", "NoSuchTemplate Text");
    EXPECT_EQ(b->getCaptionChild(), nullptr);
    EXPECT_EQ(b->getCaption(), u"Text");
}

// The caption and light children are destroyed through the manager, not the button; once pending
// destructions have run, the button reports both gone, and later colour changes and highlighting
// work without them while the caption text stays.
TEST_F(ButtonTest, PartsDestroyedThroughTheManagerAreForgotten)
{
    GuiToolkitScope::elements()
        ->createAndRegisterElement("CaptionTpl", "TextArea", ElementMap::Templates)
        ->setFlag(gui_elements::GEF_TEMPLATE, true);
    GuiToolkitScope::elements()
        ->createAndRegisterElement("LightTpl", "Panel", ElementMap::Templates)
        ->setFlag(gui_elements::GEF_TEMPLATE, true);
    ButtonGuiElement* b = makeButton("B");
    b->setParameter("caption", "CaptionTpl OK");
    b->setParameter("button_light_element_template", "LightTpl");
    GuiToolkitScope::elements()->destroyElement("B/caption", ElementMap::Instances);
    GuiToolkitScope::elements()->destroyElement("B/LightElement", ElementMap::Instances);
    GuiToolkitScope::elements()->destroyPendingElements();
    EXPECT_EQ(b->getCaptionChild(), nullptr);
    EXPECT_EQ(b->getLightElement(), nullptr);
    // The button goes on without them.
    b->setParameter("caption_colour", "1 0 0 1");
    mouse(gui_elements::ME_MOVED, kInsideX, kInsideY);
    EXPECT_EQ(b->getMaterialName(), "Hilite");
    EXPECT_EQ(b->getCaption(), u"OK");
}

// The caption child's colour tracks the state: red normally, green when highlighted, blue when
// disabled.
TEST_F(ButtonTest, CaptionColoursFollowTheState)
{
    gui_elements::GuiElement* tpl = GuiToolkitScope::elements()->createAndRegisterElement(
        "CaptionTpl", "TextArea", ElementMap::Templates);
    tpl->setFlag(gui_elements::GEF_TEMPLATE, true);
    ButtonGuiElement* b = makeButton("B");
    b->setParameter("caption", "CaptionTpl OK");
    b->setParameter("caption_colour", "1 0 0 1");
    b->setParameter("caption_hilite_colour", "0 1 0 1");
    b->setParameter("caption_disabled_colour", "0 0 1 1");
    gui_elements::GuiElement* caption = b->getCaptionChild();
    ASSERT_NE(caption, nullptr);
    EXPECT_FLOAT_EQ(caption->getColour().r, 1.0f);
    mouse(gui_elements::ME_MOVED, kInsideX, kInsideY);
    EXPECT_FLOAT_EQ(caption->getColour().g, 1.0f);
    b->setEnabled(false);
    EXPECT_FLOAT_EQ(caption->getColour().b, 1.0f);
    EXPECT_EQ(b->getParameter("caption_disabled_colour"), "0 0 1 1");
}

TEST_F(ButtonTest, HotkeysClickLikeTheMouse)
{
    ButtonGuiElement* b = makeButton("B");
    // "b|ctrl" is stored and shown in the normalised form "Ctrl+B", which also becomes the
    // button's text.
    b->setParameter("hotkey", "b|ctrl");
    EXPECT_EQ(b->getParameter("hotkey"), "Ctrl+B");
    EXPECT_EQ(b->getText(), u"Ctrl+B");
    // A key is consumed only when the button fires, so B without Ctrl passes through.
    EXPECT_FALSE(key(kKeyB, 0)) << "without ctrl";
    EXPECT_EQ(actions(), 0u);
    EXPECT_TRUE(key(kKeyB, gui_elements::ME_BTN_CTRL));
    EXPECT_EQ(actions(), 1u);

    // cancel_ok "cancel" also lets key code 1 press the button, here sent with Shift held.
    b->setParameter("cancel_ok", "cancel");
    EXPECT_EQ(b->getParameter("cancel_ok"), "cancel");
    EXPECT_TRUE(key(1, gui_elements::ME_BTN_SHIFT)) << "escape presses a cancel button";
    EXPECT_EQ(actions(), 2u);

    // A disabled button, or one on a hidden overlay, does not take its hotkey.
    b->setEnabled(false);
    EXPECT_FALSE(key(kKeyB, gui_elements::ME_BTN_CTRL));
    b->setEnabled(true);
    overlay->hide();
    EXPECT_FALSE(key(kKeyB, gui_elements::ME_BTN_CTRL));
    overlay->show();
    // With anykey, any key presses the button, here code 30 with no modifiers.
    b->setParameter("anykey", "true");
    EXPECT_TRUE(key(30, 0));
    EXPECT_EQ(actions(), 3u);
}

// While another overlay is modal the hotkey is not consumed; making the button's own overlay modal
// lets it through again.
TEST_F(ButtonTest, AModalOverlayOfAnotherOverlayStopsHotkeys)
{
    makeButton("B")->setParameter("hotkey", "b");
    gui_elements::Overlay* dialog = GuiToolkitScope::overlay("Dialog");
    GuiToolkitScope::overlays()->setModalOverlay(dialog);
    EXPECT_FALSE(key(kKeyB, 0));
    EXPECT_EQ(actions(), 0u);
    GuiToolkitScope::overlays()->setModalOverlay(overlay);
    EXPECT_TRUE(key(kKeyB, 0));
    EXPECT_EQ(actions(), 1u);
}

// A template button ignores its hotkey, and once destroyed the button no longer takes the key at
// all.
TEST_F(ButtonTest, ATemplateButtonIgnoresHotkeysAndADestroyedOneStopsListening)
{
    ButtonGuiElement* b = makeButton("B");
    b->setParameter("hotkey", "b");
    b->setFlag(gui_elements::GEF_TEMPLATE, true);
    EXPECT_FALSE(key(kKeyB, 0));
    b->setFlag(gui_elements::GEF_TEMPLATE, false);
    GuiToolkitScope::elements()->destroyElement("B", ElementMap::Instances);
    GuiToolkitScope::elements()->destroyPendingElements();
    EXPECT_FALSE(key(kKeyB, 0));
    EXPECT_EQ(actions(), 0u);
}
