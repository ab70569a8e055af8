// SLPlayerAI: the computer player of one nation, owned by it. It chooses the
// nation's strategy each day, keeps the human nation's manual-budget flag and
// saves its strategy and war tasks in the nation's node "PlayerAI"; building,
// hiring and the war plans come with the rest of the AI.
#pragma once

#include "StrategicLevel/ai/SLWarAI.h"
#include "foundation/attr/Attribute.h"

#include <cstdint>

class SLPlayer;

class SLPlayerAI {
public:
    // The nation's strategy; its name keys the AI's per-strategy tables.
    enum StrategyType : int32_t { stPeace = 0, stOffensive = 1, stDefence = 2 };
    static const char* strategyName(int32_t type);

    explicit SLPlayerAI(SLPlayer* player);

    // The nation's daily AI step: the strategy of the day first.
    void dailyUpdate(int32_t dayCount);
    // Peace without an enemy other than "Rebel"; at war Defence when the
    // strongest enemy's war balance is above the nation's, else Offensive.
    void defineStrategyType();
    int32_t getStrategyType() const { return m_strategyType; }
    void setStrategyType(int32_t type) { m_strategyType = type; }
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
    int32_t m_strategyType = stPeace;
    SLWarAI m_warAI { this };
    SLBuilderAI m_builderAI { this };
};
