/*
 * Builds the strategic map's scene on the base scene manager. The constructor hooks the selection
 * frame, takes the shadow switch from "w_shEnable", preloads effects and builds the light from the
 * "sl_" variables. It then attaches onStrategicLightChanged to eight of those variables, so each
 * change rebuilds the light of the application's strategic scene.
 */
#include "scenery/CStrategicSceneManager.h"

#include "app/CTorvane.h"
#include "foundation/cvars/CVarCatalogue.h"
#include "render/camera/CGameCamera.h"
#include "scenery/SceneLights.h"

namespace {

// The hooked variables, in the order they are hooked.
CVar** const kHookedStrategicLight[] = { &cv_sl_lightPos, &cv_sl_lightDir, &cv_sl_lightAmbient,
    &cv_sl_lightDiffuse, &cv_sl_matDiffuse, &cv_sl_matAmbient, &cv_sl_inShadowColor, &cv_sl_inLightColor };

} // namespace

CStrategicSceneManager::CStrategicSceneManager(IDirect3DDevice9* device)
    : CSceneManager(device)
{
    hookSelectionFrame(*this);
    // Set before setupLights, which turns shadows off again when the shadow view has no size.
    shadowsEnabled = cv_w_shEnable->boolValue();
    preloadSceneEffects(*this,
        { "TreesRenderObject", "OFSIRenderObject", "HouseRenderObject", "DecalRenderObject",
            "ParticleRenderObject", "PettyRenderObject", "LandscapeSplat", "ObjFileRenderObject",
            "Trees_ShadowMap", "ShadowMap", "OFSI_ShadowMap", "SLMapRender" });
    setupLights();
    // sl_shMapSize and sl_lightviewSize are not hooked; changes to them apply at the next
    // setupLights call.
    for (CVar** variable : kHookedStrategicLight) {
        (*variable)->setCallback(onStrategicLightChanged);
    }
}

CStrategicSceneManager::~CStrategicSceneManager() = default;

void CStrategicSceneManager::findVisibleObjects(const CGameCamera* camera)
{
    clearVisibleObjects();
    if (camera != nullptr) {
        CSceneManager::findVisibleObjects(camera);
    }
}

CGameCamera* CStrategicSceneManager::createCamera(const std::string& name)
{
    // The maker is one static shared by every instance. When it is empty or returns null, the base
    // camera is used.
    if (!cameraMaker()) {
        return CSceneManager::createCamera(name);
    }
    CGameCamera* camera = cameraMaker()(name);
    if (camera == nullptr) {
        return CSceneManager::createCamera(name);
    }
    setCamera(camera);
    return camera;
}

std::function<CGameCamera*(const std::string& name)>& CStrategicSceneManager::cameraMaker()
{
    static std::function<CGameCamera*(const std::string&)> maker;
    return maker;
}

bool CStrategicSceneManager::setupLights()
{
    const SceneLightSources sources { cv_sl_matDiffuse, cv_sl_matAmbient, cv_sl_lightDiffuse,
        cv_sl_lightAmbient, cv_sl_lightDir, Vector3(), cv_sl_lightPos, cv_sl_shMapSize, cv_sl_lightviewSize,
        cv_sl_inLightColor, cv_sl_inShadowColor };
    return setupSceneLights(*this, sources, "CStrategicSceneManager");
}

void onStrategicLightChanged(CVar*)
{
    const CTorvane* application = CTorvane::getInstance();
    if (application == nullptr) {
        return;
    }
    // The dynamic_cast skips a strategic slot that holds some other kind of scene manager.
    if (auto* scene = dynamic_cast<CStrategicSceneManager*>(application->strategicSceneManager)) {
        scene->setupLights();
    }
}
