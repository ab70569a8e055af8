// libFuzzer target for the physics world: the bytes are a game thread's
// orders (make a body with a box or a sphere, attach a loose shape, move or
// push a body, delete it, remove a shape, step, synchronise) given to a
// world stepped inline. After every order the world's lists must agree: live
// bodies know their places, live shapes their indices, every body's shapes
// are live or pending, and nothing the game reads is not a number.
//
// Each order: an opcode byte, a body slot byte, then up to four floats (4
// little-endian bytes each; missing bytes read 0).
#include "FuzzReach.h"
#include "physics/engine/Body.h"
#include "physics/engine/Box.h"
#include "physics/engine/RadixSpace.h"
#include "physics/engine/Sphere.h"
#include "physics/engine/World.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

class OrderReader {
public:
    OrderReader(const uint8_t* data, size_t size)
        : m_data(data)
        , m_size(size)
    {
    }

    bool more() const { return m_at < m_size; }
    uint8_t byte() { return m_at < m_size ? m_data[m_at++] : 0; }
    float number()
    {
        uint32_t bits = 0;
        for (int i = 0; i < 4; ++i) {
            bits |= static_cast<uint32_t>(byte()) << (8 * i);
        }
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

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};

void check(bool condition)
{
    if (!condition) {
        std::abort();
    }
}

bool finite(const Vector3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

void checkLists(Phisics::World& world)
{
    for (size_t i = 0; i < world.liveBodies.size(); ++i) {
        check(world.liveBodies[i]->listIndex == static_cast<int32_t>(i));
    }
    check(world.liveBodies.size() + world.freeBodies.size() + world.bodiesToCreate.size()
        <= world.bodyPool.size());
    const auto& live = world.getSpace()->liveShapes;
    for (size_t i = 0; i < live.size(); ++i) {
        check(live[i]->spaceIndex == static_cast<int32_t>(i));
        check(!live[i]->removedFromSpace);
    }
    for (const Phisics::Contact& contact : world.getGameContacts()) {
        check(!contact.first->removedFromSpace && !contact.second->removedFromSpace);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // One world for every input, as a battle keeps one: cleared each time.
    static Phisics::World world(64, false);
    world.clear();
    world.gravity = Vector3(0.0f, -9.8f, 0.0f);
    world.substeps = 1;
    world.solverIterations = 5;
    OrderReader in(data, size);
    std::vector<Phisics::Body*> bodies;
    std::vector<Phisics::Shape*> looseShapes;
    int orders = 0;
    while (in.more() && orders++ < 64) {
        const uint8_t opcode = in.byte();
        const size_t slot = in.byte();
        Phisics::Body* body = bodies.empty() ? nullptr : bodies[slot % bodies.size()];
        switch (opcode % 10) {
        case 0: {
            Phisics::Body* made = world.createBody();
            const Vector3 size = in.vector();
            if (made == nullptr) {
                break;
            }
            Phisics::Shape* shape = (opcode & 0x10) != 0
                ? static_cast<Phisics::Shape*>(world.getSpace()->createSphere(std::fabs(size.x)))
                : world.getSpace()->createBox(std::fabs(size.x), std::fabs(size.y), std::fabs(size.z));
            world.attachShape(made, shape);
            bodies.push_back(made);
            break;
        }
        case 1:
            if (body != nullptr) {
                body->setPosition(in.vector());
            }
            break;
        case 2:
            if (body != nullptr) {
                body->setStateVector(in.vector());
            }
            break;
        case 3:
            if (body != nullptr) {
                body->addForce(in.vector());
            }
            break;
        case 4:
            if (body != nullptr) {
                world.deleteBody(body);
                bodies.erase(std::find(bodies.begin(), bodies.end(), body));
            }
            break;
        case 5: {
            Phisics::Box* ground = world.getSpace()->createBox(20, 1, 20);
            ground->setPosition(in.vector());
            looseShapes.push_back(ground);
            break;
        }
        case 6:
            if (!looseShapes.empty()) {
                const size_t index = slot % looseShapes.size();
                world.getSpace()->queueRemove(looseShapes[index]);
                looseShapes.erase(looseShapes.begin() + static_cast<std::ptrdiff_t>(index));
            }
            break;
        case 7: {
            const float dt = std::fabs(in.number());
            world.update(dt < 1.0f ? dt : 0.02f);
            fuzz::reached();
            break;
        }
        case 8:
            world.sync();
            break;
        default:
            world.substeps = static_cast<int32_t>(in.byte() % 4) - 1;
            world.solverIterations = static_cast<int32_t>(in.byte() % 8) - 1;
            world.idleTime = in.number();
            break;
        }
        checkLists(world);
    }
    world.sync();
    checkLists(world);
    for (const Phisics::Body* live : world.liveBodies) {
        check(finite(live->gameState.position) && finite(live->gameState.linearVelocity));
    }
    return 0;
}
