// A ray for picking: origin and unit direction, and where it meets a plane.
#pragma once

#include "foundation/math/Plane.h"
#include "foundation/math/Vector3.h"

class CRay {
public:
    CRay() = default;
    CRay(const Vector3& rayOrigin, const Vector3& rayDirection)
        : origin(rayOrigin)
        , direction(rayDirection)
    {
    }
    virtual ~CRay() = default;

    Vector3 origin;
    Vector3 direction { 0.0f, 0.0f, 1.0f };
};

// Where the ray meets the plane: t with plane.value(origin + t * direction)
// = 0. False (t = 0) when the ray runs parallel to the plane (|n.v| below
// float epsilon), has a non-finite part, or the point lies behind the origin.
bool rayPlaneIntersection(const CRay& ray, const Plane& plane, float& t);

// The picking rule of the scene's planes: the plane n.p = D. When the ray
// does not run along n (n.v below float epsilon), n is negated and D kept,
// so callers that aim a ray against a plane's normal pass the negated
// normal with the same D. t = -(n.o - D) / (n.v); true when t >= 0. No hit
// (t = 0) when the ray runs parallel to the plane.
bool intersectRayPlane(const CRay& ray, const Vector3& normal, float distance, float& t);
