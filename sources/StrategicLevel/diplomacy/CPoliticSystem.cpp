/*
 * Keeps one nation's political system and the sets of other systems it treats as conformists,
 * opportunists or dissidents. Those sets come from a process-wide table read once from an XML
 * file, with one row per system listing others under three bloc names. Changing the system
 * rebuilds the sets, can shift relations with every other active nation, and calls a Lua function
 * named after the system to apply its bonus. The current system is written to and read from the
 * nation's attribute node.
 */
#include "StrategicLevel/diplomacy/CPoliticSystem.h"

#include "StrategicLevel/actors/SLPlayersManager.h"
#include "StrategicLevel/cities/SLCity.h"
#include "StrategicLevel/diplomacy/CRelationsManager.h"
#include "StrategicLevel/diplomacy/SLCityPolitics.h"
#include "foundation/attr/AttributeTree.h"
#include "foundation/log/Log.h"
#include "foundation/script/ScriptManager.h"
#include "foundation/text/StringUtils.h"
#include "foundation/xml/XmlValues.h"
#include "platform/FileOS.h"

#include <array>

namespace {

constexpr const char* kSystemNames[] = { "NeutralFaction", "Communism", "Fascism", "Monarchism",
    "Oligarchism", "Anarchism", "Socialism", "Democracy" };
// Seven systems from Communism to Democracy; index 0 of kSystemNames is the neutral faction,
// outside the table.
constexpr int32_t kSystemCount = 7;

// Row: a nation's system, column: another system (both 1 .. 7 at index - 1).
struct BlocTable {
    bool loaded = false;
    std::array<std::array<int32_t, kSystemCount>, kSystemCount> cells {};
};

BlocTable& blocTable()
{
    // One table shared by every CPoliticSystem; clearBlocTable resets it to unloaded.
    static BlocTable table;
    return table;
}

} // namespace

CPoliticSystem::CPoliticSystem(SLPlayer* player, int32_t type)
    : m_player(player)
    , m_type(type)
{
    if (!isBlocTableLoaded()) {
        // A failed load leaves the table unloaded, so the next system made tries again; until then
        // every bloc set stays empty.
        loadBlocTable();
    }
    rebuildBlocs();
}

bool CPoliticSystem::loadBlocTable(const std::string& fileName)
{
    // Without the file every system is everyone's conformist; no news of it.
    if (!platform::pathExists(fileName)) {
        return false;
    }
    XmlDescription document;
    const TiXmlElement* all = document.load(fileName);
    const TiXmlElement* relations = xmlFindChild(all, "PoliticalRelations");
    if (relations == nullptr) {
        return false;
    }
    BlocTable& table = blocTable();
    // Cells not named in any list keep this cleared value.
    table.cells = {};
    for (const TiXmlElement* row = xmlFindChild(relations, "PoliticalSystem"); row != nullptr;
         row = xmlNextSibling(row, "PoliticalSystem")) {
        const int32_t politics = getPoliticsId(xmlReadChildString(row, "PoliticalSystem", std::string()));
        if (politics == 0) {
            logWarning("CPoliticSystem: %s names a row of no political system", fileName.c_str());
            continue;
        }
        // Lists are applied in this order, so a system named as both conformist and dissident in
        // one row ends up dissident.
        for (const char* bloc : { "Conformists", "Opportunists", "Dissidents" }) {
            for (const std::string& name : split(xmlReadChildString(row, bloc, std::string()), ";")) {
                const int32_t other = getPoliticsId(name);
                // Unknown names in a list are skipped without a warning, unlike an unknown row.
                if (other != 0) {
                    table.cells[politics - 1][other - 1] = getBlocByName(bloc);
                }
            }
        }
    }
    // Set even when no row was usable.
    table.loaded = true;
    return true;
}

bool CPoliticSystem::isBlocTableLoaded()
{
    return blocTable().loaded;
}

void CPoliticSystem::clearBlocTable()
{
    blocTable() = BlocTable();
}

void CPoliticSystem::getPoliticsOfBloc(int32_t politics, int32_t bloc, std::set<int32_t>& out)
{
    const BlocTable& table = blocTable();
    // Appends without clearing, and never lists the system itself.
    if (!table.loaded || politics < ptCommunism || politics > ptDemocracy) {
        return;
    }
    for (int32_t other = ptCommunism; other <= ptDemocracy; ++other) {
        if (other != politics && table.cells[politics - 1][other - 1] == bloc) {
            out.insert(other);
        }
    }
}

void CPoliticSystem::rebuildBlocs()
{
    // Cleared first because getPoliticsOfBloc only inserts.
    for (std::set<int32_t>& bloc : m_blocs) {
        bloc.clear();
    }
    for (int32_t bloc = pbConformists; bloc <= pbDissidents; ++bloc) {
        getPoliticsOfBloc(m_type, bloc, m_blocs[bloc]);
    }
}

int32_t CPoliticSystem::getPoliticsId(const std::string& name)
{
    // The search starts at ptCommunism, so "NeutralFaction" also yields 0, the value callers treat
    // as unknown.
    for (int32_t id = ptCommunism; id <= ptDemocracy; ++id) {
        if (name == kSystemNames[id]) {
            return id;
        }
    }
    return 0;
}

int32_t CPoliticSystem::getBlocByName(const std::string& name)
{
    if (name == "Conformists") {
        return pbConformists;
    }
    // Any name other than these two counts as dissidents.
    return name == "Opportunists" ? pbOpportunists : pbDissidents;
}

void CPoliticSystem::setCurrentPolitics(int32_t type, bool announce)
{
    if (type < 1 || type > 7) {
        logWarning("CPoliticSystem: %d is no political system; \"%s\" keeps %d", type,
            m_player != nullptr ? m_player->getNation().c_str() : "", m_type);
        return;
    }
    // The same type still rebuilds the sets and reapplies the bonus, but is never announced.
    const bool changed = type != m_type;
    m_type = type;
    rebuildBlocs();
    if (announce && changed) {
        answerChange();
    }
    applyPoliticalBonus();
}

void CPoliticSystem::answerChange() const
{
    const SLPlayersManager* players = SLPlayersManager::getInstance();
    CRelationsManager* relations = CRelationsManager::getInstance();
    if (m_player == nullptr || !m_player->started || players == nullptr || relations == nullptr) {
        return;
    }
    // Nations whose system welcomes the new one draw nearer; the others,
    // those of the same system too, draw away.
    for (int32_t id = 0; id < players->getPlayersCount(); ++id) {
        const SLPlayer* other = players->getPlayerAt(id);
        if (other == nullptr || other == m_player || other->isRebel() || other->isNeutral()) {
            continue;
        }
        const bool welcomes = other->getPoliticSystem()->isConformistType(m_type);
        // Example: among three other nations, two that count the new system as conformist each
        // gain 20 with this one, and the third loses 10.
        relations->addRelationValueMutual(other->getId(), m_player->getId(), welcomes ? 20.0f : -10.0f);
    }
}

void CPoliticSystem::applyPoliticalBonus()
{
    ScriptMgr::ScriptManager* scripts = ScriptMgr::ScriptManager::getInstance();
    SLPlayersManager* players = SLPlayersManager::getInstance();
    if (scripts == nullptr || players == nullptr) {
        return;
    }
    const LuaPlus::LuaObject bonus
        = scripts->getGlobalFunction("sl_set_political_bonus_" + getFactionName(m_type));
    if (!bonus.isFunction()) {
        // A system with no bonus function gets no bonus and no warning.
        return;
    }
    const LuaPlus::LuaCallResult result = bonus.call(0, players->createScriptObject(m_player));
    if (!result.ok()) {
        logWarning("CPoliticSystem: the political bonus of \"%s\" failed: %s", m_player->getNation().c_str(),
            result.error.c_str());
    }
}

float CPoliticSystem::getAverageDissent() const
{
    std::vector<SLCity*> cities;
    m_player->getCities(cities);
    if (cities.empty()) {
        return 0.0f;
    }
    float sum = 0.0f;
    for (const SLCity* city : cities) {
        sum += city->getPolitics()->getDissentLevel();
    }
    // Example: dissent levels 0.2, 0.4 and 0.9 average to 0.5.
    return sum / static_cast<float>(cities.size());
}

std::string CPoliticSystem::getFactionName(int32_t type)
{
    if (type < ptCommunism || type > ptDemocracy) {
        return kSystemNames[0];
    }
    return kSystemNames[type];
}

void CPoliticSystem::store(const Attr::AttributeHandle& nationNode) const
{
    const Attr::AttributeHandle node
        = Attr::getOrCreateChild(nationNode, "CPoliticSystem", Attr::TYPE_OBJECT);
    int32_t type = m_type;
    Attr::bindMember(node, "CurrentPolitics", type, false);
    Attr::findChild(node, "CurrentPolitics")->detach();
}

bool CPoliticSystem::restore(const Attr::AttributeHandle& nationNode)
{
    const Attr::AttributeHandle& node = Attr::findChild(nationNode, "CPoliticSystem");
    if (!node) {
        return false;
    }
    // A missing CurrentPolitics entry reads as the current type, leaving it unchanged.
    const int32_t type = Attr::getIntegerValue(Attr::findChild(node, "CurrentPolitics"), m_type);
    if (type < ptCommunism || type > ptDemocracy) {
        logWarning("CPoliticSystem: \"%s\" is %d, no political system; it stays %d", "CurrentPolitics", type,
            m_type);
        // Still true because the node was there; the nation keeps its type.
        return true;
    }
    m_type = type;
    rebuildBlocs();
    return true;
}
