// SLMessageManager: the strategic game's message log, as far as the cities
// and nations post to it so far: typed messages dated with the game date,
// each with named arguments (a wide value and the Lua run when the player
// clicks it) and a source text. Nothing is posted while a save is read. The
// log window and its save come with the strategic dialogs. One log for the
// process, made on first use; main thread only.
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

    SLMessage(int32_t type, std::string key, const SYSTEMTIME& date);

    // Appended in call order; the script may be empty.
    void addArgument(const std::string& name, const WString& value, const std::string& script);
    void setSource(const WString& source) { m_source = source; }

    int32_t getType() const { return m_type; }
    const std::string& getKey() const { return m_key; }
    const SYSTEMTIME& getDate() const { return m_date; }
    const WString& getSource() const { return m_source; }
    const std::vector<Argument>& getArguments() const { return m_arguments; }
    // Null when no argument has that name.
    const Argument* findArgument(const std::string& name) const;

private:
    int32_t m_type;
    std::string m_key;
    SYSTEMTIME m_date;
    WString m_source;
    std::vector<Argument> m_arguments;
};

class SLMessageManager {
public:
    static SLMessageManager& instance();

    // A new message dated with the level's game date, appended to the log.
    // Null (nothing posted) while the level reads a save. The log owns it.
    SLMessage* addMessage(int32_t type, const std::string& key);

    const std::vector<std::unique_ptr<SLMessage>>& getMessages() const { return m_messages; }
    // The newest message of that key, or null.
    const SLMessage* findLast(const std::string& key) const;
    void clear() { m_messages.clear(); }

private:
    std::vector<std::unique_ptr<SLMessage>> m_messages;
};

// The log's link that selects a city: sl_game_msg_log_on_city_name_click("id").
std::string cityLinkScript(const std::string& cityId);
// The log's link of a person: sl_game_msg_log_on_person_name_click(id).
std::string personLinkScript(int32_t personId);
