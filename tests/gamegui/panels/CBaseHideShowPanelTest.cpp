/*
 * Tests the slide of a panel element to and from its collapsed tab. The code picks the direction
 * and axis from the elements' layout, and each update grows the step. The tests also check how
 * show and hide presses behave during a slide, and which hooks fire when it ends. CountingPanel
 * counts the onShown and onHidden calls. The fixture lays out the panel, its tab and both buttons
 * in relative units, and make builds the slider over them.
 */
#include "gamegui/panels/CBaseHideShowPanel.h"

#include "foundation/log/Log.h"
#include "gui_elements/elements/GuiElement.h"
#include "gui_elements/events/GuiEvent.h"
#include "gui_elements/manager/GuiManager.h"

#include "support/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using gui_elements::GuiElement;
using testing_support::GuiToolkitScope;

namespace {

class CountingPanel : public CBaseHideShowPanel {
public:
    using CBaseHideShowPanel::CBaseHideShowPanel;
    void onShown() override { ++shown; }
    void onHidden() override { ++hidden; }
    int shown = 0;
    int hidden = 0;
};

class CBaseHideShowPanelTest : public ::testing::Test {
protected:
    // A panel element and its collapsed tab in relative units, far apart so
    // that slides take many steps; both buttons exist.
    void makeElements(float panelLeft, float panelHeight, float tabLeft, float tabHeight, int32_t alignment)
    {
        panel = GuiToolkitScope::panel("Panel", panelLeft, 0.0f, 0.3f, panelHeight);
        tab = GuiToolkitScope::panel("Tab", tabLeft, 0.0f, 0.05f, tabHeight);
        panel->setHorizontalAlignment(alignment);
        GuiToolkitScope::panel("HideBtn");
        GuiToolkitScope::panel("ShowBtn");
    }
    std::unique_ptr<CountingPanel> make()
    {
        return std::make_unique<CountingPanel>("Panel", "Tab", "ShowBtn", "HideBtn", 5.0f);
    }
    static bool press(CBaseHideShowPanel& slider, const char* button)
    {
        gui_elements::ActionEvent event;
        event.text = button;
        slider.actionPerformed(&event);
        return event.consumed;
    }

    GuiToolkitScope gui;
    GuiElement* panel = nullptr;
    GuiElement* tab = nullptr;
};

TEST_F(CBaseHideShowPanelTest, StepsGrowBySevenTenthsAndPressesWaitForTheSlide)
{
    makeElements(0.0f, 0.5f, 100.0f, 0.5f, gui_elements::GHA_RIGHT);
    auto slider = make();
    // Both elements are 0.5 tall here, and the panel is right-aligned.
    EXPECT_FALSE(slider->testFlag(CBaseHideShowPanel::HSP_VERTICAL)) << "the tab is as tall as the panel";
    EXPECT_FALSE(slider->testFlag(CBaseHideShowPanel::HSP_EDGE)) << "right-aligned";
    EXPECT_TRUE(panel->isVisible());
    EXPECT_FALSE(tab->isVisible());

    EXPECT_TRUE(press(*slider, "HideBtn")) << "a running slide consumes the press";
    EXPECT_TRUE(slider->testFlag(CBaseHideShowPanel::HSP_HIDING));
    // Hiding a right-aligned panel moves its left edge to the tab's left, 100.
    EXPECT_FLOAT_EQ(slider->getTarget(), 100.0f);
    slider->update();
    EXPECT_FALSE(press(*slider, "HideBtn")) << "ignored while sliding";
    EXPECT_FALSE(press(*slider, "ShowBtn"));
    slider->update();
    // The press makes the first step of 1 and each update another, each step 1.7 times the one
    // before. After n steps the distance is (1.7^n - 1) / 0.7; for example 1 + 1.7 + 2.89 = 5.59
    // after 3 steps.
    for (int n : { 3, 4, 5 }) {
        EXPECT_NEAR(panel->getLeft(), (std::pow(1.7, n) - 1.0) / 0.7, 1e-3) << n << " steps";
        slider->update();
    }
    while (slider->isSliding()) {
        slider->update();
    }
    EXPECT_TRUE(slider->isHidden());
    // The slide ends exactly on the target, with no overshoot.
    EXPECT_FLOAT_EQ(panel->getLeft(), 100.0f);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_TRUE(tab->isVisible());
    EXPECT_EQ(slider->getDisplayedElement(), tab);
    EXPECT_EQ(slider->hidden, 1);

    press(*slider, "ShowBtn");
    // After the press's own step the step has already grown to kStepGrowth. The minus sign marks
    // the move back toward 0.
    EXPECT_FLOAT_EQ(slider->getStep(), -1.0f * CBaseHideShowPanel::kStepGrowth);
    while (slider->isSliding()) {
        slider->update();
    }
    EXPECT_FALSE(slider->isHidden());
    EXPECT_FLOAT_EQ(panel->getLeft(), 0.0f);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_FALSE(tab->isVisible());
    EXPECT_EQ(slider->shown, 1);
}

TEST_F(CBaseHideShowPanelTest, AnImmediateSlideEndsInTheSameCall)
{
    // A tab 0.1 tall against a panel 0.5 tall makes the slide vertical.
    makeElements(0.0f, 0.5f, 100.0f, 0.1f, gui_elements::GHA_RIGHT);
    panel->setVerticalAlignment(gui_elements::GVA_BOTTOM);
    auto slider = make();
    EXPECT_TRUE(slider->testFlag(CBaseHideShowPanel::HSP_VERTICAL)) << "the tab is less tall";
    // With true, the slide finishes inside the call, so onHidden fires before it returns.
    slider->startHiding(true);
    EXPECT_TRUE(slider->isHidden());
    EXPECT_FALSE(slider->isSliding());
    EXPECT_FALSE(panel->isVisible());
    EXPECT_TRUE(tab->isVisible());
    EXPECT_EQ(slider->hidden, 1);
    slider->startHiding(true);
    EXPECT_EQ(slider->hidden, 1) << "hidden already";
    EXPECT_FALSE(slider->move(false)) << "no slide runs";

    // Deleting a hidden panel puts the panel element back where it began.
    slider.reset();
    EXPECT_TRUE(panel->isVisible());
    EXPECT_FALSE(tab->isVisible());
    EXPECT_FLOAT_EQ(panel->getTop(), 0.0f);
}

TEST_F(CBaseHideShowPanelTest, AnEdgePanelSlidesOutToTheLeftAndBack)
{
    // The panel is left-aligned at 2 and the tab is at 0, so it counts as an edge panel.
    makeElements(2.0f, 0.5f, 0.0f, 0.5f, gui_elements::GHA_LEFT);
    auto slider = make();
    ASSERT_TRUE(slider->testFlag(CBaseHideShowPanel::HSP_EDGE));
    slider->startHiding(false);
    // An edge panel aims to leave entirely to the left: -(0.3 width + 2 left) = -2.3. The first
    // step of 1 already moves it from 2 to 1.
    EXPECT_FLOAT_EQ(slider->getTarget(), -0.3f - 2.0f);
    EXPECT_FLOAT_EQ(panel->getLeft(), 1.0f);
    while (slider->isSliding()) {
        slider->update();
    }
    EXPECT_TRUE(slider->isHidden());
    EXPECT_FLOAT_EQ(panel->getLeft(), 0.0f) << "ends at the tab's left";
    slider->startShowing(false);
    // Showing aims back at the panel's original left, 2.
    EXPECT_FLOAT_EQ(slider->getTarget(), 2.0f);
    while (slider->isSliding()) {
        slider->update();
    }
    EXPECT_FLOAT_EQ(panel->getLeft(), 2.0f);
    EXPECT_EQ(slider->shown, 1);
}

TEST_F(CBaseHideShowPanelTest, AVerticalEdgePanelRollsUpToItsTab)
{
    // A panel 50 tall with a tab 1 tall and left alignment sets both vertical and edge, so the
    // panel shrinks its height toward the tab's.
    makeElements(0.0f, 50.0f, 0.0f, 1.0f, gui_elements::GHA_LEFT);
    auto slider = make();
    ASSERT_TRUE(slider->testFlag(CBaseHideShowPanel::HSP_VERTICAL | CBaseHideShowPanel::HSP_EDGE));
    slider->startHiding(false);
    // The first step of 1 takes the height from 50 to 49.
    EXPECT_FLOAT_EQ(panel->getHeight(), 49.0f);
    while (slider->isSliding()) {
        slider->update();
    }
    EXPECT_FLOAT_EQ(panel->getHeight(), 1.0f);
    slider->startShowing(false);
    while (slider->isSliding()) {
        slider->update();
    }
    EXPECT_FLOAT_EQ(panel->getHeight(), 50.0f);
    EXPECT_FLOAT_EQ(panel->getLeft(), 0.0f);
}

TEST_F(CBaseHideShowPanelTest, MissingElementsAreLoggedAndLeftInert)
{
    QCC::LogCapture log;
    // None of these elements exist. The constructor logs the missing names, and every later call
    // leaves the slider shown with no hook fired.
    CountingPanel slider("NoPanel", "NoTab", "NoShow", "NoHide", 1.0f);
    EXPECT_TRUE(log.contains("NoPanel"));
    EXPECT_TRUE(log.contains("NoTab"));
    EXPECT_TRUE(log.contains("NoHide"));
    slider.startHiding(true);
    slider.startShowing(true);
    slider.update();
    slider.hidePanel();
    EXPECT_FALSE(press(slider, "NoHide"));
    EXPECT_FALSE(slider.isHidden());
    EXPECT_EQ(slider.hidden, 0);
}

} // namespace
