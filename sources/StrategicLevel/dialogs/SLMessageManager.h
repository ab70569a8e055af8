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

    // The node "MessageManager" under the save module.
    bool save(const Attr::AttributeHandle& module) const;
    // False, nothing changed, when the module has no "MessageManager".
    bool load(const Attr::AttributeHandle& module);

    const std::vector<std::unique_ptr<SLMessage>>& getMessages() const { return m_messages; }
    bool changed = false;

private:
    std::vector<std::unique_ptr<SLMessage>> m_messages;
};
