// Base64 encode and decode throughput of a 1 MiB buffer, next to a memcpy of
// the same buffer (compare the bytes-per-second columns).
#include "foundation/data/Base64.h"

#include <benchmark/benchmark.h>
#include <cstring>
#include <random>
#include <vector>

namespace {

// 1 << 20 = 1,048,576 bytes.
constexpr uint32_t kBytes = 1u << 20;

const std::vector<uint8_t>& sampleBytes()
{
    // Built once on first call; the fixed seed gives the same bytes every run, each the low byte
    // of a 32-bit draw.
    static const std::vector<uint8_t> bytes = [] {
        std::vector<uint8_t> out(kBytes);
        std::mt19937 random(7);
        for (uint8_t& b : out) {
            b = static_cast<uint8_t>(random());
        }
        return out;
    }();
    return bytes;
}

void BM_Base64Encode(benchmark::State& state)
{
    const std::vector<uint8_t>& bytes = sampleBytes();
    // Sized by base64EncodedSize, and that size is passed as the output capacity.
    std::vector<char> text(base64EncodedSize(kBytes));
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            base64Encode(static_cast<uint32_t>(text.size()), text.data(), bytes.data(), kBytes));
        // Makes the written text count as used so the encode is not elided.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kBytes));
}
BENCHMARK(BM_Base64Encode);

void BM_Base64Decode(benchmark::State& state)
{
    const std::vector<uint8_t>& bytes = sampleBytes();
    std::vector<char> text(base64EncodedSize(kBytes));
    // Encoded once, before the loop; every iteration decodes this same text.
    base64Encode(static_cast<uint32_t>(text.size()), text.data(), bytes.data(), kBytes);
    std::vector<uint8_t> out(kBytes);
    for (auto _ : state) {
        uint32_t length = 0;
        benchmark::DoNotOptimize(base64Decode(text.data(), out.data(), kBytes, &length));
        benchmark::ClobberMemory();
    }
    // Counts the raw 1 MiB, not the longer text, so the column compares with the memcpy's.
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kBytes));
}
BENCHMARK(BM_Base64Decode);

void BM_MemcpyBaseline(benchmark::State& state)
{
    const std::vector<uint8_t>& bytes = sampleBytes();
    std::vector<uint8_t> copy(kBytes);
    for (auto _ : state) {
        std::memcpy(copy.data(), bytes.data(), kBytes);
        // Without this the copy's result is unused and could be removed.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kBytes));
}
BENCHMARK(BM_MemcpyBaseline);

} // namespace

BENCHMARK_MAIN();
