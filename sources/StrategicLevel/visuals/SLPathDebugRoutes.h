// SLPathDebugRoutes: the route finder's debug rows on the strategic map,
// each a dotted line in render layer 4 of the strategic scene. Main thread
// only.
#pragma once

#include "StrategicLevel/map/SLFastPathFinder.h"

#include <memory>
#include <vector>

class SLPathRO;

class SLPathDebugRoutes : public SLPathDebugDisplay {
public:
    static constexpr int32_t kRenderLayer = 4;

    SLPathDebugRoutes();
    ~SLPathDebugRoutes() override;

    void addRoute(const Vector3& start, const SLRoute& points, const std::string& texture) override;
    void clear() override;
    size_t getRouteCount() const override { return m_routes.size(); }
    const std::vector<std::unique_ptr<SLPathRO>>& getRoutes() const { return m_routes; }

private:
    std::vector<std::unique_ptr<SLPathRO>> m_routes;
};
