// The trees of a battle on the null back end: 4,096 trees, every one in
// view, of two swaying kinds with box meshes.
//  - queueing: time per tree of TreesRenderObject::addToInstancing (the
//    octree query and the instanced renderer's batches), against a plain
//    loop that writes the same render matrices' rows into a reserved array;
//  - update: time per tree of CTreeContainer::update (the visible set every
//    0.3 s and one sway step of each tree), against a plain loop of the
//    same sway arithmetic over an array of matrices;
//  - allocations per frame after warm-up ("allocs/frame", goal 0), counted
//    by wrapping the C allocator of this program.
#include "foundation/attr/AttributeXml.h"
#include "foundation/vfs/VFSManager.h"
#include "render/camera/CGameCamera.h"
#include "render/instancing/InstanceRenderObject.h"
#include "render/mesh/MeshContainer.h"
#include "render/octree/LOctree.h"
#include "scenery/CTacticSceneManager.h"
#include "scenery/objects/TreesRenderObject.h"
#include "scenery/trees/CTacticTree.h"
#include "scenery/trees/CTreeContainer.h"
#include "scenery/trees/CTreeManager.h"

#include "support/MeshFileWriter.h"
#include "support/SceneTestSupport.h"

#include "CountedAllocations.h"

#include "PairRatios.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// Trees per row and per column, so kTrees = 64 × 64 = 4,096.
constexpr int kSide = 64;
constexpr int kTrees = kSide * kSide;
// One frame at 30 frames a second: the step given to every container update and to the plain sway
// loop.
constexpr float kStep = 1.0f / 30.0f;

// Two tree types with GameId 1 and 2, the ids createTree receives below.
const char* kTypes = R"(<root><object name="TreesTypes">
<object name="Oak"><integer name="type" value="0"/><integer name="GameId" value="1"/>
<string name="ModelLod1" value="oak.obj"/></object>
<object name="Elm"><integer name="type" value="0"/><integer name="GameId" value="2"/>
<string name="ModelLod1" value="elm.obj"/></object>
</object></root>)";

// Builds one scene per benchmark. The members declared first (folder, device, file system, mesh
// and instance containers) are constructed before the body runs and destroyed after it. The body
// creates the scene, camera, tree types, 4,096 trees and their drawable, in that order.
struct Forest {
    Forest()
    {
        const float centre[3] = { 0, 1, 0 };
        // One box mesh, serialized once and written under both model names, so both types share
        // the same geometry bytes.
        const std::string box
            = testing_support::meshFileBytes(testing_support::boxMesh(1.0f, centre, 0xFF208020));
        folder.write("Data/Objects/Trees/Models/oak.bin", box);
        folder.write("Data/Objects/Trees/Models/elm.bin", box);
        VFS::mountFolderTree("Data", ".svn");
        scene = std::make_unique<CTacticSceneManager>(device.device());
        // The octree spans x and z from -4000 to 4000, well around the grid, which covers x from
        // -192 to 186 and z from 0 to -378.
        scene->createOctree(BoxRanges { -4000, 4000, -500, 500, -4000, 4000 });
        CGameCamera* camera = scene->createCamera("bench");
        camera->setAspect(1.6f);
        camera->setFov(1.2f);
        camera->setNearFar(1.0f, 5000.0f);
        camera->setLookAt(Vector3(0, 400, 300), Vector3(0, 0, -200), Vector3(0, 1, 0));
        manager.load(Attr::parseAttributeXml(kTypes), "", "Data\\Objects\\Trees\\Models\\");
        container = std::make_unique<CTreeContainer>(scene.get());
        for (int row = 0; row < kSide; ++row) {
            for (int column = 0; column < kSide; ++column) {
                // Trees stand six units apart: column 0 gives x = -32 × 6 = -192, column 63 gives
                // 186, and row 63 gives z = -378.
                const Vector3 position(
                    static_cast<float>(column - kSide / 2) * 6.0f, 0.0f, -static_cast<float>(row) * 6.0f);
                // 1 + (row + column) % 2 alternates 1 and 2 like a checkerboard, so half of the
                // trees are of each type.
                container->createTree(nullptr, position, 1 + (row + column) % 2);
            }
        }
        drawable = std::make_unique<TreesRenderObject>(scene.get());
        scene->shadowsEnabled = true;
    }
    // The resets run before any member is destroyed, so the drawable, the container and the scene
    // go in that order, ahead of the tree manager and the other members.
    ~Forest()
    {
        drawable.reset();
        container.reset();
        scene.reset();
    }

    testing_support::GameFolder folder;
    testing_support::SceneDevice device;
    VFS::VFSManager vfs;
    MeshContainer meshes;
    InstanceBufferContainer instanceBuffers;
    std::unique_ptr<CTacticSceneManager> scene;
    CTreeManager manager;
    std::unique_ptr<CTreeContainer> container;
    std::unique_ptr<TreesRenderObject> drawable;
};

void report(benchmark::State& state, uint64_t allocations, int64_t frames)
{
    // Items are trees. "ns/tree" is 4,096 × iterations over the elapsed time, inverted into time
    // per tree. "allocs/frame" stays 0 for the plain loops, which pass no frames.
    state.SetItemsProcessed(state.iterations() * kTrees);
    state.counters["ns/tree"] = benchmark::Counter(static_cast<double>(kTrees),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["allocs/frame"]
        = frames > 0 ? static_cast<double>(allocations) / static_cast<double>(frames) : 0;
}

void BM_TreesQueue(benchmark::State& state)
{
    Forest forest;
    CGameCamera* camera = forest.scene->getCamera();
    // Three frames run outside the timed loop, so the allocations of the first frames are left out
    // of the count.
    for (int warm = 0; warm < 3; ++warm) {
        forest.drawable->beginFrame(camera);
        forest.drawable->addToInstancing();
    }
    uint64_t allocations = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        // The count brackets only the two calls, leaving the framework's own allocations out.
        const uint64_t before = allocationCount();
        forest.drawable->beginFrame(camera);
        forest.drawable->addToInstancing();
        allocations += allocationCount() - before;
        ++frames;
    }
    // Visible trees of the last frame queued.
    state.counters["visible"] = TreesRenderObject::visibleTrees().count;
    report(state, allocations, frames);
}
BENCHMARK(BM_TreesQueue)->Unit(benchmark::kMicrosecond);

void BM_TreesUpdate(benchmark::State& state)
{
    Forest forest;
    // 20 steps of 1/30 s make about 0.67 s, longer than the 0.3 s between visible-set updates,
    // before measuring begins.
    for (int warm = 0; warm < 20; ++warm) {
        forest.container->update(kStep);
    }
    uint64_t allocations = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        const uint64_t before = allocationCount();
        forest.container->update(kStep);
        allocations += allocationCount() - before;
        ++frames;
    }
    state.counters["visible"] = forest.container->getVisible().count;
    report(state, allocations, frames);
}
BENCHMARK(BM_TreesUpdate)->Unit(benchmark::kMicrosecond);

// The rows of 4,096 matrices (three float4 each) written into a reserved array.
void BM_PlainQueueLoop(benchmark::State& state)
{
    std::vector<Matrix4> matrices(kTrees);
    for (int i = 0; i < kTrees; ++i) {
        // Gives each matrix a distinct value in one element.
        matrices[static_cast<size_t>(i)].m[0][3] = static_cast<float>(i);
    }
    // Room for 6 rows per tree: two passes of three rows each, so out ends exactly at the array's
    // end.
    std::vector<D3DXVECTOR4> rows(static_cast<size_t>(kTrees) * 6);
    for (auto _ : state) {
        D3DXVECTOR4* out = rows.data();
        for (int pass = 0; pass < 2; ++pass) {
            for (const Matrix4& m : matrices) {
                for (int r = 0; r < 3; ++r) {
                    *out++ = D3DXVECTOR4 { m.m[r][0], m.m[r][1], m.m[r][2], m.m[r][3] };
                }
            }
        }
        benchmark::DoNotOptimize(rows.data());
    }
    report(state, 0, 0);
}
BENCHMARK(BM_PlainQueueLoop)->Unit(benchmark::kMicrosecond);

// One sway step of 4,096 matrices: the angle, the axis rotation and the product.
void BM_PlainSwayLoop(benchmark::State& state)
{
    std::vector<Matrix4> local(kTrees);
    std::vector<Matrix4> render(kTrees);
    // Every angle starts at 0.01 and grows by 1/30 × 0.04 in each iteration.
    std::vector<float> angles(kTrees, 0.01f);
    const Vector3 axis(0.8f, 0.0f, -0.6f);
    for (auto _ : state) {
        for (size_t i = 0; i < local.size(); ++i) {
            angles[i] += kStep * 0.04f;
            render[i] = Matrix4::multiply(treeAxisRotation(axis, angles[i]), local[i]);
        }
        benchmark::DoNotOptimize(render.data());
    }
    report(state, 0, 0);
}
BENCHMARK(BM_PlainSwayLoop)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    // Each pair puts a measured benchmark beside its plain loop: queueing, then update.
    return bench_support::runWithRatios(argc, argv,
        {
            { "BM_TreesQueue", "BM_PlainQueueLoop" },
            { "BM_TreesUpdate", "BM_PlainSwayLoop" },
        });
}
