/*
 * Tests the check box group and the radio button group. Boxes and buttons are registered in the
 * instance map by name, and the groups hold them and keep their states in step when one changes.
 * In these tests a click reaches the group's listeners as a single action event, while the group's
 * own check and select calls add none.
 */
#include "gamegui/widgets/CheckBoxContainer.h"

#include "gui_elements/events/GuiEvent.h"
#include "gui_elements/widgets/ButtonGuiElement.h"
#include "gui_elements/widgets/CCheckBoxGuiElement.h"

#include "support/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <string>

using gui_elements::ElementMap;
using testing_support::GuiToolkitScope;

namespace {

gui_elements::CCheckBoxGuiElement* makeBox(const std::string& name)
{
    return static_cast<gui_elements::CCheckBoxGuiElement*>(
        GuiToolkitScope::elements()->createAndRegisterElement(name, "CheckBox", ElementMap::Instances));
}

gui_elements::ButtonGuiElement* makeButton(const std::string& name)
{
    return static_cast<gui_elements::ButtonGuiElement*>(
        GuiToolkitScope::elements()->createAndRegisterElement(name, "Button", ElementMap::Instances));
}

// A click on a box as the toolkit reports it: the box toggles, then tells its listeners.
void clickBox(gui_elements::CCheckBoxGuiElement* box)
{
    // The second argument makes the box notify its listeners, which is how the group learns of the
    // click.
    box->setState(!box->isChecked(), true, nullptr);
}

class GroupTest : public ::testing::Test {
protected:
    GuiToolkitScope gui;
    testing_support::Journal journal;
    testing_support::RecordingListener listener { "L", journal };
};

TEST_F(GroupTest, AnExclusiveGroupLeavesOnlyTheClickedBoxChecked)
{
    gui_elements::CCheckBoxGuiElement* a = makeBox("a");
    gui_elements::CCheckBoxGuiElement* b = makeBox("b");
    a->setState(true, false, nullptr);
    CheckBoxContainer group(true);
    group.addCheckBox(a);
    group.addCheckBox(b);
    group.addCheckBox(nullptr);
    // Adding a box to an exclusive group clears it, even when it was already checked; a null box
    // is accepted and ignored.
    EXPECT_FALSE(a->isChecked());
    group.addActionListener(&listener);
    group.check("a");
    clickBox(b);
    EXPECT_FALSE(a->isChecked());
    EXPECT_TRUE(b->isChecked());
    // Only the click reached the listener, because check("a") made no entry, so the journal holds
    // a single record.
    EXPECT_EQ(journal, (testing_support::Journal { "L:1001" }));
    EXPECT_EQ(listener.lastCommand, "b");
    EXPECT_EQ(group.getCheckedName(), "b");
    group.removeActionListener(&listener);
    clickBox(a);
    EXPECT_EQ(journal.size(), 1u);
}

TEST_F(GroupTest, APlainGroupLeavesTheOtherBoxesAlone)
{
    gui_elements::CCheckBoxGuiElement* b = makeBox("b");
    gui_elements::CCheckBoxGuiElement* a = makeBox("a");
    gui_elements::CCheckBoxGuiElement* c = makeBox("c");
    CheckBoxContainer group(false);
    for (gui_elements::CCheckBoxGuiElement* box : { b, a, c }) {
        group.addCheckBox(box);
    }
    group.check("b");
    clickBox(c);
    EXPECT_TRUE(b->isChecked());
    // The names are joined with a space in the order the boxes were added, not in alphabetical
    // order.
    EXPECT_EQ(group.getCheckedName(), "b c");
    EXPECT_EQ(group.getCheckedNames(), (std::vector<std::string> { "b", "c" }));
    group.check("nobody");
    // An unknown name changes nothing, and getLastChecked still reports "b" although c was clicked
    // after it.
    EXPECT_EQ(group.getLastChecked(), "b");
    group.uncheckAll();
    EXPECT_EQ(group.getCheckedName(), "");
}

TEST_F(GroupTest, RadioButtonsKeepExactlyOneDown)
{
    gui_elements::ButtonGuiElement* x = makeButton("x");
    gui_elements::ButtonGuiElement* y = makeButton("y");
    RadioBtnContainer group;
    group.addButton("x");
    group.addButton("y");
    group.addButton("missing");
    // Adding a button to the group turns its auto change off, so the group alone decides which
    // button is down.
    EXPECT_FALSE(x->getAutoChange());
    group.addActionListener(&listener);
    group.select("x");
    EXPECT_TRUE(x->isDown());
    gui_elements::ActionEvent click;
    click.id = gui_elements::AE_PERFORMED;
    click.text = "y";
    // A performed action whose text names a member is what the group treats as a click on that
    // button.
    group.actionPerformed(&click);
    EXPECT_FALSE(x->isDown());
    EXPECT_TRUE(y->isDown());
    EXPECT_EQ(group.getSelected(), "y");
    EXPECT_EQ(journal, (testing_support::Journal { "L:1001" }));
    group.select("nothing");
    EXPECT_TRUE(y->isDown());
    EXPECT_EQ(group.getSelected(), "y");
}

} // namespace
