/*
 * A sphere bounding volume. View tests read the camera's stored frustum planes, and update pushes
 * the centre and radius to whatever sphereCopy points at.
 */
#include "render/camera/CBoundingSphere.h"

#include "foundation/math/Frustum.h"
#include "render/camera/CBaseCamera.h"
#include "render/objects/Renderable.h"

CBoundingSphere::CBoundingSphere(const Vector3& sphereCentre, float sphereRadius)
    : radius(sphereRadius)
{
    // Assigned in the body because centre is a base-class member.
    centre = sphereCentre;
}

bool CBoundingSphere::update()
{
    if (sphereCopy != nullptr) {
        sphereCopy->copySphere(centre, radius);
    }
    return true;
}

bool CBoundingSphere::isInView(const CBaseCamera* camera) const
{
    if (camera == nullptr) {
        return false;
    }
    return isSphereInFrustum(camera->getFrustum(), centre, radius);
}

bool CBoundingSphere::contains(const Vector3& point) const
{
    return (point - centre).length() <= radius;
}
