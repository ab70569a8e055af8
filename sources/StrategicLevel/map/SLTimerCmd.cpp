/*
 * Implements a timer that counts days and, once its count reaches zero, calls a named global Lua
 * function with a parameter table. It also saves itself to an attribute tree and restores itself
 * from one. onDay drives countDownDay and then the call. The parameters live as a Lua table when a
 * script manager exists, and otherwise as a cloned attribute node that getScriptParams and store
 * fall back on.
 */
#include "StrategicLevel/map/SLTimerCmd.h"

#include "StrategicLevel/map/ScriptValues.h"
#include "foundation/attr/AttributeTree.h"
#include "foundation/log/Log.h"
#include "foundation/script/ScriptManager.h"

#include <limits>

SLTimerCmd::SLTimerCmd(
    std::string name, int32_t duration, std::string function, const LuaPlus::LuaObject& params)
    : m_name(std::move(name))
    , m_duration(duration)
    , m_function(std::move(function))
    , m_params(params)
{
}

SLTimerCmd::~SLTimerCmd() = default;

bool SLTimerCmd::countDownDay()
{
    // A save may hold any number; the lowest one simply runs out.
    if (m_duration > std::numeric_limits<int32_t>::min()) {
        --m_duration;
    }
    // Counting goes on below zero: a duration of 1 runs out on the first day, and a timer still
    // held reports done again on each later day.
    return m_duration <= 0;
}

bool SLTimerCmd::onDay()
{
    if (!countDownDay()) {
        return false;
    }
    // Every return from here on reports the timer as done, even with no function, no script
    // manager or a failed call.
    if (m_function.empty()) {
        return true;
    }
    ScriptMgr::ScriptManager* scripts = ScriptMgr::ScriptManager::getInstance();
    if (scripts == nullptr) {
        return true;
    }
    // getGlobalFunction refuses anything but a plain name holding a function.
    const LuaPlus::LuaObject function = scripts->getGlobalFunction(m_function);
    if (!function.isFunction()) {
        return true;
    }
    const LuaPlus::LuaObject params = getScriptParams();
    const LuaPlus::LuaCallResult result = function.call(0, params);
    if (!result.ok()) {
        logWarning("SLTimerCmd: timer \"%s\": \"%s\" failed: %s", m_name.c_str(), m_function.c_str(),
            result.error.c_str());
    }
    return true;
}

LuaPlus::LuaObject SLTimerCmd::getScriptParams() const
{
    if (m_params.isTable()) {
        return m_params;
    }
    ScriptMgr::ScriptManager* scripts = ScriptMgr::ScriptManager::getInstance();
    if (scripts == nullptr) {
        return LuaPlus::LuaObject();
    }
    // Saved parameters are turned into a fresh table on each call.
    if (!m_savedParams) {
        return scripts->newNil();
    }
    LuaPlus::LuaObject table = scripts->newTable();
    attributesToLuaTable(m_savedParams, table);
    return table;
}

void SLTimerCmd::store(const Attr::AttributeHandle& parent) const
{
    const Attr::AttributeHandle node = Attr::getOrCreateChild(parent, "SLTimerCmd", Attr::TYPE_OBJECT);
    Attr::getOrCreateChild(node, "Name", Attr::TYPE_STRING)->setValueString(m_name);
    // The integer attribute is written through its string setter.
    std::string duration = std::to_string(m_duration);
    Attr::getOrCreateChild(node, "Duration", Attr::TYPE_INTEGER)->setValueString(duration);
    Attr::getOrCreateChild(node, "OnTimeOutScriptFunc", Attr::TYPE_STRING)->setValueString(m_function);
    // A live table wins over saved parameters; both are stored under the name ScriptParams.
    if (m_params.isTable()) {
        Attr::addChild(node, luaTableToAttributes(m_params, "ScriptParams"));
    } else if (m_savedParams) {
        Attr::addChild(node, m_savedParams->clone("ScriptParams", true));
    }
}

bool SLTimerCmd::restore(const Attr::AttributeHandle& parent)
{
    const Attr::AttributeHandle& node = Attr::findChild(parent, "SLTimerCmd");
    if (!node) {
        return false;
    }
    m_name = Attr::getStringValue(Attr::findChild(node, "Name"), std::string());
    // A missing Duration defaults to -1, so it also ends up as 0 with the warning.
    m_duration = Attr::getIntegerValue(Attr::findChild(node, "Duration"), -1);
    if (m_duration < 0) {
        logWarning(
            "SLTimerCmd: timer \"%s\" has %d days left; it runs out next day", m_name.c_str(), m_duration);
        m_duration = 0;
    }
    m_function = Attr::getStringValue(Attr::findChild(node, "OnTimeOutScriptFunc"), std::string());
    // Both parameter holders are reset first, so a timer restored over another keeps none of the
    // old parameters.
    m_params = LuaPlus::LuaObject();
    m_savedParams = Attr::nullAttribute();
    const Attr::AttributeHandle& params = Attr::findChild(node, "ScriptParams");
    if (!params) {
        return true;
    }
    if (params->getType() != Attr::TYPE_OBJECT) {
        logWarning("SLTimerCmd: timer \"%s\": \"ScriptParams\" is a %s, not an object; no parameters",
            m_name.c_str(), params->getTypeName().c_str());
        return true;
    }
    // The clone is kept even when a table is built from it, but store writes it only while
    // m_params is not a table.
    m_savedParams = params->clone("ScriptParams", true);
    if (ScriptMgr::ScriptManager* scripts = ScriptMgr::ScriptManager::getInstance()) {
        m_params = scripts->newTable();
        attributesToLuaTable(m_savedParams, m_params);
    }
    return true;
}
