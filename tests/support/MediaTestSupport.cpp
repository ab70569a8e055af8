/*
 * Builds the media that sound and video tests feed in, and reads back what OpenAL Soft's wave-file
 * output recorded. Clips and tones come from the ffmpeg and sox command lines through std::system.
 * useWaveFileOutput points the library at one wave file per process, and readWaveOutput turns that
 * file into float channels through readWaveFile. levelDb, findSignal and findSignalRuns measure
 * those channels. waitFor and waitForMixed pace a test by what the output reports it has mixed.
 */
#include "support/MediaTestSupport.h"

#include "platform/sound/AudioOutput.h"
#include "support/TempDir.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace testing_support {

bool makeClip(const std::string& path, const ClipSpec& spec)
{
    std::ostringstream graph;
    std::ostringstream maps;
    // With the defaults, std::to_string on the double seconds gives "s=160x128:r=25:d=2.000000",
    // shared by both video sources.
    const std::string size = std::to_string(spec.width) + "x" + std::to_string(spec.height);
    const std::string common
        = "s=" + size + ":r=" + std::to_string(spec.fps) + ":d=" + std::to_string(spec.seconds);
    if (spec.video) {
        // The bars overlay turns on at t >= seconds / 2 (1 s at the defaults); the marker is
        // composited last, so it moves over both halves.
        graph << "color=c=red:" << common << "[r];smptebars=" << common << "[b];"
              << "[r][b]overlay=enable='gte(t," << spec.seconds / 2 << ")'[bg];"
              << "color=c=white:s=4x4:r=" << spec.fps << ":d=" << spec.seconds << "[m];"
              << "[bg][m]overlay=x='round(50*t)':y=0:eval=frame[v]";
        maps << " -map \"[v]\" -fps_mode cfr -c:v libtheora -q:v 10";
    }
    if (spec.audioChannels > 0) {
        std::ostringstream wave;
        // The sum of the two tests is nonzero when t < 0.1 or t >= seconds / 2, and only then is
        // the sine used.
        wave << "if(lt(t,0.1)+gte(t," << spec.seconds / 2 << "),0.5*sin(2*PI*440*t),0)";
        if (spec.video) {
            // The separator goes in only after a video chain, so an audio-only graph starts
            // directly with aevalsrc.
            graph << ";";
        }
        graph << "aevalsrc=exprs='" << wave.str();
        // aevalsrc takes one expression per channel separated by "|", so stereo repeats the same
        // wave twice.
        for (int c = 1; c < spec.audioChannels; ++c) {
            graph << "|" << wave.str();
        }
        graph << "':s=" << spec.audioRate << ":d=" << spec.seconds << ":n=64[a]";
        maps << " -map \"[a]\" -c:a libvorbis -q:a 4";
    }
    // The path is single-quoted for the shell; only exit status 0 counts as success.
    std::string command = "ffmpeg -hide_banner -loglevel error -nostdin -y -filter_complex \"" + graph.str()
        + "\"" + maps.str() + " '" + path + "'";
    return std::system(command.c_str()) == 0;
}

void useOpenALWaveOutput(const std::string& configPath, const std::string& wavePath)
{
    std::ofstream config(configPath);
    config << "drivers=wave\nsample-type=int16\nchannels=stereo\nfrequency=44100\n"
              "dither=false\noutput-limiter=false\nhrtf=false\nperiod_size="
           << kMixStepFrames << "\n[wave]\nfile=" << wavePath << "\n";
    config.close();
    // The final 1 overwrites any ALSOFT_CONF already in the environment.
    setenv("ALSOFT_CONF", configPath.c_str(), 1);
    // The null driver the tests run with would win over the config.
    unsetenv("ALSOFT_DRIVERS");
    setenv("ALSOFT_LOGLEVEL", "0", 1);
}

namespace {

// Reads `count` bytes from `at` as little-endian, highest byte first: 44 AC 00 00 gives 0xAC44,
// that is 44100. The caller keeps at + count inside the string.
uint32_t readLe(const std::string& bytes, size_t at, int count)
{
    uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i) {
        value = (value << 8) | static_cast<uint8_t>(bytes[at + static_cast<size_t>(i)]);
    }
    return value;
}

} // namespace

WaveData readWaveFile(const std::string& path)
{
    WaveData wave;
    const std::string bytes = readFileBytes(path);
    // A short file or a wrong RIFF/WAVE tag gives zero channels, zero rate and no samples.
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) {
        return wave;
    }
    size_t at = 12;
    int bits = 0;
    while (at + 8 <= bytes.size()) {
        const std::string id = bytes.substr(at, 4);
        size_t length = readLe(bytes, at + 4, 4);
        size_t body = at + 8;
        // A fmt chunk holds channels at offset 2, rate at 4 and bits per sample at 14; body + 16
        // keeps those reads in the file.
        if (id == "fmt " && body + 16 <= bytes.size()) {
            wave.channels = static_cast<int>(readLe(bytes, body + 2, 2));
            wave.rate = static_cast<int>(readLe(bytes, body + 4, 4));
            bits = static_cast<int>(readLe(bytes, body + 14, 2));
        } else if (id == "data") {
            // A writer that did not close cleanly leaves the size unset.
            if (length == 0 || body + length > bytes.size()) {
                length = bytes.size() - body;
            }
            // A data chunk that comes without an earlier 16-bit fmt chunk gives empty samples.
            if (bits != 16) {
                return wave;
            }
            // length / 2 drops an odd trailing byte; the int16_t cast makes FF FF into -1.
            wave.samples.resize(length / 2);
            for (size_t i = 0; i < wave.samples.size(); ++i) {
                wave.samples[i] = static_cast<int16_t>(readLe(bytes, body + i * 2, 2));
            }
            return wave;
        }
        // Odd bodies carry a pad byte: a 7-byte chunk moves the cursor 8 + 7 + 1 = 16 bytes.
        at = body + length + (length & 1);
    }
    return wave;
}

const std::string& useWaveFileOutput()
{
    // Both statics last until the process exits, and the lambda that writes the config and sets
    // the environment runs only on the first call.
    static TempDir folder;
    static const std::string file = [] {
        const std::string output = folder.file("output.wav");
        useOpenALWaveOutput(folder.file("alsoft.conf"), output);
        return output;
    }();
    return file;
}

WaveRecording readWaveOutput()
{
    const WaveData wave = readWaveFile(useWaveFileOutput());
    WaveRecording recording;
    recording.rate = wave.rate;
    // Anything but stereo gives the rate with both channels empty.
    if (wave.channels != 2) {
        return recording;
    }
    // A lone trailing sample is dropped; dividing by 32768 maps -32768 to -1.0 and 32767 to just
    // under 1.0.
    for (size_t i = 0; i + 1 < wave.samples.size(); i += 2) {
        recording.left.push_back(wave.samples[i] / 32768.0f);
        recording.right.push_back(wave.samples[i + 1] / 32768.0f);
    }
    return recording;
}

double levelDb(const std::vector<float>& channel, size_t first, size_t count)
{
    if (first >= channel.size() || count == 0) {
        return -200.0;
    }
    // A range running past the end is cut: first 90 and count 20 on 100 samples measures 10.
    count = std::min(count, channel.size() - first);
    double sum = 0.0;
    for (size_t i = first; i < first + count; ++i) {
        sum += static_cast<double>(channel[i]) * channel[i];
    }
    const double rms = std::sqrt(sum / static_cast<double>(count));
    // A constant 0.5 gives about -6.02 dB; all-zero samples get the same -200 as an empty range.
    return rms > 0.0 ? 20.0 * std::log10(rms) : -200.0;
}

SignalSpan findSignal(const std::vector<float>& channel, float threshold)
{
    SignalSpan span;
    bool found = false;
    // Quiet stretches between the first and last loud samples stay inside the span; a sample equal
    // to the threshold counts as quiet.
    for (size_t i = 0; i < channel.size(); ++i) {
        if (std::fabs(channel[i]) > threshold) {
            if (!found) {
                span.begin = i;
                found = true;
            }
            span.end = i + 1;
        }
    }
    return span;
}

std::vector<SignalSpan> findSignalRuns(const std::vector<float>& channel, size_t gap, float threshold)
{
    std::vector<SignalSpan> runs;
    for (size_t i = 0; i < channel.size(); ++i) {
        if (std::fabs(channel[i]) <= threshold) {
            continue;
        }
        // i - end counts the quiet samples since the last run. With gap 3, loud samples at 0 and 3
        // join one run, but a loud sample at 4 after a run ending at 1 starts a new one.
        if (runs.empty() || i - runs.back().end >= gap) {
            runs.push_back({ i, i + 1 });
        } else {
            runs.back().end = i + 1;
        }
    }
    return runs;
}

bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout)
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    // done is tested before the clock, so a condition that already holds returns true even with a
    // zero timeout.
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

bool waitForMixed(const platform::AudioOutput& output, double milliseconds)
{
    const int64_t start = output.mixedFrames();
    // A negative count means the output cannot tell how much it has mixed.
    if (start < 0) {
        return false;
    }
    // The count is rounded up: 1 ms at 44100 Hz waits for 45 frames.
    const auto frames = static_cast<int64_t>(std::ceil(milliseconds * output.frequency() / 1000.0));
    return waitFor([&] { return output.mixedFrames() - start >= frames; });
}

bool runSox(const std::string& arguments)
{
    // Both output streams are discarded, so only the exit status reaches the caller.
    const std::string command = "sox -q " + arguments + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

bool makeTone(const std::string& path, double seconds, double frequency, double amplitude, int channels,
    int bits, int rate)
{
    std::ostringstream arguments;
    // No dither: the tone is exactly the level asked for.
    arguments << "-D -n -r " << rate << " -c " << channels << " -b " << bits << " \"" << path << "\" synth "
              << seconds << " sine " << frequency << " vol " << amplitude;
    return runSox(arguments.str());
}

} // namespace testing_support
