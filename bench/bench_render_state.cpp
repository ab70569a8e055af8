// Render-state cache and texture loading on the null back end.
//  - a frame of 200 objects that all use the default states: the cache sends
//    them once; the baseline sends them for every object;
//  - a 2048 x 2048 DXT5 DDS with mip levels made into a texture, against a
//    plain copy of the file's bytes (memcpy) measured in the same run.
#include "platform/d3d9/D3DX9.h"
#include "render/state/CStateMgr.h"

#include "support/RenderTestSupport.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using testing_support::NullRenderDevice;

constexpr int kObjects = 200;

void BM_DefaultStatesThroughCache(benchmark::State& state)
{
    NullRenderDevice null { 320, 200, D3DFMT_UNKNOWN };
    CStateMgr::resetCache(null.device);
    std::vector<DWORD> own(256, CStateMgr::kUnset);
    own[D3DRS_CULLMODE] = D3DCULL_NONE;
    for (auto _ : state) {
        CStateMgr::applyRenderStates(own); // one object with states of its own per frame
        for (int i = 0; i < kObjects; ++i) {
            CStateMgr::applyDefaults();
        }
    }
    CStateMgr::detach();
}
BENCHMARK(BM_DefaultStatesThroughCache);

void BM_DefaultStatesUnfiltered(benchmark::State& state)
{
    NullRenderDevice null { 320, 200, D3DFMT_UNKNOWN };
    const std::vector<DWORD>& defaults = CStateMgr::defaultRenderStates();
    for (auto _ : state) {
        for (int i = 0; i < kObjects; ++i) {
            for (size_t s = 0; s < defaults.size(); ++s) {
                if (defaults[s] != CStateMgr::kUnset) {
                    null.device->SetRenderState(static_cast<D3DRENDERSTATETYPE>(s), defaults[s]);
                }
            }
        }
    }
}
BENCHMARK(BM_DefaultStatesUnfiltered);

const std::string& bigDds()
{
    static std::string bytes = [] {
        std::string path = "/tmp/kelmo-bench-" + std::to_string(getpid()) + ".dds";
        std::string command
            = "convert -size 2048x2048 plasma:fractal -alpha set -define dds:compression=dxt5 '" + path
            + "' 2>/dev/null";
        std::string data;
        if (std::system(command.c_str()) == 0) {
            std::ifstream in(path, std::ios::binary);
            data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        std::remove(path.c_str());
        return data;
    }();
    return bytes;
}

void BM_LoadDxt5Texture2048(benchmark::State& state)
{
    const std::string& bytes = bigDds();
    if (bytes.empty()) {
        state.SkipWithError("ImageMagick could not make the DDS file");
        return;
    }
    NullRenderDevice null { 320, 200, D3DFMT_UNKNOWN };
    for (auto _ : state) {
        IDirect3DTexture9* texture = nullptr;
        D3DXCreateTextureFromFileInMemoryEx(null.device, bytes.data(), static_cast<UINT>(bytes.size()), 0, 0,
            D3DX_FROM_FILE, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr,
            nullptr, &texture);
        benchmark::DoNotOptimize(texture);
        if (texture != nullptr) {
            texture->Release();
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_LoadDxt5Texture2048);

void BM_CopyDxt5FileBytes(benchmark::State& state)
{
    const std::string& bytes = bigDds();
    std::vector<char> copy(bytes.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), bytes.data(), bytes.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_CopyDxt5FileBytes);

} // namespace

BENCHMARK_MAIN();
