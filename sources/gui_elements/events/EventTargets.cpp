/*
 * Keeps the listeners that events are handed to, for each kind of element part. The mouse, motion,
 * action and key parts each hold the head of a chain that EventMulticaster builds and tears down.
 * Every add or remove also records or erases the part in the listener's own target set, so the
 * listener and the chain change together. The scroll part holds a single listener directly. Motion
 * and key parts deliver events to their chain by id, and each chain-holding part's destructor
 * releases the chain nodes.
 */
#include "gui_elements/events/EventTargets.h"

#include "gui_elements/events/EventMulticaster.h"
#include "gui_elements/events/GuiEvent.h"

namespace gui_elements {

void MouseTarget::addMouseListener(MouseListener* listener)
{
    if (listener == nullptr) {
        return;
    }
    listener->addTarget(this);
    // EventMulticaster::add returns the chain's new head, and that value must replace the stored
    // pointer.
    m_mouseListener = EventMulticaster::add(m_mouseListener, listener);
}

void MouseTarget::removeMouseListener(MouseListener* listener)
{
    if (listener == nullptr) {
        return;
    }
    listener->eraseTarget(this);
    // The stored head is replaced by whatever remove returns, since the head may change.
    m_mouseListener = EventMulticaster::remove(m_mouseListener, listener);
}

MouseTarget::~MouseTarget()
{
    EventMulticaster::release(m_mouseListener);
}

MouseMotionListener* MouseMotionTarget::addMouseMotionListener(MouseMotionListener* listener)
{
    if (listener != nullptr) {
        listener->addTarget(this);
        m_motionListener = EventMulticaster::add(m_motionListener, listener);
    }
    // The current head is returned even when the listener is null, so callers always get the chain
    // as it stands.
    return m_motionListener;
}

void MouseMotionTarget::removeMouseMotionListener(MouseMotionListener* listener)
{
    if (listener == nullptr) {
        return;
    }
    listener->eraseTarget(this);
    m_motionListener = EventMulticaster::remove(m_motionListener, listener);
}

void MouseMotionTarget::deliverMotionEvent(GuiEvent* event)
{
    // Without a chain nothing happens, and the event is not even marked consumed.
    if (m_motionListener == nullptr) {
        return;
    }
    // An event that is not a MouseEvent skips the switch but is still marked consumed below.
    auto* mouse = dynamic_cast<MouseEvent*>(event);
    if (mouse != nullptr) {
        switch (event->id) {
        case ME_MOVED:
        // Wheel events also go to mouseMoved; the wheel amount travels in z.
        case ME_WHEEL:
            m_motionListener->mouseMoved(mouse);
            break;
        case ME_DRAGGED:
            m_motionListener->mouseDragged(mouse);
            break;
        case ME_DRAG_MOVED:
            m_motionListener->mouseDragMoved(mouse);
            break;
        // Press, release, enter, exit and the other drag ids reach no listener here, yet they are
        // still consumed.
        default:
            break;
        }
    }
    // Once a chain exists, every event that reaches this point is consumed, whatever its type or
    // id.
    event->consumed = true;
}

MouseMotionTarget::~MouseMotionTarget()
{
    EventMulticaster::release(m_motionListener);
}

void ActionTarget::addActionListener(ActionListener* listener)
{
    if (listener == nullptr) {
        return;
    }
    listener->addTarget(this);
    m_actionListener = EventMulticaster::add(m_actionListener, listener);
}

void ActionTarget::removeActionListener(ActionListener* listener)
{
    if (listener == nullptr) {
        return;
    }
    listener->eraseTarget(this);
    m_actionListener = EventMulticaster::remove(m_actionListener, listener);
}

ActionTarget::~ActionTarget()
{
    EventMulticaster::release(m_actionListener);
}

void KeyTarget::addKeyListener(KeyListener* listener)
{
    if (listener == nullptr) {
        return;
    }
    listener->addTarget(this);
    m_keyListener = EventMulticaster::add(m_keyListener, listener);
}

void KeyTarget::removeKeyListener(KeyListener* listener)
{
    if (listener == nullptr) {
        return;
    }
    listener->eraseTarget(this);
    m_keyListener = EventMulticaster::remove(m_keyListener, listener);
}

void KeyTarget::deliverKeyEvent(GuiEvent* event)
{
    auto* key = dynamic_cast<KeyEvent*>(event);
    // A non-key event or a missing chain leaves the event untouched, including its source.
    if (key == nullptr || m_keyListener == nullptr) {
        return;
    }
    // The source is set to this target before any listener sees the event, even for ids that match
    // no branch, such as KE_TYPED (2503).
    key->source = this;
    if (key->id == KE_RELEASED) {
        m_keyListener->keyPressed(key);
    } else if (key->id == KE_HELD) {
        m_keyListener->keyReleased(key);
    } else if (key->id == KE_CLICKED) {
        m_keyListener->keyClicked(key);
    }
}

KeyTarget::~KeyTarget()
{
    EventMulticaster::release(m_keyListener);
}

void ScrollTarget::addScrollListener(ScrollListener* listener)
{
    // Only one listener is kept, so the old one forgets this target first; passing null simply
    // clears the slot.
    if (m_scrollListener != nullptr) {
        m_scrollListener->eraseTarget(this);
    }
    m_scrollListener = listener;
    if (listener != nullptr) {
        listener->addTarget(this);
    }
}

void ScrollTarget::removeScrollListener(ScrollListener* listener)
{
    // Removing any listener other than the one that is set does nothing, so removing a stale
    // listener cannot clear its replacement.
    if (listener == nullptr || listener != m_scrollListener) {
        return;
    }
    listener->eraseTarget(this);
    m_scrollListener = nullptr;
}

} // namespace gui_elements
