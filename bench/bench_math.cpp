// Vector, quaternion and matrix operations over arrays of values, against a
// plain copy of the same bytes measured in the same run. The value types own
// no memory (checked below at compile time), so none of these operations can
// allocate; the times show what a call costs.
#include "foundation/math/Matrix4.h"
#include "foundation/math/Quaternion.h"
#include "foundation/math/RandomTables.h"
#include "foundation/math/Vector3.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

// Each type must be trivially copyable and exactly 3, 4, 9 or 16 floats in size. Adding a member
// to any of them breaks the build here, and the memcpy of Quaternion arrays below relies on the
// first condition.
static_assert(std::is_trivially_copyable_v<Vector3> && sizeof(Vector3) == 12);
static_assert(std::is_trivially_copyable_v<Quaternion> && sizeof(Quaternion) == 16);
static_assert(std::is_trivially_copyable_v<Matrix3> && sizeof(Matrix3) == 36);
static_assert(std::is_trivially_copyable_v<Matrix4> && sizeof(Matrix4) == 64);

namespace {

// Every timed iteration handles one batch of 1024 values, and SetItemsProcessed reports the rate
// per value rather than per batch.
constexpr int kCount = 1024;
// This name must match a registered benchmark exactly, because the reporter looks the baseline up
// by name; renaming the benchmark silently removes the ratio table.
const char* const kBaseline = "BM_CopyQuaternions";

std::vector<Vector3> makeVectors()
{
    std::vector<Vector3> vectors;
    for (int i = 0; i < kCount; ++i) {
        vectors.emplace_back(frandRange(-10, 10), frandRange(-10, 10), frandRange(-10, 10));
    }
    return vectors;
}

std::vector<Quaternion> makeQuaternions()
{
    std::vector<Quaternion> quaternions;
    // The random vectors are normalised to serve as axes, and each is paired with an angle drawn
    // by frandRange(-3, 3).
    for (const Vector3& axis : makeVectors()) {
        Quaternion q;
        Quaternion::fromAxisAngle(axis.normalisedCopy(), frandRange(-3, 3), q);
        quaternions.push_back(q);
    }
    return quaternions;
}

void BM_CopyQuaternions(benchmark::State& state)
{
    const std::vector<Quaternion> source = makeQuaternions();
    std::vector<Quaternion> target(kCount);
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), kCount * sizeof(Quaternion));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_CopyQuaternions);

void BM_Vector3Normalize(benchmark::State& state)
{
    const std::vector<Vector3> source = makeVectors();
    std::vector<Vector3> target(kCount);
    for (auto _ : state) {
        for (int i = 0; i < kCount; ++i) {
            // normalize works on target, so the source is copied back first; otherwise, after the
            // first pass every vector would already be unit length.
            target[i] = source[i];
            benchmark::DoNotOptimize(target[i].normalize());
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_Vector3Normalize);

void BM_Vector3Cross(benchmark::State& state)
{
    const std::vector<Vector3> source = makeVectors();
    std::vector<Vector3> target(kCount);
    for (auto _ : state) {
        for (int i = 0; i < kCount; ++i) {
            // Each value is paired with the next one, and the modulo wraps the last back to the
            // first, so i = 1023 pairs with 0; the other pairwise benchmarks below use the same
            // pairing.
            target[i] = Vector3::cross(source[i], source[(i + 1) % kCount]);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_Vector3Cross);

void BM_QuaternionMultiply(benchmark::State& state)
{
    const std::vector<Quaternion> source = makeQuaternions();
    std::vector<Quaternion> target(kCount);
    for (auto _ : state) {
        for (int i = 0; i < kCount; ++i) {
            target[i] = source[i] * source[(i + 1) % kCount];
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_QuaternionMultiply);

void BM_QuaternionRotate(benchmark::State& state)
{
    const std::vector<Quaternion> rotations = makeQuaternions();
    const std::vector<Vector3> source = makeVectors();
    std::vector<Vector3> target(kCount);
    for (auto _ : state) {
        for (int i = 0; i < kCount; ++i) {
            target[i] = Quaternion::rotate(rotations[i], source[i]);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_QuaternionRotate);

void BM_QuaternionSlerp(benchmark::State& state)
{
    const std::vector<Quaternion> source = makeQuaternions();
    std::vector<Quaternion> target(kCount);
    for (auto _ : state) {
        for (int i = 0; i < kCount; ++i) {
            target[i] = Quaternion::slerp(source[i], source[(i + 1) % kCount], 0.3f);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_QuaternionSlerp);

void BM_QuaternionToMatrix3(benchmark::State& state)
{
    const std::vector<Quaternion> source = makeQuaternions();
    std::vector<Matrix3> target(kCount);
    for (auto _ : state) {
        for (int i = 0; i < kCount; ++i) {
            target[i] = source[i].toMatrix3();
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_QuaternionToMatrix3);

void BM_Matrix4Multiply(benchmark::State& state)
{
    std::vector<Matrix4> source;
    // The matrices are built from rotation quaternions, so their products stay rotations and their
    // values stay bounded across the batch.
    for (const Quaternion& q : makeQuaternions()) {
        source.push_back(q.toMatrix4());
    }
    std::vector<Matrix4> target(kCount);
    for (auto _ : state) {
        for (int i = 0; i < kCount; ++i) {
            target[i] = Matrix4::multiply(source[i], source[(i + 1) % kCount]);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_Matrix4Multiply);

void BM_Frand(benchmark::State& state)
{
    for (auto _ : state) {
        // The sum is reset each batch and then passed to DoNotOptimize, so the frand calls cannot
        // be removed as unused.
        float sum = 0;
        for (int i = 0; i < kCount; ++i) {
            sum += frand();
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_Frand);

// The console table, then each benchmark's time as a multiple of the copy
// baseline measured in the same run (the machines are shared and noisy).
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // The console table is printed first, then each plain iteration run's adjusted real time is
    // recorded by name. Aggregates and failed runs are skipped, and when a name repeats, the later
    // run overwrites the earlier one.
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
                // The adjusted time is in each benchmark's own unit. All of these benchmarks keep
                // the default unit, so the ratios compare like with like; giving one of them a
                // different Unit would skew its ratio.
                m_times[run.benchmark_name()] = run.GetAdjustedRealTime();
            }
        }
    }
    // The table prints only after all runs. If the baseline was filtered out or took no time,
    // nothing is printed; otherwise, for example, a baseline of 0.5 us and a slerp batch of 4 us
    // print 8.00x, and the baseline prints 1.00x.
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        const auto baseline = m_times.find(kBaseline);
        if (baseline == m_times.end() || baseline->second <= 0) {
            return;
        }
        std::printf("\nTime per batch of %d relative to %s:\n", kCount, kBaseline);
        for (const auto& [name, time] : m_times) {
            std::printf("  %-28s %8.2fx\n", name.c_str(), time / baseline->second);
        }
    }

private:
    // The std::map prints its rows in alphabetical order of name, not in the order the benchmarks
    // ran.
    std::map<std::string, double> m_times;
};

} // namespace

// Does what BENCHMARK_MAIN does, but with the ratio reporter; an unrecognised argument ends the
// program with 1 before any benchmark runs.
int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
