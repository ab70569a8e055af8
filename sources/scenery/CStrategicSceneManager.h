// CStrategicSceneManager: the scene of the strategic map. At construction it
// loads the effects of its render objects ahead, builds its material, light
// and shadow light from the "sl_" console variables, and hooks eight of them
// so that changing one rebuilds the light at once. Everything else is the
// base scene's.
#pragma once

#include "render/scene/CSceneManager.h"

#include <functional>
#include <string>

struct CVar;

class CStrategicSceneManager : public CSceneManager {
public:
    explicit CStrategicSceneManager(IDirect3DDevice9* device);
    ~CStrategicSceneManager() override;

    // Null camera: every visible list stays empty.
    void findVisibleObjects(const CGameCamera* camera) override;
    // The camera of that name replaces the current one: the strategic
    // camera when the strategic level has set its maker, else a plain one.
    CGameCamera* createCamera(const std::string& name) override;
    // Filled at start-up by the floor that knows the strategic camera.
    static std::function<CGameCamera*(const std::string& name)>& cameraMaker();

    // Material, light and shadow light from the "sl_" variables; false
    // (logged, shadows off) when "sl_lightviewSize" has no size.
    bool setupLights();
};

// The change hook of the eight "sl_" light variables: rebuilds the light of
// the application's strategic scene, when there is one.
void onStrategicLightChanged(CVar* variable);
