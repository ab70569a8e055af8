// Virtual file system speed, each as a ratio against a baseline measured in
// the same run:
//  - reading every entry of a raw (version 1) archive through the file
//    system against memcpy of the same bytes (goal: at least half its speed);
//  - looking names up in an archive of 50,000 entries against a plain
//    std::map search of the same lower-case keys;
//  - mounting that archive against reading its directory bytes.
#include "foundation/vfs/ArchiveSMA.h"
#include "foundation/vfs/VFSManager.h"

#include "PairRatios.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// A packing source whose bytes live in memory.
class MemoryFile : public VFS::File {
public:
    // Keeps its own copy of the bytes, so getData can return a pointer into it for as long as the
    // object lives, and releaseData has nothing to free.
    MemoryFile(const std::string& path, const std::string& bytes)
        : File(path)
        , m_bytes(bytes)
    {
    }
    uint32_t getSize() override { return static_cast<uint32_t>(m_bytes.size()); }
    const uint8_t* getData(uint32_t offset, uint32_t length) override
    {
        // A range that resolveRange rejects yields nullptr instead of a pointer.
        if (!resolveRange(getSize(), offset, length)) {
            return nullptr;
        }
        return reinterpret_cast<const uint8_t*>(m_bytes.data()) + offset;
    }
    void releaseData() override { }

private:
    std::string m_bytes;
};

class ScratchFolder {
public:
    // mkdtemp replaces the XXXXXX with a unique name and creates the folder; without it no archive
    // can be written, so the program aborts.
    ScratchFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "kelmo-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        m_path = pattern;
    }
    ~ScratchFolder()
    {
        std::error_code ec;
        // The error_code overload keeps removal failures from throwing out of the destructor.
        std::filesystem::remove_all(m_path, ec);
    }
    std::string file(const std::string& name) const { return (m_path / name).string(); }

private:
    std::filesystem::path m_path;
};

ScratchFolder& scratch()
{
    // All archives of the run are written into this one folder.
    return bench_support::sharedWorld<ScratchFolder>();
}

std::string entryName(size_t i)
{
    // Gives the mixed-case path of entry i, e.g. 3 gives Data\Models\Unit3.mdl.
    return "Data\\Models\\Unit" + std::to_string(i) + ".mdl";
}

// A version 1 archive of `count` entries of `size` bytes each.
std::string makeArchive(const std::string& name, size_t count, size_t size)
{
    const std::string path = scratch().file(name);
    // An archive already written under this name is reused. Repeated runs of one argument pair,
    // and the two benchmarks that share "lookup.sma", therefore pack it only once.
    if (std::filesystem::exists(path)) {
        return path;
    }
    // Fixed seed, so the entry bytes are the same on every run.
    std::mt19937 random(42);
    VFS::PackFileMap files;
    for (size_t i = 0; i < count; ++i) {
        std::string bytes(size, '\0');
        for (char& c : bytes) {
            c = static_cast<char>(random());
        }
        files[entryName(i)] = SharedPtr<VFS::File>(new MemoryFile(entryName(i), bytes));
    }
    // A packing failure aborts, since no benchmark can run without the archive.
    if (!VFS::ArchiveSMA1::getInterface().pack(path, files, nullptr)) {
        std::abort();
    }
    return path;
}

// Reads every entry of the archive through the file system and, in the same
// iteration, copies the same bytes from memory; reports both throughputs.
void readArchive(benchmark::State& state)
{
    // The arguments are entry count and entry size: 256 × 256 KiB and 4,096 × 16 KiB both total 64
    // MiB, and 16,384 × 2 KiB totals 32 MiB.
    const size_t count = static_cast<size_t>(state.range(0));
    const size_t size = static_cast<size_t>(state.range(1));
    const std::string path
        = makeArchive("read-" + std::to_string(count) + "x" + std::to_string(size) + ".sma", count, size);
    VFS::VFSManager vfs;
    if (!vfs.mount(path, "sma1")) {
        state.SkipWithError("mount failed");
        return;
    }
    // Files are looked up once before the loop, so only data access and copying are timed.
    std::vector<SharedPtr<VFS::File>> files;
    for (size_t i = 0; i < count; ++i) {
        files.push_back(vfs.getFile(entryName(i), VFS::VFSManager::byPath));
    }
    // The memcpy side reads count × size bytes from one block. target holds one entry and is
    // overwritten by every copy on both sides.
    std::vector<char> source(count * size, 1);
    std::vector<char> target(size);

    double vfsSeconds = 0;
    double memcpySeconds = 0;
    // Both halves run in every iteration and are timed by hand, so the two sums compare runs under
    // the same conditions; the framework's own time covers both.
    for (auto _ : state) {
        const auto start = Clock::now();
        for (const SharedPtr<VFS::File>& file : files) {
            const uint8_t* data = file->getData(0, 0);
            std::memcpy(target.data(), data, size);
            benchmark::DoNotOptimize(target.data());
            file->releaseData();
        }
        const auto middle = Clock::now();
        for (size_t i = 0; i < count; ++i) {
            std::memcpy(target.data(), source.data() + i * size, size);
            benchmark::DoNotOptimize(target.data());
        }
        const auto end = Clock::now();
        vfsSeconds += std::chrono::duration<double>(middle - start).count();
        memcpySeconds += std::chrono::duration<double>(end - middle).count();
    }
    // Bytes moved per side: count × size per iteration, e.g. 64 MiB × 10 iterations gives 640 MiB.
    const double bytes = static_cast<double>(count * size) * static_cast<double>(state.iterations());
    state.counters["vfs_GBps"] = bytes / vfsSeconds / 1e9;
    state.counters["memcpy_GBps"] = bytes / memcpySeconds / 1e9;
    // Memcpy time over file-system time gives the file system's speed as a share of memcpy's. For
    // example, 0.02 s against 0.05 s gives 0.4; the goal of half speed is 0.5.
    state.counters["ratio"] = memcpySeconds / vfsSeconds;
}
BENCHMARK(readArchive)
    ->Args({ 256, 256 * 1024 })
    ->Args({ 4096, 16 * 1024 })
    ->Args({ 16384, 2 * 1024 })
    ->Unit(benchmark::kMillisecond);

// Entry count of the lookup archive, shared by lookUpByName and mountArchive.
constexpr size_t bigCount = 50000;

// Names looked up by their path through the file system, against a plain
// std::map search of the same (already lower-case) keys.
void lookUpByName(benchmark::State& state)
{
    // 16-byte entries keep the 50,000-entry archive small, since this benchmark only looks names
    // up.
    const std::string path = makeArchive("lookup.sma", bigCount, 16);
    VFS::VFSManager vfs;
    if (!vfs.mount(path, "sma1")) {
        state.SkipWithError("mount failed");
        return;
    }
    std::vector<std::string> names;
    std::map<std::string, int> baseline;
    for (size_t i = 0; i < bigCount; ++i) {
        names.push_back(entryName(i));
        baseline["data\\models\\unit" + std::to_string(i) + ".mdl"] = static_cast<int>(i);
    }
    std::vector<std::string> lowered;
    for (const std::string& name : names) {
        lowered.push_back(name);
        for (char& c : lowered.back()) {
            // Adding 32 to 'A'..'Z' gives the ASCII lower-case letters; other characters stay as
            // they are.
            c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
        }
    }
    // The same seed and the same length give the same permutation, so lowered[i] stays the
    // lower-case form of names[i] and both loops visit entries in the same order.
    std::shuffle(names.begin(), names.end(), std::mt19937(3));
    std::shuffle(lowered.begin(), lowered.end(), std::mt19937(3));

    double vfsSeconds = 0;
    double mapSeconds = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        for (const std::string& name : names) {
            // The names keep their mixed case, so whatever case handling getFile does falls inside
            // the timed part.
            benchmark::DoNotOptimize(vfs.getFile(name).get());
        }
        const auto middle = Clock::now();
        for (const std::string& key : lowered) {
            benchmark::DoNotOptimize(baseline.find(key));
        }
        const auto end = Clock::now();
        vfsSeconds += std::chrono::duration<double>(middle - start).count();
        mapSeconds += std::chrono::duration<double>(end - middle).count();
    }
    const double lookups = static_cast<double>(names.size()) * static_cast<double>(state.iterations());
    state.counters["vfs_ns_per_lookup"] = vfsSeconds / lookups * 1e9;
    state.counters["map_ns_per_lookup"] = mapSeconds / lookups * 1e9;
    state.counters["ratio"] = mapSeconds / vfsSeconds;
}
BENCHMARK(lookUpByName)->Unit(benchmark::kMillisecond);

// Mounting the 50,000-entry archive (opening, checking the directory and
// registering every file) against reading the directory's bytes from disk.
void mountArchive(benchmark::State& state)
{
    const std::string path = makeArchive("lookup.sma", bigCount, 16);
    // Bytes read for the baseline: 9, plus 10 and the name's length per entry; entry 0, whose name
    // has 21 characters, adds 31.
    size_t directoryBytes = 9;
    for (size_t i = 0; i < bigCount; ++i) {
        directoryBytes += 10 + entryName(i).size();
    }
    std::vector<char> buffer(directoryBytes);

    double mountSeconds = 0;
    double readSeconds = 0;
    for (auto _ : state) {
        // Constructed before start and reset after middle, so neither building nor tearing down
        // the manager is timed.
        auto vfs = std::make_unique<VFS::VFSManager>();
        const auto start = Clock::now();
        benchmark::DoNotOptimize(vfs->mount(path, "sma1"));
        const auto middle = Clock::now();
        vfs.reset();
        const auto readStart = Clock::now();
        {
            std::ifstream in(path, std::ios::binary);
            // Reads only the first directoryBytes bytes of the archive.
            in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
            benchmark::DoNotOptimize(buffer.data());
        }
        const auto end = Clock::now();
        mountSeconds += std::chrono::duration<double>(middle - start).count();
        readSeconds += std::chrono::duration<double>(end - readStart).count();
    }
    state.counters["mount_ms"] = mountSeconds / static_cast<double>(state.iterations()) * 1e3;
    state.counters["read_ms"] = readSeconds / static_cast<double>(state.iterations()) * 1e3;
    // Read time over mount time, e.g. 2 ms of reading against 8 ms of mounting gives 0.25.
    state.counters["ratio"] = readSeconds / mountSeconds;
}
BENCHMARK(mountArchive)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // No pairs are passed, since each benchmark already reports its own ratio counter.
    return bench_support::runWithRatios(argc, argv, {});
}
