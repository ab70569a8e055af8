// Mesh: a static triangle mesh in its own frame, placed by its placement's
// position and rotation. Only rays are tested against it, and only from the
// back of a triangle (its winding seen against the ray).
#pragma once

#include "physics/engine/Shape.h"

#include <cstdint>
#include <vector>

namespace Phisics {

// Filled by the description loader just before it asks the space for a
// mesh; the mesh copies them. Game thread only.
extern std::vector<float> meshStagingVertices;
extern std::vector<int32_t> meshStagingIndices;

class Mesh : public Shape {
public:
    // Empty arrays.
    Mesh();
    // Copies the arrays. A triangle naming a vertex that does not exist, and
    // indices left over after the last whole triangle, are dropped with a
    // log line; so are floats left over after the last whole vertex.
    Mesh(const std::vector<float>& vertexArray, const std::vector<int32_t>& indexArray);

    // The three edges of every triangle, in world space.
    void debugDraw(std::vector<Vector3>& lines) override;
    // The nearest triangle hit: ray first, normal against the ray.
    int collideRay(Ray* other, ContactSpan contacts, bool flag) override;
    int collide(Shape* other, ContactSpan contacts, bool flag) override;
    void updateAABB(bool flag) override;

    Vector3 vertex(int32_t index) const;

    std::vector<float> vertices;
    std::vector<int32_t> indices;
    Vector3 boundingCentre;
    float boundingRadius = 0.0f;

private:
    void computeBoundingSphere();
};

// The one-sided ray-triangle test based at c: the segment parameter in
// 0..1, or -1 for a miss (also for a triangle seen from its front).
float rayTriangle(
    const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& origin, const Vector3& direction);

} // namespace Phisics
