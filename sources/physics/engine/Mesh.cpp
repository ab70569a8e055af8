/*
 * Holds a triangle mesh in its own frame and tests rays against it. The constructor keeps only
 * whole vertices and triangles whose indices name real vertices, and a bounding sphere built from
 * them gives the broad-phase box. The ray test moves the ray into the mesh frame, keeps the
 * nearest front-side hit and rotates its normal back out.
 */
#include "physics/engine/Mesh.h"

#include "physics/engine/Ray.h"

#include "foundation/log/Log.h"

#include <algorithm>
#include <cmath>

namespace Phisics {

std::vector<float> meshStagingVertices;
std::vector<int32_t> meshStagingIndices;

namespace {

constexpr float kMeshBoundStart = 10000000.0f;

} // namespace

Mesh::Mesh()
    : Shape(SK_MESH)
{
    computeBoundingSphere();
}

Mesh::Mesh(const std::vector<float>& vertexArray, const std::vector<int32_t>& indexArray)
    : Shape(SK_MESH)
    , vertices(vertexArray)
{
    // E.g. 10 numbers keep the first 9, which makes three vertices.
    if (vertices.size() % 3 != 0) {
        logWarning("physics: a mesh holds %zu vertex numbers, not a multiple of 3; the last %zu are left out",
            vertices.size(), vertices.size() % 3);
        vertices.resize(vertices.size() - vertices.size() % 3);
    }
    const int64_t vertexCount = static_cast<int64_t>(vertices.size() / 3);
    // Indices are taken three at a time, so a trailing 1 or 2 are dropped. A triangle with any
    // index outside 0 to vertexCount - 1 is skipped whole; vertex() relies on this, since it
    // checks no bounds.
    const size_t whole = indexArray.size() - indexArray.size() % 3;
    if (whole != indexArray.size()) {
        logWarning("physics: a mesh holds %zu indices, not a multiple of 3; the last %zu are left out",
            indexArray.size(), indexArray.size() - whole);
    }
    indices.reserve(whole);
    size_t dropped = 0;
    for (size_t i = 0; i < whole; i += 3) {
        const bool valid = std::all_of(indexArray.begin() + static_cast<std::ptrdiff_t>(i),
            indexArray.begin() + static_cast<std::ptrdiff_t>(i + 3),
            [vertexCount](int32_t index) { return index >= 0 && index < vertexCount; });
        if (!valid) {
            ++dropped;
            continue;
        }
        indices.insert(indices.end(), indexArray.begin() + static_cast<std::ptrdiff_t>(i),
            indexArray.begin() + static_cast<std::ptrdiff_t>(i + 3));
    }
    if (dropped > 0) {
        logWarning("physics: %zu triangles of a mesh name vertices beyond its %lld; they are left out",
            dropped, static_cast<long long>(vertexCount));
    }
    computeBoundingSphere();
}

void Mesh::computeBoundingSphere()
{
    // A sphere round the local axis-aligned box of the vertices: vertices (0,0,0) and (2,2,1) give
    // centre (1,1,0.5) and radius 1.5. With no vertices the start values stay, giving the origin
    // as centre and a radius of about 1.7e7.
    Vector3 low(kMeshBoundStart, kMeshBoundStart, kMeshBoundStart);
    Vector3 high(-kMeshBoundStart, -kMeshBoundStart, -kMeshBoundStart);
    for (size_t i = 0; i + 2 < vertices.size(); i += 3) {
        low = Vector3(
            std::min(low.x, vertices[i]), std::min(low.y, vertices[i + 1]), std::min(low.z, vertices[i + 2]));
        high = Vector3(std::max(high.x, vertices[i]), std::max(high.y, vertices[i + 1]),
            std::max(high.z, vertices[i + 2]));
    }
    boundingCentre = 0.5f * (low + high);
    boundingRadius = 0.5f * (high - low).length();
}

Vector3 Mesh::vertex(int32_t index) const
{
    const size_t at = 3 * static_cast<size_t>(index);
    return Vector3(vertices[at], vertices[at + 1], vertices[at + 2]);
}

void Mesh::debugDraw(std::vector<Vector3>& lines)
{
    const Matrix3& R = gamePlacement.rotation;
    const Vector3& p = gamePlacement.position;
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        const Vector3 a = R * vertex(indices[i]) + p;
        const Vector3 b = R * vertex(indices[i + 1]) + p;
        const Vector3 c = R * vertex(indices[i + 2]) + p;
        // Each triangle adds its three edges as point pairs.
        lines.insert(lines.end(), { a, b, b, c, c, a });
    }
}

int Mesh::collide(Shape* other, ContactSpan contacts, bool flag)
{
    return other->collideMesh(this, contacts, flag);
}

void Mesh::updateAABB(bool flag)
{
    ShapePlacement& where = placement(flag);
    // Rotation moves the centre but not the sphere, so the box is a cube of side 2 * radius round
    // the placed centre.
    const Vector3 centre = where.rotation * boundingCentre + where.position;
    where.aabb[AABB_MIN_X] = centre.x - boundingRadius;
    where.aabb[AABB_MAX_X] = centre.x + boundingRadius;
    where.aabb[AABB_MIN_Y] = centre.y - boundingRadius;
    where.aabb[AABB_MAX_Y] = centre.y + boundingRadius;
    where.aabb[AABB_MIN_Z] = centre.z - boundingRadius;
    where.aabb[AABB_MAX_Z] = centre.z + boundingRadius;
}

float rayTriangle(
    const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& origin, const Vector3& direction)
{
    // Solves origin + s direction = c + u' e1 + v' e2 with every value scaled by det. det must be
    // at least 1e-6, so only one winding side is hit, and edge-on triangles or NaN miss.
    const Vector3 e1 = b - c;
    const Vector3 e2 = a - c;
    const Vector3 p = Vector3::cross(direction, e2);
    const float det = Vector3::dot(e1, p);
    if (!(det >= 1e-6f)) {
        return -1.0f;
    }
    const Vector3 w = origin - c;
    const float u = Vector3::dot(w, p);
    if (std::signbit(u) || u > det) {
        return -1.0f;
    }
    const Vector3 q = Vector3::cross(w, e1);
    const float v = Vector3::dot(direction, q);
    if (std::signbit(v) || u + v > det) {
        return -1.0f;
    }
    const float s = Vector3::dot(e2, q);
    // s above det puts the hit past origin + direction, so the direction's length is the reach and
    // the result is 0 to 1, or -1 for a miss.
    if (std::signbit(s) || s > det) {
        return -1.0f;
    }
    return s / det;
}

int Mesh::collideRay(Ray* other, ContactSpan contacts, bool flag)
{
    const ShapePlacement& where = placement(flag);
    const Vector3& o = other->placement(flag).position;
    const Vector3& d = other->direction(flag);
    const Matrix3 Rt = where.rotation.transpose();
    const Vector3 localOrigin = Rt * (o - where.position);
    const Vector3 localDirection = Rt * d;

    float best = kMaxFloat;
    // indices.size() marks that nothing has been hit yet.
    size_t hit = indices.size();
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        const float s = rayTriangle(
            vertex(indices[i]), vertex(indices[i + 1]), vertex(indices[i + 2]), localOrigin, localDirection);
        if (s >= 0.0f && s < best) {
            best = s;
            hit = i;
        }
    }
    if (hit == indices.size()) {
        return 0;
    }
    const Vector3 a = vertex(indices[hit]);
    const Vector3 b = vertex(indices[hit + 1]);
    const Vector3 c = vertex(indices[hit + 2]);
    // e1 x e2 of the hit triangle; the det test made direction point against it, so the normal
    // faces back towards the ray.
    Vector3 normal = where.rotation * Vector3::cross(b - c, a - c);
    normal.normalize();
    int count = 0;
    // Depth is the part of the segment beyond the hit, measured along the normal: a straight drop
    // of length 10 hitting at s 0.3 gives 10 * 0.7 = 7. There is at most one contact, with the ray
    // first.
    addContact(contacts, count, o + best * d, normal, std::fabs(Vector3::dot(normal, d)) * (1.0f - best),
        other, this);
    return count;
}

} // namespace Phisics
