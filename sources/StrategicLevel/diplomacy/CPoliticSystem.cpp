#include "StrategicLevel/diplomacy/CPoliticSystem.h"

#include "StrategicLevel/actors/SLPlayersManager.h"
#include "StrategicLevel/cities/SLCity.h"
#include "StrategicLevel/diplomacy/SLCityPolitics.h"
#include "foundation/attr/AttributeTree.h"
#include "foundation/log/Log.h"
#include "foundation/script/ScriptManager.h"

namespace {

constexpr const char* kSystemNames[] = { "NeutralFaction", "Communism", "Fascism", "Monarchism",
    "Oligarchism", "Anarchism", "Socialism", "Democracy" };

} // namespace

CPoliticSystem::CPoliticSystem(SLPlayer* player, int32_t type)
    : m_player(player)
    , m_type(type)
{
}

void CPoliticSystem::setCurrentPolitics(int32_t type, bool)
{
    if (type < 1 || type > 7) {
        logWarning("CPoliticSystem: %d is no political system; \"%s\" keeps %d", type,
            m_player != nullptr ? m_player->getNation().c_str() : "", m_type);
        return;
    }
    m_type = type;
    applyPoliticalBonus();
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
    const int32_t type = Attr::getIntegerValue(Attr::findChild(node, "CurrentPolitics"), m_type);
    if (type < ptCommunism || type > ptDemocracy) {
        logWarning("CPoliticSystem: \"%s\" is %d, no political system; it stays %d", "CurrentPolitics", type,
            m_type);
        return true;
    }
    m_type = type;
    return true;
}
