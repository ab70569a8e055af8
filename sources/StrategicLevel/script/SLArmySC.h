// SLArmySC: an army as scripts see it. Its methods reach the army's
// squads ("add_squads", "add_squad", "can_add_squads", "remove_rnd_squad",
// "remove_all_squads", "add_squads_from_army"), its condition
// ("get_count_units", "get_squads_count", "set_squad_moral",
// "add_squads_moral", "apply_ammo_factor", "get_industry_cost"), its
// retreat ("disband", "disband_random_squads") and its fields ("is_full",
// "how_many_squads_can_add", "add_art_support_bonus", "is_empty",
// "get_count_squads", "set_squads_limit", "set_misinformation_factor",
// "get_misinformation_factor"). Owned by the squad manager.
#pragma once

#include "StrategicLevel/actors/SLArmy.h"
#include "foundation/script/ScriptClass.h"

#include <string>

class SLArmySC : public ScriptMgr::ScriptClass<SLArmy> {
public:
    SLArmySC();

private:
    // Every method answers 0, false or nothing for a table that is no live army.
    bool addSquads(LuaPlus::LuaObject self, std::string text);
    bool addSquad(LuaPlus::LuaObject self, std::string type);
    bool canAddSquads(LuaPlus::LuaObject self, int n);
    bool removeRandomSquad(LuaPlus::LuaObject self);
    void removeAllSquads(LuaPlus::LuaObject self);
    int getCountUnits(LuaPlus::LuaObject self);
    int getSquadsCount(LuaPlus::LuaObject self, std::string tableType);
    void setSquadMoral(LuaPlus::LuaObject self, double value, bool add);
    void addSquadsMoral(LuaPlus::LuaObject self, double percent);
    void applyAmmoFactor(LuaPlus::LuaObject self, double factor);
    void disband(LuaPlus::LuaObject self);
    void disbandRandomSquads(LuaPlus::LuaObject self, int n);
    // At 50 squads, whatever the army's own limit says.
    bool isFull(LuaPlus::LuaObject self);
    int howManySquadsCanAdd(LuaPlus::LuaObject self);
    void addArtSupportBonus(LuaPlus::LuaObject self, int n);
    bool isEmpty(LuaPlus::LuaObject self);
    int getCountSquads(LuaPlus::LuaObject self);
    void setSquadsLimit(LuaPlus::LuaObject self, int limit);
    void setMisinformationFactor(LuaPlus::LuaObject self, double factor);
    double getMisinformationFactor(LuaPlus::LuaObject self);
    // Moves the other army's squads, in order, while this one has room;
    // how many moved.
    int addSquadsFromArmy(LuaPlus::LuaObject self, LuaPlus::LuaObject other);
    // The industry the squads cost the army's nation.
    int getIndustryCost(LuaPlus::LuaObject self);
};
