/*
 * Mouse events ask the target manager for the element under the cursor and update the hovered
 * element. They then act by id on the pressed element, the drag flag and the key focus, and each
 * element gets a MouseEvent copy with itself as source. Key events go unchanged to the focused
 * element when it accepts keys, after a per-key state and time decide whether a held key's event
 * passes. forgetTarget must run before an element is destroyed, because the stored target pointers
 * are called on later events.
 */
#include "gui_elements/events/EventDispatcher.h"

#include "foundation/cvars/CVarCatalogue.h"
#include "gui_elements/GuiClock.h"
#include "gui_elements/events/EventTargets.h"
#include "gui_elements/events/GuiEvent.h"

#include <algorithm>
#include <vector>

namespace gui_elements {

namespace {

// The copy each delivery gets: the record's fields, and the button when it
// is a mouse event.
MouseEvent deliveryCopy(const GuiEvent& event)
{
    // Only the GuiEvent part is assigned; the button is copied only when the incoming event really
    // is a MouseEvent.
    MouseEvent copy;
    static_cast<GuiEvent&>(copy) = event;
    if (const auto* mouse = dynamic_cast<const MouseEvent*>(&event)) {
        copy.button = mouse->button;
    }
    return copy;
}

uint32_t delayOf(const CVar* variable, int32_t fallback)
{
    const int32_t value = variable != nullptr ? variable->intValue() : fallback;
    // A missing variable gives the fallback; a negative value counts as 0, so any later tick
    // passes.
    return static_cast<uint32_t>(std::max(value, 0));
}

// The target and its parents up to the root.
std::vector<PositionTarget*> chainOf(PositionTarget* target)
{
    std::vector<PositionTarget*> chain;
    for (PositionTarget* t = target; t != nullptr; t = t->getPositionTargetParent()) {
        // A parent loop would be a bug elsewhere; it must not hang the input.
        if (std::find(chain.begin(), chain.end(), t) != chain.end()) {
            break;
        }
        chain.push_back(t);
    }
    return chain;
}

} // namespace

EventDispatcher::EventDispatcher(TargetManager* targetManager)
    : m_targetManager(targetManager)
{
}

bool EventDispatcher::dispatchEvent(GuiEvent* event)
{
    if (event == nullptr) {
        return false;
    }
    if (event->id >= ME_CLICKED && event->id <= ME_LAST) {
        return dispatchMouseEvent(event);
    }
    if (event->id >= KE_RELEASED && event->id <= KE_LAST) {
        return dispatchKeyEvent(event);
    }
    return false;
}

bool EventDispatcher::dispatchMouseEvent(GuiEvent* event)
{
    m_lastX = event->x;
    m_lastY = event->y;
    PositionTarget* target = m_targetManager != nullptr
        ? m_targetManager->getPositionTargetAt(event->x, event->y, true)
        : nullptr;
    // This runs before the switch, so a target hears it was entered before it is pressed.
    updateMouseOver(event, target);

    switch (event->id) {
    case ME_PRESSED:
        // Only a single click starts a drag; the press of a double click does not.
        m_dragging = event->clickCount == 1;
        m_pressedTarget = target;
        if (target != nullptr) {
            sendPressedEvent(event, target);
        }
        setKeyFocus(target);
        break;
    case ME_RELEASED:
        // Over the pressed element a release becomes a click, over another element an enter.
        // Either goes out before the pressed element gets the release itself, wherever the cursor
        // is.
        if (target != nullptr && target == m_pressedTarget) {
            sendMouseEvent(event, target, ME_CLICKED, false, 0);
        } else if (target != nullptr) {
            sendMouseEvent(event, target, ME_ENTERED, false, 0);
        }
        if (m_pressedTarget != nullptr) {
            sendPressedEvent(event, m_pressedTarget);
        }
        m_dragging = false;
        m_pressedTarget = nullptr;
        break;
    case ME_MOVED:
    case ME_WHEEL:
    case ME_DRAGGED:
        // Once a drag has left the pressed element, only that element hears of moves, as
        // ME_DRAGGED with the ME_DRAG bit, and the event counts as consumed. Otherwise the element
        // under the cursor gets the event with its own id.
        if (m_dragging && target != m_pressedTarget) {
            if (m_pressedTarget != nullptr) {
                sendMouseEvent(event, m_pressedTarget, ME_DRAGGED, true, ME_DRAG);
            }
        } else if (target != nullptr) {
            sendPressedEvent(event, target);
        }
        break;
    default:
        break;
    }
    return event->consumed;
}

void EventDispatcher::sendPressedEvent(GuiEvent* event, PositionTarget* target)
{
    MouseEvent copy = deliveryCopy(*event);
    copy.source = target;
    target->processEvent(&copy);
    event->consumed = true;
}

void EventDispatcher::sendMouseEvent(
    GuiEvent* event, PositionTarget* target, int32_t id, bool consume, uint32_t extraModifiers)
{
    MouseEvent copy = deliveryCopy(*event);
    copy.source = target;
    copy.id = id;
    copy.modifiers = event->modifiers | extraModifiers;
    target->processEvent(&copy);
    if (consume) {
        event->consumed = true;
    }
}

void EventDispatcher::updateMouseOver(GuiEvent* event, PositionTarget* target)
{
    if (target == m_mouseOverTarget) {
        return;
    }
    // While something is dragged only the pressed element hears of crossings.
    if (m_mouseOverTarget != nullptr && (!m_dragging || m_mouseOverTarget == m_pressedTarget)) {
        sendMouseEvent(event, m_mouseOverTarget, ME_EXITED, false, 0);
    }
    if (target != nullptr && (!m_dragging || target == m_pressedTarget)) {
        sendMouseEvent(event, target, ME_ENTERED, false, 0);
    }
    m_mouseOverTarget = target;
}

bool EventDispatcher::dispatchKeyEvent(GuiEvent* event)
{
    auto* key = dynamic_cast<KeyEvent*>(event);
    // The state tables hold key codes 0 to 255 only.
    if (key == nullptr || key->keyCode < 0 || key->keyCode >= static_cast<int32_t>(m_keyStates.size())) {
        return false;
    }
    const bool focusTakesKeys = m_keyFocus != nullptr && m_keyFocus->acceptsKeys();
    if (event->id == KE_TYPED) {
        // Every keystroke counts: no repeat filter, and the key states stay.
        if (focusTakesKeys) {
            m_keyFocus->processEvent(event);
        }
        return event->consumed;
    }
    const auto k = static_cast<size_t>(key->keyCode);
    const uint32_t now = guiTickCount();
    const uint32_t elapsed = now - m_keyTimes[k];

    bool delivered = false;
    if (event->id != KE_CLICKED) {
        const uint8_t state = m_keyStates[k];
        // Example with the defaults and a held key sending every 30 ticks from 0: the events at 0,
        // at 420 (first past 400), then at 540 and 660 (each over 100 after the last) pass.
        // KE_CLICKED never passes.
        delivered = state == 0 || (state == 1 && elapsed > delayOf(cv_g_delayKeyRepeat, 400))
            || (state == 2 && elapsed > delayOf(cv_g_delayKey, 100));
    }
    bool result = false;
    if (delivered) {
        if (focusTakesKeys) {
            m_keyFocus->processEvent(event);
        }
        result = event->consumed;
        m_keyTimes[k] = now;
        m_keyStates[k] = m_keyStates[k] == 0 ? 1 : 2;
    } else if (event->id == KE_RELEASED && focusTakesKeys) {
        m_keyFocus->processEvent(event);
    }
    if (event->id == KE_RELEASED || event->id == KE_CLICKED) {
        m_keyStates[k] = 0;
    }
    return result;
}

void EventDispatcher::setKeyFocus(PositionTarget* target)
{
    if (target == m_keyFocus) {
        return;
    }
    // Example: focus moves from C to D, both children of B under root A. The chains [C,B,A] and
    // [D,B,A] meet at B, so only C (with true) and D (with false) are told. A null target tells
    // the whole old chain.
    const std::vector<PositionTarget*> oldChain = chainOf(m_keyFocus);
    const std::vector<PositionTarget*> newChain = chainOf(target);

    // The first of the new chain that the old chain holds.
    size_t oldAncestor = oldChain.size();
    size_t newAncestor = newChain.size();
    for (size_t i = 0; i < newChain.size() && newAncestor == newChain.size(); ++i) {
        auto it = std::find(oldChain.begin(), oldChain.end(), newChain[i]);
        if (it != oldChain.end()) {
            newAncestor = i;
            oldAncestor = static_cast<size_t>(it - oldChain.begin());
        }
    }
    // The old chain is told from the common element downward, then the new chain upward.
    // m_keyFocus changes only afterwards, so getKeyFocus still gives the old focus during these
    // calls.
    for (size_t i = oldAncestor; i-- > 0;) {
        oldChain[i]->onKeyFocus(true);
    }
    for (size_t i = 0; i < newAncestor; ++i) {
        newChain[i]->onKeyFocus(false);
    }
    m_keyFocus = target;
}

void EventDispatcher::forgetTarget(const PositionTarget* target)
{
    if (m_pressedTarget == target) {
        m_pressedTarget = nullptr;
    }
    if (m_keyFocus == target) {
        m_keyFocus = nullptr;
    }
    if (m_mouseOverTarget == target) {
        m_mouseOverTarget = nullptr;
    }
}

} // namespace gui_elements
