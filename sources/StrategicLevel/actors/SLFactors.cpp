/*
 * Float modifier tables. Names map to indices by the order of kFactorNames, which must follow the
 * SLFactorType values 0 to 14. Subclasses give the default values, and those defaults fix the
 * table's size. store and restore write and read the values as one blank-separated text. restore
 * fills any missing tail from the defaults.
 */
#include "StrategicLevel/actors/SLFactors.h"

#include "StrategicLevel/map/ScriptValues.h"
#include "foundation/attr/AttributeTree.h"
#include "foundation/log/Log.h"
#include "foundation/text/StringUtils.h"

#include <array>
#include <string_view>

namespace {

constexpr std::array<std::string_view, 15> kFactorNames = { "ftSquadsCost", "ftSquadsProdTime",
    "ftBuildingsProdTime", "ftScienceCost", "ftDissentLevel", "ftIndustry", "ftEducation",
    "ftEnemySpyEfficiency", "ftSpyHiringCost", "ftGeneralSpeed", "ftLeaderSpeed", "ftGeneralRadius",
    "ftPersonSeaModeSpeed", "ftPersonCountrySpeed", "ftExchangeRes" };

} // namespace

// m_values is declared first, so it copies the defaults before m_defaults takes them over by move.
SLFactors::SLFactors(std::vector<float> defaults)
    : m_values(defaults)
    , m_defaults(std::move(defaults))
{
}

void SLFactors::reset()
{
    std::fill(m_values.begin(), m_values.end(), 0.0f);
}

int32_t SLFactors::getFactorType(const std::string& name)
{
    for (size_t i = 0; i < kFactorNames.size(); ++i) {
        if (name == kFactorNames[i]) {
            return static_cast<int32_t>(i);
        }
    }
    // ftUnknown is 16, which no table holds. getValue and addValue therefore return 0 or false for
    // it.
    return ftUnknown;
}

float SLFactors::getValue(int32_t type) const
{
    if (type < 0 || static_cast<size_t>(type) >= m_values.size()) {
        return 0.0f;
    }
    return m_values[static_cast<size_t>(type)];
}

bool SLFactors::addValue(int32_t type, float value)
{
    if (type < 0 || static_cast<size_t>(type) >= m_values.size()) {
        return false;
    }
    m_values[static_cast<size_t>(type)] += value;
    return true;
}

void SLFactors::store(const Attr::AttributeHandle& owner, const std::string& key) const
{
    Attr::getOrCreateChild(owner, key, Attr::TYPE_STRING)->setValueString(floatsToString(m_values, " "));
}

bool SLFactors::restore(const Attr::AttributeHandle& owner, const std::string& key)
{
    const std::string text = Attr::getStringValue(Attr::findChild(owner, key), std::string());
    std::vector<float> loaded;
    stringToFloats(text, " ", loaded);
    // An empty or missing text leaves the current values as they are.
    if (loaded.empty()) {
        return true;
    }
    // Example: a nation text with only 12 numbers gets 1, 1, 1 added for types 12 to 14. A text
    // with more numbers than the defaults is kept whole, so the table grows.
    if (loaded.size() < m_defaults.size()) {
        // Readers of the missing types would find nothing: they keep their defaults.
        logWarning("SLFactors: \"%s\" holds %zu numbers, not %zu; the missing ones keep their defaults",
            key.c_str(), loaded.size(), m_defaults.size());
        loaded.insert(
            loaded.end(), m_defaults.begin() + static_cast<std::ptrdiff_t>(loaded.size()), m_defaults.end());
    }
    m_values = std::move(loaded);
    return true;
}

SLPlayerFactors::SLPlayerFactors()
    : SLFactors({ 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1.0f, 1.0f, 1.0f })
{
}

SLPersonFactors::SLPersonFactors()
    : SLFactors({ 0.0f })
{
}
