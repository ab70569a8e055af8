/*
 * Holds the fixed table of effect options and answers lookups by id, by name and between values
 * and texts. Each option has an id, a name, two numbers and a list of value and text pairs. Name
 * and text searches compare strings one row at a time and give -1 or null when nothing matches. A
 * separate process-wide list keeps global option settings, one per id, in the order each id was
 * first set.
 */
#include "render/effects/EffectOptions.h"

#include <cstring>

namespace {

// Each row's id equals its position, so effectOption indexes directly and findEffectOption's
// result is also a row index.
const EffectOption kOptions[kEffectOptionCount] = {
    { 0, "SHADER_VERSION", 0, 3, { { 11, "11" }, { 20, "20" }, { 30, "30" } } },
    { 1, "LOD_NUM", 2, 4, { { 0, "0" }, { 1, "1" }, { 2, "2" }, { 3, "3" } } },
    { 2, "NUM_LIGHTS", 2, 4, { { 0, "0" }, { 1, "1" }, { 2, "2" }, { 3, "3" } } },
    { 3, "USE_INSTANCING", 3, 1, { { 1, "true" } } },
    { 4, "TEXTURE_FILTER", 0, 3, { { 0, "BILINEAR" }, { 1, "TRILINEAR" }, { 2, "ANISOTROPIC" } } },
    { 5, "WITH_SHADOWMAP", 1, 1, { { 1, "true" } } },
    { 6, "USE_NORMALMAP", 1, 1, { { 1, "true" } } },
    { 7, "USE_SPECULAR", 1, 2, { { 0, "FROM_HEIGHTMAPR" }, { 1, "FROM_NORMALMAPA" } } },
    { 8, "USE_GLOSS", 1, 2, { { 0, "FROM_DIFFUSEA" }, { 1, "FROM_HEIGHTMAPB" } } },
    { 9, "USE_VC", 1, 1, { { 1, "true" } } },
    { 10, "USE_PARALLAX", 1, 2, { { 0, "FROM_DIFFUSEA" }, { 1, "FROM_HEIGHTMAPR" } } },
    { 11, "NO_ALPHA", 1, 1, { { 1, "true" } } },
    { 12, "USE_DEPTH_TEXTURE", 0, 1, { { 1, "true" } } },
    { 13, "ANIMATION_TYPE", 2, 2, { { 0, "RIGID" }, { 1, "SKINED" } } },
    { 14, "PLANT_TYPE", 1, 3, { { 0, "SPRITE" }, { 1, "SOLID" }, { 2, "GRASS" } } },
    { 15, "AS_PLANT", 1, 1, { { 1, "true" } } },
    { 16, "TEXTURE_ANIMATION", 2, 1, { { 1, "true" } } },
    { 17, "GLOBAL_ATTENUATION", 0, 1, { { 1, "true" } } },
    { 18, "QUALITY", 1, 3, { { 0, "low" }, { 1, "medium" }, { 2, "high" } } },
    { 19, "MATERIAL_FEATURE", 1, 1, { { 1, "AS_GLASS" } } },
    { 20, "SATURATION_FACTOR", 2, 1, { { 1, "true" } } },
    { 21, "USE_VERTEXCOLOR", 1, 1, { { 1, "true" } } },
    { 22, "VERTEX_PACKED", 1, 1, { { 1, "LAND_PACKED" } } },
};

std::vector<GlobalEffectOption>& settings()
{
    // A function-local static is created on first use, so it exists even for calls made while
    // other files' statics are initialized.
    static std::vector<GlobalEffectOption> list;
    return list;
}

} // namespace

const EffectOption* effectOption(int32_t id)
{
    return id >= 0 && id < kEffectOptionCount ? &kOptions[id] : nullptr;
}

int32_t findEffectOption(const char* name)
{
    if (name == nullptr) {
        return -1;
    }
    for (const EffectOption& option : kOptions) {
        if (std::strcmp(option.name, name) == 0) {
            return option.id;
        }
    }
    return -1;
}

int32_t findEffectOptionValue(const EffectOption& option, const char* text)
{
    // A null text matches nothing and yields -1.
    for (int32_t i = 0; i < option.valueCount && text != nullptr; ++i) {
        if (std::strcmp(option.values[i].text, text) == 0) {
            return option.values[i].value;
        }
    }
    return -1;
}

const char* effectOptionValueText(const EffectOption& option, int32_t value)
{
    for (int32_t i = 0; i < option.valueCount; ++i) {
        if (option.values[i].value == value) {
            return option.values[i].text;
        }
    }
    return nullptr;
}

bool isBooleanEffectOption(const EffectOption& option)
{
    // Only single-valued options whose text is "true" count. USE_INSTANCING is boolean;
    // MATERIAL_FEATURE, whose one value is "AS_GLASS", is not.
    return option.valueCount == 1 && std::strcmp(option.values[0].text, "true") == 0;
}

void setGlobalEffectOption(int32_t id, int32_t value)
{
    for (GlobalEffectOption& setting : settings()) {
        if (setting.option == id) {
            setting.value = value;
            return;
        }
    }
    // Ids not yet listed are appended, so the list holds at most one setting per id.
    settings().push_back({ id, value });
}

const std::vector<GlobalEffectOption>& globalEffectOptions()
{
    // The reference stays valid, but a later append or clear can invalidate iterators taken from
    // it.
    return settings();
}

void clearGlobalEffectOptions()
{
    settings().clear();
}
