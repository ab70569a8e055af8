// CTacticSceneManager: the scene of a battle (and of the editor and the map
// behind the main menu). At construction it builds its material, light and
// shadow light from the "tl_" and "w_sh" console variables and loads the
// effects of its render objects ahead; it picks its own post-processing
// (glow while a battle runs). Everything else is the base scene's.
#pragma once

#include "render/scene/CSceneManager.h"

class CTacticSceneManager : public CSceneManager {
public:
    explicit CTacticSceneManager(IDirect3DDevice9* device);
    ~CTacticSceneManager() override;

    // Null camera: every visible list stays empty.
    void findVisibleObjects(const CGameCamera* camera) override;
    // A plain game camera of that name replaces the current one.
    CGameCamera* createCamera(const std::string& name) override;
    // "FadeOut" when fading; else, in a battle with "tl_GlowEnabled",
    // "AddGlow2" or, when the device refuses it, "AddGlow"; else
    // "FogOfWarWithBump". Nothing without the common effect.
    void setDefaultPostProcess(bool fading) override;

    // Material, light and shadow light from the "tl_" and "w_sh" variables;
    // false (logged, shadows off) when "w_shSize" has no size. The tactical
    // map runs it again after it built a map.
    bool setupLights();
};
