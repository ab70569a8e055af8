// CPoliticSystem: a nation's political system. So far it keeps the current
// system, applies its bonus through the scripts and saves it in the nation's
// node "CPoliticSystem"; changes of system, factions and dissent come with
// the politics.
#pragma once

#include "foundation/attr/Attribute.h"

#include <cstdint>
#include <string>

class SLPlayer;

// Political types; 0 is the neutral faction of a city.
enum SLPoliticType : int32_t {
    ptNeutral = 0,
    ptCommunism = 1,
    ptFascism = 2,
    ptMonarchism = 3,
    ptOligarchism = 4,
    ptAnarchism = 5,
    ptSocialism = 6,
    ptDemocracy = 7,
};

class CPoliticSystem {
public:
    CPoliticSystem(SLPlayer* player, int32_t type);

    int32_t getCurrentPolitics() const { return m_type; }
    // A new system (1 .. 7; others refused, logged), its bonus applied.
    // The announcement, the blocs and the relations' answer come with the
    // politics.
    void setCurrentPolitics(int32_t type, bool announce);
    // Runs "sl_set_political_bonus_" + the system's name with the nation
    // when that global exists.
    void applyPoliticalBonus();
    // The average dissent of the nation's cities; 0 without cities.
    float getAverageDissent() const;
    // "Communism" ... "Democracy"; "NeutralFaction" for any other type.
    static std::string getFactionName(int32_t type);

    void store(const Attr::AttributeHandle& nationNode) const;
    // False without the node "CPoliticSystem" (the system stays); a type out
    // of range keeps the current one, with a log line.
    bool restore(const Attr::AttributeHandle& nationNode);

private:
    SLPlayer* m_player;
    int32_t m_type;
};
