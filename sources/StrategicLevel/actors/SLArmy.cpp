/*
 * Keeps an army's squads in three lists (all squads, planes, ground squads) through SLArmySquads,
 * which deletes the squads when the army goes. The army belongs to one owner at a time: a person,
 * a city or a fortification. Its position and fortification come from that owner. Adding squads
 * stops at the smaller of SquadsLimit and kArmyMaxSquads. SLArmyHandle creates an army for one
 * kind of owner and holds it; replacing or resetting the handle destroys the army and its squads.
 */
#include "StrategicLevel/actors/SLArmy.h"

#include "StrategicLevel/actors/SLPersonManager.h"
#include "StrategicLevel/actors/SLPlayersManager.h"
#include "StrategicLevel/actors/SLSquadManager.h"
#include "StrategicLevel/cities/SLCity.h"
#include "StrategicLevel/cities/SLCityManager.h"
#include "StrategicLevel/cities/SLFortification.h"
#include "StrategicLevel/diplomacy/CRelationsManager.h"
#include "foundation/math/CRandom.h"
#include "foundation/text/StringUtils.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <set>

namespace {

// A null city gives a null fortification, so callers can pass a zone lookup straight in.
SLFortification* fortificationOfCity(const SLCity* city)
{
    return city != nullptr ? city->getFortification() : nullptr;
}

} // namespace

// --- The three lists -------------------------------------------------------

SLArmySquads::SLArmySquads(SLArmy* owner)
    : m_owner(owner)
{
}

// The copy holds the same squad pointers in all three lists but has no owner.
SLArmySquads::SLArmySquads(const SLArmySquads& other)
    : m_owner(nullptr)
    , m_lists(other.m_lists)
{
}

SLArmySquads::~SLArmySquads() = default;

// Counts squads not marked dead in the chosen list (kAll, kPlane or kGround).
int32_t SLArmySquads::getAliveCount(int32_t kind) const
{
    return static_cast<int32_t>(std::count_if(
        m_lists[kind].begin(), m_lists[kind].end(), [](const SLSquad* squad) { return !squad->isDead(); }));
}

// Membership is checked by a linear search of the kAll list only.
bool SLArmySquads::contains(const SLSquad* squad) const
{
    return std::find(m_lists[kAll].begin(), m_lists[kAll].end(), squad) != m_lists[kAll].end();
}

// A squad goes into kAll and into exactly one of kPlane or kGround, chosen by its type. A null or
// already-held squad is rejected with false.
bool SLArmySquads::add(SLSquad* squad)
{
    if (squad == nullptr || contains(squad)) {
        return false;
    }
    m_lists[kAll].push_back(squad);
    m_lists[squad->getParams()->isPlane() ? kPlane : kGround].push_back(squad);
    return true;
}

// Erases the first match from each list; a list that lacks the squad is left as it is.
void SLArmySquads::remove(const SLSquad* squad)
{
    for (auto& list : m_lists) {
        const auto found = std::find(list.begin(), list.end(), squad);
        if (found != list.end()) {
            list.erase(found);
        }
    }
}

void SLArmySquads::clear()
{
    for (auto& list : m_lists) {
        list.clear();
    }
}

// Deletes each squad once through kAll, then clears every list so the plane and ground lists keep
// no freed pointers.
void SLArmySquads::deleteAllSquads()
{
    for (SLSquad* squad : m_lists[kAll]) {
        delete squad;
    }
    clear();
}

// Appends list by list as they stand, without the null and duplicate checks that add makes.
void SLArmySquads::append(const SLArmySquads& other)
{
    for (size_t kind = 0; kind < m_lists.size(); ++kind) {
        m_lists[kind].insert(m_lists[kind].end(), other.m_lists[kind].begin(), other.m_lists[kind].end());
    }
}

// Industry and science cost per unit are truncated before multiplying by units; population cost is
// not. Example: 10 units, IndustryCost 15, ScienceCost 4, PopulationCost 200, factor 1.5 gives
// 10*22 + 10*6 + 3 = 283.
int32_t SLArmySquads::getCountAndCost(float* cost) const
{
    if (cost != nullptr) {
        float sum = 0.0f;
        for (const SLSquad* squad : m_lists[kAll]) {
            const SLSquadParams* type = squad->getParams();
            const auto units = static_cast<float>(squad->getUnitsCount());
            const float factor = type->CostFactor;
            sum += units * std::trunc(static_cast<float>(type->IndustryCost) * factor)
                + units * std::trunc(static_cast<float>(type->ScienceCost) * factor)
                + static_cast<float>(type->PopulationCost) * units * factor * 0.001f;
        }
        *cost = sum;
    }
    return getCount();
}

float SLArmySquads::getLossesExperience() const
{
    float sum = 0.0f;
    for (const SLSquad* squad : m_lists[kAll]) {
        // Each squad adds its experience cost times its dead units.
        sum += static_cast<float>(squad->getParams()->getExperienceCost() * squad->countDeadUnits());
    }
    return sum;
}

float SLArmySquads::getDestroyedHeavyValue() const
{
    float sum = 0.0f;
    for (const SLSquad* squad : m_lists[kAll]) {
        const SLSquadParams* type = squad->getParams();
        // Only squads that are dead as a whole and of table type artillery or tank count.
        if (squad->isDead() && (type->TableType == "artillery" || type->TableType == "tank")) {
            sum += std::trunc(static_cast<float>(type->SquadIndustryCost) * type->CostFactor);
        }
    }
    return sum;
}

void SLArmySquads::removeDeadUnits()
{
    // Iterates over a copy because remove edits m_lists during the loop.
    const std::vector<SLSquad*> squads = m_lists[kAll];
    for (SLSquad* squad : squads) {
        squad->removeDeadUnits();
        // A squad left with no units is taken out of every list and deleted.
        if (squad->getUnitsCount() == 0) {
            remove(squad);
            delete squad;
        }
    }
}

int32_t SLArmySquads::collectOwnerArmies(std::vector<SLArmy*>* out) const
{
    // The set drops duplicates, since one squad sits in two lists and many squads share an army.
    // Only armies that have ground squads count.
    std::set<SLArmy*> armies;
    for (const auto& list : m_lists) {
        for (const SLSquad* squad : list) {
            SLArmy* army = squad->getArmy();
            if (army != nullptr && army->hasGroundSquads()) {
                armies.insert(army);
            }
        }
    }
    if (out != nullptr) {
        out->insert(out->end(), armies.begin(), armies.end());
    }
    // The count is returned even when out is null.
    return static_cast<int32_t>(armies.size());
}

// --- The army --------------------------------------------------------------

SLArmy::SLArmy()
    : m_squads(std::make_unique<SLArmySquads>(this))
    , SLUniq(generateUniqueName())
{
}

SLArmy::~SLArmy()
{
    // The army owns its squads, so they are deleted with it.
    m_squads->deleteAllSquads();
}

void SLArmy::setPlayer(int32_t playerId)
{
    PlayerId = playerId;
    const SLPlayersManager* players = SLPlayersManager::getInstance();
    const SLPlayer* player = players != nullptr ? players->getPlayerAt(playerId) : nullptr;
    // With no player at that index, SquadsLimit keeps its previous value.
    if (player != nullptr) {
        SquadsLimit = std::min(player->ArmySquadsLimit, kArmyMaxSquads);
    }
}

void SLArmy::setOwner(SLPerson* person)
{
    // Each setOwner nulls the other two pointers, so at most one owner pointer is set.
    m_ownerKind = kOwnerPerson;
    m_ownerPerson = person;
    m_ownerCity = nullptr;
    m_ownerFortification = nullptr;
}

void SLArmy::setOwner(SLCity* city)
{
    m_ownerKind = kOwnerCity;
    m_ownerPerson = nullptr;
    m_ownerCity = city;
    m_ownerFortification = nullptr;
}

void SLArmy::setOwner(SLFortification* fortification)
{
    m_ownerKind = kOwnerFortification;
    m_ownerPerson = nullptr;
    m_ownerCity = nullptr;
    m_ownerFortification = fortification;
}

Vector3 SLArmy::getPosition() const
{
    switch (m_ownerKind) {
    case kOwnerPerson:
        return m_ownerPerson != nullptr ? m_ownerPerson->getPos() : Vector3();
    case kOwnerCity:
        // Cities and fortifications report their fish position; an unknown kind gives a default
        // vector.
        return m_ownerCity != nullptr ? m_ownerCity->getFishPos() : Vector3();
    case kOwnerFortification:
        return m_ownerFortification != nullptr ? m_ownerFortification->getFishPos() : Vector3();
    default:
        return Vector3();
    }
}

SLFortification* SLArmy::getFortification() const
{
    // For a person owner, the city of the person's zone must belong to the army's player, or there
    // is no fortification.
    if (m_ownerPerson != nullptr) {
        const SLCityManager* cities = SLCityManager::getInstance();
        const int32_t index = m_ownerPerson->getZoneCityIndex();
        const SLCity* city = cities != nullptr ? cities->getCityByIndex(index) : nullptr;
        if (city == nullptr || city->getPlayerId() != PlayerId) {
            return nullptr;
        }
        return fortificationOfCity(city);
    }
    if (m_ownerCity != nullptr) {
        return fortificationOfCity(m_ownerCity);
    }
    return m_ownerFortification;
}

int32_t SLArmy::getRoom() const
{
    // Can be negative when the limit drops below the current count.
    return std::min(SquadsLimit, kArmyMaxSquads) - getCount();
}

bool SLArmy::canAddSquads(int32_t n) const
{
    // Example: limit 40 and 38 squads allow n = 2 but not n = 3.
    return getCount() + n <= std::min(SquadsLimit, kArmyMaxSquads);
}

bool SLArmy::addSquad(SLSquad* squad)
{
    if (!canAddSquads(1) || !m_squads->add(squad)) {
        return false;
    }
    // The squad points back to the army only after the add succeeds.
    squad->setArmy(this);
    return true;
}

SLSquad* SLArmy::addNewSquad(const std::string& typeName)
{
    SLSquadManager* manager = SLSquadManager::getInstance();
    if (!canAddSquads(1) || manager == nullptr) {
        return nullptr;
    }
    SLSquad* squad = manager->createSquad(typeName);
    if (squad == nullptr) {
        return nullptr;
    }
    // A squad the army refuses is deleted here; units are filled only once it is in the army.
    if (!addSquad(squad)) {
        delete squad;
        return nullptr;
    }
    squad->fillUnits();
    return squad;
}

SLSquad* SLArmy::addNewSquadOfSLType(const std::string& slType, const std::string& nation)
{
    SLSquadManager* manager = SLSquadManager::getInstance();
    const SLPlayersManager* players = SLPlayersManager::getInstance();
    // The army's player must exist, in addition to the room and manager checks.
    if (!canAddSquads(1) || manager == nullptr || players == nullptr
        || players->getPlayerAt(PlayerId) == nullptr) {
        return nullptr;
    }
    SLSquad* squad = manager->createSquadOfSLType(slType, nation);
    if (squad == nullptr) {
        return nullptr;
    }
    if (!addSquad(squad)) {
        delete squad;
        return nullptr;
    }
    squad->fillUnits();
    return squad;
}

// Text is space-separated "type|count" items; a missing count means 1. Example: "infantry|3 tank"
// adds three infantry and one tank.
bool SLArmy::addSquads(const std::string& text)
{
    if (text.empty()) {
        return true;
    }
    bool result = true;
    for (const std::string& item : split(text, " ")) {
        if (item.empty()) {
            continue;
        }
        const std::vector<std::string> pieces = split(item, "|");
        const std::string type = pieces.empty() ? std::string() : pieces.front();
        // A non-numeric count parses as 0, and negatives clamp to 0, so such items add nothing. An
        // item with more than two pieces counts as 1.
        const long long asked = pieces.size() == 2 ? std::strtoll(pieces[1].c_str(), nullptr, 10) : 1;
        const auto count = static_cast<int32_t>(std::clamp<long long>(asked, 0, INT32_MAX));
        for (int32_t i = 0; i < count; ++i) {
            if (!canAddSquads(1)) {
                // A full army stops all items and returns false only if an earlier type failed.
                return result;
            }
            if (addNewSquad(type) == nullptr) {
                // Every further one of an unknown type fails the same way.
                result = false;
                break;
            }
        }
    }
    return result;
}

bool SLArmy::removeRandomSquad()
{
    const int32_t count = getCount();
    if (count == 0) {
        return false;
    }
    // Picks a squad with crtRand() modulo the count, removes it from every list and deletes it.
    SLSquad* squad = getSquads()[static_cast<size_t>(crtRand() % count)];
    m_squads->remove(squad);
    delete squad;
    return true;
}

void SLArmy::removeAllSquads()
{
    m_squads->deleteAllSquads();
}

int32_t SLArmy::getSizeClass() const
{
    // Example: 16 squads give class 2 and 31 give class 3.
    const int32_t count = getCount();
    if (count == 0) {
        return 0;
    }
    if (count <= 15) {
        return 1;
    }
    return count <= 30 ? 2 : 3;
}

void SLArmy::dailyUpdate()
{
    for (SLSquad* squad : getSquads()) {
        squad->dailyUpdate();
    }
    // The limit itself, not capped at 50: room already keeps armies at 50.
    for (int32_t excess = getCount() - SquadsLimit; excess > 0; --excess) {
        removeRandomSquad();
    }
}

// --- Strength and condition ------------------------------------------------

int32_t SLArmy::getApparentCountAndCost(int32_t viewerId, float* cost) const
{
    // The owner, allies and players with no relation see the true count; everyone else sees count
    // and cost scaled by MisinformationFactor. Example: 12 squads with factor 1.5 show 18.
    int32_t count = m_squads->getCountAndCost(cost);
    if (viewerId == PlayerId) {
        return count;
    }
    const CRelationsManager* relations = CRelationsManager::getInstance();
    const SLRelation* relation = relations != nullptr ? relations->getRelation(PlayerId, viewerId) : nullptr;
    if (relation == nullptr || relation->type == rtAllies) {
        return count;
    }
    if (cost != nullptr) {
        *cost *= MisinformationFactor;
    }
    return static_cast<int32_t>(static_cast<float>(count) * MisinformationFactor);
}

int32_t SLArmy::getUnitCount() const
{
    int32_t units = 0;
    for (const SLSquad* squad : getSquads()) {
        units += squad->getUnitsCount();
    }
    return units;
}

int32_t SLArmy::countSquadsOfTableType(const std::string& tableType) const
{
    return static_cast<int32_t>(std::count_if(getSquads().begin(), getSquads().end(),
        [&tableType](const SLSquad* squad) { return squad->getParams()->TableType == tableType; }));
}

// Adds to whatever counts the map already holds; it is not cleared first.
void SLArmy::countSquadsBySLType(std::map<std::string, int32_t>& counts) const
{
    for (const SLSquad* squad : getSquads()) {
        ++counts[squad->getParams()->SLType];
    }
}

// A plain mean of squad averages, not weighted by unit count.
float SLArmy::getAverageMoral() const
{
    if (isEmpty()) {
        return 0.0f;
    }
    float sum = 0.0f;
    for (const SLSquad* squad : getSquads()) {
        sum += squad->getAverageMoral();
    }
    return sum / static_cast<float>(getCount());
}

float SLArmy::getAverageExperience() const
{
    if (isEmpty()) {
        return 0.0f;
    }
    float sum = 0.0f;
    for (const SLSquad* squad : getSquads()) {
        sum += squad->getAverageExperience();
    }
    return sum / static_cast<float>(getCount());
}

void SLArmy::setMoral(float value, bool add)
{
    for (SLSquad* squad : getSquads()) {
        squad->setMoral(value, add);
    }
}

void SLArmy::addMoralPercent(float percent)
{
    for (SLSquad* squad : getSquads()) {
        squad->addMoralPercent(percent);
    }
}

// Appends to out and returns how many were added.
int32_t SLArmy::collectAliveUnits(std::vector<SLSquadUnit*>& out) const
{
    int32_t added = 0;
    for (const SLSquad* squad : getSquads()) {
        for (const auto& unit : squad->getUnits()) {
            if (unit->isAlive()) {
                out.push_back(unit.get());
                ++added;
            }
        }
    }
    return added;
}

void SLArmy::shareExperience(float amount)
{
    std::vector<SLSquadUnit*> living;
    // With no living unit, nothing happens and no division by zero occurs.
    if (collectAliveUnits(living) == 0) {
        return;
    }
    // Example: 0.5 over 10 living units adds 0.05 to each, clamped to the range 0 to 1.
    const float share = amount / static_cast<float>(living.size());
    for (SLSquadUnit* unit : living) {
        unit->Experience = std::clamp(unit->Experience + share, 0.0f, 1.0f);
    }
}

void SLArmy::applyAmmoFactor(float factor)
{
    for (SLSquad* squad : getSquads()) {
        squad->applyAmmoFactor(factor);
    }
}

// --- The holder's handle ---------------------------------------------------

SLArmyHandle::SLArmyHandle() = default;

SLArmyHandle::~SLArmyHandle() = default;

SLArmy* SLArmyHandle::create(SLPerson* person, int32_t playerId)
{
    // Replacing m_army destroys any previous army together with its squads.
    m_army = std::make_unique<SLArmy>();
    m_army->setOwner(person);
    // A negative playerId leaves the player and squad limit unset.
    if (playerId >= 0) {
        m_army->setPlayer(playerId);
    }
    return m_army.get();
}

SLArmy* SLArmyHandle::create(SLCity* city)
{
    // City and fortification armies get no player here.
    m_army = std::make_unique<SLArmy>();
    m_army->setOwner(city);
    return m_army.get();
}

SLArmy* SLArmyHandle::create(SLFortification* fortification)
{
    m_army = std::make_unique<SLArmy>();
    m_army->setOwner(fortification);
    return m_army.get();
}

// Destroys the held army and every squad it owns.
void SLArmyHandle::reset()
{
    m_army.reset();
}
