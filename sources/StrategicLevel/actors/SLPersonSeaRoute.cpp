/*
 * Carries a person by sea from one port to another. planRoute copies the map's sea route between
 * the two ports into a waypoint list and builds the route and shadow point rows from the start
 * port. startSeaMode marks the voyage active and puts the sea position at the start port. Each
 * update then moves that position toward the front waypoint and drops the waypoints it reaches.
 * Once the list is empty, update lands the person at the destination port, applies any hostile
 * naval base losses and ends the voyage. The rows are shown only to a human owner or in debug
 * mode.
 */
#include "StrategicLevel/actors/SLPersonSeaRoute.h"

#include "StrategicLevel/actors/SLFactors.h"
#include "StrategicLevel/actors/SLPerson.h"
#include "StrategicLevel/actors/SLPlayer.h"
#include "StrategicLevel/actors/SLPlayersManager.h"
#include "StrategicLevel/cities/SLCity.h"
#include "StrategicLevel/control/SLConfirmations.h"
#include "StrategicLevel/diplomacy/CRelationsManager.h"
#include "StrategicLevel/map/CStrategicMap.h"
#include "StrategicLevel/map/CStrategicPassabilityMap.h"
#include "StrategicLevel/map/SLFastPathFinder.h"
#include "StrategicLevel/visuals/SLPathRO.h"
#include "app/CTorvane.h"
#include "app/media/MediaCenter.h"
#include "app/media/SoundFXManager.h"
#include "gamegui/texts/CStringTable.h"

#include <algorithm>
#include <cmath>

namespace {

// Undoes the per-player passability that setAccessibleTerritories prepares. It is called after
// each pathfinder query that needed that passability.
void resetPassability()
{
    const CStrategicMap* map = CStrategicMap::getInstance();
    if (map != nullptr && map->getPassabilityMap() != nullptr) {
        map->getPassabilityMap()->resetPlayersPassability();
    }
}

// A negative player id never counts as human, even if the manager's own id were negative too.
bool ownedByHuman(const SLPerson* person)
{
    const SLPlayersManager* players = SLPlayersManager::getInstance();
    return players != nullptr && person->getPlayerId() >= 0
        && person->getPlayerId() == players->getMyPlayerId();
}

} // namespace

SLPersonSeaRoute::SLPersonSeaRoute(SLPerson* person)
    : m_person(person)
    , m_routePoints(std::make_unique<SLPathRO>())
    , m_shadowPoints(std::make_unique<SLPathRO>())
    , m_landLegPoints(std::make_unique<SLPathRO>())
{
    // The rows stay hidden until startSeaMode decides who may see them.
    setVisible(false);
}

SLPersonSeaRoute::~SLPersonSeaRoute() = default;

void SLPersonSeaRoute::fillRows(const Vector3& start)
{
    // Both rows start at the same point and follow the same waypoints. Only the texture and the
    // first size argument differ (16 for the shadow, 20 for the route).
    m_shadowPoints->buildPoints(start, m_route, kShadowTexture, 16.0f, 32.0f, 32.0f);
    m_routePoints->buildPoints(start, m_route, kRouteTexture, 20.0f, 32.0f, 32.0f);
}

bool SLPersonSeaRoute::planRoute(SLCity* startPort, SLCity* destinationPort)
{
    // The route is cleared first, so every false return leaves it empty.
    m_route.clear();
    const CStrategicMap* map = CStrategicMap::getInstance();
    if (map == nullptr || startPort == nullptr || destinationPort == nullptr) {
        return false;
    }
    const SLRoute* route = map->getSeaRoute(startPort->getId(), destinationPort->getId());
    if (route == nullptr) {
        return false;
    }
    // The route is copied, so update can pop waypoints without consuming the map's route.
    m_route.assign(route->begin(), route->end());
    fillRows(startPort->getFishPos());
    return true;
}

bool SLPersonSeaRoute::startSeaMode(SLCity* startPort, SLCity* destinationPort)
{
    if (!planRoute(startPort, destinationPort)) {
        return false;
    }
    m_active = true;
    m_startPort = startPort;
    m_destinationPort = destinationPort;
    m_seaPosition = startPort->getFishPos();
    const CTorvane* app = CTorvane::getInstance();
    // Rows are shown in debug mode or to the human owner, but the sound plays only for the human
    // owner.
    if ((app != nullptr && app->debugMode) || ownedByHuman(m_person)) {
        setVisible(true);
    }
    if (ownedByHuman(m_person)) {
        playSeaModeSound();
    }
    return true;
}

void SLPersonSeaRoute::playSeaModeSound() const
{
    // The sound path is looked up on the first call and then shared by every instance. An empty
    // path means no sound is played.
    static const std::string path = [] {
        const CTorvane* app = CTorvane::getInstance();
        return app != nullptr ? app->GetSoundFXPath(SLPerson::kSeaModeSound) : std::string();
    }();
    MediaCenter* media = MediaCenter::getInstance();
    const SoundFXManager* effects = media != nullptr ? media->getSoundFX() : nullptr;
    if (path.empty() || effects == nullptr || !effects->enabled) {
        return;
    }
    media->play3DSound(path, m_person->getPos(), false, -1.0f);
}

void SLPersonSeaRoute::endSeaMode()
{
    // The sound marks leaving an active voyage only; calling endSeaMode while idle plays nothing.
    if (m_active && ownedByHuman(m_person)) {
        playSeaModeSound();
    }
    m_active = false;
    setVisible(false);
    m_routePoints->clearPoints();
    m_shadowPoints->clearPoints();
    m_landLegPoints->clearPoints();
    m_startPort = nullptr;
    m_destinationPort = nullptr;
}

void SLPersonSeaRoute::update()
{
    if (!m_active) {
        return;
    }
    if (!m_route.empty()) {
        // The y component is dropped, so height differences count neither toward the distance test
        // nor the movement.
        Vector3 heading = m_route.front() - m_seaPosition;
        heading.y = 0.0f;
        const SLPlayer* nation = m_person->getPlayer();
        // The step is the nation's sea-speed factor times the person's speedFactor, with a
        // negative speedFactor treated as 0. For example, factor 2 and speedFactor 3 give a step
        // of 6, so a waypoint 5 away is dropped on this update.
        const float factor = nation != nullptr ? nation->getFactors()->getValue(ftPersonSeaModeSpeed) : 1.0f;
        const float step = factor * std::max(m_person->speedFactor, 0.0f);
        // A waypoint within one step goes too: a fast ship would swing
        // around it for ever.
        const float distance = heading.length();
        if (distance < 1.0f || (step > 0.0f && distance <= step)) {
            m_route.pop_front();
        }
        // After the last waypoint is popped the position does not move; the next update takes the
        // landing branch.
        if (!m_route.empty()) {
            heading.normalize();
            m_seaPosition = m_seaPosition + heading * step;
            m_routePoints->UpdatePoints(m_seaPosition);
            m_shadowPoints->UpdatePoints(m_seaPosition);
        }
        return;
    }
    // Without a destination port there is nowhere to land, so the voyage simply ends.
    if (m_destinationPort == nullptr) {
        endSeaMode();
        return;
    }
    SLCity* port = m_destinationPort;
    m_person->setPos(port->getFishPos());
    const SLPlayersManager* players = SLPlayersManager::getInstance();
    // A human player without AI waits here, still active, on every update until the person's zone
    // city is the destination port.
    if (ownedByHuman(m_person) && players != nullptr && !players->isMyPlayerAIEnabled()
        && m_person->getZoneCity() != port) {
        return;
    }
    // If the person cannot stand at the port, the voyage ends, the person stops and is teleported
    // with a null city.
    if (!m_person->canMoveTo(m_person->getPos(), true)) {
        endSeaMode();
        m_person->stop();
        m_person->teleportToCity(nullptr);
        return;
    }
    if (m_active && isHostileNavalBase()) {
        takeNavalBaseLosses(port);
    }
    endSeaMode();
}

void SLPersonSeaRoute::takeNavalBaseLosses(const SLCity* port)
{
    SLArmy* army = m_person->getArmy();
    if (army == nullptr || port == nullptr) {
        return;
    }
    // The product is truncated, so small armies lose nothing. For example, 10 squads lose 3, while
    // 3 squads give 0.9 and lose 0.
    const auto losses = static_cast<int32_t>(static_cast<float>(army->getCount()) * kNavalBaseLoss);
    for (int32_t i = 0; i < losses; ++i) {
        army->removeRandomSquad();
    }
    showControlBox(0,
        CStringTable::formatSpecString(
            "IDS_MSG_OnNavalBaseInfluence", port->getNameW(), WString(), WString()),
        std::string());
}

bool SLPersonSeaRoute::isHostileNavalBase() const
{
    // Not hostile when the port is the person's own, belongs to an ally, has no NavalBase, or the
    // person has no squads. Otherwise it is hostile unless a land-and-sea path reaches the port,
    // and it always counts as hostile when no pathfinder exists.
    const SLCity* port = m_destinationPort;
    const int32_t nation = m_person->getPlayerId();
    if (port == nullptr || port->getPlayerId() == nation) {
        return false;
    }
    const CRelationsManager* relations = CRelationsManager::getInstance();
    const SLRelation* relation
        = relations != nullptr ? relations->getRelation(nation, port->getPlayerId()) : nullptr;
    if (relation != nullptr && relation->type == rtAllies) {
        return false;
    }
    if (!port->hasBuilding("NavalBase") || m_person->getArmy() == nullptr
        || m_person->getArmy()->getCount() < 1) {
        return false;
    }
    SLFastPathFinder* finder = SLFastPathFinder::getInstance();
    if (finder == nullptr) {
        return true;
    }
    m_person->setAccessibleTerritories();
    const bool reachable = finder->findPathByPos(
        m_person->getPos(), port->getFishPos(), nullptr, SLFastPathFinder::LandAndSea);
    resetPassability();
    return !reachable;
}

void SLPersonSeaRoute::showRoute(const std::deque<Vector3>& points, const Vector3& start)
{
    // Passing getRoute() back in would otherwise assign the deque to itself.
    if (&points != &m_route) {
        m_route = points;
    }
    fillRows(start);
}

void SLPersonSeaRoute::setVisible(bool on)
{
    for (SLPathRO* row : { m_routePoints.get(), m_shadowPoints.get(), m_landLegPoints.get() }) {
        if (on) {
            row->show();
        } else {
            row->hide();
        }
    }
}

SLCity* SLPersonSeaRoute::findLandingPort(const Vector3& target)
{
    SLFastPathFinder* finder = SLFastPathFinder::getInstance();
    if (finder == nullptr) {
        return nullptr;
    }
    std::vector<int32_t> nodes;
    m_person->setAccessibleTerritories();
    // The path runs over land and sea from the person's current position, and its node ids are
    // collected for the scan below.
    const bool found
        = finder->findPathByPos(m_person->getPos(), target, &nodes, SLFastPathFinder::LandAndSea);
    resetPassability();
    if (!found) {
        return nullptr;
    }
    // Links are checked from the end of the path backwards, so the last sea link wins. For
    // example, nodes a,b,c,d are tested as c→d, then b→c, then a→b, and the city at the landing
    // end is returned.
    for (size_t i = nodes.size(); i >= 2; --i) {
        SLFPFNode* from = finder->getNode(nodes[i - 2]);
        SLFPFNode* to = finder->getNode(nodes[i - 1]);
        const SLFPFLink* link = from != nullptr && to != nullptr ? finder->findLink(from, to) : nullptr;
        if (link != nullptr && link->type == SLFPFLink::Sea) {
            return to->city;
        }
    }
    return nullptr;
}

void SLPersonSeaRoute::showLandLeg(const Vector3& target)
{
    if (m_destinationPort == nullptr) {
        return;
    }
    // The land leg starts at the destination port, not at the person, and the row is rebuilt from
    // scratch each time.
    std::deque<Vector3> path;
    const Vector3 from = m_destinationPort->getFishPos();
    m_person->planPath(from, target, &path, true);
    m_landLegPoints->clearPoints();
    m_landLegPoints->buildPoints(from, path, kShadowTexture, 16.0f, 32.0f, 32.0f);
}
