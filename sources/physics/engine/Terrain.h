// Terrain: a square height field of n x n samples in rows along z, with no
// rotation. Each cell is split along its diagonal from (ix, iz) to
// (ix+1, iz+1); samples outside the grid read height 0. It tests boxes (the
// corners against the triangles, then the grid points inside the box) and
// rays (cell by cell along the ray).
#pragma once

#include "physics/engine/Shape.h"

#include <cstdint>
#include <vector>

namespace Phisics {

class Terrain : public Shape {
public:
    // No heights.
    Terrain();
    // A cell size below 1 is taken as 1, with a log line.
    Terrain(const std::vector<float>& sampleHeights, int32_t cellSize, const Vector3& position);

    // Queues the shape, replaces the heights and places both placements.
    void setHeights(const std::vector<float>& sampleHeights, int32_t cellSize, const Vector3& position);

    int collideTransform(Transform* other, ContactSpan contacts, bool flag) override;
    // Up to 1024 contacts (1 with multipleContacts clear): box first.
    int collideBox(Box* other, ContactSpan contacts, bool flag) override;
    // The first cell along the ray that it hits: ray first.
    int collideRay(Ray* other, ContactSpan contacts, bool flag) override;
    int collide(Shape* other, ContactSpan contacts, bool flag) override;
    void updateAABB(bool flag) override;

    // The sample's height; 0 outside the grid.
    float height(int32_t ix, int32_t iz) const;
    // The box's corners (terrain-local, in the box's corner order) against
    // the triangles under them, until `limit` contacts are written; the
    // contacts' positions stay terrain-local.
    void collidePoints(const Vector3* corners, int limit, int& count, Box* box, ContactSpan contacts);

    std::vector<float> heights;
    int32_t cellSize = 1;
    int32_t samplesPerSide = 0;
    int32_t extent = 0;
    float minHeight = kMaxFloat;
    float maxHeight = -kMaxFloat;

private:
    void assign(const std::vector<float>& sampleHeights, int32_t size, const Vector3& position);
    // The two triangles of the cell against the ray: 1 on an accepted hit.
    int collideRayCell(int32_t ix, int32_t iz, Ray* ray, ContactSpan contacts, bool flag);
    // The triangle serving the terrain-local point in cell (ix, iz): its
    // (unnormalised) upward normal and one of its vertices, terrain-local.
    void cellTriangle(int32_t ix, int32_t iz, bool upper, Vector3& normal, Vector3& vertex) const;
};

// Whether p is inside the box of half-sizes e (its surface counts), and how
// far it must go along r to leave it.
bool pointExitDistance(const Vector3& p, const Vector3& e, const Vector3& r, float& distance);

} // namespace Phisics
