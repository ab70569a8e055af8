// The city commands and the city's operations on its agents and timers.
#include "StrategicLevel/cities/SLCityCmds.h"

#include "StrategicLevel/actors/SLPlayersManager.h"
#include "StrategicLevel/cities/SLCity.h"
#include "StrategicLevel/cities/SLCityManager.h"
#include "app/MsgBoxBridge.h"
#include "foundation/attr/AttributeTree.h"
#include "foundation/log/Log.h"
#include "foundation/script/ScriptManager.h"

namespace {

LuaPlus::LuaObject playerScriptObject(SLPlayer* player)
{
    const SLPlayersManager* players = SLPlayersManager::getInstance();
    // Without a players manager the hook receives nil.
    return players != nullptr ? players->createScriptObject(player) : LuaPlus::LuaObject();
}

} // namespace

SLCityCommand::SLCityCommand() = default;
SLCityCommand::~SLCityCommand() = default;

// --- SLCitySkillInfluenceCmd -----------------------------------------------

int32_t SLCitySkillInfluenceCmd::update()
{
    // A command without an author never ends through this check.
    if (PlayerId < 0) {
        return CMD_UPDATE_RUNNING;
    }
    const SLPlayersManager* players = SLPlayersManager::getInstance();
    const SLPlayer* author = players != nullptr ? players->getPlayer(PlayerId) : nullptr;
    // The command ends once its author is gone or dead, or once it has no city.
    if (author == nullptr || getObjectOwner() == nullptr || !author->isAlive()) {
        return CMD_UPDATE_FINISHED;
    }
    return CMD_UPDATE_RUNNING;
}

void SLCitySkillInfluenceCmd::save(const SharedPtr<Attr::AbstractAttribute>& node)
{
    // The author is written first, then the base command's data; load reads them in the same
    // order.
    Attr::getOrCreateChild(node, "PlayerId", Attr::TYPE_INTEGER)->setValueString(std::to_string(PlayerId));
    SLCityCommand::save(node);
}

bool SLCitySkillInfluenceCmd::load(const SharedPtr<Attr::AbstractAttribute>& node)
{
    // A missing child reads as -1, an authorless command.
    PlayerId = Attr::getIntegerValue(Attr::findChild(node, "PlayerId"), -1);
    return SLCityCommand::load(node);
}

// --- SLCityAgent -----------------------------------------------------------

const std::string& SLCityAgent::getTypeName() const
{
    // findCommands finds agents by this text, so it must match the name the city's agent methods
    // search for.
    static const std::string name("SLCityAgent");
    return name;
}

int32_t SLCityAgent::update()
{
    // An agent ends under the same conditions as any skill influence.
    if (SLCitySkillInfluenceCmd::update() != CMD_UPDATE_RUNNING) {
        return CMD_UPDATE_FINISHED;
    }
    ScriptMgr::ScriptManager* scripts = ScriptMgr::ScriptManager::getInstance();
    SLCity* city = getObjectOwner();
    // Acts only on days divisible by 7: day 14 acts and day 15 waits. Without a city or scripts
    // the agent keeps running but does nothing.
    if (city == nullptr || city->getCurrentDay() % 7 != 0 || scripts == nullptr) {
        return CMD_UPDATE_RUNNING;
    }
    const LuaPlus::LuaObject action = scripts->getGlobalFunction("sl_skills_agent_weekly_action");
    if (!action.isFunction()) {
        return CMD_UPDATE_RUNNING;
    }
    const SLPlayersManager* players = SLPlayersManager::getInstance();
    const LuaPlus::LuaCallResult result
        = action.call(0, city->getScriptObject(), playerScriptObject(players->getPlayer(PlayerId)));
    if (!result.ok()) {
        logWarning("SLCityAgent: \"sl_skills_agent_weekly_action\" in \"%s\" failed: %s",
            city->getName().c_str(), result.error.c_str());
    }
    return CMD_UPDATE_RUNNING;
}

// --- SLCityTimerCmd --------------------------------------------------------

SLCityTimerCmd::SLCityTimerCmd(std::string name, int32_t playerId, int32_t duration, std::string function,
    const LuaPlus::LuaObject& params)
    : SLTimerCmd(std::move(name), duration, std::move(function), params)
{
    // The author is set after the base timer is built. An author of -1 gives a timer that only the
    // countdown can end.
    PlayerId = playerId;
}

const std::string& SLCityTimerCmd::getTypeName() const
{
    static const std::string name("SLCityTimerCmd");
    return name;
}

int32_t SLCityTimerCmd::update()
{
    if (SLCitySkillInfluenceCmd::update() != CMD_UPDATE_RUNNING) {
        return CMD_UPDATE_FINISHED;
    }
    // Until the countdown reports the end the timer keeps running; then its function runs once and
    // the timer finishes.
    if (!countDownDay()) {
        return CMD_UPDATE_RUNNING;
    }
    callTimeOutFunction();
    return CMD_UPDATE_FINISHED;
}

void SLCityTimerCmd::callTimeOutFunction()
{
    ScriptMgr::ScriptManager* scripts = ScriptMgr::ScriptManager::getInstance();
    const SLCity* city = getObjectOwner();
    // A timer without a function name ends silently.
    if (scripts == nullptr || city == nullptr || getScriptFunction().empty()) {
        return;
    }
    // getGlobalFunction refuses anything but a plain name holding a function,
    // so a save cannot make a timer run other Lua.
    const LuaPlus::LuaObject function = scripts->getGlobalFunction(getScriptFunction());
    if (!function.isFunction()) {
        return;
    }
    // The function receives the city's table and the params stored with the timer.
    const LuaPlus::LuaCallResult result = function.call(0, city->getScriptObject(), getScriptParams());
    if (!result.ok()) {
        logWarning("SLCityTimerCmd: timer \"%s\" of \"%s\": \"%s\" failed: %s", getTimerName().c_str(),
            city->getName().c_str(), getScriptFunction().c_str(), result.error.c_str());
    }
}

void SLCityTimerCmd::save(const SharedPtr<Attr::AbstractAttribute>& node)
{
    // The author is saved before the timer's own fields; load reads them in that order.
    SLCitySkillInfluenceCmd::save(node);
    store(node);
}

bool SLCityTimerCmd::load(const SharedPtr<Attr::AbstractAttribute>& node)
{
    // Loading fails only when the author's part fails.
    if (!SLCitySkillInfluenceCmd::load(node)) {
        return false;
    }
    // A timer saved without its node keeps what it was made with.
    restore(node);
    return true;
}

// --- The city's agents and timers ------------------------------------------

void SLCity::addDailyCommand(SLCityCommand* command)
{
    // The queue takes the pointer; addAgent and addTimer pass newly made commands.
    m_dailyQueue->addProcess(command);
}

void SLCity::addAgent(int32_t playerId)
{
    // A running "Purge" timer by any author blocks new agents. Only the human player, when not
    // under computer control, is shown why.
    if (findTimer("Purge", -1) != nullptr) {
        const SLPlayersManager* players = SLPlayersManager::getInstance();
        if (players != nullptr && playerId == players->getMyPlayerId() && !players->isMyPlayerAIEnabled()) {
            showFilledMsgBoxHT(
                0, WString(), std::string(), "IDS_MSG_OnAgentHiringFailed", u"city|" + m_nameW);
        }
        return;
    }
    // Each nation has at most one agent in a city.
    if (!hasAgent(playerId)) {
        addDailyCommand(new SLCityAgent(playerId));
    }
}

bool SLCity::hasAgent(int32_t playerId) const
{
    // Every agent counts: nations behind the first one have theirs too.
    std::vector<SLCityCommand*> agents;
    m_dailyQueue->findCommands("SLCityAgent", agents);
    for (const SLCityCommand* command : agents) {
        // An id of -1 asks whether any nation has an agent.
        if (playerId == -1 || static_cast<const SLCityAgent*>(command)->PlayerId == playerId) {
            return true;
        }
    }
    return false;
}

void SLCity::removeAgent(int32_t playerId)
{
    std::vector<SLCityCommand*> agents;
    m_dailyQueue->findCommands("SLCityAgent", agents);
    for (SLCityCommand* command : agents) {
        // Only the first agent of that nation is removed.
        if (static_cast<SLCityAgent*>(command)->PlayerId == playerId) {
            m_dailyQueue->removeProcess(command);
            return;
        }
    }
}

void SLCity::removeAllAgents()
{
    std::vector<SLCityCommand*> agents;
    m_dailyQueue->findCommands("SLCityAgent", agents);
    for (SLCityCommand* command : agents) {
        m_dailyQueue->removeProcess(command);
    }
}

SLCityTimerCmd* SLCity::findCityTimer(const std::string& name, int32_t authorId) const
{
    std::vector<SLCityCommand*> timers;
    m_dailyQueue->findCommands("SLCityTimerCmd", timers);
    for (SLCityCommand* command : timers) {
        auto* timer = static_cast<SLCityTimerCmd*>(command);
        // An author of -1 matches any author; the first match in queue order is returned.
        if ((authorId == -1 || timer->PlayerId == authorId) && timer->getTimerName() == name) {
            return timer;
        }
    }
    return nullptr;
}

SLTimerCmd* SLCity::findTimer(const std::string& name, int32_t authorId) const
{
    return findCityTimer(name, authorId);
}

void SLCity::getTimers(std::vector<SLCityTimerCmd*>& out) const
{
    std::vector<SLCityCommand*> timers;
    m_dailyQueue->findCommands("SLCityTimerCmd", timers);
    for (SLCityCommand* command : timers) {
        out.push_back(static_cast<SLCityTimerCmd*>(command));
    }
}

bool SLCity::addTimer(const std::string& name, int32_t authorId, int32_t duration,
    const std::string& function, const LuaPlus::LuaObject& params)
{
    // The same name by another author is allowed: "Purge" by 2 is added while "Purge" by 3 runs.
    if (findCityTimer(name, authorId) != nullptr) {
        return false;
    }
    addDailyCommand(new SLCityTimerCmd(name, authorId, duration, function, params));
    return true;
}

void SLCity::removeTimer(SLTimerCmd* timer)
{
    std::vector<SLCityTimerCmd*> timers;
    getTimers(timers);
    for (SLCityTimerCmd* own : timers) {
        // Only a timer found among this city's timers is removed; any other pointer leaves the
        // queue unchanged.
        if (static_cast<SLTimerCmd*>(own) == timer) {
            m_dailyQueue->removeProcess(own);
            return;
        }
    }
}

void SLCity::removeTimersOnCapture(int32_t capturingPlayerId)
{
    // Without a "PersonSkills" node no timer is removed.
    const Attr::AttributeHandle& skills = Attr::findChild(SLCityManager::gameParams(), "PersonSkills");
    if (!skills) {
        return;
    }
    std::vector<SLCityTimerCmd*> timers;
    getTimers(timers);
    for (SLCityTimerCmd* timer : timers) {
        const std::string& name = timer->getTimerName();
        // The skill name is the part of the timer name before the first underscore, so "Purge_2"
        // looks up "Purge"; a name without an underscore is used whole.
        const Attr::AttributeHandle& skill = Attr::findChild(skills, name.substr(0, name.find('_')));
        if (!skill) {
            continue;
        }
        // The rule is chosen by whether the capturer wrote the timer. A nonzero rule makes the
        // timer fire and then go.
        const char* rule = timer->PlayerId == capturingPlayerId ? "RemoveOnCityCaptureForAuthor"
                                                                : "RemoveOnCityCaptureForNotAuthor";
        if (Attr::getIntegerValue(Attr::findChild(skill, rule), 0) != 0) {
            // The function runs before removal, as if the time had run out.
            timer->callTimeOutFunction();
            m_dailyQueue->removeProcess(timer);
        }
    }
}
