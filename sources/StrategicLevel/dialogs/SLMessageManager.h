// SLMessageManager: the strategic game's message log, as far as the cities'
// construction and the nations' research post to it so far: dated messages
// of a type and a text key with named arguments (a wide value and the Lua a
// click on it runs) and a source. The log window comes with the dialogs.
// One process-wide log; nothing is posted while a save game is read.
// Main thread only.
#pragma once

#include "platform/CodePage.h"
#include "platform/SystemTime.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class SLMessage {
public:
    struct Argument {
        std::string name;
        WString value;
        std::string script;
    };

    void addArgument(const std::string& name, const WString& value, const std::string& script);
    void setSource(const WString& source) { m_source = source; }
    // The argument of that name, or null.
    const Argument* findArgument(const std::string& name) const;

    int32_t type = 0;
    std::string key;
    SYSTEMTIME date {};
    const std::vector<Argument>& getArguments() const { return m_arguments; }
    const WString& getSource() const { return m_source; }

private:
    std::vector<Argument> m_arguments;
    WString m_source;
};

class SLMessageManager {
public:
    static SLMessageManager& instance();

    // A message dated with the level's game date, appended to the log; null
    // (nothing posted) while a save game is read.
    SLMessage* addMessage(int32_t type, const std::string& key);
    const std::vector<std::unique_ptr<SLMessage>>& getMessages() const { return m_messages; }
    // How many messages of the key the log holds.
    int32_t count(const std::string& key) const;
    void clear() { m_messages.clear(); }

private:
    std::vector<std::unique_ptr<SLMessage>> m_messages;
};
