// Materials of effect collections and the per-object references to them.
//
// An EffectMaterial holds the material-scope values (textures, material
// vectors) at the collection's material slots and the option settings that
// choose a variant. An EffectMaterialRef, one per drawn object, turns those
// settings into a variant (an instance index, or the complement of the code
// while no instance exists), a sort key, and points at the object's values
// (world matrices and the like) at the collection's object slots. Neither
// owns the textures or floats it points at. Main thread only.
#pragma once

#include "render/effects/EffectOptions.h"
#include "render/effects/EffectParams.h"

#include <cstdint>
#include <string>

class CTexture;
class EffectCollection;

constexpr int32_t kEffectMaterialSlots = 16;
constexpr int32_t kEffectObjectSlots = 4;

struct EffectOptionSetting {
    int32_t option = 0;
    int32_t value = 0;
};

class EffectMaterial {
public:
    // Sets the name, the collection (may be null) and kind 3, zeroes the
    // values and forgets the option settings.
    void init(const std::string& materialName, EffectCollection* effectCollection);
    // Replaces the setting of that option or appends one; its index, or -1
    // for an option id outside 0 to 22.
    int32_t setOption(int32_t option, int32_t value);
    // Each stores into the collection's material slot of its parameter, when
    // there is one; array mode is cleared.
    void setAlbedo(CTexture* texture);
    void setNormalmap(CTexture* texture);
    void setShakeParams(float x, float y, float z, float w);
    void setMatProp(float x, float y, float z, float w);
    // The value record of a material parameter, null when the collection has no slot for it.
    EffectParamValue* value(int32_t paramId);
    const EffectParamValue* value(int32_t paramId) const;

    std::string name;
    EffectCollection* collection = nullptr;
    int32_t kind = 3;
    EffectParamValue values[kEffectMaterialSlots];
    int32_t optionSettingCount = 0;
    EffectOptionSetting optionSettings[kEffectOptionCount]; // one per option

private:
    void setVector(int32_t paramId, float x, float y, float z, float w);
};

struct EffectObjectValue {
    const float* values = nullptr; // not owned
    uint16_t count = 0; // elements of the parameter's type
};

class EffectMaterialRef {
public:
    // Stores the material and computes the variant and the sort key from
    // its option settings (settings of options the collection does not vary
    // are ignored).
    void init(EffectMaterial* effectMaterial);
    // Replaces the value of one option entry of the current variant (value
    // -1 picks "not_used"); a value the entry does not list changes nothing.
    bool setOptionValue(int32_t value, EffectCollection* effectCollection, int32_t entry);
    // Points the object slot of a parameter at the caller's floats; nothing
    // when the collection has no object slot for it.
    void setObjectValue(int32_t paramId, const float* floats, uint16_t count);
    EffectCollection* collection() const;

    EffectMaterial* material = nullptr;
    int32_t instance = 0;
    EffectObjectValue objectValues[kEffectObjectSlots];
    uint32_t sortKey = 0;

private:
    void store(EffectCollection* effectCollection, const int32_t* digits);
};
