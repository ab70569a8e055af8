// SLEventManager: the dated historic events of the campaign. A script picks
// a table of the game parameters ("sl_set_events"); its events wait in date
// order and, once a game day, the first one whose day has come is told to
// the player in a message box. Which events still wait is saved with the
// game; a save names them, the table gives their dates again.
#pragma once

#include "foundation/Singleton.h"
#include "foundation/attr/Attribute.h"
#include "platform/SystemTime.h"

#include <memory>
#include <string>
#include <vector>

namespace ScriptMgr {
class ScriptFunctionSet;
}

struct SLHistoricEvent {
    std::string name;
    SYSTEMTIME date {};
};

class SLEventManager : public QCC::Singleton<SLEventManager> {
public:
    // The tables are nodes of the game parameters. Registers "sl_set_events"
    // and "sl_set_events_check_date_enabled" while a script manager exists.
    explicit SLEventManager(const Attr::AttributeHandle& gameParams = Attr::nullAttribute());
    virtual ~SLEventManager();
    SLEventManager(const SLEventManager&) = delete;
    SLEventManager& operator=(const SLEventManager&) = delete;

    // Adds every event of the table (those already waiting stay) and sorts
    // all by date, keeping the order of equal dates. False, nothing
    // changed, for a table the game parameters lack.
    bool setEvents(std::string tableName);
    void setCheckDateEnabled(bool on) { m_checkDate = on; }
    bool isCheckDateEnabled() const { return m_checkDate; }
    // Appends the event of the node: false for a null node or an empty "Date".
    bool addEvent(const Attr::AttributeHandle& node);
    // The event's "Desc" in its table; empty when missing.
    std::string getDescKey(const SLHistoricEvent& event) const;
    void clearEvents() { m_events.clear(); }

    // Once a game day with the game date: the first waiting event is told
    // on its own day, dropped once its day has passed.
    void dailyUpdate(const SYSTEMTIME& date);

    void bindAttributes(const Attr::AttributeHandle& node, bool loading);
    // The child "SLEventManager" of the save module.
    void store(const Attr::AttributeHandle& module);
    // False, the list empty, when the module has no "SLEventManager".
    bool restore(const Attr::AttributeHandle& module);

    const std::vector<SLHistoricEvent>& getEvents() const { return m_events; }
    const std::string& getTableName() const { return m_tableName; }
    bool isEnabled() const { return m_isEnabled; }
    // The date of the last daily update.
    const SYSTEMTIME& getLastDate() const { return m_lastDate; }

private:
    Attr::AttributeHandle m_gameParams;
    std::vector<SLHistoricEvent> m_events;
    bool m_isEnabled = true;
    std::string m_tableName;
    bool m_checkDate = true;
    SYSTEMTIME m_lastDate {};
    std::unique_ptr<ScriptMgr::ScriptFunctionSet> m_scriptFunctions;
};
