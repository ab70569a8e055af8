/*
 * Runs one scripted battle on a world stepped on a worker thread and on a world stepped inline,
 * and checks after every frame that both game views match bit for bit. It also checks that ray,
 * box and sphere queries on the space can run on the game thread between update and sync.
 * ScriptedBattle builds the scene in its constructor, and frame applies the frame's scripted
 * events before calling world.update. The test then calls sync on both worlds and compares them
 * with expectSameGameView.
 */
#include "physics/engine/Body.h"
#include "physics/engine/RadixSpace.h"
#include "physics/engine/World.h"

#include "PhysicsTestHelpers.h"
#include "WorldHelpers.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>

using namespace Phisics;
using namespace physics_test;

namespace {

// The game side of a busy battle, played the same way on any world: boxes
// and spheres dropped on a height field and a stack of crates, pushed,
// deleted and replaced at set frames.
class ScriptedBattle {
public:
    explicit ScriptedBattle(World& target)
        : world(target)
    {
        world.getSpace()->setBounds(kBounds, 5, 3, 5);
        groundTerrain(world);
        // Eight unit boxes are stacked at x = z = 20 with centres 1.01 apart from 0.5, so each
        // starts 0.01 above the one below; the top centre is at 7.57.
        for (int i = 0; i < 8; ++i) {
            bodies.push_back(
                dynamicBox(world, Vector3(20, 0.5f + 1.01f * static_cast<float>(i), 20), Vector3(1, 1, 1)));
        }
        // This adds 292 more bodies, for 300 in all. x cycles over 30 columns 2.5 apart, y rises
        // 2.5 every 30 bodies, and z cycles with period 23 so the rows do not line up. Every third
        // body is a sphere.
        for (int i = 0; bodies.size() < 300; ++i) {
            const Vector3 at(-40.0f + 2.5f * static_cast<float>(i % 30),
                3.0f + 2.5f * static_cast<float>(i / 30), -30.0f + 1.7f * static_cast<float>(i % 23));
            bodies.push_back(
                i % 3 == 0 ? dynamicSphere(world, at, 0.6f) : dynamicBox(world, at, Vector3(1, 0.8f, 1.2f)));
        }
    }

    void frame(int index)
    {
        // At frames 10, 60, 110 and so on, every 13th body is pushed, starting at index % 7. For
        // example, frame 10 pushes bodies 3, 16, 29 and onward.
        if (index % 50 == 10) {
            for (size_t i = static_cast<size_t>(index) % 7; i < bodies.size(); i += 13) {
                bodies[i]->addForce(Vector3(30, 200, -10));
            }
        }
        // At frames 40, 140 and so on, five bodies are deleted. Each victim index is taken modulo
        // the size after the previous erase, so the vector and the world stay paired. At frame 40
        // the victims are 40 % 300 and then 57 % 299.
        if (index % 100 == 40 && bodies.size() > 20) {
            for (int k = 0; k < 5; ++k) {
                const size_t victim
                    = (static_cast<size_t>(index) + 17 * static_cast<size_t>(k)) % bodies.size();
                world.deleteBody(bodies[victim]);
                bodies.erase(bodies.begin() + static_cast<std::ptrdiff_t>(victim));
            }
        }
        // At frames 70, 170 and so on, five unit boxes are added at height 12 and x from -6 to 6.
        // This makes up for the five deleted at frame 40, so the count returns to 300.
        if (index % 100 == 70) {
            for (int k = 0; k < 5; ++k) {
                const Vector3 at(static_cast<float>(k) * 3.0f - 6.0f, 12.0f, static_cast<float>(index % 9));
                bodies.push_back(dynamicBox(world, at, Vector3(1, 1, 1)));
            }
        }
        // A game-side write in mid-run. Body 3 still exists because the vector never drops below
        // 295 entries.
        if (index == 300) {
            bodies[3]->setPosition(Vector3(0, 15, 0));
            bodies[3]->setStateVector(Vector3(1, 0, 0));
        }
        // Both worlds take the same fixed step, so only the threading differs between them.
        world.update(1.0f / 30.0f);
    }

    static constexpr float kBounds[6] = { -128, 128, -64, 64, -128, 128 };
    World& world;
    std::vector<Body*> bodies;
};

// Bit for bit: the game state of every pool body and every game contact.
void expectSameGameView(const World& a, const World& b, int frame)
{
    // Bodies are compared by pool slot, so both worlds must place each body in the same slot.
    ASSERT_EQ(a.bodyPool.size(), b.bodyPool.size());
    for (size_t i = 0; i < a.bodyPool.size(); ++i) {
        const BodyState& x = a.bodyPool[i].gameState;
        const BodyState& y = b.bodyPool[i].gameState;
        // memcmp and bit_cast compare bit patterns, so +0 against -0 counts as a difference where
        // == would not.
        const bool same = std::memcmp(&x.position, &y.position, sizeof(Vector3)) == 0
            && std::memcmp(&x.orientation, &y.orientation, sizeof(Quaternion)) == 0
            && std::memcmp(&x.linearVelocity, &y.linearVelocity, sizeof(Vector3)) == 0
            && std::memcmp(&x.angularVelocity, &y.angularVelocity, sizeof(Vector3)) == 0
            && x.sleeping == y.sleeping
            && std::bit_cast<uint32_t>(x.idleTimer) == std::bit_cast<uint32_t>(y.idleTimer);
        ASSERT_TRUE(same) << "body " << i << " at frame " << frame;
    }
    const auto& left = a.getGameContacts();
    const auto& right = b.getGameContacts();
    ASSERT_EQ(left.size(), right.size()) << "frame " << frame;
    for (size_t i = 0; i < left.size(); ++i) {
        const Contact& p = left[i];
        const Contact& q = right[i];
        // Shapes of the two worlds are different objects, so each contact's shapes are matched by
        // spaceIndex rather than by pointer.
        const bool same = std::memcmp(&p.position, &q.position, sizeof(Vector3)) == 0
            && std::memcmp(&p.normal, &q.normal, sizeof(Vector3)) == 0
            && std::bit_cast<uint32_t>(p.depth) == std::bit_cast<uint32_t>(q.depth)
            && p.first->spaceIndex == q.first->spaceIndex && p.second->spaceIndex == q.second->spaceIndex;
        ASSERT_TRUE(same) << "contact " << i << " at frame " << frame;
    }
}

} // namespace

TEST(PhisicsWorker, ThreadedAndInlineStepsMatchBitForBit)
{
    World threaded(400, true);
    World inlined(400, false);
    ASSERT_TRUE(threaded.hasWorker());
    ScriptedBattle a(threaded);
    ScriptedBattle b(inlined);
    size_t mostContacts = 0;
    // Each frame runs the same script on both worlds. The comparison comes after sync, so the
    // threaded step has been waited for.
    for (int frame = 0; frame < 1000; ++frame) {
        a.frame(frame);
        b.frame(frame);
        threaded.sync();
        inlined.sync();
        // More than 100 contacts at some frame shows the scene was busy enough for the match to
        // mean something.
        mostContacts = std::max(mostContacts, inlined.getGameContacts().size());
        expectSameGameView(threaded, inlined, frame);
        // An ASSERT inside the helper only leaves the helper, so the test checks for a fatal
        // failure itself and stops at the first mismatch.
        if (HasFatalFailure()) {
            return;
        }
    }
    EXPECT_GT(mostContacts, 100u);
}

TEST(PhisicsWorker, GameThreadQueriesRunWhileStepsDo)
{
    World world(64, true);
    ASSERT_TRUE(world.hasWorker());
    groundBox(world);
    std::vector<Body*> bodies;
    for (int i = 0; i < 12; ++i) {
        bodies.push_back(
            dynamicBox(world, Vector3(static_cast<float>(i % 4) * 1.5f, 0.5f + static_cast<float>(i / 4), 0),
                Vector3(1, 1, 1)));
    }
    RadixSpace& space = *world.getSpace();
    Ray down(Vector3(0, -20, 0), Vector3(0.2f, 10, 0.1f));
    const float box[6] = { -2, 2, -1, 3, -2, 2 };
    std::vector<Shape*> found;
    int hits = 0;
    for (int cycle = 0; cycle < 10000; ++cycle) {
        world.update(0.01f);
        // The step runs now: the game thread asks the query tree.
        RayCastHit hit;
        hits += space.rayCastClosest(down, hit, -1, ~0u, nullptr) != nullptr ? 1 : 0;
        found.clear();
        space.overlapAABB(box, found, -1, ~0u);
        found.clear();
        space.overlapSphere(Vector3(0, 1, 0), 1.5f, found, -1, ~0u, nullptr);
        // Every 500 cycles, at offset 250, one body is kicked upward. cycle / 500 runs from 0 to
        // 19 and is taken modulo the 12 bodies.
        if (cycle % 500 == 250) {
            bodies[static_cast<size_t>(cycle / 500) % bodies.size()]->addForce(Vector3(0, 300, 0));
        }
        world.sync();
    }
    // More than 9000 of the 10000 ray casts must find a shape while steps run.
    EXPECT_GT(hits, 9000);
    for (const Body* body : bodies) {
        // Positions must stay finite after queries that ran during the steps.
        EXPECT_TRUE(isFinite(body->gameState.position));
    }
    // Deleted with a step under way.
    world.update(0.01f);
}
