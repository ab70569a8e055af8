// The event records input makes and the toolkit delivers: mouse, action and
// key events. A record belongs to whoever made it and is freed as soon as
// its delivery returns; listeners must not keep it.
#pragma once

#include "foundation/math/Vector3.h"
#include "foundation/script/ScriptBound.h"

#include <cstdint>
#include <string>

namespace gui_elements {

class EventTarget;

// Event ids. The dispatcher treats 500 to 520 as mouse events and 2500 to
// 2504 as key events.
enum : int32_t {
    ME_CLICKED = 500, // released over the element it went down on
    ME_PRESSED = 501,
    ME_RELEASED = 502,
    ME_MOVED = 503,
    ME_WHEEL = 504,
    ME_ENTERED = 505,
    ME_EXITED = 506,
    ME_DRAGGED = 507,
    ME_DRAG_ENTERED = 508, // 508 to 511 belong to the interfaces; nothing produces them
    ME_DRAG_EXITED = 509,
    ME_DRAG_MOVED = 510,
    ME_DRAG_DROPPED = 511,
    ME_LAST = 520,
    AE_PERFORMED = 1001,
    SE_SCROLLED = 2001,
    KE_RELEASED = 2500,
    KE_HELD = 2501, // on every input poll while the key is down
    KE_CLICKED = 2502, // when the key comes up, just before 2500
    // Once for every press of a key with a character, in the order typed and
    // before the poll's other key events; text boxes type from it.
    KE_TYPED = 2503,
    KE_LAST = 2504,
};

// Modifier bits.
enum : uint32_t {
    ME_BTN_SHIFT = 0x1,
    ME_BTN_CTRL = 0x2,
    ME_BTN_ALT = 0x8,
    ME_DRAG = 0x10, // added by the dispatcher to drags sent to the pressed element
};

struct GuiEvent {
    // x and y in relative screen units (the viewport is 1 by 1); z the wheel.
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    // A second vector, passed through unchanged.
    float x2 = 0.0f;
    float y2 = 0.0f;
    float z2 = 0.0f;
    int32_t time = 0;
    uint32_t modifiers = 0;
    // The target the record is being delivered to (null as input makes it).
    EventTarget* source = nullptr;
    int32_t id = 0;
    bool consumed = false;
    // 2 for the second press of a double click, 1 for other presses,
    // releases and drags, -1 for moves and the wheel.
    int32_t clickCount = 0;
    // The action command of an action event; empty for the others.
    std::string text;

    GuiEvent() = default;
    GuiEvent(const GuiEvent&) = default;
    GuiEvent& operator=(const GuiEvent&) = default;
    virtual ~GuiEvent() = default;
};

// Handed to script handlers: the tables made of a record stop working when
// it is freed.
struct MouseEvent : GuiEvent, ScriptMgr::ScriptBound {
    int32_t button = 0; // 0 left, 1 right, 2 middle; -1 for moves and the wheel

    MouseEvent() = default;
    // The synthetic click of a hotkey: id 500, everything else 0 or empty.
    MouseEvent(EventTarget* eventSource, int32_t clicks);
    // Every field but the text, as input makes a record.
    MouseEvent(EventTarget* eventSource, int32_t eventId, int32_t eventButton, int32_t eventTime,
        uint32_t eventModifiers, float px, float py, float pz, float sx, float sy, float sz, int32_t clicks);
    // The position from `position`, the second vector from `second`; time 0.
    MouseEvent(const Vector3& second, const Vector3& position, EventTarget* eventSource, int32_t eventId,
        int32_t eventButton, uint32_t eventModifiers, int32_t clicks);
};

// Id 1001; the text is the action command, the name the firing pressable
// was given. A GuiPressable puts the clicking button into the modifiers.
struct ActionEvent : GuiEvent {
    const std::string& getActionCommand() const { return text; }
};

// Id 2001: a scroll bar's new position with its page and range.
struct ScrollEvent : GuiEvent {
    int32_t kind = 1;
    uint32_t value = 0; // the new position
    uint32_t page = 0;
    uint32_t range = 0;
};

struct KeyEvent : GuiEvent {
    int32_t keyCode = 0; // DirectInput scan code, 0 to 255
    uint16_t keyChar = 0xFFFF; // none
};

// Frees a record made by its sender.
void deleteGuiEvent(GuiEvent* event);

} // namespace gui_elements
