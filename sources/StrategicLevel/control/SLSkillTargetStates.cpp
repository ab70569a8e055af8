/*
 * Implements the skill-target states. Each state checks what lies under the cursor against the
 * admitted nations, the capital rule and the skill's profession radius. On a left click it passes
 * the person and the target as Lua objects to the skill's script hook and ignores the hook's
 * result. Skill data is read and written through a replaceable SLSkillTargetAccess, held in a
 * file-level global that defaults to the persons' abilities. The destructor resets a skill still
 * marked active, and the city states' right click resets it directly.
 */
#include "StrategicLevel/control/SLSkillTargetStates.h"

#include "StrategicLevel/actors/SLPerson.h"
#include "StrategicLevel/actors/SLPersonAbilities.h"
#include "StrategicLevel/actors/SLPersonManager.h"
#include "StrategicLevel/actors/SLPlayersManager.h"
#include "StrategicLevel/cities/SLCity.h"
#include "StrategicLevel/cities/SLCityManager.h"
#include "StrategicLevel/control/CSLSelectHelper.h"
#include "foundation/log/Log.h"
#include "foundation/script/ScriptManager.h"
#include "foundation/text/StringUtils.h"

#include <algorithm>

namespace {

// The persons' own skills.
SLSkillTargetAccess abilitiesAccess()
{
    SLSkillTargetAccess access;
    access.skillProfession = [](const SLPerson& person, const std::string& skill) {
        const SLSkill* entry = person.getAbilities()->getSkill(skill);
        return entry != nullptr ? entry->ProfId : std::string();
    };
    access.skillState = [](const SLPerson& person, const std::string& skill) {
        const SLSkill* entry = person.getAbilities()->getSkill(skill);
        // Any true state maps to 1 and a missing skill to 0, so callers test only for non-zero.
        return entry != nullptr && entry->State ? 1 : 0;
    };
    access.setSkillState = [](SLPerson& person, const std::string& skill, int32_t state) {
        person.getAbilities()->setSkillState(skill, state != 0);
    };
    return access;
}

// Built during static initialisation from the abilities; setSkillTargetAccess replaces it.
SLSkillTargetAccess g_skillAccess = abilitiesAccess();

LuaPlus::LuaObject personObject(SLPerson* person)
{
    const SLPersonManager* persons = SLPersonManager::getInstance();
    // Without the manager, an empty LuaObject is what the hook receives.
    return persons != nullptr ? persons->createScriptObject(person) : LuaPlus::LuaObject();
}

LuaPlus::LuaObject cityObject(SLCity* city)
{
    const SLCityManager* cities = SLCityManager::getInstance();
    return cities != nullptr ? cities->createScriptObject(city) : LuaPlus::LuaObject();
}

// Calls the skill hook when the script defines it; its error is logged.
template <typename... Args> bool callSkillHook(const std::string& name, const Args&... args)
{
    ScriptMgr::ScriptManager* scripts = ScriptMgr::ScriptManager::getInstance();
    if (scripts == nullptr) {
        return false;
    }
    // A missing hook gives false with no log line. A script error is logged as a warning and also
    // gives false. Otherwise the first returned value, read as a boolean, is the result, and false
    // if nothing is returned.
    const LuaPlus::LuaObject hook = scripts->getGlobalFunction(name);
    if (!hook.isFunction()) {
        return false;
    }
    const LuaPlus::LuaCallResult result = hook.call(1, args...);
    if (!result.ok()) {
        logWarning("skill target: \"%s\" failed: %s", name.c_str(), result.error.c_str());
        return false;
    }
    return !result.results.empty() && result.results[0].getBoolean();
}

std::string hookName(const std::string& skill)
{
    // For a skill "Spy" the hook is "sl_on_select_target_for_skill_Spy". The city-or-person state
    // adds "_City" for city targets.
    return "sl_on_select_target_for_skill_" + skill;
}

} // namespace

void setSkillTargetAccess(SLSkillTargetAccess access)
{
    // Only skillProfession decides. An access without it is replaced whole by the abilities, even
    // if its other functions are set. An access with it but without the others turns off the
    // destructor's reset and the setSkillState calls.
    g_skillAccess = access.skillProfession ? std::move(access) : abilitiesAccess();
}

// --- A target person ---

SLSelectPersonForSkillState::SLSelectPersonForSkillState(
    SLPerson* person, std::string skill, const std::string& nations, bool inRadius)
    : SLBasePersonSelectedState(person)
    , skillName(std::move(skill))
    , inRadius(inRadius)
{
    if (nations.empty()) {
        return;
    }
    const SLPlayersManager* players = SLPlayersManager::getInstance();
    // Each name becomes one id, and without a players manager every name becomes -1. For example,
    // "A|B" with B unknown gives {id of A, -1}.
    for (const std::string& nation : split(nations, "|")) {
        allowedNations.push_back(players != nullptr ? players->getPlayerIdByNation(nation) : -1);
    }
}

SLSelectPersonForSkillState::~SLSelectPersonForSkillState()
{
    // Only a skill the person has (non-empty profession) with a non-zero state is reset. A
    // finished or unowned skill is left alone.
    if (person != nullptr && g_skillAccess.skillProfession && g_skillAccess.skillState
        && !g_skillAccess.skillProfession(*person, skillName).empty()
        && g_skillAccess.skillState(*person, skillName) != 0) {
        resetSkillState();
    }
}

void SLSelectPersonForSkillState::resetSkillState()
{
    if (person != nullptr && g_skillAccess.setSkillState) {
        g_skillAccess.setSkillState(*person, skillName, 0);
    }
}

SLControlState* SLSelectPersonForSkillState::activate()
{
    if (CSLSelectHelper* helper = getMySelectHelper()) {
        helper->selectPerson(person, false);
    }
    return nullptr;
}

bool SLSelectPersonForSkillState::isNationAllowed(int32_t nationId) const
{
    // An empty list admits everyone. Otherwise the target's player id must equal one of the stored
    // ids.
    return allowedNations.empty()
        || std::find(allowedNations.begin(), allowedNations.end(), nationId) != allowedNations.end();
}

bool SLSelectPersonForSkillState::isInSkillRange(const Vector3& point) const
{
    if (!inRadius) {
        return true;
    }
    // With range checks on, a skill with an empty profession is never in range.
    const std::string profession
        = g_skillAccess.skillProfession ? g_skillAccess.skillProfession(*person, skillName) : std::string();
    return !profession.empty() && person->getAbilities()->isPointInProfessionRadius(profession, point);
}

SLPerson* SLSelectPersonForSkillState::getTargetPerson(const Vector3* point) const
{
    SLPerson* target = CSLSelectHelper::getPersonUnderCursor(point, false);
    if (target == nullptr || target->isAtSea() || !isNationAllowed(target->getPlayerId())
        || !isInSkillRange(target->getPos())) {
        return nullptr;
    }
    return target;
}

std::string SLSelectPersonForSkillState::getCursorName()
{
    // The cursor shows in advance whether a left click would find a target.
    return getTargetPerson(nullptr) != nullptr ? "attack" : "skill";
}

void SLSelectPersonForSkillState::markRouteChoice()
{
    // This uses the shared Shift test, so either the event's modifier word or a held Shift key
    // keeps the route off foreign land.
    person->setFlag(SLPERSON_CROSS_FOREIGN, !isControlShiftHeld() && !restrictTerritory);
}

SLControlState* SLSelectPersonForSkillState::finishClick()
{
    // The queue is updated while the crossing flag is still up, and the flag is lowered only
    // afterwards.
    person->getActionQueue()->update();
    person->setFlag(SLPERSON_CROSS_FOREIGN, false);
    return new SLPersonSelectedState(person);
}

SLControlState* SLSelectPersonForSkillState::onLButtonUp(const Vector3& point)
{
    // Unlike the city states, a person click raises no crossing flag. The queue is still updated
    // once before returning to the person state.
    SLPerson* target = getTargetPerson(&point);
    if (target == nullptr || !checkFortMode()) {
        return nullptr;
    }
    callSkillHook(hookName(skillName), personObject(person), personObject(target));
    person->getActionQueue()->update();
    return new SLPersonSelectedState(person);
}

SLControlState* SLSelectPersonForSkillState::onRButtonUp(const Vector3&)
{
    // A right click drops to the common state, not the person state, so person selection ends here
    // too.
    return new SLCommonControlState();
}

// --- A target city ---

SLSelectCityForSkillState::SLSelectCityForSkillState(
    SLPerson* person, std::string skill, const std::string& nations, bool inRadius, bool onlyCapital)
    : SLSelectPersonForSkillState(person, std::move(skill), nations, inRadius)
    , onlyCapital(onlyCapital)
{
}

SLCity* SLSelectCityForSkillState::getTargetCity() const
{
    SLCity* city = CSLSelectHelper::getCityUnderCursor(false);
    // Capital-only skills need a city with a residence. Range is measured to the city's figure
    // position.
    if (city == nullptr || (onlyCapital && !city->hasResidence()) || !isNationAllowed(city->getPlayerId())
        || !isInSkillRange(city->getFishPos())) {
        return nullptr;
    }
    return city;
}

std::string SLSelectCityForSkillState::getCursorName()
{
    return getTargetCity() != nullptr ? "attack" : "skill";
}

bool SLSelectCityForSkillState::checkTargetCity(SLCity* city) const
{
    ScriptMgr::ScriptManager* scripts = ScriptMgr::ScriptManager::getInstance();
    return scripts != nullptr
        && callSkillHook("sl_skill_check_target_city", cityObject(city), personObject(person),
            scripts->newString(skillName));
}

SLControlState* SLSelectCityForSkillState::onLButtonUp(const Vector3&)
{
    // The point is ignored, and the city comes from the cursor test. A city that the check hook
    // rejects still ends the state through finishClick.
    SLCity* city = getTargetCity();
    if (city == nullptr || !checkFortMode()) {
        return nullptr;
    }
    markRouteChoice();
    if (checkTargetCity(city)) {
        callSkillHook(hookName(skillName), personObject(person), cityObject(city));
    }
    return finishClick();
}

SLControlState* SLSelectCityForSkillState::onRButtonUp(const Vector3&)
{
    // The skill is cancelled here directly, and the person stays selected.
    resetSkillState();
    return new SLPersonSelectedState(person);
}

// --- A target city or person ---

std::string SLSelectCityOrPersonForSkillState::getCursorName()
{
    return getTargetCity() != nullptr || getTargetPerson(nullptr) != nullptr ? "attack" : "skill";
}

SLControlState* SLSelectCityOrPersonForSkillState::onLButtonUp(const Vector3& point)
{
    // A city and a person may both be under one click. Then the city hook (with "_City") runs
    // first and the person hook after it.
    SLCity* city = getTargetCity();
    SLPerson* target = getTargetPerson(&point);
    if ((city == nullptr && target == nullptr) || !checkFortMode()) {
        return nullptr;
    }
    markRouteChoice();
    if (city != nullptr && checkTargetCity(city)) {
        callSkillHook(hookName(skillName) + "_City", personObject(person), cityObject(city));
    }
    if (target != nullptr) {
        callSkillHook(hookName(skillName), personObject(person), personObject(target));
    }
    return finishClick();
}
