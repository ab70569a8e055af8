// CStrategicSceneManager: the scene of the strategic map. So far it is the
// plain scene on the device; the map, its figures and its camera come with
// the strategic level.
#pragma once

#include "render/scene/CSceneManager.h"

class CStrategicSceneManager : public CSceneManager {
public:
    explicit CStrategicSceneManager(IDirect3DDevice9* device);
};
