/*
 * Plane hands each pairwise test to the partner shape's collidePlane with the same flag, so plane
 * contacts come from the partner's code. Its bounding box spans the whole world range, except that
 * it ends just above planes facing exactly upward along y or z.
 */
#include "physics/engine/Plane.h"

#include "physics/engine/Box.h"
#include "physics/engine/Ray.h"
#include "physics/engine/Sphere.h"
#include "physics/engine/Transform.h"

namespace Phisics {

namespace {

// Every axis that the plane does not cap is bounded at plus and minus this extent.
constexpr float kPlaneExtent = 10000000.0f;

} // namespace

Plane::Plane(const Vector3& planeNormal, float d)
    : Shape(SK_PLANE)
    , normal(planeNormal)
    , distance(d)
{
}

int Plane::collideRay(Ray* other, ContactSpan contacts, bool flag)
{
    return other->collidePlane(this, contacts, flag);
}

int Plane::collideTransform(Transform* other, ContactSpan contacts, bool flag)
{
    return other->collidePlane(this, contacts, flag);
}

int Plane::collideBox(Box* other, ContactSpan contacts, bool flag)
{
    return other->collidePlane(this, contacts, flag);
}

int Plane::collideSphere(Sphere* other, ContactSpan contacts, bool flag)
{
    return other->collidePlane(this, contacts, flag);
}

int Plane::collide(Shape* other, ContactSpan contacts, bool flag)
{
    return other->collidePlane(this, contacts, flag);
}

void Plane::updateAABB(bool flag)
{
    planeAABB(normal, distance, placement(flag).aabb);
}

void planeAABB(const Vector3& normal, float d, float aabb[6])
{
    aabb[AABB_MIN_X] = -kPlaneExtent;
    aabb[AABB_MAX_X] = kPlaneExtent;
    aabb[AABB_MIN_Y] = -kPlaneExtent;
    // Only a normal exactly along +y caps the top, at d + 0.01: normal (0,1,0) with d 2 gives maxY
    // 2.01. Any tilt, or a normal pointing down, leaves the full range; the z line below works the
    // same way.
    aabb[AABB_MAX_Y] = normal.x == 0.0f && normal.z == 0.0f && normal.y > 0.0f ? d + 0.01f : kPlaneExtent;
    aabb[AABB_MIN_Z] = -kPlaneExtent;
    aabb[AABB_MAX_Z] = normal.x == 0.0f && normal.y == 0.0f && normal.z > 0.0f ? d + 0.01f : kPlaneExtent;
}

} // namespace Phisics
