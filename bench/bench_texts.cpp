// The text tables:
//  - loading a "strings.st" of 20,000 entries (time per entry), against
//    reading the same file's lines alone (what the load cannot do with less);
//  - CStringTable::getText of keys in another letter case than the file's
//    (time per call, allocations per call as "allocs"), against copying a
//    text of the same length (the one allocation the result needs).
#include "gamegui/texts/CStringTable.h"
#include "gamegui/texts/WideTextFile.h"

#include "CountedAllocations.h"
#include "support/WideTextFiles.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Count of key and text pairs in the table file; perEntry divides each load's time by it, and
// upperKeys samples keys below it.
constexpr int kEntries = 20000;

// Gives the mixed-case key of entry i, e.g. 7 gives "IDS_BENCH_Entry_7"; the same function names
// the keys written to the file and the ones looked up.
std::string keyOf(int i)
{
    return "IDS_BENCH_Entry_" + std::to_string(i);
}

// The table file, written once for the program.
const std::string& tablePath()
{
    // Built on the first call only. The folder carries the process id, so simultaneous runs get
    // separate files. The file holds a "header" line, then a key line and a text line per entry: 1
    // + 2 × 20,000 = 40,001 lines in all.
    static const std::string path = [] {
        const std::filesystem::path folder
            = std::filesystem::temp_directory_path() / ("kelmo-bench-texts-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        std::vector<std::u16string> lines { u"header" };
        for (int i = 0; i < kEntries; ++i) {
            const std::string key = keyOf(i);
            // Widens the key char by char, which keeps every letter because the keys are plain
            // ASCII.
            lines.emplace_back(key.begin(), key.end());
            lines.push_back(
                u"The text of entry number " + std::u16string(key.begin(), key.end()) + u", in full.");
        }
        const std::string file = (folder / "strings.st").string();
        testing_support::writeWideFile(file, lines);
        return file;
    }();
    return path;
}

// The rate flag divides 20,000 × iterations by the elapsed time, giving entries per second, and
// the invert flag turns that into seconds per entry.
void perEntry(benchmark::State& state)
{
    // Seconds per entry.
    state.counters["per_entry"] = benchmark::Counter(
        kEntries, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_ReadTableLinesBaseline(benchmark::State& state)
{
    for (auto _ : state) {
        WideLineReader reader;
        reader.open(tablePath());
        while (!reader.atEnd()) {
            benchmark::DoNotOptimize(reader.readLine(1000));
        }
    }
    perEntry(state);
}
BENCHMARK(BM_ReadTableLinesBaseline)->Unit(benchmark::kMillisecond);

void BM_LoadStringTable(benchmark::State& state)
{
    // Made once outside the loop, so every iteration loads the file into the same table object.
    CStringTable table(nullptr);
    for (auto _ : state) {
        table.load(tablePath().c_str());
        benchmark::DoNotOptimize(table.getTexts().size());
    }
    perEntry(state);
}
BENCHMARK(BM_LoadStringTable)->Unit(benchmark::kMillisecond);

std::vector<std::string> upperKeys()
{
    std::vector<std::string> keys;
    // Takes every 97th entry (0, 97, …, 19,982), which makes 207 keys spread over the table, each
    // upper-cased, e.g. "IDS_BENCH_ENTRY_97".
    for (int i = 0; i < kEntries; i += 97) {
        std::string key = keyOf(i);
        for (char& c : key) {
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
        keys.push_back(key);
    }
    return keys;
}

void countAllocations(benchmark::State& state, uint64_t before)
{
    // Counts allocations from before the loop to after it, averaged over the iterations by
    // kAvgIterations.
    state.counters["allocs"] = benchmark::Counter(
        static_cast<double>(allocationCount() - before), benchmark::Counter::kAvgIterations);
}

void BM_CopyTextBaseline(benchmark::State& state)
{
    // The lookup happens before the count starts, so only the copy's allocations are counted; it
    // needs main to have loaded g_stringTable.
    const WString text = g_stringTable.getText(keyOf(0));
    const uint64_t before = allocationCount();
    for (auto _ : state) {
        WString copy = text;
        benchmark::DoNotOptimize(copy);
    }
    countAllocations(state, before);
}

void BM_GetText(benchmark::State& state)
{
    const std::vector<std::string> keys = upperKeys();
    size_t next = 0;
    const uint64_t before = allocationCount();
    for (auto _ : state) {
        WString text = g_stringTable.getText(keys[next]);
        benchmark::DoNotOptimize(text);
        // Walks the 207 keys in turn and wraps back to the first.
        next = next + 1 == keys.size() ? 0 : next + 1;
    }
    countAllocations(state, before);
}

} // namespace

int main(int argc, char** argv)
{
    // Loaded before the benchmarks run, since the two registered here read g_stringTable without
    // loading it.
    g_stringTable.load(tablePath().c_str());
    benchmark::RegisterBenchmark("BM_CopyTextBaseline", BM_CopyTextBaseline);
    benchmark::RegisterBenchmark("BM_GetText", BM_GetText);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Removes the whole per-process folder; tablePath returns the cached path, so no file is
    // written again.
    std::filesystem::remove_all(std::filesystem::path(tablePath()).parent_path());
    return 0;
}
