// Sound tests hear what was mixed: OpenAL Soft writes the game's output to
// a WAV file (its "wave" driver, chosen by a configuration of our own), which
// the tests read back and measure. Test sounds are made by sox.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace testing_support {

// Sends this process's sound output to a WAV file in a temporary folder:
// 16-bit stereo at 44100 Hz, no dither, limiter or HRTF. Must run before the
// first OpenAL call of the process; later calls do nothing. Returns the file.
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

// Runs sox with the arguments (after "sox"); true when it succeeds.
bool runSox(const std::string& arguments);
// A sine tone made by sox: `seconds` long at `frequency` Hz and peak
// `amplitude` (0..1), with the channels, bits and rate given.
bool makeTone(const std::string& path, double seconds, double frequency, double amplitude, int channels = 1,
    int bits = 16, int rate = 44100);

} // namespace testing_support
