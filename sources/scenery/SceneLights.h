// What the strategic and tactical scenes share: the light set-up from one
// group of console variables, the effects they load ahead, the repaint of
// the selection frame in layer 18, and the visibility pass that sees
// nothing without a camera.
#pragma once

#include "foundation/math/Vector3.h"

#include <cstdint>
#include <initializer_list>

class CGameCamera;
class CSceneManager;
struct CVar;

// The console variables one scene's light is built from. A null direction
// variable takes `fixedDirection` instead.
struct SceneLightSources {
    CVar* matDiffuse;
    CVar* matAmbient;
    CVar* lightDiffuse;
    CVar* lightAmbient;
    CVar* lightDirection;
    Vector3 fixedDirection;
    CVar* lightPosition;
    CVar* shadowMapSize;
    CVar* shadowView;
    CVar* inLightColour;
    CVar* inShadowColour;
};

// The layer whose repaint draws the selection frame.
constexpr int32_t kSelectionFrameLayer = 18;

// Material, the one directional light and its shadow view from the sources.
// False when the shadow view has no size (width, height or depth range not
// above 0): logged, and the scene's shadow pass is switched off, since a
// shadow map of no size shades nothing but costs the pass.
bool setupSceneLights(CSceneManager& scene, const SceneLightSources& sources, const char* sceneName);
// Loads (and caches) each named effect of the scene.
void preloadSceneEffects(CSceneManager& scene, std::initializer_list<const char*> names);
// The selection frame of the strategic level when the application shows
// it, else of the tactical level; nothing without that level.
void drawSelectionFrame(CSceneManager* scene, CGameCamera* camera);
// Hooks drawSelectionFrame into layer 18 unless that layer has a repaint.
void hookSelectionFrame(CSceneManager& scene);
