/*
 * Builds seven fixed pairs of collision shapes, each around its own x position, and collides each
 * pair once in the constructor, keeping the contacts. Later calls only read those stored results.
 * contactTable prints them as CSV. shapeLines, contactCrosses and contactNormals return line
 * segments as consecutive point pairs for drawing the shapes and their contacts.
 */
#include "support/PhysicsContactScene.h"

#include "physics/engine/Box.h"
#include "physics/engine/Mesh.h"
#include "physics/engine/Plane.h"
#include "physics/engine/Ray.h"
#include "physics/engine/Sphere.h"
#include "physics/engine/Terrain.h"
#include "physics/engine/WaterPlane.h"

#include <cmath>
#include <cstdio>

namespace testing_support {

namespace {

const char* kindName(int32_t kind)
{
    // Any kind not listed above maps to "water".
    switch (kind) {
    case Phisics::SK_BOX:
        return "box";
    case Phisics::SK_TRANSFORM:
        return "transform";
    case Phisics::SK_RAY:
        return "ray";
    case Phisics::SK_PLANE:
        return "plane";
    case Phisics::SK_TERRAIN:
        return "terrain";
    case Phisics::SK_SPHERE:
        return "sphere";
    case Phisics::SK_MESH:
        return "mesh";
    default:
        return "water";
    }
}

template <class T>
std::unique_ptr<Phisics::Shape> placed(
    std::unique_ptr<T> shape, const Vector3& position, const Matrix3& rotation = Matrix3())
{
    // The same position and rotation go into both placements the flag selects, and each gets its
    // own AABB update.
    for (bool flag : { false, true }) {
        shape->placement(flag).position = position;
        shape->placement(flag).rotation = rotation;
        shape->updateAABB(flag);
    }
    return shape;
}

std::unique_ptr<Phisics::Shape> bounded(std::unique_ptr<Phisics::Shape> shape)
{
    // Used for shapes whose constructor already fixed their geometry; only the bounding boxes of
    // both placements are refreshed.
    shape->updateAABB(false);
    shape->updateAABB(true);
    return shape;
}

std::vector<float> terrainHeights()
{
    std::vector<float> heights;
    // A 5 x 5 grid stored row by row along x. Sample (1, 0) is 0.3 * sin 1.1, about 0.267, and
    // each row in z adds 0.1.
    for (int iz = 0; iz < 5; ++iz) {
        for (int ix = 0; ix < 5; ++ix) {
            heights.push_back(0.3f * std::sin(1.1f * static_cast<float>(ix)) + 0.1f * static_cast<float>(iz));
        }
    }
    return heights;
}

// Four segments of a square of the plane n . p = d around the point.
void planePatch(
    std::vector<Vector3>& lines, const Vector3& normal, float d, const Vector3& around, float half)
{
    // u is some direction in the plane: normal x z, or normal x x when the normal is nearly
    // parallel to z.
    Vector3 u = Vector3::cross(normal, Vector3(0, 0, 1));
    if (u.length() < 1e-3f) {
        u = Vector3::cross(normal, Vector3(1, 0, 0));
    }
    u.normalize();
    const Vector3 v = Vector3::cross(normal, u);
    // For a unit normal this projects `around` onto the plane: normal (0, 1, 0), d -0.5 and around
    // (15, 0, 0) give (15, -0.5, 0).
    const Vector3 centre = around + (d - Vector3::dot(normal, around)) * normal;
    // With u and v unit and perpendicular, the corners form a square of edge 2 * half.
    const Vector3 corner[4] = { centre + half * (u + v), centre + half * (u - v), centre - half * (u + v),
        centre - half * (u - v) };
    for (int i = 0; i < 4; ++i) {
        lines.push_back(corner[i]);
        lines.push_back(corner[(i + 1) % 4]);
    }
}

void terrainGrid(std::vector<Vector3>& lines, const Phisics::Terrain& terrain)
{
    const Vector3& t = terrain.gamePlacement.position;
    const float c = static_cast<float>(terrain.cellSize);
    const int n = terrain.samplesPerSide;
    auto sample = [&](int ix, int iz) {
        return t + Vector3(static_cast<float>(ix) * c, terrain.height(ix, iz), static_cast<float>(iz) * c);
    };
    // Segments join neighbours along x and z only, with no diagonals: 5 samples per side give 40
    // segments.
    for (int iz = 0; iz < n; ++iz) {
        for (int ix = 0; ix < n; ++ix) {
            if (ix + 1 < n) {
                lines.push_back(sample(ix, iz));
                lines.push_back(sample(ix + 1, iz));
            }
            if (iz + 1 < n) {
                lines.push_back(sample(ix, iz));
                lines.push_back(sample(ix, iz + 1));
            }
        }
    }
}

void drawShape(std::vector<Vector3>& lines, Phisics::Shape& shape, const Vector3& centre)
{
    // Planes have no extent of their own, so they are drawn as a patch around the pair's centre.
    // Water gets two nested squares where a plane gets one.
    if (auto* plane = dynamic_cast<Phisics::Plane*>(&shape)) {
        planePatch(lines, plane->normal, plane->distance, centre, 1.5f);
    } else if (auto* water = dynamic_cast<Phisics::WaterPlane*>(&shape)) {
        planePatch(lines, water->normal, water->distance, centre, 1.5f);
        planePatch(lines, water->normal, water->distance, centre, 0.75f);
    } else if (auto* terrain = dynamic_cast<Phisics::Terrain*>(&shape)) {
        terrainGrid(lines, *terrain);
    } else {
        shape.debugDraw(lines);
    }
}

std::string number(float value)
{
    char text[32];
    // A small negative value such as -0.00003 prints as "-0.0000"; the check below turns it into
    // "0.0000" so its sign does not show in the table.
    std::snprintf(text, sizeof text, "%.4f", static_cast<double>(value));
    std::string out = text;
    return out == "-0.0000" ? "0.0000" : out;
}

} // namespace

PhysicsContactScene::PhysicsContactScene()
{
    // Contacts start empty and are filled by the loop after the pairs.
    auto add = [this](const char* name, std::unique_ptr<Phisics::Shape> first,
                   std::unique_ptr<Phisics::Shape> second, const Vector3& centre) {
        m_pairs.push_back(Pair { name, std::move(first), std::move(second), centre, {} });
    };
    // The pairs sit at x 0, 5, 10, 15, 20, 25 and 30; the last argument is the centre that plane
    // patches are drawn around.
    add("box-box", placed(std::make_unique<Phisics::Box>(1.0f, 1.0f, 1.0f), Vector3(0, 0, 0)),
        placed(std::make_unique<Phisics::Box>(1.0f, 0.8f, 1.0f), Vector3(0.1f, 0.85f, 0),
            Matrix3::rotationY(0.3f)),
        Vector3(0, 0, 0));
    add("sphere-sphere", placed(std::make_unique<Phisics::Sphere>(0.8f), Vector3(4.6f, 0, 0)),
        placed(std::make_unique<Phisics::Sphere>(0.6f), Vector3(5.6f, 0.6f, 0)), Vector3(5, 0, 0));
    add("ray-box",
        bounded(std::make_unique<Phisics::Ray>(Vector3(1.2f, -4, 0.3f), Vector3(9.2f, 2.5f, -0.2f))),
        placed(std::make_unique<Phisics::Box>(1.2f, 1.0f, 1.2f), Vector3(10, 0, 0), Matrix3::rotationY(0.5f)),
        Vector3(10, 0, 0));
    add("plane-box", bounded(std::make_unique<Phisics::Plane>(Vector3(0, 1, 0), -0.5f)),
        placed(std::make_unique<Phisics::Box>(1.2f, 0.8f, 0.8f), Vector3(15, -0.25f, 0),
            Matrix3::rotationZ(0.3f)),
        Vector3(15, 0, 0));
    add("terrain-box",
        bounded(std::make_unique<Phisics::Terrain>(terrainHeights(), 1, Vector3(18, -0.8f, -2))),
        placed(std::make_unique<Phisics::Box>(1.5f, 0.6f, 1.5f), Vector3(20, -0.35f, 0),
            Matrix3::rotationY(0.4f)),
        Vector3(20, 0, 0));
    // A square roof of four triangles, each facing down, so rays from above see their backs.
    add("mesh-ray",
        placed(std::make_unique<Phisics::Mesh>(
                   std::vector<float> { -1, 0, -1, 1, 0, -1, 1, 0, 1, -1, 0, 1, 0, 0.6f, 0 },
                   std::vector<int32_t> { 0, 1, 4, 1, 2, 4, 2, 3, 4, 3, 0, 4 }),
            Vector3(25, -0.3f, 0)),
        bounded(std::make_unique<Phisics::Ray>(Vector3(-0.5f, -5, 0.1f), Vector3(25.6f, 3, 0.2f))),
        Vector3(25, 0, 0));
    add("water-box", bounded(std::make_unique<Phisics::WaterPlane>(Vector3(0, 1, 0), -0.3f)),
        placed(std::make_unique<Phisics::Box>(1.0f, 1.0f, 1.0f), Vector3(30, -0.2f, 0),
            Matrix3::rotationX(0.4f)),
        Vector3(30, 0, 0));

    for (Pair& pair : m_pairs) {
        std::vector<Phisics::Contact> contacts(100);
        const int count = pair.first->collide(pair.second.get(), contacts, false);
        contacts.resize(static_cast<size_t>(count));
        pair.contacts = std::move(contacts);
    }
}

std::string PhysicsContactScene::contactTable() const
{
    // One row per contact, numbered from 0 within its pair; a pair with no contacts adds no rows.
    std::string table = "pair,index,first,second,x,y,z,nx,ny,nz,depth\n";
    for (const Pair& pair : m_pairs) {
        for (size_t i = 0; i < pair.contacts.size(); ++i) {
            const Phisics::Contact& c = pair.contacts[i];
            // The kind names come from the shapes the contact itself records.
            table += pair.name + "," + std::to_string(i) + "," + kindName(c.first->kind) + ","
                + kindName(c.second->kind) + "," + number(c.position.x) + "," + number(c.position.y) + ","
                + number(c.position.z) + "," + number(c.normal.x) + "," + number(c.normal.y) + ","
                + number(c.normal.z) + "," + number(c.depth) + "\n";
        }
    }
    return table;
}

std::vector<Vector3> PhysicsContactScene::shapeLines() const
{
    std::vector<Vector3> lines;
    for (const Pair& pair : m_pairs) {
        // Every two consecutive points form one segment.
        drawShape(lines, *pair.first, pair.centre);
        drawShape(lines, *pair.second, pair.centre);
    }
    return lines;
}

std::vector<Vector3> PhysicsContactScene::contactCrosses(float half) const
{
    std::vector<Vector3> lines;
    for (const Pair& pair : m_pairs) {
        for (const Phisics::Contact& c : pair.contacts) {
            // Each contact gets three segments, each 2 * half long along one axis, six points in
            // all.
            for (const Vector3& axis : { Vector3(half, 0, 0), Vector3(0, half, 0), Vector3(0, 0, half) }) {
                lines.push_back(c.position - axis);
                lines.push_back(c.position + axis);
            }
        }
    }
    return lines;
}

std::vector<Vector3> PhysicsContactScene::contactNormals(float length) const
{
    std::vector<Vector3> lines;
    for (const Pair& pair : m_pairs) {
        for (const Phisics::Contact& c : pair.contacts) {
            lines.push_back(c.position);
            // The segment's length is `length` times the length of the normal.
            lines.push_back(c.position + length * c.normal);
        }
    }
    return lines;
}

} // namespace testing_support
