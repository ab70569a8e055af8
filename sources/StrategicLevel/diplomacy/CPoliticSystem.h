// CPoliticSystem: a nation's political system. It keeps the current system
// and the three blocs the current system puts the others into (from
// "Data/xmlfiles/PoliticalRelations.xml", read once for the process), lets
// the other nations answer an announced change, applies its bonus through
// the scripts and saves it in the nation's node "CPoliticSystem"; the news
// of a change, factions and dissent come with the politics.
#pragma once

#include "foundation/attr/Attribute.h"

#include <cstdint>
#include <set>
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

// How one system sees another.
enum PoliticsBloc : int32_t {
    pbConformists = 0,
    pbOpportunists = 1,
    pbDissidents = 2,
};

class CPoliticSystem {
public:
    static constexpr const char* kBlocFile = "Data/xmlfiles/PoliticalRelations.xml";

    // Reads the bloc table first when it is still empty.
    CPoliticSystem(SLPlayer* player, int32_t type);

    int32_t getCurrentPolitics() const { return m_type; }
    // A new system (1 .. 7; others refused, logged): its blocs rebuilt;
    // announced by a started nation, every other nation but "Rebel" and
    // "Neutral" gains 20 of relation both ways when the new system is one of
    // its conformists, else loses 10; then its bonus applied. The news of
    // it comes with the politics.
    void setCurrentPolitics(int32_t type, bool announce);
    // Runs "sl_set_political_bonus_" + the system's name with the nation
    // when that global exists.
    void applyPoliticalBonus();
    // The average dissent of the nation's cities; 0 without cities.
    float getAverageDissent() const;
    // "Communism" ... "Democracy"; "NeutralFaction" for any other type.
    static std::string getFactionName(int32_t type);
    // 1 .. 7 by name; 0 for any other text.
    static int32_t getPoliticsId(const std::string& name);
    // "Conformists" 0, "Opportunists" 1, any other text 2.
    static int32_t getBlocByName(const std::string& name);

    // The bloc table (7 x 7, all Conformists) filled from the file; false,
    // the table left empty, when the file or its "PoliticalRelations" is
    // missing, so the next political system tries again.
    static bool loadBlocTable(const std::string& fileName = kBlocFile);
    static bool isBlocTableLoaded();
    // Back to empty (tests).
    static void clearBlocTable();
    // Every other system that `politics` puts into the bloc.
    static void getPoliticsOfBloc(int32_t politics, int32_t bloc, std::set<int32_t>& out);

    // Membership of the current system's sets; the current system itself is
    // in none of them.
    bool isConformistType(int32_t type) const { return m_blocs[pbConformists].count(type) != 0; }
    bool isOpportunistType(int32_t type) const { return m_blocs[pbOpportunists].count(type) != 0; }
    bool isDissidentType(int32_t type) const { return m_blocs[pbDissidents].count(type) != 0; }

    void store(const Attr::AttributeHandle& nationNode) const;
    // False without the node "CPoliticSystem" (the system stays); a type out
    // of range keeps the current one, with a log line.
    bool restore(const Attr::AttributeHandle& nationNode);

private:
    // The three sets of the current system.
    void rebuildBlocs();
    // The other nations' answer to an announced change.
    void answerChange() const;

    SLPlayer* m_player;
    int32_t m_type;
    std::set<int32_t> m_blocs[3];
};
