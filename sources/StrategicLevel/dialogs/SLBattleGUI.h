// SLBattleGUI: the battle dialog, shown while a battle with the human player
// waits for its choice. So far only whether it is open: orders that would
// start another battle wait while it is. The dialog's panel comes with the
// battle hand-over. Main thread only.
#pragma once

#include "StrategicLevel/game/SLBattles.h"

class SLBattleGUI {
public:
    // Whether the dialog is open now (the model asks the battle hand-over).
    static bool isShown() { return SLBattles::isDialogShown(); }
    static void setShown(bool visible) { SLBattles::setDialogShown(visible); }
};
