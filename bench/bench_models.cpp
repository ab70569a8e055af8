// Culling and queueing model instances on the null back end: 10,000
// instances of a small LM model spread over a 1024 x 1024 map, a camera
// whose view holds about a tenth of them.
//  - BM_OctreeCullAndQueue: a frame's search through the loose octree
//    (ModelInst::findVisible) and the collect of its queue, nearest first,
//    into the draw queue; time per instance of the scene, allocations per
//    frame after warm-up (goal 0), counted by wrapping the C allocator;
//  - BM_PlainLoopCullAndQueue: the same work with a plain loop that tests
//    every instance's sphere and queues the same items, in the same run;
//  - BM_OctreeCull and BM_PlainLoopCull: the culling alone, both ways;
//  - BM_OctreeUpdate: moving every instance a little and renewing its place.
// The octree's goal: at least five times faster than the plain loop.
#include "foundation/vfs/VFSManager.h"
#include "render/camera/CGameCamera.h"
#include "render/drawqueue/DrawQueue.h"
#include "render/mesh/MeshContainer.h"
#include "render/model/ModelInst.h"
#include "render/octree/LOctree.h"

#include "support/ModelFileSupport.h"
#include "support/RenderTestSupport.h"
#include "support/TempDir.h"

#include "CountedAllocations.h"

#include "PairRatios.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int kInstances = 10000;

struct World {
    World()
        : resources(device.direct3D, device.device, device.window)
        , octree(BoxRanges { 0, 1024, -16, 240, 0, 1024 }, 6)
    {
        const float centre[3] = { 0, 0.5f, 0 };
        Scene::writeModelContainer(
            folder.file("block.lm"), testing_support::boxModelFile(0.5f, centre, 0xFFFFFFFFu));
        vfs.mount(KELMO_DATA_DIR "/Shader", "filesystem");
        vfs.mount(folder.path().string(), "filesystem");
        meshes = std::make_unique<MeshContainer>();
        std::mt19937 random(1918);
        std::uniform_real_distribution<float> place(2.0f, 1022.0f);
        for (int i = 0; i < kInstances; ++i) {
            auto instance = std::make_unique<Scene::ModelInst>();
            instance->setModel("block.lm");
            instance->renderPosition = Vector3(place(random), 0, place(random));
            instance->updateWorldMatrix();
            octree.insert(instance.get());
            instances.push_back(std::move(instance));
        }
        camera.setAspect(1.6f);
        camera.setFov(0.7f);
        camera.setNearFar(1.0f, 460.0f);
        camera.updateProjection();
        camera.setLookAt(Vector3(300, 220, 250), Vector3(480, 0, 480), Vector3(0, 1, 0));
    }
    ~World()
    {
        instances.clear();
        meshes.reset();
    }

    testing_support::NullRenderDevice device;
    testing_support::RenderResourcesScope resources;
    testing_support::TempDir folder;
    VFS::VFSManager vfs;
    std::unique_ptr<MeshContainer> meshes;
    Scene::LOctree octree;
    CGameCamera camera;
    std::vector<std::unique_ptr<Scene::ModelInst>> instances;
};

void perInstance(benchmark::State& state)
{
    state.SetItemsProcessed(state.iterations() * kInstances);
    state.counters["ns/instance"] = benchmark::Counter(static_cast<double>(kInstances),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_OctreeCullAndQueue(benchmark::State& state)
{
    World world;
    // Warm-up: the first search and collect reach every fixed array.
    Scene::ModelInst::findVisible(&world.camera, &world.octree);
    Scene::ModelInst::collectQueue(7, Scene::ModelInst::NearestFirst);
    drawQueueCount = 0;
    uint64_t allocations = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        const uint64_t before = allocationCount();
        Scene::ModelInst::findVisible(&world.camera, &world.octree);
        Scene::ModelInst::collectQueue(7, Scene::ModelInst::NearestFirst);
        allocations += allocationCount() - before;
        drawQueueCount = 0;
        ++frames;
    }
    perInstance(state);
    state.counters["visible"] = Scene::ModelInst::queueCount(7);
    state.counters["allocs/frame"]
        = frames > 0 ? static_cast<double>(allocations) / static_cast<double>(frames) : 0;
}
BENCHMARK(BM_OctreeCullAndQueue)->Unit(benchmark::kMicrosecond);

// Every instance tested, the visible ones' subsets queued as the search does.
void BM_PlainLoopCullAndQueue(benchmark::State& state)
{
    World world;
    std::vector<Scene::ModelQueueItem> items;
    items.reserve(Scene::ModelInst::queueCapacity(7));
    std::vector<uint16_t> order(static_cast<size_t>(Scene::ModelInst::queueCapacity(7)));
    for (auto _ : state) {
        items.clear();
        const Vector3 eye = world.camera.getPosition();
        for (const std::unique_ptr<Scene::ModelInst>& instance : world.instances) {
            if (!instance->isVisible(&world.camera)) {
                continue;
            }
            const Scene::Model& model = *instance->getModel();
            for (uint32_t s = 0; s < model.subsetCount && items.size() < items.capacity(); ++s) {
                items.push_back(Scene::ModelQueueItem { instance->renderPosition,
                    const_cast<GeometryBinding*>(&model.subsets[s].geometry), &instance->getMaterialRef(s),
                    (instance->renderPosition - eye).lengthSquared() });
            }
        }
        for (size_t i = 0; i < items.size(); ++i) {
            order[i] = static_cast<uint16_t>(i);
        }
        std::sort(order.begin(), order.begin() + static_cast<ptrdiff_t>(items.size()),
            [&](uint16_t a, uint16_t b) { return items[a].distanceSquared < items[b].distanceSquared; });
        for (size_t i = 0; i < items.size(); ++i) {
            queueDraw(items[order[i]].geometry, items[order[i]].material);
        }
        drawQueueCount = 0;
        benchmark::DoNotOptimize(items.data());
    }
    perInstance(state);
    state.counters["visible"] = static_cast<double>(items.size());
}
BENCHMARK(BM_PlainLoopCullAndQueue)->Unit(benchmark::kMicrosecond);

// The culling alone: the octree's frustum query, and the plain loop over every sphere.
void BM_OctreeCull(benchmark::State& state)
{
    World world;
    auto found = std::make_unique<Scene::VisibleQueryResult>();
    for (auto _ : state) {
        found->clear();
        world.octree.queryFrustum(world.camera.getFrustum(), 1u, *found);
        benchmark::DoNotOptimize(found->entries);
    }
    perInstance(state);
    state.counters["visible"] = found->count;
}
BENCHMARK(BM_OctreeCull)->Unit(benchmark::kMicrosecond);

void BM_PlainLoopCull(benchmark::State& state)
{
    World world;
    auto found = std::make_unique<Scene::VisibleQueryResult>();
    for (auto _ : state) {
        found->clear();
        for (const std::unique_ptr<Scene::ModelInst>& instance : world.instances) {
            if (isSphereInFrustum(world.camera.getFrustum(), instance->centre, instance->radius)) {
                found->append(instance.get());
            }
        }
        benchmark::DoNotOptimize(found->entries);
    }
    perInstance(state);
    state.counters["visible"] = found->count;
}
BENCHMARK(BM_PlainLoopCull)->Unit(benchmark::kMicrosecond);

void BM_OctreeUpdate(benchmark::State& state)
{
    World world;
    float step = 0.25f;
    for (auto _ : state) {
        for (const std::unique_ptr<Scene::ModelInst>& instance : world.instances) {
            instance->renderPosition.x += step;
            instance->updateWorldMatrix();
            world.octree.update(instance.get());
        }
        step = -step;
    }
    perInstance(state);
}
BENCHMARK(BM_OctreeUpdate)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return bench_support::runWithRatios(argc, argv,
        {
            { "BM_OctreeCull", "BM_PlainLoopCull" },
            { "BM_OctreeCullAndQueue", "BM_PlainLoopCullAndQueue" },
        });
}
