// The command framework's speed: one simulation step over 10,000 queues of
// short serial plans, and saving and loading a queue of 10,000 commands.
// Each reports its time per command ("per_command"); the memcpy baseline of
// the same run gives the scale on a shared, noisy machine.
#include "commands/blocks/CommandBlock.h"
#include "commands/blocks/LastCmdExitCode.h"
#include "commands/queue/AbstractCmdQueue.h"
#include "foundation/attr/AttributeTree.h"
#include "foundation/attr/AttributeXml.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kQueues = 10000;
constexpr int kCommands = 10000;

// A step of a plan that lasts a few updates.
class Walk : public AbstractCommand {
public:
    explicit Walk(int32_t steps)
        : remaining(steps)
    {
    }
    int32_t update() override { return remaining-- > 0 ? CMD_UPDATE_RUNNING : CMD_UPDATE_FINISHED; }
    int32_t remaining;
};

// serial(walk 2, walk 1, walk 0): three commands over four updates.
void fillPlan(AbstractCmdQueue& queue)
{
    auto* plan = new CommandBlockSerial();
    plan->add(new Walk(2)).add(new Walk(1)).add(new Walk(0));
    queue.insertCommand(plan);
}

// 2,500 serial blocks of three tests each: 10,000 commands in all.
void fillLargeQueue(AbstractCmdQueue& queue)
{
    for (int i = 0; i < kCommands / 4; ++i) {
        auto* block = new CommandBlockSerial();
        block->add(new LastCmdExitCode()).add(new LastCmdExitCode(2, true)).add(new LastCmdExitCode());
        queue.insertCommand(block);
    }
}

void perCommand(benchmark::State& state, int64_t commands)
{
    state.counters["per_command"] = benchmark::Counter(static_cast<double>(commands),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_MemcpyBaseline(benchmark::State& state)
{
    std::vector<char> from(1 << 20, 'x');
    std::vector<char> to(1 << 20);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(from.size()));
}
BENCHMARK(BM_MemcpyBaseline);

// One step of 10,000 queues whose plans keep running (their front command
// is always mid-way): the steady cost of a simulation step.
void BM_UpdateQueuesOneStep(benchmark::State& state)
{
    std::vector<std::unique_ptr<AbstractCmdQueue>> queues(kQueues);
    for (auto& queue : queues) {
        queue = std::make_unique<AbstractCmdQueue>();
        auto* plan = new CommandBlockSerial();
        plan->add(new Walk(1 << 30));
        queue->insertCommand(plan);
    }
    for (auto _ : state) {
        for (auto& queue : queues) {
            benchmark::DoNotOptimize(queue->update());
        }
    }
    perCommand(state, 2 * kQueues);
}
BENCHMARK(BM_UpdateQueuesOneStep)->Unit(benchmark::kMicrosecond);

// 10,000 queues from a fresh serial plan to empty: every command is started,
// updated, finished and deleted (four steps, four commands per queue).
void BM_UpdateQueuesWholePlans(benchmark::State& state)
{
    std::vector<std::unique_ptr<AbstractCmdQueue>> queues(kQueues);
    for (auto& queue : queues) {
        queue = std::make_unique<AbstractCmdQueue>();
    }
    for (auto _ : state) {
        state.PauseTiming();
        for (auto& queue : queues) {
            fillPlan(*queue);
        }
        state.ResumeTiming();
        bool running = true;
        while (running) {
            running = false;
            for (auto& queue : queues) {
                running = queue->update() || running;
            }
        }
    }
    perCommand(state, 4 * kQueues);
}
BENCHMARK(BM_UpdateQueuesWholePlans)->Unit(benchmark::kMillisecond);

void BM_SaveQueue(benchmark::State& state)
{
    AbstractCmdQueue queue;
    fillLargeQueue(queue);
    for (auto _ : state) {
        Attr::AttributeHandle root = Attr::createAttribute("root", Attr::TYPE_OBJECT);
        queue.save(root);
        benchmark::DoNotOptimize(root.get());
    }
    perCommand(state, kCommands);
}
BENCHMARK(BM_SaveQueue)->Unit(benchmark::kMillisecond);

void BM_LoadQueue(benchmark::State& state)
{
    Attr::AttributeHandle root = Attr::createAttribute("root", Attr::TYPE_OBJECT);
    {
        AbstractCmdQueue source;
        fillLargeQueue(source);
        source.save(root);
    }
    AbstractCmdQueue queue;
    for (auto _ : state) {
        queue.load(root);
        benchmark::DoNotOptimize(queue.getCommandCount());
    }
    perCommand(state, kCommands);
}
BENCHMARK(BM_LoadQueue)->Unit(benchmark::kMillisecond);

// The whole way through a file: save, write the XML, read it, load.
void BM_SaveLoadQueueThroughXml(benchmark::State& state)
{
    const std::string file = (std::filesystem::temp_directory_path() / "bench_commands_queue.xml").string();
    AbstractCmdQueue source;
    fillLargeQueue(source);
    AbstractCmdQueue loaded;
    for (auto _ : state) {
        Attr::AttributeHandle root = Attr::createAttribute("root", Attr::TYPE_OBJECT);
        source.save(root);
        if (!Attr::saveToXmlFile(file, root, false, false)) {
            state.SkipWithError("the XML file could not be written");
            break;
        }
        Attr::AttributeHandle read = Attr::loadFromXmlFile(file);
        loaded.load(read);
        benchmark::DoNotOptimize(loaded.getCommandCount());
    }
    std::remove(file.c_str());
    perCommand(state, kCommands);
}
BENCHMARK(BM_SaveLoadQueueThroughXml)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
