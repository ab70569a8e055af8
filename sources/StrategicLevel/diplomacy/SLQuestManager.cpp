#include "StrategicLevel/diplomacy/SLQuestManager.h"

#include "StrategicLevel/actors/SLPlayer.h"
#include "StrategicLevel/actors/SLSquad.h"
#include "StrategicLevel/core/GameDate.h"
#include "StrategicLevel/core/SLStandInCalls.h"
#include "StrategicLevel/core/ScriptValues.h"
#include "app/CTorvane.h"
#include "foundation/attr/AttributeTree.h"
#include "foundation/cvars/CVarCatalogue.h"
#include "foundation/log/Log.h"
#include "foundation/math/CRandom.h"
#include "foundation/script/ScriptManager.h"
#include "foundation/text/StringUtils.h"

#include <algorithm>
#include <climits>
#include <tuple>

namespace {

const char* const kQuestListNames[]
    = { "Quests", "ActiveQuests", "CompletedQuests", "TutorialQuests", "RandomQuests" };

LuaPlus::LuaObject newQuestTable()
{
    ScriptMgr::ScriptManager* scripts = ScriptMgr::ScriptManager::getInstance();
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
    scripts->doString(chunk);
    const LuaPlus::LuaObject check = scripts->getGlobal(function);
    if (check.isNil()) {
        return whenUndefined;
    }
    const LuaPlus::LuaCallResult result = check.call(1);
    if (!result.ok()) {
        logWarning("quests: \"%s\" failed: %s", function, result.error.c_str());
        return false;
    }
    return !result.results.empty() && result.results.front().getBoolean();
}

} // namespace

// --- SLQuest -------------------------------------------------------------------

SLQuest::SLQuest(const Attr::AttributeHandle& entry)
    : scriptParams(newQuestTable())
    , m_entry(entry)
{
    endDate.wYear = 0;
    endDate.wMonth = 1;
    endDate.wDay = 1;
    resetTime();
    conditionsText = substitutedField("Conditions");
}

SLQuest::~SLQuest() = default;

std::string SLQuest::getField(const std::string& name) const
{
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
    return text.empty() || params.empty() ? text : substituteArgs(text, params);
}

bool SLQuest::isQuick() const
{
    const Attr::AttributeHandle& child = Attr::findChild(m_entry, "IsQuick");
    return child && child->getType() == Attr::TYPE_BOOLEAN && child->getValue<Attr::TYPE_BOOLEAN>();
}

void SLQuest::resetTime()
{
    const Attr::AttributeHandle& child = Attr::findChild(m_entry, "Time");
    time = child && child->getType() == Attr::TYPE_INTEGER ? child->getValue<Attr::TYPE_INTEGER>() : 10;
}

void SLQuest::resetScriptParams()
{
    scriptParams = newQuestTable();
}

bool SLQuest::checkConditions()
{
    return conditionsText.empty() || runQuestCheck(conditionsText, "sl_quests_check_condition", false);
}

bool SLQuest::isAvailable()
{
    const std::string text = substitutedField("AvailableCondition");
    return text.empty() || runQuestCheck(text, "sl_quests_check_condition", true);
}

bool SLQuest::dailyCheck()
{
    const bool evaluated = !isQuick() || isTutorial();
    const bool met = evaluated && checkConditions();
    if (met && status == QUEST_ACTIVE) {
        status = QUEST_FULFILLED;
        return false;
    }
    if (!isTutorial()) {
        --time;
        if (time <= 0) {
            status = QUEST_FAILED;
            return false;
        }
    }
    return !met;
}

void SLQuest::save(const Attr::AttributeHandle& node) const
{
    SLSaveNodes::Writer chunk;
    chunk.put(&time, sizeof(time));
    chunk.put(&status, sizeof(status));
    chunk.store(node, "SLQuest");
    SLSaveNodes::setString(node, "Type", getClassName());
    SLSaveNodes::setString(node, "Id", getId());
    storeDate(endDate, SLSaveNodes::freshChild(node, "EndDate", Attr::TYPE_STRING));
    if (scriptParams.isTable()) {
        Attr::addChild(node, luaTableToAttributes(scriptParams, "ScriptParams"));
    }
}

bool SLQuest::load(const Attr::AttributeHandle& node)
{
    SLSaveNodes::Reader chunk;
    if (chunk.load(Attr::findChild(node, "SLQuest"), "quests")) {
        chunk.get(&time, sizeof(time));
        chunk.get(&status, sizeof(status));
    } else {
        time = SLSaveNodes::getInteger(node, "Time", time);
        status = SLSaveNodes::getInteger(node, "Status", status);
    }
    restoreDate(endDate, Attr::findChild(node, "EndDate"));
    const Attr::AttributeHandle& params = Attr::findChild(node, "ScriptParams");
    if (params && ScriptMgr::ScriptManager::getInstance() != nullptr) {
        attributesToLuaTable(params, scriptParams);
    }
    return true;
}

SLHistoricQuest::SLHistoricQuest(const Attr::AttributeHandle& entry)
    : SLQuest(entry)
{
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
    randomQuestPeriod = cv_sl_RandomQuestBasePeriod->intValue() + crtRand() % 15;
    const std::string nation = owner != nullptr ? owner->getNation() : std::string();
    for (auto it = Attr::childrenBegin(m_table); it != Attr::childrenEnd(m_table); ++it) {
        const std::string& id = it->first;
        const std::string type = Attr::getStringValue(Attr::findChild(it->second, "Type"), "");
        if (type == "Historic") {
            if (!nation.empty() && id.substr(0, id.find('_')) == nation) {
                historicQuests.push_back(std::make_unique<SLHistoricQuest>(it->second));
            }
        } else if (type == "Random") {
            randomQuests.push_back(std::make_unique<SLRandomQuest>(it->second));
        } else if (type == "Tutorial") {
            if (!tutorialName.empty() && id.find(tutorialName) != std::string::npos) {
                tutorialQuests.push_back(std::make_unique<SLTutorialQuest>(it->second));
                m_tutorialMode = true;
            }
        }
    }
    std::stable_sort(tutorialQuests.begin(), tutorialQuests.end(),
        [](const auto& a, const auto& b) { return a->getField("Ancestor") < b->getField("Ancestor"); });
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

void SLQuestManager::dailyUpdate()
{
    SLStandInCalls::record("SLQuestManager::dailyUpdate");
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
    const auto found
        = std::find_if(list.begin(), list.end(), [&](const auto& quest) { return quest->getId() == id; });
    return found != list.end() ? found->get() : nullptr;
}

SLQuest* SLQuestManager::findQuestInLists(const std::string& id) const
{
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
    const auto count = static_cast<int32_t>(std::min<size_t>(Attr::childCount(node), INT32_MAX));
    std::vector<std::unique_ptr<SLQuest>> places(static_cast<size_t>(count));
    bool good = true;
    for (const int32_t index : SLSaveNodes::indexedChildren(node, "", count)) {
        const Attr::AttributeHandle& child = Attr::findChild(node, std::to_string(index));
        const std::string type = SLSaveNodes::getString(child, "Type");
        if (type != "SLHistoricQuest" && type != "SLRandomQuest" && type != "SLTutorialQuest") {
            logWarning("quests: a saved quest of the unknown type \"%s\"; the rest of \"%s\" is dropped",
                type.c_str(), node->name.c_str());
            good = false;
            break;
        }
        std::unique_ptr<SLQuest> quest = makeQuest(type, SLSaveNodes::getString(child, "Id"));
        if (quest) {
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
