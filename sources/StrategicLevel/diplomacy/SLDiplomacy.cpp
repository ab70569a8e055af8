#include "StrategicLevel/diplomacy/SLDiplomacy.h"

#include "StrategicLevel/actors/SLPlayer.h"
#include "StrategicLevel/cities/SLCity.h"
#include "StrategicLevel/core/SLListHelpers.h"
#include "StrategicLevel/diplomacy/CRelationsManager.h"
#include "foundation/attr/AttributeTree.h"
#include "foundation/cvars/CVarCatalogue.h"

SLDiplomacy::SLDiplomacy(SLPlayer* player)
    : m_player(player)
{
}

void SLDiplomacy::dailyUpdate()
{
}

void SLDiplomacy::onCityCaptured(const SLCity* city, const SLPlayer* from, const SLPlayer* to)
{
    if (city == nullptr || from == nullptr || to == nullptr || m_player == nullptr || m_player == to
        || m_player->isRebel() || m_player->isNeutral() || !from->isNeutral()) {
        return;
    }
    CRelationsManager* relations = CRelationsManager::getInstance();
    if (relations == nullptr) {
        return;
    }
    const CVar* delta = city->hasBordersOn(m_player->getId()) ? cv_sl_borderNeutralCaptureDRelations
                                                              : cv_sl_notBorderNeutralCaptureDRelations;
    relations->addRelationValue(m_player->getId(), to->getId(), delta->floatValue());
}

void SLDiplomacy::resizeNationTable(size_t count)
{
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
