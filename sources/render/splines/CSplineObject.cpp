/*
 * Turns each road's control points into samples spaced evenly along the curve, gives every sample
 * a sideways unit vector, and lays each pair of neighbouring samples as a textured decal quad on
 * the landscape, with alpha ramps at both ends. build trims the samples and decals it can keep,
 * then runs sampleSegments, recomputeSides and makeQuads in that order, each starting at the first
 * new sample. Per control point the road keeps the index of its segment's last sample and the
 * leftover offset, which let a later build resume partway along. The manager owns the roads,
 * copies its scene and decal pointers into each, drives the editor's draw, preview and finish
 * cycle, and reads and writes roads as numbered XML children.
 */
#include "render/splines/CSplineObject.h"

#include "foundation/log/Log.h"
#include "foundation/math/RandomTables.h"
#include "foundation/xml/XmlValues.h"
#include "render/decals/CDecal.h"
#include "render/decals/CDecalManager.h"
#include "render/primitives/CPolyLineRenderObject.h"
#include "render/scene/CSceneManager.h"
#include "render/splines/SplineTypeCatalogue.h"
#include "render/terrain/TerrainGrid.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

constexpr int32_t kOutlineLayer = 9;
constexpr D3DCOLOR kOutlineColour = 0x88FF0033;
// Added to landscape heights so the decals sit above the ground they cover.
constexpr float kLift = 1.0f;
// How far the landscape may lie below (and above) a quad that is laid flat.
constexpr float kFlatBelow = -5.0f;
constexpr float kFlatAbove = 0.1f;
constexpr int32_t kMaxAlphaRadius = 10;
constexpr int32_t kDefaultAlphaRadius = 2;
// More roads than a map holds; a file asking for more is clamped.
constexpr int32_t kMaxSplines = 10000;

Vector3 flat(const Vector3& v)
{
    return Vector3(v.x, 0.0f, v.z);
}

// A zero-length vector comes back as it is, so a degenerate direction yields a zero side or normal
// instead of a division by zero.
Vector3 unitOrZero(const Vector3& v)
{
    const float length = v.length();
    return length > 0.0f ? v * (1.0f / length) : v;
}

float horizontalDistance(const Vector3& a, const Vector3& b)
{
    return std::hypot(a.x - b.x, a.z - b.z);
}

float cross2(float ax, float ay, float bx, float by)
{
    return ax * by - ay * bx;
}

// (s, t) of p in the quad a (0, 0), b (1, 0), c (1, 1), d (0, 1) on the
// ground plane, clamped to the quad.
std::pair<float, float> insideQuad(
    const Vector3& p, const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& d)
{
    // Inverts bilinear interpolation: with p - a = e s + f t + g s t, crossing with the edges
    // gives k2 t² + k1 t + k0 = 0, and sOf recovers s from t. For the unit square a (0, 0), b (1,
    // 0), c (1, 1), d (0, 1), g is zero, k1 is 1 and k0 is -hz, so t = hz and s = hx.
    const float ex = b.x - a.x, ez = b.z - a.z;
    const float fx = d.x - a.x, fz = d.z - a.z;
    const float gx = a.x - b.x + c.x - d.x, gz = a.z - b.z + c.z - d.z;
    const float hx = p.x - a.x, hz = p.z - a.z;
    const float k2 = cross2(gx, gz, fx, fz);
    const float k1 = cross2(ex, ez, fx, fz) + cross2(hx, hz, gx, gz);
    const float k0 = cross2(hx, hz, ex, ez);
    // Divides by the larger component of the edge at t for less rounding error; when both
    // components are zero, s is 0.
    const auto sOf = [&](float t) {
        const float dx = ex + gx * t;
        const float dz = ez + gz * t;
        if (std::fabs(dx) >= std::fabs(dz)) {
            return dx != 0.0f ? (hx - fx * t) / dx : 0.0f;
        }
        return (hz - fz * t) / dz;
    };
    float t = 0.0f;
    // A near-zero k2, as for a parallelogram where g vanishes, leaves a linear equation.
    if (std::fabs(k2) < 1e-6f * std::max(1.0f, std::fabs(k1))) {
        t = k1 != 0.0f ? -k0 / k1 : 0.0f;
    } else {
        const float w = std::sqrt(std::max(0.0f, k1 * k1 - 4.0f * k0 * k2));
        // The first root is kept unless it or its s falls outside [0, 1] beyond a small tolerance;
        // a negative discriminant is treated as zero.
        t = (-k1 - w) / (2.0f * k2);
        const float s = sOf(t);
        if (t < -1e-3f || t > 1.001f || s < -1e-3f || s > 1.001f) {
            t = (-k1 + w) / (2.0f * k2);
        }
    }
    const float s = sOf(t);
    // Clamping maps a point just outside the quad onto the border of the (s, t) square.
    return { std::clamp(s, 0.0f, 1.0f), std::clamp(t, 0.0f, 1.0f) };
}

// Channel by channel, rounded and clamped.
D3DCOLOR blend(const std::array<D3DCOLOR, 4>& colours, float s, float t)
{
    // Weights follow the corner order near -side, near +side, far -side, far +side. Example: s = t
    // = 0.5 gives each 0.25, so near alphas 0 and far alphas 255 blend to 127.5, rounded to 128.
    const float weights[4] = { (1 - s) * (1 - t), s * (1 - t), (1 - s) * t, s * t };
    D3DCOLOR out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        float channel = 0.0f;
        for (int k = 0; k < 4; ++k) {
            channel += weights[k] * static_cast<float>((colours[k] >> shift) & 0xFF);
        }
        const auto value = static_cast<D3DCOLOR>(std::clamp(std::lround(channel), 0L, 255L));
        out |= value << shift;
    }
    return out;
}

DecalVertex vertexAt(const Vector3& position, const Vector3& normal, float u, float v, D3DCOLOR colour)
{
    DecalVertex vertex {};
    vertex.position[0] = position.x;
    vertex.position[1] = position.y;
    vertex.position[2] = position.z;
    vertex.normal[0] = normal.x;
    vertex.normal[1] = normal.y;
    vertex.normal[2] = normal.z;
    vertex.colour = colour;
    vertex.u = u;
    vertex.v = v;
    return vertex;
}

// The plane through three points with its normal turned up.
D3DXPLANE upwardPlane(const Vector3& a, const Vector3& b, const Vector3& c)
{
    // A degenerate triangle gives a zero normal and so a plane whose value is 0 everywhere.
    Vector3 n = unitOrZero(Vector3::cross(b - a, c - a));
    // With the normal turned up, planeValue is positive above the plane whatever the winding of
    // the three points.
    if (n.y < 0.0f) {
        n = -n;
    }
    return D3DXPLANE { n.x, n.y, n.z, -Vector3::dot(n, a) };
}

float planeValue(const D3DXPLANE& plane, const Vector3& p)
{
    return plane.a * p.x + plane.b * p.y + plane.c * p.z + plane.d;
}

bool liesFlatUnder(
    const TerrainGrid& grid, const TerrainCellRange& range, const D3DXPLANE& first, const D3DXPLANE& second)
{
    // Walks grid vertices, hence lastRow + 1 and lastColumn + 1: a range of cells has one more row
    // and column of corners.
    for (int32_t j = range.firstRow; j <= range.lastRow + 1; ++j) {
        for (int32_t i = range.firstColumn; i <= range.lastColumn + 1; ++i) {
            const Vector3& p = grid.position(i, j);
            // Each vertex must lie within the band of both triangle planes, not only the plane of
            // the triangle above it.
            for (const D3DXPLANE* plane : { &first, &second }) {
                const float value = planeValue(*plane, p);
                // The negated range test also rejects a NaN value.
                if (!(value >= kFlatBelow && value <= kFlatAbove)) {
                    return false;
                }
            }
        }
    }
    return true;
}

// Alpha bytes of the near and far ends of quad `z` of `samples`.
std::pair<int32_t, int32_t> quadAlphas(int32_t z, int32_t samples, int32_t alphaRadius, int32_t previousFar)
{
    // Ramps span three alpha radii in quads, stepping by 255 / n in integer division. With radius
    // 2 and 20 samples, n is 6 and the step 42: quad 0 runs 0 to 0, quad 1 0 to 42, quad 6 210 to
    // 252; at the end quad 14 runs 255 to 168, quad 16 126 to 84, quad 17 84 to 0, and quad 18
    // stays 0.
    const int32_t n = 3 * alphaRadius;
    int32_t nearAlpha = 255;
    int32_t farAlpha = 255;
    // On a road short enough for both ramps, the start ramp wins; a radius of 0 skips both, since
    // z never reaches samples, and leaves every quad at 255.
    if (n != 0 && z <= n) {
        nearAlpha = z == 0 ? 0 : 255 / n * (z - 1);
        farAlpha = 255 / n * z;
    } else if (z >= samples - n) {
        farAlpha = n == 0 ? 255 : (samples - z - alphaRadius) * (255 / n);
        // The near end repeats the previous quad's far alpha so neighbouring quads meet at the
        // same value.
        nearAlpha = previousFar;
        if (alphaRadius != 0) {
            if (z >= samples - alphaRadius) {
                nearAlpha = 0;
                farAlpha = 0;
            }
            if (z == samples - alphaRadius - 1) {
                farAlpha = 0;
            }
        }
    }
    return { std::clamp(nearAlpha, 0, 255), std::clamp(farAlpha, 0, 255) };
}

D3DCOLOR whiteWithAlpha(int32_t alpha)
{
    // Alpha goes in the top byte with the colour channels full, the ARGB layout makeQuadDecal
    // takes.
    return (static_cast<D3DCOLOR>(alpha) << 24) | 0x00FFFFFFu;
}

} // namespace

CSplineObject::CSplineObject()
    : CNamedObject("SP_")
{
    setName("SplineObject");
}

CSplineObject::~CSplineObject()
{
    if (m_outline != nullptr && sceneManager != nullptr) {
        sceneManager->removeRenderable(m_outline, true);
    }
}

void CSplineObject::setLook(const std::string& textureName, int32_t alphaRadiusValue, float widthValue,
    float sizeOfTextureValue, int32_t numOfTilesValue, int32_t numOfTextureTilesValue)
{
    texture = textureName;
    alphaRadius = alphaRadiusValue;
    width = widthValue;
    sizeOfTexture = sizeOfTextureValue;
    numOfTiles = numOfTilesValue;
    numOfTextureTiles = numOfTextureTilesValue;
}

bool CSplineObject::appendPoint(const Vector3& relative)
{
    // The per-point vectors grow only when the curve accepts the point, so they keep one entry per
    // control point.
    if (!curve.addPoint(flat(relative))) {
        return false;
    }
    // kUnbuilt exceeds kMaxSamples, so build treats a point whose segment was never sampled as not
    // resumable.
    m_lastSample.push_back(kUnbuilt);
    m_carry.push_back(0.0f);
    return true;
}

void CSplineObject::removePoint(size_t index)
{
    curve.removePoint(static_cast<uint16_t>(index));
    // Erases the same index from both per-point vectors so they keep matching the control points.
    if (index < m_lastSample.size()) {
        m_lastSample.erase(m_lastSample.begin() + static_cast<ptrdiff_t>(index));
        m_carry.erase(m_carry.begin() + static_cast<ptrdiff_t>(index));
    }
}

int32_t CSplineObject::addPoint(const Vector3& worldPoint)
{
    // A refused point still marks an idle road for an incremental build.
    if (getPointCount() >= kMaxPoints) {
        logWarning(
            "%s: a road holds at most %d points; the point is not added", getName().c_str(), kMaxPoints);
    } else {
        appendPoint(Vector3(worldPoint.x - origin.x, 0.0f, worldPoint.z - origin.z));
    }
    // State 0 means nothing pending, 1 a full rebuild, and any other value a rebuild of the last
    // segments; a pending full rebuild is not downgraded.
    if (buildState == 0) {
        buildState = 2;
    }
    return getPointCount();
}

bool CSplineObject::removePointsNear(const Vector3& worldPoint, float radius)
{
    bool removed = false;
    // Walks backwards so erasing a point does not shift the indices still to be visited.
    for (size_t i = curve.getPointCount(); i-- > 0;) {
        if (horizontalDistance(curve.getPoints()[i] + origin, worldPoint) < radius) {
            removePoint(i);
            removed = true;
        }
    }
    if (removed) {
        // Removal shifts every later point, so only a full rebuild stays consistent.
        buildState = 1;
    }
    return removed;
}

void CSplineObject::removeDecals()
{
    if (decalManager != nullptr) {
        for (int32_t number : m_decalNumbers) {
            decalManager->removeDecal(number);
        }
    }
    m_decalNumbers.clear();
}

void CSplineObject::build()
{
    // The preview point is appended for this build only and removed at the end; when the curve
    // refuses it, nothing is removed.
    const bool previewAdded = hasPreview && curve.getPointCount() > 0 && appendPoint(previewPoint);
    checkSplineSampling(sizeOfTexture, numOfTextureTiles, numOfTiles, getName());
    // Example: sizeOfTexture 256, one texture tile and 4 tiles give a spacing of 64.
    const float spacing
        = sizeOfTexture / static_cast<float>(numOfTextureTiles) / static_cast<float>(numOfTiles);
    const int32_t points = getPointCount();
    // An incremental build resumes at segment points - 5; with fewer than 6 points that index is 0
    // or below and the whole road is rebuilt.
    int32_t first = buildState == 1 ? 0 : points - 5;
    buildState = 0;
    // A point whose samples were never made cannot be resumed from.
    if (first > 0
        && (m_lastSample[static_cast<size_t>(first - 1)] < 0
            || static_cast<size_t>(m_lastSample[static_cast<size_t>(first - 1)]) >= m_samples.size())) {
        first = 0;
    }
    float offset = 0.0f;
    if (first <= 0) {
        first = 0;
        m_samples.clear();
        removeDecals();
    } else {
        // kept is the index of the last sample of segment first - 1, retained as the start of the
        // new samples. Quad i joins samples i and i + 1, so decals from index kept on touch
        // resampled ground and are removed. Example: 8 points give first 3, keeping the samples
        // through segment 2.
        const auto kept = static_cast<size_t>(m_lastSample[static_cast<size_t>(first - 1)]);
        m_samples.resize(kept + 1);
        if (decalManager != nullptr) {
            for (size_t i = kept; i < m_decalNumbers.size(); ++i) {
                decalManager->removeDecal(m_decalNumbers[i]);
            }
        }
        m_decalNumbers.resize(std::min(m_decalNumbers.size(), kept));
        // The carry says how far into segment first its next sample lies, so spacing continues
        // unbroken across the resume point.
        offset = m_carry[static_cast<size_t>(first - 1)];
    }
    const size_t firstNew = m_samples.size();
    // Fewer than 2 points give no segment, and sampleSegments would otherwise use segment -1.
    if (points >= 2) {
        sampleSegments(first, offset, spacing);
        recomputeSides(firstNew);
        // Quads start one before the first new sample, remaking the quad that joins the kept
        // sample to the new ones.
        makeQuads(firstNew > 0 ? firstNew - 1 : 0);
    }
    if (previewAdded) {
        // The samples and decals built through the preview point stay until the next build.
        removePoint(curve.getPointCount() - 1);
    }
}

void CSplineObject::sampleSegments(int32_t first, float offset, float spacing)
{
    const std::vector<Vector3>& controls = curve.getPoints();
    // Refuses past kMaxSamples and warns only once per road, since m_sampleLimitLogged is only
    // ever set.
    const auto addSample = [this](const Vector3& position) {
        if (m_samples.size() >= kMaxSamples) {
            if (!m_sampleLimitLogged) {
                logWarning("%s: the road is cut short at %zu samples", getName().c_str(), kMaxSamples);
                m_sampleLimitLogged = true;
            }
            return false;
        }
        SplineSample sample;
        sample.position = position;
        sample.halfWidth = width * 0.5f;
        if (!m_samples.empty()) {
            const SplineSample& previous = m_samples.back();
            // distance sums straight steps between samples, continuing from the kept sample on an
            // incremental build; it becomes the texture's v.
            sample.distance = previous.distance + (position - previous.position).length();
        }
        m_samples.push_back(sample);
        return true;
    };
    const int32_t lastSegment = static_cast<int32_t>(controls.size()) - 2;
    for (int32_t e = first; e <= lastSegment; ++e) {
        const float length
            = (controls[static_cast<size_t>(e) + 1] - controls[static_cast<size_t>(e)]).length();
        // Samples go at offset, offset + spacing and so on while within the straight length
        // between the segment's control points, passed as the fraction offset / length. Example:
        // length 600, spacing 256 and offset 0 give fractions 0, 0.427 and 0.853, and 168 carries
        // into the next segment.
        while (offset <= length) {
            if (!addSample(curve.interpolateSegment(
                    static_cast<unsigned>(e), length > 0.0f ? offset / length : 0.0f))) {
                // Stopping at the limit leaves this segment's per-point entries unrecorded and
                // adds no end sample.
                return;
            }
            offset += spacing;
        }
        m_lastSample[static_cast<size_t>(e)] = static_cast<int32_t>(m_samples.size()) - 1;
        m_carry[static_cast<size_t>(e)] = offset - length;
        offset -= length;
    }
    // Ends the road exactly on its last control point, whatever spacing was left over.
    addSample(curve.interpolateSegment(static_cast<unsigned>(lastSegment), 1.0f));
}

void CSplineObject::recomputeSides(size_t firstNew)
{
    const size_t count = m_samples.size();
    for (size_t i = firstNew; i < count; ++i) {
        const Vector3& c = m_samples[i].position;
        // The first new sample counts as having no previous one, so its side comes from the
        // forward step alone.
        const bool hasPrevious = i > firstNew;
        const bool hasNext = i + 1 < count;
        const Vector3& p = hasPrevious ? m_samples[i - 1].position : c;
        const Vector3& n = hasNext ? m_samples[i + 1].position : c;
        // A sample with no distinct neighbour keeps the side it had.
        if (p == c && n == c) {
            continue;
        }
        Vector3 side;
        if (!hasPrevious) {
            // The step turned a quarter turn in the ground plane: a road heading +x gets the side
            // +z.
            side = Vector3(c.z - n.z, 0.0f, n.x - c.x);
        } else if (!hasNext) {
            side = Vector3(p.z - c.z, 0.0f, c.x - p.x);
        } else {
            side = Vector3(p.z - n.z, 0.0f, n.x - p.x);
        }
        m_samples[i].side = unitOrZero(side);
    }
}

void CSplineObject::makeQuads(size_t firstQuad)
{
    const auto samples = static_cast<int32_t>(m_samples.size());
    // A rebuilt stretch draws the same random values as before.
    const uint16_t savedCursor = g_randomFloatCursor;
    const auto tiles = static_cast<size_t>(numOfTiles);
    // The cursor starts at the low 16 bits of the road's unique number plus firstQuad / tiles
    // rounded up, so quad 5 with 4 tiles adds 2; restoring it afterwards leaves other users of the
    // global cursor unaffected.
    g_randomFloatCursor = static_cast<uint16_t>(
        (getUnikalNumber() & 0xFFFF) + static_cast<int32_t>((firstQuad + tiles - 1) / tiles));
    int32_t previousFar = 255;
    for (auto z = static_cast<int32_t>(firstQuad); z + 1 < samples; ++z) {
        const SplineSample& a = m_samples[static_cast<size_t>(z)];
        const SplineSample& b = m_samples[static_cast<size_t>(z) + 1];
        const auto [nearAlpha, farAlpha] = quadAlphas(z, samples, alphaRadius, previousFar);
        previousFar = farAlpha;
        // Corners run near -side, near +side, far -side, far +side, the order makeQuadDecal and
        // blend expect.
        const std::array<Vector3, 4> corners { origin + a.position - a.side * a.halfWidth,
            origin + a.position + a.side * a.halfWidth, origin + b.position - b.side * b.halfWidth,
            origin + b.position + b.side * b.halfWidth };
        const std::array<D3DCOLOR, 4> colours { whiteWithAlpha(nearAlpha), whiteWithAlpha(nearAlpha),
            whiteWithAlpha(farAlpha), whiteWithAlpha(farAlpha) };
        // Pushed even when -1, so m_decalNumbers[z] stays the decal of quad z, which build's
        // trimming by index relies on.
        m_decalNumbers.push_back(
            makeQuadDecal(corners, a.distance / sizeOfTexture, b.distance / sizeOfTexture, colours));
    }
    g_randomFloatCursor = savedCursor;
}

int32_t CSplineObject::makeQuadDecal(
    const std::array<Vector3, 4>& quad, float vNear, float vFar, const std::array<D3DCOLOR, 4>& colours)
{
    const TerrainGrid* grid = terrainGrid();
    TerrainCellRange range;
    if (decalManager == nullptr || grid == nullptr || !grid->cellRangeOf(quad, range)) {
        return -1;
    }
    std::array<Vector3, 4> corners = quad;
    for (Vector3& corner : corners) {
        corner.y = grid->heightAt(corner.x, corner.z) + kLift;
    }
    // Corner k: s = k % 2 across, t = k / 2 along.
    const D3DXPLANE first = upwardPlane(corners[0], corners[1], corners[3]);
    const D3DXPLANE second = upwardPlane(corners[0], corners[3], corners[2]);
    DecalVertexList vertices;
    // Over ground within the flat band, the quad becomes two triangles split along the diagonal
    // from corner 0 to corner 3, each vertex with its triangle's upward normal, u 0 on the -side
    // and 1 on the +side.
    if (liesFlatUnder(*grid, range, first, second)) {
        const auto corner = [&](int k, const D3DXPLANE& plane) {
            return vertexAt(corners[static_cast<size_t>(k)], Vector3(plane.a, plane.b, plane.c),
                static_cast<float>(k % 2), k < 2 ? vNear : vFar, colours[static_cast<size_t>(k)]);
        };
        vertices = { corner(0, first), corner(1, first), corner(3, first), corner(0, second),
            corner(3, second), corner(2, second) };
    } else {
        // The outline goes round the quad counter-clockwise in (x, z), which
        // keeps its inside.
        std::array<Vector3, 4> outline { quad[0], quad[2], quad[3], quad[1] };
        float twiceArea = 0.0f;
        for (size_t k = 0; k < 4; ++k) {
            const Vector3& p = outline[k];
            const Vector3& q = outline[(k + 1) % 4];
            twiceArea += p.x * q.z - q.x * p.z;
        }
        // twiceArea is the shoelace sum, negative for a clockwise order.
        if (twiceArea < 0.0f) {
            std::reverse(outline.begin(), outline.end());
        }
        // Otherwise the outline is projected straight down onto the covered cells, and each
        // resulting vertex takes u, v and colour from its (s, t) in the flat quad, then the lift.
        decalManager->projectOutlineOnCells(outline, Vector3(0.0f, -1.0f, 0.0f), range, vertices);
        for (DecalVertex& v : vertices) {
            const Vector3 at(v.position[0], v.position[1], v.position[2]);
            // Corners 3 and 2 are swapped because insideQuad takes its corners round the rim.
            const auto [s, t] = insideQuad(at, quad[0], quad[1], quad[3], quad[2]);
            v.u = s;
            v.v = vNear + (vFar - vNear) * t;
            v.colour = blend(colours, s, t);
            v.position[1] += kLift;
        }
    }
    CDecal* decal = decalManager->createDecal(std::move(vertices), texture, 0.0f, 0.0f);
    return decal != nullptr ? decal->getUnikalNumber() : -1;
}

void CSplineObject::showOutline(bool show)
{
    // The outline is made once and stays in the scene until the destructor; without a scene
    // manager the call does nothing, not even hiding.
    if (m_outline == nullptr) {
        if (sceneManager == nullptr) {
            return;
        }
        m_outline = new CPolyLineRenderObject(sceneManager);
        sceneManager->addRenderable(kOutlineLayer, m_outline);
        m_outline->lineColour = kOutlineColour;
        m_outline->colourRefresh = true;
        m_outline->setDrawFlag(true);
        m_outline->depthTest = false;
    }
    const std::vector<Vector3>& controls = curve.getPoints();
    if (show && !controls.empty()) {
        // Pairs of points: each inner point is pushed twice, so P0, P1, P2 become P0 P1 P1 P2, two
        // segments.
        std::vector<Vector3> segments;
        segments.reserve(controls.size() * 2);
        for (size_t i = 0; i < controls.size(); ++i) {
            Vector3 p = controls[i] + origin;
            p.y = groundHeight(p);
            segments.push_back(p);
            if (i != 0 && i + 1 != controls.size()) {
                segments.push_back(p);
            }
        }
        m_outline->setPoints(&segments, nullptr);
        m_outline->dropClosingPoint();
    }
    // With no points, the outline keeps whatever it had and is only enabled or disabled.
    m_outline->setEnabled(show);
}

void CSplineObject::save(TiXmlElement* element)
{
    if (element == nullptr) {
        return;
    }
    xmlWriteVector3(element, "Pos", origin, true);
    xmlWriteInt(element, "AlphaRadius", alphaRadius, true);
    xmlWriteFloat(element, "SizeOfTexture", sizeOfTexture, true);
    xmlWriteInt(element, "NumOfTextureTiles", numOfTextureTiles, true);
    xmlWriteInt(element, "NumOfTiles", numOfTiles, true);
    xmlWriteFloat(element, "Width", width, true);
    xmlWriteString(element, "Texture", texture, true);
    xmlWriteInt(element, "SplinePointsCount", getPointCount(), true);
    const std::vector<Vector3>& controls = curve.getPoints();
    for (size_t i = 0; i < controls.size(); ++i) {
        // Points are saved flattened to y 0, so load never takes them for the older layout.
        xmlWriteVector3(element, "Point" + std::to_string(i), flat(controls[i]), true);
    }
}

void CSplineObject::load(const TiXmlElement* element)
{
    origin = xmlReadChildVector3(element, "Pos", Vector3());
    // Defaults match the member initialisers: width 64, texture size 256, one tile of each kind.
    width = static_cast<float>(xmlReadChildFloat(element, "Width", 64.0));
    alphaRadius = xmlReadInt(xmlFindChild(element, "AlphaRadius"), kDefaultAlphaRadius);
    if (alphaRadius > kMaxAlphaRadius) {
        alphaRadius = kDefaultAlphaRadius;
    }
    sizeOfTexture = static_cast<float>(xmlReadChildFloat(element, "SizeOfTexture", 256.0));
    numOfTextureTiles = xmlReadInt(xmlFindChild(element, "NumOfTextureTiles"), 1);
    numOfTiles = xmlReadInt(xmlFindChild(element, "NumOfTiles"), 1);
    checkSplineSampling(sizeOfTexture, numOfTextureTiles, numOfTiles, getName());
    // Without a Texture child, the current texture stays.
    texture = xmlReadChildString(element, "Texture", texture);
    int32_t count = xmlReadInt(xmlFindChild(element, "SplinePointsCount"), 0);
    if (count > kMaxPoints) {
        logWarning(
            "%s: %d points are more than a road holds; %d are read", getName().c_str(), count, kMaxPoints);
        count = kMaxPoints;
    }
    // The older layout kept the ground plane in x and y.
    if (origin.z >= 0.0f) {
        origin = Vector3(origin.x, origin.z, -origin.y);
    }
    // Curve and per-point vectors are emptied together to stay in step; old samples and decals go
    // on the next build, which state 1 makes full.
    curve.clear();
    m_lastSample.clear();
    m_carry.clear();
    for (int32_t i = 0; i < count; ++i) {
        Vector3 point = xmlReadChildVector3(element, "Point" + std::to_string(i), Vector3());
        // A point with a non-zero y is in the older layout and is turned like the origin.
        if (point.y != 0.0f) {
            point = Vector3(point.x, point.z, -point.y);
        }
        // Points the curve refuses are skipped, so the road can hold fewer than count points.
        appendPoint(point);
    }
    buildState = 1;
}

// ---------------------------------------------------------------------------

CSplineObjectManager::CSplineObjectManager(
    CBaseMap* landscapeOwner, CSceneManager* sceneManager, CDecalManager* decalManager)
    : m_landscapeOwner(landscapeOwner)
    , m_sceneManager(sceneManager)
    , m_decalManager(decalManager)
{
}

CSplineObjectManager::~CSplineObjectManager() = default;

void CSplineObjectManager::adopt(CSplineObject& spline) const
{
    // Without the decal manager a road makes no decals; without the scene manager, no outline.
    spline.landscapeOwner = m_landscapeOwner;
    spline.decalManager = m_decalManager;
    spline.sceneManager = m_sceneManager;
}

CSplineObject* CSplineObjectManager::createSpline(const Vector3& worldPoint)
{
    auto spline = std::make_unique<CSplineObject>();
    spline->origin = Vector3(worldPoint.x, 0.0f, worldPoint.z);
    spline->buildState = 1;
    adopt(*spline);
    m_splines.push_back(std::move(spline));
    // Later addPointAt calls extend this road until finishSpline.
    m_drawing = true;
    return m_splines.back().get();
}

CSplineObject* CSplineObjectManager::addPointAt(const Vector3& worldPoint)
{
    if (!m_drawing) {
        const SplineTypeCatalogue& catalogue = SplineTypeCatalogue::instance();
        if (selectedType < 0 || selectedType >= catalogue.getTypeCount()) {
            return nullptr;
        }
        const SplineType& type = catalogue.getType(selectedType);
        createSpline(worldPoint)
            ->setLook(type.texture, type.alphaRadius, type.width, type.sizeOfTexture, type.numOfTiles,
                type.numOfTextureTiles);
    }
    // A load can leave a null last entry; then no point is added.
    if (m_splines.empty() || m_splines.back() == nullptr) {
        return nullptr;
    }
    m_splines.back()->addPoint(worldPoint);
    return m_splines.back().get();
}

void CSplineObjectManager::setPreviewPoint(const Vector3& worldPoint)
{
    // Every road but the last loses its preview, and any pending build state of those roads is
    // dropped too.
    for (size_t i = 0; i + 1 < m_splines.size(); ++i) {
        if (CSplineObject* spline = m_splines[i].get()) {
            spline->hasPreview = false;
            spline->buildState = 0;
        }
    }
    if (m_splines.empty() || m_splines.back() == nullptr) {
        return;
    }
    CSplineObject& last = *m_splines.back();
    last.hasPreview = m_drawing;
    // While drawing, state 2 lets the next build resample only the last segments, with the preview
    // point on the end.
    last.buildState = m_drawing ? 2 : 0;
    last.previewPoint = Vector3(worldPoint.x - last.origin.x, 0.0f, worldPoint.z - last.origin.z);
}

void CSplineObjectManager::finishSpline()
{
    m_drawing = false;
    if (!m_splines.empty() && m_splines.back() != nullptr) {
        m_splines.back()->hasPreview = false;
        m_splines.back()->buildState = 0;
    }
}

int32_t CSplineObjectManager::removePointsNear(const Vector3& worldPoint, float radius, bool removeRoads)
{
    // Roads are removed only after the loop, because removeSpline erases from m_splines.
    std::vector<CSplineObject*> touched;
    for (const auto& spline : m_splines) {
        if (spline != nullptr && spline->removePointsNear(worldPoint, radius)) {
            touched.push_back(spline.get());
        }
    }
    if (removeRoads) {
        for (CSplineObject* spline : touched) {
            removeSpline(spline);
        }
    }
    return static_cast<int32_t>(touched.size());
}

void CSplineObjectManager::eraseAt(size_t index)
{
    // Decals are removed first, since the road's destructor removes only its outline.
    if (m_splines[index] != nullptr) {
        m_splines[index]->removeDecals();
    }
    m_splines.erase(m_splines.begin() + static_cast<ptrdiff_t>(index));
}

bool CSplineObjectManager::removeSpline(CSplineObject* spline)
{
    for (size_t i = 0; i < m_splines.size(); ++i) {
        // A null argument never matches, not even a null entry.
        if (spline != nullptr && m_splines[i].get() == spline) {
            eraseAt(i);
            return true;
        }
    }
    return false;
}

void CSplineObjectManager::deleteAll()
{
    for (const auto& spline : m_splines) {
        if (spline != nullptr) {
            spline->removeDecals();
        }
    }
    m_splines.clear();
}

void CSplineObjectManager::removeShortSplines()
{
    for (size_t i = m_splines.size(); i-- > 0;) {
        // Null entries left by a load are kept.
        if (m_splines[i] != nullptr && m_splines[i]->getPointCount() < 2) {
            eraseAt(i);
        }
    }
}

void CSplineObjectManager::rebuildChanged()
{
    for (const auto& spline : m_splines) {
        // A road with a preview is rebuilt even in state 0.
        if (spline != nullptr && (spline->buildState != 0 || spline->hasPreview)) {
            spline->build();
        }
    }
}

void CSplineObjectManager::rebuildAll()
{
    for (const auto& spline : m_splines) {
        if (spline != nullptr) {
            spline->buildState = 1;
            spline->build();
        }
    }
}

void CSplineObjectManager::save(TiXmlElement* element)
{
    // Short roads are removed even when element is null.
    removeShortSplines();
    if (element == nullptr) {
        return;
    }
    // The count includes null entries; they get no child, so load leaves those slots empty again.
    xmlWriteInt(element, "SplinesCount", static_cast<int32_t>(m_splines.size()), true);
    for (size_t i = 0; i < m_splines.size(); ++i) {
        if (m_splines[i] != nullptr) {
            m_splines[i]->save(xmlFindOrAddChild(element, "Spline" + std::to_string(i)));
        }
    }
}

void CSplineObjectManager::load(const TiXmlElement* element)
{
    deleteAll();
    m_drawing = false;
    int32_t count = xmlReadInt(xmlFindChild(element, "SplinesCount"), 0);
    if (count > kMaxSplines) {
        logWarning("Roads: %d roads are more than a map holds; %d are read", count, kMaxSplines);
        count = kMaxSplines;
    }
    if (count <= 0) {
        return;
    }
    // Slots start null and are filled by index, so a missing child leaves a gap rather than
    // shifting later roads.
    m_splines.resize(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        const TiXmlElement* child = xmlFindChild(element, "Spline" + std::to_string(i));
        if (child == nullptr) {
            continue;
        }
        auto spline = std::make_unique<CSplineObject>();
        adopt(*spline);
        spline->load(child);
        m_splines[static_cast<size_t>(i)] = std::move(spline);
    }
}
