/*
 * Exercises the Lua classes that wrap GUI elements, containers, list boxes, check boxes and mouse
 * events. Each test runs Lua text through the fixture's ScriptManager, then checks the element it
 * changed or the value it returned. SetUp creates panel P, list box L and check box C, and keeps
 * their wrappers in the globals p, lb and cb. eval stores an expression in the global result and
 * formats it as type and text. The last test checks that a class's global functions appear with
 * the class object and are cleared when it goes.
 */
#include "gamegui/script/GUIScriptClasses.h"

#include "foundation/script/ScriptManager.h"
#include "foundation/text/StringUtils.h"
#include "gamegui/GUIScriptManager.h"
#include "gui_elements/containers/GuiContainer.h"
#include "gui_elements/events/GuiEvent.h"
#include "gui_elements/widgets/CCheckBoxGuiElement.h"
#include "gui_elements/widgets/CListBoxGuiElement.h"

#include "support/GuiTestSupport.h"
#include "support/LuaTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using gui_elements::GuiElement;
using testing_support::GuiToolkitScope;

namespace {

class GUIScriptClassesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        GuiToolkitScope::panel("P", 0.1f, 0.2f, 0.3f, 0.4f);
        run("p = ge_get('P') lb = get_listbox(ge_create('ListBox', 'L'):get_name()) "
            "cb = get_checkbox(ge_create('CheckBox', 'C'):get_name())");
    }

    std::string run(const std::string& text)
    {
        std::string error;
        // doBuffer returns nonzero on failure. An empty error text becomes "failed", so callers
        // can treat the empty string alone as success.
        if (scripts.doBuffer(text, "test", &error) != 0) {
            return error.empty() ? "failed" : error;
        }
        return "";
    }
    // The value of a Lua expression as "<type> <text>".
    std::string eval(const std::string& expression)
    {
        const std::string error = run("result = " + expression);
        if (!error.empty()) {
            return error;
        }
        return testing_support::describeValue(scripts.getGlobal("result"));
    }
    std::string caption() { return wideToString(element("P")->getCaption()); }
    static GuiElement* element(const std::string& name)
    {
        return GuiToolkitScope::elements()->findElement(name);
    }
    gui_elements::CListBoxGuiElement* listBox()
    {
        return static_cast<gui_elements::CListBoxGuiElement*>(element("L"));
    }

    GuiToolkitScope gui;
    ScriptMgr::ScriptManager scripts;
    // Members are built in order, so the GUI and the script state exist before GUIScriptManager
    // and are destroyed after it.
    GUIScriptManager manager;
};

TEST_F(GUIScriptClassesTest, ClassesCarryTheirMethodsInOrder)
{
    EXPECT_EQ(MouseEventScriptClass::getInstance()->getMethodNames().size(), 7u);
    EXPECT_EQ(ListBoxScriptClass::getInstance()->getMethodNames().size(), 10u);
    EXPECT_EQ(CheckBoxScriptClass::getInstance()->getMethodNames().size(), 2u);
    EXPECT_EQ(GUIElementScriptClass::getInstance()->getMethodNames().size(), 30u);
    const std::vector<std::string>& container = GUIContainerScriptClass::getInstance()->getMethodNames();
    ASSERT_EQ(container.size(), 34u);
    EXPECT_EQ(container.front(), "get_name");
    // The container class has four more names than the element class (34 against 30). Index 29 and
    // the last entry pin down the order of its names.
    EXPECT_EQ(container[29], "set_lighting_material");
    EXPECT_EQ(container.back(), "get_children");
    // The two element classes are separate script classes.
    EXPECT_NE(GUIElementScriptClass::getInstance()->getPrefix(),
        GUIContainerScriptClass::getInstance()->getPrefix());
    // A list-box table has only the list-box methods.
    EXPECT_EQ(eval("lb.get_name == nil and lb.select ~= nil"), "boolean true");
}

TEST_F(GUIScriptClassesTest, MouseEventsAnswerFromTheirModifierWord)
{
    // The sum only reaches 821 with the constants' present values, so any change to one of them
    // shows up here.
    EXPECT_EQ(eval("ME_BTN_SHIFT + ME_BTN_CTRL * 10 + ME_BTN_ALT * 100"), "number 821");
    run("P_on_click = function(e) "
        "  r = table.concat({ e:get_x(), e:get_y(), e:get_z(), tostring(e:is_shift_down()), "
        "  tostring(e:is_control_down()), tostring(e:is_alt_down()), tostring(e:is_button_down(9)), "
        "  tostring(e:is_button_down(9.9)), tostring(e:is_button_down(ME_BTN_CTRL)) }, ' ') end "
        "enable_events('P')");
    gui_elements::MouseEvent e = testing_support::mouseEvent(gui_elements::ME_CLICKED, 0.25f, 0.5f);
    e.z = 3.0f;
    // Only ALT is set. The checks expect is_button_down(9) and is_button_down(9.9) to answer true,
    // and is_button_down(ME_BTN_CTRL) to answer false.
    e.modifiers = gui_elements::ME_BTN_ALT;
    element("P")->fireMouseEvent(&e);
    EXPECT_EQ(scripts.getGlobal("r").getString(), "0.25 0.5 3 false false true true true false");
}

struct CaptionCase {
    const char* value;
    const char* caption;
};

TEST_F(GUIScriptClassesTest, SetCaptionTakesWholeNumbersTextsAndWideTexts)
{
    // Numbers are cut toward zero, so 12.9 gives 12 and -3.7 gives -3. A table, no argument or nil
    // still run without error, and the caption keeps "wide" from the case before.
    const CaptionCase cases[] = {
        { "12.9", "12" },
        { "-3.7", "-3" },
        { "'text'", "text" },
        { "wstring and wstring.new and wstring.new('wide') or 'wide'", "wide" },
        { "{}", "wide" },
        { "", "wide" },
        { "nil", "wide" },
    };
    for (const CaptionCase& c : cases) {
        EXPECT_EQ(run(std::string("p:set_caption(") + c.value + ")"), "") << c.value;
        EXPECT_EQ(caption(), c.caption) << c.value;
    }
    // get_caption hands the text back as a plain Lua string.
    EXPECT_EQ(eval("p:get_caption()"), "string wide");
}

TEST_F(GUIScriptClassesTest, GeometryIsReadInTheElementsOwnMetrics)
{
    // Width is stored as a float, so 0.3 reads back as 0.30000001192093.
    EXPECT_EQ(eval("p:get_width()"), "number 0.30000001192093");
    run("p:set_dimensions(0.5, 0.25) p:set_position(0.125, 0.375)");
    // 0.25 + 1.25 + 37.5 = 39 checks height, left and top in one number.
    EXPECT_EQ(eval("p:get_height() + p:get_left() * 10 + p:get_top() * 100"), "number 39");
    // After switching P to pixels, the same setters and getters work in pixels.
    element("P")->setMetricsMode(gui_elements::GMM_PIXELS);
    run("p:set_width(120) p:set_height(30) p:set_left(7) p:set_top(9)");
    EXPECT_EQ(eval("p:get_width() .. ' ' .. p:get_height() .. ' ' .. p:get_left() .. ' ' .. p:get_top()"),
        "string 120 30 7 9");
}

TEST_F(GUIScriptClassesTest, ArgumentsOfTheWrongKindRaiseBadArgument)
{
    // Strings are not taken for numbers, and neither nil nor 1 for booleans. Calling a method with
    // a dot passes no self.
    for (const char* call : { "p:set_width('12')", "p:set_enabled(nil)", "p:set_enabled(1)", "p:set_width()",
             "p:set_dimensions(1)", "lb:get_item_caption('0')", "cb:set_state(0)", "p.get_name()" }) {
        EXPECT_NE(run(call).find("bad argument"), std::string::npos) << call;
    }
    // Written with a colon, the missing width is reported as the method's first argument.
    EXPECT_NE(run("p:set_width()").find("#1"), std::string::npos);
    EXPECT_EQ(run("p:set_enabled(false)"), "");
    EXPECT_FALSE(element("P")->isEnabled());
    EXPECT_EQ(eval("p:is_enabled()"), "boolean false");
}

TEST_F(GUIScriptClassesTest, ChildrenComeByNameWithTheElementMethodsOnly)
{
    // b is added before a, and get_children keeps that order: [1] is b and [2] is a.
    GuiElement* b = GuiToolkitScope::panel("b");
    GuiElement* a = GuiToolkitScope::panel("a");
    auto* parent = static_cast<gui_elements::GuiContainer*>(element("P"));
    parent->addChild(b);
    parent->addChild(a);
    EXPECT_EQ(eval("#p:get_children() .. p:get_children()[1]:get_name() .. p:get_children()[2]:get_name()"),
        "string 2ab");
    // Besides the numbered entries, the children table maps each name to its wrapper under by_key.
    EXPECT_EQ(eval("p:get_children().by_key.b:get_name()"), "string b");
    // get_child returns a wrapper without container methods such as add_child, while ge_get gives
    // the same element with them.
    EXPECT_EQ(eval("p:get_child('a').add_child == nil and ge_get('a').add_child ~= nil"), "boolean true");
    EXPECT_EQ(eval("p:get_child('missing')"), "nil ");
    // P has no parent, so get_parent gives nil, which tostring prints as "nil".
    EXPECT_EQ(eval("ge_get('a'):get_parent():get_name() .. tostring(p:get_parent())"), "string Pnil");
    run("p:remove_child('a')");
    EXPECT_EQ(eval("#p:get_children()"), "number 1");
    EXPECT_EQ(eval("p:is_container()"), "boolean true");
}

TEST_F(GUIScriptClassesTest, ParametersColoursAndLighting)
{
    EXPECT_EQ(eval("p:get_type_name()"), "string Panel");
    run("p:set('material', 'nothing') p:set('no_such_parameter', '1')");
    // An unknown parameter can be set without error and reads back empty.
    EXPECT_EQ(eval("p:get('no_such_parameter')"), "string ");
    // Fields left out default to 1, so r 0.5 + g 10 + b 0 + a 1000 = 1010.5.
    run("p:set_colour({ r = 0.5, b = 0 })");
    EXPECT_EQ(
        eval("p:get_colour().r + p:get_colour().g * 10 + p:get_colour().b * 100 + p:get_colour().a * 1000"),
        "number 1010.5");
    // nil restores the colour, after which b reads 1.
    run("p:set_colour(nil)");
    EXPECT_EQ(eval("p:get_colour().b"), "number 1");
    run("p:set_lighting(true)");
    EXPECT_EQ(element("P")->getBlinkInterval(), 500u);
    EXPECT_EQ(element("P")->getBlinkDuration(), 0u);
    EXPECT_EQ(element("P")->getLightingMaterialName(), "default_lighting_mat");
    EXPECT_EQ(eval("p:is_lighting()"), "boolean true");
    run("p:set_lighting(false) p:hide()");
    EXPECT_EQ(eval("tostring(p:is_lighting()) .. tostring(p:is_visible())"), "string falsefalse");
    run("p:set_material('m') p:show()");
    EXPECT_EQ(eval("p:get_material()"), "string m");
}

TEST_F(GUIScriptClassesTest, ListBoxesSelectByIndexOrFirstCaption)
{
    // Items split on spaces, tabs and newlines, with runs of them counting as one, which gives
    // one, two, one, three.
    run("lb:set_items('one two  one\\t\\nthree')");
    EXPECT_EQ(listBox()->getItemCount(), 4);
    EXPECT_EQ(eval("#lb:get_selected_indexes()"), "number 0");
    // Selecting by text picks the first item with that caption, index 0, not the later "one" at 2.
    run("lb:select('one')");
    EXPECT_EQ(eval("lb:get_selected_index()"), "number 0");
    // A fractional index is cut down, so 2.7 selects item 2.
    run("lb:select(2.7)");
    EXPECT_EQ(eval("lb:get_selected_caption()"), "string one");
    EXPECT_EQ(eval("lb:get_selected_indexes()[1]"), "number 2");
    // An unknown caption, -1, a table or a wide string all leave the selection at 2.
    for (const char* unchanged : { "lb:select('none')", "lb:select(-1)", "lb:select({})",
             "lb:select(wstring and wstring.new and wstring.new('one') or {})" }) {
        run(unchanged);
        EXPECT_EQ(eval("lb:get_selected_index()"), "number 2") << unchanged;
    }
    // An empty caption is ignored, so item 1 stays "two". Index 9 lies past the four items, and
    // reading it gives an empty string.
    run("lb:set_item_caption(1, '') lb:set_item_caption(9, 'x') lb:set_item_caption(3, 'four')");
    EXPECT_EQ(
        eval("lb:get_item_caption(1) .. lb:get_item_caption(3) .. lb:get_item_caption(9)"), "string twofour");
    run("lb:unselect()");
    // After unselect the index is -1 and the caption is empty.
    EXPECT_EQ(eval("lb:get_selected_index() .. lb:get_selected_caption()"), "string -1");
    run("lb:add_item('five')");
    EXPECT_EQ(listBox()->getItemCount(), 5);
    // An item is added before each blank text, so the check shows that the text really empties the
    // list.
    for (const char* empty : { "lb:set_items('')", "lb:set_items(' \\t\\n  ')" }) {
        run("lb:add_item('x')");
        run(empty);
        EXPECT_EQ(listBox()->getItemCount(), 0) << empty;
    }
    run("lb:add_item('x') lb:clear()");
    EXPECT_EQ(listBox()->getItemCount(), 0);
}

TEST_F(GUIScriptClassesTest, CheckBoxSetStateFiresItsActionEvenUnchanged)
{
    testing_support::Journal journal;
    testing_support::RecordingListener listener("L", journal);
    element("C")->addActionListener(&listener);
    // set_state fires an action on every call, even when setting false. Each action is recorded
    // with the listener's name and 1001.
    run("cb:set_state(false) cb:set_state(true)");
    EXPECT_EQ(journal, (testing_support::Journal { "L:1001", "L:1001" }));
    EXPECT_EQ(listener.lastCommand, "C");
    EXPECT_EQ(eval("cb:get_state()"), "boolean true");
    // The listener is a local, so it must be detached before it is destroyed while the element
    // lives on.
    element("C")->removeActionListener(&listener);
}

TEST(GUIScriptClassesLife, RemovingAClassClearsItsGlobalsOnlyWhileTheStateLives)
{
    auto scripts = std::make_unique<ScriptMgr::ScriptManager>();
    auto checkBoxes = std::make_unique<CheckBoxScriptClass>();
    // Constructing the class registers its global functions in the live script state, and
    // destroying it sets them to nil.
    const std::string global = checkBoxes->getGlobalNames().front();
    EXPECT_TRUE(scripts->getGlobal(global).isFunction());
    checkBoxes.reset();
    EXPECT_TRUE(scripts->getGlobal(global).isNil());

    auto late = std::make_unique<ListBoxScriptClass>();
    // Here the state is destroyed first. Destroying the class afterwards must then leave the gone
    // state alone.
    scripts.reset();
    late.reset();
}

} // namespace
