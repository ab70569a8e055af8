/*
 * Keeps a square table of relation records indexed by nation id, where row a holds a's view of
 * every nation. addPlayer grows the table, loadInitialRelations fills it by nation name, and every
 * query and change goes through the bounds-checked getRelation, so unknown ids are ignored rather
 * than indexed. setRelationType also grows the table for known players and flags the map and
 * borders when the local player is involved. store writes each cell as a string child "R_a_b";
 * restore only fills cells that already exist, so nations must be added before it runs.
 */
#include "StrategicLevel/diplomacy/CRelationsManager.h"

#include "StrategicLevel/actors/SLPlayersManager.h"
#include "StrategicLevel/game/SLGame.h"
#include "StrategicLevel/map/CStrategicMap.h"
#include "StrategicLevel/map/SLZoneBorders.h"
#include "foundation/attr/AttributeTree.h"
#include "foundation/log/Log.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// The index of each name is its SLRelationType value, so relationTypeByName can return the
// position directly.
constexpr const char* kRelationNames[] = { "Neutral", "Opponents", "Allies", "Protectorate" };

// Gives -1 when there is no players manager, which getRelation then rejects.
int32_t nationId(const std::string& name)
{
    const SLPlayersManager* players = SLPlayersManager::getInstance();
    return players != nullptr ? players->getPlayerIdByNation(name) : -1;
}

// An id with no player, or no players manager, counts as special, so loops over ids skip gaps in
// the table as well as "Rebel" and "Neutral".
bool isSpecialNation(int32_t id)
{
    const SLPlayersManager* players = SLPlayersManager::getInstance();
    const SLPlayer* player = players != nullptr ? players->getPlayer(id) : nullptr;
    return player == nullptr || player->isRebel() || player->isNeutral();
}

// Day 0 when no game level exists, so changes made before a level still get a day.
int32_t today()
{
    const SLGame* level = SLGame::get();
    return level != nullptr ? level->getDayCounter() : 0;
}

} // namespace

int32_t CRelationsManager::relationTypeByName(const std::string& name)
{
    for (int32_t i = 0; i < 4; ++i) {
        if (name == kRelationNames[i]) {
            return i;
        }
    }
    return -1;
}

void CRelationsManager::addPlayer(int32_t id)
{
    // A negative id, or one below the current count, changes nothing. For example, with 3 nations,
    // addPlayer(5) widens the 3 rows to 6 cells, then appends 3 rows of 6 default cells, giving a
    // 6 x 6 table.
    if (id < 0 || id < getPlayersCount()) {
        return;
    }
    const size_t count = static_cast<size_t>(id) + 1;
    for (auto& row : m_rows) {
        row.resize(count);
    }
    // New rows are made already count cells wide, so the table stays square.
    m_rows.resize(count, std::vector<SLRelation>(count));
}

void CRelationsManager::loadInitialRelations(
    const Attr::AttributeHandle& relations, const Attr::AttributeHandle& notFormal)
{
    for (auto row = Attr::childrenBegin(relations); row != Attr::childrenEnd(relations); ++row) {
        const int32_t a = nationId(row->first);
        if (a < 0) {
            logWarning(
                "CRelationsManager: \"%s\" names no nation; its relations are skipped", row->first.c_str());
            continue;
        }
        for (auto cell = Attr::childrenBegin(row->second); cell != Attr::childrenEnd(row->second); ++cell) {
            const int32_t b = nationId(cell->first);
            const std::string typeName = Attr::getStringValue(cell->second, std::string());
            // An unknown type name gives -1, and an unknown target nation makes getRelation return
            // null; either case skips only this cell.
            const int32_t type = relationTypeByName(typeName);
            SLRelation* relation = getRelation(a, b);
            if (relation == nullptr || type < 0) {
                logWarning("CRelationsManager: relation of \"%s\" towards \"%s\" (\"%s\") is skipped",
                    row->first.c_str(), cell->first.c_str(), typeName.c_str());
                continue;
            }
            relation->type = type;
            // previousType matches type, so a fresh campaign shows no earlier change.
            relation->previousType = type;
        }
    }
    for (auto row = Attr::childrenBegin(notFormal); row != Attr::childrenEnd(notFormal); ++row) {
        const int32_t a = nationId(row->first);
        for (auto cell = Attr::childrenBegin(row->second); cell != Attr::childrenEnd(row->second); ++cell) {
            // Row nation a is not checked on its own; a negative a also makes getRelation return
            // null, so the whole row is skipped cell by cell.
            SLRelation* relation = getRelation(a, nationId(cell->first));
            if (relation == nullptr) {
                logWarning("CRelationsManager: value of \"%s\" towards \"%s\" names no nation; skipped",
                    row->first.c_str(), cell->first.c_str());
                continue;
            }
            // A value that does not read as a number becomes 0.
            relation->value = static_cast<float>(Attr::getFloatValue(cell->second, 0.0));
        }
    }
}

SLRelation* CRelationsManager::getRelation(int32_t a, int32_t b)
{
    if (a < 0 || b < 0 || a >= getPlayersCount() || b >= getPlayersCount()) {
        return nullptr;
    }
    return &m_rows[static_cast<size_t>(a)][static_cast<size_t>(b)];
}

const SLRelation* CRelationsManager::getRelation(int32_t a, int32_t b) const
{
    // Reuses the non-const lookup; that lookup only reads the table, so casting const away does
    // not modify it.
    return const_cast<CRelationsManager*>(this)->getRelation(a, b);
}

void CRelationsManager::addRelationValue(int32_t a, int32_t b, float delta)
{
    if (SLRelation* relation = getRelation(a, b)) {
        relation->value += delta;
    }
}

void CRelationsManager::addRelationValueMutual(int32_t a, int32_t b, float delta)
{
    addRelationValue(a, b, delta);
    // When either id is unknown, both calls find no record, so nothing changes.
    addRelationValue(b, a, delta);
}

void CRelationsManager::addRelationValueWithAll(int32_t a, float delta)
{
    for (int32_t b = 0; b < getPlayersCount(); ++b) {
        // Nation a itself is not checked for being special; only its partners are.
        if (b != a && !isSpecialNation(b)) {
            addRelationValueMutual(a, b, delta);
        }
    }
}

void CRelationsManager::setRelationTypeMutual(int32_t a, int32_t b, int32_t type, float value)
{
    // Unlike setRelationType, this always shifts type into previousType, even when the type is
    // unchanged, and overwrites the value in both directions.
    for (SLRelation* relation : { getRelation(a, b), getRelation(b, a) }) {
        if (relation == nullptr) {
            continue;
        }
        relation->previousType = relation->type;
        relation->type = type;
        relation->value = value;
        relation->lastChangeDay = today();
    }
}

std::vector<int32_t> CRelationsManager::getNationsByRelations(int32_t id, int32_t type) const
{
    std::vector<int32_t> nations;
    const SLPlayersManager* players = SLPlayersManager::getInstance();
    for (int32_t other = 0; other < getPlayersCount(); ++other) {
        const SLRelation* relation = getRelation(id, other);
        const SLPlayer* player = players != nullptr ? players->getPlayer(other) : nullptr;
        // When the player is null, isSpecialNation returns true first, so isAlive is never called
        // on null.
        if (relation == nullptr || relation->type != type || isSpecialNation(other) || !player->isAlive()) {
            continue;
        }
        nations.push_back(other);
    }
    return nations;
}

int32_t CRelationsManager::getNationsByRelations(
    int32_t id, int32_t type, std::vector<int32_t>& ids, const std::vector<int32_t>* skip) const
{
    int32_t count = 0;
    for (int32_t other : getNationsByRelations(id, type)) {
        // The first overload can return id itself, because a nation's record towards itself
        // defaults to Neutral; this overload drops it.
        if (other == id || (skip != nullptr && std::find(skip->begin(), skip->end(), other) != skip->end())) {
            continue;
        }
        ids.push_back(other);
        ++count;
    }
    return count;
}

void CRelationsManager::setRelationType(int32_t a, int32_t b, int32_t type)
{
    // Players made before this manager have no rows yet.
    const SLPlayersManager* known = SLPlayersManager::getInstance();
    // Grows the table only when both ids name existing players; addPlayer ignores an id the table
    // already holds.
    if (known != nullptr && known->getPlayer(a) != nullptr && known->getPlayer(b) != nullptr) {
        addPlayer(std::max(a, b));
    }
    SLRelation* relation = getRelation(a, b);
    // An unchanged type leaves lastChangeDay and the map flags untouched.
    if (relation == nullptr || relation->type == type) {
        return;
    }
    relation->previousType = relation->type;
    relation->type = type;
    relation->lastChangeDay = today();
    const SLPlayersManager* players = SLPlayersManager::getInstance();
    const int32_t me = players != nullptr ? players->getMyPlayerId() : -1;
    // Only changes that involve the local player mark the map and borders for redrawing.
    if (a != me && b != me) {
        return;
    }
    if (CStrategicMap* map = CStrategicMap::getInstance()) {
        map->setFlag(SLMAP_DIPLOMACY_CHANGED, true);
    }
    if (SLZoneBorders* borders = SLZoneBorders::getInstance()) {
        borders->highlightDirty = true;
    }
}

void CRelationsManager::store(const Attr::AttributeHandle& parent) const
{
    const Attr::AttributeHandle node = Attr::createChild(parent, Attr::TYPE_OBJECT, "CRelationsManager");
    for (size_t a = 0; a < m_rows.size(); ++a) {
        for (size_t b = 0; b < m_rows[a].size(); ++b) {
            const SLRelation& r = m_rows[a][b];
            char text[96];
            // "%.9g" keeps enough digits for a float to read back exactly, for example "2 0 12.5
            // 40".
            std::snprintf(text, sizeof text, "%d %d %.9g %d", r.type, r.previousType,
                static_cast<double>(r.value), r.lastChangeDay);
            Attr::createChild(node, Attr::TYPE_STRING, "R_" + std::to_string(a) + "_" + std::to_string(b))
                ->setValueString(text);
        }
    }
}

bool CRelationsManager::restore(const Attr::AttributeHandle& parent)
{
    const Attr::AttributeHandle& node = Attr::findChild(parent, "CRelationsManager");
    if (!node) {
        return false;
    }
    for (auto it = Attr::childrenBegin(node); it != Attr::childrenEnd(node); ++it) {
        int a = -1;
        int b = -1;
        // Cells outside the current table are skipped, not added, so the nations must be
        // registered before restoring.
        if (std::sscanf(it->first.c_str(), "R_%d_%d", &a, &b) != 2 || a < 0 || b < 0
            || static_cast<size_t>(a) >= m_rows.size()
            || static_cast<size_t>(b) >= m_rows[static_cast<size_t>(a)].size()) {
            continue;
        }
        const std::string text = Attr::getStringValue(it->second, "");
        SLRelation r;
        double value = 0.0;
        // Reads the value as a double and rejects non-finite ones; a bad entry leaves that cell as
        // it was.
        if (std::sscanf(text.c_str(), "%d %d %lf %d", &r.type, &r.previousType, &value, &r.lastChangeDay) != 4
            || !std::isfinite(value)) {
            continue;
        }
        r.value = static_cast<float>(value);
        m_rows[static_cast<size_t>(a)][static_cast<size_t>(b)] = r;
    }
    // True even when every entry was skipped, because the node exists.
    return true;
}
