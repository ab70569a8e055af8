// SLPersonSC and SLPersonManagerSC: persons and their manager as scripts see
// them. A person's methods set its flag bits ("set_quest_lock" 0x8,
// "set_diplomatic_immunity" 0x10, "set_science_factor_enable" 0x20,
// "set_quest_flag" 0x40, "set_move_disabled_flag" 0x200,
// "set_watch_mode_flag" 0x800, "set_can_upgrade_abilities" 0x1000), take it
// out of the game ("kill_self"), move it ("teleport_to_home", "stop"),
// answer the war question ("declare_war") and read its professions
// ("has_profession", "get_radius", "update_radius", "get_profession_level").
// The manager's ("SLPersMan") find and delete persons. Both are owned by
// the person manager.
#pragma once

#include "StrategicLevel/actors/SLPersonManager.h"
#include "foundation/script/ScriptClass.h"

#include <cstdint>
#include <string>

class SLPersonSC : public ScriptMgr::ScriptClass<SLPerson> {
public:
    SLPersonSC();

private:
    // Every method does nothing (false, 0) for a table that is no live person.
    void setFlagBit(LuaPlus::LuaObject self, bool on, uint32_t bit);
    void setQuestLock(LuaPlus::LuaObject self, bool on);
    void setDiplomaticImmunity(LuaPlus::LuaObject self, bool on);
    void setScienceFactorEnable(LuaPlus::LuaObject self, bool on);
    void setQuestFlag(LuaPlus::LuaObject self, bool on);
    void setMoveDisabledFlag(LuaPlus::LuaObject self, bool on);
    void setWatchModeFlag(LuaPlus::LuaObject self, bool on);
    void setCanUpgradeAbilities(LuaPlus::LuaObject self, bool on);
    void killSelf(LuaPlus::LuaObject self);
    void teleportToHome(LuaPlus::LuaObject self);
    void stop(LuaPlus::LuaObject self);
    // The person's nation and the named one become opponents.
    void declareWar(LuaPlus::LuaObject self, std::string nation);
    int getId(LuaPlus::LuaObject self);
    bool hasProfession(LuaPlus::LuaObject self, std::string profession);
    double getRadius(LuaPlus::LuaObject self, std::string profession);
    void updateRadius(LuaPlus::LuaObject self, std::string profession);
    int getProfessionLevel(LuaPlus::LuaObject self, std::string profession);
    void setAntikillerFactor(LuaPlus::LuaObject self, double factor);
    double getAntikillerFactor(LuaPlus::LuaObject self);
    // The spy's search, secretiveness and assassination; nothing (false)
    // for a person without the profession "Spy".
    void setSpySearchEnabled(LuaPlus::LuaObject self, bool on);
    void addSpySecretiveness(LuaPlus::LuaObject self, double delta);
    bool tryAssassinatePerson(LuaPlus::LuaObject self, LuaPlus::LuaObject target, double bonus);
    // The map waits for the target of the person's skill.
    void setSelectPersonForSkillState(
        LuaPlus::LuaObject self, std::string skill, std::string nations, bool inRadius);
    // Options "nations" (text), "inProfRadius" and "isOnlyCapital" (true only as the boolean true).
    void setSelectCityForSkillState(LuaPlus::LuaObject self, std::string skill, LuaPlus::LuaObject options);
    void setSelectCityOrPersonForSkillState(
        LuaPlus::LuaObject self, std::string skill, std::string nations, bool inRadius, bool onlyCapital);
};

class SLPersonManagerSC : public ScriptMgr::ScriptClass<SLPersonManager> {
public:
    SLPersonManagerSC();

private:
    // The person's table, nil for an unknown id.
    LuaPlus::LuaObject getPerson(LuaPlus::LuaObject self, int id);
    LuaPlus::LuaObject getPersonByName(LuaPlus::LuaObject self, std::string name);
    void deletePerson(LuaPlus::LuaObject self, int id);
    void deleteAllPersons(LuaPlus::LuaObject self);
};
