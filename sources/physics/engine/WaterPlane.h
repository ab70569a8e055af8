// WaterPlane: a plane surface that does not push back. Under the world step
// (flag true) it writes no contact and instead lifts and drags the bodies of
// the boxes that dip into it; to game-thread queries (flag false) it answers
// with the box-plane contacts of an ordinary plane, naming itself.
#pragma once

#include "physics/engine/Shape.h"

namespace Phisics {

class WaterPlane : public Shape {
public:
    // Normal (0, 1, 0), level 0.
    WaterPlane();
    WaterPlane(const Vector3& planeNormal, float d);

    int collideTransform(Transform* other, ContactSpan contacts, bool flag) override;
    int collideBox(Box* other, ContactSpan contacts, bool flag) override;
    int collide(Shape* other, ContactSpan contacts, bool flag) override;
    void updateAABB(bool flag) override;

    // Buoyancy: the submerged volume's weight of water against gravity,
    // shared by the corners under the surface by their depth. Dynamic bodies
    // only; nothing from a non-finite force.
    static void applyBuoyancy(WaterPlane* water, Body* body, const Vector3 corners[8], float submergedVolume);
    // Drag along and about the box's axes, from the body's velocity relative
    // to the flow, scaled by the submerged face areas. Dynamic bodies only.
    static void applyDrag(const Matrix3& rotation, Body* body, const float areas[3], WaterPlane* water,
        const Vector3& position);

    Vector3 normal { 0.0f, 1.0f, 0.0f };
    float distance = 0.0f;
    float densityFactor = 1.0f;
    Vector3 flowVelocity;
    float linearDrag = 0.0f;
    float angularDrag = 0.0f;
};

} // namespace Phisics
