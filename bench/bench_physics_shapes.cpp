// The physics engine's pair tests, each against the bounding-box overlap of
// the same pair measured in the same run (what the broad phase pays for a
// candidate pair before the test), and the terrain-box test over 64 grid
// samples against its corner part alone. Every test writes into an array
// made once: "allocs/test" counts the allocations inside the timed loop and
// its goal is 0.
#include "physics/engine/Box.h"
#include "physics/engine/Mesh.h"
#include "physics/engine/Plane.h"
#include "physics/engine/Ray.h"
#include "physics/engine/Sphere.h"
#include "physics/engine/Terrain.h"

#include "CountedAllocations.h"
#include "PairRatios.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

using namespace Phisics;

namespace {

void place(Shape& shape, const Vector3& position, const Matrix3& rotation = Matrix3())
{
    for (bool flag : { false, true }) {
        shape.placement(flag).position = position;
        shape.placement(flag).rotation = rotation;
        shape.updateAABB(flag);
    }
}

void report(benchmark::State& state, uint64_t allocations, int found)
{
    state.counters["contacts"] = found;
    state.counters["allocs/test"]
        = benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
}

// Runs the test until timed, into an array made once; `test` returns the count.
template <class Test> void measure(benchmark::State& state, Test test)
{
    std::vector<Contact> contacts(1024);
    int found = 0;
    const uint64_t before = allocationCount();
    for (auto _ : state) {
        found = test(ContactSpan(contacts));
        benchmark::DoNotOptimize(found);
        benchmark::ClobberMemory();
    }
    report(state, allocationCount() - before, found);
}

// The test of `a` against `b` (a runs its slot for b's kind through b.collide).
void runCollide(benchmark::State& state, Shape& a, Shape& b)
{
    measure(state, [&](ContactSpan contacts) { return b.collide(&a, contacts, true); });
}

void runOverlap(benchmark::State& state, const Shape& a, const Shape& b)
{
    const float* boxA = a.simulationPlacement.aabb;
    const float* boxB = b.simulationPlacement.aabb;
    for (auto _ : state) {
        benchmark::DoNotOptimize(overlapAABB(boxA, boxB));
        benchmark::ClobberMemory();
    }
}

// A box sunk into another face down: four face contacts.
struct BoxPair {
    BoxPair()
    {
        place(lower, Vector3());
        place(upper, Vector3(0.1f, 0.95f, -0.05f), Matrix3::rotationY(0.2f));
    }
    Box lower { 1, 1, 1 };
    Box upper { 1, 1, 1 };
};

struct BoxOnPlane {
    BoxOnPlane()
    {
        place(box, Vector3(0, 0.45f, 0), Matrix3::rotationY(0.3f));
        plane.updateAABB(true);
    }
    Box box { 1, 1, 1 };
    Plane plane { Vector3(0, 1, 0), 0 };
};

struct SphereOnBox {
    SphereOnBox()
    {
        place(box, Vector3(), Matrix3::rotationY(0.4f));
        place(sphere, Vector3(0.6f, 0.6f, 0.1f));
    }
    Box box { 1, 1, 1 };
    Sphere sphere { 0.3f };
};

// A grid of 1000 triangles (a 22 x 23 strip of quads, less the last ten)
// facing down, and a ray from above through its middle.
struct RayOnMesh {
    RayOnMesh()
        : mesh(vertices(), indices())
        , ray(Vector3(0.03f, -10, 0.07f), Vector3(11.3f, 5, 11.6f))
    {
        place(mesh, Vector3());
        ray.updateAABB(true);
    }
    static std::vector<float> vertices()
    {
        std::vector<float> out;
        for (int z = 0; z <= 23; ++z) {
            for (int x = 0; x <= 22; ++x) {
                out.insert(out.end(),
                    { static_cast<float>(x), 0.1f * std::sin(0.7f * x + 0.3f * z), static_cast<float>(z) });
            }
        }
        return out;
    }
    static std::vector<int32_t> indices()
    {
        std::vector<int32_t> out;
        for (int z = 0; z < 23 && out.size() < 3000; ++z) {
            for (int x = 0; x < 22 && out.size() < 3000; ++x) {
                const int32_t a = z * 23 + x;
                out.insert(out.end(), { a, a + 1, a + 24, a, a + 24, a + 23 });
            }
        }
        out.resize(3000);
        return out;
    }
    Mesh mesh;
    Ray ray;
};

// A 7 x 7 box sunk 0.1 into a gently rolling terrain of cell size 1: its
// grid range covers 8 x 8 samples.
struct BoxOnTerrain {
    BoxOnTerrain()
        : terrain(heights(), 1, Vector3())
    {
        place(box, Vector3(4.5f, 0.4f, 4.5f));
        terrain.updateAABB(true);
    }
    static std::vector<float> heights()
    {
        std::vector<float> out;
        for (int iz = 0; iz < 16; ++iz) {
            for (int ix = 0; ix < 16; ++ix) {
                out.push_back(0.02f * std::sin(0.5f * ix) * std::cos(0.5f * iz));
            }
        }
        return out;
    }
    Terrain terrain;
    Box box { 7, 1, 7 };
};

void BM_BoxBoxFace(benchmark::State& state)
{
    BoxPair pair;
    runCollide(state, pair.upper, pair.lower);
}
BENCHMARK(BM_BoxBoxFace);

void BM_BoxBoxOverlap(benchmark::State& state)
{
    BoxPair pair;
    runOverlap(state, pair.upper, pair.lower);
}
BENCHMARK(BM_BoxBoxOverlap);

void BM_BoxPlane(benchmark::State& state)
{
    BoxOnPlane pair;
    runCollide(state, pair.plane, pair.box);
}
BENCHMARK(BM_BoxPlane);

void BM_BoxPlaneOverlap(benchmark::State& state)
{
    BoxOnPlane pair;
    runOverlap(state, pair.box, pair.plane);
}
BENCHMARK(BM_BoxPlaneOverlap);

void BM_SphereBox(benchmark::State& state)
{
    SphereOnBox pair;
    runCollide(state, pair.box, pair.sphere);
}
BENCHMARK(BM_SphereBox);

void BM_SphereBoxOverlap(benchmark::State& state)
{
    SphereOnBox pair;
    runOverlap(state, pair.sphere, pair.box);
}
BENCHMARK(BM_SphereBoxOverlap);

void BM_RayMesh(benchmark::State& state)
{
    RayOnMesh pair;
    runCollide(state, pair.mesh, pair.ray);
}
BENCHMARK(BM_RayMesh);

void BM_RayMeshOverlap(benchmark::State& state)
{
    RayOnMesh pair;
    runOverlap(state, pair.ray, pair.mesh);
}
BENCHMARK(BM_RayMeshOverlap);

void BM_TerrainBox(benchmark::State& state)
{
    BoxOnTerrain pair;
    runCollide(state, pair.box, pair.terrain);
}
BENCHMARK(BM_TerrainBox);

// The same box's eight corners against the triangles, without the grid samples.
void BM_TerrainBoxCorners(benchmark::State& state)
{
    BoxOnTerrain pair;
    Vector3 corners[8];
    pair.box.corners(true, corners);
    for (Vector3& corner : corners) {
        corner -= pair.terrain.simulationPlacement.position;
    }
    measure(state, [&](ContactSpan contacts) {
        int found = 0;
        pair.terrain.collidePoints(corners, 1024, found, &pair.box, contacts);
        return found;
    });
}
BENCHMARK(BM_TerrainBoxCorners);

} // namespace

int main(int argc, char** argv)
{
    return bench_support::runWithRatios(argc, argv,
        { { "BM_BoxBoxFace", "BM_BoxBoxOverlap" }, { "BM_BoxPlane", "BM_BoxPlaneOverlap" },
            { "BM_SphereBox", "BM_SphereBoxOverlap" }, { "BM_RayMesh", "BM_RayMeshOverlap" },
            { "BM_TerrainBox", "BM_TerrainBoxCorners" } });
}
