// Ray: a segment from its placement's position to position + direction; the
// direction's length is the segment's length and the ray has no rotation of
// its own. It tests itself against planes, boxes and spheres. Beside it, the
// helpers with which the broad phase walks rays and segments through boxes.
#pragma once

#include "physics/engine/Shape.h"

namespace Phisics {

class Ray : public Shape {
public:
    Ray(const Vector3& rayDirection, const Vector3& origin);

    // The box rule with sizes (L, 0.1 L, 0.1 L), L the game direction's length.
    void computeMass(float density, float mass, Mass& out) override;
    void debugDraw(std::vector<Vector3>& lines) override;

    int collideMesh(Mesh* other, ContactSpan contacts, bool flag) override;
    int collideTerrain(Terrain* other, ContactSpan contacts, bool flag) override;
    // The plane is hit from either side; depth |n . d| (1 - s).
    int collidePlane(Plane* other, ContactSpan contacts, bool flag) override;
    // The face the ray enters (or leaves, from inside), facing its origin;
    // depth (1 - s) times the direction's part across that face.
    int collideBox(Box* other, ContactSpan contacts, bool flag) override;
    // The sphere first; depth the distance from the origin to the hit. A ray
    // of length 0 hits nothing.
    int collideSphere(Sphere* other, ContactSpan contacts, bool flag) override;
    int collide(Shape* other, ContactSpan contacts, bool flag) override;
    void updateAABB(bool flag) override;
    // With a body, the local origin and direction carried by its placement.
    void copyBodyTransform(bool flag) override;
    void saveTransform() override;

    Vector3& direction(bool flag) { return flag ? simulationDirection : gameDirection; }
    const Vector3& direction(bool flag) const { return flag ? simulationDirection : gameDirection; }

    float length;
    Vector3 localDirection;
    Vector3 localOrigin;
    Vector3 simulationDirection;
    Vector3 gameDirection;
};

// The ray o + s d (0 <= s <= 1) against the plane n . p = D: false when it
// runs parallel (n . d exactly 0) or meets the plane outside the segment.
bool rayPlaneHit(
    const Vector3& o, const Vector3& d, const Vector3& n, float D, float& s, Vector3& position, float& depth);

// The unbounded ray against an axis-aligned box (minX, maxX, minY, ...):
// true with the hit point (the origin when it is inside), false when it
// misses or the box lies behind.
bool rayHitsAABB(const float* box, const Vector3& origin, const Vector3& direction, Vector3& hit);

// The segment with midpoint m and half-vector h (absH its components'
// absolute values) against a box; touching counts as overlap.
bool segmentOverlapsAABB(const float* box, const Vector3& absH, const Vector3& h, const Vector3& m);
// The same against the box of centre c and half-extents e.
bool segmentOverlapsBox(
    const Vector3& e, const Vector3& absH, const Vector3& c, const Vector3& h, const Vector3& m);

} // namespace Phisics
