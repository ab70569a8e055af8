/*
 * Ray as a collision shape: a segment from its placement's position to position plus direction,
 * with one direction vector per placement beside the base's two placements. A body carries the
 * local origin and direction into a placement, updateAABB boxes the two endpoints, and
 * saveTransform reconciles the directions the same way the base reconciles placements. The plane,
 * box and sphere tests each call addContact at most once; mesh, terrain and generic pairings go to
 * the other shape's ray slot. The free functions test unbounded rays and segments against
 * axis-aligned and centred boxes.
 */
#include "physics/engine/Ray.h"

#include "physics/engine/Body.h"
#include "physics/engine/Box.h"
#include "physics/engine/Mesh.h"
#include "physics/engine/Plane.h"
#include "physics/engine/Sphere.h"
#include "physics/engine/Terrain.h"

#include <bit>
#include <cmath>
#include <cstdint>

namespace Phisics {

namespace {

// Component i of v as a reference: 0 is x, 1 is y, any other value z, so the loops can read or
// write one axis at a time.
float& axisOf(Vector3& v, int i)
{
    return i == 0 ? v.x : (i == 1 ? v.y : v.z);
}

float axisOf(const Vector3& v, int i)
{
    return i == 0 ? v.x : (i == 1 ? v.y : v.z);
}

} // namespace

// Both placements start at origin and both directions at rayDirection; length is rayDirection's
// length at construction, and the local pair is what copyBodyTransform later carries through a
// body's state.
Ray::Ray(const Vector3& rayDirection, const Vector3& origin)
    : Shape(SK_RAY)
    , length(rayDirection.length())
    , localDirection(rayDirection)
    , localOrigin(origin)
    , simulationDirection(rayDirection)
    , gameDirection(rayDirection)
{
    simulationPlacement.position = origin;
    gamePlacement.position = origin;
}

void Ray::computeMass(float density, float mass, Mass& out)
{
    const float l = gameDirection.length();
    // A nonzero mass wins and becomes the total, ignoring density; otherwise density sets the
    // mass.
    if (mass != 0.0f) {
        out.setBoxTotal(mass, l, 0.1f * l, 0.1f * l);
    } else {
        out.setBox(density, l, 0.1f * l, 0.1f * l);
    }
}

void Ray::debugDraw(std::vector<Vector3>& lines)
{
    lines.push_back(gamePlacement.position);
    lines.push_back(gamePlacement.position + gameDirection);
}

// Mesh, terrain and any shape reached through collide run their own collideRay with this ray, so
// the ray holds no mesh or terrain test itself.
int Ray::collideMesh(Mesh* other, ContactSpan contacts, bool flag)
{
    return other->collideRay(this, contacts, flag);
}

int Ray::collideTerrain(Terrain* other, ContactSpan contacts, bool flag)
{
    return other->collideRay(this, contacts, flag);
}

int Ray::collide(Shape* other, ContactSpan contacts, bool flag)
{
    return other->collideRay(this, contacts, flag);
}

void Ray::updateAABB(bool flag)
{
    // Each axis spans both ends of the segment, and every maximum is padded by 0.01. Example:
    // origin (1, 2, 3), direction (-4, 0, 2) gives x -3..1.01, y 2..2.01, z 3..5.01.
    ShapePlacement& where = placement(flag);
    const Vector3& o = where.position;
    const Vector3& d = direction(flag);
    for (int i = 0; i < 3; ++i) {
        const float start = axisOf(o, i);
        const float end = start + axisOf(d, i);
        where.aabb[2 * i] = std::fmin(start, end);
        where.aabb[2 * i + 1] = std::fmax(start, end) + 0.01f;
    }
}

void Ray::copyBodyTransform(bool flag)
{
    if (body == nullptr) {
        return;
    }
    // flag picks the body's simulation or game state, matching the placement and direction
    // written; the origin is rotated and moved, the direction only rotated, so the segment keeps
    // localDirection's length.
    const BodyState& state = flag ? body->simulationState : body->gameState;
    placement(flag).position = state.rotation * localOrigin + state.position;
    direction(flag) = state.rotation * localDirection;
}

void Ray::saveTransform()
{
    // The base reconciles the placements first; the direction then follows the same rule: with a
    // body the game side takes the simulation's, otherwise the simulation takes the game's.
    Shape::saveTransform();
    if (body != nullptr) {
        gameDirection = simulationDirection;
    } else {
        simulationDirection = gameDirection;
    }
}

bool rayPlaneHit(
    const Vector3& o, const Vector3& d, const Vector3& n, float D, float& s, Vector3& position, float& depth)
{
    // s solves n . (o + s d) = D. Example: n (0, 1, 0), D 0, o (0, 2, 0), d (0, -4, 0): den -4, s
    // 0.5, hit (0, 0, 0), depth 4 * 0.5 = 2, the part of the segment past the plane.
    const float den = Vector3::dot(n, d);
    if (den == 0.0f) {
        return false;
    }
    s = (D - Vector3::dot(n, o)) / den;
    if (!(s >= 0.0f && s <= 1.0f)) {
        return false;
    }
    position = o + s * d;
    depth = std::fabs(den) * (1.0f - s);
    return true;
}

int Ray::collidePlane(Plane* other, ContactSpan contacts, bool flag)
{
    float s = 0.0f;
    Vector3 position;
    float depth = 0.0f;
    int count = 0;
    if (rayPlaneHit(
            placement(flag).position, direction(flag), other->normal, other->distance, s, position, depth)) {
        addContact(contacts, count, position, other->normal, depth, this, other);
    }
    return count;
}

int Ray::collideBox(Box* other, ContactSpan contacts, bool flag)
{
    const Vector3& o = placement(flag).position;
    const Vector3& d = direction(flag);
    const ShapePlacement& boxPlace = other->placement(flag);
    const Matrix3& R = boxPlace.rotation;
    const Vector3 half = other->halfSizes();
    const Matrix3 Rt = R.transpose();
    // Origin and direction go into the box's frame (a rotation's transpose is its inverse), so the
    // box becomes axis-aligned with half-extents half.
    Vector3 lo = Rt * (o - boxPlace.position);
    Vector3 ld = Rt * d;
    float sigma[3];
    for (int i = 0; i < 3; ++i) {
        // Each axis is mirrored so the local direction is not negative; sigma keeps the sign of
        // the face toward the origin, -1 for an unmirrored axis, +1 for a mirrored one.
        if (axisOf(ld, i) < 0.0f) {
            axisOf(lo, i) = -axisOf(lo, i);
            axisOf(ld, i) = -axisOf(ld, i);
            sigma[i] = 1.0f;
        } else {
            sigma[i] = -1.0f;
        }
        const float h = axisOf(half, i);
        // With the direction non-negative, an origin past the far face only moves away, and one
        // below the near face with no motion on that axis never enters the slab: both miss.
        if (axisOf(lo, i) > h || (axisOf(lo, i) < -h && axisOf(ld, i) == 0.0f)) {
            return 0;
        }
    }
    // A zero direction crosses no face; this also ensures the slab loop sets tmin and tmax from at
    // least one axis.
    if (ld.x == 0.0f && ld.y == 0.0f && ld.z == 0.0f) {
        return 0;
    }

    float tmin = -kMaxFloat;
    float tmax = kMaxFloat;
    int entry = 0;
    int exit = 0;
    for (int i = 0; i < 3; ++i) {
        const float step = axisOf(ld, i);
        if (step == 0.0f) {
            continue;
        }
        const float h = axisOf(half, i);
        const float t1 = (-h - axisOf(lo, i)) / step;
        const float t2 = (h - axisOf(lo, i)) / step;
        if (t1 > tmin) {
            tmin = t1;
            entry = i;
        }
        if (t2 < tmax) {
            tmax = t2;
            exit = i;
        }
    }
    if (tmin > tmax) {
        return 0;
    }
    // An origin outside takes the entry face; one inside (tmin negative) takes the exit face.
    // Example: half (1, 1, 1), lo (-3, 0, 0), ld (4, 0, 0): t1 0.5, t2 1, so s 0.5 on x, normal -1
    // times the box's x column, depth (1 - 0.5) * 4 = 2.
    const bool fromOutside = tmin >= 0.0f;
    const float s = fromOutside ? tmin : tmax;
    const int axis = fromOutside ? entry : exit;
    if (!(s >= 0.0f && s <= 1.0f)) {
        return 0;
    }
    int count = 0;
    addContact(contacts, count, o + s * d, sigma[axis] * R.column(axis),
        (1.0f - s) * std::fabs(axisOf(ld, axis)), this, other);
    return count;
}

int Ray::collideSphere(Sphere* other, ContactSpan contacts, bool flag)
{
    const Vector3& o = placement(flag).position;
    const Vector3& d = direction(flag);
    const float l = d.length();
    // A ray of no length has no direction to divide by.
    if (!(l > 0.0f)) {
        return 0;
    }
    // u is the unit direction, so v below is a distance along the ray, compared with l; with w = o
    // - c the hit solves v^2 + 2 b v + e = 0.
    const Vector3 u = d * (1.0f / l);
    const Vector3& c = other->placement(flag).position;
    const float r = other->radius;
    const Vector3 w = o - c;
    const float b = Vector3::dot(w, u);
    const float e = w.lengthSquared() - r * r;
    const float disc = b * b - e;
    if (disc < 0.0f) {
        return 0;
    }
    const float root = std::sqrt(disc);
    // The nearer root first; if it lies behind the origin, the farther one. Example: o (0, 0, -5),
    // d (0, 0, 10), unit sphere at the centre: b -5, e 24, disc 1, v 4, hit (0, 0, -1), normal (0,
    // 0, -1), depth 4.
    float v = -b - root;
    if (v < 0.0f) {
        v = -b + root;
        if (v < 0.0f) {
            return 0;
        }
    }
    if (v > l) {
        return 0;
    }
    const Vector3 position = o + v * u;
    Vector3 normal = position - c;
    normal.normalize();
    // e below 0 means the origin is inside the sphere; the normal is flipped to point inward.
    if (e < 0.0f) {
        normal = -normal;
    }
    int count = 0;
    // The sphere is passed first and the ray second, the reverse of the plane and box tests.
    addContact(contacts, count, position, normal, v, other, this);
    return count;
}

bool rayHitsAABB(const float* box, const Vector3& origin, const Vector3& direction, Vector3& hit)
{
    // For each axis the candidate face is the one on the origin's side; an origin between the
    // faces on all three axes is inside, and the hit is the origin itself.
    enum Quadrant { Low, High, Middle };
    Quadrant quadrant[3];
    float candidate[3] = { 0, 0, 0 };
    bool inside = true;
    for (int i = 0; i < 3; ++i) {
        const float o = axisOf(origin, i);
        if (o < box[2 * i]) {
            quadrant[i] = Low;
            candidate[i] = box[2 * i];
            inside = false;
        } else if (o > box[2 * i + 1]) {
            quadrant[i] = High;
            candidate[i] = box[2 * i + 1];
            inside = false;
        } else {
            quadrant[i] = Middle;
            continue;
        }
        axisOf(hit, i) = candidate[i];
    }
    if (inside) {
        hit = origin;
        return true;
    }
    float distance[3];
    for (int i = 0; i < 3; ++i) {
        const float dir = axisOf(direction, i);
        // Distance, as a multiple of direction, to each candidate face; axes with the origin
        // between their faces, or a direction component whose bits are all zero, get -1 and are
        // not chosen.
        distance[i] = quadrant[i] != Middle && std::bit_cast<uint32_t>(dir) != 0u
            ? (candidate[i] - axisOf(origin, i)) / dir
            : -1.0f;
    }
    // The largest distance is the face crossed last, where the ray enters the box; a negative one
    // means the box lies behind.
    int chosen = 0;
    if (distance[1] > distance[chosen]) {
        chosen = 1;
    }
    if (distance[2] > distance[chosen]) {
        chosen = 2;
    }
    if (std::signbit(distance[chosen])) {
        return false;
    }
    for (int i = 0; i < 3; ++i) {
        if (i == chosen) {
            continue;
        }
        const float coordinate = axisOf(origin, i) + distance[chosen] * axisOf(direction, i);
        if (coordinate < box[2 * i] || coordinate > box[2 * i + 1]) {
            return false;
        }
        axisOf(hit, i) = coordinate;
    }
    return true;
}

bool segmentOverlapsBox(
    const Vector3& e, const Vector3& absH, const Vector3& c, const Vector3& h, const Vector3& m)
{
    // Separating-axis test: the three box axes, then the cross products of the segment's direction
    // with each axis; a projected centre distance above the summed projected radii separates, so
    // equality counts as overlap.
    const Vector3 t = m - c;
    if (std::fabs(t.x) > e.x + absH.x || std::fabs(t.y) > e.y + absH.y || std::fabs(t.z) > e.z + absH.z) {
        return false;
    }
    if (std::fabs(t.y * h.z - t.z * h.y) > e.y * absH.z + e.z * absH.y) {
        return false;
    }
    if (std::fabs(t.z * h.x - t.x * h.z) > e.x * absH.z + e.z * absH.x) {
        return false;
    }
    return !(std::fabs(t.x * h.y - t.y * h.x) > e.x * absH.y + e.y * absH.x);
}

bool segmentOverlapsAABB(const float* box, const Vector3& absH, const Vector3& h, const Vector3& m)
{
    const Vector3 c(0.5f * (box[AABB_MIN_X] + box[AABB_MAX_X]), 0.5f * (box[AABB_MIN_Y] + box[AABB_MAX_Y]),
        0.5f * (box[AABB_MIN_Z] + box[AABB_MAX_Z]));
    const Vector3 e(box[AABB_MAX_X] - c.x, box[AABB_MAX_Y] - c.y, box[AABB_MAX_Z] - c.z);
    return segmentOverlapsBox(e, absH, c, h, m);
}

} // namespace Phisics
