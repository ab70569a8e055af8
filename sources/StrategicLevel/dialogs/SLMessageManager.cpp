#include "StrategicLevel/dialogs/SLMessageManager.h"

#include "StrategicLevel/core/CStrategicLevel.h"
#include "foundation/text/LuaQuote.h"

#include <utility>

SLMessage::SLMessage(int32_t type, std::string key, const SYSTEMTIME& date)
    : m_type(type)
    , m_key(std::move(key))
    , m_date(date)
{
}

void SLMessage::addArgument(const std::string& name, const WString& value, const std::string& script)
{
    m_arguments.push_back(Argument { name, value, script });
}

const SLMessage::Argument* SLMessage::findArgument(const std::string& name) const
{
    for (const Argument& argument : m_arguments) {
        if (argument.name == name) {
            return &argument;
        }
    }
    return nullptr;
}

SLMessageManager& SLMessageManager::instance()
{
    static SLMessageManager log;
    return log;
}

SLMessage* SLMessageManager::addMessage(int32_t type, const std::string& key)
{
    const CStrategicLevel* level = CStrategicLevel::getInstance();
    // A save being read replays no news.
    if (level != nullptr && level->restoring) {
        return nullptr;
    }
    SYSTEMTIME date {};
    if (level != nullptr) {
        date = level->getDate();
    }
    m_messages.push_back(std::make_unique<SLMessage>(type, key, date));
    return m_messages.back().get();
}

const SLMessage* SLMessageManager::findLast(const std::string& key) const
{
    for (auto it = m_messages.rbegin(); it != m_messages.rend(); ++it) {
        if ((*it)->getKey() == key) {
            return it->get();
        }
    }
    return nullptr;
}

std::string cityLinkScript(const std::string& cityId)
{
    // The id comes from data: quoted, so it can only be a string.
    return "sl_game_msg_log_on_city_name_click(" + luaQuote(cityId) + ")";
}

std::string personLinkScript(int32_t personId)
{
    return "sl_game_msg_log_on_person_name_click(" + std::to_string(personId) + ")";
}
