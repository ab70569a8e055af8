/*
 * Chains are binary trees: add joins two listeners or chains under a new node, remove rebuilds the
 * path to a removed listener, and release frees every node. Each live node is recorded in a set
 * under the address of its kind's interface part. That lets release tell nodes from listeners by
 * address alone, without calling a listener that may already be deleted. Deliveries count their
 * nesting; a node retired while one runs is emptied at once and deleted only when the outermost
 * delivery returns.
 */
#include "gui_elements/events/EventMulticaster.h"

#include <unordered_set>
#include <vector>

namespace gui_elements {

namespace {

// Every live node, by the address of its kind's interface part.
std::unordered_set<const void*>& liveNodes()
{
    // Keys are interface addresses, not object addresses: a node seen as a KeyListener sits
    // elsewhere than seen as a MouseListener, so identity picks the part its kind is reached
    // through.
    static std::unordered_set<const void*> nodes;
    return nodes;
}

// How many deliveries through chains are running. A listener may leave a
// chain (or a hook be dropped) while a node is delivering to it: the nodes
// taken out meanwhile are emptied and freed only when the outermost
// delivery has returned.
int s_deliveryDepth = 0;

} // namespace

// Only these four kinds have nodes; each add, remove and release overload picks its kind through
// the type of its argument.
template <> EventMulticaster::Kind EventMulticaster::kindOf<MouseListener>()
{
    return Kind::Mouse;
}

template <> EventMulticaster::Kind EventMulticaster::kindOf<MouseMotionListener>()
{
    return Kind::Motion;
}

template <> EventMulticaster::Kind EventMulticaster::kindOf<ActionListener>()
{
    return Kind::Action;
}

template <> EventMulticaster::Kind EventMulticaster::kindOf<KeyListener>()
{
    return Kind::Key;
}

EventMulticaster::EventMulticaster(Kind kind, void* a, void* b)
    : m_kind(kind)
    , m_a(a)
    , m_b(b)
{
    liveNodes().insert(identity());
}

EventMulticaster::~EventMulticaster()
{
    liveNodes().erase(identity());
}

const void* EventMulticaster::identity() const
{
    switch (m_kind) {
    case Kind::Mouse:
        return static_cast<const MouseListener*>(this);
    case Kind::Motion:
        return static_cast<const MouseMotionListener*>(this);
    case Kind::Action:
        return static_cast<const ActionListener*>(this);
    case Kind::Key:
        break;
    }
    return static_cast<const KeyListener*>(this);
}

template <class Listener> bool EventMulticaster::isNode(const Listener* listener)
{
    return listener != nullptr && liveNodes().count(listener) != 0;
}

template <class Listener> Listener* EventMulticaster::addChain(Listener* a, Listener* b)
{
    if (a == nullptr) {
        return b;
    }
    if (b == nullptr) {
        return a;
    }
    const bool chainA = a->isMulticaster();
    const bool chainB = b->isMulticaster();
    // A single listener already inside the other chain returns that chain unchanged, on either
    // side, as does the same single listener twice. Two chains are never searched against each
    // other, even when they share listeners.
    if (chainB && !chainA && contains(b, a)) {
        return b;
    }
    if (chainA && !chainB && contains(a, b)) {
        return a;
    }
    if (!chainA && !chainB && a == b) {
        return a;
    }
    // Two chains are always joined by a new node.
    return new EventMulticaster(kindOf<Listener>(), static_cast<void*>(a), static_cast<void*>(b));
}

void EventMulticaster::retire(EventMulticaster* n)
{
    if (s_deliveryDepth == 0) {
        delete n;
        return;
    }
    liveNodes().erase(n->identity());
    n->m_a = nullptr;
    n->m_b = nullptr;
    // The node leaves the live set now and its sides are nulled, so a running forward skips them
    // and releaseChain no longer treats it as a node.
    retiredNodes().push_back(n);
}

std::vector<EventMulticaster*>& EventMulticaster::retiredNodes()
{
    static std::vector<EventMulticaster*> nodes;
    return nodes;
}

template <class Listener> Listener* EventMulticaster::removeChain(Listener* chain, Listener* listener)
{
    if (chain == listener || chain == nullptr) {
        return nullptr;
    }
    if (!chain->isMulticaster()) {
        return chain;
    }
    EventMulticaster* n = node(chain);
    Listener* a = n->sideA<Listener>();
    Listener* b = n->sideB<Listener>();
    if (listener == a) {
        retire(n);
        return b;
    }
    if (listener == b) {
        retire(n);
        return a;
    }
    // Example: removing L2 from N1(N0(L1,L2),L3). Neither side of N1 is L2, so the recursion
    // retires N0, gives L1 and leaves L3 as it is. Since something changed, N1 is retired and
    // addChain(L1,L3) builds a new node. When a side itself is the listener, the other side is
    // returned without being searched.
    Listener* restA = removeChain(a, listener);
    Listener* restB = removeChain(b, listener);
    // Unchanged sides compare equal by pointer, so a chain without the listener keeps all its
    // nodes.
    if (restA == a && restB == b) {
        return chain;
    }
    retire(n);
    return addChain(restA, restB);
}

template <class Listener> void EventMulticaster::releaseChain(Listener* chain)
{
    // isNode looks only at the live set, so a leaf listener, perhaps deleted already, is never
    // called.
    if (!isNode(chain)) {
        return;
    }
    EventMulticaster* n = node(chain);
    // Both sides are read before retire nulls them, and children are freed before their parent.
    releaseChain(n->sideA<Listener>());
    releaseChain(n->sideB<Listener>());
    retire(n);
}

template <class Listener, class Call> void EventMulticaster::forward(Call call) const
{
    // A node of another kind ignores the call.
    if (m_kind != kindOf<Listener>()) {
        return;
    }
    // Nested nodes of the same chain raise the count further, so nothing is deleted until the
    // outermost node's calls are done.
    ++s_deliveryDepth;
    // Each side is read when its turn comes: one that left the chain during
    // the first call is not called.
    if (Listener* a = sideA<Listener>()) {
        call(a);
    }
    if (Listener* b = sideB<Listener>()) {
        call(b);
    }
    if (--s_deliveryDepth == 0 && !retiredNodes().empty()) {
        std::vector<EventMulticaster*> retired;
        // The list is swapped out first, so the global list is empty again before the deletes run.
        retired.swap(retiredNodes());
        for (EventMulticaster* n : retired) {
            delete n;
        }
    }
}

MouseListener* EventMulticaster::add(MouseListener* a, MouseListener* b)
{
    return addChain(a, b);
}

MouseMotionListener* EventMulticaster::add(MouseMotionListener* a, MouseMotionListener* b)
{
    return addChain(a, b);
}

ActionListener* EventMulticaster::add(ActionListener* a, ActionListener* b)
{
    return addChain(a, b);
}

KeyListener* EventMulticaster::add(KeyListener* a, KeyListener* b)
{
    return addChain(a, b);
}

MouseListener* EventMulticaster::remove(MouseListener* chain, MouseListener* listener)
{
    return removeChain(chain, listener);
}

MouseMotionListener* EventMulticaster::remove(MouseMotionListener* chain, MouseMotionListener* listener)
{
    return removeChain(chain, listener);
}

ActionListener* EventMulticaster::remove(ActionListener* chain, ActionListener* listener)
{
    return removeChain(chain, listener);
}

KeyListener* EventMulticaster::remove(KeyListener* chain, KeyListener* listener)
{
    return removeChain(chain, listener);
}

void EventMulticaster::release(MouseListener* chain)
{
    releaseChain(chain);
}

void EventMulticaster::release(MouseMotionListener* chain)
{
    releaseChain(chain);
}

void EventMulticaster::release(ActionListener* chain)
{
    releaseChain(chain);
}

void EventMulticaster::release(KeyListener* chain)
{
    releaseChain(chain);
}

void EventMulticaster::mouseClicked(MouseEvent* event)
{
    // Both sides get the same event object, so a change the first side makes to it is seen by the
    // second.
    forward<MouseListener>([event](MouseListener* l) { l->mouseClicked(event); });
}

void EventMulticaster::mouseEntered(MouseEvent* event)
{
    forward<MouseListener>([event](MouseListener* l) { l->mouseEntered(event); });
}

void EventMulticaster::mouseExited(MouseEvent* event)
{
    forward<MouseListener>([event](MouseListener* l) { l->mouseExited(event); });
}

void EventMulticaster::mousePressed(MouseEvent* event)
{
    forward<MouseListener>([event](MouseListener* l) { l->mousePressed(event); });
}

void EventMulticaster::mouseReleased(MouseEvent* event)
{
    forward<MouseListener>([event](MouseListener* l) { l->mouseReleased(event); });
}

void EventMulticaster::mouseMoved(MouseEvent* event)
{
    forward<MouseMotionListener>([event](MouseMotionListener* l) { l->mouseMoved(event); });
}

void EventMulticaster::mouseDragged(MouseEvent* event)
{
    forward<MouseMotionListener>([event](MouseMotionListener* l) { l->mouseDragged(event); });
}

void EventMulticaster::mouseDragMoved(MouseEvent* event)
{
    forward<MouseMotionListener>([event](MouseMotionListener* l) { l->mouseDragMoved(event); });
}

void EventMulticaster::actionPerformed(ActionEvent* event)
{
    forward<ActionListener>([event](ActionListener* l) { l->actionPerformed(event); });
}

void EventMulticaster::keyPressed(KeyEvent* event)
{
    forward<KeyListener>([event](KeyListener* l) { l->keyPressed(event); });
}

void EventMulticaster::keyReleased(KeyEvent* event)
{
    forward<KeyListener>([event](KeyListener* l) { l->keyReleased(event); });
}

void EventMulticaster::keyClicked(KeyEvent* event)
{
    forward<KeyListener>([event](KeyListener* l) { l->keyClicked(event); });
}

} // namespace gui_elements
