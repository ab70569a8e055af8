/*
 * Keeps one city's fortification on the strategic map: its figure, garrison army, artillery strike
 * count and the construction a general runs on it. Both constructors go through init, which sizes
 * the battle circle and enters the fortification in a list of live ones; the destructor leaves
 * that list and getFortAtPoint walks it. dailyUpdate counts construction down and gives up when
 * the builder leaves the game or the city's nation. On the last day it calls completeBuilding and
 * posts the messages, and afterwards it adds to the strike count. store and restore write the
 * fields as one binary blob whose order both must share, plus the army, the flags as decimal text
 * and the visibility.
 */
#include "StrategicLevel/cities/SLFortification.h"

#include "StrategicLevel/actors/SLPersonManager.h"
#include "StrategicLevel/actors/SLPlayersManager.h"
#include "StrategicLevel/cities/SLCity.h"
#include "StrategicLevel/cities/SLCityLinks.h"
#include "StrategicLevel/cities/SLCityManager.h"
#include "StrategicLevel/cities/SLCityMapObjects.h"
#include "StrategicLevel/cities/SLPersonHooks.h"
#include "StrategicLevel/game/SLGame.h"
#include "StrategicLevel/messages/SLMessageManager.h"
#include "StrategicLevel/visuals/SLCityFish.h"
#include "app/MsgBoxBridge.h"
#include "foundation/attr/AttributeTree.h"
#include "foundation/cvars/CVarCatalogue.h"
#include "foundation/log/Log.h"
#include "foundation/math/CRandom.h"
#include "foundation/profiler/Profiler.h"
#include "foundation/text/NumberFormat.h"
#include "gamegui/texts/CStringTable.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Five 4-byte fields and the 1-byte guard flag that store writes: 5 x 4 + 1 = 21 bytes.
constexpr uint16_t kFortPayloadSize = 21;

// A function-local static, so the list exists before the first fortification is built, whatever
// the order of static initialization.
std::vector<SLFortification*>& liveFortifications()
{
    static std::vector<SLFortification*> all;
    return all;
}

// A cvar missing from the catalogue reads as 0, so a missing strike maximum stops growth and a
// missing battle radius gives a circle of 0.
float fortCvar(const CVar* variable)
{
    return variable != nullptr ? variable->floatValue() : 0.0f;
}

// The flag word's text form: decimal digits only.
bool parseFlagText(const std::string& text, uint32_t& out)
{
    // Ten digits are the most a 32-bit value needs (4294967295), and a string of digits only, at
    // most ten long, cannot make stoull throw; "4294967296" passes this check and is turned away
    // by the range test below.
    if (text.empty() || text.size() > 10
        || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return false;
    }
    const unsigned long long value = std::stoull(text);
    if (value > 0xFFFFFFFFull) {
        return false;
    }
    out = static_cast<uint32_t>(value);
    return true;
}

} // namespace

SLFortification::SLFortification(SLCity* city, const Vector3& figurePos)
    : m_city(city)
    , m_figurePos(figurePos)
{
    // init runs first and does not touch the figure; the figure is then made at the given point
    // with unit scale and a default rotation.
    init();
    m_fish = std::make_unique<SLCityFish>(
        -1, std::string(), figurePos, Vector3(1.0f, 1.0f, 1.0f), Vector3(), figureRadius);
}

SLFortification::SLFortification(SLCity* city, const SLCityMapObject& mapObject)
    : m_city(city)
{
    init();
    const float scale = cv_ai_slMapCityScale != nullptr ? cv_ai_slMapCityScale->floatValue() : 1.0f;
    const Vector3& at = mapObject.translate;
    // The map object's coordinates are scaled by "ai_slMapCityScale" (1 when missing) and the z
    // axis is mirrored.
    m_figurePos = Vector3(at.x * scale, at.y * scale, -(at.z * scale));
    if (cv_ai_slCityFishRad != nullptr) {
        figureRadius = cv_ai_slCityFishRad->floatValue();
    }
    m_fish = std::make_unique<SLCityFish>(
        -1, mapObject.modelFile, m_figurePos, mapObject.scale, mapObject.rotate, figureRadius);
    m_radiusSet.setPos(m_figurePos);
    const Attr::AttributeHandle row = city != nullptr ? city->getParamsNode() : Attr::nullAttribute();
    // A city without a params node reads "Fortification" as false here, so its fortification
    // starts hidden and not built.
    if (SLSaveNodes::getBoolean(row, "Fortification")) {
        BuildingTimer = 0;
        // A fortification that the map data marks as built starts with its strikes full.
        ArtStrikesCount = fortCvar(cv_ai_slFortStrikeMax);
        setVisible(true);
    } else {
        setVisible(false);
    }
}

void SLFortification::init()
{
    army.create(this);
    // crtRand() % 10 gives 0..9, so the panel picture is one of 1..10.
    PictNum = crtRand() % 10 + 1;
    // The circle "BattleRadius": the configured radius within the
    // description's bounds.
    m_battleRadius = fortCvar(cv_ai_slFortBattleRad);
    const Attr::AttributeHandle& description
        = Attr::findPath(SLCityManager::gameParams(), "Radiuses.Fortification");
    // Without the "Radiuses.Fortification" description the configured radius stays unclamped. With
    // MinRadius 50, MaxRadius 200 and a cvar of 300 the circle is 200; a description whose maximum
    // lies below its minimum leaves the value as configured.
    if (description) {
        const auto low
            = static_cast<float>(Attr::getFloatValue(Attr::findChild(description, "MinRadius"), 0.0));
        const auto high
            = static_cast<float>(Attr::getFloatValue(Attr::findChild(description, "MaxRadius"), 0.0));
        m_radiusSet.addRadiusFromParams(description, "BattleRadius", m_battleRadius);
        if (high >= low) {
            m_battleRadius = std::clamp(m_battleRadius, low, high);
        }
    }
    m_radiusSet.setPos(m_figurePos);
    m_radiusSet.setVisible(false);
    // Registered last, so the list holds only fully initialized fortifications; the destructor
    // removes this pointer again.
    liveFortifications().push_back(this);
}

SLFortification::~SLFortification()
{
    // The info panel of this city is closed so it does not go on showing a fortification that is
    // gone.
    if (SLGame* game = SLGame::get(); game != nullptr && m_city != nullptr) {
        game->screens().removeFortificationPanel(m_city->getId());
    }
    auto& all = liveFortifications();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

const std::vector<SLFortification*>& SLFortification::getAll()
{
    return liveFortifications();
}

// --- Building ----------------------------------------------------------------

void SLFortification::startBuilding(SLPerson* person)
{
    // -1 means the person has no "General" profession, or there is no person or no hook.
    const int32_t level = personProfessionLevel(person, "General");
    if (level < 0) {
        return;
    }
    // From level 18 on the formula gives no days at all: the general would
    // pay for a fortification that never comes, so it takes one day.
    BuildingTimer = std::max(35 - 2 * level, 1);
    // The full duration is kept beside the countdown: a level-10 general sets both to 35 - 20 = 15
    // days.
    BuildingTimeMax = BuildingTimer;
    BuilderId = person->getId();
}

void SLFortification::abandonBuilding()
{
    BuildingTimer = -1;
    BuildingTimeMax = -1;
    BuilderId = -1;
}

void SLFortification::dailyUpdate()
{
    PROFILE_SCOPE("SLFortification::dailyUpdate");
    // Only a construction in progress counts down; 0 (built) and -1 (not building) go straight to
    // the artillery.
    if (BuildingTimer > 0 && BuilderId >= 0) {
        const SLPersonManager* persons = SLPersonManager::getInstance();
        SLPerson* builder = persons != nullptr ? persons->getPerson(BuilderId) : nullptr;
        // A builder who has left the game ends the construction without its flags being touched.
        if (builder == nullptr || !isPersonInGame(builder)) {
            abandonBuilding();
            return;
        }
        // A builder now serving a nation other than the city's owner loses both the construction
        // and its fortification mode.
        if (m_city == nullptr || builder->getPlayerId() != m_city->getPlayerId()) {
            abandonBuilding();
            builder->setFlag(SLPERSON_FORT_MODE, false);
            return;
        }
        --BuildingTimer;
        if (BuildingTimer > 0) {
            return;
        }
        // On the day the timer reaches 0, BuildingTimer is 0 below, so the strikes begin to grow
        // that same day.
        completeBuilding();
        postCompletionMessages(builder);
    }
    const float most = fortCvar(cv_ai_slFortStrikeMax);
    const float reload = fortCvar(cv_ai_slFortArtStrikeReloadDays);
    // A reload of 0 days would divide by zero: no growth then.
    if (most > ArtStrikesCount && (BuildingTimer == 0 || isVisible()) && reload > 0.0f) {
        // With a reload of 4 days the count grows by 0.25 a day and stops once it reaches the
        // maximum; from 2.9 with a maximum of 3 it ends at 3.15.
        ArtStrikesCount += 1.0f / reload;
    }
}

void SLFortification::completeBuilding()
{
    // The built state is set before the builder lookup, so the fortification counts as built even
    // when the builder is gone.
    BuildingTimer = 0;
    setVisible(true);
    const SLPersonManager* persons = SLPersonManager::getInstance();
    SLPerson* builder = BuilderId >= 0 && persons != nullptr ? persons->getPerson(BuilderId) : nullptr;
    if (builder == nullptr) {
        return;
    }
    builder->setFlag(SLPERSON_FORT_MODE, false);
    // The builder's war-AI task ends only when the persons have set the hook.
    if (SLPersonHooks::get().endFortificationTask != nullptr) {
        SLPersonHooks::get().endFortificationTask(builder);
    }
}

void SLFortification::postCompletionMessages(const SLPerson* builder) const
{
    const SLPlayer* owner = m_city != nullptr ? m_city->getPlayer() : nullptr;
    const WString builderName = personFullName(builder);
    // The game message goes out for every owner; the message box below appears only for the local
    // human player.
    if (SLMessage* message = postGameMessage(5, "IDS_MSG_OnFortificationDone")) {
        message->addArgument("person", builderName, personLinkScript(builder->getId()));
        if (m_city != nullptr) {
            message->addArgument("city", m_city->getNameW(), cityLinkScript(m_city->getName()));
        }
        if (owner != nullptr) {
            message->setSource(owner->getNationW());
        }
    }
    const SLPlayersManager* players = SLPlayersManager::getInstance();
    // The box appears only for a city of the local player, with that player's AI off and the
    // gameplay option on; a non-null owner also means m_city is non-null, which the lines below
    // rely on.
    if (owner == nullptr || !owner->isMyPlayer() || players == nullptr || players->isMyPlayerAIEnabled()
        || !isOptionEnabled("OptionsGameplay_FortBuildingDone_Check")) {
        return;
    }
    const std::string actions = fortificationDoneActions(m_city->getName());
    showFilledMsgBoxHT(1, WString(), actions, "IDS_MSG_OnFortificationDoneMsgBox",
        u"person|" + builderName + u"|city|" + m_city->getNameW(), "IDS_PROCEED,IDS_CLOSE");
}

// --- Figure ------------------------------------------------------------------

void SLFortification::setVisible(bool on)
{
    figureShown = on;
    if (m_fish) {
        m_fish->show(on);
    }
}

void SLFortification::setHilite(bool on)
{
    // A selected fortification stays lit whatever the caller asks.
    on = on || hasFlag(SLFORT_SELECTED);
    setFlag(SLFORT_HILITE, on);
    hilite = on;
    if (m_fish) {
        m_fish->setRenderGroup(on ? SLCityFish::kHiliteGroup : SLCityFish::kRenderGroup);
    }
}

WString SLFortification::getNameW() const
{
    return CStringTable::formatSpecString(
        "IDS_Battle_FortName", m_city != nullptr ? m_city->getNameW() : WString(), WString(), WString());
}

bool SLFortification::addBattleArmies(std::vector<SLSquad*>& squads) const
{
    // Without a city there is no garrison and no owner, so nothing is added; the result is true in
    // every case.
    if (m_city == nullptr) {
        return true;
    }
    if (const SLArmy* garrison = m_city->getArmy()) {
        const std::vector<SLSquad*>& own = garrison->getSquads();
        squads.insert(squads.end(), own.begin(), own.end());
    }
    const SLPlayer* owner = m_city->getPlayer();
    const SLPersonManager* persons = SLPersonManager::getInstance();
    if (owner == nullptr || persons == nullptr) {
        return true;
    }
    // Each of the owner's persons that is in the game, has an army and is on land joins when the
    // fortification lies within its own army radius or within the battle circle. Squads are
    // appended after those already in the vector.
    for (int32_t id : owner->personIds) {
        SLPerson* person = persons->getPerson(id);
        if (person == nullptr || !isPersonInGame(person) || person->getArmy() == nullptr
            || person->isAtSea()) {
            continue;
        }
        const Vector3 offset = person->getPos() - m_figurePos;
        const float distance = std::sqrt(offset.lengthSquared());
        if (distance <= person->getMaxArmyRadius() || distance <= m_battleRadius) {
            const std::vector<SLSquad*>& theirs = person->getArmy()->getSquads();
            squads.insert(squads.end(), theirs.begin(), theirs.end());
        }
    }
    return true;
}

// --- Save --------------------------------------------------------------------

void SLFortification::store(const Attr::AttributeHandle& cityNode) const
{
    const Attr::AttributeHandle node
        = SLSaveNodes::freshChild(cityNode, "SLFortification", Attr::TYPE_OBJECT);
    SLSaveNodes::Writer writer;
    // The order of these writes is the layout of the blob; restore reads the same fields in the
    // same order and sizes.
    writer.put(&BuilderId, 4);
    writer.put(&BuildingTimer, 4);
    writer.put(&BuildingTimeMax, 4);
    writer.put(&ArtStrikesCount, 4);
    writer.put(&PictNum, 4);
    const uint8_t guard = IsGuardModeOn ? 1 : 0;
    writer.put(&guard, 1);
    writer.store(node, "SLFortification");
    army->store(true, node);
    // The flags go as decimal text, which restore parses back with parseFlagText.
    SLSaveNodes::setString(node, "Flags", std::to_string(flags));
    Attr::getOrCreateChild(node, "IsVisible", Attr::TYPE_BOOLEAN)
        ->setValueString(figureShown ? "true" : "false");
}

bool SLFortification::restore(const Attr::AttributeHandle& cityNode)
{
    const Attr::AttributeHandle& node = Attr::findChild(cityNode, "SLFortification");
    if (!node) {
        return false;
    }
    const std::string where = m_city != nullptr ? m_city->getName() : std::string("?");
    const Attr::AttributeHandle& blob = Attr::findChild(node, "SLFortification");
    if (blob && blob->getType() == Attr::TYPE_BINARY) {
        SLSaveNodes::Reader reader;
        // If the blob does not load, the fields keep their values, but the army, flags and
        // visibility below are still restored.
        if (reader.load(blob, "SLFortification")) {
            const SharedPtr<QCC::DataChunk> bytes = blob->getValue<Attr::TYPE_BINARY>();
            // The two bytes after the first, low byte first, are read as the stored payload size;
            // a shorter blob still loads, with its missing fields read as 0.
            const uint32_t stored
                = static_cast<uint32_t>(bytes->data[1]) | (static_cast<uint32_t>(bytes->data[2]) << 8);
            if (stored < kFortPayloadSize) {
                logWarning("SLFortification: the fortification of \"%s\" holds %u of %u bytes; the fields "
                           "past them read as 0",
                    where.c_str(), stored, kFortPayloadSize);
            }
            uint8_t guard = 0;
            reader.get(&BuilderId, 4);
            reader.get(&BuildingTimer, 4);
            reader.get(&BuildingTimeMax, 4);
            reader.get(&ArtStrikesCount, 4);
            reader.get(&PictNum, 4);
            reader.get(&guard, 1);
            IsGuardModeOn = guard != 0;
        }
    } else {
        // Older saves: one attribute per field.
        BuilderId = SLSaveNodes::getInteger(node, "BuilderId", BuilderId);
        BuildingTimer = SLSaveNodes::getInteger(node, "BuildingTimer", BuildingTimer);
        BuildingTimeMax = SLSaveNodes::getInteger(node, "BuildingTimeMax", BuildingTimeMax);
        ArtStrikesCount = SLSaveNodes::getFloat(node, "ArtStrikesCount", ArtStrikesCount);
        PictNum = SLSaveNodes::getInteger(node, "PictNum", PictNum);
        if (Attr::findChild(node, "IsGuardModeOn")) {
            IsGuardModeOn = SLSaveNodes::getBoolean(node, "IsGuardModeOn");
        }
    }
    army->restore(node, true);
    const std::string flagText = SLSaveNodes::getString(node, "Flags");
    // An empty or missing "Flags" leaves the flags as they are; text that does not parse is logged
    // and also leaves them.
    if (!flagText.empty()) {
        uint32_t value = 0;
        if (parseFlagText(flagText, value)) {
            flags = value;
        } else {
            logWarning("SLFortification: \"Flags\" of the fortification of \"%s\" (\"%s\") is no flag word; "
                       "the flags stay",
                where.c_str(), flagText.c_str());
        }
    }
    setVisible(SLSaveNodes::getBoolean(node, "IsVisible"));
    return true;
}

SLFortification* getFortAtPoint(const Vector3& point)
{
    // The list is in creation order, so where figures overlap the oldest shown fortification wins;
    // the test is strict, so a point exactly on the radius misses.
    for (SLFortification* fortification : liveFortifications()) {
        const Vector3 offset = fortification->getFishPos() - point;
        if (fortification->figureShown
            && offset.lengthSquared() < fortification->figureRadius * fortification->figureRadius) {
            return fortification;
        }
    }
    return nullptr;
}
