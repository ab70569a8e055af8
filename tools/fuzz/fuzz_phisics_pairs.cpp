// libFuzzer target for the physics engine's pair tests: the bytes make two
// shapes of any kinds, sizes and placements (in transforms, on bodies, with
// many contacts or one), and every pair runs in both dispatch orders, on
// both placements, into arrays of the sizes the callers prepare. A count
// beyond the array, a write past it or a non-finite contact aborts. Seeds:
// one pair per test (make_seeds.py, "phisics_pairs").
//
// Each shape: a kind byte (low three bits the kind 0 box, 1 sphere, 2 ray,
// 3 plane, 4 terrain, 5 mesh, 6 water; 8 in a transform, 16 on a body, 32
// one contact only), the position and three Euler angles, then the kind's
// numbers. Floats are 4 little-endian bytes; missing bytes read 0.
#include "FuzzReach.h"
#include "physics/engine/Body.h"
#include "physics/engine/Box.h"
#include "physics/engine/Mesh.h"
#include "physics/engine/Plane.h"
#include "physics/engine/Ray.h"
#include "physics/engine/Sphere.h"
#include "physics/engine/Terrain.h"
#include "physics/engine/Transform.h"
#include "physics/engine/WaterPlane.h"
#include "physics/engine/World.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

class ByteReader {
public:
    ByteReader(const uint8_t* data, size_t size)
        : m_data(data)
        , m_size(size)
    {
    }

    uint8_t byte() { return m_at < m_size ? m_data[m_at++] : 0; }
    float number()
    {
        uint8_t bytes[4] = { byte(), byte(), byte(), byte() };
        uint32_t bits = static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8
            | static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    Vector3 vector()
    {
        const float x = number();
        const float y = number();
        return Vector3(x, y, number());
    }
    int16_t index() { return static_cast<int16_t>(byte() | byte() << 8); }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};

std::unique_ptr<Phisics::Shape> makeShape(ByteReader& in, int kind)
{
    using namespace Phisics;
    switch (kind) {
    case 0: {
        const Vector3 size = in.vector();
        return std::make_unique<Box>(size.x, size.y, size.z);
    }
    case 1:
        return std::make_unique<Sphere>(in.number());
    case 2:
        return std::make_unique<Ray>(in.vector(), Vector3());
    case 3: {
        const Vector3 normal = in.vector();
        return std::make_unique<Plane>(normal, in.number());
    }
    case 4: {
        std::vector<float> heights(in.byte());
        const int32_t cellSize = static_cast<int8_t>(in.byte());
        for (float& height : heights) {
            height = in.number();
        }
        return std::make_unique<Terrain>(heights, cellSize, Vector3());
    }
    case 5: {
        std::vector<float> vertices(in.byte());
        std::vector<int32_t> indices(in.byte());
        for (float& value : vertices) {
            value = in.number();
        }
        for (int32_t& value : indices) {
            value = in.index();
        }
        return std::make_unique<Mesh>(vertices, indices);
    }
    default: {
        const Vector3 normal = in.vector();
        auto water = std::make_unique<WaterPlane>(normal, in.number());
        water->densityFactor = in.number();
        water->flowVelocity = in.vector();
        water->linearDrag = in.number();
        water->angularDrag = in.number();
        return water;
    }
    }
}

// A shape of the bytes, placed in both placements with its boxes.
std::unique_ptr<Phisics::Shape> readShape(ByteReader& in, Phisics::Body& body)
{
    const uint8_t code = in.byte();
    const Vector3 position = in.vector();
    const Vector3 angles = in.vector();
    const Matrix3 rotation = Matrix3::fromEulerReversed(angles.x, angles.y, angles.z);
    std::unique_ptr<Phisics::Shape> shape = makeShape(in, code % 8 % 7);
    if (code & 8) {
        shape = std::make_unique<Phisics::Transform>(std::move(shape), position, rotation);
    }
    if (code & 16) {
        shape->setBody(&body);
    }
    if (code & 32) {
        shape->setUserFlags(0);
    }
    for (bool flag : { false, true }) {
        // On a body or in a transform the placement is derived; else it is the bytes'.
        if (code & 24) {
            shape->copyBodyTransform(flag);
        } else {
            shape->placement(flag).position = position;
            shape->placement(flag).rotation = rotation;
        }
        shape->updateAABB(flag);
    }
    return shape;
}

void check(bool holds)
{
    if (!holds) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ByteReader in(data, size);
    // Only its gravity and moved bodies are read: made once, its list emptied.
    static Phisics::World world(1, false);
    world.movedBodies.clear();
    Phisics::Body body;
    body.world = &world;
    body.simulationState.position = in.vector();
    body.gameState.position = body.simulationState.position;
    body.simulationState.linearVelocity = in.vector();
    body.simulationState.angularVelocity = in.vector();
    std::unique_ptr<Phisics::Shape> first = readShape(in, body);
    std::unique_ptr<Phisics::Shape> second = readShape(in, body);
    fuzz::reached();

    for (size_t room : { size_t(1024), size_t(100), size_t(16) }) {
        // One entry more than the test may use, to see writes past the room.
        std::vector<Phisics::Contact> contacts(room + 1);
        const Phisics::ContactSpan span(contacts.data(), room);
        for (bool flag : { true, false }) {
            for (int order = 0; order < 2; ++order) {
                const int count = order == 0 ? first->collide(second.get(), span, flag)
                                             : second->collide(first.get(), span, flag);
                check(count >= 0 && static_cast<size_t>(count) <= room);
                check(contacts[room].first == nullptr);
                for (int i = 0; i < count; ++i) {
                    const Phisics::Contact& c = contacts[static_cast<size_t>(i)];
                    check(Phisics::isFinite(c.position) && Phisics::isFinite(c.normal)
                        && std::isfinite(c.depth));
                }
            }
        }
    }
    std::vector<Vector3> lines;
    first->debugDraw(lines);
    second->debugDraw(lines);
    Phisics::Mass mass;
    first->computeMass(1.0f, 0.0f, mass);
    return 0;
}
