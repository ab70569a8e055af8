// Debug watchers that follow formations and command queues. So far the kinds
// the watcher registry makes by name.
#pragma once

#include "autotests/visualizers/DebugVisualizer.h"

namespace DbxVisWatchFormationnmspc {
class WatchFormation : public DebugVisualizer { };
} // namespace DbxVisWatchFormationnmspc

namespace DbxVisCommonCmdQueueWatchnmspc {
class CommonCmdQueueWatch : public DebugVisualizer { };
} // namespace DbxVisCommonCmdQueueWatchnmspc

namespace DbxVisWatchFormationMoveTonmspc {
class WatchFormationMoveTo : public DebugVisualizer { };
} // namespace DbxVisWatchFormationMoveTonmspc

namespace DbxVisUnitCommandsVisnmspc {
class UnitCommandsVis : public DebugVisualizer { };
} // namespace DbxVisUnitCommandsVisnmspc

namespace DbxVisManAttackListenernmspc {
class ManAttackListener : public DebugVisualizer { };
} // namespace DbxVisManAttackListenernmspc

namespace DbxVisEmptyQueueListenernmspc {
class EmptyQueueListener : public DebugVisualizer { };
} // namespace DbxVisEmptyQueueListenernmspc

namespace DbxVisCheckTargetsnmspc {
class CheckTargets : public DebugVisualizer { };
} // namespace DbxVisCheckTargetsnmspc

namespace DbxVisLogAllCommandsnmspc {
class LogAllCommands : public DebugVisualizer { };
} // namespace DbxVisLogAllCommandsnmspc
