/*
 * Holds the scene setup both scene managers call. setupSceneLights turns console variables into
 * the scene's material, one directional light and its shadow settings. preloadSceneEffects looks
 * effects up ahead of time. hookSelectionFrame installs drawSelectionFrame, which passes the
 * selection frame to the strategic or tactical level according to the running level type.
 */
#include "scenery/SceneLights.h"

#include "app/AppHooks.h"
#include "app/BaseLevel.h"
#include "app/CTorvane.h"
#include "foundation/cvars/CVar.h"
#include "foundation/log/Log.h"
#include "render/fx/EffectManager.h"
#include "render/scene/CSceneManager.h"
#include "render/state/CStateMgr.h"

#include <cmath>
#include <cstring>

namespace {

D3DCOLORVALUE colourOf(const CVar* variable)
{
    return D3DCOLORVALUE { variable->floatValue(0), variable->floatValue(1), variable->floatValue(2),
        variable->floatValue(3) };
}

Vector3 vectorOf(const CVar* variable)
{
    return Vector3(variable->floatValue(0), variable->floatValue(1), variable->floatValue(2));
}

D3DXVECTOR4 vector4Of(const CVar* variable)
{
    return D3DXVECTOR4 { variable->floatValue(0), variable->floatValue(1), variable->floatValue(2),
        variable->floatValue(3) };
}

} // namespace

bool setupSceneLights(CSceneManager& scene, const SceneLightSources& sources, const char* sceneName)
{
    D3DMATERIAL9 material {};
    material.Diffuse = colourOf(sources.matDiffuse);
    material.Ambient = colourOf(sources.matAmbient);
    // Specular, emissive and power are fixed; only diffuse and ambient follow the variables.
    material.Specular = D3DCOLORVALUE { 1.0f, 1.0f, 1.0f, 1.0f };
    material.Emissive = D3DCOLORVALUE { 0.0f, 0.0f, 0.0f, 1.0f };
    material.Power = 50.0f;
    scene.sceneMaterial = material;
    CStateMgr::defaultMaterial() = material;

    // Existing lights are removed first, since the change hook runs this again on a live scene.
    scene.removeAllLights();
    D3DLIGHT9 light;
    // Zeroed so the fields a directional light does not read, such as range and attenuation, hold
    // no stray values.
    std::memset(&light, 0, sizeof light);
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = colourOf(sources.lightDiffuse);
    light.Ambient = colourOf(sources.lightAmbient);
    Vector3 direction
        = sources.lightDirection != nullptr ? vectorOf(sources.lightDirection) : sources.fixedDirection;
    direction.normalize();
    light.Direction = D3DVECTOR { direction.x, direction.y, direction.z };
    const Vector3 position = vectorOf(sources.lightPosition);
    light.Position = D3DVECTOR { position.x, position.y, position.z };
    CLight* made = scene.getLight(scene.addLight(light));
    if (made == nullptr) {
        // With no light object the shadow settings are skipped, and the result is still true.
        return true;
    }
    // One size variable gives a square shadow map.
    made->shadowMapWidth = sources.shadowMapSize->intValue();
    made->shadowMapHeight = sources.shadowMapSize->intValue();
    made->projectionDirty = true;
    made->viewProjTexDirty = true;
    const float width = sources.shadowView->floatValue(0);
    const float height = sources.shadowView->floatValue(1);
    const float nearPlane = sources.shadowView->floatValue(2);
    const float farPlane = sources.shadowView->floatValue(3);
    made->setShadowProjection(width, height, nearPlane, farPlane);
    made->setShadowColors(vector4Of(sources.inShadowColour), vector4Of(sources.inLightColour));
    // Written as a negated test so NaN values also count as no size. Example: "0 0 1 100" or "50
    // 50 10 5" turn shadows off, after projection and colours were already stored.
    if (!(width > 0.0f && height > 0.0f && farPlane > nearPlane)) {
        logWarning("%s: the shadow view \"%s\" (%g %g %g %g) has no size; shadows are skipped", sceneName,
            sources.shadowView->name, width, height, nearPlane, farPlane);
        scene.shadowsEnabled = false;
        return false;
    }
    return true;
}

void preloadSceneEffects(CSceneManager& scene, std::initializer_list<const char*> names)
{
    EffectManager* effects = scene.getEffectManager();
    if (effects == nullptr) {
        return;
    }
    for (const char* name : names) {
        // Only the side effect of the look-up matters; the result is dropped.
        effects->findEffect(name);
    }
}

void drawSelectionFrame(CSceneManager* scene, CGameCamera* camera)
{
    const CTorvane* application = CTorvane::getInstance();
    // On a strategic level the tactical level is never asked, even when no strategic level exists.
    if (application != nullptr && application->levelType == LEVEL_STRATEGIC) {
        if (StrategicLevelBase* level = strategicLevel()) {
            level->drawSelectionFrame(scene, camera);
        }
        return;
    }
    if (TacticLevelBase* level = tacticLevel()) {
        level->drawSelectionFrame(scene, camera);
    }
}

void hookSelectionFrame(CSceneManager& scene)
{
    // A painter already on the layer is kept.
    if (scene.getRepaintFunction(kSelectionFrameLayer) == nullptr) {
        scene.setRepaintFunction(kSelectionFrameLayer, drawSelectionFrame);
    }
}
