// The scene's visibility pass on the null back end: 10,000 render objects
// with bounding spheres spread over the 20 layers, several hundred of them
// in view, tested through a camera every frame.
//  - time per object of CSceneManager::findVisibleObjects, against a plain
//    loop that tests the same spheres against the same planes into a
//    reserved vector, measured in the same run;
//  - allocations per frame after warm-up (counter "allocs/frame", goal 0),
//    counted by wrapping the C allocator of this program.
#include "foundation/math/CRandom.h"
#include "render/camera/CBoundingSphere.h"
#include "render/camera/CGameCamera.h"
#include "render/objects/CRenderObject.h"
#include "render/scene/CSceneManager.h"

#include "support/RenderTestSupport.h"

#include "CountedAllocations.h"

#include "PairRatios.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

constexpr int kObjects = 10000;

class Placed : public CRenderObject {
public:
    Placed(CSceneManager* scene, const Vector3& position, float radius)
        : CRenderObject(RenderObjectMisc, scene)
    {
        setBoundingObject(std::make_unique<CBoundingSphere>(position, radius));
        setPosition(position);
    }
    void Render_cam(CBaseCamera*) override { }
    HRESULT onResetDevice(IDirect3DDevice9*) override { return S_OK; }
    HRESULT onLostDevice() override { return S_OK; }
};

struct World {
    World()
        : scene(device.device)
    {
        CGameCamera* camera = scene.createCamera("bench");
        camera->setAspect(1.6f);
        camera->setFov(1.0f);
        camera->setNearFar(1.0f, 400.0f);
        camera->setLookAt(Vector3(0, 60, -100), Vector3(0, 0, 100), Vector3(0, 1, 0));
        crtSrand(7);
        auto uniform = [](float low, float high) {
            return low + (high - low) * static_cast<float>(crtRand()) / static_cast<float>(kCrtRandMax);
        };
        for (int i = 0; i < kObjects; ++i) {
            auto* object = new Placed(
                &scene, Vector3(uniform(-800, 800), uniform(0, 40), uniform(-400, 800)), uniform(1, 5));
            object->castsShadow = i % 2 == 0;
            scene.addRenderable(i % 20, object);
            objects.push_back(object);
        }
        scene.shadowsEnabled = true;
    }

    testing_support::NullRenderDevice device;
    CSceneManager scene;
    std::vector<Placed*> objects;
};

void BM_FindVisibleObjects(benchmark::State& state)
{
    World world;
    CGameCamera* camera = world.scene.getCamera();
    world.scene.findVisibleObjects(camera); // warm-up: the lists reach their size
    uint64_t allocations = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        const uint64_t before = allocationCount();
        world.scene.findVisibleObjects(camera);
        allocations += allocationCount() - before;
        ++frames;
    }
    size_t visible = 0;
    for (int32_t layer = 0; layer < 20; ++layer) {
        visible += world.scene.getVisibleList(layer).size();
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
    state.counters["visible"] = static_cast<double>(visible);
    state.counters["allocs/frame"]
        = frames > 0 ? static_cast<double>(allocations) / static_cast<double>(frames) : 0;
    state.counters["ns/object"] = benchmark::Counter(static_cast<double>(kObjects),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FindVisibleObjects)->Unit(benchmark::kMicrosecond);

// The same spheres against the same planes, no scene in between.
void BM_PlainSphereLoop(benchmark::State& state)
{
    World world;
    const Frustum& planes = world.scene.getCamera()->getFrustum();
    std::vector<Vector3> centres;
    std::vector<float> radii;
    for (Placed* object : world.objects) {
        auto* sphere = static_cast<CBoundingSphere*>(object->getBoundingObject());
        centres.push_back(sphere->centre);
        radii.push_back(sphere->radius);
    }
    std::vector<size_t> seen;
    seen.reserve(centres.size());
    for (auto _ : state) {
        seen.clear();
        for (size_t i = 0; i < centres.size(); ++i) {
            if (isSphereInFrustum(planes, centres[i], radii[i])) {
                seen.push_back(i);
            }
        }
        benchmark::DoNotOptimize(seen.data());
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
    state.counters["ns/object"] = benchmark::Counter(static_cast<double>(kObjects),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PlainSphereLoop)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return bench_support::runWithRatios(argc, argv,
        {
            { "BM_FindVisibleObjects", "BM_PlainSphereLoop" },
        });
}
