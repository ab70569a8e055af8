// SLDiplomacy: one nation's diplomacy. So far it keeps the per-nation table
// of trade agreements (their values; 0 is no agreement) and saves it in the
// nation's node "Diplomacy"; offers and blockings come with the diplomacy.
#pragma once

#include "foundation/attr/Attribute.h"

#include <cstdint>
#include <vector>

class SLCity;
class SLPlayer;

class SLDiplomacy {
public:
    explicit SLDiplomacy(SLPlayer* player);

    // The day's offers, blockings and agreements.
    void dailyUpdate();
    // One entry per nation; new entries 0.
    void resizeNationTable(size_t count);
    size_t getNationTableSize() const { return m_tradeAgreements.size(); }
    // 0 for an id out of range or no agreement.
    float getTradeAgreementValue(int32_t nation) const;
    void setTradeAgreementValue(int32_t nation, float value);

    SLPlayer* getPlayer() const { return m_player; }

    // A city passed from `from` to `to`: a neutral city taken changes this
    // nation's relation towards the taker ("sl_borderNeutralCaptureDRelations"
    // when the city borders this nation, else
    // "sl_notBorderNeutralCaptureDRelations"). Nothing for a null argument,
    // for the taker itself, or when this nation is "Rebel" or "Neutral".
    void onCityCaptured(const SLCity* city, const SLPlayer* from, const SLPlayer* to);

    void store(const Attr::AttributeHandle& nationNode) const;
    // False without the node "Diplomacy" (the table stays).
    bool restore(const Attr::AttributeHandle& nationNode);

private:
    SLPlayer* m_player;
    std::vector<float> m_tradeAgreements;
};
