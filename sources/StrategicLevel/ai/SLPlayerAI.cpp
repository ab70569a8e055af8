#include "StrategicLevel/ai/SLPlayerAI.h"

#include "foundation/attr/AttributeTree.h"

SLPlayerAI::SLPlayerAI(SLPlayer* player)
    : m_player(player)
{
}

void SLPlayerAI::dailyUpdate(int32_t)
{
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
    Attr::getOrCreateChild(node, "ManualBudget", Attr::TYPE_BOOLEAN)->setValueString(m_manualBudget ? "true" : "false");
}

bool SLPlayerAI::restore(const Attr::AttributeHandle& nationNode)
{
    const Attr::AttributeHandle& node = Attr::findChild(nationNode, "PlayerAI");
    if (!node) {
        return false;
    }
    const Attr::AttributeHandle& manual = Attr::findChild(node, "ManualBudget");
    m_manualBudget = manual && manual->getValue<Attr::TYPE_BOOLEAN>() ? 1 : 0;
    return true;
}
