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
    // The person's attack orders on a city or its fortification (the city
    // by id or text id) and on a person; false when none were given.
    bool attackCity(LuaPlus::LuaObject self, std::string city);
    bool attackFort(LuaPlus::LuaObject self, std::string city);
    bool attackPerson(LuaPlus::LuaObject self, int targetId);
    int getId(LuaPlus::LuaObject self);
    bool hasProfession(LuaPlus::LuaObject self, std::string profession);
    double getRadius(LuaPlus::LuaObject self, std::string profession);
    void updateRadius(LuaPlus::LuaObject self, std::string profession);
    int getProfessionLevel(LuaPlus::LuaObject self, std::string profession);
    void setAntikillerFactor(LuaPlus::LuaObject self, double factor);
    // The army's table; nil without an army.
    LuaPlus::LuaObject getArmy(LuaPlus::LuaObject self);
    // Placed at the table's point ({x, y, z}, missing parts 0).
    void setPos(LuaPlus::LuaObject self, LuaPlus::LuaObject position);
    double getAntikillerFactor(LuaPlus::LuaObject self);

    // The abilities' methods (SLPersonAbilitiesSC.cpp). Those naming a
    // skill change nothing when the person lacks it.
    void registerAbilityMethods();
    bool canAddProfession(LuaPlus::LuaObject self, std::string profession);
    void addProfession(LuaPlus::LuaObject self, std::string profession);
    bool isProfessionEnabled(LuaPlus::LuaObject self, std::string profession);
    void addProfessionLevel(LuaPlus::LuaObject self, std::string profession, int delta);
    void addExperience(LuaPlus::LuaObject self, int amount, std::string profession);
    // The profession is the skill's "Profession" in "PersonSkills".
    void addSkill(LuaPlus::LuaObject self, std::string skill);
    void removeSkill(LuaPlus::LuaObject self, std::string skill);
    bool hasSkill(LuaPlus::LuaObject self, std::string skill);
    bool getSkillState(LuaPlus::LuaObject self, std::string skill);
    void setSkillState(LuaPlus::LuaObject self, std::string skill, bool state);
    void setSkillEnabled(LuaPlus::LuaObject self, std::string skill, bool enabled);
    // "Time" days of reloading.
    void initSkillReloading(LuaPlus::LuaObject self, std::string skill);
    void setSkillTmpParams(LuaPlus::LuaObject self, std::string skill, LuaPlus::LuaObject params);
    LuaPlus::LuaObject getSkillTmpParams(LuaPlus::LuaObject self, std::string skill);
    void resetAbilities(LuaPlus::LuaObject self, std::string profession);
    bool createApplySkillBonusActionForCity(
        LuaPlus::LuaObject self, LuaPlus::LuaObject city, std::string skill, std::string function);
    bool createApplySkillBonusActionForPerson(
        LuaPlus::LuaObject self, LuaPlus::LuaObject target, std::string skill, std::string function);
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
