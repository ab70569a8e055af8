// The methods of a person's script object that reach its abilities.
#include "StrategicLevel/actors/SLPersonAbilities.h"
#include "StrategicLevel/actors/SLSquad.h"
#include "StrategicLevel/cities/SLCity.h"
#include "StrategicLevel/construction/SLConstructionNotices.h"
#include "StrategicLevel/script/SLPersonSC.h"
#include "foundation/attr/AttributeTree.h"
#include "foundation/script/ScriptManager.h"

#include <algorithm>

namespace {

// A null person yields null, so each caller checks one pointer that covers both a missing person
// and missing abilities.
SLPersonAbilities* abilitiesOf(SLPerson* person)
{
    return person != nullptr ? person->getAbilities() : nullptr;
}

// The skill's entry in "PersonSkills"; null without it.
Attr::AttributeHandle skillEntry(const std::string& skill)
{
    // Builds the lookup path by joining names: skill "X" is looked up as "PersonSkills.X" under
    // the abilities' game parameters. An unknown name gives an empty handle.
    return Attr::findPath(SLPersonAbilities::gameParams(), "PersonSkills." + skill);
}

} // namespace

// Called from the SLPersonSC constructor. "get_persons_in_prof_radius" is bound to getRadius, the
// same method that "get_radius" uses.
void SLPersonSC::registerAbilityMethods()
{
    registerMethod("can_add_profession", this, &SLPersonSC::canAddProfession);
    registerMethod("add_profession", this, &SLPersonSC::addProfession);
    registerMethod("get_persons_in_prof_radius", this, &SLPersonSC::getRadius);
    registerMethod("is_profession_enabled", this, &SLPersonSC::isProfessionEnabled);
    registerMethod("add_profession_level", this, &SLPersonSC::addProfessionLevel);
    registerMethod("add_experience", this, &SLPersonSC::addExperience);
    registerMethod("add_skill", this, &SLPersonSC::addSkill);
    registerMethod("remove_skill", this, &SLPersonSC::removeSkill);
    registerMethod("has_skill", this, &SLPersonSC::hasSkill);
    registerMethod("get_skill_state", this, &SLPersonSC::getSkillState);
    registerMethod("set_skill_state", this, &SLPersonSC::setSkillState);
    registerMethod("set_skill_enabled", this, &SLPersonSC::setSkillEnabled);
    registerMethod("init_skill_reloading", this, &SLPersonSC::initSkillReloading);
    registerMethod("set_skill_tmp_params", this, &SLPersonSC::setSkillTmpParams);
    registerMethod("get_skill_tmp_params", this, &SLPersonSC::getSkillTmpParams);
    registerMethod("reset_abilities", this, &SLPersonSC::resetAbilities);
    registerMethod(
        "create_apply_skill_bonus_action_for_city", this, &SLPersonSC::createApplySkillBonusActionForCity);
    registerMethod("create_apply_skill_bonus_action_for_person", this,
        &SLPersonSC::createApplySkillBonusActionForPerson);
}

bool SLPersonSC::canAddProfession(LuaPlus::LuaObject self, std::string profession)
{
    const SLPersonAbilities* abilities = abilitiesOf(getObject(self));
    return abilities != nullptr && abilities->canAddProfession(profession);
}

void SLPersonSC::addProfession(LuaPlus::LuaObject self, std::string profession)
{
    if (SLPersonAbilities* abilities = abilitiesOf(getObject(self))) {
        abilities->addProfession(profession);
    }
}

bool SLPersonSC::isProfessionEnabled(LuaPlus::LuaObject self, std::string profession)
{
    const SLPersonAbilities* abilities = abilitiesOf(getObject(self));
    const SLProfession* record = abilities != nullptr ? abilities->getProfession(profession) : nullptr;
    // Reads the profession's IsExpEnabled. The answer is false both for a missing person and for a
    // profession the person lacks.
    return record != nullptr && record->IsExpEnabled;
}

void SLPersonSC::addProfessionLevel(LuaPlus::LuaObject self, std::string profession, int delta)
{
    if (SLPersonAbilities* abilities = abilitiesOf(getObject(self))) {
        abilities->addProfessionLevel(profession, delta);
    }
}

void SLPersonSC::addExperience(LuaPlus::LuaObject self, int amount, std::string profession)
{
    if (SLPersonAbilities* abilities = abilitiesOf(getObject(self))) {
        abilities->addExperience(amount, profession);
    }
}

void SLPersonSC::addSkill(LuaPlus::LuaObject self, std::string skill)
{
    SLPersonAbilities* abilities = abilitiesOf(getObject(self));
    const Attr::AttributeHandle entry = skillEntry(skill);
    // A skill with no "PersonSkills" entry adds nothing, because the profession it goes under
    // comes only from that entry's "Profession" string.
    if (abilities != nullptr && entry) {
        abilities->addSkill(SLSaveNodes::getString(entry, "Profession"), skill);
    }
}

void SLPersonSC::removeSkill(LuaPlus::LuaObject self, std::string skill)
{
    SLPersonAbilities* abilities = abilitiesOf(getObject(self));
    const Attr::AttributeHandle entry = skillEntry(skill);
    // Unlike addSkill, removal also requires that the person already holds the skill, so removing
    // an unheld skill is a no-op.
    if (abilities != nullptr && entry && abilities->hasSkill(skill)) {
        abilities->removeSkill(SLSaveNodes::getString(entry, "Profession"), skill);
    }
}

bool SLPersonSC::hasSkill(LuaPlus::LuaObject self, std::string skill)
{
    const SLPersonAbilities* abilities = abilitiesOf(getObject(self));
    return abilities != nullptr && abilities->hasSkill(skill);
}

bool SLPersonSC::getSkillState(LuaPlus::LuaObject self, std::string skill)
{
    const SLPersonAbilities* abilities = abilitiesOf(getObject(self));
    const SLSkill* entry = abilities != nullptr ? abilities->getSkill(skill) : nullptr;
    // False for a missing person or skill, which a script cannot tell apart from a skill whose
    // State is false.
    return entry != nullptr && entry->State;
}

void SLPersonSC::setSkillState(LuaPlus::LuaObject self, std::string skill, bool state)
{
    if (SLPersonAbilities* abilities = abilitiesOf(getObject(self))) {
        abilities->setSkillState(skill, state);
    }
}

void SLPersonSC::setSkillEnabled(LuaPlus::LuaObject self, std::string skill, bool enabled)
{
    SLPersonAbilities* abilities = abilitiesOf(getObject(self));
    SLSkill* entry = abilities != nullptr ? abilities->getSkill(skill) : nullptr;
    if (entry == nullptr) {
        return;
    }
    // The result sound plays only when enabling, and before the flag changes. Disabling is silent,
    // and re-enabling an enabled skill still plays it.
    if (enabled) {
        SLConstructionNotices::playResultSound(skill, true);
    }
    entry->IsEnabled = enabled;
}

void SLPersonSC::initSkillReloading(LuaPlus::LuaObject self, std::string skill)
{
    SLPersonAbilities* abilities = abilitiesOf(getObject(self));
    SLSkill* entry = abilities != nullptr ? abilities->getSkill(skill) : nullptr;
    if (entry == nullptr) {
        return;
    }
    // Reloading time comes from the skill's "Time" entry, 0 when absent. With "Time" 3 the skill
    // gets ReloadingTime 3 and is disabled; with no "Time" it gets 0 and stays enabled.
    entry->ReloadingTime = SLSaveNodes::getInteger(skillEntry(skill), "Time", 0);
    entry->IsEnabled = entry->ReloadingTime <= 0;
}

void SLPersonSC::setSkillTmpParams(LuaPlus::LuaObject self, std::string skill, LuaPlus::LuaObject params)
{
    SLPersonAbilities* abilities = abilitiesOf(getObject(self));
    if (SLSkill* entry = abilities != nullptr ? abilities->getSkill(skill) : nullptr) {
        // Stores the Lua object itself on the skill. getSkillTmpParams hands back this same
        // object.
        entry->params = params;
    }
}

LuaPlus::LuaObject SLPersonSC::getSkillTmpParams(LuaPlus::LuaObject self, std::string skill)
{
    const SLPersonAbilities* abilities = abilitiesOf(getObject(self));
    const SLSkill* entry = abilities != nullptr ? abilities->getSkill(skill) : nullptr;
    // A missing skill and params never set both come back as a fresh nil from the script manager.
    if (entry == nullptr || entry->params.isNil()) {
        return ScriptMgr::ScriptManager::getInstance()->newNil();
    }
    return entry->params;
}

void SLPersonSC::resetAbilities(LuaPlus::LuaObject self, std::string profession)
{
    if (SLPersonAbilities* abilities = abilitiesOf(getObject(self))) {
        abilities->resetAbilities(profession);
    }
}

bool SLPersonSC::createApplySkillBonusActionForCity(
    LuaPlus::LuaObject self, LuaPlus::LuaObject city, std::string skill, std::string function)
{
    SLPersonAbilities* abilities = abilitiesOf(getObject(self));
    // A non-table city argument becomes a null target that is still passed to the abilities.
    // Without abilities the result is false before any call is made.
    SLCity* target = city.isTable() ? ScriptMgr::ScriptClass<SLCity>::getObject(city) : nullptr;
    return abilities != nullptr && abilities->createApplySkillBonusActionForCity(target, skill, function);
}

bool SLPersonSC::createApplySkillBonusActionForPerson(
    LuaPlus::LuaObject self, LuaPlus::LuaObject target, std::string skill, std::string function)
{
    SLPersonAbilities* abilities = abilitiesOf(getObject(self));
    // The target goes through this class's own getObject, so only a person's table resolves to a
    // person.
    SLPerson* other = target.isTable() ? getObject(target) : nullptr;
    return abilities != nullptr && abilities->createApplySkillBonusActionForPerson(other, skill, function);
}
