/*
 * Tests modal dialogs built on CModalOverlay. TestDialog puts a 200 by 100 pixel panel with a 50
 * by 20 OK button on its own overlay, and a GuiPressable turns presses on that button into
 * actions. The tests register close buttons and click, then check the listener, the modal overlay,
 * z orders, centring and listener detachment.
 */
#include "gui_elements/overlays/CModalOverlay.h"

#include "gui_elements/events/EventDispatcher.h"
#include "gui_elements/events/GuiPressable.h"
#include "gui_elements/overlays/Overlay.h"

#include "support/GuiTestSupport.h"

#include <gtest/gtest.h>

using namespace gui_elements;
using testing_support::GuiToolkitScope;
using testing_support::mouseEvent;

namespace {

// A dialog over its own overlay, with one pixel-metrics panel and an OK button.
class TestDialog : public CModalOverlay {
public:
    TestDialog(const std::string& name, int32_t centerOnShow)
        : CModalOverlay(centerOnShow)
        , m_overlay(GuiToolkitScope::overlays()->create(name))
        , m_pressable(name + "/Ok")
    {
        // 300 is what the first dialog's overlay shows while a second dialog is modal, and what it
        // returns to once it is closed.
        m_overlay->setZOrder(300);
        m_overlay->updateZOrderIndex();
        PanelGuiElement* box = GuiToolkitScope::panel(name);
        box->setMetricsMode(GMM_PIXELS);
        box->setDimensions(200.0f, 100.0f);
        ok = GuiToolkitScope::panel(name + "/Ok");
        ok->setMetricsMode(GMM_PIXELS);
        ok->setDimensions(50.0f, 20.0f);
        box->addChild(ok);
        m_overlay->add2D(box);
        // The pressable is a member and dies with the dialog; the last test checks that the button
        // then has no action listener.
        m_pressable.setElement(ok);
        ok->addMouseListener(&m_pressable);
    }
    Overlay* getOverlay() const override { return m_overlay; }

    PanelGuiElement* ok = nullptr;

private:
    Overlay* m_overlay;
    GuiPressable m_pressable;
};

class ClosingListener : public CDlgListener {
public:
    bool onDialogClosed(const std::string& command) override
    {
        commands.push_back(command);
        return true;
    }
    std::vector<std::string> commands;
};

class CModalOverlayTest : public ::testing::Test {
protected:
    void click(float x, float y)
    {
        // Overlays are queued at 1000 by 500 first, then a press and a release are sent at the
        // same point.
        GuiToolkitScope::overlays()->_queueOverlaysForRendering(1000, 500);
        for (int32_t id : { ME_PRESSED, ME_RELEASED }) {
            MouseEvent event = mouseEvent(id, x, y);
            GuiToolkitScope::overlays()->processEvent(&event);
        }
    }
    GuiToolkitScope gui { 1000, 500 };
};

} // namespace

TEST_F(CModalOverlayTest, CloseButtonsCloseTheDialogOncePerClick)
{
    TestDialog dialog("Ask", 0);
    ClosingListener listener;
    dialog.addCloseButton("Ask/Ok");
    // The repeated name and the unknown one are dropped, leaving one close button.
    dialog.addCloseButton("Ask/Ok");
    dialog.addCloseButton("Nowhere");
    EXPECT_EQ(dialog.getCloseButtons().size(), 1u);
    dialog.show(&listener, true);
    EXPECT_TRUE(dialog.getOverlay()->isShown());
    EXPECT_EQ(GuiToolkitScope::overlays()->getModalOverlay(), dialog.getOverlay());
    // A point near the top left, inside the button: one click closes with the button's name as the
    // command and clears the modal overlay and key focus.
    click(0.01f, 0.01f);
    EXPECT_EQ(listener.commands, std::vector<std::string> { "Ask/Ok" });
    EXPECT_FALSE(dialog.getOverlay()->isShown());
    EXPECT_EQ(GuiToolkitScope::overlays()->getModalOverlay(), nullptr);
    EXPECT_EQ(GuiToolkitScope::overlays()->getDispatcher()->getKeyFocus(), nullptr);
    // Closing a hidden dialog still tells the listener.
    EXPECT_TRUE(dialog.close("again"));
    EXPECT_EQ(listener.commands.back(), "again");
}

TEST_F(CModalOverlayTest, ClosingTheSecondDialogMakesTheFirstModalAgain)
{
    TestDialog first("First", 0);
    TestDialog second("Second", 0);
    first.show(nullptr, true);
    second.show(nullptr, true);
    EXPECT_EQ(first.getOverlay()->getZOrder(), 300);
    second.close("done");
    EXPECT_EQ(GuiToolkitScope::overlays()->getModalOverlay(), first.getOverlay());
    // When the second dialog closes, the first becomes modal again and its overlay is raised to
    // 50000.
    EXPECT_EQ(first.getOverlay()->getZOrder(), 50000);
    EXPECT_FALSE(first.close("done")) << "no listener, nothing to tell";
    EXPECT_EQ(GuiToolkitScope::overlays()->getModalOverlay(), nullptr);
    EXPECT_EQ(first.getOverlay()->getZOrder(), 300);
}

TEST_F(CModalOverlayTest, ShowingAShownDialogOnlyReplacesTheListener)
{
    TestDialog dialog("Plain", 0);
    ClosingListener one;
    ClosingListener two;
    dialog.show(&one, false);
    // The dialog is already shown, so this call swaps the listener and ignores the modal request.
    dialog.show(&two, true);
    EXPECT_EQ(dialog.getListener(), &two);
    EXPECT_EQ(GuiToolkitScope::overlays()->getModalOverlay(), nullptr);
}

TEST_F(CModalOverlayTest, CentringUsesTheViewportOrTheOldScreenSize)
{
    TestDialog dialog("Centred", 1);
    GuiElement* box = dialog.getOverlay()->getRootElements().front();
    box->setHorizontalAlignment(GHA_RIGHT);
    dialog.show(nullptr, false);
    EXPECT_EQ(box->getHorizontalAlignment(), GHA_LEFT);
    // Centred on show in the 1000 by 500 viewport, after the alignment is switched to left: (1000
    // − 200) / 2 = 400 and (500 − 100) / 2 = 200.
    EXPECT_EQ(box->getPixelLeft(), 400.0f);
    EXPECT_EQ(box->getPixelTop(), 200.0f);
    dialog.center(0.0f, 0.0f);
    // center(0, 0) gives 412 and 334, which centres the box in 1024 by 768: (1024 − 200) / 2 and
    // (768 − 100) / 2.
    EXPECT_EQ(box->getPixelLeft(), 412.0f);
    EXPECT_EQ(box->getPixelTop(), 334.0f);

    PanelGuiElement* relative = GuiToolkitScope::panel("Relative", 0, 0, 0.2f, 0.4f);
    dialog.getOverlay()->add2D(relative);
    dialog.center(-1.0f, -1.0f);
    // center(-1, -1) also moves the relative panel: (1 − 0.2) / 2 = 0.4 and (1 − 0.4) / 2 = 0.3.
    EXPECT_FLOAT_EQ(relative->getRelativeLeft(), 0.4f);
    EXPECT_FLOAT_EQ(relative->getRelativeTop(), 0.3f);
}

TEST_F(CModalOverlayTest, ADialogGoingAwayStopsHearingItsButtons)
{
    PanelGuiElement* ok = nullptr;
    {
        TestDialog dialog("Gone", 0);
        dialog.addCloseButton("Gone/Ok");
        ok = dialog.ok;
        EXPECT_NE(ok->getActionListener(), nullptr);
    }
    EXPECT_EQ(ok->getActionListener(), nullptr);
}
