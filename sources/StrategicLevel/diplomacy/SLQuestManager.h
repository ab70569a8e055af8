// SLQuestManager: the quests of a quest set. A stand-in so far: it knows
// whether its set is the tutorial and notes the daily updates of the level's
// chain and step (SLStandInCalls); the quests come with the diplomacy.
#pragma once

#include <string>

class SLCity;

class SLQuestManager {
public:
    // A set whose type is "Tutorial" puts the manager in tutorial mode;
    // until quest sets are read, the set named "Tutorial" is that one.
    explicit SLQuestManager(std::string questSet);

    void dailyUpdate();
    // The active quests check their building and squad conditions (noted
    // in SLStandInCalls until the quests come).
    void onBuildingConstructed(const std::string& building, SLCity* city);
    void onSquadConstructed(const std::string& type, const std::string& cityId);
    bool isTutorial() const { return m_tutorial; }
    const std::string& getQuestSet() const { return m_questSet; }

private:
    std::string m_questSet;
    bool m_tutorial;
};
