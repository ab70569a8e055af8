#include "StrategicLevel/dialogs/SLMessageManager.h"

#include "StrategicLevel/core/CStrategicLevel.h"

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
    if (level != nullptr && level->restoring) {
        return nullptr;
    }
    auto message = std::make_unique<SLMessage>();
    message->type = type;
    message->key = key;
    if (level != nullptr) {
        message->date = level->getDate();
    }
    m_messages.push_back(std::move(message));
    return m_messages.back().get();
}

int32_t SLMessageManager::count(const std::string& key) const
{
    int32_t n = 0;
    for (const auto& message : m_messages) {
        n += message->key == key ? 1 : 0;
    }
    return n;
}
