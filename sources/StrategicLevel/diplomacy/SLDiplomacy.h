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

    // Relation changes announced in the news. Code kWarDeclaration: this
    // nation and its allies go to war with the other nation and its allies
    // (both ways), and "IDS_MSG_OnWarDeclaration_" + "1_"/"2_" + "1"/"2"
    // (one nation or more on each side) is posted with "nation1" and
    // "nation2". False, nothing changed, for another code, an unknown or the
    // own nation, or one already at war with this one.
    static constexpr int32_t kWarDeclaration = 1;
    bool changeRelationWithNews(int32_t other, int32_t code);

    void store(const Attr::AttributeHandle& nationNode) const;
    // False without the node "Diplomacy" (the table stays).
    bool restore(const Attr::AttributeHandle& nationNode);

private:
    SLPlayer* m_player;
    std::vector<float> m_tradeAgreements;
};
