/*
 * Checks how OverlayManager orders overlays for hit tests, modality, drawing and timing. The tests
 * build overlays and panels through GuiToolkitScope, then drive the manager in two ways: through
 * hit-test queries, or through _queueOverlaysForRendering, which fills the render queue and
 * records the viewport size. Overlay names are matched without regard to case. A modal overlay is
 * raised to a shared z-order while it is shown and gets its own z-order back when hidden.
 */
#include "gui_elements/overlays/OverlayManager.h"

#include "gui_elements/events/EventListener.h"
#include "gui_elements/overlays/Overlay.h"

#include "support/GuiTestSupport.h"

#include <gtest/gtest.h>

using namespace gui_elements;
using testing_support::GuiToolkitScope;
using testing_support::ManualGuiClock;

namespace {

class OverlayManagerTest : public ::testing::Test {
protected:
    // An overlay with one panel covering the given rectangle.
    Overlay* overlayWithPanel(const std::string& name, uint16_t zOrder, float left = 0.0f, float width = 1.0f)
    {
        // The panel takes the given left and width, with top 0 and height 1. Two overlays built
        // with the default arguments therefore overlap everywhere, and the z-order alone picks the
        // hit.
        Overlay* overlay = GuiToolkitScope::overlay(name, zOrder);
        overlay->add2D(GuiToolkitScope::panel(name + "Panel", left, 0.0f, width, 1.0f));
        return overlay;
    }
    // The third argument is fixed at false. Passing false as respectModality also lets
    // event-transparent overlays answer, as the glass test shows.
    GuiElement* at(float x, float y, bool respectModality = true)
    {
        return GuiToolkitScope::overlays()->getElementAt(x, y, false, respectModality);
    }
    OverlayManager* manager() { return GuiToolkitScope::overlays(); }

    GuiToolkitScope gui;
};

// Records each time passed to frameStarted, in call order, so a test sees both the value and how
// many frames were heard.
class CountingFrameListener : public FrameListener {
public:
    void frameStarted(float seconds) override { times.push_back(seconds); }
    std::vector<float> times;
};

} // namespace

TEST_F(OverlayManagerTest, HigherOverlaysWinAndEqualOnesGoByName)
{
    // With no tie, the higher z-order 20 answers at the centre.
    overlayWithPanel("Low", 10);
    overlayWithPanel("High", 20);
    EXPECT_EQ(at(0.5f, 0.5f)->getName(), "HighPanel");
    // The lower-case lookup finds "High". With both overlays at 10 the tie is broken by name, and
    // "High" still answers.
    manager()->getOverlay("high")->setZOrder(10);
    EXPECT_EQ(at(0.5f, 0.5f)->getName(), "HighPanel") << "\"high\" sorts before \"low\"";
    // Hiding takes High out of hit tests, which leaves Low.
    manager()->getOverlay("High")->hide();
    EXPECT_EQ(at(0.5f, 0.5f)->getName(), "LowPanel");
    // x = 2.0 lies right of both panels, which span 0 to 1, so nothing is picked.
    EXPECT_EQ(manager()->pickElementAt(2.0f, 0.5f), nullptr);
    // The position-target lookup lands on the same panel as the plain hit test.
    EXPECT_EQ(manager()->getPositionTargetAt(0.5f, 0.5f, true), at(0.5f, 0.5f)->asPositionTarget());
}

TEST_F(OverlayManagerTest, ModalityLimitsHitTestsThatRespectIt)
{
    // Screen at 100 is above Dialog at 10, so without modality Screen would cover the dialog's
    // area.
    overlayWithPanel("Screen", 100);
    Overlay* dialog = overlayWithPanel("Dialog", 10, 0.0f, 0.5f);
    dialog->hide();
    // showModal raises the dialog above the ordinary z-orders while it is shown.
    dialog->showModal();
    EXPECT_EQ(dialog->getZOrder(), OverlayManager::kModalZOrder);
    EXPECT_TRUE(manager()->isModalOpen());
    EXPECT_EQ(at(0.25f, 0.5f)->getName(), "DialogPanel");
    EXPECT_EQ(at(0.75f, 0.5f), nullptr) << "only the modal overlay is searched";
    // Ignoring modality, the right half falls through to Screen. The left half still hits the
    // dialog because of its raised z-order.
    EXPECT_EQ(at(0.75f, 0.5f, false)->getName(), "ScreenPanel");
    EXPECT_EQ(at(0.25f, 0.5f, false)->getName(), "DialogPanel");
    // A second showModal on the current modal overlay does not record it as its own predecessor.
    dialog->showModal();
    EXPECT_EQ(manager()->getModalOverlay(), dialog);
    EXPECT_EQ(dialog->getPreviousModal(), nullptr);
    // Hiding the modal overlay restores the z-order it had before it became modal.
    dialog->hide();
    EXPECT_EQ(dialog->getZOrder(), 10);
    EXPECT_FALSE(manager()->isModalOpen());
}

TEST_F(OverlayManagerTest, ModalChainGivesModalityBack)
{
    Overlay* a = overlayWithPanel("A", 30);
    Overlay* b = overlayWithPanel("B", 40);
    a->hide();
    b->hide();
    a->showModal();
    // B becomes modal over A, and A drops back from the modal z-order to its own 30.
    b->showModal();
    EXPECT_EQ(a->getZOrder(), 30) << "A gets its own z-order back";
    EXPECT_EQ(b->getZOrder(), 50000);
    // hide returns the overlay it hid. It returns nullptr when the overlay was already hidden, as
    // the last check shows.
    EXPECT_EQ(b->hide(), b);
    EXPECT_EQ(b->getZOrder(), 40);
    // Hiding B hands modality back to A, which is raised again.
    EXPECT_EQ(manager()->getModalOverlay(), a);
    EXPECT_EQ(a->getZOrder(), 50000);
    a->hide();
    EXPECT_EQ(manager()->getModalOverlay(), nullptr);

    // With A hidden first, hiding B leaves no modal overlay.
    a->showModal();
    b->showModal();
    // A is hidden while B is modal, so B's hide has no overlay to hand modality back to.
    a->hide();
    b->hide();
    EXPECT_EQ(manager()->getModalOverlay(), nullptr);
    EXPECT_EQ(a->getZOrder(), 30);
    EXPECT_EQ(b->getZOrder(), 40);
    EXPECT_EQ(a->hide(), nullptr) << "hiding a hidden overlay does nothing";
}

TEST_F(OverlayManagerTest, TransparentOverlaysAreSkippedButDrawn)
{
    // The glass at 500 sits above Under at 100.
    Overlay* glass = overlayWithPanel("Glass", 500);
    overlayWithPanel("Under", 100);
    glass->setEventTransparent(true);
    GuiToolkitScope::materials()->create("Stone");
    // Only the glass panel gets a material. The single op checked below carries z-order 500, so it
    // is the glass panel's.
    static_cast<PanelGuiElement*>(GuiToolkitScope::elements()->findElement("GlassPanel"))
        ->setMaterialName("Stone");
    // A hit test that respects modality skips the event-transparent glass, so the panel beneath
    // answers.
    EXPECT_EQ(at(0.5f, 0.5f)->getName(), "UnderPanel");
    EXPECT_EQ(at(0.5f, 0.5f, false)->getName(), "GlassPanel");
    manager()->_queueOverlaysForRendering(1000, 500);
    ASSERT_EQ(manager()->getRenderQueue().size(), 1u);
    // The op's z-order carries its overlay's z-order in the top 16 bits, here 500. Event
    // transparency leaves the glass in the drawn output.
    EXPECT_EQ(manager()->getRenderQueue()[0]->zOrder >> 16, 500u);
}

TEST_F(OverlayManagerTest, ViewportChangeLastsOneFrame)
{
    // The size matches the current viewport, so no change is flagged.
    manager()->_queueOverlaysForRendering(1000, 500);
    EXPECT_FALSE(manager()->isViewportChanged());
    // A new size flags a change and sets the aspect to 800 / 600.
    manager()->_queueOverlaysForRendering(800, 600);
    EXPECT_TRUE(manager()->isViewportChanged());
    EXPECT_FLOAT_EQ(manager()->getViewportAspect(), 800.0f / 600.0f);
    // Repeating the same size clears the flag, so the flag lasts one pass.
    manager()->_queueOverlaysForRendering(800, 600);
    EXPECT_FALSE(manager()->isViewportChanged());
    // A zero height gives an aspect of 1 rather than dividing by zero.
    manager()->setViewportSize(640, 0);
    EXPECT_EQ(manager()->getViewportAspect(), 1.0f);
}

TEST_F(OverlayManagerTest, PixelElementsFollowTheViewport)
{
    Overlay* overlay = GuiToolkitScope::overlay("o");
    PanelGuiElement* p = GuiToolkitScope::panel("p");
    // In pixel metrics the panel is 100 by 50 pixels. Its relative width is derived from the
    // viewport width on each queue pass.
    p->setMetricsMode(GMM_PIXELS);
    p->setDimensions(100.0f, 50.0f);
    overlay->add2D(p);
    // 100 / 1000 gives 0.1.
    manager()->_queueOverlaysForRendering(1000, 500);
    EXPECT_FLOAT_EQ(p->getRelativeWidth(), 0.1f);
    // Halving the viewport width to 500 doubles the relative width to 0.2.
    manager()->_queueOverlaysForRendering(500, 250);
    EXPECT_FLOAT_EQ(p->getRelativeWidth(), 0.2f);
    // The rebuilt quad puts vertex 3 at 99.5, half a pixel inside the 100-pixel width.
    EXPECT_FLOAT_EQ(p->renderOperation().vertices[3].x, 99.5f);
}

TEST_F(OverlayManagerTest, TheCursorOverlayNeverAnswersAHitTest)
{
    // The cursor panel starts hidden, so the later check shows that creating the cursor overlay
    // makes it visible.
    PanelGuiElement* cursor = GuiToolkitScope::panel("Cursor", 0, 0, 1, 1);
    cursor->hide();
    manager()->setCursorElement(cursor);
    manager()->createCursorOverlay();
    Overlay* overlay = manager()->getCursorOverlay();
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->getName(), "CursorLevelOverlay");
    EXPECT_EQ(overlay->getZOrder(), 999);
    EXPECT_TRUE(overlay->isShown());
    EXPECT_TRUE(overlay->isEventTransparent());
    EXPECT_TRUE(cursor->isVisible());
    // The fourth argument is false, which elsewhere lets transparent overlays answer, yet the
    // cursor overlay still yields no element. It is also absent from the z-order index.
    EXPECT_EQ(manager()->getElementAt(0.5f, 0.5f, true, false), nullptr);
    EXPECT_TRUE(manager()->getZOrderIndex().empty());
    // The name is taken whatever its case, so create refuses it.
    EXPECT_EQ(manager()->create("cursorleveloverlay"), nullptr);
}

TEST_F(OverlayManagerTest, BringingARootForwardPutsItUnderTheOtherRoots)
{
    Overlay* overlay = GuiToolkitScope::overlay("o");
    PanelGuiElement* first = GuiToolkitScope::panel("First", 0, 0, 1, 1);
    PanelGuiElement* second = GuiToolkitScope::panel("Second", 0, 0, 1, 1);
    overlay->add2D(first);
    overlay->add2D(second);
    // With equal bounds, the root added last answers the hit test.
    EXPECT_EQ(at(0.5f, 0.5f), second);
    // bringToFront moves the panel to the front of the root list and gives it the lower z-order,
    // so the other root now covers it.
    EXPECT_TRUE(second->bringToFront());
    EXPECT_EQ(overlay->getRootElements().front(), second);
    EXPECT_LT(second->getZOrder(), first->getZOrder());
    EXPECT_EQ(at(0.5f, 0.5f), first);
    // A panel that is not a root of the overlay is refused.
    EXPECT_FALSE(overlay->bringToFront(GuiToolkitScope::panel("Stranger")));
    // Removing a root a second time leaves the list as the first removal left it.
    overlay->remove2D(first);
    overlay->remove2D(first);
    EXPECT_EQ(overlay->getRootElements().size(), 1u);
}

TEST_F(OverlayManagerTest, DrawIndexDecidesWhatIsQueued)
{
    GuiToolkitScope::materials()->create("Stone");
    Overlay* drawn = GuiToolkitScope::overlay("Drawn", 300);
    // An overlay created straight through the manager is shown here, but it stays out of the
    // z-order index and out of the render queue until updateZOrderIndex is called.
    Overlay* undrawn = manager()->create("Undrawn");
    // create refuses a name that differs from an existing one only in case.
    ASSERT_EQ(manager()->create("DRAWN"), nullptr);
    undrawn->show();
    for (Overlay* overlay : { drawn, undrawn }) {
        PanelGuiElement* p = GuiToolkitScope::panel(overlay->getName() + "Panel", 0, 0, 1, 1);
        p->setMaterialName("Stone");
        overlay->add2D(p);
    }
    manager()->_queueOverlaysForRendering(1000, 500);
    ASSERT_EQ(manager()->getRenderQueue().size(), 1u);
    // Updating the index twice keeps one entry for the overlay, giving two entries in all.
    undrawn->updateZOrderIndex();
    undrawn->updateZOrderIndex();
    EXPECT_EQ(manager()->getZOrderIndex().size(), 2u);
    manager()->_queueOverlaysForRendering(1000, 500);
    EXPECT_EQ(manager()->getRenderQueue().size(), 2u);
    // A hidden overlay's ops leave the queue on the next pass.
    drawn->hide();
    manager()->_queueOverlaysForRendering(1000, 500);
    EXPECT_EQ(manager()->getRenderQueue().size(), 1u);
}

TEST_F(OverlayManagerTest, FrameListenersHearTheTimeInSeconds)
{
    ManualGuiClock clock;
    // The clock reads 2500, which the listener hears as 2.5 seconds.
    clock.set(2500);
    CountingFrameListener listener;
    manager()->addTimeListener(&listener);
    manager()->_queueOverlaysForRendering(1000, 500);
    // After removal the second pass reaches no listener, so only one time is recorded.
    manager()->removeTimeListener(&listener);
    manager()->_queueOverlaysForRendering(1000, 500);
    EXPECT_EQ(listener.times, std::vector<float> { 2.5f });
}
