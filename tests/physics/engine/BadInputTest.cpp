/*
 * Builds a catalogue of ordinary shapes and shapes with NaN, infinite, zero or empty inputs, and
 * collides every ordered pair both ways at several contact capacities. Each call must return a
 * count between 0 and the capacity and must leave the slot past the capacity untouched. It must
 * also write only finite positions, normals and depths. Each pair gets freshly made shapes, so
 * nothing one collision leaves behind reaches the next. A second test checks the grid values that
 * a terrain of no heights, or of one height, reports.
 */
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

#include "foundation/log/Log.h"

#include "PhysicsTestHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <memory>
#include <string>

using namespace Phisics;
using physics_test::contactArray;
using physics_test::place;

namespace {

// Quiet NaN and infinity are the poisoned values fed into sizes, positions, heights and normals
// below.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Pairs a label, used in every failure message, with a factory that builds a new shape on each
// call.
struct Maker {
    const char* name;
    std::function<std::unique_ptr<Shape>()> make;
};

// Captures the position and constructor arguments by value, so the returned factory can be called
// again and again, each time making and placing a new T.
template <class T, class... Args>
std::function<std::unique_ptr<Shape>()> at(const Vector3& position, Args... args)
{
    return [=] {
        auto shape = std::make_unique<T>(args...);
        place(*shape, position);
        return std::unique_ptr<Shape>(std::move(shape));
    };
}

// Shapes no description should hold, beside ordinary ones they meet.
std::vector<Maker> makers()
{
    // A default Vector3 is used as the origin for the ordinary placements.
    const Vector3 origin;
    const Vector3 nanPosition(kNaN, 0, 0);
    // Mixed signs of infinity, so both the y and the z sums overflow.
    const Vector3 infPosition(0, kInf, -kInf);
    return {
        { "box", at<Box>(origin, 1.0f, 1.0f, 1.0f) },
        { "flat box", at<Box>(origin, 1.0f, 0.0f, 1.0f) },
        { "empty box", at<Box>(origin, 0.0f, 0.0f, 0.0f) },
        { "box of NaN size", at<Box>(origin, kNaN, 1.0f, 1.0f) },
        { "box of infinite size", at<Box>(origin, kInf, 1.0f, 1.0f) },
        { "box at NaN", at<Box>(nanPosition, 1.0f, 1.0f, 1.0f) },
        { "box turned by NaN inside a finite bounding box",
            [] {
                auto box = std::make_unique<Box>(1.0f, 1.0f, 1.0f);
                // Turning by NaN makes every entry of the rotation NaN.
                place(*box, Vector3(), Matrix3::rotationY(kNaN));
                // Both placements get a finite, stale box around the origin, so a bounding-box
                // test passes and the NaN rotation reaches the exact collision code.
                for (bool flag : { false, true }) {
                    const float stale[6] = { -1, 1, -1, 1, -1, 1 };
                    std::copy(stale, stale + 6, box->placement(flag).aabb);
                }
                return std::unique_ptr<Shape>(std::move(box));
            } },
        { "sphere", at<Sphere>(origin, 0.7f) },
        { "sphere of radius 0", at<Sphere>(origin, 0.0f) },
        { "sphere of NaN radius", at<Sphere>(origin, kNaN) },
        { "sphere at infinity", at<Sphere>(infPosition, 1.0f) },
        { "ray",
            [] {
                return std::unique_ptr<Shape>(
                    std::make_unique<Ray>(Vector3(0.3f, -4, 0.2f), Vector3(0.1f, 2, 0.1f)));
            } },
        { "ray of length 0",
            [] { return std::unique_ptr<Shape>(std::make_unique<Ray>(Vector3(), Vector3())); } },
        { "ray of NaN",
            [] { return std::unique_ptr<Shape>(std::make_unique<Ray>(Vector3(kNaN, 1, 0), Vector3())); } },
        { "endless ray",
            [] {
                // Coordinates near the float limit, so differences and products in the collision
                // code can overflow to infinity.
                return std::unique_ptr<Shape>(
                    std::make_unique<Ray>(Vector3(3e38f, -1e30f, 2e38f), Vector3(-1e38f, 5, -1e38f)));
            } },
        { "plane", [] { return std::unique_ptr<Shape>(std::make_unique<Plane>(Vector3(0, 1, 0), 0.2f)); } },
        { "plane of NaN",
            [] { return std::unique_ptr<Shape>(std::make_unique<Plane>(Vector3(kNaN, 1, 0), kInf)); } },
        { "terrain",
            [] {
                return std::unique_ptr<Shape>(
                    std::make_unique<Terrain>(std::vector<float>(25, 0.1f), 1, Vector3(-2, 0, -2)));
            } },
        { "terrain of no heights",
            [] {
                return std::unique_ptr<Shape>(
                    std::make_unique<Terrain>(std::vector<float>(), 1, Vector3(-2, 0, -2)));
            } },
        { "terrain of one height",
            [] {
                return std::unique_ptr<Shape>(
                    std::make_unique<Terrain>(std::vector<float>(1, 0.5f), 1, Vector3(-0.5f, 0, -0.5f)));
            } },
        { "terrain of NaN heights",
            [] {
                return std::unique_ptr<Shape>(
                    std::make_unique<Terrain>(std::vector<float>(9, kNaN), 1, Vector3(-1, 0, -1)));
            } },
        { "terrain of cell size 0",
            [] {
                // A cell size of 0; the first test expects a warning that it is taken as 1.
                return std::unique_ptr<Shape>(
                    std::make_unique<Terrain>(std::vector<float>(9, 0.5f), 0, Vector3(-1, 0, -1)));
            } },
        { "mesh",
            [] {
                return std::unique_ptr<Shape>(
                    std::make_unique<Mesh>(std::vector<float> { -2, 0, -2, 2, 0, -2, 0, 0, 2 },
                        std::vector<int32_t> { 0, 1, 2, 2, 1, 0 }));
            } },
        { "mesh of empty arrays",
            [] {
                // Empty vertex and index arrays give a mesh of no triangles.
                return std::unique_ptr<Shape>(
                    std::make_unique<Mesh>(std::vector<float>(), std::vector<int32_t>()));
            } },
        { "mesh of NaN",
            [] {
                return std::unique_ptr<Shape>(std::make_unique<Mesh>(
                    std::vector<float> { kNaN, 0, 0, 1, 0, 0, 0, 0, 1 }, std::vector<int32_t> { 0, 1, 2 }));
            } },
        { "water",
            [] { return std::unique_ptr<Shape>(std::make_unique<WaterPlane>(Vector3(0, 1, 0), 0.2f)); } },
        { "water of NaN",
            [] { return std::unique_ptr<Shape>(std::make_unique<WaterPlane>(Vector3(0, kNaN, 0), 0.2f)); } },
        { "transform of a NaN box",
            [] {
                // The NaN size and the NaN position are combined inside one transform.
                auto transform = std::make_unique<Transform>(
                    std::make_unique<Box>(kNaN, 1.0f, 1.0f), Vector3(kNaN, 0, 0), Matrix3());
                // Called for both flag values, since the collisions below read both placements.
                transform->copyBodyTransform(false);
                transform->copyBodyTransform(true);
                return std::unique_ptr<Shape>(std::move(transform));
            } },
    };
}

} // namespace

// Runs every pair of the catalogue, including each shape against itself, at every capacity and for
// both flag values.
TEST(PhisicsBadInput, DegenerateShapesNeverCrashNorWriteNonFiniteOrOutOfBoundsContacts)
{
    QCC::LogCapture log;
    // The body is linked to this world before any shape is set on it.
    World world(16, false);
    Body body;
    body.world = &world;
    const std::vector<Maker> all = makers();
    for (const Maker& a : all) {
        for (const Maker& b : all) {
            // Capacities of 1 and 0 test that a collider stops writing when the span is full, even
            // when it could report more.
            for (size_t size : { size_t(1024), size_t(100), size_t(16), size_t(1), size_t(0) }) {
                for (bool flag : { false, true }) {
                    // Fresh shapes per iteration, so a shape cannot carry state forward from the
                    // last pair.
                    std::unique_ptr<Shape> first = a.make();
                    std::unique_ptr<Shape> second = b.make();
                    // Bodies under the step, so the water acts on them.
                    first->setBody(&body);
                    // One slot more than the span: contacts[size] is a sentinel that no collider
                    // may write.
                    auto contacts = contactArray(size + 1);
                    // The span exposes only size slots; a size of 0 gives an empty span.
                    const std::span<Contact> room(contacts.data(), size);
                    const std::string pair = std::string(a.name) + " with " + b.name;
                    // Each pair is tried in both call orders, first->collide(second) and
                    // second->collide(first).
                    for (int order = 0; order < 2; ++order) {
                        const int count = order == 0 ? first->collide(second.get(), room, flag)
                                                     : second->collide(first.get(), room, flag);
                        // A negative count would fail here before it could be cast to size_t on
                        // the next line.
                        ASSERT_GE(count, 0) << pair;
                        ASSERT_LE(static_cast<size_t>(count), size) << pair;
                        ASSERT_TRUE(physics_test::untouched(contacts[size])) << pair;
                        // Only the first count slots are checked; slots past the count may keep
                        // what an earlier call wrote.
                        for (int i = 0; i < count; ++i) {
                            const Contact& c = contacts[static_cast<size_t>(i)];
                            ASSERT_TRUE(isFinite(c.position) && isFinite(c.normal) && std::isfinite(c.depth))
                                << pair;
                        }
                    }
                }
            }
        }
    }
    // The body gathers force and torque from the water shapes over all the pairs, and neither may
    // have become NaN or infinite.
    EXPECT_TRUE(isFinite(body.simulationState.force));
    EXPECT_TRUE(isFinite(body.simulationState.torque));
    // At least one of the terrains of cell size 0 must have logged the warning captured by
    // LogCapture.
    EXPECT_TRUE(log.contains("cell size of 0 is taken as 1", "WARNING"));
}

// A terrain built from an empty height array reports zero samples per side and an extent of 0. Its
// minimum height stays at kMaxFloat, and height(0, 0) answers 0 instead of reading the empty
// array.
TEST(PhisicsBadInput, TerrainOfNoHeightsHasNoGrid)
{
    Terrain none(std::vector<float>(), 1, Vector3());
    EXPECT_EQ(none.samplesPerSide, 0);
    EXPECT_EQ(none.extent, 0);
    EXPECT_EQ(none.minHeight, kMaxFloat);
    EXPECT_EQ(none.height(0, 0), 0.0f);
    // One sample of cell size 2 gives one sample per side and reports an extent of 2.
    Terrain one(std::vector<float>(1, 3.0f), 2, Vector3());
    EXPECT_EQ(one.samplesPerSide, 1);
    EXPECT_EQ(one.extent, 2);
    Box box(1, 1, 1);
    // The box sits over the middle of the single-sample terrain.
    place(box, Vector3(0.5f, 0, 0.5f));
    auto contacts = contactArray(1024);
    // A box over a single-sample terrain gets no contacts.
    EXPECT_EQ(one.collideBox(&box, contacts, true), 0);
}
