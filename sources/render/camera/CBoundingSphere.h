// A sphere as the bounding volume of a placed object, tested against the
// six planes of a camera's view volume.
#pragma once

#include "render/objects/CBoundingObject.h"

class CBoundingSphere : public CBoundingObject {
public:
    CBoundingSphere() = default;
    CBoundingSphere(const Vector3& sphereCentre, float sphereRadius);

    // Copies the sphere where sphereCopy points; true.
    bool update() override;
    // False for a null camera, and when the sphere lies wholly behind one of
    // the planes (the centre's signed distance below -radius).
    bool isInView(const CBaseCamera* camera) const override;
    // Distance from the centre at most the radius.
    bool contains(const Vector3& point) const override;

    float radius = 0.0f;
};
