// A main for benchmark programs that measure against a baseline: runs the
// benchmarks as BENCHMARK_MAIN does, then prints for each named pair whose
// two halves both ran the ratio of their CPU times per iteration, measured
// in this one run (the machines are shared, so only such ratios compare),
// and ends the program's shared worlds before its exit.
// With repetitions the medians are compared; on a busy machine add
// --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace bench_support {

// The worlds the benchmarks of a program share, ended in reverse order.
inline std::vector<void (*)()>& sharedWorldEnds()
{
    static std::vector<void (*)()> ends;
    return ends;
}

// The program's one T, made on first use and ended by runWithRatios once the
// benchmarks are done: a static one would go at exit, after the thread-local
// buffers and other statics its destructors reach.
template <class T> T& sharedWorld()
{
    static T* made = nullptr;
    if (made == nullptr) {
        made = new T();
        sharedWorldEnds().push_back([] {
            delete made;
            made = nullptr;
        });
    }
    return *made;
}

inline void endSharedWorlds()
{
    std::vector<void (*)()>& ends = sharedWorldEnds();
    while (!ends.empty()) {
        void (*end)() = ends.back();
        ends.pop_back();
        end();
    }
}

// A benchmark and the baseline it is measured against, by function name.
struct Pair {
    const char* subject;
    const char* baseline;
};

// Shows the runs as the default reporter does and keeps each benchmark's
// CPU seconds per iteration, one figure per repetition.
class RatioReporter : public benchmark::BenchmarkReporter {
public:
    RatioReporter()
        : m_display(benchmark::CreateDefaultDisplayReporter())
    {
    }

    bool ReportContext(const Context& context) override { return m_display->ReportContext(context); }
    void ReportRuns(const std::vector<Run>& runs) override
    {
        m_display->ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred || run.iterations <= 0) {
                continue;
            }
            const double seconds = run.cpu_accumulated_time / static_cast<double>(run.iterations);
            if (run.run_type == Run::RT_Iteration) {
                m_seconds[run.run_name.function_name].push_back(seconds);
            } else if (run.aggregate_name == "median") {
                // Shown alone when only aggregates are displayed.
                m_medians[run.run_name.function_name] = seconds;
            }
        }
    }
    void Finalize() override { m_display->Finalize(); }

    // The median over the repetitions; false when the benchmark did not run.
    bool secondsPerIteration(const std::string& name, double& seconds) const
    {
        if (auto median = m_medians.find(name); median != m_medians.end()) {
            seconds = median->second;
            return true;
        }
        auto found = m_seconds.find(name);
        if (found == m_seconds.end() || found->second.empty()) {
            return false;
        }
        std::vector<double> figures = found->second;
        std::sort(figures.begin(), figures.end());
        const size_t middle = figures.size() / 2;
        seconds = figures.size() % 2 == 1 ? figures[middle] : (figures[middle - 1] + figures[middle]) / 2.0;
        return true;
    }

private:
    std::unique_ptr<benchmark::BenchmarkReporter> m_display;
    std::map<std::string, std::vector<double>> m_seconds;
    std::map<std::string, double> m_medians;
};

inline int runWithRatios(int argc, char** argv, const std::vector<Pair>& pairs)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const Pair& pair : pairs) {
        double subject = 0.0;
        double baseline = 0.0;
        if (!reporter.secondsPerIteration(pair.subject, subject)
            || !reporter.secondsPerIteration(pair.baseline, baseline) || subject <= 0.0 || baseline <= 0.0) {
            continue;
        }
        std::printf("ratio %s / %s: %.2fx the time (%.2fx faster)\n", pair.subject, pair.baseline,
            subject / baseline, baseline / subject);
    }
    std::fflush(stdout);
    endSharedWorlds();
    benchmark::Shutdown();
    return 0;
}

} // namespace bench_support
