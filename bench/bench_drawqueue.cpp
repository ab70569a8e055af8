// The draw queue on the null back end with the game's "model" collection:
//  - queue, sort and flush of 10,000 mixed draw items per frame, in queue
//    loads of 4096 (time per item), against a plain copy of the same 10,000
//    queue entries (memcpy) measured in the same run;
//  - 10,000 identical objects with and without instancing: the draw calls
//    of one frame as counters ("dips").
#include "foundation/cvars/CVarCatalogue.h"
#include "foundation/vfs/VFSManager.h"
#include "platform/d3d9/D3D9Backend.h"
#include "render/device/CD3DDevice.h"
#include "render/drawqueue/DrawQueue.h"

#include "support/RenderTestSupport.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

namespace {

constexpr int kItems = 10000;
constexpr int kMeshes = 20;
constexpr int kMaterials = 8;

// A null device with the engine's device resources and the game's shaders.
struct Engine {
    Engine()
    {
        std::filesystem::path shaders
            = std::filesystem::path(__FILE__).parent_path().parent_path() / "Data" / "Shader";
        vfs.mount(shaders.string(), "filesystem");
        for (GeometryBinding& mesh : meshes) {
            VertexBlock* vertices = allocVertexBlock(24, builtinVertexFormat(1));
            mesh.setIndexBlock(allocIndexBlock(36));
            mesh.addStream(vertices);
            releaseVertexBlock(vertices);
            mesh.primitiveCount = 12;
        }
        EffectCollection* model = findOrLoadEffectCollection("model");
        for (int i = 0; i < kMaterials; ++i) {
            materials[static_cast<size_t>(i)].init("m" + std::to_string(i), model);
            materials[static_cast<size_t>(i)].setOption(9, i % 2); // vertex colours on every other material
        }
        objects.resize(kItems);
        for (int i = 0; i < kItems; ++i) {
            Object& o = objects[static_cast<size_t>(i)];
            o.world = { 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, static_cast<float>(i), 0, 0, 1 };
        }
    }
    ~Engine()
    {
        drawQueueCount = 0;
        for (GeometryBinding& mesh : meshes) {
            mesh.clear();
        }
    }
    // Every object gets the material and mesh that `pick` chooses.
    template <class Pick> void assign(Pick pick)
    {
        for (int i = 0; i < kItems; ++i) {
            Object& o = objects[static_cast<size_t>(i)];
            auto [material, mesh] = pick(i);
            o.ref = EffectMaterialRef {};
            o.ref.init(&materials[static_cast<size_t>(material)]);
            o.ref.setObjectValue(ParamWorld, o.world.data(), 1);
            o.mesh = &meshes[static_cast<size_t>(mesh)];
        }
    }
    // The queue holds 4096 entries: a full queue is flushed, as a scene's layers are.
    int32_t frame()
    {
        for (Object& o : objects) {
            if (drawQueueCount == kDrawQueueCapacity) {
                flushDrawQueue(TechniqueOpaque, true);
            }
            queueDraw(o.mesh, &o.ref);
        }
        flushDrawQueue(TechniqueOpaque, true);
        d3d9::control(null.device)->clearDraws();
        int32_t calls = renderStats.drawCalls;
        renderStats = RenderStats {};
        return calls;
    }

    struct Object {
        std::array<float, 16> world {};
        EffectMaterialRef ref;
        GeometryBinding* mesh = nullptr;
    };
    testing_support::NullRenderDevice null { 320, 200, D3DFMT_UNKNOWN };
    testing_support::RenderResourcesScope resources { null.direct3D, null.device, null.window };
    VFS::VFSManager vfs;
    std::array<GeometryBinding, kMeshes> meshes;
    std::array<EffectMaterial, kMaterials> materials;
    std::vector<Object> objects;
};

void BM_QueueSortFlushMixed(benchmark::State& state)
{
    Engine engine;
    cv_r_instancing->setBool(true);
    // Interleaved so that the sort has work to do.
    engine.assign([](int i) { return std::pair { (i * 7) % kMaterials, (i * 3) % kMeshes }; });
    int32_t calls = engine.frame();
    for (auto _ : state) {
        engine.frame();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kItems);
    state.counters["dips"] = calls;
}
BENCHMARK(BM_QueueSortFlushMixed)->Unit(benchmark::kMicrosecond);

void BM_CopyQueueEntries(benchmark::State& state)
{
    std::vector<DrawQueueEntry> source(kItems, DrawQueueEntry { nullptr, nullptr });
    std::vector<DrawQueueEntry> copy(kItems);
    for (auto _ : state) {
        std::memcpy(copy.data(), source.data(), sizeof(DrawQueueEntry) * kItems);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kItems);
}
BENCHMARK(BM_CopyQueueEntries)->Unit(benchmark::kMicrosecond);

void BM_IdenticalObjects(benchmark::State& state)
{
    Engine engine;
    bool instancing = state.range(0) != 0;
    cv_r_instancing->setBool(instancing);
    engine.assign([](int) { return std::pair { 0, 0 }; });
    int32_t calls = engine.frame();
    for (auto _ : state) {
        engine.frame();
    }
    cv_r_instancing->setBool(true);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kItems);
    state.counters["dips"] = calls;
    state.SetLabel(instancing ? "instancing" : "one call per object");
}
BENCHMARK(BM_IdenticalObjects)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
