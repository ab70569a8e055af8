/*
 * Stores posted messages: addMessage() stamps a new SLMessage with the level's current date and
 * appends it to the owned list. Callers then set the source and add arguments through the returned
 * pointer.
 */
#include "StrategicLevel/dialogs/SLMessageManager.h"

#include "StrategicLevel/core/CStrategicLevel.h"

SLMessage::SLMessage(int32_t type, std::string key, const SYSTEMTIME& date)
    : m_type(type)
    , m_key(std::move(key))
    , m_date(date)
{
}

void SLMessage::addArgument(const std::string& name, const WString& value, const std::string& script)
{
    m_arguments.push_back({ name, value, script });
}

SLMessage* SLMessageManager::addMessage(int32_t type, const std::string& key)
{
    const CStrategicLevel* level = CStrategicLevel::getInstance();
    // Without a level, the date is value-initialized with every field zero.
    const SYSTEMTIME date = level != nullptr ? level->getDate() : SYSTEMTIME {};
    m_messages.push_back(std::make_unique<SLMessage>(type, key, date));
    // The pointer stays valid as the log grows, because the vector moves only the unique_ptrs,
    // never the messages.
    return m_messages.back().get();
}
