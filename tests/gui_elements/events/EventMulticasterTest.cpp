/*
 * Checks the static add, remove and contains helpers that build listener chains, and how an
 * element uses them. A chain is itself a listener that passes each call on to its members. The
 * element holds one listener pointer, which may be a plain listener or a chain, and each listener
 * keeps a list of the elements it is attached to. RecordingListener writes one journal entry per
 * call it receives, so the journal's order shows the order of delivery.
 */
#include "gui_elements/events/EventMulticaster.h"

#include "gui_elements/events/GuiEvent.h"

#include "support/GuiTestSupport.h"

#include <gtest/gtest.h>

using namespace gui_elements;
using testing_support::Journal;
using testing_support::mouseEvent;
using testing_support::RecordingListener;
using testing_support::TestElement;

TEST(EventMulticaster, AddAndRemoveFollowTheChainRules)
{
    Journal journal;
    RecordingListener a("A", journal);
    RecordingListener b("B", journal);
    RecordingListener c("C", journal);
    MouseListener* la = &a;
    MouseListener* lb = &b;
    MouseListener* lc = &c;

    // No chain node is made until two distinct listeners meet: adding a listener to itself or to
    // null gives back that same listener.
    EXPECT_EQ(EventMulticaster::add(la, la), la);
    EXPECT_EQ(EventMulticaster::add(static_cast<MouseListener*>(nullptr), la), la);
    EXPECT_EQ(EventMulticaster::add(la, static_cast<MouseListener*>(nullptr)), la);
    // Removing the only listener leaves null, and removing a listener that is absent gives back
    // the input pointer.
    EXPECT_EQ(EventMulticaster::remove(la, la), nullptr);
    EXPECT_EQ(EventMulticaster::remove(la, lb), la);

    MouseListener* chain = EventMulticaster::add(la, lb);
    ASSERT_TRUE(chain->isMulticaster());
    EXPECT_EQ(EventMulticaster::add(chain, la), chain) << "no duplicates";
    // A listener that is already in the chain is not added again, whichever side it is passed on,
    // and the same chain pointer comes back.
    EXPECT_EQ(EventMulticaster::add(lb, chain), chain);
    chain = EventMulticaster::add(chain, lc);
    EXPECT_TRUE(EventMulticaster::contains(chain, lc));
    RecordingListener outsider("D", journal);
    // Removing a listener that was never added leaves the chain pointer unchanged.
    EXPECT_EQ(EventMulticaster::remove(chain, static_cast<MouseListener*>(&outsider)), chain);

    MouseEvent click = mouseEvent(ME_CLICKED, 0, 0);
    chain->mouseClicked(&click);
    // The chain forwards to its members in the order they were added: A, then B, then C.
    EXPECT_EQ(journal, (Journal { "A:500", "B:500", "C:500" }));

    chain = EventMulticaster::remove(chain, lb);
    journal.clear();
    chain->mouseClicked(&click);
    EXPECT_EQ(journal, (Journal { "A:500", "C:500" }));
    // With only C left, remove gives back the bare listener C and not a chain of one member.
    chain = EventMulticaster::remove(chain, la);
    EXPECT_EQ(chain, lc) << "the last node goes with the second-last listener";
    EXPECT_EQ(EventMulticaster::remove(chain, lc), nullptr);
}

TEST(EventMulticaster, AnElementWithTwoListenersTellsBothButDragEventsReachOnlyASingleOne)
{
    Journal journal;
    RecordingListener a("A", journal);
    RecordingListener b("B", journal);
    TestElement e("e");
    e.addMouseListener(&a);
    for (int32_t id : { ME_DRAG_ENTERED, ME_DRAG_EXITED, ME_DRAG_DROPPED }) {
        MouseEvent event = mouseEvent(id, 0, 0);
        e.processEvent(&event);
    }
    // With a single listener attached, drag entered, drag exited and drag dropped all reach A.
    EXPECT_EQ(journal, (Journal { "A:508", "A:509", "A:511" }));
    journal.clear();

    e.addMouseListener(&b);
    for (int32_t id : { ME_ENTERED, ME_DRAG_ENTERED, ME_DRAG_EXITED, ME_DRAG_DROPPED }) {
        MouseEvent event = mouseEvent(id, 0, 0);
        e.processEvent(&event);
    }
    // Once B joins, the ordinary enter reaches both listeners, but the three drag events that A
    // alone heard before now leave no entry at all.
    EXPECT_EQ(journal, (Journal { "A:505", "B:505" }));
    // A records the element as its target once, even though the element now reaches it through a
    // chain.
    EXPECT_EQ(static_cast<MouseListener&>(a).getTargets().size(), 1u);
    e.removeMouseListener(&a);
    e.removeMouseListener(&b);
    // Detaching both listeners empties A's target list and leaves the element with no mouse
    // listener.
    EXPECT_TRUE(static_cast<MouseListener&>(a).getTargets().empty());
    EXPECT_EQ(e.getMouseListener(), nullptr);
}

TEST(EventMulticaster, MotionChainsForwardEveryMotionOperation)
{
    Journal journal;
    RecordingListener a("A", journal);
    RecordingListener b("B", journal);
    TestElement e("e");
    e.addMouseMotionListener(&a);
    e.addMouseMotionListener(&a);
    // Adding the same motion listener twice records its target only once.
    EXPECT_EQ(static_cast<MouseMotionListener&>(a).getTargets().size(), 1u) << "the target is recorded once";
    e.addMouseMotionListener(&b);
    for (int32_t id : { ME_MOVED, ME_WHEEL, ME_DRAGGED, ME_DRAG_MOVED }) {
        MouseEvent event = mouseEvent(id, 0, 0);
        e.deliverMotionEvent(&event);
        EXPECT_TRUE(event.consumed);
    }
    // For each motion kind the chain calls A and then B, and every such event comes back consumed.
    EXPECT_EQ(journal, (Journal { "A:503", "B:503", "A:504", "B:504", "A:507", "B:507", "A:510", "B:510" }));

    // Any event reaching a chain is consumed, whether anyone hears it or not.
    journal.clear();
    MouseEvent other = mouseEvent(ME_CLICKED, 0, 0);
    e.deliverMotionEvent(&other);
    EXPECT_TRUE(other.consumed);
    EXPECT_TRUE(journal.empty());
    e.removeMouseMotionListener(&a);
    e.removeMouseMotionListener(&b);
    MouseEvent alone = mouseEvent(ME_MOVED, 0, 0);
    e.deliverMotionEvent(&alone);
    // With no listener left the element consumes nothing, unlike the chain, which consumed even
    // the click that no one heard.
    EXPECT_FALSE(alone.consumed);
}

TEST(EventMulticaster, AnElementGoingAwayFreesItsChainButNotItsListeners)
{
    Journal journal;
    RecordingListener a("A", journal);
    auto b = std::make_unique<RecordingListener>("B", journal);
    {
        TestElement e("e");
        e.addMouseListener(&a);
        e.addMouseListener(b.get());
        e.addActionListener(&a);
        // A now sits in both a mouse chain and an action chain of the same element.
        e.addActionListener(b.get());
        // The owner deletes one listener without detaching it first.
        b.reset();
    }
    MouseEvent click = mouseEvent(ME_CLICKED, 0, 0);
    // After the element is gone, A still answers a direct call, and the journal holds only A's own
    // entry.
    a.mouseClicked(&click);
    EXPECT_EQ(journal, (Journal { "A:500" }));
}
