// SLMessageManager: the game message log's store of news. So far it keeps
// what the strategic rules post (type, text key, game date, source and the
// typed arguments with the script a click on them runs); the log window that
// shows them comes with the strategic dialogs. Main thread only.
#pragma once

#include "foundation/Singleton.h"
#include "platform/CodePage.h"
#include "platform/SystemTime.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct SLMessageArgument {
    std::string name;
    WString value;
    std::string script;
};

class SLMessage {
public:
    SLMessage(int32_t type, std::string key, const SYSTEMTIME& date);

    void addArgument(const std::string& name, const WString& value, const std::string& script);
    void setSource(const WString& source) { m_source = source; }

    int32_t getType() const { return m_type; }
    const std::string& getKey() const { return m_key; }
    const SYSTEMTIME& getDate() const { return m_date; }
    const WString& getSource() const { return m_source; }
    const std::vector<SLMessageArgument>& getArguments() const { return m_arguments; }

private:
    int32_t m_type;
    std::string m_key;
    SYSTEMTIME m_date;
    WString m_source;
    std::vector<SLMessageArgument> m_arguments;
};

class SLMessageManager : public QCC::Singleton<SLMessageManager> {
public:
    // Message types the rules post.
    enum : int32_t { kTechnologyDone = 3, kSquadsDone = 5, kPersonDeath = 8 };

    // A message dated today (the level's date), appended to the log; it
    // stays the manager's.
    SLMessage* addMessage(int32_t type, const std::string& key);
    const std::vector<std::unique_ptr<SLMessage>>& getMessages() const { return m_messages; }

private:
    std::vector<std::unique_ptr<SLMessage>> m_messages;
};
