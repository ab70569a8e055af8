/*
 * Checks the plain message box (MsgBox) and the queued hypertext boxes (MsgBoxHT) against the
 * overlay scripts read from the data directory. Each test drives the boxes with show, closeWith or
 * a simulated button press and reads the outcome from a Lua global named ran. The fixture loads
 * both overlay files, resets ran and installs services: the first callback returns the automatic
 * flag and the second counts sounds. TearDown clears the current listener, the hypertext queue,
 * the services and the globals g_msgBoxBig and g_msgBoxOpen, so no box carries over into the next
 * test. The placement test swaps in services whose last two callbacks return the strategic and
 * tactical panels.
 */
#include "gamegui/MsgBox.h"

#include "gamegui/panels/CBaseHideShowPanel.h"

#include "foundation/script/ScriptManager.h"
#include "gui_elements/containers/GuiContainer.h"
#include "gui_elements/events/GuiEvent.h"
#include "gui_elements/hypertext/HyperTextGuiElement.h"
#include "gui_elements/overlays/Overlay.h"
#include "platform/CodePage.h"

#include "support/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

using testing_support::GuiToolkitScope;

namespace {

// Reads the whole file in binary mode under KELMO_DATA_DIR. A missing file yields an empty string,
// which SetUp's ASSERT_FALSE then reports with the file's name.
std::string readDataFile(const std::string& name)
{
    std::ifstream in(std::string(KELMO_DATA_DIR) + "/" + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class MsgBoxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The game's own boxes and the hypertext panel's template.
        for (const char* file : { "Gui/scrolling.overlay", "Gui/Overlays/MsgBox.overlay" }) {
            const std::string text = readDataFile(file);
            ASSERT_FALSE(text.empty()) << file;
            // Both files must parse before any test runs, because the tests look up overlays such
            // as MsgBox, MsgBoxBig and MsgBoxHT by name.
            GuiToolkitScope::overlays()->parseScript(text.data(), text.size(), file);
        }
        // Every test starts with ran empty, so a test that expects no action to run can compare it
        // with "".
        scripts.doString("ran = ''");
        // automatic is read through the lambda each time a box is shown, so a test can flip it
        // between calls. The last two services are null here, so no panel limits where boxes are
        // placed.
        setMsgBoxServices({ [this] { return automatic; }, [this] { ++sounds; }, nullptr, nullptr });
    }
    void TearDown() override
    {
        // The boxes keep state between calls, so this resets it. Without this reset, a box left
        // open by one test would still be current in the next.
        MsgBox::setCurrentListener(nullptr);
        MsgBoxHT::instance().releaseAll();
        setMsgBoxServices({});
        g_msgBoxBig = false;
        g_msgBoxOpen = false;
    }

    std::string ran() { return scripts.getGlobal("ran").getString(); }
    static gui_elements::GuiElement* element(const std::string& name)
    {
        return GuiToolkitScope::elements()->findElement(name);
    }
    // Returns false both for a missing element and for a hidden one, so callers need not check
    // that the element exists first.
    static bool shown(const std::string& name)
    {
        gui_elements::GuiElement* e = element(name);
        return e != nullptr && e->isVisible();
    }
    static gui_elements::Overlay* overlay(const std::string& name)
    {
        return GuiToolkitScope::overlays()->getOverlay(name);
    }
    // Presses a button of the hypertext box on screen.
    static void pressHT(const std::string& button)
    {
        gui_elements::ActionEvent event;
        // Action names take the form "<panel name>/<button>", the same form closeWith takes for
        // plain boxes. The event goes straight to the singleton's actionPerformed.
        event.text = MsgBoxHT::instance().getCurrent()->panel->getName() + "/" + button;
        MsgBoxHT::instance().actionPerformed(&event);
    }

    // The placement test's expected pixel positions assume this 1024 by 768 screen.
    GuiToolkitScope gui { 1024, 768 };
    ScriptMgr::ScriptManager scripts;
    bool automatic = false;
    int sounds = 0;
};

TEST_F(MsgBoxTest, ShowsTheButtonsOfItsKindAndRunsThePressedButtonsAction)
{
    // Kind 1 shows Yes and No. The action string alternates a button's full name and its Lua
    // chunk, separated by bars.
    MsgBox::show(1, u"Leave the war?", "MsgBox/Yes|ran = 'yes'|MsgBox/No|ran = 'no'");
    EXPECT_TRUE(g_msgBoxOpen);
    EXPECT_TRUE(overlay("MsgBox")->isShown());
    EXPECT_EQ(GuiToolkitScope::overlays()->getModalOverlay(), overlay("MsgBox"));
    // Showing the box plays exactly one sound through the services hook.
    EXPECT_EQ(sounds, 1);
    EXPECT_EQ(platform::wideToUtf8(MsgBox::getText()), "Leave the war?");
    EXPECT_TRUE(shown("MsgBox/Yes"));
    EXPECT_TRUE(shown("MsgBox/No"));
    EXPECT_FALSE(shown("MsgBox/OK"));
    EXPECT_FALSE(shown("MsgBox/Button1"));
    // Empty caption keys: the standard texts (the keys themselves here).
    EXPECT_EQ(platform::wideToUtf8(element("MsgBox/Yes")->getCaption()), "IDS_YES");

    // Closing with No runs only No's chunk, then closes the box and drops the current listener.
    MsgBox::closeWith("MsgBox/No");
    EXPECT_EQ(ran(), "no");
    EXPECT_FALSE(g_msgBoxOpen);
    EXPECT_FALSE(overlay("MsgBox")->isShown());
    EXPECT_EQ(MsgBox::getCurrentListener(), nullptr);
}

TEST_F(MsgBoxTest, ActionsThatRunNothing)
{
    struct Case {
        const char* actions;
        const char* pressed;
    };
    // Each box is closed with OK, which either has no chunk or is absent from the string. Nothing
    // may run, but the box must still close.
    const Case cases[] = {
        { "MsgBox/OK", "MsgBox/OK" }, // a name without a Lua part
        { "MsgBox/Yes|ran = 'yes'", "MsgBox/OK" }, // no part for the pressed button
        { "", "MsgBox/OK" },
    };
    for (const Case& c : cases) {
        MsgBox::show(0, u"text", c.actions);
        MsgBox::closeWith(c.pressed);
        EXPECT_EQ(ran(), "") << c.actions;
        EXPECT_FALSE(g_msgBoxOpen) << c.actions;
    }
}

TEST_F(MsgBoxTest, AKindWithoutButtonsShowsNone)
{
    // Kind 3 is a box without buttons, so none of the four plain buttons is visible.
    MsgBox::show(3, u"Saving the game...", "");
    EXPECT_TRUE(g_msgBoxOpen);
    for (const char* name : { "MsgBox/OK", "MsgBox/Yes", "MsgBox/No", "MsgBox/Button1" }) {
        EXPECT_FALSE(shown(name)) << name;
    }
    // The fourth argument chooses a hypertext box's buttons; with 5, neither OK nor Yes is shown.
    MsgBoxHT::instance().show(u"text", u"", 1, 5, u"", "", "");
    const std::string box = MsgBoxHT::instance().getLastBoxName();
    EXPECT_FALSE(shown(box + "/OK"));
    EXPECT_FALSE(shown(box + "/Yes"));
}

TEST_F(MsgBoxTest, LongTextsAndTheSwitchTakeTheBigBox)
{
    // 749 characters stay in the plain box and 750 switch to MsgBoxBig, so the length limit lies
    // between them.
    MsgBox::show(0, WString(749, u'a'), "");
    EXPECT_EQ(MsgBox::getPrefix(), "MsgBox");
    MsgBox::show(1, WString(750, u'a'), "MsgBox/Yes|ran = 'big yes'");
    EXPECT_EQ(MsgBox::getPrefix(), "MsgBoxBig");
    EXPECT_TRUE(overlay("MsgBoxBig")->isShown());
    // The big box's Yes runs the action written for the plain one.
    MsgBox::closeWith("MsgBoxBig/Yes");
    EXPECT_EQ(ran(), "big yes");

    // g_msgBoxBig forces the big box even for short text. Closing that box clears the flag, as the
    // last check shows.
    g_msgBoxBig = true;
    MsgBox::show(0, u"short", "");
    EXPECT_EQ(MsgBox::getPrefix(), "MsgBoxBig");
    MsgBox::closeWith("MsgBoxBig/OK");
    EXPECT_FALSE(g_msgBoxBig);
}

TEST_F(MsgBoxTest, OneButtonBoxesWaitWhileThePlayersRunThemselves)
{
    // The listener of a kind 0 box is kept so the test can check that a suppressed show leaves it
    // untouched.
    MsgBox::show(0, u"first", "");
    const auto listener = MsgBox::getCurrentListener();
    MsgBox::hide();
    // With automatic true, kind 0 boxes are not opened at all.
    automatic = true;
    MsgBox::show(0, u"suppressed", "");
    EXPECT_FALSE(g_msgBoxOpen);
    EXPECT_EQ(MsgBox::getCurrentListener(), listener);
    // Other kinds still show.
    MsgBox::show(1, u"asked", "");
    EXPECT_TRUE(g_msgBoxOpen);
}

TEST_F(MsgBoxTest, HyperTextBoxesQueueAndShowInCallOrder)
{
    MsgBoxHT& boxes = MsgBoxHT::instance();
    // Only the first box goes on screen. The other two wait in the queue, which then holds 2, and
    // only one sound plays.
    boxes.show(u"first", u"", 1, 0, u"One", "OK|ran = ran .. '1'", "");
    const std::string first = boxes.getLastBoxName();
    boxes.show(u"second", u"", 1, 1, u"Two", "Yes|ran = ran .. '2'", "");
    const std::string second = boxes.getLastBoxName();
    // The last argument lists caption keys for the numbered buttons in order. Button2 gets IDS_B,
    // while Button3 has no key and shows its own name.
    boxes.show(u"third", u"", 2, 2, u"Three", "Button2|ran = ran .. '3'", "IDS_A,IDS_B");
    EXPECT_NE(first, second);
    EXPECT_TRUE(boxes.isShown());
    EXPECT_EQ(boxes.getQueueSize(), 2u);
    EXPECT_TRUE(overlay("MsgBoxHT")->isShown());
    EXPECT_EQ(sounds, 1);
    // The text element is the newest queued box's, not the one on screen.
    EXPECT_EQ(boxes.getHyperText()->getParent()->getName(), boxes.getLastBoxName());
    EXPECT_NE(boxes.getLastBoxName(), first);
    EXPECT_TRUE(shown(first + "/OK"));
    EXPECT_EQ(platform::wideToUtf8(element(first + "/Caption")->getCaption()), "One");

    // A press runs the box's chunk, destroys that box's element and brings the next queued box on
    // screen.
    pressHT("OK");
    EXPECT_EQ(boxes.getCurrent()->panel->getName(), second);
    EXPECT_EQ(element(first), nullptr);
    EXPECT_TRUE(shown(second + "/Yes"));
    EXPECT_TRUE(shown(second + "/No"));
    EXPECT_FALSE(shown(second + "/OK"));
    pressHT("Yes");
    const std::string third = boxes.getCurrent()->panel->getName();
    EXPECT_EQ(platform::wideToUtf8(element(third + "/Button2")->getCaption()), "IDS_B");
    EXPECT_EQ(platform::wideToUtf8(element(third + "/Button3")->getCaption()), "Button3");
    pressHT("Button2");
    // "123" results only if the three chunks ran in the order the boxes were shown.
    EXPECT_EQ(ran(), "123");
    EXPECT_FALSE(boxes.isShown());
    EXPECT_EQ(boxes.getCurrent(), nullptr);
    EXPECT_FALSE(overlay("MsgBoxHT")->isShown());
}

TEST_F(MsgBoxTest, HyperTextBoxesRefuseUnknownTemplatesAndReleaseAll)
{
    MsgBoxHT& boxes = MsgBoxHT::instance();
    // Template 3 is refused: nothing is queued or shown.
    boxes.show(u"x", u"", 3, 0, u"", "", "");
    EXPECT_EQ(boxes.getCurrent(), nullptr);
    EXPECT_FALSE(boxes.isShown());

    boxes.show(u"x", u"", 1, 0, u"", "", "");
    boxes.show(u"y", u"", 1, 0, u"", "", "");
    const std::string queued = boxes.getLastBoxName();
    // Drops both the box on screen and the queued one, destroys their elements and hides the
    // overlay.
    boxes.releaseAll();
    EXPECT_EQ(boxes.getCurrent(), nullptr);
    EXPECT_EQ(boxes.getQueueSize(), 0u);
    EXPECT_EQ(element(queued), nullptr);
    EXPECT_FALSE(overlay("MsgBoxHT")->isShown());
}

TEST_F(MsgBoxTest, BoxesStayAboveTheMiddlePanelAndTheMainBarPanel)
{
    // A middle panel 200 pixels high with a 40 pixel tab, and the main
    // bar's panel of 50 pixels.
    const auto pixelPanel = [](const std::string& name, float top, float height) {
        gui_elements::GuiElement* e = GuiToolkitScope::panel(name);
        e->setMetricsMode(gui_elements::GMM_PIXELS);
        e->setPosition(0.0f, top);
        e->setDimensions(300.0f, height);
        return e;
    };
    pixelPanel("Mid", 568.0f, 200.0f);
    pixelPanel("MidTab", 728.0f, 40.0f);
    pixelPanel("sl_mb_panel", 0.0f, 50.0f);
    CBaseHideShowPanel middle("Mid", "MidTab", "", "", 1.0f);
    const CBaseHideShowPanel* strategic = nullptr;
    const CBaseHideShowPanel* tactical = nullptr;
    setMsgBoxServices({ nullptr, nullptr, [&] { return strategic; }, [&] { return tactical; } });
    struct Case {
        const CBaseHideShowPanel* strategicPanel;
        const CBaseHideShowPanel* tacticalPanel;
        bool hidden;
        float top; // of the 180 pixel box in 768 pixels
    };
    // The expected tops centre the 180-pixel box between the 50-pixel main bar and the middle
    // panel's top. For a strategic panel the space runs from 50 to 568, so (768 - 200 + 50 - 180)
    // / 2 = 219. A tactical panel leaves 0 to 568, giving 194. When hidden, the 40-pixel tab
    // replaces the panel, giving 299. With no panel the box is simply centred at 294.
    const Case cases[] = {
        { &middle, nullptr, false, (768.0f - 200.0f + 50.0f - 180.0f) * 0.5f },
        { nullptr, &middle, false, (768.0f - 200.0f - 180.0f) * 0.5f },
        { &middle, nullptr, true, (768.0f - 40.0f + 50.0f - 180.0f) * 0.5f },
        { nullptr, nullptr, false, (768.0f - 180.0f) * 0.5f },
    };
    for (const Case& c : cases) {
        strategic = c.strategicPanel;
        tactical = c.tacticalPanel;
        if (c.hidden) {
            // An immediate hide ends in this call, so the box is placed against the tab at once.
            middle.startHiding(true);
        }
        MsgBox::show(0, u"placed", "");
        gui_elements::GuiElement* box = element("MsgBox/BackPanel");
        // Horizontally the 400-pixel box is centred whatever the panels are: (1024 - 400) / 2 =
        // 312.
        EXPECT_FLOAT_EQ(box->getLeft(), (1024.0f - 400.0f) * 0.5f) << c.top;
        EXPECT_FLOAT_EQ(box->getTop(), c.top);
        // Centring on show is expected off (0) whenever either panel is supplied, and on (1) only
        // in the fourth case.
        EXPECT_EQ(MsgBox::getCurrentListener()->getBox()->getCenterOnShow(),
            c.strategicPanel || c.tacticalPanel ? 0 : 1);
        MsgBox::closeWith("MsgBox/OK");

        MsgBoxHT::instance().show(u"placed", u"", 1, 0, u"", "", "");
        gui_elements::GuiElement* ht = MsgBoxHT::instance().getCurrent()->panel;
        // The hypertext box is 60 pixels taller than the 180-pixel box, so in the same space its
        // top lies 30 pixels higher.
        EXPECT_FLOAT_EQ(ht->getTop(), c.top - 30.0f) << "a hypertext box is 240 pixels high";
        MsgBoxHT::instance().releaseAll();
    }
}

} // namespace
