// The particle manager with 100,000 live particles on the null back end:
//  - update time per particle (counter "ns/particle"), against a plain loop
//    that moves the same number of 64-byte records, measured in the same run;
//  - vertex building and drawing per particle: a whole frame of the scene
//    (visibility pass, the layers, the particle layer drawn through its
//    effect), with the particles it drew ("drawn", all of them) and the
//    dynamic vertex bytes each costs ("vertex bytes/particle", 80);
//  - allocations per frame after warm-up ("allocs/frame", goal 0), counted by
//    wrapping the C allocator of this program.
// Goal: update and vertex building under 100 ns a particle each.
#include "foundation/script/CScriptClasses.h"
#include "foundation/script/ScriptManager.h"
#include "render/camera/CGameCamera.h"
#include "render/scene/CSceneManager.h"
#include "scenery/particles/AdvParticleSystem.h"
#include "scenery/particles/Particle.h"
#include "scenery/particles/ParticleManager.h"

#include "support/SceneTestSupport.h"

#include "CountedAllocations.h"

#include "PairRatios.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int kLayers = 4;
constexpr int kPerLayer = 25000;
constexpr int kParticles = kLayers * kPerLayer;

// Four layers of 25,000 long-lived particles that drift, turn and fade.
const char* const kDefinition = R"(
function ps_init(ps)
    for i = 1, 4 do
        local s = ps:createSubSystem()
        local e = s:createEmitter("box")
        e:setEmissionRateInSecond(false)
        e:setEmissionRate(25000, 25000)
        e:setTimeToLive(1000000, 1000000)
        e:setVelo(0.1, 0.5)
        e:setAngle(40)
        e:setParticleSize(1, 2)
        e:setSize(40, 40, 40)
        s:createAffector("scale"):setScale(0, 1)
        local a = s:createAffector("alpha")
        a:setAlpha(0, 1)
        a:setAlpha(1, 0)
        s:createAffector("rotate"):setRotate(-10, 10)
        s:createAffector("friction"):set(0.01, 0.01)
        s:createAffector("force"):setForce(0, 0.1, 0)
        s:setQuota(25000)
        ps:setDeque(10 * i)
    end
    ps:setBoundingRadius(200)
end
)";

struct World {
    World()
    {
        // The game folder holds the engine's effects, so the manager draws through its own.
        folder.write("Cloud.lua", kDefinition);
        scripts = std::make_unique<ScriptMgr::ScriptManager>();
        classes = std::make_unique<CScriptClasses>();
        scene = std::make_unique<CSceneManager>(device.device());
        CGameCamera* camera = scene->createCamera("bench");
        camera->setAspect(1.6f);
        camera->setNearFar(1.0f, 1000.0f);
        camera->setLookAt(Vector3(0, 20, 150), Vector3(0, 0, 0), Vector3(0, 1, 0));
        manager = dynamic_cast<Scene::ParticleManager*>(scene->getParticleManager());
        if (manager == nullptr || manager->getEffect() == nullptr
            || scene->createParticleSystem("Cloud") == nullptr) {
            std::abort();
        }
        manager->update(0.05f);
        if (manager->getParticleTotal() != kParticles) {
            std::abort();
        }
    }
    ~World()
    {
        scene.reset();
        classes.reset();
        scripts.reset();
    }

    testing_support::GameFolder folder;
    testing_support::SceneDevice device;
    std::unique_ptr<ScriptMgr::ScriptManager> scripts;
    std::unique_ptr<CScriptClasses> classes;
    std::unique_ptr<CSceneManager> scene;
    Scene::ParticleManager* manager = nullptr;
};

World& world()
{
    return bench_support::sharedWorld<World>();
}

void reportPerParticle(benchmark::State& state, uint64_t allocations, int64_t frames)
{
    state.SetItemsProcessed(state.iterations() * kParticles);
    state.counters["ns/particle"] = benchmark::Counter(static_cast<double>(kParticles),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["allocs/frame"]
        = frames > 0 ? static_cast<double>(allocations) / static_cast<double>(frames) : 0;
}

void BM_ParticleUpdate(benchmark::State& state)
{
    World& w = world();
    w.manager->update(0.05f); // warm-up
    uint64_t allocations = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        const uint64_t before = allocationCount();
        benchmark::DoNotOptimize(w.manager->update(0.05f));
        allocations += allocationCount() - before;
        ++frames;
    }
    reportPerParticle(state, allocations, frames);
}
BENCHMARK(BM_ParticleUpdate)->Unit(benchmark::kMicrosecond);

void BM_ParticleVertices(benchmark::State& state)
{
    World& w = world();
    auto frame = [&w] {
        w.scene->beginRender(true);
        w.scene->renderScene();
        w.scene->endRender();
    };
    frame(); // warm-up: the batches reach their size
    uint64_t allocations = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        const uint64_t before = allocationCount();
        frame();
        allocations += allocationCount() - before;
        ++frames;
    }
    // A frame that drew fewer particles would not measure what it claims.
    if (w.scene->particlesThisFrame != kParticles) {
        state.SkipWithError("the frame did not draw every particle");
    }
    reportPerParticle(state, allocations, frames);
    state.counters["drawn"] = w.scene->particlesThisFrame;
    state.counters["vertex bytes/particle"] = 4.0 * Scene::ParticleManager::kVertexStride;
}
BENCHMARK(BM_ParticleVertices)->Unit(benchmark::kMicrosecond);

// The baseline: the step's arithmetic over the same number of records.
void BM_PlainParticleLoop(benchmark::State& state)
{
    std::vector<Particle> records(kParticles);
    for (size_t i = 0; i < records.size(); ++i) {
        records[i] = Particle {};
        records[i].lifeLeft = 1000000.0f;
        records[i].velocity = Vector3(0.1f, 0.2f * static_cast<float>(i % 7), 0.3f);
    }
    const float d = 0.05f;
    for (auto _ : state) {
        for (Particle& p : records) {
            p.lifeLeft -= d;
            p.position += p.velocity * d;
            p.velocity += Vector3(0, 0.1f * d, 0);
            p.velocity -= p.velocity * (0.01f * d);
            p.angle += d * p.angularVelocity;
        }
        benchmark::DoNotOptimize(records.data());
    }
    reportPerParticle(state, 0, 1);
}
BENCHMARK(BM_PlainParticleLoop)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return bench_support::runWithRatios(argc, argv, {});
}
