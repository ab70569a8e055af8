/*
 * Sends mouse and key events through the overlay manager and its event dispatcher, and records
 * what each listener hears in one shared journal, so tests can check both which listeners were
 * notified and in what order. The fixture places two panels in a shown overlay. Tests check
 * pressing, dragging, mouse-over, key focus along parent chains, held-key repeat timed by a manual
 * clock, pressable actions, and how destroyed elements are cleared from the dispatcher. Listeners
 * are added in SetUp and removed in TearDown, so a test that replaces a panel must leave a valid
 * one behind.
 */
#include "gui_elements/events/EventDispatcher.h"

#include "foundation/cvars/CVarCatalogue.h"
#include "gui_elements/events/GuiPressable.h"

#include "support/GuiTestSupport.h"

#include <gtest/gtest.h>

using namespace gui_elements;
using testing_support::GuiToolkitScope;
using testing_support::Journal;
using testing_support::keyEvent;
using testing_support::ManualGuiClock;
using testing_support::mouseEvent;
using testing_support::RecordingListener;

namespace {

// Two panels side by side in one shown overlay, each heard by its own listener.
class DispatcherTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Panel A spans x 0 to 0.4 and B spans 0.5 to 0.9, both from y 0 to 0.4; points such as
        // (0.45, 0.9) hit neither.
        overlay = GuiToolkitScope::overlay("screen");
        a = GuiToolkitScope::panel("A", 0.0f, 0.0f, 0.4f, 0.4f);
        b = GuiToolkitScope::panel("B", 0.5f, 0.0f, 0.4f, 0.4f);
        overlay->add2D(a);
        overlay->add2D(b);
        a->addMouseListener(&listenerA);
        a->addMouseMotionListener(&listenerA);
        b->addMouseListener(&listenerB);
        b->addMouseMotionListener(&listenerB);
    }
    void TearDown() override
    {
        a->removeMouseListener(&listenerA);
        a->removeMouseMotionListener(&listenerA);
        b->removeMouseListener(&listenerB);
        b->removeMouseMotionListener(&listenerB);
    }
    // Routes through the overlay manager rather than the dispatcher directly, and reports whether
    // anything consumed the event.
    bool send(int32_t id, float x, float y, int32_t clicks = 1)
    {
        MouseEvent event = mouseEvent(id, x, y, clicks);
        GuiToolkitScope::overlays()->processEvent(&event);
        return event.consumed;
    }
    EventDispatcher& dispatcher() { return *GuiToolkitScope::overlays()->getDispatcher(); }

    GuiToolkitScope gui;
    Journal journal;
    RecordingListener listenerA { "A", journal };
    RecordingListener listenerB { "B", journal };
    Overlay* overlay = nullptr;
    PanelGuiElement* a = nullptr;
    PanelGuiElement* b = nullptr;
};

// A panel that takes the keyboard and tells its focus changes.
class FocusPanel : public PanelGuiElement {
public:
    // The journal is held by reference, so each panel must be deleted before the fixture's journal
    // goes away.
    FocusPanel(const std::string& name, Journal& journal)
        : PanelGuiElement(name)
        , m_journal(journal)
    {
    }
    bool acceptsKeys() const override { return true; }
    // Logs the panel name with the flag exactly as passed, so tests check the order and value of
    // focus notifications.
    void onKeyFocus(bool on) override
    {
        m_journal.push_back(getName() + (on ? ":focus-true" : ":focus-false"));
    }
    void processEvent(GuiEvent* event) override
    {
        // Key events are logged by id and stop here; lower ids go on to the panel's normal
        // handling.
        if (event->id >= KE_RELEASED) {
            m_journal.push_back(getName() + ":" + std::to_string(event->id));
            return;
        }
        PanelGuiElement::processEvent(event);
    }

private:
    Journal& m_journal;
};

} // namespace

TEST_F(DispatcherTest, PressAndReleaseOnOneElementClickIt)
{
    EXPECT_TRUE(send(ME_PRESSED, 0.1f, 0.1f));
    EXPECT_TRUE(send(ME_RELEASED, 0.1f, 0.1f));
    // A single press and release produce four notifications to A and none to B.
    EXPECT_EQ(journal, (Journal { "A:505", "A:501", "A:500", "A:502" }));
    // Releasing ends the drag and clears the pressed target.
    EXPECT_FALSE(dispatcher().isDragging());
    EXPECT_EQ(dispatcher().getPressedTarget(), nullptr);
}

TEST_F(DispatcherTest, DraggingFromOneElementToAnother)
{
    // The first move puts the cursor over A before the press, so the drag starts from A.
    send(ME_MOVED, 0.1f, 0.1f, -1);
    send(ME_PRESSED, 0.1f, 0.1f);
    EXPECT_TRUE(dispatcher().isDragging());
    journal.clear();
    EXPECT_TRUE(send(ME_DRAGGED, 0.6f, 0.1f));
    EXPECT_TRUE(send(ME_MOVED, 0.7f, 0.1f, -1));
    // Motion during the drag still goes to A, with the drag bit set in its modifiers.
    EXPECT_EQ(listenerA.lastDragModifiers & ME_DRAG, ME_DRAG);
    EXPECT_TRUE(send(ME_RELEASED, 0.7f, 0.1f));
    // A leaves as the cursor goes, drags follow A, B hears only the release's enter.
    EXPECT_EQ(journal, (Journal { "A:506", "A:507", "A:507", "B:505", "A:502" }));
}

TEST_F(DispatcherTest, MovesReachTheElementUnderTheCursor)
{
    EXPECT_TRUE(send(ME_MOVED, 0.1f, 0.1f, -1));
    EXPECT_TRUE(send(ME_MOVED, 0.6f, 0.1f, -1));
    // No element consumes a move into empty space, but the position is recorded anyway.
    EXPECT_FALSE(send(ME_MOVED, 0.45f, 0.9f, -1)) << "nothing under the cursor";
    EXPECT_EQ(journal, (Journal { "A:505", "A:503", "A:506", "B:505", "B:503", "B:506" }));
    EXPECT_FLOAT_EQ(dispatcher().getLastX(), 0.45f);
}

TEST_F(DispatcherTest, PressOnEmptySpaceDropsTheFocusAndIsNotConsumed)
{
    send(ME_PRESSED, 0.1f, 0.1f);
    send(ME_RELEASED, 0.1f, 0.1f);
    // Clicking A gives it the key focus.
    EXPECT_EQ(dispatcher().getKeyFocus(), a->asPositionTarget());
    // A press that hits no element clears the focus and is reported as not consumed.
    EXPECT_FALSE(send(ME_PRESSED, 0.45f, 0.9f));
    EXPECT_EQ(dispatcher().getKeyFocus(), nullptr);
    EXPECT_FALSE(send(ME_RELEASED, 0.45f, 0.9f));
}

TEST_F(DispatcherTest, ADoubleClickPressFiresAPressableAtOnce)
{
    GuiPressable pressable("fire");
    pressable.setElement(a);
    a->addMouseListener(&pressable);
    a->addActionListener(&listenerA);
    // A press with a click count of 2 starts no drag and fires the pressable's command at once,
    // leaving its pressed count at 0.
    send(ME_PRESSED, 0.1f, 0.1f, 2);
    EXPECT_FALSE(dispatcher().isDragging());
    EXPECT_EQ(listenerA.lastCommand, "fire");
    EXPECT_EQ(pressable.getPressed(), 0);
    send(ME_RELEASED, 0.1f, 0.1f);
    // A later single press counts as pressed, and its release resets the count and fires the
    // action between the release notifications.
    send(ME_PRESSED, 0.1f, 0.1f);
    EXPECT_EQ(pressable.getPressed(), 1);
    journal.clear();
    send(ME_RELEASED, 0.1f, 0.1f);
    EXPECT_EQ(pressable.getPressed(), 0);
    EXPECT_EQ(journal, (Journal { "A:500", "A:1001", "A:502" }));
    a->removeActionListener(&listenerA);
}

TEST_F(DispatcherTest, APressableActsOnlyWhileItsElementTakesActions)
{
    GuiPressable pressable("go");
    pressable.setElement(a);
    a->addActionListener(&listenerA);
    a->setEnabled(false);
    // With the element disabled the action reaches no listener.
    pressable.fireAction(1, 1);
    EXPECT_TRUE(journal.empty());
    a->setEnabled(true);
    pressable.fireAction(1, 1);
    EXPECT_EQ(journal, (Journal { "A:1001" }));
    GuiPressable loose("loose");
    // This pressable has no element, and the call is only expected to return.
    loose.fireAction(0, 1);
    a->removeActionListener(&listenerA);
}

TEST_F(DispatcherTest, DestroyedElementsLeaveTheDispatcher)
{
    send(ME_PRESSED, 0.1f, 0.1f);
    ASSERT_EQ(dispatcher().getPressedTarget(), a->asPositionTarget());
    a->removeMouseListener(&listenerA);
    a->removeMouseMotionListener(&listenerA);
    // Destroying only queues the element, yet the dispatcher drops it as pressed target, key focus
    // and mouse-over target at once, before the pending list is flushed.
    GuiToolkitScope::elements()->destroyElement("A", ElementMap::Instances);
    EXPECT_EQ(dispatcher().getPressedTarget(), nullptr);
    EXPECT_EQ(dispatcher().getKeyFocus(), nullptr);
    EXPECT_EQ(dispatcher().getMouseOverTarget(), nullptr);
    GuiToolkitScope::elements()->destroyPendingElements();
    a = nullptr;
    journal.clear();
    // The release at A's old place reaches no one, and the move reaches only B.
    send(ME_RELEASED, 0.1f, 0.1f);
    send(ME_MOVED, 0.6f, 0.1f, -1);
    EXPECT_EQ(journal, (Journal { "B:505", "B:503" }));
    // TearDown removes listeners from a, so a fresh panel named A is created for it to work on.
    a = GuiToolkitScope::panel("A");
}

TEST_F(DispatcherTest, FocusMovesAcrossTheChainOfParents)
{
    // These panels are made with new rather than through the scope, so the test removes and
    // deletes them itself.
    auto* parent = new FocusPanel("Parent", journal);
    auto* first = new FocusPanel("First", journal);
    auto* second = new FocusPanel("Second", journal);
    parent->addChild(first);
    parent->addChild(second);
    dispatcher().setKeyFocus(first->asPositionTarget());
    // Focusing First notifies First and then its parent.
    EXPECT_EQ(journal, (Journal { "First:focus-false", "Parent:focus-false" }));
    journal.clear();
    dispatcher().setKeyFocus(second->asPositionTarget());
    // Moving between siblings notifies the old focus, then the new one; the shared parent is not
    // notified again.
    EXPECT_EQ(journal, (Journal { "First:focus-true", "Second:focus-false" }));
    journal.clear();
    dispatcher().setKeyFocus(second->asPositionTarget());
    // Setting the same focus again sends no notification.
    EXPECT_TRUE(journal.empty());
    dispatcher().setKeyFocus(nullptr);
    EXPECT_EQ(journal, (Journal { "Parent:focus-true", "Second:focus-true" }));
    // The children are removed before deletion so the parent holds no pointers to deleted panels.
    parent->removeChild("First");
    parent->removeChild("Second");
    delete first;
    delete second;
    delete parent;
}

TEST_F(DispatcherTest, HeldKeysRepeatAfterTheFirstDelayAndThenFaster)
{
    ASSERT_NE(cv_g_delayKey, nullptr);
    EXPECT_EQ(cv_g_delayKey->intValue(), 100);
    EXPECT_EQ(cv_g_delayKeyRepeat->intValue(), 400);
    ManualGuiClock clock;
    clock.set(10000);
    auto* focus = new FocusPanel("Focus", journal);
    dispatcher().setKeyFocus(focus->asPositionTarget());
    journal.clear();

    std::vector<uint32_t> deliveredAt;
    // Held events arrive every 20 ticks. The first one is delivered, the next only once more than
    // 400 has passed (420), then each time more than 100 has passed since the last (540, 660, 780,
    // 900).
    for (uint32_t t = 0; t < 1000; t += 20) {
        clock.set(10000 + t);
        KeyEvent held = keyEvent(KE_HELD, 30);
        const size_t before = journal.size();
        dispatcher().dispatchEvent(&held);
        if (journal.size() > before) {
            deliveredAt.push_back(t);
        }
    }
    EXPECT_EQ(deliveredAt, (std::vector<uint32_t> { 0, 420, 540, 660, 780, 900 }));
    clock.set(11000);
    journal.clear();
    KeyEvent clicked = keyEvent(KE_CLICKED, 30);
    KeyEvent released = keyEvent(KE_RELEASED, 30);
    // Neither key event is reported as consumed, and only one of the two reaches the focus
    // journal.
    EXPECT_FALSE(dispatcher().dispatchEvent(&clicked));
    EXPECT_FALSE(dispatcher().dispatchEvent(&released));
    EXPECT_EQ(journal, (Journal { "Focus:2500" }));

    // The rhythm starts again with the next press.
    journal.clear();
    clock.set(11010);
    KeyEvent again = keyEvent(KE_HELD, 30);
    // After the release the timer starts again, so the next held event is delivered at once.
    dispatcher().dispatchEvent(&again);
    EXPECT_EQ(journal, (Journal { "Focus:2501" }));
    // Key code 300 is refused and not dispatched.
    KeyEvent outOfRange = keyEvent(KE_HELD, 300);
    EXPECT_FALSE(dispatcher().dispatchEvent(&outOfRange));
    dispatcher().setKeyFocus(nullptr);
    delete focus;
}

TEST_F(DispatcherTest, EveryTypedKeyReachesTheFocusAndLeavesTheRepeatAlone)
{
    ManualGuiClock clock;
    clock.set(10000);
    auto* focus = new FocusPanel("Focus", journal);
    dispatcher().setKeyFocus(focus->asPositionTarget());
    journal.clear();
    // Three quick presses of one key in one tick, then the key held.
    for (int i = 0; i < 3; ++i) {
        KeyEvent typed = keyEvent(KE_TYPED, 30);
        dispatcher().dispatchEvent(&typed);
    }
    KeyEvent held = keyEvent(KE_HELD, 30);
    dispatcher().dispatchEvent(&held);
    EXPECT_EQ(journal, (Journal { "Focus:2503", "Focus:2503", "Focus:2503", "Focus:2501" }));

    // Without a focus that takes keys they go nowhere, not to global listeners.
    dispatcher().setKeyFocus(nullptr);
    Journal keys;
    RecordingListener global("G", keys);
    GuiToolkitScope::overlays()->addKeyListener(&global);
    KeyEvent typed = keyEvent(KE_TYPED, 31);
    GuiToolkitScope::overlays()->processEvent(&typed);
    // With no focus, a typed key is left unconsumed and the global key listener is not called
    // either.
    EXPECT_FALSE(typed.consumed);
    EXPECT_TRUE(keys.empty());
    GuiToolkitScope::overlays()->removeKeyListener(&global);
    delete focus;
}

TEST_F(DispatcherTest, KeysTheGuiLeavesGoToTheGlobalKeyListeners)
{
    Journal keys;
    RecordingListener global("G", keys);
    OverlayManager* overlays = GuiToolkitScope::overlays();
    overlays->addKeyListener(&global);
    // Adding the listener records the overlay manager as its one target.
    EXPECT_EQ(static_cast<KeyListener&>(global).getTargets().size(), 1u);
    KeyEvent held = keyEvent(KE_HELD, 57);
    overlays->processEvent(&held);
    KeyEvent released = keyEvent(KE_RELEASED, 57);
    overlays->processEvent(&released);
    // The key listener's operations take 2500 as pressed and 2501 as released.
    EXPECT_EQ(keys, (Journal { "G:2501", "G:2500" }));
    overlays->removeKeyListener(&global);
    // Removing the same listener a second time is harmless, and it leaves the target list empty.
    overlays->removeKeyListener(&global);
    EXPECT_TRUE(static_cast<KeyListener&>(global).getTargets().empty());
    GuiEvent other;
    other.id = 7;
    // An event id the dispatcher does not handle is reported as not dispatched.
    EXPECT_FALSE(dispatcher().dispatchEvent(&other));
}
