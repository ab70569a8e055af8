/*
 * A shape that holds one owned child at an offset from its body and acts through it. Mass, debug
 * lines, the per-kind collision slots and the AABB all go to the child. Each setter for flags,
 * group, surface record, object, body and saved-transform state is applied here and then copied
 * down. The offset lives in this shape's own placements; copyBodyTransform composes it with the
 * body's state into the child's placement, and updateAABB reads the child's box, so the box
 * follows the body only if the first runs before the second.
 */
#include "physics/engine/Transform.h"

#include "physics/engine/Body.h"
#include "physics/engine/Box.h"
#include "physics/engine/Plane.h"
#include "physics/engine/Ray.h"
#include "physics/engine/Sphere.h"
#include "physics/engine/Terrain.h"
#include "physics/engine/WaterPlane.h"

#include <algorithm>

namespace Phisics {

Transform::Transform()
    : Shape(SK_TRANSFORM)
{
}

Transform::Transform(std::unique_ptr<Shape> childShape, const Vector3& position, const Matrix3& rotation)
    : Shape(SK_TRANSFORM)
    , m_child(std::move(childShape))
{
    // Both placements start at the offset; without a body, copyBodyTransform hands them to the
    // child as its world placement.
    for (ShapePlacement* where : { &simulationPlacement, &gamePlacement }) {
        where->position = position;
        where->rotation = rotation;
    }
}

Transform::~Transform() = default;

void Transform::computeMass(float density, float mass, Mass& out)
{
    // The child's figures pass through unchanged; with no child, out is left as it came.
    if (m_child) {
        m_child->computeMass(density, mass, out);
    }
}

void Transform::debugDraw(std::vector<Vector3>& lines)
{
    if (m_child) {
        m_child->debugDraw(lines);
    }
}

void Transform::setUserFlags(int32_t value)
{
    Shape::setUserFlags(value);
    if (m_child) {
        m_child->setUserFlags(value);
    }
}

int Transform::collideWaterPlane(WaterPlane* other, ContactSpan contacts, bool flag)
{
    // Each kind slot routes through collide, so the child meets the other shape unless the other
    // is a transform.
    return collide(other, contacts, flag);
}

int Transform::collideRay(Ray* other, ContactSpan contacts, bool flag)
{
    return collide(other, contacts, flag);
}

int Transform::collideTerrain(Terrain* other, ContactSpan contacts, bool flag)
{
    return collide(other, contacts, flag);
}

int Transform::collidePlane(Plane* other, ContactSpan contacts, bool flag)
{
    return collide(other, contacts, flag);
}

int Transform::collideBox(Box* other, ContactSpan contacts, bool flag)
{
    return collide(other, contacts, flag);
}

int Transform::collideSphere(Sphere* other, ContactSpan contacts, bool flag)
{
    return collide(other, contacts, flag);
}

int Transform::collide(Shape* other, ContactSpan contacts, bool flag)
{
    // Going through the child would let the other transform's box slot reach
    // its own child: two transforms meet in their transform slots instead,
    // which report nothing.
    if (other->kind == SK_TRANSFORM) {
        return other->collideTransform(this, contacts, flag);
    }
    return m_child ? m_child->collide(other, contacts, flag) : 0;
}

int32_t Transform::setCollisionGroupID(int32_t group)
{
    // The child receives the value the base class stored, and the child's stored value is
    // returned.
    const int32_t stored = Shape::setCollisionGroupID(group);
    return m_child ? m_child->setCollisionGroupID(stored) : stored;
}

void Transform::setUserData(SurfaceParameters* data)
{
    Shape::setUserData(data);
    if (m_child) {
        m_child->setUserData(data);
    }
}

void Transform::setPhysicObject(PhysicObject* object)
{
    Shape::setPhysicObject(object);
    if (m_child) {
        m_child->setPhysicObject(object);
    }
}

void Transform::restoreTransform()
{
    // The child is restored before this shape.
    if (m_child) {
        m_child->restoreTransform();
    }
    Shape::restoreTransform();
}

void Transform::setBody(Body* newBody)
{
    Shape::setBody(newBody);
    if (m_child) {
        m_child->setBody(newBody);
    }
}

void Transform::updateAABB(bool flag)
{
    if (!m_child) {
        return;
    }
    m_child->updateAABB(flag);
    const float* from = m_child->placement(flag).aabb;
    // The child's box is copied as this shape's, so both have the same bounds.
    std::copy(from, from + 6, placement(flag).aabb);
}

void Transform::copyBodyTransform(bool flag)
{
    if (!m_child) {
        return;
    }
    const ShapePlacement& offset = placement(flag);
    ShapePlacement& target = m_child->placement(flag);
    if (body == nullptr) {
        target.position = offset.position;
        target.rotation = offset.rotation;
        return;
    }
    // flag picks the simulation state, otherwise the game state. For example, a body at (10, 0, 0)
    // with no rotation and an offset of (0, 1, 0) puts the child at (10, 1, 0).
    const BodyState& state = flag ? body->simulationState : body->gameState;
    target.position = state.rotation * offset.position + state.position;
    target.rotation = state.rotation * offset.rotation;
}

void Transform::saveTransform()
{
    if (m_child) {
        // The child is marked queued for sync before its own save, then this shape saves.
        m_child->queuedForSync = true;
        m_child->saveTransform();
    }
    Shape::saveTransform();
}

void Transform::setUserValue(bool removed)
{
    Shape::setUserValue(removed);
    if (m_child) {
        m_child->setUserValue(removed);
    }
}

} // namespace Phisics
