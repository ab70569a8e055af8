/*
 * Fills and reads an EffectMaterial's material-scope values and turns its option settings into a
 * variant for an EffectMaterialRef. Values are reached through the collection's slot map, so a
 * parameter without a slot is ignored. A reference builds one digit per option entry of the
 * collection and gets a variant code and any existing instance from the collection. It stores the
 * instance index, or else the negative complement of the code, and packs a sort key from it.
 */
#include "render/effects/EffectMaterial.h"

#include "render/effects/EffectCollection.h"

#include <algorithm>
#include <iterator>

void EffectMaterial::init(const std::string& materialName, EffectCollection* effectCollection)
{
    name = materialName;
    collection = effectCollection;
    kind = 3;
    for (EffectParamValue& v : values) {
        v.clear();
        v.paramId = -1;
    }
    optionSettingCount = 0;
}

int32_t EffectMaterial::setOption(int32_t option, int32_t value)
{
    if (option < 0 || option >= kEffectOptionCount) {
        return -1;
    }
    // Each option id is stored at most once and ids are range-checked, so the list never exceeds
    // kEffectOptionCount entries.
    for (int32_t i = 0; i < optionSettingCount; ++i) {
        if (optionSettings[i].option == option) {
            optionSettings[i].value = value;
            return i;
        }
    }
    optionSettings[optionSettingCount] = { option, value };
    return optionSettingCount++;
}

EffectParamValue* EffectMaterial::value(int32_t paramId)
{
    if (collection == nullptr || paramId < 0 || paramId >= kEffectParamCount) {
        return nullptr;
    }
    // The slot is -1 or out of range for parameters the collection does not keep per material.
    int32_t slot = collection->slotMap[EffectScopeMaterial][paramId];
    return slot >= 0 && slot < kEffectMaterialSlots ? &values[slot] : nullptr;
}

const EffectParamValue* EffectMaterial::value(int32_t paramId) const
{
    // Reuses the non-const lookup, which only reads.
    return const_cast<EffectMaterial*>(this)->value(paramId);
}

void EffectMaterial::setAlbedo(CTexture* texture)
{
    if (EffectParamValue* v = value(ParamAlbedo)) {
        v->setTexture(texture);
    }
}

void EffectMaterial::setNormalmap(CTexture* texture)
{
    if (EffectParamValue* v = value(ParamNormalmap)) {
        v->setTexture(texture);
    }
}

void EffectMaterial::setVector(int32_t paramId, float x, float y, float z, float w)
{
    if (EffectParamValue* v = value(paramId)) {
        const float floats[4] = { x, y, z, w };
        v->setFloats(floats, 4);
    }
}

void EffectMaterial::setShakeParams(float x, float y, float z, float w)
{
    setVector(ParamShakeParams, x, y, z, w);
}

void EffectMaterial::setMatProp(float x, float y, float z, float w)
{
    setVector(ParamMatProp, x, y, z, w);
}

EffectCollection* EffectMaterialRef::collection() const
{
    return material != nullptr ? material->collection : nullptr;
}

void EffectMaterialRef::store(EffectCollection* effectCollection, const int32_t* digits)
{
    int32_t code = effectCollection->variantCode(digits);
    int32_t found = effectCollection->findInstance(code);
    // A missing instance is stored as ~code, so code 5 becomes -6. A negative value means "not yet
    // instanced", and ~instance recovers the code.
    instance = found >= 0 ? found : ~code;
    // Bits 24 to 31 take the collection index's low byte and bits 16 to 23 the instance's. For
    // example, index 2 and instance 5 give 0x02050000; a pending variant adds the low byte of its
    // negative value.
    sortKey = (static_cast<uint32_t>(effectCollection->index & 0xFF) << 24)
        | ((static_cast<uint32_t>(instance) & 0xFF) << 16);
}

void EffectMaterialRef::init(EffectMaterial* effectMaterial)
{
    material = effectMaterial;
    EffectCollection* c = collection();
    if (c == nullptr) {
        instance = ~0;
        sortKey = 0;
        return;
    }
    // Options left unset, not varied by the collection, or set to an unlisted value keep digit 0.
    int32_t digits[kEffectOptionCount] = {};
    for (int32_t i = 0; i < material->optionSettingCount; ++i) {
        const EffectOptionSetting& setting = material->optionSettings[i];
        int32_t entry = c->optionEntryOf[setting.option];
        int32_t position = c->valuePosition(entry, setting.value);
        if (entry >= 0 && position >= 0) {
            digits[entry] = position;
        }
    }
    store(c, digits);
}

bool EffectMaterialRef::setOptionValue(int32_t value, EffectCollection* effectCollection, int32_t entry)
{
    if (effectCollection == nullptr) {
        return true;
    }
    int32_t digits[kEffectOptionCount] = {};
    // Starts from the current variant's digits, copied from an existing instance or decoded from
    // the complemented code. Any other instance value starts from zeros.
    if (instance >= 0 && instance < effectCollection->instanceCount) {
        const EffectVariantDescriptor& d = effectCollection->descriptors[static_cast<size_t>(instance)];
        std::copy(std::begin(d.digits), std::end(d.digits), digits);
    } else if (instance < 0 && ~instance < effectCollection->variantCount) {
        effectCollection->digitsFromCode(~instance, digits);
    }
    int32_t position = effectCollection->valuePosition(entry, value);
    if (position >= 0) {
        digits[entry] = position;
    }
    store(effectCollection, digits);
    return true;
}

void EffectMaterialRef::setObjectValue(int32_t paramId, const float* floats, uint16_t count)
{
    EffectCollection* c = collection();
    if (c == nullptr || paramId < 0 || paramId >= kEffectParamCount) {
        return;
    }
    int32_t slot = c->slotMap[EffectScopeObject][paramId];
    if (slot >= 0 && slot < kEffectObjectSlots) {
        // Only the pointer is kept, so the caller's floats must stay valid until the object is
        // drawn.
        objectValues[slot] = { floats, count };
    }
}
