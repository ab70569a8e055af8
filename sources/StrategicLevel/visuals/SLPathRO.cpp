/*
 * Lays and draws the dots of a dotted ground line. buildPoints turns a start and a path into
 * quads, one per spacing along each segment, clipped to the height map's x-z box and set on the
 * ground. UpdatePoints then marks a tail of them passed as a walker nears, and Render draws either
 * the unpassed front or, with showPassed, only that tail. Quads are stored destination first, so
 * passed dots always form the end of the list.
 */
#include "StrategicLevel/visuals/SLPathRO.h"

#include "StrategicLevel/map/CStrategicMap.h"
#include "app/CTorvane.h"
#include "foundation/log/Log.h"
#include "foundation/profiler/Profiler.h"
#include "render/scene/CSceneManager.h"

#include <algorithm>
#include <cmath>

namespace {

bool pathGroundHeight(float x, float z, float& height)
{
    const CStrategicMap* map = CStrategicMap::getInstance();
    return map != nullptr && map->getGroundHeight(Vector3(x, 0.0f, z), height);
}

// The part [first, last] of the segment from `origin` along the unit
// direction `d`, `length` long, that lies over the map; false when none (or
// no map). Dots go only there: a point far off the map would otherwise ask
// for billions of them, none of which has ground under it.
bool spanOverMap(const Vector3& origin, const Vector3& d, float length, double& first, double& last)
{
    const CStrategicMap* map = CStrategicMap::getInstance();
    const SLHeightMap* heights = map != nullptr ? map->getHeightMap() : nullptr;
    if (heights == nullptr) {
        return false;
    }
    first = 0.0;
    last = length;
    const double from[2] = { origin.x, origin.z };
    const double along[2] = { d.x, d.z };
    const double low[2] = { std::min(heights->minCorner.x, heights->maxCorner.x),
        std::min(heights->minCorner.z, heights->maxCorner.z) };
    const double high[2] = { std::max(heights->minCorner.x, heights->maxCorner.x),
        std::max(heights->minCorner.z, heights->maxCorner.z) };
    // Each axis clips [first, last] to where the line is inside the box: from x 100 along -x over
    // a map spanning x 0 to 50, enter is 100 and leave 50, swapped, so the span starts 50 units
    // out.
    for (int axis = 0; axis < 2; ++axis) {
        if (along[axis] == 0.0) {
            if (from[axis] < low[axis] || from[axis] > high[axis]) {
                return false;
            }
            continue;
        }
        double enter = (low[axis] - from[axis]) / along[axis];
        double leave = (high[axis] - from[axis]) / along[axis];
        if (enter > leave) {
            std::swap(enter, leave);
        }
        first = std::max(first, enter);
        last = std::min(last, leave);
    }
    return first <= last;
}

// Far more than the map's width in dots of any spacing the game uses.
constexpr double kMostDotsOfASegment = 1 << 16;

} // namespace

SLPathRO::SLPathRO(CSceneManager* sceneManager)
    : CRenderObject(RenderObjectMisc, sceneManager)
{
    // Owners show it when there is something to show.
    setEnabled(false);
}

SLPathRO::~SLPathRO()
{
    // The object is taken out of the scene's lists unless deletedByScene is set; the empty name
    // then gives back the held texture.
    if (!deletedByScene) {
        removeFromLayer();
    }
    holdGroundTexture(std::string(), m_heldTexture, m_dotTexture);
}

CSceneManager* SLPathRO::defaultScene()
{
    const CTorvane* application = CTorvane::getInstance();
    return application != nullptr ? application->strategicSceneManager : nullptr;
}

bool SLPathRO::addToLayer(int32_t layer)
{
    // Already listed: nothing is re-added and only the same layer counts as success; with no scene
    // m_layer is -1, so any real layer gives false.
    if (m_sceneManager == nullptr || m_layer >= 0) {
        return m_layer == layer;
    }
    if (!m_sceneManager->addRenderable(layer, this)) {
        return false;
    }
    m_layer = layer;
    return true;
}

void SLPathRO::removeFromLayer()
{
    if (m_layer >= 0 && m_sceneManager != nullptr) {
        m_sceneManager->removeRenderable(this, false);
    }
    m_layer = -1;
}

void SLPathRO::setTextureName(const std::string& name, D3DFORMAT format, uint32_t mipLevels)
{
    CRenderObject::setTextureName(name, format, mipLevels);
    holdGroundTexture(name, m_heldTexture, m_dotTexture);
}

void SLPathRO::buildPoints(float dotSize, float endDotSize, float spacing, const Vector3& start,
    const std::vector<Vector3>& path, const std::string& textureName)
{
    m_quads.clear();
    m_quads.reserve(kReservedQuads);
    setTextureName(textureName, static_cast<D3DFORMAT>(23), 1);
    m_spacing = spacing;
    m_passedCount = 0;
    // Every segment would be cut into length / 0 dots.
    if (!(spacing > 0.0f)) {
        static bool logged = false;
        if (!logged) {
            logWarning("path dots: a dot spacing of %g lays no dots (\"ai_slFishLinkPointsMinDist\"?)",
                static_cast<double>(spacing));
            logged = true;
        }
        return;
    }
    std::vector<Vector3> points;
    points.reserve(path.size() + 1);
    points.push_back(start);
    points.insert(points.end(), path.begin(), path.end());
    bool destination = true;
    // Segments are walked from the destination backward, so m_quads starts with the destination's
    // dot and ends with the dot nearest the start.
    for (size_t i = points.size() - 1; i > 0; --i) {
        const Vector3& end = points[i];
        Vector3 d = points[i - 1] - end;
        const float length = d.length();
        if (length > 1e-6f) {
            d = d * (1.0f / length);
        }
        // Dot k lies k spacings back from the segment's end, for k below
        // length / spacing, and only over the map.
        const double ratio = static_cast<double>(length) / spacing;
        double first = 0.0;
        double last = 0.0;
        // Segments shorter than one spacing, of non-finite length or wholly off the map lay no
        // dots; skipping the final segment also clears destination, so no dot then gets
        // endDotSize.
        if (!std::isfinite(ratio) || ratio < 1.0 || !spanOverMap(end, d, length, first, last)) {
            destination = false;
            continue;
        }
        const double firstDot = std::ceil(first / spacing);
        // For length 100 and spacing 32, ratio is 3.125 and floor(ratio) - 1 is 2, giving dots 0,
        // 32 and 64 back from the end; the third bound keeps any one segment under 65536 dots.
        const double lastDot = std::min(
            { std::floor(last / spacing), std::floor(ratio) - 1.0, firstDot + kMostDotsOfASegment - 1.0 });
        for (double k = firstDot; k <= lastDot; k += 1.0) {
            const Vector3 centre = end + d * (spacing * static_cast<float>(k));
            float ground = 0.0f;
            // A dot with no ground under it is left out while k goes on, leaving a gap in the
            // line.
            if (!pathGroundHeight(centre.x, centre.z, ground)) {
                continue;
            }
            // Only k 0 of the final segment, which sits on the destination point, gets endDotSize.
            const float half = (destination && k == 0.0 ? endDotSize : dotSize) * 0.5f;
            m_quads.push_back(makeGroundQuad(centre.x, ground + kDotLift, centre.z, half, half));
        }
        destination = false;
    }
}

void SLPathRO::buildLine(float dotSize, float endDotSize, float spacing, const Vector3& from,
    const Vector3& to, const std::string& textureName)
{
    const std::vector<Vector3> path { to };
    buildPoints(dotSize, endDotSize, spacing, from, path, textureName);
}

void SLPathRO::buildPoints(const Vector3& from, const std::deque<Vector3>& points, const std::string& texture,
    float dotSize, float destinationSize, float spacing)
{
    const std::vector<Vector3> path(points.begin(), points.end());
    buildPoints(dotSize, destinationSize, spacing, from, path, texture);
}

void SLPathRO::UpdatePoints(float x, float z)
{
    PROFILE_SCOPE("SLPathRO::UpdatePoints");
    const int32_t n = static_cast<int32_t>(m_quads.size());
    const float reach = m_spacing * 0.5f;
    // Scans the unpassed dots from the destination side; the first within half a spacing of (x, z)
    // marks itself and every dot after it passed. As i stays below n - m_passedCount, the count
    // only grows: with 10 dots and 2 passed, a hit at i 5 makes 5 passed.
    for (int32_t i = 0; i < n - m_passedCount; ++i) {
        float cx = 0.0f;
        float cz = 0.0f;
        groundQuadCentre(m_quads[static_cast<size_t>(i)], cx, cz);
        const float dx = cx - x;
        const float dz = cz - z;
        if (std::sqrt(dx * dx + dz * dz) < reach) {
            m_passedCount = n - i;
            return;
        }
    }
}

void SLPathRO::clearPoints()
{
    m_quads.clear();
    // A zero spacing gives a reach of 0, so UpdatePoints marks nothing until the next build.
    m_spacing = 0.0f;
    m_passedCount = 0;
}

void SLPathRO::getDrawRange(size_t& first, size_t& count) const
{
    const size_t n = m_quads.size();
    const size_t passed = static_cast<size_t>(m_passedCount);
    // Passed dots are the tail: with 10 dots and 3 passed, the default draws indices 0 to 6 and
    // showPassed draws 7 to 9.
    first = showPassed ? n - passed : 0;
    count = showPassed ? passed : n - passed;
}

void SLPathRO::Render(Effect* effect)
{
    if (!getEnabledFlag() || m_quads.empty()) {
        return;
    }
    size_t first = 0;
    size_t count = 0;
    getDrawRange(first, count);
    // Dots lie in map coordinates.
    drawGroundQuads(m_sceneManager, effect, m_dotTexture, Matrix4(), m_quads.data() + first, count);
}

void SLPathRO::Render_cam(CBaseCamera*)
{
    // With no effect, drawGroundQuads sets neither texture nor world and only issues the draw.
    Render(nullptr);
}
