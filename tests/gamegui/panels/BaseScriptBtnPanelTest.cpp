/*
 * Tests a sliding panel whose numbered buttons are set from Lua through set_button by scripted
 * states, and which hands button presses to its current state. The fixture builds the panel and
 * tab, the two slide buttons, twelve buttons btn1 to btn12 and an overlay. It also writes a Lua
 * file that counts its runs, tries set_button before that function exists and defines fill. make
 * builds the panel over these names, which runs the file once. JournalState records its enter,
 * press and leave calls, so tests can check the order in which the panel calls a state.
 */
#include "gamegui/panels/BaseScriptBtnPanel.h"

#include "foundation/log/Log.h"
#include "foundation/script/ScriptManager.h"
#include "gui_elements/elements/GuiElement.h"
#include "gui_elements/events/GuiEvent.h"
#include "gui_elements/manager/GuiManager.h"
#include "gui_elements/overlays/Overlay.h"
#include "platform/CodePage.h"

#include "support/GuiTestSupport.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

using gui_elements::ElementMap;
using gui_elements::GuiElement;
using testing_support::GuiToolkitScope;

namespace {

// Writes down its visits and the presses it is handed.
class JournalState : public SBPBaseState {
public:
    void enter(BaseScriptBtnPanel*) override { journal += "enter "; }
    // Each press is recorded as name:index:command. The index is the zero-based slot, so btn3
    // shows up as 2.
    void onButton(const std::string& name, int32_t index, const std::string& command) override
    {
        journal += name + ":" + std::to_string(index) + ":" + command + " ";
    }
    void leave(BaseScriptBtnPanel*) override { journal += "leave "; }
    std::string journal;
};

class BaseScriptBtnPanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Right-aligned, far from its tab: a slide takes many steps.
        GuiToolkitScope::panel("Right", 0.0f, 0.0f, 0.3f, 0.5f)
            ->setHorizontalAlignment(gui_elements::GHA_RIGHT);
        GuiToolkitScope::panel("RightTab", 100.0f, 0.0f, 0.05f, 0.5f);
        for (const char* name : { "RightHide", "RightShow" }) {
            GuiToolkitScope::elements()->createAndRegisterElement(name, "Button", ElementMap::Instances);
        }
        // The buttons are named btn1 to btn12 for slots 0 to 11, matching the prefix "btn" given
        // to the panel.
        for (int i = 1; i <= buttonCount; ++i) {
            GuiToolkitScope::elements()->createAndRegisterElement(
                "btn" + std::to_string(i), "Button", ElementMap::Instances);
        }
        GuiToolkitScope::overlay("RightOvl");
        // loaded counts runs of the file, and early records whether set_button could already be
        // called while the file ran. fill sets slots 0 to 3 and also tries slots 12 and -1, which
        // lie outside 0 to 11.
        std::ofstream(dir.file("panel.lua")) << "loaded = (loaded or 0) + 1\n"
                                                "early = pcall(set_button, 0, 'a', 'b', 'c')\n"
                                                "function fill()\n"
                                                "  entered = (entered or 0) + 1\n"
                                                "  set_button(0, 'tex', 'IDS_TIP', 'fire')\n"
                                                "  set_button(1, 'tex2', 'IDS_X', '')\n"
                                                "  set_button(2, 'tex3', 'IDS_X', 'fire')\n"
                                                "  set_button(3, 'tex4', 'IDS_X', 'back')\n"
                                                "  set_button(12, 'no', 'no', 'no')\n"
                                                "  set_button(-1, 'no', 'no', 'no')\n"
                                                "end\n";
    }
    // Constructing the panel runs panel.lua and looks up the prefixed buttons. Any element a test
    // removes must be gone before this call.
    std::unique_ptr<BaseScriptBtnPanel> make()
    {
        return std::make_unique<BaseScriptBtnPanel>(
            "Right", "RightTab", "RightShow", "RightHide", "RightOvl", dir.file("panel.lua"), "btn");
    }
    static GuiElement* button(int number)
    {
        return GuiToolkitScope::elements()->findElement("btn" + std::to_string(number));
    }
    // Returns whether the panel marked the event consumed.
    static bool press(BaseScriptBtnPanel& panel, const std::string& name)
    {
        gui_elements::ActionEvent event;
        event.text = name;
        panel.actionPerformed(&event);
        return event.consumed;
    }
    double number(const char* name) { return scripts.getGlobal(name).getNumber(); }

    int buttonCount = 12;
    GuiToolkitScope gui;
    ScriptMgr::ScriptManager scripts;
    testing_support::TempDir dir;
};

TEST_F(BaseScriptBtnPanelTest, AScriptedStateSetsItsButtonsThroughSetButton)
{
    auto panel = make();
    EXPECT_EQ(number("loaded"), 1.0) << "the file runs once";
    EXPECT_FALSE(scripts.getGlobal("early").getBoolean()) << "set_button is bound after the file ran";
    EXPECT_FALSE(GuiToolkitScope::overlays()->getOverlay("RightOvl")->isShown());

    // This state calls the Lua function fill when entered. The second argument is the state that a
    // "back" command returns to; here there is none.
    SBPScriptState state("fill", nullptr);
    panel->setState(&state);
    EXPECT_EQ(state.panel, panel.get());
    EXPECT_EQ(number("entered"), 1.0);
    // From texture name t the panel derives four materials: t_up, t_uphl, t_dnhl and t_disabled.
    EXPECT_EQ(button(1)->getParameter("button_up_material"), "tex_up");
    EXPECT_EQ(button(1)->getParameter("button_hilite_up_material"), "tex_uphl");
    EXPECT_EQ(button(1)->getParameter("button_down_material"), "tex_dnhl");
    EXPECT_EQ(button(1)->getParameter("button_disabled_material"), "tex_disabled");
    EXPECT_EQ(platform::wideToUtf8(button(1)->getToolTip()), "IDS_TIP") << "a key the table lacks";
    EXPECT_TRUE(button(1)->isEnabled());
    EXPECT_FALSE(button(2)->isEnabled()) << "an empty command shows a disabled button";
    EXPECT_TRUE(panel->getButton(1)->visible);
    EXPECT_TRUE(button(2)->isVisible());
    // Slots 4 to 11 (btn5 to btn12) are hidden on entering because fill never sets them.
    for (int i = 5; i <= 12; ++i) {
        EXPECT_FALSE(panel->getButton(i - 1)->visible) << "hidden on entering, index 12 and -1 ignored";
        EXPECT_FALSE(button(i)->isVisible()) << i;
    }
    EXPECT_EQ(panel->getButton(12), nullptr);
    EXPECT_EQ(panel->findButtonByCommand("fire"), panel->getButton(0)) << "the lower slot";
    EXPECT_EQ(panel->findButtonByCommand("none"), nullptr);

    // Entering the current state again leaves it and enters it anew.
    panel->setState(&state);
    EXPECT_EQ(number("entered"), 2.0);
}

TEST_F(BaseScriptBtnPanelTest, SetButtonChecksItsArguments)
{
    auto panel = make();
    struct Case {
        const char* call;
        int position;
    };
    // A wrong type in any position makes Lua report "bad argument" with that position. The slot
    // must be a number, the texture and key must be strings, and a boolean is refused as the
    // command.
    const Case cases[] = {
        { "set_button('x', 't', 'k', 'c')", 1 },
        { "set_button(0, {}, 'k', 'c')", 2 },
        { "set_button(0, 't', nil, 'c')", 3 },
        { "set_button(0, 't', 'k', true)", 4 },
    };
    for (const Case& c : cases) {
        scripts.doString(std::string("ok, message = pcall(function() ") + c.call + " end)");
        EXPECT_FALSE(scripts.getGlobal("ok").getBoolean()) << c.call;
        const std::string message = scripts.getGlobal("message").getString();
        EXPECT_NE(message.find("bad argument #" + std::to_string(c.position)), std::string::npos)
            << c.call << ": " << message;
    }
    // A number is accepted as the command and stored as its text. Slot 5 is btn6, which becomes
    // visible.
    scripts.doString("ok = pcall(set_button, 5, 't', 'k', 7)");
    EXPECT_TRUE(scripts.getGlobal("ok").getBoolean());
    EXPECT_EQ(panel->getButton(5)->command, "7");
    EXPECT_TRUE(button(6)->isVisible());

    // Deleted, the panel no longer answers: the call is a script error.
    panel.reset();
    scripts.doString("ok = pcall(set_button, 0, 't', 'k', 'c')");
    EXPECT_FALSE(scripts.getGlobal("ok").getBoolean());
}

TEST_F(BaseScriptBtnPanelTest, PressesGoToTheStateAndBackReturnsToThePreviousState)
{
    auto panel = make();
    EXPECT_FALSE(press(*panel, "btn1")) << "no state: nothing happens";

    JournalState first;
    SBPScriptState second("fill", &first);
    panel->setState(&first);
    // btn3 is slot 2. Its command arrives empty because no state has set that slot.
    press(*panel, "btn3");
    EXPECT_EQ(first.journal, "enter btn3:2: ");
    // Switching states calls leave on the old state before the new one is entered.
    panel->setState(&second);
    EXPECT_EQ(first.journal, "enter btn3:2: leave ");
    // btn1 carries "fire", which is handed to the state and does not change it.
    press(*panel, "btn1");
    EXPECT_EQ(panel->getState(), &second) << "only \"back\" returns";
    // btn4 carries "back", which returns to first and enters it again.
    press(*panel, "btn4");
    EXPECT_EQ(panel->getState(), &first);
    EXPECT_EQ(first.journal, "enter btn3:2: leave enter ");

    // The sliding buttons come first and keep their press.
    EXPECT_TRUE(press(*panel, "RightHide"));
    EXPECT_EQ(first.journal, "enter btn3:2: leave enter ");
    panel->setState(nullptr);
    EXPECT_EQ(panel->getState(), nullptr);
}

TEST_F(BaseScriptBtnPanelTest, MissingButtonsAreLoggedAndTheirSlotsIgnored)
{
    // btn12 is removed before the panel is made, so the constructor logs it. Slot 11 still stores
    // a command but has no element, and the calls on it do nothing.
    GuiToolkitScope::elements()->destroyElement("btn12", ElementMap::Instances);
    QCC::LogCapture log;
    auto panel = make();
    EXPECT_TRUE(log.contains("btn12"));
    panel->setButton(11, "t", "k", "c");
    panel->setButtonVisible(11, true);
    panel->setButtonEnabled(11, false);
    EXPECT_EQ(panel->getButton(11)->command, "c");
    EXPECT_EQ(panel->getButton(11)->element, nullptr);
}

} // namespace
