/*
 * Exposes an army (SLArmy) to Lua. The constructor binds script names to members, and each member
 * turns the calling table into its army with getObject, answering 0, false or nothing when there
 * is none. Most calls forward straight to the army. isFull and howManySquadsCanAdd measure against
 * kArmyMaxSquads. addSquadsFromArmy moves squads between two armies. getIndustryCost prices the
 * squads through the nation found by the players manager.
 */
#include "StrategicLevel/script/SLArmySC.h"

#include "StrategicLevel/actors/SLPlayersManager.h"

#include <algorithm>
#include <cmath>

SLArmySC::SLArmySC()
{
    registerMethod("add_squads", this, &SLArmySC::addSquads);
    registerMethod("add_squad", this, &SLArmySC::addSquad);
    registerMethod("can_add_squads", this, &SLArmySC::canAddSquads);
    registerMethod("remove_rnd_squad", this, &SLArmySC::removeRandomSquad);
    registerMethod("remove_all_squads", this, &SLArmySC::removeAllSquads);
    registerMethod("get_count_units", this, &SLArmySC::getCountUnits);
    registerMethod("get_squads_count", this, &SLArmySC::getSquadsCount);
    registerMethod("set_squad_moral", this, &SLArmySC::setSquadMoral);
    registerMethod("add_squads_moral", this, &SLArmySC::addSquadsMoral);
    registerMethod("apply_ammo_factor", this, &SLArmySC::applyAmmoFactor);
    registerMethod("disband", this, &SLArmySC::disband);
    registerMethod("disband_random_squads", this, &SLArmySC::disbandRandomSquads);
    registerMethod("is_full", this, &SLArmySC::isFull);
    registerMethod("how_many_squads_can_add", this, &SLArmySC::howManySquadsCanAdd);
    registerMethod("add_art_support_bonus", this, &SLArmySC::addArtSupportBonus);
    registerMethod("is_empty", this, &SLArmySC::isEmpty);
    registerMethod("get_count_squads", this, &SLArmySC::getCountSquads);
    registerMethod("set_squads_limit", this, &SLArmySC::setSquadsLimit);
    registerMethod("set_misinformation_factor", this, &SLArmySC::setMisinformationFactor);
    registerMethod("get_misinformation_factor", this, &SLArmySC::getMisinformationFactor);
    registerMethod("add_squads_from_army", this, &SLArmySC::addSquadsFromArmy);
    registerMethod("get_industry_cost", this, &SLArmySC::getIndustryCost);
}

bool SLArmySC::addSquads(LuaPlus::LuaObject self, std::string text)
{
    SLArmy* army = getObject(self);
    return army != nullptr && army->addSquads(text);
}

bool SLArmySC::addSquad(LuaPlus::LuaObject self, std::string type)
{
    SLArmy* army = getObject(self);
    // True only when addNewSquad hands back a squad; a null result is reported as false.
    return army != nullptr && army->addNewSquad(type) != nullptr;
}

bool SLArmySC::canAddSquads(LuaPlus::LuaObject self, int n)
{
    const SLArmy* army = getObject(self);
    // Asks the army itself, so unlike isFull this answer follows the army's own rules for room.
    return army != nullptr && army->canAddSquads(n);
}

bool SLArmySC::removeRandomSquad(LuaPlus::LuaObject self)
{
    SLArmy* army = getObject(self);
    return army != nullptr && army->removeRandomSquad();
}

void SLArmySC::removeAllSquads(LuaPlus::LuaObject self)
{
    if (SLArmy* army = getObject(self)) {
        army->removeAllSquads();
    }
}

int SLArmySC::getCountUnits(LuaPlus::LuaObject self)
{
    const SLArmy* army = getObject(self);
    return army != nullptr ? army->getUnitCount() : 0;
}

int SLArmySC::getSquadsCount(LuaPlus::LuaObject self, std::string tableType)
{
    const SLArmy* army = getObject(self);
    return army != nullptr ? army->countSquadsOfTableType(tableType) : 0;
}

void SLArmySC::setSquadMoral(LuaPlus::LuaObject self, double value, bool add)
{
    if (SLArmy* army = getObject(self)) {
        army->setMoral(static_cast<float>(value), add);
    }
}

void SLArmySC::addSquadsMoral(LuaPlus::LuaObject self, double percent)
{
    if (SLArmy* army = getObject(self)) {
        army->addMoralPercent(static_cast<float>(percent));
    }
}

void SLArmySC::applyAmmoFactor(LuaPlus::LuaObject self, double factor)
{
    if (SLArmy* army = getObject(self)) {
        army->applyAmmoFactor(static_cast<float>(factor));
    }
}

void SLArmySC::disband(LuaPlus::LuaObject self)
{
    if (SLArmy* army = getObject(self)) {
        army->disband();
    }
}

void SLArmySC::disbandRandomSquads(LuaPlus::LuaObject self, int n)
{
    if (SLArmy* army = getObject(self)) {
        army->disbandRandomSquads(n);
    }
}

bool SLArmySC::isFull(LuaPlus::LuaObject self)
{
    const SLArmy* army = getObject(self);
    // Compares against the fixed kArmyMaxSquads, not the army's SquadsLimit, so a lower limit set
    // through set_squads_limit does not make this true.
    return army != nullptr && army->getCount() >= kArmyMaxSquads;
}

int SLArmySC::howManySquadsCanAdd(LuaPlus::LuaObject self)
{
    const SLArmy* army = getObject(self);
    // For example, with 42 squads the answer is kArmyMaxSquads - 42; SquadsLimit plays no part.
    return army != nullptr ? kArmyMaxSquads - army->getCount() : 0;
}

void SLArmySC::addArtSupportBonus(LuaPlus::LuaObject self, int n)
{
    if (SLArmy* army = getObject(self)) {
        // Clamped at zero: a bonus of 2 given -5 becomes 0, not -3.
        army->ArtSupportBonus = std::max(army->ArtSupportBonus + n, 0);
    }
}

bool SLArmySC::isEmpty(LuaPlus::LuaObject self)
{
    const SLArmy* army = getObject(self);
    // Unlike the other queries, a table that is no live army counts as empty (true).
    return army == nullptr || army->isEmpty();
}

int SLArmySC::getCountSquads(LuaPlus::LuaObject self)
{
    const SLArmy* army = getObject(self);
    return army != nullptr ? army->getCount() : 0;
}

void SLArmySC::setSquadsLimit(LuaPlus::LuaObject self, int limit)
{
    if (SLArmy* army = getObject(self)) {
        // Stored as given, with no check against the current squad count or kArmyMaxSquads.
        army->SquadsLimit = limit;
    }
}

void SLArmySC::setMisinformationFactor(LuaPlus::LuaObject self, double factor)
{
    if (SLArmy* army = getObject(self)) {
        army->MisinformationFactor = static_cast<float>(factor);
    }
}

double SLArmySC::getMisinformationFactor(LuaPlus::LuaObject self)
{
    const SLArmy* army = getObject(self);
    return army != nullptr ? army->MisinformationFactor : 0.0;
}

int SLArmySC::addSquadsFromArmy(LuaPlus::LuaObject self, LuaPlus::LuaObject other)
{
    SLArmy* army = getObject(self);
    SLArmy* source = getObject(other);
    // Moving an army into itself is refused up front with 0.
    if (army == nullptr || source == nullptr || army == source) {
        return 0;
    }
    int moved = 0;
    // Walks a local copy of the list, so removing squads from the source inside the loop does not
    // change the sequence being walked.
    const std::vector<SLSquad*> squads = source->getSquads();
    for (SLSquad* squad : squads) {
        // The first squad this army refuses ends the move, and that squad and all after it stay in
        // the source. For example, room for 3 of 5 squads gives 3 moved and 2 left.
        if (!army->addSquad(squad)) {
            break;
        }
        // Removal comes only after addSquad succeeded, so no squad leaves the source without
        // joining this army.
        source->getSquadLists().remove(squad);
        ++moved;
    }
    return moved;
}

int SLArmySC::getIndustryCost(LuaPlus::LuaObject self)
{
    const SLArmy* army = getObject(self);
    if (army == nullptr) {
        return 0;
    }
    const SLPlayersManager* players = SLPlayersManager::getInstance();
    // The nation comes from the army's PlayerId; without a players manager or a nation at that id,
    // each squad's own price is used.
    const SLPlayer* player = players != nullptr ? players->getPlayerAt(army->PlayerId) : nullptr;
    int cost = 0;
    for (const SLSquad* squad : army->getSquads()) {
        const SLSquadParams* type = squad->getParams();
        // With a nation, its own pricing decides. Otherwise the cost is SquadIndustryCost times
        // CostFactor, cut toward zero: 125 × 0.5 = 62.5 gives 62.
        cost += player != nullptr
            ? player->getSquadIndustryCost(type)
            : static_cast<int>(std::trunc(static_cast<float>(type->SquadIndustryCost) * type->CostFactor));
    }
    return cost;
}
