// Plane: the infinite plane normal . p = d, solid where normal . p < d. It
// runs no test of its own: every slot forwards to the partner's plane test.
#pragma once

#include "physics/engine/Shape.h"

namespace Phisics {

class Plane : public Shape {
public:
    Plane(const Vector3& planeNormal, float d);

    int collideRay(Ray* other, ContactSpan contacts, bool flag) override;
    int collideTransform(Transform* other, ContactSpan contacts, bool flag) override;
    int collideBox(Box* other, ContactSpan contacts, bool flag) override;
    int collideSphere(Sphere* other, ContactSpan contacts, bool flag) override;
    int collide(Shape* other, ContactSpan contacts, bool flag) override;
    void updateAABB(bool flag) override;

    Vector3 normal;
    float distance;
};

// The box of an infinite plane (the water plane's too): everything, except
// that a plane facing straight up along y or z ends 0.01 above its level.
void planeAABB(const Vector3& normal, float d, float aabb[6]);

} // namespace Phisics
