// Factors: small tables of float modifiers that scripts, skills and politics
// change and the game's formulas read. A nation's (SLPlayerFactors) scale
// costs, times, income, speeds and exchange; a person's (SLPersonFactors)
// hold its own modifier. Saved as one text of "%f" numbers.
#pragma once

#include "foundation/attr/Attribute.h"

#include <cstdint>
#include <string>
#include <vector>

// The factor types of a nation; names as scripts give them.
enum SLFactorType : int32_t {
    ftSquadsCost = 0,
    ftSquadsProdTime = 1,
    ftBuildingsProdTime = 2,
    ftScienceCost = 3,
    ftDissentLevel = 4,
    ftIndustry = 5,
    ftEducation = 6,
    ftEnemySpyEfficiency = 7,
    ftSpyHiringCost = 8,
    ftGeneralSpeed = 9,
    ftLeaderSpeed = 10,
    ftGeneralRadius = 11,
    ftPersonSeaModeSpeed = 12,
    ftPersonCountrySpeed = 13,
    ftExchangeRes = 14,
    // What every unknown name maps to: no valid index.
    ftUnknown = 16,
};

class SLFactors {
public:
    virtual ~SLFactors() = default;
    // Every value 0, the multiplicative ones too.
    virtual void reset();

    // The index of the name (exact), or ftUnknown.
    static int32_t getFactorType(const std::string& name);

    // The value of a type; 0 for an index the table does not hold.
    float getValue(int32_t type) const;
    // Adds to the value of a type; false, nothing changed, for an index the
    // table does not hold.
    bool addValue(int32_t type, float value);
    size_t getCount() const { return m_values.size(); }

    // The string attribute `key` under the owner: the values with "%f",
    // single blanks between.
    void store(const Attr::AttributeHandle& owner, const std::string& key) const;
    // Refills the values from that text; an empty or missing text keeps
    // them. A text with fewer numbers than the class holds keeps the
    // defaults of the missing types, with a log line. Always true.
    bool restore(const Attr::AttributeHandle& owner, const std::string& key);

protected:
    explicit SLFactors(std::vector<float> defaults);

private:
    std::vector<float> m_values;
    std::vector<float> m_defaults;
};

// 15 values: 0 for types 0 to 11, 1 for the multiplicative 12 to 14.
class SLPlayerFactors : public SLFactors {
public:
    SLPlayerFactors();
};

// One value, 0.
class SLPersonFactors : public SLFactors {
public:
    SLPersonFactors();
};
