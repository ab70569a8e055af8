// The terrain on the null back end, a map of 257 x 257 vertices (256 patches):
//  - one patch rebuilt (its weld is one sort of 1024 keys), time per rebuild
//    (goal: under 50 us), beside the weld alone;
//  - one stroke of the default brush with its patch refresh, against
//    buildPatches of the whole map measured in the same run (goal: the
//    stroke under 1/20 of it).
#include "scenery/landscape/CLandTextureSet.h"
#include "scenery/landscape/CLandscape.h"
#include "scenery/landscape/CLandscapeWater.h"

#include "foundation/vfs/VFSManager.h"
#include "render/mesh/MeshContainer.h"
#include "render/scene/CSceneManager.h"

#include "support/SceneTestSupport.h"

#include "PairRatios.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

namespace {

struct World {
    World()
    {
        const std::filesystem::path data(KELMO_DATA_DIR);
        // Links the data folder's LandTextures into the test folder's Data directory, so that the
        // texture set loaded below by its Data\\LandTextures path can be reached through the
        // mounted Data tree; the throwing std::filesystem overload is used, so a failed link ends
        // the setup with an exception.
        std::filesystem::create_directory_symlink(
            data / "LandTextures", folder.path() / "Data" / "LandTextures");
        VFS::mountFolderTree("Data", "?");
        scene = std::make_unique<CSceneManager>(device.device());
        scene->createOctree(BoxRanges { -100.0f, 700.0f, -100.0f, 400.0f, -700.0f, 100.0f });
        land = std::make_unique<CLandscape>(scene.get());
        land->create(150, 150);
        land->textureSet->load("Data\\LandTextures\\LandTexSet.xml");
        land->fillTexture(0);
        // Patches are built once before any painting, so every benchmark starts from a built map
        // rather than paying for the first build.
        land->buildPatches();
        // Forty strokes run along a diagonal from (20, 30) at k = 0 to (215, 186) at k = 39, and
        // cycle textures 1, 2, 3, so the patches hold mixed textures rather than the single fill.
        for (int32_t k = 0; k < 40; ++k) {
            land->paintTexture(20 + 5 * k, 30 + 4 * k, 1 + k % 3, 3.0f, 0);
        }
    }
    // Releases the landscape before the scene manager whose pointer it was given at construction.
    ~World()
    {
        land.reset();
        scene.reset();
    }

    // Declaration order is construction order: the folder, file system and device exist before the
    // constructor body mounts, creates and loads, and they are destroyed only after the members
    // declared below them.
    testing_support::GameFolder folder;
    VFS::VFSManager files;
    testing_support::SceneDevice device;
    MeshContainer meshes;
    std::unique_ptr<CSceneManager> scene;
    std::unique_ptr<CLandscape> land;
};

World& world()
{
    return bench_support::sharedWorld<World>();
}

void BM_PatchRebuild(benchmark::State& state)
{
    CLandscape& land = *world().land;
    // Index 5 + 4 * 16 = 69 is the patch for the (4, 5) arguments passed to build, with 16 patches
    // to a row.
    LandscapePatch& patch = land.patches[5 + 4 * 16];
    for (auto _ : state) {
        patch.build(4, 5, *land.cellMap, land.vertexFormat, land.quadIndices, land.material,
            land.sceneManager, land.water.get(), land.underwaterAlphaCap, land.waterFloorHeight);
    }
    // With kIsRate and kInvert the counter is seconds / (iterations * 1e-6), which is microseconds
    // per rebuild; for example, 1000 rebuilds in 0.03 s give 0.03 / 0.001 = 30.
    state.counters["us/rebuild"] = benchmark::Counter(static_cast<double>(state.iterations()) * 1e-6,
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PatchRebuild)->Unit(benchmark::kMicrosecond);

void BM_PatchWeld(benchmark::State& state)
{
    CLandscape& land = *world().land;
    std::array<LandscapePackedVertex, kPatchVertices> cells;
    BoxRanges box;
    Vector3 centre;
    float radius = 0.0f;
    LandscapePatch scratch;
    // The vertices are filled once, outside the timed loop, so only the weld is measured.
    scratch.fillVertices(*land.cellMap, 4, 5, cells, box, centre, radius);
    std::array<LandscapePackedVertex, kPatchVertices> vertices;
    std::array<uint16_t, kPatchVertices> remap {};
    for (auto _ : state) {
        // Each pass copies the unwelded cells back so that every weld starts from the same input;
        // the copy is part of the measured time.
        vertices = cells;
        benchmark::DoNotOptimize(weldVertices(vertices.data(), remap.data()));
    }
}
BENCHMARK(BM_PatchWeld)->Unit(benchmark::kMicrosecond);

void BM_BrushStroke(benchmark::State& state)
{
    CLandscape& land = *world().land;
    // The offsets k % 7 and k % 5 keep the strokes inside a 7 x 5 area near (100, 120), and k % 3
    // cycles the texture; for example, k = 8 paints texture 3 at (101, 123).
    int32_t k = 0;
    for (auto _ : state) {
        land.paintTexture(100 + k % 7, 120 + k % 5, 1 + k % 3, 1.0f, 0);
        ++k;
    }
}
BENCHMARK(BM_BrushStroke)->Unit(benchmark::kMicrosecond);

void BM_BuildPatches(benchmark::State& state)
{
    CLandscape& land = *world().land;
    for (auto _ : state) {
        land.buildPatches();
    }
}
BENCHMARK(BM_BuildPatches)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return bench_support::runWithRatios(argc, argv, { { "BM_BrushStroke", "BM_BuildPatches" } });
}
