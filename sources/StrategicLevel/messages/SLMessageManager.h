// SLMessageManager: the dated log of what the strategic game tells the
// player (pacts, research, captures, quests ...). A message holds no
// finished text: a key of the argument-string table, named arguments that
// fill its placeholders (each with an optional Lua call for a click on it),
// its game date and a source text. The store keeps every message of a game
// and is saved and restored with it. Owned by the strategic level; main
// thread only.
#pragma once

#include "foundation/Singleton.h"
#include "foundation/attr/Attribute.h"
#include "platform/CodePage.h"
#include "platform/SystemTime.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct SLMessageArg {
    std::string name;
    WString value;
    std::string script;
};

class SLMessage {
public:
    // Kinds of message (the log's icons).
    enum Type : int32_t {
        Peace = 0,
        Alliance = 1,
        War = 2,
        Science = 3,
        Espionage = 4,
        Construction = 5,
        Military = 6,
        Quest = 7,
        General = 8,
        None = 9,
    };

    SLMessage();
    void addArgument(const std::string& name, const WString& value, const std::string& script);

    void save(const Attr::AttributeHandle& node) const;
    void load(const Attr::AttributeHandle& node);

    int32_t getType() const { return type; }
    const std::string& getKey() const { return textKey; }
    const SYSTEMTIME& getDate() const { return date; }
    const WString& getSource() const { return source; }
    void setSource(const WString& text) { source = text; }
    const std::vector<std::unique_ptr<SLMessageArg>>& getArguments() const { return arguments; }
    // Null when no argument has that name.
    const SLMessageArg* findArgument(const std::string& name) const;

    int32_t type = None;
    std::string textKey;
    std::vector<std::unique_ptr<SLMessageArg>> arguments;
    SYSTEMTIME date {};
    WString source;
};

class SLMessageManager : public QCC::Singleton<SLMessageManager> {
public:
    SLMessageManager();
    ~SLMessageManager() override;

    // A new message of the game date, owned by the store; the caller adds
    // its arguments and source.
    SLMessage* addMessage(int32_t type, const std::string& textKey);
    // Drops every message; "changed" stays as it was.
    void clear();
    // The newest message of that text key, or null.
    const SLMessage* findLast(const std::string& textKey) const;
    // How many messages of the text key the store holds.
    int32_t count(const std::string& textKey) const;

    // The node "MessageManager" under the save module.
    bool save(const Attr::AttributeHandle& module) const;
    // False, nothing changed, when the module has no "MessageManager".
    bool load(const Attr::AttributeHandle& module);

    const std::vector<std::unique_ptr<SLMessage>>& getMessages() const { return m_messages; }
    bool changed = false;

private:
    std::vector<std::unique_ptr<SLMessage>> m_messages;
};

// A new message in the level's store; null (nothing posted) without a store
// or while the level reads a save, which replays no news.
SLMessage* postGameMessage(int32_t type, const std::string& textKey);

// The log's link that selects a city: sl_game_msg_log_on_city_name_click("id").
std::string cityLinkScript(const std::string& cityId);
// The log's link of a person: sl_game_msg_log_on_person_name_click(id).
std::string personLinkScript(int32_t personId);
