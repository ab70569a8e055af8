/*
 * Keeps a camera's view matrix, projection matrix and frustum planes in step with its position,
 * orientation, field of view, aspect and depth range. Each setter checks its input and stores it
 * only when finite. Pose changes then rebuild through updateView, lens changes through
 * applyProjection, and both end in updatePlanes, which recomputes the frustum from view times
 * projection. The right, up and forward axes are the columns of the orientation's rotation matrix,
 * and picking and frustum corners use those axes with the lens values.
 */
#include "render/camera/CBaseCamera.h"

#include "foundation/log/Log.h"
#include "render/RenderMath.h"

#include <cmath>

namespace {

// Checks every entry; a single NaN or infinity rejects the whole matrix.
bool isFiniteMatrix(const Matrix4& m)
{
    for (const auto& row : m.m) {
        for (float value : row) {
            if (!std::isfinite(value)) {
                return false;
            }
        }
    }
    return true;
}

bool isFiniteQuaternion(const Quaternion& q)
{
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

} // namespace

// Outside the anonymous namespace because the header declares it and CGameCamera's setLookAt uses
// it.
bool isFiniteVector(const Vector3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The view undoes the camera's placement: the axes go in as columns (the transpose of the
// rotation), and the last row holds minus each axis dotted with the position. Example: identity
// orientation at (0, 0, 5) gives a last row of (0, 0, -5, 1), which maps the camera's own position
// to the origin.
void CBaseCamera::updateView()
{
    const Matrix3 rotation = m_orientation.toMatrix3();
    const Vector3 right = rotation.column(0);
    const Vector3 up = rotation.column(1);
    const Vector3 forward = rotation.column(2);
    m_view = Matrix4(right.x, up.x, forward.x, 0.0f, right.y, up.y, forward.y, 0.0f, right.z, up.z, forward.z,
        0.0f, -Vector3::dot(right, m_position), -Vector3::dot(up, m_position),
        -Vector3::dot(forward, m_position), 1.0f);
    updatePlanes();
}

void CBaseCamera::updateProjection()
{
    applyProjection(m_fov, m_aspect, m_near, m_far);
}

bool CBaseCamera::applyProjection(float fov, float aspect, float nearDistance, float farDistance)
{
    D3DXMATRIX projection;
    D3DXMatrixPerspectiveFovLH(&projection, fov, aspect, nearDistance, farDistance);
    const Matrix4 candidate = fromD3DMatrix(projection);
    // A degenerate lens, such as near equal to far, gives non-finite entries. The members are
    // assigned only after this check, so a refused call leaves the old lens values matching the
    // old matrix.
    if (!isFiniteMatrix(candidate)) {
        logWarning(
            "CBaseCamera: field of view %g, aspect %g, near %g and far %g make no projection; the camera "
            "keeps its own",
            fov, aspect, nearDistance, farDistance);
        return false;
    }
    m_fov = fov;
    m_aspect = aspect;
    m_near = nearDistance;
    m_far = farDistance;
    m_projection = candidate;
    updatePlanes();
    return true;
}

// Fov, aspect, near and far stay as they were, so a later setFov, setNearFar or setAspect builds a
// perspective from those values and replaces this matrix.
void CBaseCamera::setProjectionMatrix(const Matrix4& projection)
{
    if (!isFiniteMatrix(projection)) {
        logWarning("CBaseCamera: a projection that is not finite was refused");
        return;
    }
    m_projection = projection;
    updatePlanes();
}

void CBaseCamera::setFov(float fov)
{
    applyProjection(fov, m_aspect, m_near, m_far);
}

void CBaseCamera::setNearFar(float nearDistance, float farDistance)
{
    applyProjection(m_fov, m_aspect, nearDistance, farDistance);
}

void CBaseCamera::setAspect(float aspectRatio)
{
    applyProjection(m_fov, aspectRatio, m_near, m_far);
}

const Matrix4& CBaseCamera::getViewProjection() const
{
    // A function-local static, so every camera instance shares it, and a reference from any camera
    // changes when any camera calls this again.
    static Matrix4 shared;
    shared = Matrix4::multiply(m_view, m_projection);
    return shared;
}

void CBaseCamera::moveRelative(float right, float up, float forward)
{
    // Goes through setPosition, so a non-finite result is refused and the view is rebuilt.
    const Vector3 moved = m_position + getRight() * right + getUp() * up + getDirection() * forward;
    setPosition(moved);
}

Vector3 CBaseCamera::getDirection() const
{
    return m_orientation.toMatrix3().column(2);
}

Vector3 CBaseCamera::getRight() const
{
    return m_orientation.toMatrix3().column(0);
}

Vector3 CBaseCamera::getUp() const
{
    return m_orientation.toMatrix3().column(1);
}

void CBaseCamera::getAxes(Vector3& forward, Vector3& up, Vector3& right) const
{
    const Matrix3 rotation = m_orientation.toMatrix3();
    forward = rotation.column(2);
    up = rotation.column(1);
    right = rotation.column(0);
}

void CBaseCamera::setPose(float x, float y, float z, float qx, float qy, float qz, float qw)
{
    const Vector3 position(x, y, z);
    const Quaternion orientation(qx, qy, qz, qw);
    // Both parts are checked before either is stored, so a pose with one bad part changes neither.
    if (!isFiniteVector(position) || !isFiniteQuaternion(orientation)) {
        logWarning("CBaseCamera::setPose: a part of the pose is not a number; the camera stays");
        return;
    }
    m_position = position;
    m_orientation = orientation;
    updateView();
}

void CBaseCamera::setPosition(const Vector3& newPosition)
{
    if (!isFiniteVector(newPosition)) {
        logWarning("CBaseCamera: position (%g, %g, %g) refused", newPosition.x, newPosition.y, newPosition.z);
        return;
    }
    m_position = newPosition;
    updateView();
}

void CBaseCamera::setOrientation(const Quaternion& newOrientation)
{
    if (!isFiniteQuaternion(newOrientation)) {
        logWarning("CBaseCamera: an orientation that is not a number was refused");
        return;
    }
    m_orientation = newOrientation;
    updateView();
}

Vector3 CBaseCamera::projectPoint(const Vector3& point) const
{
    // Computes the product itself rather than calling getViewProjection, so the shared matrix that
    // method hands out is not overwritten.
    const D3DXMATRIX viewProjection = toD3DMatrix(Matrix4::multiply(m_view, m_projection));
    const D3DXVECTOR3 in = toD3DVector(point);
    D3DXVECTOR3 out;
    D3DXVec3TransformCoord(&out, &in, &viewProjection);
    return fromD3DVector(out);
}

CRay CBaseCamera::getPickRay(float sx, float sy) const
{
    // The camera's own axes carry the offset, whatever way it looks: a ray
    // through the upper screen of a camera looking up points up and misses
    // the ground instead of being folded down onto it.
    const float h = std::tan(m_fov * 0.5f);
    // updateView stores each axis in a column of the view, so reading the columns recovers right,
    // up and forward.
    Vector3 right(m_view.m[0][0], m_view.m[1][0], m_view.m[2][0]);
    Vector3 up(m_view.m[0][1], m_view.m[1][1], m_view.m[2][1]);
    Vector3 forward(m_view.m[0][2], m_view.m[1][2], m_view.m[2][2]);
    right.normalize();
    up.normalize();
    forward.normalize();
    // The offsets scale with the tangent of half the field of view. Example: fov pi/2 (h = 1),
    // aspect 1.6, sx = 0.5 and sy = 0 give right * 1.6 + forward before normalizing, a ray through
    // the right edge of the view.
    Vector3 direction = right * (2.0f * h * m_aspect * sx) + up * (2.0f * h * sy) + forward;
    direction.normalize();
    return CRay(m_position, direction);
}

std::array<Vector3, 8> CBaseCamera::getFrustumCorners(float fraction) const
{
    // Corners are in camera space (x right, y up, z forward), ordered top-right, top-left,
    // bottom-left, bottom-right at each depth. Example: fov pi/2 (t = 1), aspect 1.6, near 1, far
    // 101 and fraction 0.5 put the second set at depth 51, with corner 4 at (81.6, 51, 51).
    const float t = std::tan(m_fov * 0.5f);
    const float far = m_near * (1.0f - fraction) + m_far * fraction;
    std::array<Vector3, 8> corners;
    const float depths[2] = { m_near, far };
    for (int i = 0; i < 2; ++i) {
        const float d = depths[i];
        corners[i * 4 + 0] = Vector3(t * m_aspect * d, t * d, d);
        corners[i * 4 + 1] = Vector3(-t * m_aspect * d, t * d, d);
        corners[i * 4 + 2] = Vector3(-t * m_aspect * d, -t * d, d);
        corners[i * 4 + 3] = Vector3(t * m_aspect * d, -t * d, d);
    }
    return corners;
}

void CBaseCamera::updatePlanes()
{
    // Every path that changes the view or the projection calls this, so the stored planes always
    // follow the current product.
    m_frustum = extractFrustumPlanes(Matrix4::multiply(m_view, m_projection));
}
