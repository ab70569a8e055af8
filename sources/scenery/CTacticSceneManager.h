// CTacticSceneManager: the scene of a battle. So far it is the plain scene on
// the device; the terrain, units and effects come with the tactical level.
#pragma once

#include "render/scene/CSceneManager.h"

class CTacticSceneManager : public CSceneManager {
public:
    explicit CTacticSceneManager(IDirect3DDevice9* device)
        : CSceneManager(device)
    {
    }
};
