// EventDispatcher: routes the mouse and key events of a frame to elements.
//
// It asks its target manager (the overlay manager) for the element under
// the cursor, synthesises enter, exit and click events, remembers the
// element a button went down on and sends it the drags and the release
// wherever the cursor goes, keeps the keyboard focus and tells the chain of
// parents when it moves, and thins held-key events to an auto-repeat rhythm
// ("g_delayKeyRepeat" before the first repeat, "g_delayKey" between repeats).
// It reports whether an event was consumed. Main thread only.
#pragma once

#include <array>
#include <cstdint>

namespace gui_elements {

struct GuiEvent;
class PositionTarget;
class TargetManager;

class EventDispatcher {
public:
    explicit EventDispatcher(TargetManager* targetManager);

    // Mouse ids 500 to 520 and key ids 2500 to 2504; anything else is left
    // alone. True when the event was consumed.
    bool dispatchEvent(GuiEvent* event);
    bool dispatchMouseEvent(GuiEvent* event);

    // Moves the keyboard focus (null: none), telling the old and the new
    // chain of parents below their common ancestor.
    void setKeyFocus(PositionTarget* target);

    // A copy of the event with the target as source goes to the target; the
    // incoming event becomes consumed whatever the target did.
    void sendPressedEvent(GuiEvent* event, PositionTarget* target);
    // A copy with another id and extra modifier bits; consumes the incoming
    // event only when asked.
    void sendMouseEvent(
        GuiEvent* event, PositionTarget* target, int32_t id, bool consume, uint32_t extraModifiers);
    // Exit to the old and enter to the new target under the cursor.
    void updateMouseOver(GuiEvent* event, PositionTarget* target);

    // Drops every reference to a target that is going away.
    void forgetTarget(const PositionTarget* target);

    PositionTarget* getPressedTarget() const { return m_pressedTarget; }
    PositionTarget* getKeyFocus() const { return m_keyFocus; }
    PositionTarget* getMouseOverTarget() const { return m_mouseOverTarget; }
    bool isDragging() const { return m_dragging; }
    float getLastX() const { return m_lastX; }
    float getLastY() const { return m_lastY; }

private:
    bool dispatchKeyEvent(GuiEvent* event);

    TargetManager* m_targetManager;
    PositionTarget* m_pressedTarget = nullptr;
    PositionTarget* m_keyFocus = nullptr;
    PositionTarget* m_mouseOverTarget = nullptr;
    float m_lastX = 0.0f;
    float m_lastY = 0.0f;
    bool m_dragging = false;
    // Per key code: the time of the last delivered event, and 0 (nothing
    // held yet), 1 (first held event delivered) or 2 (repeating).
    std::array<uint32_t, 256> m_keyTimes {};
    std::array<uint8_t, 256> m_keyStates {};
};

} // namespace gui_elements
