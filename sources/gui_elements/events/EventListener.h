// The listener interfaces of the toolkit. Elements hand their events to one
// listener per kind; several listeners on one element are joined by an
// EventMulticaster chain.
//
// A listener remembers the targets it is attached to but does not detach
// itself when destroyed: its owner removes it from every target first
// (panels do so in their destructors).
#pragma once

#include <cstddef>
#include <cstdint>
#include <set>

namespace gui_elements {

class EventTarget;
class GuiElement;
struct ActionEvent;
struct KeyEvent;
struct MouseEvent;
struct ScrollEvent;

class EventListener {
public:
    EventListener() = default;
    EventListener(const EventListener&) = delete;
    EventListener& operator=(const EventListener&) = delete;
    virtual ~EventListener() = default;

    virtual bool isMulticaster() const { return false; }

    void addTarget(EventTarget* target) { m_targets.insert(target); }
    // The number of entries erased: 0 or 1.
    size_t eraseTarget(EventTarget* target) { return m_targets.erase(target); }
    const std::set<EventTarget*>& getTargets() const { return m_targets; }

private:
    std::set<EventTarget*> m_targets;
};

class MouseListener : public EventListener {
public:
    virtual void mouseClicked(MouseEvent* event) = 0; // 500
    virtual void mouseEntered(MouseEvent* event) = 0; // 505
    virtual void mouseExited(MouseEvent* event) = 0; // 506
    virtual void mousePressed(MouseEvent* event) = 0; // 501
    virtual void mouseReleased(MouseEvent* event) = 0; // 502
    virtual void mouseDragEntered(MouseEvent*) { } // 508
    virtual void mouseDragExited(MouseEvent*) { } // 509
    virtual void mouseDragDropped(MouseEvent*) { } // 511
};

class MouseMotionListener : public EventListener {
public:
    virtual void mouseMoved(MouseEvent* event) = 0; // 503 and 504
    virtual void mouseDragged(MouseEvent* event) = 0; // 507
    virtual void mouseDragMoved(MouseEvent*) { } // 510
};

class ActionListener : public EventListener {
public:
    // 1001. List boxes also call it with a null event.
    virtual void actionPerformed(ActionEvent* event) = 0;
};

// The overlay manager's global key listeners get 2500 as keyPressed and 2501
// as keyReleased.
class KeyListener : public EventListener {
public:
    virtual void keyPressed(KeyEvent* event) = 0;
    virtual void keyReleased(KeyEvent* event) = 0;
    virtual void keyClicked(KeyEvent* event) = 0;
};

// Scroll events (id 2001) carry a scroll bar's position, page and range.
class ScrollListener : public EventListener {
public:
    virtual void scrollPerformed(ScrollEvent* event) = 0;
};

// Not joined in chains: each element holds at most one, as a plain pointer.
class ToolTipListener {
public:
    virtual ~ToolTipListener() = default;
    // The window to show as the element's tooltip, or null for the plain one.
    virtual GuiElement* createToolTip(GuiElement* element) = 0;
    // The window createToolTip gave is no longer shown.
    virtual void releaseToolTip(GuiElement* element, GuiElement* window) = 0;
};

// Told once per frame by the overlay manager.
class FrameListener {
public:
    virtual ~FrameListener() = default;
    // The tick count in seconds.
    virtual void frameStarted(float timeSeconds) = 0;
};

} // namespace gui_elements
