/*
 * Handles collisions between a water surface and other shapes by handing each pair to the other
 * shape's water-plane test. Boxes are the exception and are handled here. In a query (flag false)
 * a box is tested against a temporary plane with the same normal and level, and the contacts are
 * re-issued under this shape. Under the simulation (flag true) it estimates how much of the box is
 * below the surface and adds buoyancy and drag forces to the box's body, returning no contacts.
 */
#include "physics/engine/WaterPlane.h"

#include "physics/engine/Body.h"
#include "physics/engine/World.h"
#include "physics/engine/Box.h"
#include "physics/engine/Plane.h"
#include "physics/engine/Transform.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace Phisics {

namespace {

// Room the box-plane test of a query gets: it writes at most 3.
constexpr size_t kQueryContacts = 16;

// The caller must pass a non-null body; both force helpers call this before adding any force.
bool isDynamic(const Body* body)
{
    return body->simulationState.mode == BODY_DYNAMIC;
}

} // namespace

WaterPlane::WaterPlane()
    : Shape(SK_WATER_PLANE)
{
}

WaterPlane::WaterPlane(const Vector3& planeNormal, float d)
    : Shape(SK_WATER_PLANE)
    , normal(planeNormal)
    , distance(d)
{
}

int WaterPlane::collideTransform(Transform* other, ContactSpan contacts, bool flag)
{
    // Double dispatch back to the transform, which tests its own child against this water plane.
    return other->collideWaterPlane(this, contacts, flag);
}

int WaterPlane::collide(Shape* other, ContactSpan contacts, bool flag)
{
    // Double dispatch: the other shape's water-plane test does the work, and the flag is passed
    // through unchanged.
    return other->collideWaterPlane(this, contacts, flag);
}

void WaterPlane::updateAABB(bool flag)
{
    planeAABB(normal, distance, placement(flag).aabb);
}

int WaterPlane::collideBox(Box* other, ContactSpan contacts, bool flag)
{
    if (!flag) {
        // An array of the call's own: queries may come from more than one
        // water plane, and nothing is shared between threads.
        Plane surface(normal, distance);
        std::array<Contact, kQueryContacts> own;
        // The box-plane test writes into the local array, so the caller's span is only filled by
        // addContact below, which names this water plane.
        const int found = other->collidePlane(&surface, own, false);
        int count = 0;
        for (int i = 0; i < found; ++i) {
            const Contact& c = own[static_cast<size_t>(i)];
            addContact(contacts, count, c.position, c.normal, c.depth, c.first, this);
        }
        return count;
    }

    // A box without a body has nothing to lift.
    Body* boxBody = other->body;
    if (boxBody == nullptr) {
        return 0;
    }
    const ShapePlacement& where = other->placement(true);
    Vector3 a[3];
    boxHalfEdges(where.rotation, other->halfSizes(), a);
    // r is the box's half-extent projected onto the normal: the sum of each half-edge's
    // projection.
    const float r = std::fabs(Vector3::dot(normal, a[0])) + std::fabs(Vector3::dot(normal, a[1]))
        + std::fabs(Vector3::dot(normal, a[2]));
    // h is how far the box centre lies below the surface along the normal; it is negative when the
    // centre is above the surface.
    const float h = distance - Vector3::dot(normal, where.position);
    const float volume = other->getVolume();
    // The submerged volume is a linear fraction of the volume, clamped at full. For example, with
    // r = 1: h = 0 gives half the volume, h = 1 or more gives all of it, and h = -1 gives none.
    const float submerged = volume * (std::min(h, r) + r) / (2.0f * r);
    // A flat or empty box makes 0 / 0 here: no force from it.
    if (!std::isfinite(submerged)) {
        return 0;
    }
    Vector3 corner[8];
    other->corners(true, corner);
    applyBuoyancy(this, boxBody, corner, submerged);

    // share is the submerged fraction. Each area is that fraction times the face lying across one
    // box axis, so areas[0] uses sizes 1 and 2.
    const float share = submerged / volume;
    if (std::isfinite(share) && share > 0.0f) {
        const float areas[3] = { share * other->size[1] * other->size[2],
            share * other->size[2] * other->size[0], share * other->size[1] * other->size[0] };
        applyDrag(where.rotation, boxBody, areas, this, where.position);
    }
    // Zero contacts under the simulation, so the solver never pushes a box out of the water.
    return 0;
}

void WaterPlane::applyBuoyancy(WaterPlane* water, Body* body, const Vector3 corners[8], float submergedVolume)
{
    if (body->world == nullptr) {
        return;
    }
    float depth[8];
    float total = 0.0f;
    for (int i = 0; i < 8; ++i) {
        // A corner's depth is positive below the surface. When no corner is below, total stays 0
        // and the second loop skips every corner, so no division takes place.
        depth[i] = water->distance - Vector3::dot(water->normal, corners[i]);
        if (depth[i] > 0.0f) {
            total += depth[i];
        }
    }
    const Vector3& gravity = body->world->gravity;
    for (int i = 0; i < 8; ++i) {
        if (!(depth[i] > 0.0f)) {
            continue;
        }
        // Each submerged corner takes depth[i] / total of the lift, so the forces sum to
        // -submergedVolume * densityFactor * gravity. For example, gravity (0, -9.8, 0), a volume
        // of 2 and a factor of 1 give a total of 19.6 upward.
        const Vector3 force = (-(depth[i] / total) * submergedVolume * water->densityFactor) * gravity;
        if (isDynamic(body) && isFinite(force)) {
            body->addForceAtPoint(force, corners[i]);
        }
    }
}

void WaterPlane::applyDrag(
    const Matrix3& rotation, Body* body, const float areas[3], WaterPlane* water, const Vector3& position)
{
    if (!isDynamic(body)) {
        return;
    }
    const BodyState& state = body->simulationState;
    const Vector3 relative = state.linearVelocity - water->flowVelocity;
    for (int i = 0; i < 3; ++i) {
        const Vector3 axis = rotation.column(i);
        // Linear drag opposes the component of the relative velocity along each box axis and
        // scales with the area facing that axis. It acts at the box centre, so it adds no torque.
        const Vector3 force = (-Vector3::dot(axis, relative) * areas[i] * water->linearDrag) * axis;
        if (isFinite(force)) {
            body->addForceAtPoint(force, position);
        }
    }
    for (int i = 0; i < 3; ++i) {
        const Vector3 axis = rotation.column(i);
        // Rotation about one axis sweeps the two faces that lie across the other axes, so that
        // pair of areas scales the angular drag about it. For axis 0 this is areas[1] + areas[2].
        const float across = areas[(i + 1) % 3] + areas[(i + 2) % 3];
        const Vector3 torque
            = (-Vector3::dot(axis, state.angularVelocity) * across * water->angularDrag) * axis;
        if (isFinite(torque)) {
            body->addSimulationTorque(torque);
        }
    }
}

} // namespace Phisics
