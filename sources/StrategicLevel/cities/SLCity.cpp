/*
 * A city on the strategic map. It owns its factors, politics, daily queue, construction stack,
 * buildings, army and its figure on the map. Both constructors run init, which creates these
 * parts, and the row constructor then overwrites some factors from its start row. The script
 * object is made last. Selection, highlight and flashing all go through setHilite, which switches
 * the figure's render group. The cursor and leader-level hooks are process-wide function pointers
 * set from outside.
 */
#include "StrategicLevel/cities/SLCity.h"

#include "StrategicLevel/actors/SLPlayersManager.h"
#include "StrategicLevel/cities/SLCityCmds.h"
#include "StrategicLevel/cities/SLCityManager.h"
#include "StrategicLevel/cities/SLCityMapObjects.h"
#include "StrategicLevel/cities/SLFortification.h"
#include "StrategicLevel/construction/SLCityBuildings.h"
#include "StrategicLevel/construction/SLConstructionStacks.h"
#include "StrategicLevel/construction/SLLocalConstructionStack.h"
#include "StrategicLevel/diplomacy/SLCityPolitics.h"
#include "StrategicLevel/game/SLGame.h"
#include "StrategicLevel/map/CStrategicMap.h"
#include "StrategicLevel/map/SLFastPathFinder.h"
#include "StrategicLevel/map/SLZoneBorders.h"
#include "StrategicLevel/map/SLZoneMap.h"
#include "StrategicLevel/visuals/SLCityFish.h"
#include "app/CTorvane.h"
#include "app/media/MediaCenter.h"
#include "app/media/SoundFXManager.h"
#include "foundation/attr/AttributeTree.h"
#include "foundation/cvars/CVarCatalogue.h"
#include "foundation/log/Log.h"
#include "foundation/profiler/Profiler.h"
#include "foundation/text/StringUtils.h"
#include "gamegui/texts/CStringTable.h"
#include "platform/Clock.h"

#include <algorithm>

namespace {

// Null until set. While null, flashing ignores the cursor and leaderLevel returns -1.
SLCity::CityUnderCursorFunction g_cityUnderCursor = nullptr;
SLCity::LeaderLevelFunction g_leaderLevel = nullptr;
// The one selection sound of the process (-1: none) and its file, resolved once.
int g_selectSound = -1;

// A row value as an integer: a missing one is 0, one of another kind is
// logged and 0 too.
int32_t rowInteger(const Attr::AttributeHandle& row, const char* name)
{
    const Attr::AttributeHandle& value = Attr::findChild(row, name);
    if (!value) {
        return 0;
    }
    if (value->getType() == Attr::TYPE_INTEGER) {
        return value->getValue<Attr::TYPE_INTEGER>();
    }
    if (value->getType() == Attr::TYPE_FLOAT) {
        // A float is truncated toward zero; 12.7 becomes 12.
        return static_cast<int32_t>(value->getValue<Attr::TYPE_FLOAT>());
    }
    logWarning("cities: \"%s\" of \"%s\" is a %s, not a number; it counts as 0", name, row->name.c_str(),
        value->getTypeName().c_str());
    return 0;
}

std::string rowText(const Attr::AttributeHandle& row, const char* name)
{
    return Attr::getStringValue(Attr::findChild(row, name), std::string());
}

// For example, 12000 becomes 10000 and -5 becomes 0.
float clampPopulation(float value)
{
    if (value >= 10000.0f) {
        return 10000.0f;
    }
    return value <= 0.0f ? 0.0f : value;
}

} // namespace

namespace {

// The city's influences answer for the city's timers.
class SLCityInfluences : public SLGameObject {
public:
    // Owned by the city through m_influences, so the pointer stays valid for the object's whole
    // life.
    explicit SLCityInfluences(const SLCity* city)
        : m_city(city)
    {
    }
    SLTimerCmd* findTimer(const std::string& name, int32_t authorId) override
    {
        return m_city->findTimer(name, authorId);
    }

private:
    const SLCity* m_city;
};

} // namespace

SLCity::SLCity(int32_t index, const Attr::AttributeHandle& startRow, const SLCityMapObject* mapObject)
    : m_index(index)
    , m_paramsNode(startRow)
    , m_id(startRow ? startRow->name : std::string())
{
    // init must run first because it creates m_factors, which the lines below write.
    init();
    if (mapObject != nullptr) {
        // The position is scaled and z is negated. For example, (10, 0, 20) at scale 2 becomes
        // (20, 0, -40).
        const float scale = cv_ai_slMapCityScale != nullptr ? cv_ai_slMapCityScale->floatValue() : 1.0f;
        const Vector3& at = mapObject->translate;
        m_fish = std::make_unique<SLCityFish>(index, mapObject->modelFile,
            Vector3(at.x * scale, at.y * scale, -(at.z * scale)), mapObject->scale, mapObject->rotate,
            cv_ai_slCityFishRad != nullptr ? cv_ai_slCityFishRad->floatValue() : 0.0f);
    }
    // A missing value reads as 0 and replaces the default from reset, so a row without
    // "ProductionSpeed" leaves it at 0, not 100. Population is clamped to 0 to 10000 and
    // Separatism to 0 to 100; ProductionSpeed is not clamped.
    m_factors->population = clampPopulation(static_cast<float>(rowInteger(startRow, "Population")));
    m_factors->production_speed = static_cast<float>(rowInteger(startRow, "ProductionSpeed"));
    m_factors->separatism = std::clamp(static_cast<float>(rowInteger(startRow, "Separatism")), 0.0f, 100.0f);
    CityType = rowText(startRow, "CityType");
    ZoneId = rowText(startRow, "ZoneId");
    makeScriptObject();
}

SLCity::SLCity(int32_t index, std::string id, const Vector3& pos)
    : m_index(index)
    , m_id(std::move(id))
{
    init();
    // A figure with no model file, unit scale and no rotation.
    m_fish = std::make_unique<SLCityFish>(index, std::string(), pos, Vector3(1.0f, 1.0f, 1.0f), Vector3(),
        cv_ai_slCityFishRad != nullptr ? cv_ai_slCityFishRad->floatValue() : 0.0f);
    makeScriptObject();
}

void SLCity::init()
{
    m_nameW = CStringTable::instance().getText("IDS_" + m_id);
    // For the id constructor m_paramsNode is an empty handle.
    m_politics = std::make_unique<SLCityPolitics>(m_paramsNode);
    m_influences = std::make_unique<SLCityInfluences>(this);
    m_dailyQueue = std::make_unique<DailyQueue>(this);
    m_factors = std::make_unique<CCityFactors>();
    army.create(this);
    m_constructionStack = std::make_unique<SLLocalConstructionStack>(this);
    m_buildings = std::make_unique<SLCityBuildings>(this);
}

void SLCity::makeScriptObject()
{
    if (SLCityManager* manager = SLCityManager::getInstance()) {
        // Without a city manager the city gets no script object.
        m_scriptObject = manager->createScriptObject(this);
    }
}

SLCity::~SLCity()
{
    // The queue's commands may still ask for the city while they go.
    m_dailyQueue.reset();
    // Released only after the daily queue.
    m_fortification.reset();
    // Assigning an empty object drops the Lua reference.
    m_scriptObject = LuaPlus::LuaObject();
}

WString SLCity::getZoneNameW() const
{
    return CStringTable::instance().getText(ZoneId + "_zone");
}

std::string SLCity::getTacticMap() const
{
    return rowText(m_paramsNode, "TacticMap");
}

// --- Owner -------------------------------------------------------------------

SLPlayer* SLCity::getPlayer() const
{
    const SLPlayersManager* players = SLPlayersManager::getInstance();
    // Null when there is no manager or the id is unknown.
    return players != nullptr ? players->getPlayer(m_playerId) : nullptr;
}

void SLCity::applyStartParams()
{
    // The current dissent level is passed back through its setter.
    m_politics->setDissentLevel(m_politics->getDissentLevel());
    const SLPlayersManager* players = SLPlayersManager::getInstance();
    const std::string nation = rowText(m_paramsNode, "Nation");
    // Without a players manager the owner id is -1.
    setPlayer(players != nullptr ? players->getPlayerIdByNation(nation) : -1, kStartOfGame);
    const Attr::AttributeHandle& row
        = Attr::findPath(SLCityManager::gameParams(), "StrategicCitiesStartParams." + m_id);
    if (row) {
        for (const std::string& building : split(rowText(row, "Buildings"), " ")) {
            if (!building.empty() && !hasBuilding(building)) {
                m_buildings->completeBuilding(building, true);
            }
        }
    }
    // Set even when no start row exists.
    m_started = true;
}

// --- Figure ------------------------------------------------------------------

const Vector3& SLCity::getFishPos() const
{
    // A static zero vector, so the reference stays valid when the city has no figure.
    static const Vector3 none;
    return m_fish ? m_fish->getPosition() : none;
}

void SLCity::select()
{
    playSelectSound();
    m_selected = true;
    m_position = getFishPos();
    setHilite(true);
}

void SLCity::unselect()
{
    m_selected = false;
    setHilite(false);
}

void SLCity::setHilite(bool lit)
{
    // A selected city stays lit, so setHilite(false) changes nothing while it is selected.
    lit = lit || m_selected;
    setFlag(SLCITY_HILITE, lit);
    if (m_fish) {
        m_fish->setRenderGroup(lit ? SLCityFish::kHiliteGroup : SLCityFish::kRenderGroup);
    }
}

void SLCity::setFlashing(bool on, uint32_t now)
{
    if (!on) {
        m_flashing = false;
        setHilite(false);
        return;
    }
    m_flashing = true;
    // A duration of 0 means no end. The light toggles every 500 ticks.
    m_flashDuration = 0;
    m_flashPeriod = 500;
    m_flashStart = now;
    m_lastFlashChange = now;
}

void SLCity::updateFlashing()
{
    updateFlashing(platform::getTickCount());
}

void SLCity::updateFlashing(uint32_t now)
{
    PROFILE_SCOPE("SLCity::updateFlashing");
    if (!m_flashing) {
        return;
    }
    // Unsigned differences: the tick count wraps after 49 days.
    if (m_flashDuration != 0 && now - m_flashStart >= m_flashDuration) {
        setHilite(false);
        return;
    }
    // A selected city is not toggled, and no city toggles more than once per period.
    if (m_selected || now - m_lastFlashChange < m_flashPeriod) {
        return;
    }
    // A city under the cursor is not toggled, so its light holds.
    if (g_cityUnderCursor != nullptr && g_cityUnderCursor() == this) {
        return;
    }
    m_lastFlashChange = now;
    setHilite(!testFlag(SLCITY_HILITE));
}

void SLCity::playSelectSound()
{
    // Resolved on the first call only. If the app does not exist yet, the path stays empty for the
    // rest of the process.
    static const std::string path = [] {
        const CTorvane* app = CTorvane::getInstance();
        return app != nullptr ? app->GetSoundFXPath("SelectCity") : std::string();
    }();
    // While a sound is recorded, no new one starts until stopSelectSound clears it.
    if (g_selectSound >= 0) {
        return;
    }
    MediaCenter* media = MediaCenter::getInstance();
    SoundFXManager* effects = media != nullptr ? media->getSoundFX() : nullptr;
    if (path.empty() || effects == nullptr || !effects->enabled) {
        return;
    }
    const int played = effects->play(path, Vector3(), false, SoundFXManager::kGuiPriority, false, -1.0f);
    // A negative result from play leaves no sound recorded.
    g_selectSound = played >= 0 ? played : -1;
}

void SLCity::stopSelectSound()
{
    if (g_selectSound < 0) {
        return;
    }
    MediaCenter* media = MediaCenter::getInstance();
    if (SoundFXManager* effects = media != nullptr ? media->getSoundFX() : nullptr) {
        effects->stop(g_selectSound, true, 0);
    }
    g_selectSound = -1;
}

void SLCity::setCityUnderCursorFunction(CityUnderCursorFunction function)
{
    g_cityUnderCursor = function;
}

void SLCity::setLeaderLevelFunction(LeaderLevelFunction function)
{
    g_leaderLevel = function;
}

int32_t SLCity::leaderLevel(int32_t personId)
{
    return g_leaderLevel != nullptr ? g_leaderLevel(personId) : -1;
}

// --- Queries -----------------------------------------------------------------

bool SLCity::hasBuilding(const std::string& building) const
{
    return m_buildings->isBuilt(building);
}

int32_t SLCity::freeGarrisonSlots(int32_t squadsLimit, int32_t squads, int32_t squadQueries)
{
    // The limit is capped at 50 and the result can go negative. For example, limit 60, 20 squads
    // and 5 queries give 50 - 20 - 5 = 25.
    return std::min(squadsLimit, 50) - squads - squadQueries;
}

int32_t SLCity::getFreeGarrisonSlots() const
{
    const SLPlayer* owner = getPlayer();
    // Without an owner the limit is 50; without an army there are 0 squads.
    return freeGarrisonSlots(owner != nullptr ? owner->ArmySquadsLimit : 50, army ? army->getCount() : 0,
        static_cast<int32_t>(m_constructionStack->squadQueries.size()));
}

bool SLCity::hasBordersOn(int32_t playerId) const
{
    const SLZoneBorders* borders = SLZoneBorders::getInstance();
    return borders != nullptr && borders->bordersPlayer(this, playerId);
}

bool SLCity::isSeaCity() const
{
    const SLFastPathFinder* finder = SLFastPathFinder::getInstance();
    // The path finder's node is found by the city's index.
    const SLFPFNode* node = finder != nullptr ? finder->getNode(m_index) : nullptr;
    if (node == nullptr) {
        return false;
    }
    // One sea link to the city's node is enough.
    return std::any_of(node->links.begin(), node->links.end(),
        [](const SLFPFLink& link) { return link.type == SLFPFLink::Sea; });
}

float SLCity::getRealLifeQuality() const
{
    // The bonus is a percentage clamped to 0 to 200. Life quality 50 with bonus 150 gives 75, and
    // a bonus of 300 counts as 200 and gives 100.
    const float bonus = std::clamp(m_factors->bonus_life_quality, 0.0f, 200.0f);
    return m_factors->life_quality * bonus * 0.01f;
}
