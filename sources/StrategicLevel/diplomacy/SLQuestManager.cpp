/*
 * Builds the campaign's quests from the entries of the game parameters' table "Quests", keeps them
 * in five lists, and runs them day by day, saving and restoring them with the game. Each game day
 * `dailyUpdate` checks the active quests and applies the results of any that ended. On a day no
 * quest ended, it activates a historic quest dated today, or else a random one from the pool, or
 * else the tutorial's next step. Activation sets the status and end date, runs the quest's
 * "OnActivation" code and shows a box whose buttons call the Lua function
 * `sl_complete_quick_quest`, which the constructor registers. `m_today`, set by `dailyUpdate` and
 * `updateHistoricQuests`, is the date `activateQuest` later uses to compute end dates. On load,
 * each quest is rebuilt from its table entry by the saved "Id", and only its changing state is
 * read back from the save.
 */
#include "StrategicLevel/diplomacy/SLQuestManager.h"

#include "StrategicLevel/actors/SLPlayer.h"
#include "StrategicLevel/actors/SLPlayersManager.h"
#include "StrategicLevel/actors/SLSquad.h"
#include "StrategicLevel/game/SLGame.h"
#include "StrategicLevel/map/GameDate.h"
#include "StrategicLevel/map/SLStandInCalls.h"
#include "StrategicLevel/map/ScriptValues.h"
#include "StrategicLevel/messages/SLMessageManager.h"
#include "app/CTorvane.h"
#include "app/media/MediaCenter.h"
#include "foundation/attr/AttributeTree.h"
#include "foundation/cvars/CVar.h"
#include "foundation/cvars/CVarCatalogue.h"
#include "foundation/log/Log.h"
#include "foundation/math/CRandom.h"
#include "foundation/profiler/Profiler.h"
#include "foundation/script/ScriptFunctions.h"
#include "foundation/script/ScriptManager.h"
#include "foundation/text/LuaQuote.h"
#include "foundation/text/StringUtils.h"
#include "gamegui/MsgBox.h"
#include "gamegui/texts/CStringTable.h"
#include "gamegui/texts/LongTextTable.h"

#include <algorithm>
#include <climits>
#include <tuple>

namespace {

// The index into this array is the list's index in the arrays of `save` and `load`, which both
// list historic, active, completed, tutorial and random in that order. Reordering one without the
// others would save or read lists under the wrong names.
const char* const kQuestListNames[]
    = { "Quests", "ActiveQuests", "CompletedQuests", "TutorialQuests", "RandomQuests" };

LuaPlus::LuaObject newQuestTable()
{
    ScriptMgr::ScriptManager* scripts = ScriptMgr::ScriptManager::getInstance();
    // Without a script manager the result is a nil object, so `scriptParams` can be nil;
    // `SLQuest::save` checks `isTable` before writing it.
    return scripts != nullptr ? scripts->newTable() : LuaPlus::LuaObject();
}

// Runs the chunk, then calls the function it defines; `whenUndefined`
// when it defines none.
bool runQuestCheck(const std::string& chunk, const char* function, bool whenUndefined)
{
    ScriptMgr::ScriptManager* scripts = ScriptMgr::ScriptManager::getInstance();
    if (scripts == nullptr) {
        return whenUndefined;
    }
    // The function is looked up by its global name after the chunk runs, so the check finds
    // whatever that global holds at that moment.
    scripts->doString(chunk);
    const LuaPlus::LuaObject check = scripts->getGlobal(function);
    if (check.isNil()) {
        return whenUndefined;
    }
    // A script error gives false whatever `whenUndefined` says; only a missing function falls back
    // to it.
    const LuaPlus::LuaCallResult result = check.call(1);
    if (!result.ok()) {
        logWarning("quests: \"%s\" failed: %s", function, result.error.c_str());
        return false;
    }
    // No returned value counts as false; otherwise the first result is read as a boolean.
    return !result.results.empty() && result.results.front().getBoolean();
}

} // namespace

// --- SLQuest -------------------------------------------------------------------

SLQuest::SLQuest(const Attr::AttributeHandle& entry)
    : scriptParams(newQuestTable())
    , m_entry(entry)
{
    // Year 0 marks "no date"; month and day 1 keep the value a well-formed date. `activateQuest`
    // fills this in only when it knows today.
    endDate.wYear = 0;
    endDate.wMonth = 1;
    endDate.wDay = 1;
    resetTime();
    // The conditions are substituted once, here, and cached. `checkConditions` runs this cached
    // text rather than reading the entry again.
    conditionsText = substitutedField("Conditions");
}

SLQuest::~SLQuest() = default;

std::string SLQuest::getField(const std::string& name) const
{
    // A missing child gives an empty string, which every caller treats as "field absent".
    const Attr::AttributeHandle& child = Attr::findChild(m_entry, name);
    std::string text;
    if (child) {
        child->getValueString(text);
    }
    return text;
}

std::string SLQuest::substitutedField(const std::string& name) const
{
    const std::string text = getField(name);
    const std::string params = getField("Params");
    // Substitution happens only when both the field and "Params" are non-empty; otherwise the raw
    // text is returned.
    return text.empty() || params.empty() ? text : substituteArgs(text, params);
}

bool SLQuest::isQuick() const
{
    const Attr::AttributeHandle& child = Attr::findChild(m_entry, "IsQuick");
    // Only a boolean-typed child counts: a string child holding "true" still makes the quest not
    // quick.
    return child && child->getType() == Attr::TYPE_BOOLEAN && child->getValue<Attr::TYPE_BOOLEAN>();
}

void SLQuest::resetTime()
{
    const Attr::AttributeHandle& child = Attr::findChild(m_entry, "Time");
    // A missing or non-integer "Time" falls back to 10 days, the same as the field's default.
    time = child && child->getType() == Attr::TYPE_INTEGER ? child->getValue<Attr::TYPE_INTEGER>() : 10;
}

void SLQuest::resetScriptParams()
{
    // Clears the parameters a pooled random quest kept from an earlier run before it is checked
    // again.
    scriptParams = newQuestTable();
}

bool SLQuest::checkConditions()
{
    // No conditions means met. A chunk that defines no check function counts as not met, the
    // opposite of `isAvailable`.
    return conditionsText.empty() || runQuestCheck(conditionsText, "sl_quests_check_condition", false);
}

bool SLQuest::isAvailable()
{
    const std::string text = substitutedField("AvailableCondition");
    return text.empty() || runQuestCheck(text, "sl_quests_check_condition", true);
}

bool SLQuest::dailyCheck()
{
    // Quick quests outside the tutorial are never evaluated here; they end only through their box,
    // via `completeQuickQuest`. Tutorial steps are evaluated even when quick.
    const bool evaluated = !isQuick() || isTutorial();
    const bool met = evaluated && checkConditions();
    // Only an active quest is promoted to fulfilled. Returning false tells `updateActiveQuests` to
    // end it today.
    if (met && status == QUEST_ACTIVE) {
        status = QUEST_FULFILLED;
        return false;
    }
    // Tutorial steps never run out of time. For other quests, a quest that starts a day with
    // `time` 1 drops to 0 and fails, so `time` 3 fails on the third day with unmet conditions.
    if (!isTutorial()) {
        --time;
        if (time <= 0) {
            status = QUEST_FAILED;
            return false;
        }
    }
    // True keeps the quest active. Conditions that hold while the status is no longer active
    // return false with the status left unchanged.
    return !met;
}

void SLQuest::save(const Attr::AttributeHandle& node) const
{
    SLSaveNodes::Writer chunk;
    // `time` and `status` are written as raw bytes in this order, and `load` reads them in the
    // same order. Changing either field's type or the order would misread existing saves.
    chunk.put(&time, sizeof(time));
    chunk.put(&status, sizeof(status));
    chunk.store(node, "SLQuest");
    // "Type" and "Id" let `loadList` rebuild the right class over the right table entry.
    SLSaveNodes::setString(node, "Type", getClassName());
    SLSaveNodes::setString(node, "Id", getId());
    storeDate(endDate, SLSaveNodes::freshChild(node, "EndDate", Attr::TYPE_STRING));
    // A nil parameter object, from a game without a script manager, is not saved.
    if (scriptParams.isTable()) {
        Attr::addChild(node, luaTableToAttributes(scriptParams, "ScriptParams"));
    }
}

bool SLQuest::load(const Attr::AttributeHandle& node)
{
    SLSaveNodes::Reader chunk;
    // Saves without the "SLQuest" chunk fall back to plain "Time" and "Status" children, with the
    // current values as defaults.
    if (chunk.load(Attr::findChild(node, "SLQuest"), "quests")) {
        chunk.get(&time, sizeof(time));
        chunk.get(&status, sizeof(status));
    } else {
        time = SLSaveNodes::getInteger(node, "Time", time);
        status = SLSaveNodes::getInteger(node, "Status", status);
    }
    restoreDate(endDate, Attr::findChild(node, "EndDate"));
    const Attr::AttributeHandle& params = Attr::findChild(node, "ScriptParams");
    // Parameters are restored only when a script manager exists; otherwise `scriptParams` stays as
    // constructed.
    if (params && ScriptMgr::ScriptManager::getInstance() != nullptr) {
        attributesToLuaTable(params, scriptParams);
    }
    // Always succeeds; a missing "EndDate" or missing parameters do not fail the load.
    return true;
}

SLHistoricQuest::SLHistoricQuest(const Attr::AttributeHandle& entry)
    : SLQuest(entry)
{
    // A quest with no "Date" keeps year 0. `updateHistoricQuests` then never finds it due, because
    // today's year must be non-zero to match, so only the cheat can start it.
    date.wYear = 0;
    date.wMonth = 1;
    date.wDay = 1;
    const std::string text = getField("Date");
    if (!text.empty()) {
        parseDateByPattern(text, date, "yyyy.mm.dd");
    }
}

// --- SLQuestManager --------------------------------------------------------------

SLQuestManager::SLQuestManager(
    const SLPlayer* owner, const std::string& tutorialName, const Attr::AttributeHandle& gameParams)
    : m_table(Attr::findChild(gameParams, "Quests"))
    , m_isEnabled(!cv_sl_quest_disable->boolValue())
    , m_globalParams(newQuestTable())
{
    // The period is the base plus 0 to 14 days; for example, a base of 30 gives a period between
    // 30 and 44 days.
    randomQuestPeriod = cv_sl_RandomQuestBasePeriod->intValue() + crtRand() % 15;
    const std::string nation = owner != nullptr ? owner->getNation() : std::string();
    for (auto it = Attr::childrenBegin(m_table); it != Attr::childrenEnd(m_table); ++it) {
        const std::string& id = it->first;
        const std::string type = Attr::getStringValue(Attr::findChild(it->second, "Type"), "");
        if (type == "Historic") {
            // Only ids whose text before the first '_' equals the owner's nation are kept: "A_3"
            // for nation "A". An id without '_' is compared whole. A null owner gets no historic
            // quests.
            if (!nation.empty() && id.substr(0, id.find('_')) == nation) {
                historicQuests.push_back(std::make_unique<SLHistoricQuest>(it->second));
            }
        } else if (type == "Random") {
            randomQuests.push_back(std::make_unique<SLRandomQuest>(it->second));
        } else if (type == "Tutorial") {
            // A step belongs to the tutorial when its id contains the tutorial's name anywhere.
            if (!tutorialName.empty() && id.find(tutorialName) != std::string::npos) {
                tutorialQuests.push_back(std::make_unique<SLTutorialQuest>(it->second));
                m_tutorialMode = true;
            }
        }
    }
    // Steps are ordered by their "Ancestor" text compared as strings, with equal texts keeping
    // table order. `updateTutorialQuests` scans them in this order.
    std::stable_sort(tutorialQuests.begin(), tutorialQuests.end(),
        [](const auto& a, const auto& b) { return a->getField("Ancestor") < b->getField("Ancestor"); });
    // Historic quests are ordered by date, earliest first. Undated ones (year 0) come before all
    // others.
    std::stable_sort(historicQuests.begin(), historicQuests.end(), [](const auto& a, const auto& b) {
        const auto& first = static_cast<const SLHistoricQuest&>(*a).date;
        const auto& second = static_cast<const SLHistoricQuest&>(*b).date;
        return std::tie(first.wYear, first.wMonth, first.wDay)
            < std::tie(second.wYear, second.wMonth, second.wDay);
    });
    if (!tutorialQuests.empty()) {
        if (CTorvane* application = CTorvane::getInstance()) {
            application->gameMode = GAME_MODE_TRAINING;
        }
    }
    // The Lua names used in the boxes' actions are registered only when a script manager exists.
    if (ScriptMgr::ScriptManager::getInstance() != nullptr) {
        m_scriptFunctions = std::make_unique<ScriptMgr::ScriptFunctionSet>();
        m_scriptFunctions->registerFunction(
            "sl_complete_quick_quest", this, &SLQuestManager::completeQuickQuest);
        m_scriptFunctions->registerFunction("sl_update_historic_quests", this,
            static_cast<bool (SLQuestManager::*)()>(&SLQuestManager::updateHistoricQuests));
    }
}

SLQuestManager::~SLQuestManager()
{
    clear();
}

void SLQuestManager::clear()
{
    historicQuests.clear();
    activeQuests.clear();
    completedQuests.clear();
    randomQuests.clear();
    tutorialQuests.clear();
}

// --- The daily quest logic -----------------------------------------------------

namespace {

// The level's date; year 0 without a level.
SYSTEMTIME questGameDate()
{
    const SLGame* level = SLGame::get();
    // An empty `SYSTEMTIME` has year 0, which disables date-based activation and end dates.
    return level != nullptr ? level->getDate() : SYSTEMTIME {};
}

bool questCheatFlags()
{
    return cv_g_GameCheatCodes->boolValue() || cv_g_GameHackHotkeys->boolValue();
}

// The cheat variable's quest, or empty outside cheat mode.
std::string questCheatText(const CVar* variable)
{
    // Cheat variables are honoured only while cheat codes or hack hotkeys are on.
    return questCheatFlags() ? variable->text : std::string();
}

void clearQuestCheat(CVar* variable)
{
    // Clearing the variable after use makes each cheat start one quest only.
    if (!variable->text.empty()) {
        variable->setString("", 0);
    }
}

void runQuestCode(const std::string& code)
{
    ScriptMgr::ScriptManager* scripts = ScriptMgr::ScriptManager::getInstance();
    // A non-zero result from `doString` is a failure; empty code is skipped without a warning.
    if (!code.empty() && scripts != nullptr && scripts->doString(code) != 0) {
        logWarning("quests: a quest's code failed to run");
    }
}

bool sameDay(const SYSTEMTIME& a, const SYSTEMTIME& b)
{
    return a.wYear == b.wYear && a.wMonth == b.wMonth && a.wDay == b.wDay;
}

WString questTitle(const SLQuest& quest)
{
    return g_longTextTable.getTitle(quest.getField("Desc"));
}

// The long text of the field's key with the quest's parameters put in.
WString questParamText(const SLQuest& quest, const std::string& field)
{
    const std::string key = quest.getField(field);
    if (key.empty()) {
        return WString();
    }
    WString text = g_longTextTable.getText(key);
    const std::string params = quest.getField("Params");
    if (!params.empty()) {
        // In wide text: a round trip through the narrow code page would
        // turn every letter it lacks (the "ö" of Königsberg) into "?".
        text = substituteArgs(text, params);
    }
    return text;
}

} // namespace

void SLQuestManager::dailyUpdate()
{
    dailyUpdate(questGameDate());
}

void SLQuestManager::dailyUpdate(const SYSTEMTIME& today)
{
    // The level's daily chain is checked step by step through this record.
    SLStandInCalls::record("SLQuestManager::dailyUpdate");
    // Stored before the early returns, so a later `completeQuickQuest` that activates a quest
    // still uses this date.
    m_today = today;
    PROFILE_SCOPE("SLQuestManager::dailyUpdate");
    const SLPlayersManager* players = SLPlayersManager::getInstance();
    // Quests pause while the game is disabled for quests or the local player is AI-controlled. A
    // missing players manager does not block them.
    if (!m_isEnabled || (players != nullptr && players->isMyPlayerAIEnabled())) {
        return;
    }
    // No quest begins on a day one ended.
    if (updateActiveQuests()) {
        return;
    }
    if (m_tutorialMode) {
        updateTutorialQuests();
    } else if (!updateHistoricQuests(today)) {
        generateRandomQuest();
    }
}

bool SLQuestManager::updateActiveQuests()
{
    bool ended = false;
    // The index advances only when the quest stays, because `retireQuest` erases the current
    // element.
    for (size_t i = 0; i < activeQuests.size();) {
        SLQuest* quest = activeQuests[i].get();
        if (quest->dailyCheck()) {
            ++i;
            continue;
        }
        ended = true;
        // The result is applied while the quest is still active, before it moves to another list.
        applyQuestResult(quest);
        retireQuest(quest);
    }
    return ended;
}

void SLQuestManager::retireQuest(SLQuest* quest)
{
    const auto found = std::find_if(
        activeQuests.begin(), activeQuests.end(), [&](const auto& held) { return held.get() == quest; });
    if (found == activeQuests.end()) {
        return;
    }
    // Random quests go back to the pool as inactive with a fresh time, so they can be drawn again.
    // All others move to completed, where `ancestorsHold` looks for them.
    std::unique_ptr<SLQuest> owned = std::move(*found);
    activeQuests.erase(found);
    if (owned->getClassName() == "SLRandomQuest") {
        owned->status = QUEST_INACTIVE;
        owned->resetTime();
        randomQuests.push_back(std::move(owned));
    } else {
        completedQuests.push_back(std::move(owned));
    }
}

bool SLQuestManager::ancestorsHold(const std::string& ancestor, bool tutorial) const
{
    // The text is read as space-separated (id, word) pairs. For example, "q1 fulfilment q2
    // failure" needs q1 completed without failing and q2 completed without being fulfilled. An
    // empty text always holds.
    const std::vector<std::string> tokens = split(ancestor, " ");
    // A tutorial's odd token count fails at once. Elsewhere, a trailing unpaired token is ignored
    // by the loop bound.
    if (tutorial && tokens.size() % 2 != 0) {
        return false;
    }
    for (size_t i = 0; i + 1 < tokens.size(); i += 2) {
        const SLQuest* named = findQuest(tokens[i], completedQuests);
        if (named == nullptr) {
            return false;
        }
        const std::string& word = tokens[i + 1];
        // In the tutorial, only a skipped quest required for "fulfilment" blocks; every other
        // status passes.
        if (tutorial) {
            if (named->status == QUEST_SKIPPED && word == "fulfilment") {
                return false;
            }
            continue;
        }
        // Outside the tutorial, a skipped ancestor always blocks. A word other than "fulfilment"
        // or "failure" only requires the ancestor to be completed.
        if (named->status == QUEST_SKIPPED || (named->status == QUEST_FULFILLED && word == "failure")
            || (named->status == QUEST_FAILED && word == "fulfilment")) {
            return false;
        }
    }
    return true;
}

bool SLQuestManager::updateHistoricQuests()
{
    return updateHistoricQuests(questGameDate());
}

bool SLQuestManager::updateHistoricQuests(const SYSTEMTIME& today)
{
    m_today = today;
    const std::string cheat = questCheatText(cv_sl_cheatGenerateHistoricQuest);
    for (size_t i = 0; i < historicQuests.size();) {
        auto* quest = static_cast<SLHistoricQuest*>(historicQuests[i].get());
        // The chain runs once on each game day: the quest's day is its date.
        const bool due
            = cheat.empty() ? today.wYear != 0 && sameDay(quest->date, today) : quest->getId() == cheat;
        if (!due || (cheat.empty() && !ancestorsHold(quest->getField("Ancestor"), false))) {
            ++i;
            continue;
        }
        if (!cheat.empty()) {
            if (SLGame* level = SLGame::get()) {
                // The level's date jumps to the quest's date, so its end date is counted from that
                // day.
                level->getDate() = quest->date;
            }
            m_today = quest->date;
        }
        // An unavailable quest is retired as skipped, without a box; later quests that name it as
        // an ancestor are then blocked. The index stays because the element was erased.
        if (!quest->isAvailable()) {
            quest->status = QUEST_SKIPPED;
            completedQuests.push_back(std::move(historicQuests[i]));
            historicQuests.erase(historicQuests.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        std::unique_ptr<SLQuest> owned = std::move(historicQuests[i]);
        historicQuests.erase(historicQuests.begin() + static_cast<std::ptrdiff_t>(i));
        // The cheat is cleared only when a quest actually starts, and at most one quest starts per
        // call.
        clearQuestCheat(cv_sl_cheatGenerateHistoricQuest);
        activateQuest(std::move(owned));
        return true;
    }
    return false;
}

bool SLQuestManager::generateRandomQuest()
{
    const std::string cheat = questCheatText(cv_sl_cheatGenerateRandomQuest);
    if (cheat.empty()) {
        const CVar* option = findCVar("OptionsGameplay_RandomTasks_Check");
        // The gameplay option can turn random quests off, but a cheat overrides it.
        if (option != nullptr && !option->boolValue()) {
            return false;
        }
    }
    // The counter grows on every call that gets this far. With a period of 35, the 35th such day
    // is the first one eligible.
    ++daysSinceRandomQuest;
    if (cheat.empty() && (daysSinceRandomQuest < randomQuestPeriod || randomQuests.empty())) {
        return false;
    }
    std::vector<SLQuest*> candidates;
    for (const auto& quest : randomQuests) {
        candidates.push_back(quest.get());
    }
    while (!candidates.empty()) {
        // Candidates are drawn uniformly. Unavailable ones, or under a cheat any id other than the
        // named one, are dropped until one fits or none remain.
        const size_t pick = static_cast<size_t>(crtRand()) % candidates.size();
        SLQuest* quest = candidates[pick];
        // Parameters are cleared before every availability check.
        quest->resetScriptParams();
        if (!quest->isAvailable() || (!cheat.empty() && quest->getId() != cheat)) {
            candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(pick));
            continue;
        }
        const auto found = std::find_if(
            randomQuests.begin(), randomQuests.end(), [&](const auto& held) { return held.get() == quest; });
        std::unique_ptr<SLQuest> owned = std::move(*found);
        randomQuests.erase(found);
        activateQuest(std::move(owned));
        daysSinceRandomQuest = 0;
        clearQuestCheat(cv_sl_cheatGenerateRandomQuest);
        // After a success the counter restarts and a new period is drawn. After a failure both
        // stay, so the next day tries again.
        randomQuestPeriod = cv_sl_RandomQuestBasePeriod->intValue() + crtRand() % 15;
        return true;
    }
    return false;
}

bool SLQuestManager::updateTutorialQuests()
{
    // Tutorial steps run one at a time.
    if (!activeQuests.empty()) {
        return false;
    }
    for (size_t i = 0; i < tutorialQuests.size(); ++i) {
        const std::string ancestor = tutorialQuests[i]->getField("Ancestor");
        // Ancestors are checked only when the text mentions "fulfilment"; otherwise the step is
        // always eligible, and the first eligible step in sorted order starts.
        if (ancestor.find("fulfilment") != std::string::npos && !ancestorsHold(ancestor, true)) {
            continue;
        }
        std::unique_ptr<SLQuest> owned = std::move(tutorialQuests[i]);
        tutorialQuests.erase(tutorialQuests.begin() + static_cast<std::ptrdiff_t>(i));
        activateQuest(std::move(owned));
        if (SLGame* level = SLGame::get()) {
            level->screens().updateMainBar();
        }
        return true;
    }
    // The tutorial is over.
    MsgBox::show(0, g_longTextTable.getText("IDS_QUEST_DESC_Tutorial1_18"), "MsgBox/OK|show_main_menu()");
    return false;
}

void SLQuestManager::activateQuest(std::unique_ptr<SLQuest> quest)
{
    // The raw pointer is taken before ownership moves into the list.
    SLQuest* active = quest.get();
    activeQuests.push_back(std::move(quest));
    active->status = QUEST_ACTIVE;
    // The end date is today plus `time` days; for example, the 1st of a month with `time` 10 gives
    // the 11th. Without a known date, the end date keeps its previous value.
    if (m_today.wYear != 0) {
        active->endDate = m_today;
        addDaysToDate(active->endDate, active->time);
    }
    // The activation code runs after the status is set, so a script that queries the quest sees it
    // as active.
    runQuestCode(active->substitutedField("OnActivation"));
    showQuestBox(active);
}

void SLQuestManager::showQuestBox(SLQuest* quest)
{
    const bool historic = quest->getClassName() == "SLHistoricQuest";
    const bool random = quest->getClassName() == "SLRandomQuest";
    const WString caption = historic ? CStringTable::instance().getText("IDS_HistoricalQuest")
        : random                     ? CStringTable::instance().getText("IDS_RandomQuest")
                                     : WString();
    // Each answer calls back with the quest's id as a quoted Lua string.
    const std::string call = "sl_complete_quick_quest(" + luaQuote(quest->getId());
    const std::string accept = call + ", true)";
    const std::string refuse = call + ", false)";
    int32_t kind = 0;
    std::string actions;
    std::string labels;
    std::string enabledWhileMet;
    // Outside the tutorial, a quest that is not quick gets kind 0 with no actions, a plain notice.
    if (m_tutorialMode) {
        if (quest->isQuick()) {
            actions = "OK|" + accept;
            labels = "IDS_OK";
        } else {
            kind = 1;
            actions = "Yes|" + accept + "|No|" + refuse;
            labels = "IDS_SKIP,IDS_OK";
        }
    } else if (quest->isQuick()) {
        // A quick quest with no days left gets two buttons; otherwise a three-label box is shown.
        if (quest->time < 1) {
            kind = 1;
            actions = "Yes|" + accept + "|No|" + refuse;
            labels = "IDS_Fulfil,IDS_Deny";
            enabledWhileMet = "Yes";
        } else {
            kind = 2;
            actions = "Button1|" + accept + "|Button2|" + refuse;
            labels = "IDS_Fulfil,IDS_Deny,IDS_Postpone";
            enabledWhileMet = "Button1";
        }
    }
    MsgBoxHT& boxes = MsgBoxHT::instance();
    boxes.show(questParamText(*quest, "Desc"), WString(), 1, kind, caption, actions, labels);
    if (!enabledWhileMet.empty()) {
        // The accept button's state reflects the conditions at the moment the box opens.
        boxes.setChildEnabled(enabledWhileMet, quest->checkConditions());
    }
}

void SLQuestManager::completeQuickQuest(std::string id, bool accept)
{
    // An id not among the active quests, such as a box answered after the quest ended, is ignored.
    SLQuest* quest = findQuest(id, activeQuests);
    if (quest == nullptr) {
        return;
    }
    if (accept) {
        runQuestCode(quest->substitutedField("Fulfilment"));
        // Accepting the last tutorial step runs its fulfilment code and stops; the step stays
        // active.
        if (m_tutorialMode && tutorialQuests.empty()) {
            return;
        }
    }
    if (!m_tutorialMode) {
        quest->status = accept ? QUEST_FULFILLED : QUEST_FAILED;
    } else if (!accept) {
        return;
    } else {
        // An accepted step counts as fulfilled only when its "Conditions" is exactly this
        // always-false function; any other text marks it skipped.
        quest->status
            = quest->getField("Conditions") == "sl_quests_check_condition = function() return false end"
            ? QUEST_FULFILLED
            : QUEST_SKIPPED;
    }
    applyQuestResult(quest);
    // The class is read before the quest changes lists.
    const bool tutorial = quest->getClassName() == "SLTutorialQuest";
    retireQuest(quest);
    if (tutorial) {
        // The next tutorial step starts at once rather than on the next game day.
        dailyUpdate();
    }
}

void SLQuestManager::applyQuestResult(SLQuest* quest)
{
    // Skipping counts as failing only in the tutorial.
    const bool failed = quest->status == QUEST_FAILED || (m_tutorialMode && quest->status == QUEST_SKIPPED);
    const std::string kind = failed ? "Penalty" : "Bonus";
    std::string code = quest->getField(kind);
    const WString note = questParamText(*quest, kind + "Desc");
    const bool both = !code.empty() && !note.empty();
    // The key ends in "1" when both the code and the note exist, and in "2" otherwise.
    const std::string key
        = std::string(failed ? "IDS_MSG_OnQuestFailed_" : "IDS_MSG_OnQuestFulfil_") + (both ? "1" : "2");
    // Substitution is applied only to code that exists in the entry.
    if (!code.empty()) {
        code = quest->substitutedField(kind);
    }
    const WString title = questTitle(*quest);
    WString text = CStringTable::formatSpecString(key, u"\"" + title + u"\"", WString(), WString());
    if (both) {
        text += u"\n" + note;
    }
    if (!m_tutorialMode) {
        // The box's OK runs the reward or penalty code, then `sl_update_historic_quests`, so a
        // historic quest due today may start once the result is acknowledged.
        MsgBox::show(0, text, "MsgBox/OK|" + code + " sl_update_historic_quests()");
    } else {
        // In the tutorial no box is shown: the fulfilment code and the result code run
        // immediately.
        runQuestCode(quest->substitutedField("Fulfilment"));
        runQuestCode(code);
    }
    // The message may not be created, hence the null check.
    if (SLMessage* message
        = postGameMessage(7, failed ? "IDS_MSG_OnQuestFailure" : "IDS_MSG_OnQuestFulfilment")) {
        message->addArgument("quest", title, std::string());
    }
    if (MediaCenter* media = MediaCenter::getInstance()) {
        media->playResultSound(quest->getId(), !failed);
    }
}

void SLQuestManager::onBuildingConstructed(const std::string&, SLCity*)
{
    SLStandInCalls::record("SLQuestManager::onBuildingConstructed");
}

void SLQuestManager::onSquadConstructed(const std::string&, const std::string&)
{
    SLStandInCalls::record("SLQuestManager::onSquadConstructed");
}

SLQuest* SLQuestManager::findQuest(const std::string& id, const SLQuestList& list) const
{
    // The first quest with a matching id is returned.
    const auto found
        = std::find_if(list.begin(), list.end(), [&](const auto& quest) { return quest->getId() == id; });
    return found != list.end() ? found->get() : nullptr;
}

SLQuest* SLQuestManager::findQuestInLists(const std::string& id) const
{
    // Lists are searched in this order, so an id found in several lists resolves to the earliest
    // one.
    for (const SLQuestList* list : { &activeQuests, &historicQuests, &completedQuests, &randomQuests }) {
        if (SLQuest* quest = findQuest(id, *list)) {
            return quest;
        }
    }
    return nullptr;
}

void SLQuestManager::save(const Attr::AttributeHandle& module) const
{
    const Attr::AttributeHandle node = Attr::createChild(module, Attr::TYPE_OBJECT, "SLQuestManager");
    Attr::createChild(node, Attr::TYPE_BOOLEAN, "IsEnabled")->setValueString(m_isEnabled ? "true" : "false");
    Attr::createChild(node, Attr::TYPE_BOOLEAN, "TutorialMode")
        ->setValueString(m_tutorialMode ? "true" : "false");
    const SLQuestList* lists[]
        = { &historicQuests, &activeQuests, &completedQuests, &tutorialQuests, &randomQuests };
    // Empty lists write no node, and `loadList` treats a missing node as an empty list.
    for (size_t i = 0; i < std::size(lists); ++i) {
        if (lists[i]->empty()) {
            continue;
        }
        const Attr::AttributeHandle listNode = Attr::createChild(node, Attr::TYPE_OBJECT, kQuestListNames[i]);
        for (size_t index = 0; index < lists[i]->size(); ++index) {
            (*lists[i])[index]->save(Attr::createChild(listNode, Attr::TYPE_OBJECT, std::to_string(index)));
        }
    }
}

bool SLQuestManager::load(const Attr::AttributeHandle& module)
{
    // Clearing first means a failed load leaves the game with no quests rather than with stale
    // ones.
    clear();
    const Attr::AttributeHandle& node = Attr::findChild(module, "SLQuestManager");
    if (!node) {
        return false;
    }
    m_isEnabled = SLSaveNodes::getBoolean(node, "IsEnabled");
    m_tutorialMode = SLSaveNodes::getBoolean(node, "TutorialMode");
    SLQuestList* lists[]
        = { &historicQuests, &activeQuests, &completedQuests, &tutorialQuests, &randomQuests };
    for (size_t i = 0; i < std::size(lists); ++i) {
        loadList(Attr::findChild(node, kQuestListNames[i]), *lists[i]);
    }
    return true;
}

std::unique_ptr<SLQuest> SLQuestManager::makeQuest(const std::string& className, const std::string& id) const
{
    // An id that is no longer in the table is dropped with a warning.
    const Attr::AttributeHandle& entry = Attr::findChild(m_table, id);
    if (!entry) {
        logWarning("quests: the saved quest \"%s\" is not in the quest table; it is dropped", id.c_str());
        return nullptr;
    }
    if (className == "SLHistoricQuest") {
        return std::make_unique<SLHistoricQuest>(entry);
    }
    if (className == "SLRandomQuest") {
        return std::make_unique<SLRandomQuest>(entry);
    }
    // Any other class name becomes a tutorial quest; `loadList` checks the type before calling.
    return std::make_unique<SLTutorialQuest>(entry);
}

bool SLQuestManager::loadList(const Attr::AttributeHandle& node, SLQuestList& list) const
{
    if (!node) {
        return true;
    }
    if (!m_table) {
        logWarning("quests: the game parameters hold no quest table; the saved quests are dropped");
        return false;
    }
    // The count is clamped so it fits the signed index type.
    const auto count = static_cast<int32_t>(std::min<size_t>(Attr::childCount(node), INT32_MAX));
    std::vector<std::unique_ptr<SLQuest>> places(static_cast<size_t>(count));
    bool good = true;
    for (const int32_t index : SLSaveNodes::indexedChildren(node, "", count)) {
        const Attr::AttributeHandle& child = Attr::findChild(node, std::to_string(index));
        const std::string type = SLSaveNodes::getString(child, "Type");
        // An unknown type stops reading the list, but the quests already read are kept by the loop
        // below.
        if (type != "SLHistoricQuest" && type != "SLRandomQuest" && type != "SLTutorialQuest") {
            logWarning("quests: a saved quest of the unknown type \"%s\"; the rest of \"%s\" is dropped",
                type.c_str(), node->name.c_str());
            good = false;
            break;
        }
        std::unique_ptr<SLQuest> quest = makeQuest(type, SLSaveNodes::getString(child, "Id"));
        if (quest) {
            // The result of `load` is not checked; a loaded quest is placed by its saved index.
            quest->load(child);
            places[static_cast<size_t>(index)] = std::move(quest);
        }
    }
    // Quests the table no longer knows leave no holes.
    for (auto& quest : places) {
        if (quest) {
            list.push_back(std::move(quest));
        }
    }
    return good;
}
