/*
 * Checks a check box built from a script template: the label and picture laid out side by side,
 * toggling by click and by hotkey, the notices sent to a recording listener, and the disabled
 * look. Before each test the fixture parses the templates, creates the "Chk" element, adds it to
 * an overlay, registers the listener and updates the box once. click() hands a clicked mouse event
 * straight to the box, and the tests then read its parts, materials and the shared journal.
 */
#include "gui_elements/widgets/CCheckBoxGuiElement.h"

#include "support/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <string>

using gui_elements::CCheckBoxGuiElement;
using gui_elements::CPictTextGuiElement;
using testing_support::GuiToolkitScope;
using testing_support::Journal;
using testing_support::RecordingListener;

namespace {

// A check box 100 pixels wide with a 20-pixel picture, one material per state, a light element and
// a hotkey.
const char* const kCheckBoxTemplates = R"(
template container TextArea(CbLabel)
{
    metrics_mode pixels
    height 20
}
template container Panel(CbPicture)
{
    metrics_mode pixels
}
template container Panel(CbLight)
{
    metrics_mode pixels
}
template container CheckBox(Chk)
{
    metrics_mode pixels
    width 100
    height 20
    text_element CbLabel Sound on
    picture_element CbPicture
    picture_width 20
    on_state_material on
    off_state_material off
    on_state_material_light onLight
    state_material_disable grey
    light_element_template CbLight
    hotkey s|ctrl
}
)";

class CheckBoxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The script must be parsed first, since "Chk" is only known as a template once this has
        // run.
        GuiToolkitScope::overlays()->parseScript(
            kCheckBoxTemplates, std::char_traits<char>::length(kCheckBoxTemplates), "cb.overlay");
        box = static_cast<CCheckBoxGuiElement*>(
            GuiToolkitScope::elements()->createElementFromTemplate("Chk", "", "Sound", false));
        // ASSERT inside SetUp ends the test before the null pointer is used.
        ASSERT_NE(box, nullptr);
        overlay->add2D(box);
        box->addActionListener(&listener);
        // Brings the parts up to date before any test reads their size, place or material.
        box->_update();
    }
    void click()
    {
        gui_elements::MouseEvent e = testing_support::mouseEvent(gui_elements::ME_CLICKED, 0.0f, 0.0f);
        // The event names the box itself as its source, so processEvent treats it as a click on
        // the box.
        e.source = box->asPositionTarget();
        box->processEvent(&e);
    }

    // The listener outlives the toolkit, which drops it from the parts.
    Journal journal;
    RecordingListener listener { "L", journal };
    // Members are destroyed in reverse order of declaration, so the toolkit goes before the
    // listener and journal declared above it.
    GuiToolkitScope gui { 1000, 500 };
    // Members are initialised in declaration order, so the toolkit scope exists when this overlay
    // is looked up.
    gui_elements::Overlay* overlay = GuiToolkitScope::overlay("O");
    CCheckBoxGuiElement* box = nullptr;
};

TEST_F(CheckBoxTest, PartsCarryTheLabelAndThePictureBesideIt)
{
    ASSERT_NE(box->getTextPart(), nullptr);
    ASSERT_NE(box->getPicturePart(), nullptr);
    // The caption is the text after the template name in text_element; the parameter still reads
    // back the whole value.
    EXPECT_EQ(box->getCaption(), u"Sound on");
    EXPECT_EQ(box->getParameter("text_element"), "CbLabel Sound on");
    EXPECT_FLOAT_EQ(box->getPicturePart()->getWidth(), 20.0f);
    EXPECT_FLOAT_EQ(box->getTextPart()->getLeft(), 20.0f);
    EXPECT_FLOAT_EQ(box->getTextPart()->getWidth(), 80.0f);
    // Worked layout: picture 20 wide at the left, label from 20 and 80 wide; with mode 2 the
    // picture moves to 100 - 20 = 80 and the label takes the full width of 100.
    box->setParameter("picture_mode", "2");
    EXPECT_FLOAT_EQ(box->getPicturePart()->getLeft(), 80.0f);
    EXPECT_FLOAT_EQ(box->getTextPart()->getWidth(), 100.0f);
    // An empty picture template keeps the part.
    gui_elements::GuiElement* picture = box->getPicturePart();
    box->setParameter("picture_element", "");
    EXPECT_EQ(box->getPicturePart(), picture);
}

TEST_F(CheckBoxTest, ClicksAndTheHotkeyToggleAndTellTheListeners)
{
    // The box starts unchecked and shows the off material.
    EXPECT_EQ(box->getPicturePart()->getMaterialName(), "off");
    click();
    EXPECT_TRUE(box->isChecked());
    EXPECT_EQ(box->getPicturePart()->getMaterialName(), "on");
    EXPECT_TRUE(box->getLightElement()->testFlag(gui_elements::GEF_VISIBLE));
    EXPECT_EQ(box->getLightElement()->getMaterialName(), "onLight");
    // One click gives exactly one notice, and its command is the name "Sound" given when the box
    // was created.
    EXPECT_EQ(journal, (Journal { "L:1001" }));
    EXPECT_EQ(listener.lastCommand, "Sound");

    // The key list of the test knows no names: any key is the hotkey.
    box->setParameter("anykey", "true");
    gui_elements::KeyEvent key = testing_support::keyEvent(gui_elements::KE_RELEASED, 31);
    GuiToolkitScope::overlays()->processEvent(&key);
    // The overlay dispatcher delivers the key, and the box consumes it and toggles back to
    // unchecked, which adds a second notice.
    EXPECT_TRUE(key.consumed);
    EXPECT_FALSE(box->isChecked());
    EXPECT_EQ(journal.size(), 2u);
    // A consumed key is nobody's hotkey.
    gui_elements::KeyEvent used = testing_support::keyEvent(gui_elements::KE_RELEASED, 31);
    // Marked consumed in advance, so keyPressed must leave the state alone.
    used.consumed = true;
    box->keyPressed(&used);
    EXPECT_FALSE(box->isChecked());

    // This call checks the box and switches the picture to on, yet the journal stays at two
    // entries.
    box->setState(true, false, nullptr);
    EXPECT_EQ(journal.size(), 2u);
    EXPECT_EQ(box->getPicturePart()->getMaterialName(), "on");
}

TEST_F(CheckBoxTest, AnInactiveBoxIgnoresClicksAndShowsItsDisabledLook)
{
    box->setActive(false);
    click();
    // An inactive box neither toggles nor notifies on a click.
    EXPECT_FALSE(box->isChecked());
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(box->getPicturePart()->getMaterialName(), "on");
    // While inactive, the light shows the state_material_disable material.
    EXPECT_EQ(box->getLightElement()->getMaterialName(), "grey");
    // A new on material on an unchecked box changes no picture.
    box->setActive(true);
    box->setParameter("on_state_material", "on2");
    EXPECT_EQ(box->getPicturePart()->getMaterialName(), "off");
}

} // namespace
