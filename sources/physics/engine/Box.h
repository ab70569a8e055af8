// Box: an oriented box given by its full edge lengths, centred on its
// placement. It runs the box-box test (separating axes, then one edge
// contact or up to eight face contacts) and the box-plane test (the deepest
// corner and up to two of its neighbours) itself.
#pragma once

#include "physics/engine/Shape.h"

namespace Phisics {

class Box : public Shape {
public:
    Box(float sizeX, float sizeY, float sizeZ);

    void computeMass(float density, float mass, Mass& out) override;
    void debugDraw(std::vector<Vector3>& lines) override;
    // sizeX * sizeY * sizeZ.
    float getVolume() override;

    int collideWaterPlane(WaterPlane* other, ContactSpan contacts, bool flag) override;
    int collideRay(Ray* other, ContactSpan contacts, bool flag) override;
    int collideTerrain(Terrain* other, ContactSpan contacts, bool flag) override;
    // 0 to 3 contacts: first the box, normal the plane's as stored.
    int collidePlane(Plane* other, ContactSpan contacts, bool flag) override;
    // This box is box 1: 0, 1 or up to 8 contacts with the normal from
    // `other` towards this box.
    int collideBox(Box* other, ContactSpan contacts, bool flag) override;
    int collideSphere(Sphere* other, ContactSpan contacts, bool flag) override;
    int collide(Shape* other, ContactSpan contacts, bool flag) override;
    void updateAABB(bool flag) override;

    Vector3 halfSizes() const { return Vector3(0.5f * size[0], 0.5f * size[1], 0.5f * size[2]); }
    // The eight corners of the placement in the terrain's sign order of
    // (a0, a1, a2): ---, +--, +-+, --+, -+-, ++-, +++, -++.
    void corners(bool flag, Vector3 out[8]) const;

    float size[3];
};

// The half-edge vectors of a box: half-size i times column i of the rotation.
void boxHalfEdges(const Matrix3& rotation, const Vector3& halfSizes, Vector3 out[3]);

// Clips the quadrilateral (four 2D points, x y x y ...) against the
// rectangle -h0..h0 by -h1..h1 into `out` (room for 8 points); the count.
int clipQuadToRect(const float h[2], const float quad[8], float out[16]);

// The parameters of the closest points of the lines pa + alpha ua and
// pb + beta ub (unit directions); both 0 for (nearly) parallel lines.
void lineClosestApproach(
    const Vector3& pa, const Vector3& ua, const Vector3& pb, const Vector3& ub, float& alpha, float& beta);

} // namespace Phisics
