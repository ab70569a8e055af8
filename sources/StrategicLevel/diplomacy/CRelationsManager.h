// CRelationsManager: the relations between the nations. So far the relation
// type of every ordered pair of players (Neutral until set) and the queries
// the map's passability rules make of it; relation values, colours, pacts
// and their saving come with the diplomacy. Main thread only.
#pragma once

#include "foundation/Singleton.h"

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

// The relation of one nation towards another; the type comes first.
struct SLRelation {
    enum Type : int32_t { Neutral = 0, Opponents = 1, Allies = 2 };
    int32_t type = Neutral;
};

class CRelationsManager : public QCC::Singleton<CRelationsManager> {
public:
    CRelationsManager() = default;

    // The relation of a towards b; null when either is no player of the
    // players manager.
    SLRelation* getRelation(int32_t a, int32_t b);
    // Appends the ids of the living nations other than "Rebel" and "Neutral"
    // whose relation type with the player equals the type, skipping those
    // in `skip` (may be null); the count appended.
    int32_t getNationsByRelations(
        int32_t player, int32_t type, std::vector<int32_t>& ids, const std::vector<int32_t>* skip) const;
    // Sets a's relation type towards b; after a change that involves the
    // human player the map's diplomacy underlay and the border highlight
    // are marked out of date. Nothing for players that do not exist.
    void setRelationType(int32_t a, int32_t b, int32_t type);

private:
    std::map<std::pair<int32_t, int32_t>, SLRelation> m_relations;
};
