// The parts of an element that events and listeners attach to. An element
// is a mouse target, a motion target and an action target at once; each part
// keeps one listener pointer, the head of its chain (EventMulticaster).
#pragma once

#include <cstdint>

namespace gui_elements {

struct GuiEvent;
class ActionListener;
class MouseListener;
class MouseMotionListener;
class KeyListener;
class ScrollListener;

class EventTarget {
public:
    virtual ~EventTarget() = default;
    virtual void processEvent(GuiEvent* event) = 0;
};

// A target with a place on screen and a parent, as the dispatcher sees it.
class PositionTarget : public EventTarget {
public:
    // Left and top in the target's own metrics.
    virtual float getLeft() const = 0;
    virtual float getTop() const = 0;
    // The parent's mouse-target part; null for a root.
    virtual PositionTarget* getPositionTargetParent() const = 0;
    virtual bool acceptsKeys() const { return false; }
    // Told as the keyboard focus moves across the chain of parents.
    virtual void onKeyFocus(bool) { }
};

class MouseTarget : public PositionTarget {
public:
    // Null is ignored. The target is recorded in the listener's target set.
    // Widgets made of parts pass their listeners on to the parts as well.
    virtual void addMouseListener(MouseListener* listener);
    virtual void removeMouseListener(MouseListener* listener);
    MouseListener* getMouseListener() const { return m_mouseListener; }
    // The pointer is over the element (or a drag is).
    bool isMouseOver() const { return m_mouseOver; }

protected:
    MouseTarget() = default;
    // Deletes the chain's nodes; the listeners are their owners'.
    ~MouseTarget() override;

    MouseListener* m_mouseListener = nullptr;
    bool m_mouseOver = false;
};

class MouseMotionTarget : public PositionTarget {
public:
    // Returns the new chain; null is ignored.
    MouseMotionListener* addMouseMotionListener(MouseMotionListener* listener);
    void removeMouseMotionListener(MouseMotionListener* listener);
    MouseMotionListener* getMouseMotionListener() const { return m_motionListener; }
    // 503 and 504 to mouseMoved, 507 to mouseDragged, 510 to mouseDragMoved;
    // any event reaching a chain becomes consumed. Nothing without a chain.
    void deliverMotionEvent(GuiEvent* event);

protected:
    MouseMotionTarget() = default;
    ~MouseMotionTarget() override;

    MouseMotionListener* m_motionListener = nullptr;
};

class ActionTarget : public EventTarget {
public:
    virtual void addActionListener(ActionListener* listener);
    virtual void removeActionListener(ActionListener* listener);
    ActionListener* getActionListener() const { return m_actionListener; }

protected:
    ActionTarget() = default;
    ~ActionTarget() override;

    ActionListener* m_actionListener = nullptr;
};

// Key listeners of an element that takes the keyboard focus (edit boxes):
// key events it gets are passed on to them by id.
class KeyTarget : public EventTarget {
public:
    void addKeyListener(KeyListener* listener);
    void removeKeyListener(KeyListener* listener);
    KeyListener* getKeyListener() const { return m_keyListener; }
    // 2500 to keyPressed, 2501 to keyReleased, 2502 to keyClicked.
    void deliverKeyEvent(GuiEvent* event);

protected:
    KeyTarget() = default;
    ~KeyTarget() override;

    KeyListener* m_keyListener = nullptr;
};

// One scroll listener, not a chain: the owner of a scroll bar is its only
// receiver. Setting another replaces it.
class ScrollTarget : public EventTarget {
public:
    void addScrollListener(ScrollListener* listener);
    // Only the listener that is set is removed.
    void removeScrollListener(ScrollListener* listener);
    ScrollListener* getScrollListener() const { return m_scrollListener; }

protected:
    ScrollTarget() = default;
    ~ScrollTarget() override = default;

    ScrollListener* m_scrollListener = nullptr;
};

// Finds the target under a point for the dispatcher (the overlay manager).
class TargetManager {
public:
    // The mouse-target part of the topmost element at (x, y), in relative
    // screen units, or null.
    virtual PositionTarget* getPositionTargetAt(float x, float y, bool skipTransparent) = 0;

protected:
    ~TargetManager() = default;
};

} // namespace gui_elements
