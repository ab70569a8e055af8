/*
 * Holds a city's eight faction shares and its dissent level. The constructor reads shares by
 * faction name, addFactionPercent and getFactionPercent work on the shares, and getDissentStage
 * maps the dissent level to a stage through two console variables. save and load keep both values
 * under the node "SLCityPolitics".
 */
#include "StrategicLevel/diplomacy/SLCityPolitics.h"

#include "StrategicLevel/actors/SLSquad.h"
#include "StrategicLevel/diplomacy/CPoliticSystem.h"
#include "StrategicLevel/map/ScriptValues.h"
#include "foundation/attr/AttributeTree.h"
#include "foundation/cvars/CVarCatalogue.h"
#include "foundation/log/Log.h"
#include "foundation/text/StringUtils.h"
#include "foundation/text/ValueConversions.h"

#include <algorithm>

SLCityPolitics::SLCityPolitics(const Attr::AttributeHandle& startRow)
{
    for (int32_t i = 0; i < kFactions; ++i) {
        // Index 0 is read under "NeutralFaction", because getFactionName gives that name for any
        // type outside 1 to 7.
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
    // For example, a share of 95 plus 10 is clamped to 100, and 5 minus 10 is clamped to 0.
    share = std::clamp(share + value, 0.0f, 100.0f);
}

float SLCityPolitics::getFactionPercent(int32_t faction) const
{
    return faction >= 0 && faction < kFactions ? m_factions[static_cast<size_t>(faction)] : 0.0f;
}

namespace {

// "name bound, name bound ..." split at commas and blanks, empty pieces dropped.
std::vector<std::string> stageWords(const CVar* variable)
{
    std::vector<std::string> words;
    if (variable == nullptr) {
        return words;
    }
    for (const std::string& piece : split(variable->text, ", ")) {
        if (!piece.empty()) {
            words.push_back(piece);
        }
    }
    return words;
}

} // namespace

int32_t SLCityPolitics::getDissentStageByName(const std::string& name)
{
    static const char* const names[] = { "dsNormal", "dsUnrest", "dsRiots", "dsStrike", "dsRebelion" };
    for (int32_t i = 0; i < 5; ++i) {
        if (name == names[i]) {
            return i;
        }
    }
    return 5;
}

int32_t SLCityPolitics::getDissentStage(int32_t ownerPolitics) const
{
    const std::vector<std::string> stages = stageWords(cv_sl_DissentStages);
    // The variable must hold whole name-and-bound pairs; otherwise the stage is 5.
    if (stages.empty() || stages.size() % 2 != 0) {
        return 5;
    }
    // The level is truncated toward zero before it is compared with the integer bounds.
    const int32_t level = static_cast<int32_t>(m_dissentLevel);
    // Tests every pair but the last, and the first bound above the level wins. For example, with
    // "dsNormal 20 dsUnrest 40 dsRiots 60 dsRebelion 100" and level 30, bound 20 fails and bound
    // 40 passes, giving dsUnrest (1).
    for (size_t i = 0; i + 2 < stages.size(); i += 2) {
        if (level < stringToInt(stages[i + 1])) {
            return getDissentStageByName(stages[i]);
        }
    }
    // The owner's rebellion threshold is taken from its faction name; when a name appears twice,
    // the last entry wins, and an odd list leaves the threshold at 0.
    int32_t rebellion = 0;
    const std::vector<std::string> levels = stageWords(cv_sl_RebelionLevel);
    if (levels.size() % 2 == 0) {
        const std::string politics = CPoliticSystem::getFactionName(ownerPolitics);
        for (size_t i = 0; i < levels.size(); i += 2) {
            if (levels[i] == politics) {
                rebellion = stringToInt(levels[i + 1]);
            }
        }
    }
    // Beyond the tested bounds, a level below the threshold gets the second-to-last stage. In the
    // example, level 70 with threshold 80 gives dsRiots; otherwise it gets the last stage.
    if (level < rebellion && stages.size() >= 4) {
        return getDissentStageByName(stages[stages.size() - 4]);
    }
    return getDissentStageByName(stages[stages.size() - 2]);
}

void SLCityPolitics::save(const Attr::AttributeHandle& cityNode) const
{
    const Attr::AttributeHandle node = SLSaveNodes::freshChild(cityNode, "SLCityPolitics", Attr::TYPE_OBJECT);
    SLSaveNodes::setFloat(node, "DissentLevel", m_dissentLevel);
    SLSaveNodes::setString(node, "FactionPercent",
        floatsToString(std::vector<float>(m_factions.begin(), m_factions.end()), " "));
}

bool SLCityPolitics::load(const Attr::AttributeHandle& cityNode)
{
    const Attr::AttributeHandle& node = Attr::findChild(cityNode, "SLCityPolitics");
    if (!node) {
        return false;
    }
    m_dissentLevel = SLSaveNodes::getFloat(node, "DissentLevel", m_dissentLevel);
    std::vector<float> shares;
    stringToFloats(SLSaveNodes::getString(node, "FactionPercent"), " ", shares);
    if (shares.empty()) {
        return true;
    }
    if (shares.size() > m_factions.size()) {
        logWarning("SLCityPolitics: %zu faction shares saved for %zu factions; the rest is ignored",
            shares.size(), m_factions.size());
    }
    for (size_t i = 0; i < m_factions.size(); ++i) {
        // Shares missing from the end of the saved list become 0.
        m_factions[i] = i < shares.size() ? shares[i] : 0.0f;
    }
    return true;
}
