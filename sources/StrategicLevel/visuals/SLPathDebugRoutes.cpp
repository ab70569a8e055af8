/*
 * Keeps the route finder's debug rows as owned dotted lines, each made in the default strategic
 * scene, listed in layer 4 and shown at once; dots are 16 units, the destination's 32, spaced 32
 * apart.
 */
#include "StrategicLevel/visuals/SLPathDebugRoutes.h"

#include "StrategicLevel/visuals/SLPathRO.h"

#include <deque>

SLPathDebugRoutes::SLPathDebugRoutes() = default;

SLPathDebugRoutes::~SLPathDebugRoutes()
{
    clear();
}

void SLPathDebugRoutes::addRoute(const Vector3& start, const SLRoute& points, const std::string& texture)
{
    auto row = std::make_unique<SLPathRO>();
    row->addToLayer(kRenderLayer);
    row->buildPoints(start, std::deque<Vector3>(points.begin(), points.end()), texture, 16.0f, 32.0f, 32.0f);
    row->show();
    m_routes.push_back(std::move(row));
}

void SLPathDebugRoutes::clear()
{
    for (const auto& row : m_routes) {
        row->hide();
    }
    // Each row takes itself out of its layer as it goes.
    m_routes.clear();
}
