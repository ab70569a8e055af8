/*
 * Builds the battle scene on the base scene manager. The constructor hooks the selection frame and
 * builds the light from the "tl_" and "w_sh" variables. It turns shadows on only when "w_shEnable"
 * is set and the shadow view is usable, then preloads effects. setDefaultPostProcess picks the
 * post-processing technique.
 */
#include "scenery/CTacticSceneManager.h"

#include "app/AppHooks.h"
#include "foundation/cvars/CVarCatalogue.h"
#include "render/camera/CGameCamera.h"
#include "scenery/SceneLights.h"

CTacticSceneManager::CTacticSceneManager(IDirect3DDevice9* device)
    : CSceneManager(device)
{
    hookSelectionFrame(*this);
    const bool shadowViewUsable = setupLights();
    shadowsEnabled = cv_w_shEnable->boolValue() && shadowViewUsable;
    preloadSceneEffects(*this,
        { "Minimap", "ParticleBump", "LandscapeSplat", "OFSIRenderObject", "HouseRenderObject",
            "DecalRenderObject", "ParticleRenderObject", "PettyRenderObject", "OFSRenderObject",
            "ObjFileRenderObject", "SkinnedRenderObject2", "Trees_ShadowMap", "ShadowMap",
            "SMSkinnedRenderObject2", "OFSI_ShadowMap" });
}

CTacticSceneManager::~CTacticSceneManager() = default;

void CTacticSceneManager::findVisibleObjects(const CGameCamera* camera)
{
    clearVisibleObjects();
    if (camera != nullptr) {
        CSceneManager::findVisibleObjects(camera);
    }
}

CGameCamera* CTacticSceneManager::createCamera(const std::string& name)
{
    // The tactical camera comes with the tactical level's own work; until
    // then the battle is seen through a plain game camera.
    return CSceneManager::createCamera(name);
}

void CTacticSceneManager::setDefaultPostProcess(bool fading)
{
    if (getCommonEffect() == nullptr) {
        return;
    }
    if (fading) {
        setPostProcessTechnique("FadeOut");
        return;
    }
    if (tacticLevel() != nullptr && cv_tl_GlowEnabled->boolValue()) {
        // setPostProcessTechnique reports failure, which sends the glow to "AddGlow".
        if (!setPostProcessTechnique("AddGlow2")) {
            setPostProcessTechnique("AddGlow");
        }
        return;
    }
    setPostProcessTechnique("FogOfWarWithBump");
}

bool CTacticSceneManager::setupLights()
{
    // With no direction variable, the fixed direction is used and is normalised later: (-0.5,
    // -0.97, 0.2) has length about 1.109 and becomes about (-0.451, -0.874, 0.180).
    const SceneLightSources sources { cv_tl_matDiffuse, cv_tl_matAmbient, cv_tl_lightDiffuse,
        cv_tl_lightAmbient, nullptr, Vector3(-0.5f, -0.97f, 0.2f), cv_tl_lightPos, cv_w_shMapSize,
        cv_w_shSize, cv_w_shLightColor, cv_w_shDarkColor };
    return setupSceneLights(*this, sources, "CTacticSceneManager");
}
