// The placement half of every render object: position, scale, orientation
// (also settable from a rotation matrix or Euler angles) and an optional
// bounding volume that follows the position and answers visibility.
//
// Every operation is virtual and the setters go through the virtual getters
// and setters (translate through getPosition and setPosition, rotate through
// getOrientation and setOrientation), so an object that takes its placement
// from a scene-graph node changes them all by overriding those. Only position
// changes reach the bounding volume; scale and orientation never do.
#pragma once

#include "foundation/math/Matrix3.h"
#include "foundation/math/Quaternion.h"
#include "foundation/math/Vector3.h"

#include <memory>

class CBaseCamera;
class CBoundingObject;

class CMovableObject {
public:
    CMovableObject();
    CMovableObject(const CMovableObject&) = delete;
    CMovableObject& operator=(const CMovableObject&) = delete;

    // With a bounding volume: its centre becomes the position, it is marked
    // moved and updated. Nothing without one.
    virtual void onTransformChanged();
    // Deletes the bounding volume.
    virtual ~CMovableObject();
    // axis 0 x, 1 y, 2 z; any other axis is refused and changes nothing.
    virtual void setPositionAxis(float value, int axis);
    virtual void setPosition(const Vector3& position);
    virtual void setUniformScale(float scale);
    virtual void setScale(const Vector3& scale);
    // Orientation from a rotation matrix; does not notify.
    virtual void setRotationMatrix(const Matrix3& rotation);
    // Does not notify.
    virtual void setOrientation(const Quaternion& orientation);
    virtual const Vector3& getScale();
    virtual const Vector3& getPosition();
    virtual const Quaternion& getOrientation();
    // setPosition(getPosition() + delta).
    virtual void translate(const Vector3& delta);
    // setOrientation(q * getOrientation()), not renormalised.
    virtual void rotate(const Quaternion& q);
    // setPosition in the base; a second position setter to override apart.
    virtual void placeAt(const Vector3& position);
    // Keeps the angles (radians) and builds the orientation from them
    // directly: y first, then x, then z. Neither notifies nor calls setOrientation.
    virtual void setEulerAngles(const Vector3& angles);
    // The bounding volume's test; true without one.
    virtual bool isVisible(const CBaseCamera* camera);

    const Vector3& getEulerAngles() const { return m_eulerAngles; }
    CBoundingObject* getBoundingObject() const { return m_boundingObject.get(); }
    // The object owns the volume from now on (null removes the current one).
    void setBoundingObject(std::unique_ptr<CBoundingObject> volume);

protected:
    // After the volume was set or removed; nothing in the base.
    virtual void onBoundingObjectChanged() { }

    Vector3 m_position;
    Vector3 m_scale;
    Quaternion m_orientation;
    Vector3 m_eulerAngles;
    std::unique_ptr<CBoundingObject> m_boundingObject;
};
