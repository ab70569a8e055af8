// SLPlayerAI: the computer player of one nation, owned by it. So far it
// keeps the human nation's manual-budget flag and saves it in the nation's
// node "PlayerAI"; strategy, building, hiring and war come with the AI.
#pragma once

#include "StrategicLevel/ai/SLWarAI.h"
#include "foundation/attr/Attribute.h"

#include <cstdint>

class SLPlayer;

class SLPlayerAI {
public:
    explicit SLPlayerAI(SLPlayer* player);

    // The nation's daily AI step.
    void dailyUpdate(int32_t dayCount);
    // The skills the AI develops for one of its persons.
    void developPersonSkills(int32_t personId);
    // Picks a new main person among the nation's persons.
    void chooseMainPerson();

    // The human player spends its budget by item instead of from the total.
    bool hasManualBudget() const { return m_manualBudget != 0; }
    void setManualBudget(bool on) { m_manualBudget = on ? 1 : 0; }

    SLPlayer* getPlayer() const { return m_player; }
    SLWarAI* getWarAI() { return &m_warAI; }
    SLBuilderAI* getBuilderAI() { return &m_builderAI; }

    void store(const Attr::AttributeHandle& nationNode) const;
    // False without the node "PlayerAI" (the state stays).
    bool restore(const Attr::AttributeHandle& nationNode);

private:
    SLPlayer* m_player;
    uint8_t m_manualBudget = 0;
    SLWarAI m_warAI { this };
    SLBuilderAI m_builderAI { this };
};
