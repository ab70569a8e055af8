// SLBattleGUI: the battle dialog, shown while a battle with the human player
// waits for its choice. So far only whether it is open: orders that would
// start another battle wait while it is. The dialog's panel comes with the
// battle hand-over. Main thread only.
#pragma once

class SLBattleGUI {
public:
    // Whether the dialog is open now.
    static bool isShown() { return s_visible; }
    static void setShown(bool visible) { s_visible = visible; }

private:
    static inline bool s_visible = false;
};
