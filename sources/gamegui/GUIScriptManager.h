// GUIScriptManager: binds GUI elements and mouse events to Lua. Made empty at
// start-up and deleted at shutdown.
#pragma once

#include "foundation/Singleton.h"

class GUIScriptManager : public QCC::Singleton<GUIScriptManager> {
public:
    GUIScriptManager() = default;
};
