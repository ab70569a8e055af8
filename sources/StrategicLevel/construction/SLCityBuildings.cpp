/*
 * Answers one city's building questions from the game parameter table "StrategicCityBuildings",
 * which the constructor finds once along with the difficulty's build-time coefficient. The only
 * state it changes is the list of built ids. completeBuilding appends to it and removeBuilding
 * erases from it; each runs the building's script between the two profession-level hooks.
 * Questions about construction in progress go to the city's local construction stack, and
 * questions about queued work go to the owner nation's global stack. store writes the list as
 * numbered string children, and restore rebuilds it in that numbered order.
 */
#include "StrategicLevel/construction/SLCityBuildings.h"

#include "StrategicLevel/actors/SLFactors.h"
#include "StrategicLevel/actors/SLPersonManager.h"
#include "StrategicLevel/actors/SLPlayer.h"
#include "StrategicLevel/actors/SLPlayersManager.h"
#include "StrategicLevel/cities/SLCity.h"
#include "StrategicLevel/cities/SLCityManager.h"
#include "StrategicLevel/construction/SLChunkFields.h"
#include "StrategicLevel/construction/SLConstructionNotices.h"
#include "StrategicLevel/construction/SLConstructionStacks.h"
#include "StrategicLevel/construction/SLLocalConstructionStack.h"
#include "StrategicLevel/diplomacy/CPoliticSystem.h"
#include "StrategicLevel/game/SLGame.h"
#include "StrategicLevel/messages/SLMessageManager.h"
#include "app/CTorvane.h"
#include "app/MsgBoxBridge.h"
#include "foundation/attr/AttributeTree.h"
#include "foundation/log/Log.h"
#include "foundation/script/ScriptManager.h"
#include "foundation/text/StringUtils.h"
#include "gamegui/texts/CStringTable.h"
#include "gamegui/texts/LongTextTable.h"

#include <algorithm>

namespace {

// An absent child gives an empty string, so callers treat a missing field the same as an empty
// one.
std::string nodeText(const Attr::AttributeHandle& node, const char* name)
{
    const Attr::AttributeHandle& child = Attr::findChild(node, name);
    if (!child) {
        return std::string();
    }
    std::string value;
    child->getValueString(value);
    return value;
}

// A float child is truncated toward zero (2.9 gives 2, -2.9 gives -2). Other types go through
// getIntegerValue with the fallback, which is also returned when the child is absent.
int32_t nodeInteger(const Attr::AttributeHandle& node, const char* name, int32_t fallback)
{
    const Attr::AttributeHandle& child = Attr::findChild(node, name);
    if (!child) {
        return fallback;
    }
    if (child->getType() == Attr::TYPE_FLOAT) {
        return static_cast<int32_t>(child->getValue<Attr::TYPE_FLOAT>());
    }
    return Attr::getIntegerValue(child, fallback);
}

// Ids separated by single blanks; empty parts (double blanks) name nothing.
std::vector<std::string> idList(const std::string& text)
{
    std::vector<std::string> ids;
    // Leading or trailing blanks also give empty parts, and these are dropped: " A  B " gives
    // {"A", "B"}.
    for (std::string& id : split(text, " ")) {
        if (!id.empty()) {
            ids.push_back(std::move(id));
        }
    }
    return ids;
}

std::string difficultyKey()
{
    const CTorvane* app = CTorvane::getInstance();
    // Without the application instance the easy key is used, so the coefficient lookup still has a
    // key to search for.
    return app != nullptr ? app->difficultyKey : std::string("OptionsDifficulty_Easy");
}

bool isHumanNation(const SLPlayer* player)
{
    const SLPlayersManager* players = SLPlayersManager::getInstance();
    // True only for the local player's nation; false when either the player or the manager is
    // null.
    return player != nullptr && players != nullptr && player->getId() == players->getMyPlayerId();
}

} // namespace

SLCityBuildings::SLCityBuildings(SLCity* owner)
    : city(owner)
{
    const Attr::AttributeHandle params = SLCityManager::gameParams();
    table = Attr::findChild(params, "StrategicCityBuildings");
    const Attr::AttributeHandle& coef
        = Attr::findChild(Attr::findPath(params, "DifficultyCoef.BuildingTime"), difficultyKey());
    if (coef) {
        buildTimeCoef = static_cast<float>(Attr::getFloatValue(coef, 1.0));
    }
}

Attr::AttributeHandle SLCityBuildings::getBuildingNode(const std::string& id) const
{
    // An empty id returns a null handle without searching the table. Callers test the result with
    // `!node`.
    return id.empty() ? Attr::AttributeHandle() : Attr::findChild(table, id);
}

bool SLCityBuildings::isBuilt(const std::string& id) const
{
    return std::find(built.begin(), built.end(), id) != built.end();
}

bool SLCityBuildings::isBuilding(const std::string& id) const
{
    const SLLocalConstructionStack* stack = city->getConstructionStack();
    return std::any_of(stack->buildingQueries.begin(), stack->buildingQueries.end(),
        [&id](const auto& query) { return query->BuildingId == id; });
}

void SLCityBuildings::getBuildingsUnderConstruction(std::vector<std::string>& out) const
{
    const SLLocalConstructionStack* stack = city->getConstructionStack();
    for (const auto& query : stack->buildingQueries) {
        out.push_back(query->BuildingId);
    }
}

// Searches the owner nation's global stack, not the city's own stack. Only queries named
// "building" are taken, which is what makes the cast to CSLBuildingQuery hold. Only queries for
// this city count.
bool SLCityBuildings::isQueuedByNation(const std::string& id) const
{
    const SLPlayer* owner = city->getPlayer();
    if (owner == nullptr) {
        return false;
    }
    GlobalConstructionStack::Queue queries;
    owner->getConstructionStack()->getQueriesByName("building", queries);
    return std::any_of(queries.begin(), queries.end(), [&](const CSLBaseConstructionQuery* query) {
        return query->city == city && static_cast<const CSLBuildingQuery*>(query)->BuildingId == id;
    });
}

void SLCityBuildings::getCost(const std::string& id, float& industry, float& science) const
{
    const Attr::AttributeHandle node = getBuildingNode(id);
    if (!node) {
        return;
    }
    // Both costs are read as integers, so a float "12.7" in the table costs 12.
    industry = static_cast<float>(nodeInteger(node, "industry", 0));
    science = static_cast<float>(nodeInteger(node, "science", 0));
}

// An unknown building or a city without an owner is never affordable. The costs are compared with
// the owner's resources at (2,0) and (2,1), and having exactly the cost is enough.
bool SLCityBuildings::canAfford(const std::string& id) const
{
    if (!getBuildingNode(id)) {
        return false;
    }
    const SLPlayer* owner = city->getPlayer();
    if (owner == nullptr) {
        return false;
    }
    float industry = 0.0f;
    float science = 0.0f;
    getCost(id, industry, science);
    return owner->getResource(2, 0) >= industry && owner->getResource(2, 1) >= science;
}

void SLCityBuildings::getRequirements(const std::string& id, std::vector<std::string>& out) const
{
    // Appends to `out` without clearing it first.
    for (std::string& required : idList(nodeText(getBuildingNode(id), "needToBuild"))) {
        out.push_back(std::move(required));
    }
}

bool SLCityBuildings::areRequirementsBuilt(const std::string& id) const
{
    std::vector<std::string> required;
    getRequirements(id, required);
    // all_of on an empty list is true, so a building with no "needToBuild" always passes.
    return std::all_of(
        required.begin(), required.end(), [this](const std::string& other) { return isBuilt(other); });
}

bool SLCityBuildings::isBuildingDisabled(const std::string& id) const
{
    // Any id containing "PoliticalHouse" is judged only by the owner's politics and never by the
    // city's "DisabledBuildings" list. Only "PoliticalHouse_" followed by the current faction's
    // name is allowed. With no owner, politics type 0 is used.
    if (id.find("PoliticalHouse") != std::string::npos) {
        const SLPlayer* owner = city->getPlayer();
        const int32_t type = owner != nullptr ? owner->getPoliticSystem()->getCurrentPolitics() : 0;
        return id != "PoliticalHouse_" + CPoliticSystem::getFactionName(type);
    }
    const std::vector<std::string> disabled = idList(nodeText(city->getParamsNode(), "DisabledBuildings"));
    return std::find(disabled.begin(), disabled.end(), id) != disabled.end();
}

bool SLCityBuildings::isEverythingBuilt() const
{
    // Every table entry has to be built or disabled. An empty or absent table gives true.
    for (auto it = Attr::childrenBegin(table); it != Attr::childrenEnd(table); ++it) {
        if (!isBuilt(it->first) && !isBuildingDisabled(it->first)) {
            return false;
        }
    }
    return true;
}

// The "buildTime" value is multiplied by 7 to get days, with 1 as the default (7 days). The factor
// adds up the owner's ftBuildingsProdTime factor and the Lua hook's delta. It is then multiplied
// by the difficulty coefficient, but only for the human nation. Example: buildTime 3 gives 21
// days; factor 1 + 0.2 - 0.1 = 1.1, times coef 1.5 = 1.65; 1.65 * 21 = 34.65, which truncates to
// 34.
int32_t SLCityBuildings::getBuildTime(const std::string& id) const
{
    const Attr::AttributeHandle node = getBuildingNode(id);
    if (!node) {
        return 0;
    }
    const int32_t days = 7 * nodeInteger(node, "buildTime", 1);
    const SLPlayer* owner = city->getPlayer();
    float factor = 1.0f + (owner != nullptr ? owner->getFactors()->getValue(ftBuildingsProdTime) : 0.0f);
    LuaPlus::LuaObject delta;
    // The hook is asked even for a city with no owner. Its result is used only when it is a
    // number, so a failed or silent hook leaves the factor unchanged.
    if (SLConstructionNotices::callHook(
            "sl_special_political_get_production_time_dfactor", city->getScriptObject(), &delta)
        && delta.isNumber()) {
        factor += static_cast<float>(delta.getNumber());
    }
    if (isHumanNation(owner)) {
        factor *= buildTimeCoef;
    }
    return static_cast<int32_t>(factor * static_cast<float>(days));
}

std::string SLCityBuildings::getBuildingScript(const std::string& id, const std::string& key) const
{
    const Attr::AttributeHandle node = getBuildingNode(id);
    const std::string text = nodeText(node, key.c_str());
    if (text.empty()) {
        return std::string();
    }
    // The city's name is put in before the building's "Params" are applied. A key with no text
    // returns empty, and runChunk then runs nothing.
    return substituteArgs(substituteArgs(text, "city, " + city->getName()), nodeText(node, "Params"));
}

void SLCityBuildings::runBuildingScript(const std::string& id, const std::string& key)
{
    // The origin "StrategicCityBuildings.<id>.<key>" only names the script in the failure log.
    SLConstructionNotices::runChunk(getBuildingScript(id, key), "StrategicCityBuildings." + id + "." + key);
}

void SLCityBuildings::callProfessionLevelHook(const std::string& id, const char* hook)
{
    // Only the democratic political house touches profession levels. The function returns early
    // when the human player, the person manager, the script manager or a global function of that
    // name is missing.
    if (id != "PoliticalHouse_Democracy") {
        return;
    }
    const SLPlayersManager* players = SLPlayersManager::getInstance();
    const SLPlayer* human = players != nullptr ? players->getPlayer(players->getMyPlayerId()) : nullptr;
    const SLPersonManager* persons = SLPersonManager::getInstance();
    ScriptMgr::ScriptManager* scripts = ScriptMgr::ScriptManager::getInstance();
    if (human == nullptr || persons == nullptr || scripts == nullptr
        || !scripts->getGlobal(hook).isFunction()) {
        return;
    }
    // Persons reach scripts once they have their script class: until then
    // the hook has no person to be given, and is not called.
    for (int32_t personId : human->personIds) {
        // Nothing is called here. Each of the human player's ids that names an existing person
        // only produces a warning.
        if (persons->getPerson(personId) != nullptr) {
            logWarning("construction: \"%s\" is not called for person %d: persons have no script objects yet",
                hook, personId);
        }
    }
}

void SLCityBuildings::completeBuilding(const std::string& id, bool notify)
{
    // The id is appended even if it is already built, so completing twice lists it twice. The
    // bonus script runs between the "before" and "after" hooks so the scripts see the changed
    // level on both sides.
    built.push_back(id);
    callProfessionLevelHook(id, "sl_skills_on_before_change_prof_level");
    runBuildingScript(id, "Bonus");
    callProfessionLevelHook(id, "sl_skills_on_after_change_prof_level");
    if (notify) {
        announce(id);
    }
}

// "Residence" announces a capital rather than a finished building, and is skipped entirely during
// restoring. The other buildings are announced only for a started city of the human nation.
void SLCityBuildings::announce(const std::string& id)
{
    const SLPlayer* owner = city->getPlayer();
    const std::string link = cityLinkScript(city->getName());
    const WString source = owner != nullptr ? owner->getNationW() : WString();
    if (id == "Residence") {
        const SLGame* level = SLGame::get();
        if (level != nullptr && level->restoring) {
            return;
        }
        // postGameMessage may return null, in which case the message is simply not filled.
        if (SLMessage* message = postGameMessage(8, "IDS_MSG_OnSetCapital")) {
            const std::string nation = owner != nullptr ? owner->getNation() : std::string();
            message->addArgument(
                "nation", CStringTable::instance().getText("IDS_NATION_" + nation + "_RP"), "");
            message->addArgument("city", city->getNameW(), link);
            message->setSource(source);
        }
        return;
    }
    if (!city->isStarted() || !isHumanNation(owner)) {
        return;
    }
    SLConstructionNotices::playResultSound(id, true);
    const WString title = g_longTextTable.getTitle("IDS_" + id);
    if (SLMessage* message = postGameMessage(5, "IDS_OnBuildingDone")) {
        message->addArgument("city", city->getNameW(), link);
        message->addArgument("building", title, "");
        message->setSource(source);
    }
    // The sound and the message above are still given when the human nation is run by its AI or
    // the game is a tutorial. Only the message box is held back in those cases, or when its option
    // is off.
    if (SLConstructionNotices::isMyPlayerAI() || SLConstructionNotices::isTutorial()
        || !isOptionEnabled("OptionsGameplay_HouseBuildingDone_Check")) {
        return;
    }
    // The "Yes" action carries the city link script and the select-city script, joined by a tab.
    // The box's arguments are "|"-separated name and value pairs.
    const std::string actions
        = "Yes|" + link + "\t" + SLConstructionNotices::selectCityScript(city->getName());
    showFilledMsgBoxHT(1, WString(), actions, "IDS_OnBuildingDoneMsgBox",
        u"city|" + city->getNameW() + u"|building|" + title);
}

void SLCityBuildings::removeBuilding(const std::string& id)
{
    // Only the first occurrence is erased, so a building completed twice needs two removals. An id
    // that is not built runs no scripts and no hooks.
    const auto found = std::find(built.begin(), built.end(), id);
    if (found == built.end()) {
        return;
    }
    built.erase(found);
    callProfessionLevelHook(id, "sl_skills_on_before_change_prof_level");
    runBuildingScript(id, "OnRemoveBonus");
    callProfessionLevelHook(id, "sl_skills_on_after_change_prof_level");
}

void SLCityBuildings::store(const Attr::AttributeHandle& cityNode) const
{
    // An empty list writes nothing at all, not even an empty "Buildings" node.
    if (built.empty()) {
        return;
    }
    const Attr::AttributeHandle node = Attr::getOrCreateChild(cityNode, "Buildings", Attr::TYPE_OBJECT);
    for (size_t i = 0; i < built.size(); ++i) {
        // Children are named "0", "1", … in completion order; restore relies on these names to
        // rebuild the order.
        Attr::getOrCreateChild(node, std::to_string(i), Attr::TYPE_STRING)->setValueString(built[i]);
    }
}

bool SLCityBuildings::restore(const Attr::AttributeHandle& cityNode)
{
    // The list is cleared first, so a null node or a node with no "Buildings" child leaves the
    // city with nothing built.
    built.clear();
    if (!cityNode) {
        return false;
    }
    const Attr::AttributeHandle& node = Attr::findChild(cityNode, "Buildings");
    const size_t count = Attr::childCount(node);
    std::vector<std::string> slots(count);
    std::vector<bool> filled(count, false);
    for (auto it = Attr::childrenBegin(node); it != Attr::childrenEnd(node); ++it) {
        size_t position = 0;
        // Names must be decimal and below the child count. With children "0" and "5", the count is
        // 2, so "5" is dropped with a warning and slot 1 stays unfilled.
        if (!SLConstructionSave::parsePosition(it->first, count, position)) {
            logWarning("construction: building \"%s\" of \"%s\" names no position; it is dropped",
                it->first.c_str(), city->getName().c_str());
            continue;
        }
        // Two names for one position, such as "1" and "01", both land in slot 1; the one iterated
        // later wins.
        it->second->getValueString(slots[position]);
        filled[position] = true;
    }
    for (size_t i = 0; i < count; ++i) {
        // Unfilled and empty slots are skipped, so the rebuilt list keeps numeric order without
        // gaps. The function returns true even when entries were dropped.
        if (filled[i] && !slots[i].empty()) {
            built.push_back(slots[i]);
        }
    }
    return true;
}
