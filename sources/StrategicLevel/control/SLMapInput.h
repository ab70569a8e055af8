// The mouse on the strategic map: each press and release goes to the
// level's current control state at the map point under the mouse, and a
// state the handler returns becomes current. Once per rendered frame the
// picks under the mouse are refreshed and the current state highlights what
// lies there. Main thread only.
#pragma once

class CStrategicLevel;

namespace gui_elements {
struct MouseEvent;
}

// Press (501) and release (502) of the left (0) and right (1) button; other
// events and consumed ones are left alone.
void dispatchMapMouseEvent(CStrategicLevel* level, gui_elements::MouseEvent* event);
// The frame's mouse-over-interface flag, picks, hover and cursor.
void updateMapControls(CStrategicLevel* level);
