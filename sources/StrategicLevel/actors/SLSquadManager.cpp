/*
 * Keeps every squad type of the run, read from the "Units" node of the game parameters into
 * SLSquadParams owned by m_types, with m_classIndex mapping each SLType to the names loaded by
 * loadSquadTypes. Construction reads only the templates and the unit-cost coefficient, so
 * loadSquadTypes or restore must run before class lookups return anything, while getSquadParams
 * can still read single types lazily. Squads take ids from m_nextId, and construction checks go
 * through the players manager. Production time combines city, nation and an optional script hook.
 * store writes each type's costs, and restore reloads the types and reads those costs back.
 */
#include "StrategicLevel/actors/SLSquadManager.h"

#include "StrategicLevel/actors/SLFactors.h"
#include "StrategicLevel/actors/SLPlayersManager.h"
#include "StrategicLevel/cities/SLCityManager.h"
#include "StrategicLevel/construction/SLScience.h"
#include "StrategicLevel/game/SLScriptClasses.h"
#include "app/CTorvane.h"
#include "foundation/attr/AttributeTree.h"
#include "foundation/cvars/CVarCatalogue.h"
#include "foundation/log/Log.h"
#include "foundation/script/ScriptManager.h"

#include <algorithm>

namespace {

// Gives a null attribute when no application exists, so the manager then has no types, templates
// or coefficient.
Attr::AttributeHandle appGameParams()
{
    const CTorvane* app = CTorvane::getInstance();
    return app != nullptr ? app->gameParams : Attr::nullAttribute();
}

// Without an application the easy difficulty key is used; it only selects the cost coefficient.
std::string appDifficulty()
{
    const CTorvane* app = CTorvane::getInstance();
    return app != nullptr ? app->difficultyKey : std::string("OptionsDifficulty_Easy");
}

} // namespace

SLSquadManager::SLSquadManager()
    : SLSquadManager(appGameParams(), appDifficulty())
{
}

SLSquadManager::SLSquadManager(const Attr::AttributeHandle& gameParams, const std::string& difficulty)
    : m_gameParams(gameParams)
{
    readSettings(difficulty);
}

SLSquadManager::~SLSquadManager()
{
    clear();
}

void SLSquadManager::readSettings(const std::string& difficulty)
{
    // Only the child names of "SquadsConstructionTemplates" are kept, in the node's order; their
    // values are not read.
    const Attr::AttributeHandle& templates = Attr::findChild(m_gameParams, "SquadsConstructionTemplates");
    m_templates.clear();
    for (auto child = Attr::childrenBegin(templates); child != Attr::childrenEnd(templates); ++child) {
        m_templates.push_back(child->first);
    }
    const Attr::AttributeHandle& coefficients = Attr::findPath(m_gameParams, "DifficultyCoef.UnitCost");
    const Attr::AttributeHandle& coefficient = Attr::findChild(coefficients, difficulty);
    // A missing coefficient node, or a difficulty with no entry, leaves the coefficient at 1; e.g.
    // an entry of 1.5 makes UnitCostCoef 1.5.
    UnitCostCoef = coefficient ? static_cast<float>(Attr::getFloatValue(coefficient, 1.0)) : 1.0f;
}

void SLSquadManager::clear()
{
    m_types.clear();
    m_classIndex.clear();
    // createSquad increments before use, so the first squad after clear gets id 0, and
    // getLastSquadId returns -1 while none has been made.
    m_nextId = -1;
}

void SLSquadManager::loadSquadTypes()
{
    clear();
    m_unitsNode = Attr::findChild(m_gameParams, "Units");
    // Warns only when parameters exist but lack "Units"; with no parameters at all the loop below
    // simply sees no children.
    if (m_gameParams && !m_unitsNode) {
        logWarning("SLSquadManager: the game parameters have no \"Units\"; there are no squad types");
    }
    for (auto child = Attr::childrenBegin(m_unitsNode); child != Attr::childrenEnd(m_unitsNode); ++child) {
        if (child->second->getType() != Attr::TYPE_OBJECT) {
            logWarning("SLSquadManager: \"Units.%s\" is no object; it is skipped", child->first.c_str());
            continue;
        }
        auto type = std::make_unique<SLSquadParams>(child->second);
        // The class index records names in load order; types read later through getSquadParams are
        // never added here.
        m_classIndex[type->SLType].push_back(child->first);
        m_types[child->first] = std::move(type);
    }
}

SLSquadParams* SLSquadManager::getSquadParams(const std::string& typeName)
{
    const auto found = m_types.find(typeName);
    if (found != m_types.end()) {
        return found->second.get();
    }
    // A found type is cached after reading; a name not under "Units", or not an object, returns
    // null each time and caches nothing.
    const Attr::AttributeHandle& node = Attr::findChild(m_unitsNode, typeName);
    if (!node || node->getType() != Attr::TYPE_OBJECT) {
        return nullptr;
    }
    auto type = std::make_unique<SLSquadParams>(node);
    SLSquadParams* result = type.get();
    m_types[typeName] = std::move(type);
    return result;
}

SLSquad* SLSquadManager::createSquad(const std::string& typeName)
{
    const SLSquadParams* type = getSquadParams(typeName);
    if (type == nullptr) {
        return nullptr;
    }
    // Ids are used up only for known types; an unknown name leaves m_nextId unchanged.
    ++m_nextId;
    return new SLSquad(m_nextId, type);
}

SLSquad* SLSquadManager::createSquadOfSLType(const std::string& slType, const std::string& nation)
{
    // Always applies the stage rule, so the chosen type depends on the nation's science.
    const SLSquadParams* type = chooseType(slType, nation, true);
    return type != nullptr ? createSquad(type->name) : nullptr;
}

SLSquadParams* SLSquadManager::chooseType(
    const std::string& slType, const std::string& nation, bool stageRule)
{
    // A nation without science may have no type by stage.
    int32_t stageLimit = -1;
    // stageLimit stays -1 when stageRule is off, when the players manager or nation is missing, or
    // when the nation has no science object; then only types with TechStage -1 or lower pass the
    // stage check below.
    const SLPlayersManager* players = SLPlayersManager::getInstance();
    const SLPlayer* owner = stageRule && players != nullptr ? players->getPlayerByNation(nation) : nullptr;
    if (const SLScience* science = owner != nullptr ? owner->getScience() : nullptr) {
        // The console variable, when registered, overrides the science's own age count; e.g.
        // LastAge 3 with 2 ages gives a limit of 2.
        const int32_t ages = cv_ai_slScienceAgesAmount != nullptr ? cv_ai_slScienceAgesAmount->intValue()
                                                                  : science->AgesAmount;
        stageLimit = std::min(science->LastAge, ages);
    }
    SLSquadParams* best = nullptr;
    // Iterates in type-name order, so without the stage rule the alphabetically first matching
    // name is returned.
    for (const auto& [name, type] : m_types) {
        if (type->SLType != slType || type->Nation != nation) {
            continue;
        }
        if (!stageRule) {
            return type.get();
        }
        // "ballone" types are never chosen by stage, and types above the limit are skipped.
        if (type->TableType == "ballone" || type->TechStage > stageLimit) {
            continue;
        }
        // The lowest TechStage wins; because of <= a tie goes to the later name, e.g. "a" and "b"
        // both at stage 1 pick "b".
        if (best == nullptr || type->TechStage <= best->TechStage) {
            best = type.get();
        }
    }
    return best;
}

const std::vector<std::string>* SLSquadManager::findClassTypeNames(const std::string& slType) const
{
    const auto found = m_classIndex.find(slType);
    return found != m_classIndex.end() ? &found->second : nullptr;
}

void SLSquadManager::getClassTypeNamesOfNation(
    const std::string& slType, const std::string& nation, std::vector<std::string>& out) const
{
    // Appends without clearing out; a class unknown to the index leaves it untouched.
    const std::vector<std::string>* names = findClassTypeNames(slType);
    if (names == nullptr) {
        return;
    }
    for (const std::string& name : *names) {
        const auto type = m_types.find(name);
        if (type != m_types.end() && type->second->Nation == nation) {
            out.push_back(name);
        }
    }
}

std::string SLSquadManager::getClassOfType(const std::string& typeName) const
{
    // Searches every class list in turn; a type read only lazily is in none of them and gives "".
    for (const auto& [slType, names] : m_classIndex) {
        if (std::find(names.begin(), names.end(), typeName) != names.end()) {
            return slType;
        }
    }
    return "";
}

int32_t SLSquadManager::getTypesOfNation(std::vector<SLSquadParams*>& out, const std::string& nation) const
{
    out.clear();
    for (const auto& [name, type] : m_types) {
        // An empty nation matches every type, which is how getAllTypes lists them all.
        if (nation.empty() || type->Nation == nation) {
            out.push_back(type.get());
        }
    }
    return static_cast<int32_t>(out.size());
}

void SLSquadManager::getTypesByCost(
    const std::string& slType, const SLPlayer* player, std::vector<std::pair<int32_t, std::string>>& out)
{
    // Appends to out without clearing, but the sort below runs over the whole vector, earlier
    // entries included.
    const std::vector<std::string>* names = findClassTypeNames(slType);
    if (names == nullptr || player == nullptr) {
        return;
    }
    for (const std::string& name : *names) {
        const SLSquadParams* type = getSquadParams(name);
        if (type != nullptr && type->Nation == player->getNation()) {
            // The cost is the player's industry cost plus science cost for the type; e.g. 120 and
            // 30 give 150.
            out.emplace_back(player->getSquadIndustryCost(type) + player->getSquadScienceCost(type), name);
        }
    }
    // std::sort is not stable, so types of equal cost may come out in any order.
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
}

bool SLSquadManager::canPlayerBuild(int32_t playerId, const std::string& typeName)
{
    const SLSquadParams* type = getSquadParams(typeName);
    const SLPlayersManager* players = SLPlayersManager::getInstance();
    if (type == nullptr || players == nullptr) {
        return false;
    }
    // -1 means the local player; every other id counts as AI below.
    if (playerId == -1) {
        playerId = players->getMyPlayerId();
    }
    const bool human = playerId == players->getMyPlayerId();
    // DisabledForAI blocks only players other than the local one.
    if (!human && type->DisabledForAI) {
        return false;
    }
    const SLPlayer* player = players->getPlayerAt(playerId);
    if (player == nullptr || type->Nation != player->getNation()) {
        return false;
    }
    const std::string technology = type->getNeededTechnology();
    // A type with no technology requirement is buildable by its own nation.
    if (technology.empty()) {
        return true;
    }
    // "ConstructionDisabled" is passed only for the local player, and only while that player is
    // not AI controlled.
    if (technology == "ConstructionDisabled" && human && !players->isMyPlayerAIEnabled()) {
        return true;
    }
    // The technology must be researched, and nations have no science yet.
    return false;
}

bool SLSquadManager::canConstructInCity(const SLCity* city, const SLSquadParams* type)
{
    if (city == nullptr || type == nullptr) {
        return false;
    }
    const std::string building = type->getNeededBuilding();
    // The building check comes first; the city's owner then goes through canPlayerBuild.
    if (!building.empty() && !city->hasBuilding(building)) {
        return false;
    }
    return canPlayerBuild(city->getPlayerId(), type->name);
}

int32_t SLSquadManager::getProductionTime(const SLSquadParams* type, const SLCity* city) const
{
    if (type == nullptr || city == nullptr) {
        return 0;
    }
    const SLPlayer* owner = city->getPlayer();
    // The nation factor adds to the multiplier; a city without owner contributes 0.
    const float ownerFactor = owner != nullptr ? owner->getFactors()->getValue(ftSquadsProdTime) : 0.0f;
    // Example: production_speed 50 and a nation factor of 0.1, with no hook, give 2 - 0.5 + 0.1 =
    // 1.6, so a ProductionTime of 10 becomes 16 days.
    float multiplier = 2.0f - city->getFactors()->production_speed * 0.01f + ownerFactor;
    ScriptMgr::ScriptManager* scripts = ScriptMgr::ScriptManager::getInstance();
    if (scripts != nullptr) {
        const LuaPlus::LuaObject hook
            = scripts->getGlobal("sl_special_political_get_production_time_dfactor");
        if (hook.isFunction()) {
            // Cities reach scripts once they have their script class; until
            // then the hook is given nil for the city.
            const LuaPlus::LuaCallResult result = hook.call(1, scripts->newNil());
            if (!result.ok()) {
                logWarning("SLSquadManager: sl_special_political_get_production_time_dfactor failed: %s",
                    result.error.c_str());
            } else if (!result.results.empty() && result.results[0].isNumber()) {
                // A failed call is only logged and a non-number result is ignored; both leave the
                // multiplier as computed above.
                multiplier += static_cast<float>(result.results[0].getNumber());
            }
        }
    }
    // The cast truncates toward zero, so 1.25 times 10 gives 12, not 13.
    return static_cast<int32_t>(multiplier * static_cast<float>(type->ProductionTime));
}

bool SLSquadManager::store(const Attr::AttributeHandle& parent) const
{
    // The node is built fresh each time; replace puts it under an object parent, otherwise it is
    // filled but attached nowhere, and true is still returned.
    Attr::AttributeHandle node = Attr::createAttribute("SLSquadParams", Attr::TYPE_OBJECT);
    if (parent && parent->getType() == Attr::TYPE_OBJECT) {
        parent->getValue<Attr::TYPE_OBJECT>()->replace(node);
    }
    for (const auto& [name, type] : m_types) {
        // bindCosts with false writes the type's costs into a new child named after the type.
        type->bindCosts(false, Attr::createChild(node, Attr::TYPE_OBJECT, name));
    }
    return true;
}

bool SLSquadManager::restore(const Attr::AttributeHandle& parent)
{
    const Attr::AttributeHandle& node = Attr::findChild(parent, "SLSquadParams");
    if (!node) {
        return false;
    }
    // Discards all current types and the class index first, so this must run while no squad
    // exists; squad ids also start again.
    loadSquadTypes();
    for (auto child = Attr::childrenBegin(node); child != Attr::childrenEnd(node); ++child) {
        const auto type = m_types.find(child->first);
        // Saved entries whose names are no longer under "Units" are skipped; types with no saved
        // entry keep their freshly loaded values.
        if (type == m_types.end()) {
            continue;
        }
        // bindCosts with true reads the saved costs into the type.
        type->second->bindCosts(true, child->second);
    }
    return true;
}

LuaPlus::LuaObject SLSquadManager::createArmyScriptObject(SLArmy* army)
{
    ScriptMgr::ScriptManager* scripts = ScriptMgr::ScriptManager::getInstance();
    if (scripts == nullptr) {
        return LuaPlus::LuaObject();
    }
    // The script class is made once and reused for every later army.
    if (!m_armyScriptClass) {
        m_armyScriptClass = SLScriptClasses::make(SLScriptClasses::makers().army);
    }
    return m_armyScriptClass->createScriptObject(army);
}
