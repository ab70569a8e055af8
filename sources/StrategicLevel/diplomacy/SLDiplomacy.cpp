/*
 * Handles one nation's diplomacy. It reacts when another nation captures a neutral city, declares
 * war between whole alliance blocs and posts the news, and keeps a trade agreement value for each
 * nation id. The trade table is sized by resizeNationTable, and restore keeps that size, so it
 * must be sized before restoring.
 */
#include "StrategicLevel/diplomacy/SLDiplomacy.h"

#include "StrategicLevel/actors/SLPlayer.h"
#include "StrategicLevel/actors/SLPlayersManager.h"
#include "StrategicLevel/cities/SLCity.h"
#include "StrategicLevel/diplomacy/CRelationsManager.h"
#include "StrategicLevel/map/SLListHelpers.h"
#include "StrategicLevel/messages/SLMessageManager.h"
#include "foundation/attr/AttributeTree.h"
#include "foundation/cvars/CVarCatalogue.h"

#include <algorithm>
#include <string>

namespace {
// The message type of war news in the game log.
constexpr int32_t kWarNewsType = 2;
} // namespace

SLDiplomacy::SLDiplomacy(SLPlayer* player)
    : m_player(player)
{
}

void SLDiplomacy::dailyUpdate()
{
}

void SLDiplomacy::onCityCaptured(const SLCity* city, const SLPlayer* from, const SLPlayer* to)
{
    // Acts only as an onlooker: a non-special nation that did not capture the city, reacting to a
    // city taken from the neutral nation.
    if (city == nullptr || from == nullptr || to == nullptr || m_player == nullptr || m_player == to
        || m_player->isRebel() || m_player->isNeutral() || !from->isNeutral()) {
        return;
    }
    CRelationsManager* relations = CRelationsManager::getInstance();
    if (relations == nullptr) {
        return;
    }
    // Chooses the border or non-border amount, and changes only this nation's relation towards the
    // capturer, not the reverse.
    const CVar* delta = city->hasBordersOn(m_player->getId()) ? cv_sl_borderNeutralCaptureDRelations
                                                              : cv_sl_notBorderNeutralCaptureDRelations;
    relations->addRelationValue(m_player->getId(), to->getId(), delta->floatValue());
}

bool SLDiplomacy::changeRelationWithNews(int32_t other, int32_t code)
{
    CRelationsManager* relations = CRelationsManager::getInstance();
    const SLPlayersManager* players = SLPlayersManager::getInstance();
    // Only a war declaration is handled. An unknown or self target, a missing manager, or an
    // existing Opponents relation returns false.
    if (code != kWarDeclaration || relations == nullptr || players == nullptr || m_player == nullptr
        || players->getPlayer(other) == nullptr || other == m_player->getId()) {
        return false;
    }
    const int32_t mine = m_player->getId();
    const SLRelation* current = relations->getRelation(mine, other);
    if (current == nullptr || current->type == rtOpponents) {
        return false;
    }
    // The two blocs: a nation allied to both sides stays out of ours.
    std::vector<int32_t> theirs { other };
    for (const int32_t ally : relations->getNationsByRelations(other, rtAllies)) {
        if (ally != mine) {
            theirs.push_back(ally);
        }
    }
    std::vector<int32_t> ours { mine };
    for (const int32_t ally : relations->getNationsByRelations(mine, rtAllies)) {
        if (std::find(theirs.begin(), theirs.end(), ally) == theirs.end()) {
            ours.push_back(ally);
        }
    }
    for (const int32_t a : ours) {
        for (const int32_t b : theirs) {
            // Every pair across the two sides becomes Opponents with value 0 in both directions.
            relations->setRelationTypeMutual(a, b, rtOpponents, 0.0f);
        }
    }
    for (const std::vector<int32_t>* side : { &ours, &theirs }) {
        for (const int32_t id : *side) {
            if (SLPlayer* player = players->getPlayer(id)) {
                // Ratings are updated after all the relations are set, so they see the new wars.
                player->updateRating();
            }
        }
    }
    // Picks the news text by side sizes; for example, one nation against two gives
    // "IDS_MSG_OnWarDeclaration_1_2".
    const std::string key = std::string("IDS_MSG_OnWarDeclaration_") + (ours.size() == 1 ? "1_" : "2_")
        + (theirs.size() == 1 ? "1" : "2");
    if (SLMessage* message = postGameMessage(kWarNewsType, key)) {
        message->addArgument("nation1", players->getPlayersNames(ours), "");
        message->addArgument("nation2", players->getPlayersNames(theirs), "");
    }
    return true;
}

void SLDiplomacy::resizeNationTable(size_t count)
{
    // New nations start at 0; shrinking drops the values of the highest ids.
    m_tradeAgreements.resize(count, 0.0f);
}

float SLDiplomacy::getTradeAgreementValue(int32_t nation) const
{
    if (nation < 0 || static_cast<size_t>(nation) >= m_tradeAgreements.size()) {
        return 0.0f;
    }
    return m_tradeAgreements[static_cast<size_t>(nation)];
}

void SLDiplomacy::setTradeAgreementValue(int32_t nation, float value)
{
    if (nation >= 0 && static_cast<size_t>(nation) < m_tradeAgreements.size()) {
        m_tradeAgreements[static_cast<size_t>(nation)] = value;
    }
}

void SLDiplomacy::store(const Attr::AttributeHandle& nationNode) const
{
    const Attr::AttributeHandle node = Attr::getOrCreateChild(nationNode, "Diplomacy", Attr::TYPE_OBJECT);
    storeFloatList(m_tradeAgreements, node, "TradeAgreements");
}

bool SLDiplomacy::restore(const Attr::AttributeHandle& nationNode)
{
    const Attr::AttributeHandle& node = Attr::findChild(nationNode, "Diplomacy");
    if (!node) {
        return false;
    }
    const size_t size = m_tradeAgreements.size();
    restoreFloatList(m_tradeAgreements, node, "TradeAgreements");
    // The table always has one entry per nation.
    m_tradeAgreements.resize(size, 0.0f);
    return true;
}
