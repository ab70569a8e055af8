/*
 * Describes the engine's shader parameters in a table indexed by id and keeps the process-wide
 * records of the global ones. effectParamInfo indexes the table directly, and findEffectParam
 * scans it by name. EffectParamValue keeps a value in its 64 raw bytes: floats, a texture pointer,
 * or an array pointer followed by its count, and each setter clears the bytes first.
 * globalEffectParam answers only null until createGlobalEffectParams has made the records.
 */
#include "render/effects/EffectParams.h"

#include <algorithm>
#include <array>
#include <memory>

namespace {

// Each entry's id equals its position, 0 to 55, which effectParamInfo relies on when it indexes by
// id; a new parameter goes at the end with the next id, and kEffectParamCount is raised with it.
const EffectParamInfo kParams[kEffectParamCount] = {
    { 0, "mWorld", EffectScopeObject, EffectParamMatrix },
    { 1, "mView", EffectScopeGlobal, EffectParamMatrix },
    { 2, "mProjection", EffectScopeGlobal, EffectParamMatrix },
    { 3, "mViewProj", EffectScopeGlobal, EffectParamMatrix },
    { 4, "mTotal", EffectScopeObject, EffectParamMatrix },
    { 5, "mWorldInv", EffectScopeObject, EffectParamMatrix },
    { 6, "vViewPos", EffectScopeGlobal, EffectParamVector },
    { 7, "vAmbient", EffectScopeGlobal, EffectParamVector },
    { 8, "vDiffuse", EffectScopeGlobal, EffectParamVector },
    { 9, "vSpecular", EffectScopeGlobal, EffectParamVector },
    { 10, "vFogTerm", EffectScopeGlobal, EffectParamVector },
    { 11, "vLightDir", EffectScopeGlobal, EffectParamVector },
    { 12, "fTime", EffectScopeGlobal, EffectParamFloat },
    { 13, "tAlbedo", EffectScopeMaterial, EffectParamTexture },
    { 14, "tCubemap", EffectScopeMaterial, EffectParamTexture },
    { 15, "tNormalmap", EffectScopeMaterial, EffectParamTexture },
    { 16, "tDetail", EffectScopeMaterial, EffectParamTexture },
    { 17, "tLightmap", EffectScopeMaterial, EffectParamTexture },
    { 18, "tHeightmap", EffectScopeMaterial, EffectParamTexture },
    { 19, "tShadowMap", EffectScopeGlobal, EffectParamTexture },
    { 20, "mShadowMap", EffectScopeGlobal, EffectParamMatrix },
    { 21, "fShadowCoeff", EffectScopeGlobal, EffectParamFloat },
    { 22, "vShakeParams", EffectScopeMaterial, EffectParamVector },
    { 23, "vPlantAmbient", EffectScopeGlobal, EffectParamVector },
    { 24, "vPlantDiffuse", EffectScopeGlobal, EffectParamVector },
    { 25, "vTexTr", EffectScopeObject, EffectParamVector },
    { 26, "vMatProp", EffectScopeMaterial, EffectParamVector },
    { 27, "vInstData", EffectScopeObject, EffectParamVector },
    { 28, "vPlentyFade", EffectScopeGlobal, EffectParamVector },
    { 29, "tDiffLayer0", EffectScopeMaterial, EffectParamTexture },
    { 30, "tDiffLayer1", EffectScopeMaterial, EffectParamTexture },
    { 31, "tDiffLayer2", EffectScopeMaterial, EffectParamTexture },
    { 32, "tDiffLayer3", EffectScopeMaterial, EffectParamTexture },
    { 33, "tWFilter", EffectScopeGlobal, EffectParamTexture },
    { 34, "vLandAmbient", EffectScopeGlobal, EffectParamVector },
    { 35, "vLandDiffuse", EffectScopeGlobal, EffectParamVector },
    { 36, "vLights", EffectScopeGlobal, EffectParamVector },
    { 37, "vInLightColor", EffectScopeGlobal, EffectParamVector },
    { 38, "vInShadowColor", EffectScopeGlobal, EffectParamVector },
    { 39, "vOcludeCoeffs", EffectScopeGlobal, EffectParamVector },
    { 40, "tReflection", EffectScopeMaterial, EffectParamTexture },
    { 41, "tGradient", EffectScopeMaterial, EffectParamTexture },
    { 42, "vDeepColor", EffectScopeMaterial, EffectParamVector },
    { 43, "vShallowColor", EffectScopeMaterial, EffectParamVector },
    { 44, "vReflectionColor", EffectScopeMaterial, EffectParamVector },
    { 45, "vFresnelCoefs", EffectScopeMaterial, EffectParamVector },
    { 46, "vWaterAmounts", EffectScopeMaterial, EffectParamVector },
    { 47, "tWReflection", EffectScopeGlobal, EffectParamTexture },
    { 48, "tWLightmap", EffectScopeGlobal, EffectParamTexture },
    { 49, "tScreen", EffectScopeGlobal, EffectParamTexture },
    { 50, "mGlobalFade", EffectScopeGlobal, EffectParamMatrix },
    { 51, "fSaturation", EffectScopeObject, EffectParamFloat },
    { 52, "vParticleAmbient", EffectScopeGlobal, EffectParamVector },
    { 53, "vParticleDiffuse", EffectScopeGlobal, EffectParamVector },
    { 54, "vLandScale", EffectScopeGlobal, EffectParamVector },
    { 55, "vLandTexScale", EffectScopeGlobal, EffectParamVector },
};

// Only global-scope ids get a record; the slots of material and object parameters stay null.
struct GlobalStore {
    std::array<std::unique_ptr<EffectParamValue>, kEffectParamCount> byId;
    bool created = false;
};

GlobalStore& store()
{
    // Built on the first call, so the store exists whenever any function here reaches it.
    static GlobalStore instance;
    return instance;
}

// In array mode the element count sits right after the pointer bytes: with 8-byte pointers, bytes
// 0 to 7 hold the pointer and bytes 8 and 9 the count.
constexpr size_t kArrayCountOffset = sizeof(const float*);

} // namespace

int32_t effectParamFloats(int32_t type)
{
    // Indexed by type: EffectParamFloat (2) gives 1, EffectParamVector (3) 4, EffectParamMatrix
    // (4) 16, and EffectParamTexture (5) 0, since a texture is stored as a pointer, not as floats.
    static const int32_t kFloats[6] = { 1, 4, 1, 4, 16, 0 };
    return type >= 0 && type < 6 ? kFloats[type] : 0;
}

const EffectParamInfo* effectParamInfo(int32_t id)
{
    return id >= 0 && id < kEffectParamCount ? &kParams[id] : nullptr;
}

int32_t findEffectParam(const char* name)
{
    if (name == nullptr) {
        // A null name answers the same out-of-range id as an unknown name, so callers test only
        // against kEffectParamCount.
        return kEffectParamCount;
    }
    for (const EffectParamInfo& info : kParams) {
        if (std::strcmp(info.name, name) == 0) {
            return info.id;
        }
    }
    return kEffectParamCount;
}

void EffectParamValue::setFloats(const float* floats, int32_t count)
{
    // Clearing first zeroes the floats past `count` and leaves array mode.
    clear();
    if (floats != nullptr && count > 0) {
        // At most 16 floats are copied, which fills the 64 bytes of the buffer; a count of 20
        // copies 16, and a null pointer or a count of 0 or less leaves all zeros.
        std::memcpy(value, floats, static_cast<size_t>(std::min(count, 16)) * sizeof(float));
    }
}

void EffectParamValue::setTexture(CTexture* texture)
{
    clear();
    // The pointer's bytes are copied into the buffer; a null texture leaves zeros, which texture()
    // reads back as null.
    std::memcpy(value, &texture, sizeof texture);
}

CTexture* EffectParamValue::texture() const
{
    CTexture* texture = nullptr;
    std::memcpy(&texture, value, sizeof texture);
    return texture;
}

void EffectParamValue::setArray(const float* floats, uint16_t count)
{
    clear();
    // Only the pointer is kept, so the floats must outlive every use of this record.
    std::memcpy(value, &floats, sizeof floats);
    std::memcpy(value + kArrayCountOffset, &count, sizeof count);
    // Raised last because clear() above lowers it.
    arrayMode = true;
}

const float* EffectParamValue::arrayData() const
{
    const float* floats = nullptr;
    std::memcpy(&floats, value, sizeof floats);
    return floats;
}

uint16_t EffectParamValue::arrayCount() const
{
    uint16_t count = 0;
    std::memcpy(&count, value + kArrayCountOffset, sizeof count);
    return count;
}

void createGlobalEffectParams()
{
    GlobalStore& s = store();
    // Later calls return here, so records already filled keep their values.
    if (s.created) {
        return;
    }
    for (const EffectParamInfo& info : kParams) {
        if (info.scope == EffectScopeGlobal) {
            s.byId[static_cast<size_t>(info.id)] = std::make_unique<EffectParamValue>();
            s.byId[static_cast<size_t>(info.id)]->paramId = info.id;
        }
    }
    s.created = true;
}

EffectParamValue* globalEffectParam(int32_t id)
{
    // Checked before indexing the array; ids of material and object parameters, and every id
    // before creation, give a null slot.
    if (id < 0 || id >= kEffectParamCount) {
        return nullptr;
    }
    return store().byId[static_cast<size_t>(id)].get();
}
