// CRelationsManager: the relation of every nation towards every other, by
// nation id: a type (Neutral, Opponents, Allies, Protectorate), the type
// before the last change, a float value and the day of the last change.
// Made and deleted with the level's managers; nations register as the
// players manager builds them. So far it holds the table, the campaign's
// initial relations and the queries and changes the nations use; offers,
// colours and war declarations come with the diplomacy. Main thread only.
#pragma once

#include "foundation/Singleton.h"
#include "foundation/attr/Attribute.h"

#include <cstdint>
#include <string>
#include <vector>

// Relation types; the names are the campaign's texts.
enum SLRelationType : int32_t {
    rtNeutral = 0,
    rtOpponents = 1,
    rtAllies = 2,
    rtProtectorate = 3,
};

struct SLRelation {
    enum Type : int32_t {
        Neutral = rtNeutral,
        Opponents = rtOpponents,
        Allies = rtAllies,
        Protectorate = rtProtectorate
    };
    int32_t type = rtNeutral;
    int32_t previousType = rtNeutral;
    float value = 0.0f;
    int32_t lastChangeDay = 0;
};

class CRelationsManager : public QCC::Singleton<CRelationsManager> {
public:
    CRelationsManager() = default;

    // A row for a new nation id, and its cell in every row; a known id
    // changes nothing. Rows are made for every id up to it.
    void addPlayer(int32_t id);
    int32_t getPlayersCount() const { return static_cast<int32_t>(m_rows.size()); }

    // The campaign's relation types ("Relations" + suffix: per nation, the
    // other nations' type names) and values ("NotFormalRelations_" +
    // suffix: per nation, the other nations' numbers), by nation name
    // through the players manager. Either node may be null; unknown nations
    // and type names are skipped with a log line.
    void loadInitialRelations(const Attr::AttributeHandle& relations, const Attr::AttributeHandle& notFormal);

    // The record of a towards b; null for an unknown id.
    SLRelation* getRelation(int32_t a, int32_t b);
    const SLRelation* getRelation(int32_t a, int32_t b) const;
    void addRelationValue(int32_t a, int32_t b, float delta);
    void addRelationValueMutual(int32_t a, int32_t b, float delta);
    // Both ways between a and every nation that is neither "Rebel" nor "Neutral".
    void addRelationValueWithAll(int32_t a, float delta);
    void setRelationTypeMutual(int32_t a, int32_t b, int32_t type, float value);
    // The living nations other than "Rebel" and "Neutral" whose relation
    // type with the nation is the type, in id order.
    std::vector<int32_t> getNationsByRelations(int32_t id, int32_t type) const;

    // The same, appended to `ids` and skipping those in `skip` (may be
    // null), without the nation itself; the count appended.
    int32_t getNationsByRelations(
        int32_t id, int32_t type, std::vector<int32_t>& ids, const std::vector<int32_t>* skip) const;
    // Sets a's relation type towards b; after a change that involves the
    // human player the map's diplomacy underlay and the border highlight
    // are marked out of date. Nothing for unknown ids or an unchanged type.
    void setRelationType(int32_t a, int32_t b, int32_t type);

    // "Neutral" 0, "Opponents" 1, "Allies" 2, "Protectorate" 3, else -1.
    static int32_t relationTypeByName(const std::string& name);

    // The node "CRelationsManager": one string child "R_<a>_<b>" a pair
    // ("type previousType value lastChangeDay").
    void store(const Attr::AttributeHandle& parent) const;
    // False, nothing changed, without the node; entries naming nations
    // outside the table, or not four numbers, are skipped.
    bool restore(const Attr::AttributeHandle& parent);

private:
    std::vector<std::vector<SLRelation>> m_rows;
};
