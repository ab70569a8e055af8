// DebugVisualizer: the base of the debug watchers and debug panels that a
// script switches on by name, and the registry of their names. So far a
// watcher is what the registry needs: an object made by name and deleted
// through its base.
#pragma once

#include "commands/factory/Factory.h"

class DebugVisualizer {
public:
    DebugVisualizer() = default;
    virtual ~DebugVisualizer();

    DebugVisualizer(const DebugVisualizer&) = delete;
    DebugVisualizer& operator=(const DebugVisualizer&) = delete;
};

// Debug watchers and panels by name ("WatchFormation", "HousePanel" ...); each
// creator makes a new watcher, or null without memory. Made on first call.
Factory<DebugVisualizer>& getDebugWatcherFactory();
