// The watcher base and the registry of debug watchers.
#include "autotests/visualizers/DebugVisualizer.h"

DebugVisualizer::~DebugVisualizer() = default;

Factory<DebugVisualizer>& getDebugWatcherFactory()
{
    static Factory<DebugVisualizer> registry;
    return registry;
}
