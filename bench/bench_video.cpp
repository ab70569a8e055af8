// Theora decoding speed: a 640x480 clip at 25 frames a second, every frame
// decoded and converted to BGRX as the video player does, in frames per
// second and as a multiple of the clip's own rate (goal: at least 4 times
// real time in Release). Decoding without the conversion is the baseline
// that shows what the conversion costs.
#include "app/video/TheoraDecoder.h"
#include "support/MediaTestSupport.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace {

constexpr int kFps = 25;

// The clip, made once by ffmpeg: a moving test picture, no sound.
const std::string& clipBytes()
{
    static const std::string bytes = [] {
        std::string dir = (std::filesystem::temp_directory_path() / "kelmo-bench-XXXXXX").string();
        if (mkdtemp(dir.data()) == nullptr) {
            return std::string();
        }
        const std::string path = dir + "/clip.ogg";
        const std::string command = "ffmpeg -hide_banner -loglevel error -nostdin -y -f lavfi -i "
                                    "testsrc2=s=640x480:r=25:d=4 -fps_mode cfr -c:v libtheora -q:v 7 '"
            + path + "'";
        std::string read;
        if (std::system(command.c_str()) == 0) {
            std::ifstream in(path, std::ios::binary);
            read.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        std::filesystem::remove_all(dir);
        return read;
    }();
    return bytes;
}

constexpr int kFrames = 4 * kFps;

// Shows the clip frame by frame: the input is read until the frame that is
// due has come (a keyframe can take more than nine reads of 4096 bytes), and
// that frame converted. The frames shown.
int playAndConvert()
{
    testing_support::MemoryDataStream stream(clipBytes());
    Theora::Decoder decoder(&stream, false, Theora::Decoder::FORMAT_BGRX, false);
    double now = 0.0;
    decoder.setClock([&now] { return now; });
    int frames = 0;
    for (int k = 0; k < kFrames; ++k) {
        now = (k + 0.5) / kFps;
        for (int step = 0; step < 64 && decoder.wait(); ++step) { }
        if (decoder.hasNewFrame()) {
            ++frames;
            decoder.decodeFrame(nullptr);
        }
    }
    return frames;
}

// Decodes every frame as fast as the input comes, converting none.
void decodeOnly()
{
    testing_support::MemoryDataStream stream(clipBytes());
    Theora::Decoder decoder(&stream, false, Theora::Decoder::FORMAT_BGRX, false);
    decoder.setClock([] { return 1e9; });
    while (!stream.eof()) {
        decoder.decode();
    }
    decoder.decode();
}

void report(benchmark::State& state)
{
    const double frames = static_cast<double>(state.iterations()) * kFrames;
    state.counters["fps"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
    state.counters["x_realtime"] = benchmark::Counter(frames / kFps, benchmark::Counter::kIsRate);
}

void BM_DecodeAndConvert640x480(benchmark::State& state)
{
    if (clipBytes().empty()) {
        state.SkipWithError("ffmpeg could not make the clip");
        return;
    }
    for (auto _ : state) {
        if (int shown = playAndConvert(); shown != kFrames) {
            state.SkipWithError(("only " + std::to_string(shown) + " frames were shown").c_str());
            return;
        }
    }
    report(state);
}
BENCHMARK(BM_DecodeAndConvert640x480)->Unit(benchmark::kMillisecond);

void BM_DecodeOnly640x480(benchmark::State& state)
{
    if (clipBytes().empty()) {
        state.SkipWithError("ffmpeg could not make the clip");
        return;
    }
    for (auto _ : state) {
        decodeOnly();
    }
    report(state);
}
BENCHMARK(BM_DecodeOnly640x480)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
