/*
 * Keeps a queue of dated historic events taken from a table of the game parameters and shows the
 * front one as a message on its day. Scripts fill the queue through "sl_set_events" and switch the
 * date check through "sl_set_events_check_date_enabled"; setEvents appends each dated row and
 * sorts by date, and dailyUpdate looks only at the front. store and restore keep the table name
 * and the waiting events' names, which restore looks up again in that table.
 */
#include "StrategicLevel/cities/SLEventManager.h"

#include "StrategicLevel/dialogs/SLStrategicWindows.h"
#include "StrategicLevel/diplomacy/SLQuestManager.h"
#include "StrategicLevel/game/SLGame.h"
#include "StrategicLevel/map/GameDate.h"
#include "StrategicLevel/map/SLStandInCalls.h"
#include "foundation/attr/AttributeTree.h"
#include "foundation/log/Log.h"
#include "foundation/script/ScriptFunctions.h"
#include "foundation/script/ScriptManager.h"
#include "foundation/text/StringUtils.h"
#include "gamegui/texts/CStringTable.h"
#include "gamegui/texts/LongTextTable.h"

#include <algorithm>

namespace {

// -1, 0 or 1 as a is before, on or after b; a date the calendar lacks
// counts as the earliest.
int compareEventDates(const SYSTEMTIME& a, const SYSTEMTIME& b)
{
    FILETIME first {};
    FILETIME second {};
    SystemTimeToFileTime(&a, &first);
    SystemTimeToFileTime(&b, &second);
    return CompareFileTime(&first, &second);
}

} // namespace

SLEventManager::SLEventManager(const Attr::AttributeHandle& gameParams)
    : m_gameParams(gameParams)
{
    // Without a script manager at construction nothing is registered, so scripts cannot fill the
    // queue.
    if (ScriptMgr::ScriptManager::getInstance() != nullptr) {
        m_scriptFunctions = std::make_unique<ScriptMgr::ScriptFunctionSet>();
        m_scriptFunctions->registerFunction("sl_set_events", this, &SLEventManager::setEvents);
        m_scriptFunctions->registerFunction(
            "sl_set_events_check_date_enabled", this, &SLEventManager::setCheckDateEnabled);
    }
}

SLEventManager::~SLEventManager() = default;

bool SLEventManager::setEvents(std::string tableName)
{
    // An unknown table returns false with the queue and table name unchanged.
    const Attr::AttributeHandle& table = Attr::findChild(m_gameParams, tableName);
    if (!table) {
        return false;
    }
    // The queue is not cleared: a second table's events join the first's and are sorted together,
    // while descriptions are then looked up only under the new table name.
    m_tableName = tableName;
    for (auto it = Attr::childrenBegin(table); it != Attr::childrenEnd(table); ++it) {
        if (!addEvent(it->second)) {
            logWarning("historic events: \"%s\" of \"%s\" has no \"Date\"; skipped", it->first.c_str(),
                m_tableName.c_str());
        }
    }
    // stable_sort keeps the table's order among events of the same date.
    std::stable_sort(
        m_events.begin(), m_events.end(), [](const SLHistoricEvent& a, const SLHistoricEvent& b) {
            return compareEventDates(a.date, b.date) < 0;
        });
    return true;
}

bool SLEventManager::addEvent(const Attr::AttributeHandle& node)
{
    if (!node) {
        return false;
    }
    const std::string text = Attr::getStringValue(Attr::findChild(node, "Date"), "");
    if (text.empty()) {
        return false;
    }
    m_events.push_back({ node->name, stringToDate("%d.%d.%d", text) });
    return true;
}

std::string SLEventManager::getDescKey(const SLHistoricEvent& event) const
{
    // A missing description path gives "".
    return Attr::getStringValue(Attr::findPath(m_gameParams, m_tableName + "." + event.name + ".Desc"), "");
}

void SLEventManager::dailyUpdate(const SYSTEMTIME& date)
{
    // The date is recorded even when no event is looked at.
    m_lastDate = date;
    SLStandInCalls::record("SLEventManager::dailyUpdate");
    const SLQuestManager* quests = SLQuestManager::getInstance();
    if (m_events.empty() || (quests != nullptr && quests->isTutorial())) {
        return;
    }
    const SLHistoricEvent& first = m_events.front();
    // Only the front event is checked per call: a front date already passed is dropped unseen, one
    // per call; a later date waits; an equal date is shown. With the check off the front event is
    // shown on the next call whatever its date.
    if (m_checkDate) {
        const int order = compareEventDates(date, first.date);
        if (order > 0) {
            m_events.erase(m_events.begin());
            return;
        }
        if (order < 0) {
            return;
        }
    }
    const std::string desc = getDescKey(first);
    // An event without a description stays at the front; with the date check on it is dropped on a
    // later day as passed.
    if (desc.empty()) {
        return;
    }
    // With historical messages switched off the event is still used up.
    if (isOptionEnabled("OptionsGameplay_HistoricalMessages_Check")) {
        SLMsgBox::showMessage(CStringTable::instance().getText("IDS_HistoricalEvent"),
            g_longTextTable.getTitle(desc), g_longTextTable.getText(desc), WString(),
            "sl_msg_box_small_background_history");
    }
    m_events.erase(m_events.begin());
}

void SLEventManager::bindAttributes(const Attr::AttributeHandle& node, bool loading)
{
    Attr::bindMember(node, "IsEnabled", m_isEnabled, loading);
    Attr::bindMember(node, "TableName", m_tableName, loading);
    // The save keeps the values, not a tie to the manager.
    Attr::findChild(node, "IsEnabled")->detach();
    Attr::findChild(node, "TableName")->detach();
}

void SLEventManager::store(const Attr::AttributeHandle& module)
{
    const Attr::AttributeHandle node = Attr::createChild(module, Attr::TYPE_OBJECT, "SLEventManager");
    bindAttributes(node, false);
    if (m_events.empty()) {
        return;
    }
    std::string names;
    // Names go in queue order with a space after each, so the saved order is already sorted.
    for (const SLHistoricEvent& event : m_events) {
        names += event.name;
        names += ' ';
    }
    Attr::createChild(node, Attr::TYPE_STRING, "Events")->setValueString(names);
}

bool SLEventManager::restore(const Attr::AttributeHandle& module)
{
    // Cleared first, so a save without the node leaves an empty queue and returns false.
    clearEvents();
    const Attr::AttributeHandle& node = Attr::findChild(module, "SLEventManager");
    if (!node) {
        return false;
    }
    bindAttributes(node, true);
    const std::string names = Attr::getStringValue(Attr::findChild(node, "Events"), "");
    if (names.empty()) {
        return true;
    }
    const Attr::AttributeHandle& table = Attr::findChild(m_gameParams, m_tableName);
    if (!table) {
        logWarning("historic events: the saved table \"%s\" is not in the game parameters; no event waits",
            m_tableName.c_str());
        return true;
    }
    // Each saved name takes its date again from the table row, not from the save.
    for (const std::string& name : split(names, " ")) {
        if (!addEvent(Attr::findChild(table, name))) {
            logWarning("historic events: the saved event \"%s\" is no dated event of \"%s\"; skipped",
                name.c_str(), m_tableName.c_str());
        }
    }
    return true;
}
