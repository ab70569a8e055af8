// The viewpoint of a scene: position and orientation, view and projection
// matrices (Direct3D's row-vector form, left-handed, depth 0..1), their
// product and the six planes of the view volume.
//
// The camera's axes are the columns of its orientation's rotation matrix:
// right, up and forward (the look direction). Every setter rebuilds what
// depends on it at once, so the planes always match the matrices. Values
// that would make the matrices non-finite (NaN, zero-length directions,
// near equal to far) are refused with a warning and change nothing. Main
// thread only.
#pragma once

#include "foundation/math/Frustum.h"
#include "foundation/math/Matrix4.h"
#include "foundation/math/Quaternion.h"
#include "foundation/math/Vector3.h"
#include "render/camera/CRay.h"

#include <array>

class CBaseCamera {
public:
    CBaseCamera() = default;
    virtual ~CBaseCamera() = default;

    // View from position and orientation, then the product and the planes.
    void updateView();
    // Projection from field of view, aspect, near and far, then the product
    // and the planes.
    void updateProjection();
    // Radians, handed unchanged to the perspective.
    void setFov(float fov);
    void setNearFar(float nearDistance, float farDistance);
    void setAspect(float aspectRatio);
    // A projection made elsewhere (the light's orthographic one), then the
    // planes; field of view, aspect, near and far stay as they were. A
    // matrix that is not finite is refused with a warning.
    void setProjectionMatrix(const Matrix4& projection);

    // view * projection, written into one process-wide matrix that the next
    // call overwrites.
    const Matrix4& getViewProjection() const;

    // position += right * r + up * u + forward * f; then the view.
    void moveRelative(float right, float up, float forward);
    Vector3 getDirection() const;
    Vector3 getRight() const;
    Vector3 getUp() const;
    void getAxes(Vector3& forward, Vector3& up, Vector3& right) const;
    // Position x, y, z and orientation x, y, z, w; then the view.
    void setPose(float x, float y, float z, float qx, float qy, float qz, float qw);
    void setPosition(const Vector3& newPosition);
    void setOrientation(const Quaternion& newOrientation);

    // The point through view and projection, divided by w: x and y in -1..1
    // inside the view, z in 0..1 between near and far.
    Vector3 projectPoint(const Vector3& point) const;
    // The ray from the camera through the view point (sx, sy), both relative
    // to the view centre as fractions of its size (-0.5..0.5, y upwards).
    CRay getPickRay(float sx, float sy) const;
    // The four corners at the near distance and the four at the depth
    // near * (1 - fraction) + far * fraction, in camera space.
    std::array<Vector3, 8> getFrustumCorners(float fraction) const;

    const Matrix4& getProjection() const { return m_projection; }
    const Matrix4& getView() const { return m_view; }
    const Frustum& getFrustum() const { return m_frustum; }
    const Vector3& getPosition() const { return m_position; }
    const Quaternion& getOrientation() const { return m_orientation; }
    float getNear() const { return m_near; }
    float getFar() const { return m_far; }
    float getAspect() const { return m_aspect; }
    float getFov() const { return m_fov; }

protected:
    // Stores the frustum of the current view and projection.
    void updatePlanes();
    // The four values and their projection when it is finite; otherwise a
    // warning and nothing changes.
    bool applyProjection(float fov, float aspect, float nearDistance, float farDistance);

    Matrix4 m_projection;
    Matrix4 m_view;
    float m_near = 0.0f;
    float m_far = 1.0f;
    float m_aspect = 1.6f;
    float m_fov = 20.0f;
    Vector3 m_position;
    Quaternion m_orientation;
    Frustum m_frustum {};
};

// Whether all three parts are finite.
bool isFiniteVector(const Vector3& v);
