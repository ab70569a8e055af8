// CCityFactors: the sixteen numbers of a city's society (population, life
// quality, industry, education, separatism, dissent floor) and the percentage
// bonuses on them. A plain record the city owns; the economy, rebellions,
// buildings and scripts read and change it. Saved as the 63-byte binary
// "CityFactors" (fields 1 to 15) plus "MinimalDissent" of its own. Main
// thread only.
#pragma once

#include "foundation/attr/Attribute.h"

#include <cstdint>

class CCityFactors {
public:
    static constexpr uint16_t kSavedFields = 15;
    // Tag, 16-bit length, then the fifteen saved floats.
    static constexpr uint32_t kBlobSize = 3 + kSavedFields * 4;

    CCityFactors() { reset(); }

    // Every field back to its default.
    void reset();
    // 0 to 100, for the computer player's plans.
    void setIndustry(float value);
    void setEducation(float value);
    // Population plus the amount (may be negative), clamped to 0 to 10000.
    void addPopulation(float amount);
    // The script setters' clamps.
    void setPopulation(float value);
    void setEpidemicBonus(float value);

    // Saves into or loads from the city's node. Loading takes the binary
    // "CityFactors" when present, else the named floats of the older form;
    // a blob that is no chunk or too short keeps the fields it cannot give
    // (logged). "MinimalDissent" is read when present, else kept.
    void bindAttributes(const Attr::AttributeHandle& cityNode, bool loading);

    float population;
    float dpopulation;
    float life_quality;
    float bonus_life_quality;
    float industry;
    float bonus_industry;
    float education;
    float bonus_education;
    float production_speed;
    float separatism;
    float state_separatism;
    float bonus_epidemic;
    float main_person_defence;
    float production_dissent;
    float humanist_agitation;
    float minimal_dissent;

private:
    // Fields 1 to 15 in saved order.
    float* savedField(int index);
    void storeBlob(const Attr::AttributeHandle& cityNode);
    void restoreBlob(const Attr::AbstractAttribute& blob, const std::string& cityName);
    void restoreNamed(const Attr::AttributeHandle& cityNode);
};
