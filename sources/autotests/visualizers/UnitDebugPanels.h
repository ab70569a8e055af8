// Debug panels shown above units and squads. So far the kinds the watcher
// registry makes by name.
#pragma once

#include "autotests/visualizers/DebugVisualizer.h"

namespace DbxVisUnitDebugPanelClassnmspc {
class UnitDebugPanelClass : public DebugVisualizer { };
} // namespace DbxVisUnitDebugPanelClassnmspc

namespace DbxVisUnitDeltaAnglenmspc {
class UnitDeltaAngle : public DebugVisualizer { };
} // namespace DbxVisUnitDeltaAnglenmspc

namespace DbxVisManAnimationPanelnmspc {
class ManAnimationPanel : public DebugVisualizer { };
} // namespace DbxVisManAnimationPanelnmspc

namespace DbxVisWatchFormationMoveToPanelnmspc {
class WatchFormationMoveToPanel : public DebugVisualizer { };
} // namespace DbxVisWatchFormationMoveToPanelnmspc

namespace DbxVisDistanceIndicatornmspc {
class DistanceIndicator : public DebugVisualizer { };
} // namespace DbxVisDistanceIndicatornmspc

namespace DbxVisTankCurGoPosnmspc {
class TankCurGoPos : public DebugVisualizer { };
} // namespace DbxVisTankCurGoPosnmspc
