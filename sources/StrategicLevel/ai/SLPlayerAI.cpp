/*
 * Decides a nation's AI strategy each day from its rating against enemies and its war relations,
 * and saves and loads that choice, the manual-budget flag and the war AI under "PlayerAI".
 */
#include "StrategicLevel/ai/SLPlayerAI.h"

#include "StrategicLevel/actors/SLPlayer.h"
#include "StrategicLevel/actors/SLPlayersManager.h"
#include "StrategicLevel/diplomacy/CRelationsManager.h"
#include "foundation/attr/AttributeTree.h"

#include <algorithm>
#include <string>

SLPlayerAI::SLPlayerAI(SLPlayer* player)
    : m_player(player)
{
}

const char* SLPlayerAI::strategyName(int32_t type)
{
    switch (type) {
    case stPeace:
        return "Peace";
    case stOffensive:
        return "Offensive";
    case stDefence:
        return "Defence";
    default:
        // Unknown codes give an empty name.
        return "";
    }
}

void SLPlayerAI::dailyUpdate(int32_t)
{
    defineStrategyType();
}

void SLPlayerAI::defineStrategyType()
{
    const SLPlayersManager* players = SLPlayersManager::getInstance();
    if (m_player == nullptr || players == nullptr) {
        // Without a nation or players manager the AI falls back to peace.
        m_strategyType = stPeace;
        return;
    }
    const CRelationsManager* relations = CRelationsManager::getInstance();
    const int32_t own = m_player->getRatingAgainstEnemies();
    // Starting one below the nation's own rating makes equal strength count as offensive: own 10
    // against an enemy of 10 gives strongest 10, and 10 < 10 is false.
    int32_t strongest = own - 1;
    bool atWar = false;
    for (int32_t id = 0; id < players->getPlayersCount(); ++id) {
        const SLPlayer* other = players->getPlayer(id);
        // Rebels and the nation itself are ignored.
        if (other == nullptr || id == m_player->getId() || other->isRebel()) {
            continue;
        }
        const SLRelation* relation
            = relations != nullptr ? relations->getRelation(id, m_player->getId()) : nullptr;
        // Only rtOpponents relations count as war; e.g. own 10 with enemies rated 8 and 12 gives
        // Defence, with only the 8 it gives Offensive.
        if (relation != nullptr && relation->type == rtOpponents) {
            atWar = true;
            strongest = std::max(strongest, other->getRatingAgainstEnemies());
        }
    }
    if (!atWar) {
        m_strategyType = stPeace;
    } else {
        m_strategyType = own < strongest ? stDefence : stOffensive;
    }
}

void SLPlayerAI::developPersonSkills(int32_t)
{
}

void SLPlayerAI::chooseMainPerson()
{
}

void SLPlayerAI::store(const Attr::AttributeHandle& nationNode) const
{
    const Attr::AttributeHandle node = Attr::getOrCreateChild(nationNode, "PlayerAI", Attr::TYPE_OBJECT);
    // getOrCreateChild reuses existing nodes, so other children of "PlayerAI" stay; values are
    // written as text.
    Attr::getOrCreateChild(node, "ManualBudget", Attr::TYPE_BOOLEAN)
        ->setValueString(m_manualBudget ? "true" : "false");
    Attr::getOrCreateChild(node, "StrategyType", Attr::TYPE_INTEGER)
        ->setValueString(std::to_string(m_strategyType));
    m_warAI.store(node);
}

bool SLPlayerAI::restore(const Attr::AttributeHandle& nationNode)
{
    const Attr::AttributeHandle& node = Attr::findChild(nationNode, "PlayerAI");
    if (!node) {
        return false;
    }
    const Attr::AttributeHandle& manual = Attr::findChild(node, "ManualBudget");
    // A missing flag reads as false.
    m_manualBudget = manual && manual->getValue<Attr::TYPE_BOOLEAN>() ? 1 : 0;
    // A missing "StrategyType" keeps the current strategy.
    m_strategyType = Attr::getIntegerValue(Attr::findChild(node, "StrategyType"), m_strategyType);
    // Before the nation's persons: their load finds their tasks here.
    m_warAI.restore(node);
    return true;
}
