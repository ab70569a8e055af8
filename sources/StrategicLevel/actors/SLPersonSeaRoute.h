// SLPersonSeaRoute: a person's voyage between two ports along the map's sea
// routes. It plans the voyage, keeps its three rows of route points (the
// blue route ahead, its plain shadow, the land leg after landing; the map
// visuals draw them), moves the person's sea position once per strategic
// step, lands the person in the destination port, takes the losses of a
// hostile naval base and ends the voyage. One per person. Main thread only.
#pragma once

#include "foundation/math/Vector3.h"

#include <deque>
#include <memory>
#include <vector>

class SLCity;
class SLPathRO;
class SLPerson;

class SLPersonSeaRoute {
public:
    static constexpr const char* kRouteTexture = "st_path_point_blue.tga";
    static constexpr const char* kShadowTexture = "st_path_point.tga";
    // What a hostile naval base sinks of the squads landing in its port.
    static constexpr float kNavalBaseLoss = 0.3f;

    explicit SLPersonSeaRoute(SLPerson* person);
    ~SLPersonSeaRoute();
    SLPersonSeaRoute(const SLPersonSeaRoute&) = delete;
    SLPersonSeaRoute& operator=(const SLPersonSeaRoute&) = delete;

    // The sea route between the ports into the route and its two point
    // rows; false, the route empty, when the map has none.
    bool planRoute(SLCity* startPort, SLCity* destinationPort);
    // Sailing from the start port; false, nothing else changed, without a route.
    bool startSeaMode(SLCity* startPort, SLCity* destinationPort);
    // Ashore: the point rows hidden and emptied, the ports forgotten.
    void endSeaMode();
    // One strategic step of the voyage; nothing while idle.
    void update();
    // Replaces the route (unless it is this one) and refills its rows.
    void showRoute(const std::deque<Vector3>& points, const Vector3& start);
    void setVisible(bool on);
    // The port where the last sea leg of the person's way to the point
    // lands; null when the way has no sea leg.
    SLCity* findLandingPort(const Vector3& target);
    // The land path from the destination port to the point, as a row.
    void showLandLeg(const Vector3& target);

    // int(n x 0.3) of the army's n squads go down, and a box tells of it.
    void takeNavalBaseLosses(const SLCity* port);

    bool isActive() const { return m_active; }
    SLCity* getStartPort() const { return m_startPort; }
    SLCity* getDestinationPort() const { return m_destinationPort; }
    void setDestinationPort(SLCity* port) { m_destinationPort = port; }
    const std::deque<Vector3>& getRoute() const { return m_route; }
    const Vector3& getSeaPosition() const { return m_seaPosition; }
    SLPathRO* getRoutePoints() const { return m_routePoints.get(); }
    SLPathRO* getShadowPoints() const { return m_shadowPoints.get(); }
    SLPathRO* getLandLegPoints() const { return m_landLegPoints.get(); }

private:
    bool isHostileNavalBase() const;
    void playSeaModeSound() const;
    void fillRows(const Vector3& start);

    SLPerson* m_person;
    std::unique_ptr<SLPathRO> m_routePoints;
    std::unique_ptr<SLPathRO> m_shadowPoints;
    std::unique_ptr<SLPathRO> m_landLegPoints;
    SLCity* m_startPort = nullptr;
    SLCity* m_destinationPort = nullptr;
    bool m_active = false;
    std::deque<Vector3> m_route;
    Vector3 m_seaPosition;
};
