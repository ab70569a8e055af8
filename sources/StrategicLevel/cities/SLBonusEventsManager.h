// SLBonusEventsManager: dated, scripted gifts or blows for the human
// player's nation, rows "Nation_Event" of the game parameters' node
// "BonusEvents". Each has a window of days, an optional Lua condition, a
// long text told in the strategic message box and a Lua effect. Once a game
// day at most one due event whose condition holds is shown and carried out;
// events whose window has passed are forgotten. The names still pending go
// into the save. Main thread only.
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

struct SLBonusEvent {
    // The row; its name is the event's name.
    Attr::AttributeHandle node;
    SYSTEMTIME begin {};
    SYSTEMTIME end {};
    // "Condition" with "Params" put in.
    std::string condition;
};

class SLBonusEventsManager : public QCC::Singleton<SLBonusEventsManager> {
public:
    static constexpr const char* kNodeName = "BonusEvents";
    static constexpr const char* kDatePattern = "yyyy.mm.dd";
    static constexpr const char* kConditionGlobal = "sl_bonus_event_check_condition";

    // Loads the human nation's events from the game parameters (the
    // players manager's tree when none is given) and registers
    // "sl_bonus_event_is_done" while a script manager exists.
    explicit SLBonusEventsManager(const Attr::AttributeHandle& gameParams = Attr::nullAttribute());
    virtual ~SLBonusEventsManager();
    SLBonusEventsManager(const SLBonusEventsManager&) = delete;
    SLBonusEventsManager& operator=(const SLBonusEventsManager&) = delete;

    virtual void store(const Attr::AttributeHandle& module);
    // Loads the events again, then keeps those the save names; false, all
    // pending, when the module has no "SLBonusEventsManager".
    virtual bool restore(const Attr::AttributeHandle& module);

    // The rows of the human nation, earliest begin first (the table's
    // order on a tie). Rows with a missing or short date are skipped with
    // a log line.
    void loadEvents();
    void clearEvents() { m_events.clear(); }
    // Once a new game day at the level's date.
    void update();
    // Once a new game day at that date (the level's date in update()).
    void update(const SYSTEMTIME& now);
    // Tells the event and carries it out; an event without "Desc" does nothing.
    void showEvent(const SLBonusEvent& event);
    // No pending event has that name.
    bool isEventDone(const std::string& name) const;

    const std::vector<SLBonusEvent>& getEvents() const { return m_events; }

private:
    // "sl_bonus_event_is_done".
    bool scriptIsEventDone(std::string name) { return isEventDone(name); }
    bool conditionHolds(const SLBonusEvent& event) const;

    Attr::AttributeHandle m_gameParams;
    std::vector<SLBonusEvent> m_events;
    std::unique_ptr<ScriptMgr::ScriptFunctionSet> m_scriptFunctions;
};
