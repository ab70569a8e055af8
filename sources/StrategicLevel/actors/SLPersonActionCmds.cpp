// The person orders: their common save, walking to a point or after a
// person, sailing, attacking and exchanging squads.
#include "StrategicLevel/actors/SLPersonActionCmds.h"

#include "StrategicLevel/actors/SLArmy.h"
#include "StrategicLevel/actors/SLPerson.h"
#include "StrategicLevel/actors/SLPersonManager.h"
#include "StrategicLevel/actors/SLPersonSeaRoute.h"
#include "StrategicLevel/actors/SLPlayer.h"
#include "StrategicLevel/actors/SLPlayersManager.h"
#include "StrategicLevel/actors/SLSquad.h"
#include "StrategicLevel/ai/SLPlayerAI.h"
#include "StrategicLevel/ai/SLWarAI.h"
#include "StrategicLevel/cities/SLCity.h"
#include "StrategicLevel/cities/SLCityManager.h"
#include "StrategicLevel/cities/SLFortification.h"
#include "StrategicLevel/construction/SLChunkFields.h"
#include "StrategicLevel/construction/SLConstructionNotices.h"
#include "StrategicLevel/diplomacy/CRelationsManager.h"
#include "StrategicLevel/game/SLBattles.h"
#include "StrategicLevel/game/SLGame.h"
#include "StrategicLevel/map/CStrategicMap.h"
#include "foundation/attr/AttributeTree.h"
#include "foundation/log/Log.h"
#include "foundation/script/ScriptManager.h"
#include "foundation/text/ValueConversions.h"
#include "gamegui/texts/CStringTable.h"

#include <cmath>
#include <sstream>

namespace {

// Positions are kept as floats; squares are compared in doubles so that
// far points do not overflow.
double planarDistanceSquared(const Vector3& a, const Vector3& b)
{
    // Only x and z count. For example, (0,5,0) and (3,0,4) are 25 apart squared here, and 50 in
    // distanceSquared.
    const double dx = static_cast<double>(a.x) - b.x;
    const double dz = static_cast<double>(a.z) - b.z;
    return dx * dx + dz * dz;
}

double distanceSquared(const Vector3& a, const Vector3& b)
{
    const double dy = static_cast<double>(a.y) - b.y;
    return planarDistanceSquared(a, b) + dy * dy;
}

double toleranceSquared(int32_t tolerance)
{
    // The square is taken in double, because an int32 square would overflow for a tolerance above
    // 46340.
    return static_cast<double>(tolerance) * tolerance;
}

SLPlayer* territoryOwner(const Vector3& point)
{
    // Without a map instance there is no owner, and the callers treat that as unowned ground.
    CStrategicMap* map = CStrategicMap::getInstance();
    return map != nullptr ? map->getPlayerOfTerritory(point) : nullptr;
}

const SLRelation* relationRecord(int32_t from, int32_t to)
{
    const CRelationsManager* relations = CRelationsManager::getInstance();
    return relations != nullptr ? relations->getRelation(from, to) : nullptr;
}

void openSwap(SLArmy* other, const WString& otherName, SLPerson* actor)
{
    // Without a game, nothing opens and the caller still finishes its order.
    if (SLGame* game = SLGame::get()) {
        game->screens().openArmySwap(other, otherName, actor);
    }
}

// Drops the actor's task when it is of the type.
void dropTaskOfType(SLPerson* actor, int32_t type)
{
    SLWarAITask* task = actor != nullptr ? actor->getTaskAI() : nullptr;
    if (task != nullptr && task->type == type) {
        actor->setTaskAI(nullptr);
    }
}

// For example, {3, 7} becomes "3 7" and an empty list becomes "".
std::string joinIds(const std::vector<int32_t>& ids)
{
    std::string text;
    for (size_t i = 0; i < ids.size(); ++i) {
        text += (i == 0 ? "" : " ") + std::to_string(ids[i]);
    }
    return text;
}

// Whole decimal numbers separated by blanks; false on anything else.
bool parseIds(const std::string& text, std::vector<int32_t>& out)
{
    // Empty or blank text succeeds and adds nothing. On a bad part, out keeps the ids read before
    // it, so load clears the list after a failure.
    std::istringstream in(text);
    std::string part;
    while (in >> part) {
        char* end = nullptr;
        const long value = std::strtol(part.c_str(), &end, 10);
        // The range test keeps a long that is wider than 32 bits from being silently truncated.
        if (end == part.c_str() || *end != '\0' || value < INT32_MIN || value > INT32_MAX) {
            return false;
        }
        out.push_back(static_cast<int32_t>(value));
    }
    return true;
}

bool parseVector(const std::string& text, Vector3& out)
{
    std::istringstream in(text);
    std::vector<float> parts;
    std::string part;
    while (in >> part) {
        char* end = nullptr;
        const float value = std::strtof(part.c_str(), &end);
        if (end == part.c_str() || *end != '\0' || !std::isfinite(value)) {
            return false;
        }
        parts.push_back(value);
    }
    // Exactly three finite numbers are required: "1 2" and "1 2 3 4" fail. out is only assigned on
    // success.
    if (parts.size() != 3) {
        return false;
    }
    out = Vector3(parts[0], parts[1], parts[2]);
    return true;
}

} // namespace

// --- SLPersonCommand ---

SLPersonCommand::SLPersonCommand() = default;
SLPersonCommand::~SLPersonCommand() = default;

void SLPersonCommand::getParams(std::string& text) const
{
    ObjectCommand<SLPerson>::getParams(text);
}

// --- SLPersonActionCmd ---

SLPerson* SLPersonActionCmd::personById(int32_t id)
{
    const SLPersonManager* persons = SLPersonManager::getInstance();
    // A negative id gives null without asking the manager.
    return persons != nullptr && id >= 0 ? persons->getPerson(id) : nullptr;
}

int32_t SLPersonActionCmd::execute(int32_t phase)
{
    // Only a start without an actor ends here, with exit code 1. Any other case keeps running, and
    // the subclass's update decides what happens.
    if (phase == CMD_PHASE_START && m_actor == nullptr) {
        exitCode = 1;
        return CMD_RESULT_DONE;
    }
    return CMD_RESULT_RUNNING;
}

bool SLPersonActionCmd::lostActor()
{
    if (m_actor != nullptr) {
        return false;
    }
    // Callers return finished right after this, so a vanished actor always ends the order with
    // exit code 1.
    exitCode = 1;
    return true;
}

void SLPersonActionCmd::save(const SharedPtr<Attr::AbstractAttribute>& node)
{
    AbstractCommand::save(node);
    // -1 marks an order saved without an actor; load then leaves m_actor unset.
    SLSaveNodes::setInteger(node, "ActorId", m_actor != nullptr ? m_actor->getId() : -1);
}

bool SLPersonActionCmd::load(const SharedPtr<Attr::AbstractAttribute>& node)
{
    if (!node || !AbstractCommand::load(node)) {
        return false;
    }
    const int32_t id = SLSaveNodes::getInteger(node, "ActorId", -1);
    // Kept without an actor: it then ends at its start with exit code 1
    // instead of vanishing from the plan it stands in.
    if (id < 0) {
        return true;
    }
    // An id the manager no longer knows also leaves the actor null, so execute ends the order at
    // its start.
    m_actor = personById(id);
    return true;
}

// --- SLCmdCityProperty ---

void SLCmdCityProperty::saveCity(const SharedPtr<Attr::AbstractAttribute>& node) const
{
    if (m_city != nullptr) {
        SLSaveNodes::setString(node, "City", m_city->getName());
    }
}

void SLCmdCityProperty::loadCity(const SharedPtr<Attr::AbstractAttribute>& node)
{
    const std::string id = SLSaveNodes::getString(node, "City");
    const SLCityManager* cities = SLCityManager::getInstance();
    // A missing "City" key or an unknown name leaves the city null; the orders that use it then
    // finish without acting.
    m_city = !id.empty() && cities != nullptr ? cities->getCity(id) : nullptr;
}

// --- SLTargetActionCmd ---

SLTargetActionCmd::SLTargetActionCmd(SLPerson* actor, SLCity* city, bool isFortification)
    : SLPersonActionCmd(actor)
    , m_targetCity(city)
    , m_isFortification(isFortification)
{
}

SLTargetActionCmd::SLTargetActionCmd(SLPerson* actor, int32_t targetPersonId)
    : SLPersonActionCmd(actor)
    , m_targetPersonId(targetPersonId)
{
}

int32_t SLTargetActionCmd::update()
{
    // The target orders finish at once unless a subclass replaces update.
    return CMD_UPDATE_FINISHED;
}

void SLTargetActionCmd::save(const SharedPtr<Attr::AbstractAttribute>& node)
{
    SLPersonActionCmd::save(node);
    SLSaveNodes::setInteger(node, "TargetPersonId", m_targetPersonId);
    Attr::getOrCreateChild(node, "IsFortification", Attr::TYPE_BOOLEAN)
        ->setValueString(boolToString(m_isFortification));
    if (m_targetCity != nullptr) {
        SLSaveNodes::setString(node, "City", m_targetCity->getName());
    }
}

bool SLTargetActionCmd::load(const SharedPtr<Attr::AbstractAttribute>& node)
{
    if (!node) {
        return false;
    }
    (void)SLPersonActionCmd::load(node);
    m_targetPersonId = SLSaveNodes::getInteger(node, "TargetPersonId", 0);
    m_isFortification = SLSaveNodes::getBoolean(node, "IsFortification");
    const std::string id = SLSaveNodes::getString(node, "City");
    // Without a "City" key the city set earlier stays, and the order targets the person by id.
    if (!id.empty()) {
        const SLCityManager* cities = SLCityManager::getInstance();
        m_targetCity = cities != nullptr ? cities->getCity(id) : nullptr;
    }
    return true;
}

SLArmy* SLTargetActionCmd::getTargetArmy() const
{
    // A city target wins over the person id. A fortification gives its army only once built.
    if (m_targetCity != nullptr) {
        if (!m_isFortification) {
            return m_targetCity->getArmy();
        }
        const SLFortification* fortification = m_targetCity->getFortification();
        return fortification != nullptr && fortification->isBuilt() ? fortification->getArmy() : nullptr;
    }
    const SLPerson* target = personById(m_targetPersonId);
    // A person who is out of the game has no army here.
    return target != nullptr && target->isInGame() ? target->getArmy() : nullptr;
}

// --- SLGoToPointActionCmd ---

SLGoToPointActionCmd::SLGoToPointActionCmd(
    const Vector3& point, SLPerson* actor, int32_t tolerance, std::string label)
    : SLPersonActionCmd(actor)
    , m_point(point)
    , m_tolerance(tolerance)
    , m_label(std::move(label))
{
}

SLGoToPointActionCmd::~SLGoToPointActionCmd()
{
    // A walk that ends for any reason leaves no stale path on the actor.
    if (m_actor != nullptr) {
        m_actor->clearPath();
    }
}

bool SLGoToPointActionCmd::isWithin(const Vector3& where, const Vector3& target, int32_t tolerance)
{
    // A tolerance of 0 could never be met: it counts as 1.
    return toleranceSquared(std::max(tolerance, 1)) > planarDistanceSquared(where, target);
}

int32_t SLGoToPointActionCmd::execute(int32_t phase)
{
    if (phase != CMD_PHASE_START) {
        return CMD_RESULT_RUNNING;
    }
    // The path is sought once, at the start; update never searches again.
    if (m_actor == nullptr || !m_actor->findPath(m_point, false)) {
        exitCode = 1;
        return CMD_RESULT_DONE;
    }
    return CMD_RESULT_RUNNING;
}

int32_t SLGoToPointActionCmd::update()
{
    if (lostActor()) {
        return CMD_UPDATE_FINISHED;
    }
    // Arrival is tested before movement, so an actor that stops exactly inside the tolerance
    // finishes with exit code 0.
    if (isWithin(m_actor->getPos(), m_point, m_tolerance)) {
        m_actor->clearPath();
        return CMD_UPDATE_FINISHED;
    }
    // Stopped short (a refused crossing, the end of a cut path): waiting
    // would hold the queue for ever.
    if (!m_actor->isMoving()) {
        exitCode = 1;
        return CMD_UPDATE_FINISHED;
    }
    return CMD_UPDATE_RUNNING;
}

void SLGoToPointActionCmd::save(const SharedPtr<Attr::AbstractAttribute>& node)
{
    SLPersonActionCmd::save(node);
    NetDataChunk chunk;
    uint8_t* at = chunk.payload;
    // The record holds the tolerance and then x, y, z. load reads them back in this order.
    at = writeChunkValue(chunk, at, m_tolerance);
    at = writeChunkValue(chunk, at, m_point.x);
    at = writeChunkValue(chunk, at, m_point.y);
    writeChunkValue(chunk, at, m_point.z);
    SLConstructionSave::storeChunk(node, "SLGoToPointActionCmd", chunk);
}

bool SLGoToPointActionCmd::load(const SharedPtr<Attr::AbstractAttribute>& node)
{
    // The base load runs first and returns false on a null node; the null check here then returns
    // before anything else is read.
    const bool ok = SLPersonActionCmd::load(node);
    if (!node) {
        return false;
    }
    // The label is not saved and comes back empty.
    m_label.clear();
    // A save without the binary record uses the older keyed fields, with a tolerance of 1 when
    // that key is missing.
    if (!SLConstructionSave::has(node, "SLGoToPointActionCmd")) {
        m_point = Vector3(SLSaveNodes::getFloat(node, "PosX", 0.0f),
            SLSaveNodes::getFloat(node, "PosY", 0.0f), SLSaveNodes::getFloat(node, "PosZ", 0.0f));
        m_tolerance = SLSaveNodes::getInteger(node, "Tolerance", 1);
        return ok;
    }
    NetDataChunk chunk;
    SLChunkReader reader(chunk);
    if (SLConstructionSave::restoreChunk(node, "SLGoToPointActionCmd", chunk, "SLGoToPointActionCmd")
        && reader.readInt(m_tolerance) && reader.readFloat(m_point.x) && reader.readFloat(m_point.y)
        && reader.readFloat(m_point.z)) {
        return ok;
    }
    // A broken walk is not guessed at: it ends at its start.
    logWarning("SLGoToPointActionCmd: the saved target is cut short; the walk is dropped");
    // Clearing the actor makes execute end the walk with exit code 1.
    m_actor = nullptr;
    return false;
}

const std::string& SLGoToPointActionCmd::getTypeName() const
{
    static const std::string name("SLGoToPointActionCmd");
    return name;
}

// --- SLGoToPersonActionCmd ---

SLGoToPersonActionCmd::SLGoToPersonActionCmd(SLPerson* actor, int32_t targetId, int32_t tolerance)
    : SLPersonActionCmd(actor)
    , m_targetId(targetId)
    , m_tolerance(tolerance)
{
}

SLGoToPersonActionCmd::~SLGoToPersonActionCmd()
{
    if (m_actor != nullptr) {
        m_actor->clearPath();
    }
}

SLPerson* SLGoToPersonActionCmd::target() const
{
    // The target is looked up by id on each call, so a person who has been removed gives null and
    // the pursuit ends.
    return personById(m_targetId);
}

bool SLGoToPersonActionCmd::isTargetAccessible(SLPerson* person) const
{
    // An empty list puts no limit on where the target may go. Otherwise the owner of the target's
    // territory must be listed, and unowned ground fails.
    if (m_territories.empty()) {
        return true;
    }
    const SLPlayer* owner = person != nullptr ? territoryOwner(person->getPos()) : nullptr;
    return owner != nullptr
        && std::find(m_territories.begin(), m_territories.end(), owner->getId()) != m_territories.end();
}

int32_t SLGoToPersonActionCmd::execute(int32_t phase)
{
    if (phase != CMD_PHASE_START) {
        return CMD_RESULT_RUNNING;
    }
    SLPerson* followed = target();
    if (m_actor == nullptr || followed == nullptr || !m_actor->findPath(followed->getPos(), false)) {
        exitCode = 1;
        return CMD_RESULT_DONE;
    }
    // This position is the starting point for the first extrapolated repath.
    m_lastTargetPos = followed->getPos();
    return CMD_RESULT_RUNNING;
}

int32_t SLGoToPersonActionCmd::update()
{
    SLPerson* followed = target();
    if (lostActor() || followed == nullptr || !followed->isInGame() || !isTargetAccessible(followed)) {
        exitCode = 1;
        return CMD_UPDATE_FINISHED;
    }
    const Vector3 now = followed->getPos();
    // The global step counter sets the rhythm, so repaths happen on steps that are multiples of
    // 50, not 50 steps after the start. The path aims ahead by the target's last move: previous
    // (100,0,0) and now (110,0,0) aim at (120,0,0). A failed search keeps the old path.
    if (SLPersonManager::getStepCounter() % 50 == 0) {
        const Vector3 previous = m_lastTargetPos;
        m_lastTargetPos = now;
        (void)m_actor->findPath(now + (now - previous), false);
    }
    // Unlike isWithin, this test measures in 3D and sets no minimum tolerance.
    if (toleranceSquared(m_tolerance) > distanceSquared(m_actor->getPos(), now)) {
        m_actor->clearPath();
        return CMD_UPDATE_FINISHED;
    }
    return CMD_UPDATE_RUNNING;
}

void SLGoToPersonActionCmd::save(const SharedPtr<Attr::AbstractAttribute>& node)
{
    SLPersonActionCmd::save(node);
    SLSaveNodes::setInteger(node, "TargetId", m_targetId);
    SLSaveNodes::setInteger(node, "Tolerance", m_tolerance);
    SLSaveNodes::setString(node, "OldTargetPos", vector3ToString(m_lastTargetPos));
    // The territories are saved as blank-separated ids, the form parseIds reads back.
    SLSaveNodes::setString(node, "AccessibledTerritories", joinIds(m_territories));
}

bool SLGoToPersonActionCmd::load(const SharedPtr<Attr::AbstractAttribute>& node)
{
    const bool ok = SLPersonActionCmd::load(node);
    if (!node) {
        return false;
    }
    m_targetId = SLSaveNodes::getInteger(node, "TargetId", 0);
    m_tolerance = SLSaveNodes::getInteger(node, "Tolerance", 0);
    m_lastTargetPos = Vector3();
    m_territories.clear();
    const std::string old = SLSaveNodes::getString(node, "OldTargetPos");
    const std::string territories = SLSaveNodes::getString(node, "AccessibledTerritories");
    // A missing "OldTargetPos" leaves the zero vector. A missing territory list parses as empty,
    // which means no limit.
    if ((!old.empty() && !parseVector(old, m_lastTargetPos)) || !parseIds(territories, m_territories)) {
        // A pursuit whose area or aim cannot be read ends at its start.
        logWarning("%s: \"OldTargetPos\" \"%s\" or \"AccessibledTerritories\" \"%s\" cannot be read; the "
                   "order is dropped",
            getTypeName().c_str(), old.c_str(), territories.c_str());
        m_territories.clear();
        // Without an actor the pursuit ends at its start with exit code 1.
        m_actor = nullptr;
        return false;
    }
    return ok;
}

const std::string& SLGoToPersonActionCmd::getTypeName() const
{
    static const std::string name("SLGoToPersonActionCmd");
    return name;
}

// --- SLAttackCityActionCmd ---

SLAttackCityActionCmd::SLAttackCityActionCmd(SLPerson* actor, SLCity* city)
    : SLPersonActionCmd(actor)
{
    // m_city is the member that saveCity and loadCity use.
    m_city = city;
}

SLAttackCityActionCmd::~SLAttackCityActionCmd()
{
    // The attack task is dropped only while the players manager exists and the actor is still in
    // the game.
    if (m_actor != nullptr && SLPlayersManager::getInstance() != nullptr && m_actor->isInGame()) {
        dropTaskOfType(m_actor, ttAttackCity);
    }
}

bool SLAttackCityActionCmd::mayAttack(const SLPlayer* attacker, const SLPlayer* owner)
{
    // A city nobody owns has nobody to fight.
    if (owner == nullptr) {
        return false;
    }
    if (attacker != nullptr && attacker->isNeutral()) {
        return true;
    }
    const SLRelation* relation
        = attacker != nullptr ? relationRecord(attacker->getId(), owner->getId()) : nullptr;
    if (relation != nullptr && relation->type == rtOpponents) {
        return true;
    }
    return owner->isNeutral() || owner->isRebel();
}

int32_t SLAttackCityActionCmd::update()
{
    if (lostActor() || m_city == nullptr) {
        return CMD_UPDATE_FINISHED;
    }
    // A refused attack finishes with exit code 0, the same as a successful one.
    if (!mayAttack(m_actor->getPlayer(), m_city->getPlayer())) {
        return CMD_UPDATE_FINISHED;
    }
    // The battle is started once, and the order finishes whether or not the tutorial hook runs.
    SLBattles::current()->attackCity(m_city, m_actor, 0);
    ScriptMgr::ScriptManager* scripts = ScriptMgr::ScriptManager::getInstance();
    if (SLConstructionNotices::isTutorial() && scripts != nullptr) {
        const LuaPlus::LuaObject function
            = scripts->getGlobalFunction("sl_set_active_quest_tmp_script_param");
        if (function.isFunction()) {
            const LuaPlus::LuaCallResult result = function.call(
                0, scripts->newString(m_city->getName() + m_actor->getName()), scripts->newString(""));
            if (!result.ok()) {
                logWarning("SLAttackCityActionCmd: sl_set_active_quest_tmp_script_param failed: %s",
                    result.error.c_str());
            }
        }
    }
    return CMD_UPDATE_FINISHED;
}

void SLAttackCityActionCmd::save(const SharedPtr<Attr::AbstractAttribute>& node)
{
    SLPersonActionCmd::save(node);
    saveCity(node);
}

bool SLAttackCityActionCmd::load(const SharedPtr<Attr::AbstractAttribute>& node)
{
    const bool ok = SLPersonActionCmd::load(node);
    if (node) {
        loadCity(node);
    }
    return ok;
}

const std::string& SLAttackCityActionCmd::getTypeName() const
{
    static const std::string name("SLAttackCityActionCmd");
    return name;
}

// --- SLAttackPersonActionCmd ---

SLAttackPersonActionCmd::SLAttackPersonActionCmd(SLPerson* actor, int32_t targetId, int32_t tolerance)
    : SLGoToPersonActionCmd(actor, targetId, tolerance)
{
}

SLAttackPersonActionCmd::~SLAttackPersonActionCmd()
{
    // This runs whether or not the actor is gone; dropTaskOfType does nothing for a null actor.
    dropTaskOfType(m_actor, ttAttackPerson);
}

int32_t SLAttackPersonActionCmd::update()
{
    SLPerson* followed = target();
    // A target at sea ends the order with exit code 1 before any walking.
    if (followed == nullptr || followed->isAtSea()) {
        exitCode = 1;
        return CMD_UPDATE_FINISHED;
    }
    const int32_t followed_ = SLGoToPersonActionCmd::update();
    // Still walking, or a failure the base already marked, is passed on unchanged; only a clean
    // arrival goes on to battle.
    if (followed_ == CMD_UPDATE_RUNNING || exitCode != 0) {
        return followed_;
    }
    // Arrived: one battle at a time.
    if (SLBattles::isDialogShown()) {
        // While a battle dialog is showing, the order waits and tries again on the next update.
        return CMD_UPDATE_RUNNING;
    }
    m_actor->clearPath();
    SLBattles::current()->attackSquad(m_actor, followed);
    return CMD_UPDATE_FINISHED;
}

const std::string& SLAttackPersonActionCmd::getTypeName() const
{
    static const std::string name("SLAttackPersonActionCmd");
    return name;
}

// --- SLForcesExchangeActionCmd ---

SLForcesExchangeActionCmd::SLForcesExchangeActionCmd(SLPerson* actor, int32_t targetPersonId)
    : SLTargetActionCmd(actor, targetPersonId)
{
}

SLForcesExchangeActionCmd::SLForcesExchangeActionCmd(SLCity* city, SLPerson* actor, bool isFortification)
    : SLTargetActionCmd(actor, city, isFortification)
{
}

int32_t SLForcesExchangeActionCmd::update()
{
    if (lostActor()) {
        return CMD_UPDATE_FINISHED;
    }
    const Vector3 here = m_actor->getPos();
    // The owner of the ground the actor stands on decides whether the swap can open now; on
    // unowned ground the order finishes without acting.
    const SLPlayer* owner = territoryOwner(here);
    if (owner == nullptr) {
        return CMD_UPDATE_FINISHED;
    }
    const SLRelation* relation = relationRecord(m_actor->getPlayerId(), owner->getId());
    const SLArmy* own = m_actor->getArmy();
    // The actor must walk closer first when it stands on another player's ground, that player is
    // neutral to it, and its own army is missing or empty.
    const bool mustApproach = owner->getId() != m_actor->getPlayerId() && relation != nullptr
        && relation->type == rtNeutral && (own == nullptr || own->isEmpty());
    if (m_targetCity != nullptr) {
        // A city exchange needs an army of the actor's own and a city of the actor's own player.
        if (own == nullptr || m_targetCity->getPlayerId() != m_actor->getPlayerId()) {
            return CMD_UPDATE_FINISHED;
        }
        if (m_isFortification) {
            SLFortification* fortification = m_targetCity->getFortification();
            if (fortification == nullptr) {
                return CMD_UPDATE_FINISHED;
            }
            if (mustApproach) {
                const double distance = std::sqrt(distanceSquared(here, fortification->getFishPos()));
                // The approach distance is half the 3D distance, cut to a whole number. For
                // example, 301.6 becomes 150.8 and then 150.
                m_actor->addForcesExchangeActions(nullptr, m_targetCity, fortification,
                    static_cast<float>(static_cast<int32_t>(distance * 0.5)));
            } else {
                openSwap(
                    fortification->getArmy(), CStringTable::instance().getText("IDS_Fortification"), m_actor);
            }
            return CMD_UPDATE_FINISHED;
        }
        if (mustApproach) {
            const double distance = std::sqrt(distanceSquared(here, m_targetCity->getFishPos()));
            m_actor->addForcesExchangeActions(
                nullptr, m_targetCity, nullptr, static_cast<float>(static_cast<int32_t>(distance * 0.5)));
        } else {
            openSwap(m_targetCity->getArmy(), m_targetCity->getNameW(), m_actor);
        }
        return CMD_UPDATE_FINISHED;
    }
    SLPerson* other = personById(m_targetPersonId);
    if (other == nullptr || !other->isInGame()) {
        return CMD_UPDATE_FINISHED;
    }
    if (mustApproach) {
        const double distance = std::sqrt(distanceSquared(here, other->getPos()));
        m_actor->addForcesExchangeActions(
            other, nullptr, nullptr, static_cast<float>(static_cast<int32_t>(distance * 0.5)));
        return CMD_UPDATE_FINISHED;
    }
    // The swap opens only when both sides have an army; the path is cleared either way.
    if (other->getArmy() != nullptr && own != nullptr) {
        openSwap(other->getArmy(), other->getNameW(), m_actor);
    }
    m_actor->clearPath();
    return CMD_UPDATE_FINISHED;
}

const std::string& SLForcesExchangeActionCmd::getTypeName() const
{
    static const std::string name("SLForcesExchangeActionCmd");
    return name;
}

// --- SLBuildFortificationActionCmd ---

int32_t SLBuildFortificationActionCmd::update()
{
    if (lostActor()) {
        return CMD_UPDATE_FINISHED;
    }
    const SLPlayer* player = m_actor->getPlayer();
    // The fortification is tried only when the player is above the resource threshold; its result
    // is ignored and the order finishes either way.
    if (player != nullptr && player->isResourceAboveThreshold()) {
        (void)m_actor->startFortification();
    }
    return CMD_UPDATE_FINISHED;
}

const std::string& SLBuildFortificationActionCmd::getTypeName() const
{
    static const std::string name("SLBuildFortificationActionCmd");
    return name;
}

// --- SLSeaModeActionCmd ---

SLSeaModeActionCmd::SLSeaModeActionCmd(SLCity* destination, SLPerson* actor)
    : SLPersonActionCmd(actor)
{
    m_city = destination;
    if (actor != nullptr) {
        // The destination port is set at construction, before execute starts sea mode.
        actor->getSeaRoute()->setDestinationPort(destination);
    }
}

SLSeaModeActionCmd::~SLSeaModeActionCmd()
{
    if (m_actor != nullptr) {
        // Sea mode is ended whenever the order goes away, including when it ends early.
        m_actor->getSeaRoute()->endSeaMode();
    }
}

int32_t SLSeaModeActionCmd::execute(int32_t phase)
{
    if (phase != CMD_PHASE_START) {
        return CMD_RESULT_RUNNING;
    }
    // The voyage starts from the actor's zone city; a refused start ends the order with exit code
    // 1.
    if (m_actor == nullptr || !m_actor->getSeaRoute()->startSeaMode(m_actor->getZoneCity(), m_city)) {
        exitCode = 1;
        return CMD_RESULT_DONE;
    }
    return CMD_RESULT_RUNNING;
}

int32_t SLSeaModeActionCmd::update()
{
    if (lostActor()) {
        return CMD_UPDATE_FINISHED;
    }
    // The order keeps running for as long as the actor is at sea and finishes when it lands.
    return m_actor->isAtSea() ? CMD_UPDATE_RUNNING : CMD_UPDATE_FINISHED;
}

void SLSeaModeActionCmd::save(const SharedPtr<Attr::AbstractAttribute>& node)
{
    SLPersonActionCmd::save(node);
    saveCity(node);
}

bool SLSeaModeActionCmd::load(const SharedPtr<Attr::AbstractAttribute>& node)
{
    // Unlike the attack order, this load checks for a null node before the base load runs.
    if (!node) {
        return false;
    }
    const bool ok = SLPersonActionCmd::load(node);
    loadCity(node);
    return ok;
}

const std::string& SLSeaModeActionCmd::getTypeName() const
{
    static const std::string name("SLSeaModeActionCmd");
    return name;
}
