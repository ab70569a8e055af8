/*
 * Routes OpenAL Soft's mixed output into a WAV file and turns that file back into samples that
 * tests can measure. useWaveFileOutput writes a configuration once and points the process
 * environment at it, so it must run before OpenAL opens a device. readWaveOutput parses the RIFF
 * chunks of that same file into float channels, and levelDb, findSignal and findSignalRuns measure
 * one channel of the result. makeTone builds input sounds by running sox through the shell.
 */
#include "support/SoundTestSupport.h"

#include "support/TempDir.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace testing_support {

namespace {

// Reads four bytes from `at` as a little-endian unsigned value. Each byte goes through uint8_t
// first, so a negative char cannot sign-extend into the upper bits; readWaveOutput checks the
// bounds before every call.
uint32_t le32At(const std::string& bytes, size_t at)
{
    return static_cast<uint32_t>(static_cast<uint8_t>(bytes[at]))
        | (static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 1])) << 8)
        | (static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 2])) << 16)
        | (static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 3])) << 24);
}

// The 16-bit form of the same read, used for the format fields and for the samples.
uint16_t le16At(const std::string& bytes, size_t at)
{
    return static_cast<uint16_t>(
        static_cast<uint8_t>(bytes[at]) | (static_cast<uint8_t>(bytes[at + 1]) << 8));
}

} // namespace

const std::string& useWaveFileOutput()
{
    // Static, so the folder and its files last until the process exits and every test sees the
    // same output file.
    static TempDir folder;
    // The lambda runs only on the first call; later calls return the same path and leave the
    // environment alone.
    static const std::string file = [] {
        const std::string output = folder.file("output.wav");
        const std::string config = folder.file("alsoft.conf");
        std::ofstream out(config);
        out << "[general]\n"
               "drivers = wave\n"
               "channels = stereo\n"
               "sample-type = int16\n"
               "frequency = 44100\n"
               "hrtf = false\n"
               "dither = false\n"
               "output-limiter = false\n"
               "[wave]\n"
               "file = "
            << output << "\n";
        out.close();
        // The final 1 overwrites any inherited value, so this configuration is the one OpenAL Soft
        // loads.
        setenv("ALSOFT_CONF", config.c_str(), 1);
        // The test environment names the null driver, which would win over the file.
        unsetenv("ALSOFT_DRIVERS");
        setenv("ALSOFT_LOGLEVEL", "0", 1);
        return output;
    }();
    return file;
}

WaveRecording readWaveOutput()
{
    WaveRecording recording;
    const std::string bytes = readFileBytes(useWaveFileOutput());
    // A file that is not RIFF/WAVE, including a missing file read as empty, gives an empty
    // recording with rate 0.
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) {
        return recording;
    }
    int channels = 0;
    int bits = 0;
    size_t at = 12;
    // Walks the chunks: each has a 4-byte id and a 4-byte little-endian size, then its data.
    while (at + 8 <= bytes.size()) {
        const std::string id = bytes.substr(at, 4);
        const size_t size = le32At(bytes, at + 4);
        const size_t data = at + 8;
        if (id == "fmt " && data + 16 <= bytes.size()) {
            channels = le16At(bytes, data + 2);
            recording.rate = static_cast<int>(le32At(bytes, data + 4));
            bits = le16At(bytes, data + 14);
        } else if (id == "data") {
            // Only the 16-bit stereo that useWaveFileOutput asks for is decoded; a data chunk met
            // before any fmt chunk also stops here, because channels is still 0.
            if (channels != 2 || bits != 16) {
                return recording;
            }
            // The size is only written when the driver closes; read what is there.
            const size_t end = size == 0 || data + size > bytes.size() ? bytes.size() : data + size;
            // Each frame is 4 bytes, left then right, signed 16-bit; dividing by 32768 maps -32768
            // to -1.0 and 32767 to just under 1. A trailing partial frame is dropped.
            for (size_t frame = data; frame + 4 <= end; frame += 4) {
                recording.left.push_back(static_cast<int16_t>(le16At(bytes, frame)) / 32768.0f);
                recording.right.push_back(static_cast<int16_t>(le16At(bytes, frame + 2)) / 32768.0f);
            }
            return recording;
        }
        // Skips the data and the pad byte of an odd size: a chunk at 12 with size 17 moves `at` to
        // 12 + 8 + 17 + 1 = 38.
        at = data + size + (size & 1);
    }
    return recording;
}

double levelDb(const std::vector<float>& channel, size_t first, size_t count)
{
    // A start past the end or a zero count gives the silence value instead of dividing by zero.
    if (first >= channel.size() || count == 0) {
        return -200.0;
    }
    // Clips the range to the samples that exist: 1000 samples, first 900 and count 500 measure
    // 100.
    count = std::min(count, channel.size() - first);
    double sum = 0.0;
    for (size_t i = first; i < first + count; ++i) {
        sum += static_cast<double>(channel[i]) * channel[i];
    }
    const double rms = std::sqrt(sum / static_cast<double>(count));
    // A constant 0.5 gives rms 0.5 and about -6.02 dB; all zeros give -200.
    return rms > 0.0 ? 20.0 * std::log10(rms) : -200.0;
}

SignalSpan findSignal(const std::vector<float>& channel, float threshold)
{
    SignalSpan span;
    bool found = false;
    for (size_t i = 0; i < channel.size(); ++i) {
        if (std::fabs(channel[i]) > threshold) {
            if (!found) {
                span.begin = i;
                found = true;
            }
            // `end` follows each later loud sample, so quiet stretches between loud ones are
            // inside the single span.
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
        // A new run starts once the quiet samples since the last run's end reach `gap`: with gap
        // 3, loud samples at 0 and 4 make two runs (4 - 1 = 3), but 0 and 3 make one.
        if (runs.empty() || i - runs.back().end >= gap) {
            runs.push_back({ i, i + 1 });
        } else {
            runs.back().end = i + 1;
        }
    }
    return runs;
}

bool runSox(const std::string& arguments)
{
    // Output and errors are discarded; only the exit status counts.
    const std::string command = "sox -q " + arguments + " >/dev/null 2>&1";
    // A missing sox or a failed run gives a nonzero status.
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
