// Sphere: a ball of a radius around its placement's position. It tests
// itself against planes, boxes and other spheres; its ray slot hands the
// pair to the ray's sphere test, so ray casts find plain spheres.
#pragma once

#include "physics/engine/Shape.h"

namespace Phisics {

class Sphere : public Shape {
public:
    explicit Sphere(float sphereRadius);

    void computeMass(float density, float mass, Mass& out) override;
    // Two circles of 20 segments, in the local x-y and y-z planes.
    void debugDraw(std::vector<Vector3>& lines) override;

    int collideRay(Ray* other, ContactSpan contacts, bool flag) override;
    int collideTerrain(Terrain* other, ContactSpan contacts, bool flag) override;
    int collidePlane(Plane* other, ContactSpan contacts, bool flag) override;
    int collideBox(Box* other, ContactSpan contacts, bool flag) override;
    int collideSphere(Sphere* other, ContactSpan contacts, bool flag) override;
    int collide(Shape* other, ContactSpan contacts, bool flag) override;
    void updateAABB(bool flag) override;

    float radius;
};

} // namespace Phisics
