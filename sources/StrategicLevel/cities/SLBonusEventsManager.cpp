/*
 * Loads the bonus events of the human player's nation from the game parameters and keeps them
 * sorted by begin date. Each update shows and carries out at most one due event whose Lua
 * condition holds. A condition runs by compiling it into a global function, which is then called.
 * Pending names are stored joined by '|'. Restore reloads the table and keeps only the names the
 * save lists. The script function sl_bonus_event_is_done reports whether a name is no longer
 * pending.
 */
#include "StrategicLevel/cities/SLBonusEventsManager.h"

#include "StrategicLevel/actors/SLPlayer.h"
#include "StrategicLevel/actors/SLPlayersManager.h"
#include "StrategicLevel/dialogs/SLStrategicWindows.h"
#include "StrategicLevel/diplomacy/SLQuestManager.h"
#include "StrategicLevel/game/SLGame.h"
#include "StrategicLevel/map/GameDate.h"
#include "StrategicLevel/map/SLStandInCalls.h"
#include "foundation/attr/AttributeTree.h"
#include "foundation/log/Log.h"
#include "foundation/profiler/Profiler.h"
#include "foundation/script/ScriptFunctions.h"
#include "foundation/script/ScriptManager.h"
#include "foundation/text/StringUtils.h"
#include "gamegui/texts/CStringTable.h"
#include "gamegui/texts/LongTextTable.h"

#include <algorithm>
#include <cstring>

namespace {

// Compares through FILETIME: negative when a is earlier, 0 when equal, positive when later.
int compareBonusDates(const SYSTEMTIME& a, const SYSTEMTIME& b)
{
    FILETIME first {};
    FILETIME second {};
    SystemTimeToFileTime(&a, &first);
    SystemTimeToFileTime(&b, &second);
    return CompareFileTime(&first, &second);
}

std::string bonusText(const Attr::AttributeHandle& node, const char* name)
{
    // A missing child reads as an empty text.
    return Attr::getStringValue(Attr::findChild(node, name), "");
}

// The event's texts with "Params" put in.
std::string withParams(const std::string& text, const Attr::AttributeHandle& node)
{
    const std::string params = bonusText(node, "Params");
    // Params are substituted only when both texts are non-empty, so an empty text stays empty.
    return text.empty() || params.empty() ? text : substituteArgs(text, params);
}

WString withParamsW(const WString& text, const Attr::AttributeHandle& node)
{
    const std::string params = bonusText(node, "Params");
    // The same rule as withParams, for the wide text from the long text table.
    return text.empty() || params.empty() ? text : substituteArgs(text, params);
}

// A date of the pattern; false for a text shorter than it.
bool readBonusDate(const std::string& text, SYSTEMTIME& date)
{
    // Only the length is checked: the pattern has ten characters, so a nine-character text is
    // refused, and a longer one goes to the parser as it is.
    if (text.size() < std::strlen(SLBonusEventsManager::kDatePattern)) {
        return false;
    }
    // Zeroed first so that the fields the pattern does not set, such as the hours, stay 0.
    date = {};
    parseDateByPattern(text, date, SLBonusEventsManager::kDatePattern);
    return true;
}

std::string myNation()
{
    const SLPlayersManager* players = SLPlayersManager::getInstance();
    const SLPlayer* me = players != nullptr ? players->getMyPlayer() : nullptr;
    // Empty when there is no players manager or no own player.
    return me != nullptr ? me->getNation() : std::string();
}

} // namespace

SLBonusEventsManager::SLBonusEventsManager(const Attr::AttributeHandle& gameParams)
    : m_gameParams(gameParams ? gameParams : SLPlayersManager::gameParams())
{
    loadEvents();
    // Registration happens only if a script manager exists at construction. Otherwise
    // m_scriptFunctions stays null and the script function is never available.
    if (ScriptMgr::ScriptManager::getInstance() != nullptr) {
        m_scriptFunctions = std::make_unique<ScriptMgr::ScriptFunctionSet>();
        m_scriptFunctions->registerFunction(
            "sl_bonus_event_is_done", this, &SLBonusEventsManager::scriptIsEventDone);
    }
}

SLBonusEventsManager::~SLBonusEventsManager()
{
    clearEvents();
}

void SLBonusEventsManager::loadEvents()
{
    const Attr::AttributeHandle& table = Attr::findChild(m_gameParams, kNodeName);
    if (!table) {
        return;
    }
    const std::string nation = myNation();
    for (auto it = Attr::childrenBegin(table); it != Attr::childrenEnd(table); ++it) {
        const Attr::AttributeHandle& node = it->second;
        const std::vector<std::string> parts = split(node->name, "_");
        // Both checks are needed: the name must split into two parts and contain exactly one '_'.
        // For example, "A_B_C" is skipped with a warning.
        if (parts.size() != 2 || std::count(node->name.begin(), node->name.end(), '_') != 1) {
            logWarning("bonus events: \"%s\" is no \"Nation_Event\" name; skipped", node->name.c_str());
            continue;
        }
        // Rows of other nations are dropped without a log line.
        if (parts[0] != nation) {
            continue;
        }
        SLBonusEvent event;
        event.node = node;
        if (!readBonusDate(bonusText(node, "BeginDate"), event.begin)
            || !readBonusDate(bonusText(node, "EndDate"), event.end)) {
            logWarning("bonus events: \"%s\" has a missing or short date (\"%s\" wanted); skipped",
                node->name.c_str(), kDatePattern);
            continue;
        }
        // Params go into the condition once, at load time.
        event.condition = withParams(bonusText(node, "Condition"), node);
        m_events.push_back(std::move(event));
    }
    // Sorting lets update stop at the first event that has not begun. stable_sort keeps the
    // table's order for equal begin dates.
    std::stable_sort(m_events.begin(), m_events.end(),
        [](const SLBonusEvent& a, const SLBonusEvent& b) { return compareBonusDates(a.begin, b.begin) < 0; });
}

void SLBonusEventsManager::update()
{
    SLStandInCalls::record("SLBonusEventsManager::update");
    const SLGame* level = SLGame::get();
    // Without a level, a zero-initialized SYSTEMTIME is passed.
    update(level != nullptr ? level->getDate() : SYSTEMTIME {});
}

bool SLBonusEventsManager::conditionHolds(const SLBonusEvent& event) const
{
    // An empty condition holds, and so does any condition while no script manager exists.
    if (event.condition.empty()) {
        return true;
    }
    ScriptMgr::ScriptManager* scripts = ScriptMgr::ScriptManager::getInstance();
    if (scripts == nullptr) {
        return true;
    }
    // The last event's function must not answer for a condition that does
    // not compile.
    scripts->setGlobal(kConditionGlobal, scripts->newNil());
    std::string error;
    // The condition becomes the body of a function without arguments, so it must itself return a
    // value. A body without return yields no result and does not hold.
    const std::string chunk = std::string(kConditionGlobal) + " = function() " + event.condition + " end";
    // A chunk name starting with "=" is used verbatim in Lua's error messages, so they show the
    // row name.
    if (scripts->doBuffer(chunk, "=" + event.node->name, &error) != 0) {
        logWarning("bonus events: the condition of \"%s\" failed: %s; it does not hold",
            event.node->name.c_str(), error.c_str());
        return false;
    }
    const LuaPlus::LuaObject check = scripts->getGlobal(kConditionGlobal);
    // If the chunk ran but left the global something other than a function, the condition counts
    // as holding.
    if (!check.isFunction()) {
        return true;
    }
    const LuaPlus::LuaCallResult result = check.call(1);
    if (!result.ok()) {
        logWarning("bonus events: the condition of \"%s\" failed: %s; it does not hold",
            event.node->name.c_str(), result.error.c_str());
        return false;
    }
    // Only the first returned value counts. Nil, false or no value at all means it does not hold.
    return !result.results.empty() && result.results[0].getBoolean();
}

void SLBonusEventsManager::update(const SYSTEMTIME& now)
{
    PROFILE_SCOPE("SLBonusEventsManager::update");
    const SLQuestManager* quests = SLQuestManager::getInstance();
    // During a tutorial nothing runs, and events do not expire either.
    if (m_events.empty() || (quests != nullptr && quests->isTutorial())) {
        return;
    }
    // With the option off, no condition runs and no event is shown, but past events are still
    // erased.
    const bool checked = isOptionEnabled("OptionsGameplay_HistoricalEvents_Check");
    for (auto it = m_events.begin(); it != m_events.end();) {
        // Every later event begins no earlier, so the scan can stop here.
        if (compareBonusDates(now, it->begin) < 0) {
            return;
        }
        // Erased only when now is after the end, so an event is still eligible on its end date. An
        // event erased here was never shown.
        if (compareBonusDates(now, it->end) > 0) {
            it = m_events.erase(it);
            continue;
        }
        // An event whose condition fails stays pending and is checked again on the next update.
        if (!checked || !conditionHolds(*it)) {
            ++it;
            continue;
        }
        // Copied before erase invalidates the iterator. The event leaves the list before it is
        // shown, and return limits each update to one event.
        const SLBonusEvent event = *it;
        m_events.erase(it);
        showEvent(event);
        return;
    }
}

void SLBonusEventsManager::showEvent(const SLBonusEvent& event)
{
    const std::string desc = bonusText(event.node, "Desc");
    // Without "Desc" neither the message nor the bonus script runs, although update has already
    // removed the event.
    if (desc.empty()) {
        return;
    }
    const WString text = withParamsW(g_longTextTable.getText(desc), event.node);
    SLMsgBox::showMessage(CStringTable::instance().getText("IDS_BonusEvent"), g_longTextTable.getTitle(desc),
        text, platform::utf8ToWide(bonusText(event.node, "DescAttrs")), "sl_msg_box_small_background_bonus");
    const std::string bonus = withParams(bonusText(event.node, "Bonus"), event.node);
    ScriptMgr::ScriptManager* scripts = ScriptMgr::ScriptManager::getInstance();
    if (scripts != nullptr && !bonus.empty()) {
        std::string error;
        // A failing bonus is only logged, and the event stays removed.
        if (scripts->doBuffer(bonus, "=" + event.node->name, &error) != 0) {
            logWarning(
                "bonus events: the bonus of \"%s\" failed: %s", event.node->name.c_str(), error.c_str());
        }
    }
}

bool SLBonusEventsManager::isEventDone(const std::string& name) const
{
    // Also true for names that were never loaded, such as another nation's events.
    return std::none_of(m_events.begin(), m_events.end(),
        [&name](const SLBonusEvent& event) { return event.node->name == name; });
}

void SLBonusEventsManager::store(const Attr::AttributeHandle& module)
{
    const Attr::AttributeHandle node = Attr::createChild(module, Attr::TYPE_OBJECT, "SLBonusEventsManager");
    std::string names;
    // Each name is followed by '|'; two pending events give "A_X|B_Y|".
    for (const SLBonusEvent& event : m_events) {
        names += event.node->name;
        names += '|';
    }
    Attr::createChild(node, Attr::TYPE_STRING, "Events")->setValueString(names);
}

bool SLBonusEventsManager::restore(const Attr::AttributeHandle& module)
{
    // The events are rebuilt from the parameters for the current nation before the save is
    // applied.
    clearEvents();
    loadEvents();
    const Attr::AttributeHandle& node = Attr::findChild(module, "SLBonusEventsManager");
    if (!node) {
        return false;
    }
    const std::string names = Attr::getStringValue(Attr::findChild(node, "Events"), "");
    if (names.empty()) {
        return true;
    }
    const std::vector<std::string> kept = split(names, "|");
    for (const std::string& name : kept) {
        // Here a true result means the saved name matched no loaded event.
        if (isEventDone(name)) {
            logWarning(
                "bonus events: the save names \"%s\", which is no pending event of the nation; skipped",
                name.c_str());
        }
    }
    // Removes the loaded events the save does not list, so events shown or expired before saving
    // do not come back.
    std::erase_if(m_events, [&kept](const SLBonusEvent& event) {
        return std::find(kept.begin(), kept.end(), event.node->name) == kept.end();
    });
    return true;
}
