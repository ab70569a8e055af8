// Transform: holds one child shape at a fixed offset from the body that
// moves it (or at its world placement without a body) and is otherwise
// transparent: pairs behave as pairs of its child, whose contacts name the
// child. Two transforms never collide, nor does a mesh with one.
#pragma once

#include "physics/engine/Shape.h"

#include <memory>

namespace Phisics {

class Transform : public Shape {
public:
    // No child.
    Transform();
    // Owns the child; the placements hold the offset.
    Transform(std::unique_ptr<Shape> childShape, const Vector3& position, const Matrix3& rotation);
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;
    ~Transform() override;

    void computeMass(float density, float mass, Mass& out) override;
    void debugDraw(std::vector<Vector3>& lines) override;
    void setUserFlags(int32_t value) override;

    int collideWaterPlane(WaterPlane* other, ContactSpan contacts, bool flag) override;
    int collideRay(Ray* other, ContactSpan contacts, bool flag) override;
    int collideTerrain(Terrain* other, ContactSpan contacts, bool flag) override;
    int collidePlane(Plane* other, ContactSpan contacts, bool flag) override;
    int collideBox(Box* other, ContactSpan contacts, bool flag) override;
    int collideSphere(Sphere* other, ContactSpan contacts, bool flag) override;
    int collide(Shape* other, ContactSpan contacts, bool flag) override;

    // The setters store the value and pass it on, so the child always
    // carries the transform's group, owner, user data, body and flags.
    int32_t setCollisionGroupID(int32_t group) override;
    void setUserData(SurfaceParameters* data) override;
    void setPhysicObject(PhysicObject* object) override;
    void restoreTransform() override;
    void setBody(Body* newBody) override;
    void updateAABB(bool flag) override;
    // Places the child; the transform's own placement stays the offset.
    void copyBodyTransform(bool flag) override;
    void saveTransform() override;
    void setUserValue(bool removed) override;

    Shape* child() const { return m_child.get(); }

private:
    std::unique_ptr<Shape> m_child;
};

} // namespace Phisics
