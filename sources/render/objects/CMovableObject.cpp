/*
 * Holds an object's position, scale and orientation and keeps its optional bounding volume in step
 * with the position. Only position changes (setPosition, setPositionAxis, translate, placeAt) copy
 * the position into the volume, flag it moved and call its update; the scale and orientation
 * setters change only the stored values. Visibility is delegated to the volume, and an object
 * without one counts as visible.
 */
#include "render/objects/CMovableObject.h"

#include "foundation/log/Log.h"
#include "render/objects/CBoundingObject.h"

#include <cmath>

// Scale starts at zero on every axis until a scale setter runs.
CMovableObject::CMovableObject()
    : m_scale(0.0f, 0.0f, 0.0f)
{
}

CMovableObject::~CMovableObject() = default;

void CMovableObject::onTransformChanged()
{
    if (m_boundingObject == nullptr) {
        return;
    }
    m_boundingObject->centre = m_position;
    m_boundingObject->moved = true;
    // The volume's answer from update is not checked here.
    m_boundingObject->update();
}

void CMovableObject::setPositionAxis(float value, int axis)
{
    switch (axis) {
    case 0:
        m_position.x = value;
        break;
    case 1:
        m_position.y = value;
        break;
    case 2:
        m_position.z = value;
        break;
    default:
        // An unknown axis changes nothing and sends no notice to the volume.
        logWarning("CMovableObject::setPositionAxis: no axis %d", axis);
        return;
    }
    onTransformChanged();
}

void CMovableObject::setPosition(const Vector3& position)
{
    m_position = position;
    onTransformChanged();
}

void CMovableObject::setUniformScale(float scale)
{
    m_scale = Vector3(scale, scale, scale);
}

void CMovableObject::setScale(const Vector3& scale)
{
    m_scale = scale;
}

void CMovableObject::setRotationMatrix(const Matrix3& rotation)
{
    m_orientation = Quaternion::fromMatrix3(rotation);
}

void CMovableObject::setOrientation(const Quaternion& orientation)
{
    m_orientation = orientation;
}

const Vector3& CMovableObject::getScale()
{
    return m_scale;
}

const Vector3& CMovableObject::getPosition()
{
    return m_position;
}

const Quaternion& CMovableObject::getOrientation()
{
    return m_orientation;
}

void CMovableObject::translate(const Vector3& delta)
{
    setPosition(getPosition() + delta);
}

void CMovableObject::rotate(const Quaternion& q)
{
    // q is multiplied on the left of the current orientation; like setOrientation, this neither
    // tells the volume nor changes m_eulerAngles.
    setOrientation(q * getOrientation());
}

void CMovableObject::placeAt(const Vector3& position)
{
    setPosition(position);
}

void CMovableObject::setEulerAngles(const Vector3& angles)
{
    m_eulerAngles = angles;
    // Built from the half angles of y, x and z; all-zero angles give (0, 0, 0, 1). m_eulerAngles
    // keeps only the angles last passed here.
    const float a = angles.y * 0.5f;
    const float b = angles.x * 0.5f;
    const float c = angles.z * 0.5f;
    const float ca = std::cos(a);
    const float sa = std::sin(a);
    const float cb = std::cos(b);
    const float sb = std::sin(b);
    const float cc = std::cos(c);
    const float sc = std::sin(c);
    m_orientation = Quaternion(ca * cb * sc - sa * sb * cc, sa * cb * cc + ca * sb * sc,
        ca * sb * cc - sa * cb * sc, ca * cb * cc + sa * sb * sc);
}

bool CMovableObject::isVisible(const CBaseCamera* camera)
{
    return m_boundingObject == nullptr || m_boundingObject->isInView(camera);
}

void CMovableObject::setBoundingObject(std::unique_ptr<CBoundingObject> volume)
{
    m_boundingObject = std::move(volume);
    onBoundingObjectChanged();
}
