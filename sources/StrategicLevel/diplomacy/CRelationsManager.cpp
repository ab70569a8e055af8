#include "StrategicLevel/diplomacy/CRelationsManager.h"

#include "StrategicLevel/actors/SLPlayersManager.h"
#include "StrategicLevel/core/CStrategicMap.h"
#include "StrategicLevel/core/SLZoneBorders.h"

#include <algorithm>

namespace {

bool bothPlayers(int32_t a, int32_t b)
{
    const SLPlayersManager* players = SLPlayersManager::getInstance();
    return players != nullptr && players->getPlayer(a) != nullptr && players->getPlayer(b) != nullptr;
}

} // namespace

SLRelation* CRelationsManager::getRelation(int32_t a, int32_t b)
{
    if (!bothPlayers(a, b)) {
        return nullptr;
    }
    return &m_relations[{ a, b }];
}

int32_t CRelationsManager::getNationsByRelations(
    int32_t player, int32_t type, std::vector<int32_t>& ids, const std::vector<int32_t>* skip) const
{
    const SLPlayersManager* players = SLPlayersManager::getInstance();
    if (players == nullptr) {
        return 0;
    }
    int32_t count = 0;
    for (int32_t id = 0; id < players->getPlayersCount(); ++id) {
        const SLPlayer* other = players->getPlayer(id);
        if (id == player || !other->alive || other->getNation() == "Rebel"
            || other->getNation() == "Neutral") {
            continue;
        }
        if (skip != nullptr && std::find(skip->begin(), skip->end(), id) != skip->end()) {
            continue;
        }
        const auto it = m_relations.find({ player, id });
        const int32_t relation = it != m_relations.end() ? it->second.type : SLRelation::Neutral;
        if (relation == type) {
            ids.push_back(id);
            ++count;
        }
    }
    return count;
}

void CRelationsManager::setRelationType(int32_t a, int32_t b, int32_t type)
{
    SLRelation* relation = getRelation(a, b);
    if (relation == nullptr || relation->type == type) {
        return;
    }
    relation->type = type;
    const SLPlayersManager* players = SLPlayersManager::getInstance();
    const int32_t me = players->getMyPlayerId();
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
