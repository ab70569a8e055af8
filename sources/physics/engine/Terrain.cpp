/*
 * Height-field collision: box and ray tests against a grid of samples placed at the shape's
 * position. Each test works in terrain-local coordinates, with the position subtracted, and moves
 * its results back to world space. Points become cells through cellIndex, and cellTriangle picks
 * one of a cell's two triangles, whose normal and corner vertex give a plane. Boxes are met first
 * corner by corner, then by the grid points inside the box; rays are clipped to the grid and
 * walked cell by cell until a triangle accepts the hit. setHeights queues the shape before it
 * changes the heights and both AABBs.
 */
#include "physics/engine/Terrain.h"

#include "physics/engine/Box.h"
#include "physics/engine/Ray.h"
#include "physics/engine/Transform.h"

#include "foundation/log/Log.h"

#include <algorithm>
#include <cmath>

namespace Phisics {

namespace {

// Cap on contacts per box when multipleContacts is set; collideBox also never goes beyond the span
// it is given.
constexpr int kManyContacts = 1024;

// Cell indices are the quotient truncated toward zero. Far-off values are
// held to a range where the index arithmetic cannot overflow.
int32_t cellIndex(float local, int32_t cellSize)
{
    // Truncation sends both -0.5 and 0.5 (cell size 1) to index 0. The clamp keeps ix + 1 and
    // index * cell within int32 range.
    const float index = std::trunc(local / static_cast<float>(cellSize));
    if (std::isnan(index)) {
        // Lies in no cell: every caller tests the index against the grid.
        return -1000000000;
    }
    return static_cast<int32_t>(std::clamp(index, -1.0e9f, 1.0e9f));
}

float localAxis(const Vector3& v, int i)
{
    return i == 0 ? v.x : (i == 1 ? v.y : v.z);
}

// The part [s0, s1] of the segment o + s d (0 <= s <= 1) whose coordinate
// lies between low and high; false when none does.
bool clipToSlab(float o, float d, float low, float high, float& s0, float& s1)
{
    // A segment parallel to the slab is either all in or all out, and s0 and s1 are left alone.
    // Otherwise, for example, o 5, d -10 and slab [-1, 3] give enter 0.2 and leave 0.6, so [0, 1]
    // becomes [0.2, 0.6].
    if (d == 0.0f) {
        return o >= low && o <= high;
    }
    float enter = (low - o) / d;
    float leave = (high - o) / d;
    if (enter > leave) {
        std::swap(enter, leave);
    }
    s0 = std::max(s0, enter);
    s1 = std::min(s1, leave);
    return s0 <= s1;
}

// One axis of the ray's cell walk: the ray parameter of the next cell
// boundary, how far it moves per cell, and the step (0 when the ray does not
// move along the axis, with the boundary never reached).
int32_t startAxisWalk(float origin, float direction, int32_t index, float cell, float& next, float& increment)
{
    // Moving towards -axis, the next boundary is the current cell's low edge. For example, origin
    // 2.5, cell 1, index 2 and direction -1 give next 0.5 and increment 1.
    if (direction < 0.0f) {
        next = (static_cast<float>(index) * cell - origin) / direction;
        increment = -cell / direction;
        return -1;
    }
    if (direction > 0.0f) {
        next = (static_cast<float>(index + 1) * cell - origin) / direction;
        increment = cell / direction;
        return 1;
    }
    // With kMaxFloat here, the other axis's finite crossings always come first in the walk.
    next = kMaxFloat;
    increment = 0.0f;
    return 0;
}

} // namespace

Terrain::Terrain()
    : Shape(SK_TERRAIN)
{
}

Terrain::Terrain(const std::vector<float>& sampleHeights, int32_t size, const Vector3& position)
    : Shape(SK_TERRAIN)
{
    assign(sampleHeights, size, position);
}

void Terrain::assign(const std::vector<float>& sampleHeights, int32_t size, const Vector3& position)
{
    heights = sampleHeights;
    if (size < 1) {
        logWarning("physics: a terrain's cell size of %d is taken as 1", size);
        size = 1;
    }
    cellSize = size;
    // Only the first samplesPerSide squared values form the grid, e.g. 10 heights give 3 per side;
    // minHeight and maxHeight still run over every stored value.
    samplesPerSide = static_cast<int32_t>(std::sqrt(static_cast<double>(heights.size())));
    // Square root of a large count may round up by one.
    while (static_cast<int64_t>(samplesPerSide) * samplesPerSide > static_cast<int64_t>(heights.size())) {
        --samplesPerSide;
    }
    // extent is cellSize times samplesPerSide, capped at INT32_MAX, and is the x and z reach of
    // the AABB.
    extent
        = static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(cellSize) * samplesPerSide, INT32_MAX));
    minHeight = kMaxFloat;
    maxHeight = -kMaxFloat;
    for (float value : heights) {
        minHeight = std::min(minHeight, value);
        maxHeight = std::max(maxHeight, value);
    }
    gamePlacement.position = position;
    simulationPlacement.position = position;
}

void Terrain::setHeights(const std::vector<float>& sampleHeights, int32_t size, const Vector3& position)
{
    // The shape is queued before anything changes. Then the game AABB is rebuilt and copied to the
    // simulation side, so both placements hold the same box.
    queueForSync();
    assign(sampleHeights, size, position);
    updateAABB(false);
    std::copy(
        std::begin(gamePlacement.aabb), std::end(gamePlacement.aabb), std::begin(simulationPlacement.aabb));
}

float Terrain::height(int32_t ix, int32_t iz) const
{
    if (ix < 0 || iz < 0 || ix >= samplesPerSide || iz >= samplesPerSide) {
        return 0.0f;
    }
    // Storage is row-major with rows along z: sample (ix, iz) is at ix + iz * samplesPerSide.
    return heights[static_cast<size_t>(ix) + static_cast<size_t>(iz) * static_cast<size_t>(samplesPerSide)];
}

int Terrain::collideTransform(Transform* other, ContactSpan contacts, bool flag)
{
    return other->collideTerrain(this, contacts, flag);
}

int Terrain::collide(Shape* other, ContactSpan contacts, bool flag)
{
    return other->collideTerrain(this, contacts, flag);
}

void Terrain::updateAABB(bool flag)
{
    ShapePlacement& where = placement(flag);
    // x and z cover extent from the position. y reaches from a million below the lowest sample up
    // to the highest, so shapes under the surface still overlap the box.
    const Vector3& p = where.position;
    where.aabb[AABB_MIN_X] = p.x;
    where.aabb[AABB_MAX_X] = p.x + static_cast<float>(extent);
    where.aabb[AABB_MIN_Y] = p.y + minHeight - 1000000.0f;
    where.aabb[AABB_MAX_Y] = p.y + maxHeight;
    where.aabb[AABB_MIN_Z] = p.z;
    where.aabb[AABB_MAX_Z] = p.z + static_cast<float>(extent);
}

void Terrain::cellTriangle(int32_t ix, int32_t iz, bool upper, Vector3& normal, Vector3& vertex) const
{
    // Vertices are cell corners at multiples of cellSize. For a flat cell of size 1 either normal
    // comes out (0, 1, 0); its length is cellSize squared, so callers normalise it.
    const float c = static_cast<float>(cellSize);
    const float x0 = static_cast<float>(ix) * c;
    const float z0 = static_cast<float>(iz) * c;
    const Vector3 p00(x0, height(ix, iz), z0);
    const Vector3 p11(x0 + c, height(ix + 1, iz + 1), z0 + c);
    if (upper) {
        // Serves fz >= fx: (ix, iz), (ix, iz+1), (ix+1, iz+1).
        const Vector3 p01(x0, height(ix, iz + 1), z0 + c);
        normal = Vector3::cross(p11 - p01, p00 - p01);
    } else {
        const Vector3 p10(x0 + c, height(ix + 1, iz), z0);
        normal = Vector3::cross(p00 - p10, p11 - p10);
    }
    // p00 lies on both triangles, so one vertex serves either plane.
    vertex = p00;
}

void Terrain::collidePoints(const Vector3* corners, int limit, int& count, Box* box, ContactSpan contacts)
{
    for (int i = 0; i < 8; ++i) {
        const Vector3& corner = corners[i];
        // The last column (ix = samplesPerSide - 1) still passes; its far edge reads height 0 from
        // outside the grid.
        const int32_t ix = cellIndex(corner.x, cellSize);
        const int32_t iz = cellIndex(corner.z, cellSize);
        if (ix < 0 || iz < 0 || ix >= samplesPerSide || iz >= samplesPerSide) {
            continue;
        }
        const float c = static_cast<float>(cellSize);
        const float fx = corner.x - static_cast<float>(ix) * c;
        const float fz = corner.z - static_cast<float>(iz) * c;
        Vector3 m;
        Vector3 vertex;
        // fz >= fx picks the triangle on the (ix, iz+1) side of the diagonal.
        cellTriangle(ix, iz, fz >= fx, m, vertex);
        m.normalize();
        // This is the signed height of the corner above the triangle's plane. For example, flat
        // ground at 0 and a corner at y -0.2 give g -0.2 and a contact of depth 0.2 along the
        // upward normal, box first.
        const float g = Vector3::dot(m, corner - vertex);
        if (g < 0.0f) {
            // The limit is checked only before writing, so count ends at most at limit.
            if (count >= limit) {
                return;
            }
            addContact(contacts, count, corner, m, -g, box, this);
        }
    }
}

int Terrain::collideBox(Box* other, ContactSpan contacts, bool flag)
{
    const ShapePlacement& boxPlace = other->placement(flag);
    const Vector3& t = placement(flag).position;
    const float* aabb = boxPlace.aabb;
    // Non-finite positions or bounds would make the cell range meaningless, so the pair is
    // skipped.
    if (!isFinite(t) || !isFinite(boxPlace.position)
        || !std::all_of(aabb, aabb + 6, [](float v) { return std::isfinite(v); })) {
        return 0;
    }
    // 1024 or 1, but never more than the span holds, e.g. a span of 4 with multipleContacts set
    // allows 4.
    const int limit
        = static_cast<int>(std::min<size_t>(multipleContacts != 0 ? kManyContacts : 1, contacts.size()));
    // The cell range lies under the box's AABB, one cell wider on the max side and clamped to the
    // grid's samples. For example, cell 1 and a box from x 3.2 to 3.8 give columns 3 to 4. A range
    // with no width returns nothing.
    int32_t ixMin = std::max(cellIndex(aabb[AABB_MIN_X] - t.x, cellSize), 0);
    int32_t ixMax = std::min(cellIndex(aabb[AABB_MAX_X] - t.x, cellSize) + 1, samplesPerSide - 1);
    int32_t izMin = std::max(cellIndex(aabb[AABB_MIN_Z] - t.z, cellSize), 0);
    int32_t izMax = std::min(cellIndex(aabb[AABB_MAX_Z] - t.z, cellSize) + 1, samplesPerSide - 1);
    if (ixMin >= ixMax || izMin >= izMax) {
        return 0;
    }

    // The corners relative to the terrain; contacts are moved back by t.
    Vector3 corner[8];
    other->corners(flag, corner);
    for (Vector3& c : corner) {
        c -= t;
    }
    int count = 0;
    collidePoints(corner, limit, count, other, contacts);
    // Only the contacts written by collidePoints are moved back to world space.
    for (int i = 0; i < count; ++i) {
        contacts[static_cast<size_t>(i)].position += t;
    }
    // A full span ends the test before the grid-point pass.
    if (count >= limit) {
        return count;
    }

    const Matrix3 Rt = boxPlace.rotation.transpose();
    const Vector3 half = other->halfSizes();
    // World down, expressed in the box's frame. Grid points are tested for how far they would have
    // to sink to leave the box, which is how far the box must rise.
    const Vector3 down = Rt * Vector3(0.0f, -1.0f, 0.0f);
    const float c = static_cast<float>(cellSize);
    for (int32_t iz = izMin; iz <= izMax; ++iz) {
        for (int32_t ix = ixMin; ix <= ixMax; ++ix) {
            const Vector3 v
                = t + Vector3(static_cast<float>(ix) * c, height(ix, iz), static_cast<float>(iz) * c);
            const Vector3 p = Rt * (v - boxPlace.position);
            float distance = 0.0f;
            // Grid points outside the box give no contact. A point inside gives a contact at its
            // world position with an upward normal, box first.
            if (!pointExitDistance(p, half, down, distance)) {
                continue;
            }
            if (count >= limit) {
                return count;
            }
            addContact(contacts, count, v, Vector3(0.0f, 1.0f, 0.0f), distance, other, this);
        }
    }
    return count;
}

bool pointExitDistance(const Vector3& p, const Vector3& e, const Vector3& r, float& distance)
{
    if (std::fabs(p.x) > e.x || std::fabs(p.y) > e.y || std::fabs(p.z) > e.z) {
        return false;
    }
    // Surface points count as inside. For each axis, along is the parameter to the face r moves
    // towards; an axis r does not move along gives kMaxFloat. The first axis seeds best and the
    // smallest value wins. For example, p at the centre, e (1, 1, 1) and r (0, -1, 0) give 1.
    float best = 0.0f;
    for (int i = 0; i < 3; ++i) {
        const float ri = localAxis(r, i);
        const float pi = localAxis(p, i);
        const float ei = localAxis(e, i);
        float along = kMaxFloat;
        if (ri > 0.0f) {
            along = (ei - pi) / ri;
        } else if (ri < 0.0f) {
            along = (-ei - pi) / ri;
        }
        if (i == 0 || along < best) {
            best = along;
        }
    }
    distance = best;
    return true;
}

int Terrain::collideRayCell(int32_t ix, int32_t iz, Ray* ray, ContactSpan contacts, bool flag)
{
    const Vector3& t = placement(flag).position;
    const Vector3& o = ray->placement(flag).position;
    const Vector3& d = ray->direction(flag);
    const float c = static_cast<float>(cellSize);
    // The upper triangle is tried first; the first triangle that accepts ends the cell.
    for (int triangle = 0; triangle < 2; ++triangle) {
        const bool upper = triangle == 0;
        Vector3 normal;
        Vector3 vertex;
        cellTriangle(ix, iz, upper, normal, vertex);
        float s = 0.0f;
        Vector3 position;
        float depth = 0.0f;
        // The plane through the triangle in world space has offset normal · (vertex + t), with the
        // same unnormalised normal on both sides.
        if (!rayPlaneHit(o, d, normal, Vector3::dot(normal, vertex + t), s, position, depth)) {
            continue;
        }
        const Vector3 local = position - t;
        // The plane hit counts only if it falls in this cell and on this triangle's side of the
        // diagonal; the normal is normalised only for the contact.
        if (cellIndex(local.x, cellSize) != ix || cellIndex(local.z, cellSize) != iz) {
            continue;
        }
        const float fx = local.x - static_cast<float>(ix) * c;
        const float fz = local.z - static_cast<float>(iz) * c;
        if ((fz >= fx) != upper) {
            continue;
        }
        normal.normalize();
        int count = 0;
        addContact(contacts, count, position, normal, depth, ray, this);
        return count;
    }
    return 0;
}

int Terrain::collideRay(Ray* other, ContactSpan contacts, bool flag)
{
    const Vector3& t = placement(flag).position;
    const Vector3& o = other->placement(flag).position;
    const Vector3& d = other->direction(flag);
    if (!isFinite(t) || !isFinite(o) || !isFinite(d)) {
        return 0;
    }
    const float c = static_cast<float>(cellSize);
    const Vector3 local = o - t;

    // Beyond the grid and the ring of cells around it every sample reads 0;
    // the walk is kept to that ring so a long ray cannot walk for ever.
    float s0 = 0.0f;
    float s1 = 1.0f;
    const float low = -c;
    // The clip range in x and z keeps one ring of cells either side, from -c to (samplesPerSide +
    // 1) c.
    const float high = static_cast<float>(samplesPerSide + 1) * c;
    if (!clipToSlab(local.x, d.x, low, high, s0, s1) || !clipToSlab(local.z, d.z, low, high, s0, s1)) {
        return 0;
    }
    // start and end are the clipped ends in terrain-local x and z; end's y is not used.
    const Vector3 start = s0 > 0.0f ? local + s0 * d : local;
    const Vector3 end = s1 < 1.0f ? local + s1 * d : Vector3(o.x + d.x - t.x, 0.0f, o.z + d.z - t.z);
    int32_t ix = cellIndex(start.x, cellSize);
    int32_t iz = cellIndex(start.z, cellSize);
    // The starting cell is tested before any step.
    if (int hit = collideRayCell(ix, iz, other, contacts, flag)) {
        return hit;
    }

    float tx = 0.0f;
    float tz = 0.0f;
    float incrementX = 0.0f;
    float incrementZ = 0.0f;
    // Crossings are measured from the unclipped origin, so they use the same s as clipToSlab.
    const int32_t stepX = startAxisWalk(local.x, d.x, ix, c, tx, incrementX);
    const int32_t stepZ = startAxisWalk(local.z, d.z, iz, c, tz, incrementZ);
    // A ray with no x or z motion (straight up or down) stays in its first cell.
    if (stepX == 0 && stepZ == 0) {
        return 0;
    }
    const int32_t ixEnd = cellIndex(end.x, cellSize);
    const int32_t izEnd = cellIndex(end.z, cellSize);
    // Every step moves one cell towards the end: this many steps pass it.
    const int64_t steps
        = std::abs(static_cast<int64_t>(ixEnd) - ix) + std::abs(static_cast<int64_t>(izEnd) - iz) + 2;
    // For example, cell 1, local origin (0.5, _, 0.5) and d (3, _, 1) give tx 1/6 and tz 0.5. The
    // walk visits (1, 0), then (1, 1) (a tie goes to z), (2, 1) and (3, 1). It then steps to ix 4,
    // past ixEnd 3, and returns 0.
    for (int64_t walked = 0; walked < steps; ++walked) {
        if (tx < tz) {
            // The crossing of an axis that does not move is kMaxFloat; these returns stop the walk
            // if that axis would be chosen.
            if (stepX == 0) {
                return 0;
            }
            ix += stepX;
            tx += incrementX;
        } else {
            if (stepZ == 0) {
                return 0;
            }
            iz += stepZ;
            tz += incrementZ;
        }
        // Stepping past the end cell on either axis means the segment ended without a hit.
        if ((stepX < 0 && ix < ixEnd) || (stepX > 0 && ix > ixEnd) || (stepZ < 0 && iz < izEnd)
            || (stepZ > 0 && iz > izEnd)) {
            return 0;
        }
        if (int hit = collideRayCell(ix, iz, other, contacts, flag)) {
            return hit;
        }
    }
    return 0;
}

} // namespace Phisics
