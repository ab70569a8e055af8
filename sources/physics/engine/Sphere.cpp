/*
 * Collision and mass routines of a ball. Each pair test reads the placement picked by flag, writes
 * at most one contact through addContact with the sphere first, and returns the count. The ray,
 * terrain and generic slots turn the pair round and call the other shape's sphere test, so the
 * work for those kinds lives there. The AABB is the cube around the centre, and the mass follows
 * from the radius unless a mass is given.
 */
#include "physics/engine/Sphere.h"

#include "physics/engine/Box.h"
#include "physics/engine/Plane.h"
#include "physics/engine/Ray.h"
#include "physics/engine/Terrain.h"

#include <cmath>

namespace Phisics {

namespace {

// Not quite 4 pi / 3: the masses of every authored object were tuned with it.
constexpr float kSphereVolumeFactor = 4.188667f;

// One debug circle: points (sin a r, cos a r) in the plane of the two axes.
void drawCircle(std::vector<Vector3>& lines, const ShapePlacement& where, float radius,
    const Vector3& axisSin, const Vector3& axisCos)
{
    Vector3 previous;
    // k runs 0, 2, ..., 40, so the angles go from 0 to 6.28 rad in 21 points, joined into 20
    // segments; each segment is pushed as its two end points.
    for (int k = 0; k <= 40; k += 2) {
        const float angle = 0.157f * static_cast<float>(k);
        const Vector3 local = (std::sin(angle) * radius) * axisSin + (std::cos(angle) * radius) * axisCos;
        const Vector3 point = where.rotation * local + where.position;
        if (k > 0) {
            lines.push_back(previous);
            lines.push_back(point);
        }
        previous = point;
    }
}

} // namespace

Sphere::Sphere(float sphereRadius)
    : Shape(SK_SPHERE)
    , radius(sphereRadius)
{
}

void Sphere::computeMass(float density, float mass, Mass& out)
{
    // A non-zero mass wins; otherwise it is density times r cubed times the factor, e.g. density 1
    // and radius 2 give 8 * 4.188667 = 33.509.
    out.mass = mass != 0.0f ? mass : density * (radius * radius * radius) * kSphereVolumeFactor;
    // The inertia of a solid ball, 2/5 m r squared, goes on each diagonal entry; the off-diagonal
    // entries of out are left as they were.
    const float diagonal = 0.4f * out.mass * radius * radius;
    out.inertia.m[0][0] = diagonal;
    out.inertia.m[1][1] = diagonal;
    out.inertia.m[2][2] = diagonal;
}

void Sphere::debugDraw(std::vector<Vector3>& lines)
{
    drawCircle(lines, gamePlacement, radius, Vector3(1, 0, 0), Vector3(0, 1, 0));
    drawCircle(lines, gamePlacement, radius, Vector3(0, 1, 0), Vector3(0, 0, 1));
}

int Sphere::collideRay(Ray* other, ContactSpan contacts, bool flag)
{
    // Turns the pair round, so the ray's own sphere test does the work.
    return other->collideSphere(this, contacts, flag);
}

int Sphere::collideTerrain(Terrain* other, ContactSpan contacts, bool flag)
{
    return other->collideSphere(this, contacts, flag);
}

int Sphere::collide(Shape* other, ContactSpan contacts, bool flag)
{
    // Double dispatch: other picks its sphere routine and receives this sphere as the argument.
    return other->collideSphere(this, contacts, flag);
}

void Sphere::updateAABB(bool flag)
{
    ShapePlacement& where = placement(flag);
    where.aabb[AABB_MIN_X] = where.position.x - radius;
    where.aabb[AABB_MAX_X] = where.position.x + radius;
    where.aabb[AABB_MIN_Y] = where.position.y - radius;
    where.aabb[AABB_MAX_Y] = where.position.y + radius;
    where.aabb[AABB_MIN_Z] = where.position.z - radius;
    where.aabb[AABB_MAX_Z] = where.position.z + radius;
}

int Sphere::collidePlane(Plane* other, ContactSpan contacts, bool flag)
{
    const Vector3& c = placement(flag).position;
    const Vector3& n = other->normal;
    // Depth is how far the ball reaches past the plane n·x = distance. For example, n up, distance
    // 0, radius 1 and centre y 0.5 give 0.5, with a contact at the ball's lowest point (y -0.5). A
    // centre behind the plane still counts, with a depth above the radius.
    const float depth = other->distance + radius - Vector3::dot(n, c);
    int count = 0;
    if (depth > 0.0f) {
        addContact(contacts, count, c - radius * n, n, depth, this, other);
    }
    return count;
}

int Sphere::collideSphere(Sphere* other, ContactSpan contacts, bool flag)
{
    const Vector3& c1 = placement(flag).position;
    const Vector3& c2 = other->placement(flag).position;
    const Vector3 v = c1 - c2;
    const float reach = radius + other->radius;
    const float square = v.lengthSquared();
    int count = 0;
    // Touching exactly (square equal to reach squared) still gives a contact, of depth 0.
    if (square > reach * reach) {
        return 0;
    }
    if (square != 0.0f) {
        const float distance = std::sqrt(square);
        // The normal points from the other centre to this one; the contact sits midway between the
        // two surface points that face each other.
        const Vector3 normal = v * (1.0f / distance);
        const float depth = reach - distance;
        addContact(contacts, count, c1 + (0.5f * depth - radius) * normal, normal, depth, this, other);
    } else {
        // Coincident centres give no direction, so +x is used and the depth is the full sum of the
        // radii.
        addContact(contacts, count, c1, Vector3(1, 0, 0), reach, this, other);
    }
    return count;
}

int Sphere::collideBox(Box* other, ContactSpan contacts, bool flag)
{
    const Vector3& c = placement(flag).position;
    const ShapePlacement& boxPlace = other->placement(flag);
    const Vector3& p = boxPlace.position;
    const Matrix3& R = boxPlace.rotation;
    const Vector3 half = other->halfSizes();
    const float h[3] = { half.x, half.y, half.z };
    // The centre in box-local coordinates is clamped to the box, giving the closest box point;
    // outside is set only when some coordinate lay beyond a face.
    const Vector3 local = R.transpose() * (c - p);
    float t[3] = { local.x, local.y, local.z };
    bool outside = false;
    for (int i = 0; i < 3; ++i) {
        if (t[i] < -h[i]) {
            t[i] = -h[i];
            outside = true;
        } else if (t[i] > h[i]) {
            t[i] = h[i];
            outside = true;
        }
    }

    int count = 0;
    if (!outside) {
        // The centre is inside or on the surface. The nearest face decides the normal (ties go to
        // the lower axis), and the depth pushes the whole ball out through it. For example, half
        // size 1, centre x 0.8 and radius 0.5 give depth 0.2 + 0.5 = 0.7 along +x.
        int axis = 0;
        float faceDistance = h[0] - std::fabs(t[0]);
        for (int i = 1; i < 3; ++i) {
            const float distance = h[i] - std::fabs(t[i]);
            if (distance < faceDistance) {
                faceDistance = distance;
                axis = i;
            }
        }
        float localNormal[3] = { 0, 0, 0 };
        localNormal[axis] = t[axis] > 0.0f ? 1.0f : -1.0f;
        const Vector3 normal = R * Vector3(localNormal[0], localNormal[1], localNormal[2]);
        addContact(contacts, count, c, normal, faceDistance + radius, this, other);
        return count;
    }

    // Outside the box, q is the closest box point relative to p. For example, an unrotated box of
    // half size 1 at the origin and a ball of radius 0.5 centred at (1.3, 0, 0) give q (1, 0, 0),
    // w (0.3, 0, 0), depth 0.2 and a normal +x pointing from the box to the ball.
    const Vector3 q = R * Vector3(t[0], t[1], t[2]);
    Vector3 w = (c - p) - q;
    const float depth = radius - w.length();
    if (depth < 0.0f) {
        return 0;
    }
    w.normalize();
    addContact(contacts, count, q + p, w, depth, this, other);
    return count;
}

} // namespace Phisics
