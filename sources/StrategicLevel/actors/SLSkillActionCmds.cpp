/*
 * Implements the skill orders. On its single update an order looks up the named global script
 * function and calls it with the acting person and the target, which is a city or a person found
 * by id. It then starts the person's cast effect. Each update returns CMD_UPDATE_FINISHED, so the
 * queue drops the order after one step whether or not the call happened. The base destructor then
 * clears the skill's selected state. The actor is kept both as a pointer and as an id, so an order
 * restored from a save, holding only the id, can find its person again.
 */
#include "StrategicLevel/actors/SLSkillActionCmds.h"

#include "StrategicLevel/actors/SLPerson.h"
#include "StrategicLevel/actors/SLPersonAbilities.h"
#include "StrategicLevel/actors/SLPersonManager.h"
#include "StrategicLevel/actors/SLPlayer.h"
#include "StrategicLevel/actors/SLPlayersManager.h"
#include "StrategicLevel/actors/SLSquad.h"
#include "StrategicLevel/ai/SLWarAI.h"
#include "StrategicLevel/cities/SLCity.h"
#include "StrategicLevel/cities/SLCityManager.h"
#include "StrategicLevel/game/SLGame.h"
#include "foundation/log/Log.h"
#include "foundation/script/ScriptManager.h"

namespace {

// The skill's function named by the order; nil (with a log line from the
// script manager when the name is no plain global) otherwise.
LuaPlus::LuaObject skillFunction(const std::string& name)
{
    ScriptMgr::ScriptManager* scripts = ScriptMgr::ScriptManager::getInstance();
    return scripts != nullptr ? scripts->getGlobalFunction(name) : LuaPlus::LuaObject();
}

// Only logs. A failing script call does not stop the order, so the cast effect and the cleanup
// after it still run.
void reportSkillFailure(const std::string& function, const LuaPlus::LuaCallResult& result)
{
    if (!result.ok()) {
        logWarning("Skills: the skill function %s failed: %s", function.c_str(), result.error.c_str());
    }
}

} // namespace

// The id is taken now for saving. A null actor gets -1, which actor() treats as no person.
SLApplySkillBonusActionCmd::SLApplySkillBonusActionCmd(
    SLPerson* actor, std::string skillId, std::string function)
    : m_actor(actor)
    , m_actorId(actor != nullptr ? actor->getId() : -1)
    , m_skillId(std::move(skillId))
    , m_function(std::move(function))
{
}

SLApplySkillBonusActionCmd::~SLApplySkillBonusActionCmd()
{
    // Goes through actor() so that an order loaded from a save, which holds only the id, still
    // resets its person.
    SLPerson* person = actor();
    if (person == nullptr) {
        return;
    }
    person->getAbilities()->setSkillState(m_skillId, false);
    // The war AI's "apply skill" task of the person ends with the order:
    // clearing it removes it from the nation's war AI.
    if (const SLWarAITask* task = person->getTaskAI(); task != nullptr && task->type == ttApplySkill) {
        person->setTaskAI(nullptr);
    }
}

// Prefers the pointer given at construction. Once loadSkill has cleared it, the person is looked
// up by id on every call, and a person no longer in the manager yields null.
SLPerson* SLApplySkillBonusActionCmd::actor() const
{
    if (m_actor != nullptr) {
        return m_actor;
    }
    const SLPersonManager* persons = SLPersonManager::getInstance();
    return persons != nullptr && m_actorId >= 0 ? persons->getPerson(m_actorId) : nullptr;
}

void SLApplySkillBonusActionCmd::saveSkill(const SharedPtr<Attr::AbstractAttribute>& node)
{
    AbstractCommand::save(node);
    SLSaveNodes::setInteger(node, "ActorId", m_actorId);
    SLSaveNodes::setString(node, "SkillId", m_skillId);
    SLSaveNodes::setString(node, "ScriptFuncName", m_function);
}

bool SLApplySkillBonusActionCmd::loadSkill(const SharedPtr<Attr::AbstractAttribute>& node)
{
    if (!node || !AbstractCommand::load(node)) {
        return false;
    }
    // The pointer is cleared so that actor() resolves the loaded id instead of reusing a pointer
    // from before the load.
    m_actor = nullptr;
    m_actorId = SLSaveNodes::getInteger(node, "ActorId", -1);
    m_skillId = SLSaveNodes::getString(node, "SkillId");
    m_function = SLSaveNodes::getString(node, "ScriptFuncName");
    return true;
}

SLApplySkillBonusToCityActionCmd::SLApplySkillBonusToCityActionCmd(
    SLPerson* actor, std::string skillId, std::string function, SLCity* city)
    : SLApplySkillBonusActionCmd(actor, std::move(skillId), std::move(function))
    , m_city(city)
{
}

int32_t SLApplySkillBonusToCityActionCmd::update()
{
    const LuaPlus::LuaObject function = skillFunction(m_function);
    SLPerson* person = actor();
    // Any missing piece ends the order without calling the script or starting the cast effect. The
    // destructor still resets the skill state.
    if (!function.isFunction() || m_city == nullptr || person == nullptr) {
        return CMD_UPDATE_FINISHED;
    }
    const SLPersonManager* persons = SLPersonManager::getInstance();
    const SLCityManager* cities = SLCityManager::getInstance();
    // The city manager's script object is preferred; the city's own object is used only when no
    // manager exists.
    const LuaPlus::LuaObject city
        = cities != nullptr ? cities->createScriptObject(m_city) : m_city->getScriptObject();
    reportSkillFailure(m_function, function.call(1, persons->createScriptObject(person), city));
    person->startCastEffect();
    // Only the city variant returns the map from target picking; the person variant leaves the
    // screen as it is.
    if (SLGame* game = SLGame::get()) {
        game->screens().leaveTargetSelection();
    }
    return CMD_UPDATE_FINISHED;
}

const std::string& SLApplySkillBonusToCityActionCmd::getTypeName() const
{
    static const std::string name("SLApplySkillBonusToCityActionCmd");
    return name;
}

void SLApplySkillBonusToCityActionCmd::save(const SharedPtr<Attr::AbstractAttribute>& node)
{
    saveSkill(node);
    SLSaveNodes::setString(node, "City", m_city != nullptr ? m_city->getName() : std::string());
}

bool SLApplySkillBonusToCityActionCmd::load(const SharedPtr<Attr::AbstractAttribute>& node)
{
    if (!loadSkill(node)) {
        return false;
    }
    const SLCityManager* cities = SLCityManager::getInstance();
    // The city is found again by its saved name. Without a city manager it stays null, and update
    // then finishes without calling the script.
    m_city = cities != nullptr ? cities->getCity(SLSaveNodes::getString(node, "City")) : nullptr;
    return true;
}

SLApplySkillBonusToPersonActionCmd::SLApplySkillBonusToPersonActionCmd(
    SLPerson* actor, std::string skillId, std::string function, int32_t targetPersonId)
    : SLApplySkillBonusActionCmd(actor, std::move(skillId), std::move(function))
    , m_targetId(targetPersonId)
{
}

int32_t SLApplySkillBonusToPersonActionCmd::update()
{
    const LuaPlus::LuaObject function = skillFunction(m_function);
    const SLPersonManager* persons = SLPersonManager::getInstance();
    SLPerson* person = actor();
    // The target is resolved by id when the order runs. A target removed since the order was
    // queued, or an unset id of -1, ends the order without running it.
    SLPerson* target = persons != nullptr && m_targetId >= 0 ? persons->getPerson(m_targetId) : nullptr;
    if (!function.isFunction() || target == nullptr || person == nullptr) {
        return CMD_UPDATE_FINISHED;
    }
    reportSkillFailure(m_function,
        function.call(1, persons->createScriptObject(person), persons->createScriptObject(target)));
    person->startCastEffect();
    return CMD_UPDATE_FINISHED;
}

const std::string& SLApplySkillBonusToPersonActionCmd::getTypeName() const
{
    static const std::string name("SLApplySkillBonusToPersonActionCmd");
    return name;
}

void SLApplySkillBonusToPersonActionCmd::save(const SharedPtr<Attr::AbstractAttribute>& node)
{
    saveSkill(node);
    SLSaveNodes::setInteger(node, "TargetPersonId", m_targetId);
}

bool SLApplySkillBonusToPersonActionCmd::load(const SharedPtr<Attr::AbstractAttribute>& node)
{
    if (!loadSkill(node)) {
        return false;
    }
    // A save without the key gives -1, which update treats as no target.
    m_targetId = SLSaveNodes::getInteger(node, "TargetPersonId", -1);
    return true;
}
