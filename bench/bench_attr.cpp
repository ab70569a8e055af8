// Attribute trees: loading a 10 MB XML file into a tree against TinyXML's
// bare parse of the same text (the goal is at most 1.3 times), saving it back
// in the three modes, and QIP path look-ups per second.
#include "foundation/attr/AttributeTree.h"
#include "foundation/attr/AttributeXml.h"
#include "foundation/qip/QIPParser.h"

#include "PairRatios.h"
#include <algorithm>

#include <benchmark/benchmark.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <tinyxml.h>
#include <vector>

namespace {

// The statistic given to ComputeStatistics: the fastest repetition, the one least disturbed by
// other load, or 0 with no figures.
double minimum(const std::vector<double>& values)
{
    return values.empty() ? 0.0 : *std::min_element(values.begin(), values.end());
}

// A save-game-like tree: units with a dozen members of every scalar kind.
Attr::AttributeHandle makeTree(size_t targetBytes)
{
    // The loop counts each unit as 760 bytes; for 10 << 20 = 10,485,760 it stops after 13,798
    // units, the first count whose estimate reaches the target.
    Attr::AttributeHandle root = Attr::createAttribute("TorvaneSave", Attr::TYPE_OBJECT);
    Attr::AttributeHandle units = Attr::createChild(root, Attr::TYPE_OBJECT, "Units");
    size_t approximate = 0;
    for (int i = 0; approximate < targetBytes; ++i) {
        Attr::AttributeHandle unit = Attr::createChild(units, Attr::TYPE_OBJECT, "Unit" + std::to_string(i));
        // Creates a typed child and sets it from text; the result of setValueString is discarded.
        auto set = [&](int type, const char* name, const std::string& text) {
            static_cast<void>(Attr::createChild(unit, type, name)->setValueString(text));
        };
        set(Attr::TYPE_INTEGER, "Id", std::to_string(i));
        set(Attr::TYPE_INTEGER, "Men", std::to_string(i % 250));
        set(Attr::TYPE_FLOAT, "Morale", std::to_string(i * 0.37));
        set(Attr::TYPE_FLOAT, "Experience", std::to_string(i * 1.1e-3));
        set(Attr::TYPE_BOOLEAN, "Entrenched", i % 3 == 0 ? "true" : "false");
        set(Attr::TYPE_STRING, "Name", "Regiment " + std::to_string(i) + " of the line");
        set(Attr::TYPE_STRING, "Position", "12.5 ,-3.25 ," + std::to_string(i));
        set(Attr::TYPE_WIDESTRING, "Title", "FAQ+BDsEMwQ=");
        Attr::AttributeHandle orders = Attr::createChild(unit, Attr::TYPE_OBJECT, "Orders");
        static_cast<void>(Attr::createChild(orders, Attr::TYPE_STRING, "CmdType")->setValueString("AICMove"));
        static_cast<void>(Attr::createChild(orders, Attr::TYPE_INTEGER, "Target")->setValueString("17"));
        // A fixed estimate per unit, not a measured size, so the file only approximates the
        // target.
        approximate += 760;
    }
    return root;
}

struct Fixture {
    std::filesystem::path folder;
    std::string plainPath;
    std::string text;

    Fixture()
    {
        // A random suffix keeps separate runs from sharing a folder.
        folder = std::filesystem::temp_directory_path()
            / ("kelmo-bench-attr-" + std::to_string(std::random_device {}()));
        std::filesystem::create_directories(folder);
        plainPath = (folder / "save.xml").string();
        // Written uncompressed and in plain text; this file is what both the TinyXML parse and the
        // attribute load read.
        Attr::saveToXmlFile(plainPath, makeTree(10u << 20), false, true);
        // The file's bytes are read back whole: TinyXML parses this text, and its size is the byte
        // count for every throughput figure.
        std::ifstream in(plainPath, std::ios::binary);
        std::stringstream buffer;
        buffer << in.rdbuf();
        text = buffer.str();
    }
    ~Fixture()
    {
        // The error_code overload so the clean-up at shutdown never throws.
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

Fixture& fixture()
{
    // A shared world, built on first use and ended by runWithRatios after the benchmarks, not at
    // exit.
    return bench_support::sharedWorld<Fixture>();
}

// Only the parse and the load are timed: the document and the tree are
// destroyed outside the clock in both.
void BM_TinyXmlParse(benchmark::State& state)
{
    const std::string& text = fixture().text;
    for (auto _ : state) {
        auto document = std::make_unique<TiXmlDocument>();
        document->Parse(text.c_str());
        // Using the root element keeps the parse from being discarded.
        benchmark::DoNotOptimize(document->FirstChildElement());
        state.PauseTiming();
        document.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_TinyXmlParse)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", minimum);

void BM_LoadAttributeFile(benchmark::State& state)
{
    const Fixture& f = fixture();
    for (auto _ : state) {
        // The timed part includes reading the file from disk, unlike the TinyXML parse of text
        // already in memory.
        Attr::AttributeHandle tree = Attr::loadFromXmlFile(f.plainPath);
        if (!tree) {
            state.SkipWithError("the file did not load");
            // After SkipWithError the loop must be left; the iteration count stays as far as it
            // got.
            break;
        }
        state.PauseTiming();
        tree.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.text.size()));
}
BENCHMARK(BM_LoadAttributeFile)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", minimum);

void BM_SaveAttributeFile(benchmark::State& state)
{
    const Fixture& f = fixture();
    Attr::AttributeHandle tree = Attr::loadFromXmlFile(f.plainPath);
    // Argument 0 saves compressed, 1 saves plain text, 2 saves with neither flag, labelled
    // "compact".
    const bool compressed = state.range(0) == 0;
    const bool plainText = state.range(0) == 1;
    // The same file is overwritten on every iteration.
    std::string path = (f.folder / "out.xml").string();
    for (auto _ : state) {
        if (!Attr::saveToXmlFile(path, tree, compressed, plainText)) {
            state.SkipWithError("the file was not written");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.text.size()));
    state.SetLabel(compressed ? "compressed" : plainText ? "plain text" : "compact");
}
BENCHMARK(BM_SaveAttributeFile)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// A unit table of 2000 entries with a dozen fields each, searched by dotted path.
struct QipTable {
    QIP::AttributePool pool;
    QIP::CompoundAttribute* root = nullptr;
    std::vector<std::string> paths;

    QipTable()
    {
        std::string xml = "<root><object name=\"Root\"><object name=\"Units\">";
        // 2,000 units of eight integer fields, each field holding its unit's index.
        for (int i = 0; i < 2000; ++i) {
            xml += "<object name=\"Unit" + std::to_string(i) + "\">";
            for (const char* field :
                { "Armor", "Cost", "Crew", "Graphics", "Hp", "Mass", "Range", "Speed" }) {
                xml += "<integer name=\"" + std::string(field) + "\" value=\"" + std::to_string(i) + "\"/>";
            }
            xml += "</object>";
        }
        xml += "</object></object></root>";
        root = QIP::parseAttributeTree(xml.data(), static_cast<uint32_t>(xml.size()), pool, "bench");
        // Every seventh unit, 0, 7, …, 1995: 286 paths.
        for (int i = 0; i < 2000; i += 7) {
            paths.push_back("Units.Unit" + std::to_string(i) + ".Speed");
        }
    }
};

void BM_QipPathLookup(benchmark::State& state)
{
    QipTable& table = bench_support::sharedWorld<QipTable>();
    size_t next = 0;
    for (auto _ : state) {
        const QIP::IAttribute* found = table.root->findPath(table.paths[next].c_str());
        benchmark::DoNotOptimize(found);
        // Round robin over the paths, back to the first after the last.
        next = next + 1 == table.paths.size() ? 0 : next + 1;
    }
    // One item per look-up, so items per second is look-ups per second.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_QipPathLookup);

} // namespace

int main(int argc, char** argv)
{
    // No pairs to compare; runWithRatios still ends the shared worlds before exit.
    return bench_support::runWithRatios(argc, argv, {});
}
