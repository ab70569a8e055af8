// Media for sound and video tests: Ogg clips made by ffmpeg, tones made by
// sox, a stream over bytes in memory, OpenAL Soft's wave-file output, the
// reading of what it wrote and its measurement.
#pragma once

#include "app/video/TheoraDecoder.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace platform {
class AudioOutput;
}

namespace testing_support {

// What makeClip puts into a clip. The picture is red for the first half and
// colour bars for the second, with a 4x4 white marker in the top rows at
// x = 50 * its time in seconds (2 * frame index at 25 frames a second), so
// every frame differs and tells its index. The
// sound is a 440 Hz sine at half scale for the first 0.1 s and again from
// the middle on, silence between.
struct ClipSpec {
    int width = 160;
    int height = 128;
    int fps = 25;
    double seconds = 2.0;
    bool video = true;
    int audioChannels = 2; // 0: no sound
    int audioRate = 44100;
};

// Makes the clip with ffmpeg (Theora at the best quality, Vorbis); false
// with ffmpeg's messages on standard error when it fails.
bool makeClip(const std::string& path, const ClipSpec& spec);

// Reads bytes from memory, as a file would give them.
class MemoryDataStream : public Theora::DataStream {
public:
    explicit MemoryDataStream(std::string bytes)
        : m_bytes(std::move(bytes))
    {
    }
    size_t read(void* buffer, size_t size) override
    {
        size_t count = std::min(size, m_bytes.size() - m_offset);
        std::memcpy(buffer, m_bytes.data() + m_offset, count);
        m_offset += count;
        m_atEnd = count < size;
        return count;
    }
    bool eof() override { return m_atEnd; }

private:
    std::string m_bytes;
    size_t m_offset = 0;
    bool m_atEnd = false;
};

// Frames the wave-file output mixes in one step: a change made between two
// steps is heard from the next one on.
constexpr int64_t kMixStepFrames = 512;

// Points OpenAL Soft at its wave-file output (16-bit stereo at 44100 Hz,
// mixed in steps of kMixStepFrames, no dither, limiter or HRTF) writing to
// `wavePath`, through a config file written beside it. Only works before the
// process first touches OpenAL.
void useOpenALWaveOutput(const std::string& configPath, const std::string& wavePath);

struct WaveData {
    int channels = 0;
    int rate = 0;
    std::vector<int16_t> samples; // interleaved
};

// A 16-bit PCM wave file; empty samples when it cannot be read.
WaveData readWaveFile(const std::string& path);

// The wave-file output in a temporary folder of this process; the first call
// must come before the process first touches OpenAL, later ones do nothing.
// Returns the file.
const std::string& useWaveFileOutput();

// What the output file holds, channels as -1..1. Read it after the last
// holder of the output let go (the driver completes the file on closing).
struct WaveRecording {
    int rate = 0;
    std::vector<float> left;
    std::vector<float> right;

    size_t frames() const { return left.size(); }
    // Frames of a number of milliseconds.
    size_t framesOf(double milliseconds) const { return static_cast<size_t>(milliseconds * rate / 1000.0); }
    double milliseconds(size_t frames) const { return frames * 1000.0 / rate; }
};
WaveRecording readWaveOutput();

// RMS level in decibels of full scale (a full-scale sine is -3 dB) of
// `count` samples from `first`; -200 for silence or an empty range.
double levelDb(const std::vector<float>& channel, size_t first, size_t count);

// The first and one past the last sample louder than the threshold; both 0
// when none is.
struct SignalSpan {
    size_t begin = 0;
    size_t end = 0;
    size_t length() const { return end - begin; }
};
SignalSpan findSignal(const std::vector<float>& channel, float threshold = 0.01f);
// The stretches of signal separated by at least `gap` quiet samples.
std::vector<SignalSpan> findSignalRuns(
    const std::vector<float>& channel, size_t gap, float threshold = 0.01f);

// How long a test waits for the sound code to report a state. Far longer
// than any sound of the tests: on a loaded machine the mixer thread can be
// held back for long, and catches up in a burst when it runs again.
constexpr std::chrono::seconds kSoundWait { 30 };

// Checks `done` about every millisecond until it holds; false when
// `timeout` passes first. Sound tests wait on what the code reports, never
// on the wall clock: what is mixed follows the mixer thread, not the test.
bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout = kSoundWait);

// Waits until the output has mixed `milliseconds` more than when called, so
// that whatever the test did before lies at least that far back in the
// recording (a gap after a stop, a stretch of a looping sound). False when
// it does not get there in time or the output cannot tell.
bool waitForMixed(const platform::AudioOutput& output, double milliseconds);

// Runs sox with the arguments (after "sox"); true when it succeeds.
bool runSox(const std::string& arguments);
// A sine tone made by sox: `seconds` long at `frequency` Hz and peak
// `amplitude` (0..1), with the channels, bits and rate given.
bool makeTone(const std::string& path, double seconds, double frequency, double amplitude, int channels = 1,
    int bits = 16, int rate = 44100);

} // namespace testing_support
