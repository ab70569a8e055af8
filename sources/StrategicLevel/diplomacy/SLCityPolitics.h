// SLCityPolitics: a city's factions and dissent, as far as the cities need
// them so far: the faction shares in percent (entry 0 the neutral faction,
// entry n the political system n) and the dissent level, read from the
// city's start row. The weekly update and the dissent stages come with the
// politics. Owned by its city; main thread only.
#pragma once

#include "foundation/attr/Attribute.h"

#include <array>
#include <cstdint>
#include <string>

class SLCityPolitics {
public:
    static constexpr int32_t kFactions = 8;

    // The row's integer share of each faction by name ("NeutralFaction",
    // "Communism" ... "Democracy") and its float "DissentLevel"; missing
    // values read as 0.
    explicit SLCityPolitics(const Attr::AttributeHandle& startRow);

    // Weekly.
    void update();
    float getDissentLevel() const { return m_dissentLevel; }
    void setDissentLevel(float level);
    // Share plus value, clamped to 0 to 100; nothing for an index out of range.
    void addFactionPercent(int32_t faction, float value);
    // 0 for an index out of range.
    float getFactionPercent(int32_t faction) const;
    // 0 "dsNormal" .. 4 "dsRebelion" from "sl_DissentStages", the last step
    // at the owner's politics' level of "sl_RebelionLevel"; 5 for a stage
    // text that does not read.
    int32_t getDissentStage(int32_t ownerPolitics) const;
    // The stage of a name ("dsNormal" 0 .. "dsRebelion" 4), else 5.
    static int32_t getDissentStageByName(const std::string& name);

    // The node "SLCityPolitics" of the city's node: "DissentLevel" and the
    // faction shares "FactionPercent" (numbers separated by blanks).
    void save(const Attr::AttributeHandle& cityNode) const;
    // False, nothing changed, without the node; an empty or missing list
    // keeps the shares, numbers past the factions are ignored with a log
    // line and missing ones read 0.
    bool load(const Attr::AttributeHandle& cityNode);

private:
    std::array<float, kFactions> m_factions {};
    float m_dissentLevel = 0.0f;
};
