// Debug panels shown above key areas, houses and bridges. So far the kinds
// the watcher registry makes by name.
#pragma once

#include "autotests/visualizers/DebugVisualizer.h"

namespace DbxVisKeyAreasParamsnmspc {
class KeyAreasParams : public DebugVisualizer { };
} // namespace DbxVisKeyAreasParamsnmspc

namespace DbxVisHousePanelnmspc {
class HousePanel : public DebugVisualizer { };
} // namespace DbxVisHousePanelnmspc

namespace DbxVisBridgeLocatorsnmspc {
class BridgeLocators : public DebugVisualizer { };
} // namespace DbxVisBridgeLocatorsnmspc
