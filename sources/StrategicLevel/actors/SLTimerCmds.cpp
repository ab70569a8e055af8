/*
 * Nation and person timer commands that count days through SLTimerCmd, with the person timer
 * calling its script function when the count runs out, plus a helper that files orders into a
 * person's daily-processes block. Each update is one day, and a true onDay finishes the command.
 * Saving writes the command's own keys before the timer's, and loading reads them in the same
 * order.
 */
#include "StrategicLevel/actors/SLTimerCmds.h"

#include "StrategicLevel/actors/SLPersonManager.h"
#include "StrategicLevel/actors/SLPlayer.h"
#include "StrategicLevel/actors/SLPlayersManager.h"
#include "StrategicLevel/actors/SLSquad.h"
#include "StrategicLevel/map/SLDailyProcesses.h"
#include "foundation/log/Log.h"
#include "foundation/script/ScriptManager.h"

SLPlayerCommand::SLPlayerCommand() = default;
SLPlayerCommand::~SLPlayerCommand() = default;

SLPlayerTimerCmd::SLPlayerTimerCmd() = default;

SLPlayerTimerCmd::SLPlayerTimerCmd(
    std::string name, int32_t duration, std::string function, const LuaPlus::LuaObject& params)
    : SLTimerCmd(std::move(name), duration, std::move(function), params)
{
}

SLPlayerTimerCmd::~SLPlayerTimerCmd() = default;

int32_t SLPlayerTimerCmd::update()
{
    // Uses SLTimerCmd's onDay: true ends the command, false keeps it queued for the next day.
    return onDay() ? CMD_UPDATE_FINISHED : CMD_UPDATE_RUNNING;
}

const std::string& SLPlayerTimerCmd::getTypeName() const
{
    static const std::string name("SLPlayerTimerCmd");
    return name;
}

void SLPlayerTimerCmd::save(const SharedPtr<Attr::AbstractAttribute>& node)
{
    SLPlayerCommand::save(node);
    SLTimerCmd::store(node);
}

bool SLPlayerTimerCmd::load(const SharedPtr<Attr::AbstractAttribute>& node)
{
    if (!SLPlayerCommand::load(node)) {
        return false;
    }
    // Timer state is restored only after the command part has loaded.
    SLTimerCmd::restore(node);
    return true;
}

SLPersonTimerCmd::SLPersonTimerCmd() = default;
SLPersonTimerCmd::~SLPersonTimerCmd() = default;

SLPersonTimerCmd::SLPersonTimerCmd(std::string name, int32_t playerId, int32_t duration, std::string function,
    const LuaPlus::LuaObject& params)
    : SLTimerCmd(std::move(name), duration, std::move(function), params)
    , m_playerId(playerId)
{
}

SLPersonTimerCmd::SLPersonTimerCmd(
    std::string name, int32_t duration, std::string function, const LuaPlus::LuaObject& params)
    : SLPersonTimerCmd(std::move(name), -1, duration, std::move(function), params)
{
}

bool SLPersonTimerCmd::isInfluenceOver() const
{
    // A negative id marks a timer of no nation, which never lapses.
    if (m_playerId < 0) {
        return false;
    }
    const SLPlayersManager* players = SLPlayersManager::getInstance();
    const SLPlayer* player = players != nullptr ? players->getPlayer(m_playerId) : nullptr;
    // A missing players manager, an unknown id or a dead nation all end the influence.
    return player == nullptr || !player->isAlive();
}

bool SLPersonTimerCmd::onDay()
{
    // Lapsing is checked before counting, so a timer of a dead nation finishes that day without
    // calling its function.
    if (isInfluenceOver()) {
        return true;
    }
    // False while days remain on the countdown.
    if (!countDownDay()) {
        return false;
    }
    ScriptMgr::ScriptManager* scripts = ScriptMgr::ScriptManager::getInstance();
    const SLPersonManager* persons = SLPersonManager::getInstance();
    const LuaPlus::LuaObject function
        = scripts != nullptr ? scripts->getGlobalFunction(getScriptFunction()) : LuaPlus::LuaObject();
    // A missing function or person manager skips the call, yet the timer still finishes.
    if (function.isFunction() && persons != nullptr) {
        const LuaPlus::LuaCallResult result
            = function.call(1, persons->createScriptObject(getObjectOwner()), getScriptParams());
        // A failing script is only logged; the timer finishes either way.
        if (!result.ok()) {
            logWarning("Timers: the person timer \"%s\" failed in %s: %s", getTimerName().c_str(),
                getScriptFunction().c_str(), result.error.c_str());
        }
    }
    return true;
}

int32_t SLPersonTimerCmd::update()
{
    return onDay() ? CMD_UPDATE_FINISHED : CMD_UPDATE_RUNNING;
}

void SLPersonTimerCmd::save(const SharedPtr<Attr::AbstractAttribute>& node)
{
    SLSaveNodes::setInteger(node, "PlayerId", m_playerId);
    ObjectCommand<SLPerson>::save(node);
    SLTimerCmd::store(node);
}

bool SLPersonTimerCmd::load(const SharedPtr<Attr::AbstractAttribute>& node)
{
    if (!ObjectCommand<SLPerson>::load(node)) {
        return false;
    }
    // A missing "PlayerId" gives -1, a timer that never lapses.
    m_playerId = SLSaveNodes::getInteger(node, "PlayerId", -1);
    SLTimerCmd::restore(node);
    return true;
}

const std::string& SLPersonTimerCmd::getTypeName() const
{
    static const std::string name("SLPersonTimerCmd");
    return name;
}

AbstractCommand* addDailyProcessCommand(ObjectCmdQueue<SLPerson>* queue, AbstractCommand* order)
{
    // Only an SLDailyProcesses block as the queue's current command can take the order.
    auto* block = queue != nullptr ? dynamic_cast<SLDailyProcesses*>(queue->getCurrentCommand()) : nullptr;
    if (block == nullptr) {
        // No queue owns it: it would be lost.
        delete order;
        return nullptr;
    }
    // The block keeps the order; the returned pointer only tells the caller it was placed.
    block->add(order);
    return order;
}
