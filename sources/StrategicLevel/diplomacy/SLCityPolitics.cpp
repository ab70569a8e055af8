#include "StrategicLevel/diplomacy/SLCityPolitics.h"

#include "StrategicLevel/diplomacy/CPoliticSystem.h"
#include "foundation/attr/AttributeTree.h"

#include <algorithm>

SLCityPolitics::SLCityPolitics(const Attr::AttributeHandle& startRow)
{
    for (int32_t i = 0; i < kFactions; ++i) {
        const Attr::AttributeHandle& share = Attr::findChild(startRow, CPoliticSystem::getFactionName(i));
        m_factions[static_cast<size_t>(i)] = static_cast<float>(Attr::getFloatValue(share, 0.0));
    }
    m_dissentLevel = static_cast<float>(Attr::getFloatValue(Attr::findChild(startRow, "DissentLevel"), 0.0));
}

void SLCityPolitics::update()
{
    // The factions' weekly drift comes with the politics.
}

void SLCityPolitics::setDissentLevel(float level)
{
    m_dissentLevel = level;
}

void SLCityPolitics::addFactionPercent(int32_t faction, float value)
{
    if (faction < 0 || faction >= kFactions) {
        return;
    }
    float& share = m_factions[static_cast<size_t>(faction)];
    share = std::clamp(share + value, 0.0f, 100.0f);
}

float SLCityPolitics::getFactionPercent(int32_t faction) const
{
    return faction >= 0 && faction < kFactions ? m_factions[static_cast<size_t>(faction)] : 0.0f;
}
