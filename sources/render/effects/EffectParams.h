// The 56 engine parameters the shaders of effect collections read, by scope
// (global, material, object), the value record of global and material
// values, and the process-wide store of the global values.
//
// A value record holds up to 64 bytes inline (1, 4 or 16 floats), or for a
// texture parameter a CTexture pointer (not owned), or in array mode a
// pointer to floats (not owned) and an element count. Main thread only.
#pragma once

#include <cstdint>
#include <cstring>

class CTexture;

enum EffectParamType : int32_t {
    EffectParamFloat = 2,
    EffectParamVector = 3,
    EffectParamMatrix = 4,
    EffectParamTexture = 5,
};

enum EffectParamScope : int32_t {
    EffectScopeGlobal = 0,
    EffectScopeMaterial = 1,
    EffectScopeObject = 2,
};

constexpr int32_t kEffectParamCount = 56;
constexpr int32_t kEffectScopeCount = 3;

struct EffectParamInfo {
    int32_t id;
    const char* name;
    int32_t scope;
    int32_t type;
};

// Floats per parameter type 0 to 5 (1, 4, 1, 4, 16, 0); 0 outside.
int32_t effectParamFloats(int32_t type);
// The parameter of an id 0 to 55; null otherwise.
const EffectParamInfo* effectParamInfo(int32_t id);
// The id of the name (exact, in table order), 56 when unknown.
int32_t findEffectParam(const char* name);

// Ids of the parameters the engine's own code sets by name.
enum EffectParamId : int32_t {
    ParamWorld = 0,
    ParamView = 1,
    ParamProjection = 2,
    ParamViewProj = 3,
    ParamViewPos = 6,
    ParamAmbient = 7,
    ParamDiffuse = 8,
    ParamSpecular = 9,
    ParamLightDir = 11,
    ParamTime = 12,
    ParamAlbedo = 13,
    ParamNormalmap = 15,
    ParamShadowMapTexture = 19,
    ParamShadowMapMatrix = 20,
    ParamShadowCoeff = 21,
    ParamShakeParams = 22,
    ParamDiffLayer0 = 29,
    ParamPlantAmbient = 23,
    ParamPlantDiffuse = 24,
    ParamMatProp = 26,
    ParamInstData = 27,
    ParamFilterTexture = 33,
    ParamLandAmbient = 34,
    ParamLandDiffuse = 35,
    ParamLights = 36,
    ParamInLightColor = 37,
    ParamInShadowColor = 38,
    ParamOcludeCoeffs = 39,
    ParamReflection = 40,
    ParamGradient = 41,
    ParamDeepColor = 42,
    ParamShallowColor = 43,
    ParamReflectionColor = 44,
    ParamFresnelCoefs = 45,
    ParamWaterAmounts = 46,
    ParamWaterReflection = 47,
    ParamWaterLightmap = 48,
    ParamScreen = 49,
    ParamGlobalFade = 50,
    ParamParticleAmbient = 52,
    ParamParticleDiffuse = 53,
    ParamLandScale = 54,
    ParamLandTexScale = 55,
};

struct EffectParamValue {
    alignas(8) uint8_t value[64] = {};
    int32_t paramId = -1;
    bool arrayMode = false;

    void clear()
    {
        std::memset(value, 0, sizeof value);
        arrayMode = false;
    }
    // Up to 16 floats inline; array mode off.
    void setFloats(const float* floats, int32_t count);
    const float* floats() const { return reinterpret_cast<const float*>(value); }
    void setTexture(CTexture* texture);
    CTexture* texture() const;
    // Array mode: the floats stay the caller's; `count` elements of the parameter's type.
    void setArray(const float* floats, uint16_t count);
    const float* arrayData() const;
    uint16_t arrayCount() const;
};

// Builds the global store (device-resource creation): one zeroed record per
// global parameter. Calling it again keeps the records.
void createGlobalEffectParams();
// The record of a global parameter, null for other ids or before creation.
EffectParamValue* globalEffectParam(int32_t id);
