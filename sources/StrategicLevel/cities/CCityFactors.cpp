/*
 * Holds a city's society factors and moves fifteen of them in and out of an attribute tree. The
 * setters clamp through clampFactor. Saving writes one binary chunk: byte 0 is zero, bytes 1 and 2
 * hold the payload length 60 low byte first, then fifteen floats of four little-endian bytes each,
 * in savedField order. minimal_dissent goes to a float child of its own. Loading prefers the
 * chunk, falls back to the named floats of kSavedKeys, then reads that child. savedField and
 * kSavedKeys must list the fields in the same order.
 */
#include "StrategicLevel/cities/CCityFactors.h"

#include "foundation/attr/AttributeTree.h"
#include "foundation/data/DataChunk.h"
#include "foundation/log/Log.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr const char* kBlobName = "CityFactors";
constexpr const char* kMinimalDissentName = "MinimalDissent";
// Index i names the same field that savedField(i) points to, so the older named form and the blob
// agree on the order.
constexpr const char* kSavedKeys[CCityFactors::kSavedFields]
    = { "Population", "DPopulation", "LifeQuality", "BonusLifeQuality", "Industry", "BonusIndustry",
          "Education", "BonusEducation", "ProductionSpeed", "Separatism", "StateSeparatism", "BonusEpidemic",
          "MainPersonDefence", "ProductionDissent", "HumanistAgitation" };

// The upper bound counts as reached: at or above it the bound is stored.
float clampFactor(float value, float low, float high)
{
    // A NaN fails both comparisons and comes back unchanged.
    if (value >= high) {
        return high;
    }
    return value < low ? low : value;
}

// Writes the float's bit pattern lowest byte first whatever the host's byte order. For example,
// 1.0f has the bits 0x3F800000 and becomes 00 00 80 3F. memcpy reads the bits without breaking
// aliasing rules.
void putFloat(uint8_t* at, float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    for (int i = 0; i < 4; ++i) {
        at[i] = static_cast<uint8_t>(bits >> (8 * i));
    }
}

// The inverse of putFloat: it puts the four bytes back together lowest first and copies the bits
// into a float.
float getFloat(const uint8_t* at)
{
    uint32_t bits = 0;
    for (int i = 0; i < 4; ++i) {
        bits |= static_cast<uint32_t>(at[i]) << (8 * i);
    }
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

} // namespace

// The bonus fields start at 100 because they are read as percentages; getRealLifeQuality
// multiplies by 0.01.
void CCityFactors::reset()
{
    population = 1000.0f;
    dpopulation = 0.0f;
    life_quality = 50.0f;
    bonus_life_quality = 100.0f;
    industry = 25.0f;
    bonus_industry = 100.0f;
    education = 25.0f;
    bonus_education = 100.0f;
    production_speed = 100.0f;
    separatism = 0.0f;
    state_separatism = 0.0f;
    bonus_epidemic = 100.0f;
    main_person_defence = 1.0f;
    production_dissent = 1.0f;
    humanist_agitation = 1.0f;
    minimal_dissent = 0.0f;
}

void CCityFactors::setIndustry(float value)
{
    industry = clampFactor(value, 0.0f, 100.0f);
}

void CCityFactors::setEducation(float value)
{
    education = clampFactor(value, 0.0f, 100.0f);
}

void CCityFactors::addPopulation(float amount)
{
    // For example, 9990 plus 50 gives 10000, and 100 plus -300 gives 0.
    population = clampFactor(population + amount, 0.0f, 10000.0f);
}

void CCityFactors::setPopulation(float value)
{
    population = clampFactor(value, 0.0f, 10000.0f);
}

void CCityFactors::setEpidemicBonus(float value)
{
    bonus_epidemic = clampFactor(value, 0.0f, 100.0f);
}

// The table is rebuilt on each call and index is not checked. Callers must pass 0 to kSavedFields
// - 1, as every loop here does.
float* CCityFactors::savedField(int index)
{
    float* fields[kSavedFields] = { &population, &dpopulation, &life_quality, &bonus_life_quality, &industry,
        &bonus_industry, &education, &bonus_education, &production_speed, &separatism, &state_separatism,
        &bonus_epidemic, &main_person_defence, &production_dissent, &humanist_agitation };
    return fields[index];
}

void CCityFactors::bindAttributes(const Attr::AttributeHandle& cityNode, bool loading)
{
    if (!cityNode) {
        return;
    }
    // Saving writes the chunk first, then minimal_dissent as its own child.
    if (!loading) {
        storeBlob(cityNode);
        Attr::AttributeHandle dissent
            = Attr::getOrCreateChild(cityNode, kMinimalDissentName, Attr::TYPE_FLOAT);
        // An existing child of another type keeps its value and nothing is logged.
        if (dissent && dissent->getType() == Attr::TYPE_FLOAT) {
            static_cast<Attr::TypedAttribute<Attr::TYPE_FLOAT>*>(dissent.get())->value->set(minimal_dissent);
        }
        return;
    }
    // Once a child of that name exists, the named form is never tried, even when restoreBlob
    // rejects the child.
    if (const Attr::AttributeHandle& blob = Attr::findChild(cityNode, kBlobName)) {
        restoreBlob(*blob, cityNode->name);
    } else {
        restoreNamed(cityNode);
    }
    if (const Attr::AttributeHandle& dissent = Attr::findChild(cityNode, kMinimalDissentName)) {
        // When the child is absent, the current value is passed as the default and so is kept.
        minimal_dissent = static_cast<float>(Attr::getFloatValue(dissent, minimal_dissent));
    }
}

void CCityFactors::storeBlob(const Attr::AttributeHandle& cityNode)
{
    SharedPtr<QCC::DataChunk> bytes(new QCC::DataChunk());
    if (!bytes->allocate(kBlobSize)) {
        logWarning(
            "CCityFactors: no memory for the factors of \"%s\"; they are not saved", cityNode->name.c_str());
        return;
    }
    // 15 * 4 = 60, so byte 1 is 0x3C and byte 2 is 0.
    const uint16_t length = kSavedFields * 4;
    bytes->data[0] = 0;
    bytes->data[1] = static_cast<uint8_t>(length & 0xFF);
    bytes->data[2] = static_cast<uint8_t>(length >> 8);
    for (int i = 0; i < kSavedFields; ++i) {
        // Field i takes bytes 3+4i to 6+4i. Field 14 ends at byte 62, the last of 63.
        putFloat(bytes->data + 3 + 4 * i, *savedField(i));
    }
    // getOrCreateChild can return a node that already exists with another type, so the type is
    // checked before the cast.
    Attr::AttributeHandle node = Attr::getOrCreateChild(cityNode, kBlobName, Attr::TYPE_BINARY);
    if (!node || node->getType() != Attr::TYPE_BINARY) {
        logWarning("CCityFactors: \"%s\" holds a \"%s\" that is no binary; the factors are not saved",
            cityNode->name.c_str(), kBlobName);
        return;
    }
    static_cast<Attr::TypedAttribute<Attr::TYPE_BINARY>*>(node.get())->value->set(bytes);
}

void CCityFactors::restoreBlob(const Attr::AbstractAttribute& blob, const std::string& cityName)
{
    if (blob.getType() != Attr::TYPE_BINARY) {
        logWarning("CCityFactors: \"%s\" of \"%s\" is a %s, not binary; the factors stay as built", kBlobName,
            cityName.c_str(), blob.getTypeName().c_str());
        return;
    }
    const SharedPtr<QCC::DataChunk> bytes = blob.getValue<Attr::TYPE_BINARY>();
    // A missing chunk or null data counts as 0 bytes, and the length bytes are only read when at
    // least 3 bytes exist.
    const uint32_t size = bytes && bytes->data != nullptr ? bytes->size : 0;
    const uint32_t length = size >= 3 ? (bytes->data[1] | (static_cast<uint32_t>(bytes->data[2]) << 8)) : 0;
    // Both the size 63 and the length 60 must match; otherwise all fifteen fields keep their
    // values. Byte 0 is not checked.
    if (size != kBlobSize || length != kSavedFields * 4u) {
        logWarning(
            "CCityFactors: \"%s\" of \"%s\" holds %u bytes (payload %u), not %u; the factors stay as built",
            kBlobName, cityName.c_str(), size, length, kBlobSize);
        return;
    }
    for (int i = 0; i < kSavedFields; ++i) {
        *savedField(i) = getFloat(bytes->data + 3 + 4 * i);
    }
}

void CCityFactors::restoreNamed(const Attr::AttributeHandle& cityNode)
{
    // The older form: one float per field; a missing one reads as a fresh
    // float node would, 0.
    for (int i = 0; i < kSavedFields; ++i) {
        *savedField(i)
            = static_cast<float>(Attr::getFloatValue(Attr::findChild(cityNode, kSavedKeys[i]), 0.0));
    }
}
