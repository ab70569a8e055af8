#include "support/MediaTestSupport.h"

#include "support/TempDir.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace testing_support {

bool makeClip(const std::string& path, const ClipSpec& spec)
{
    std::ostringstream graph;
    std::ostringstream maps;
    const std::string size = std::to_string(spec.width) + "x" + std::to_string(spec.height);
    const std::string common
        = "s=" + size + ":r=" + std::to_string(spec.fps) + ":d=" + std::to_string(spec.seconds);
    if (spec.video) {
        graph << "color=c=red:" << common << "[r];smptebars=" << common << "[b];"
              << "[r][b]overlay=enable='gte(t," << spec.seconds / 2 << ")'[bg];"
              << "color=c=white:s=4x4:r=" << spec.fps << ":d=" << spec.seconds << "[m];"
              << "[bg][m]overlay=x='round(50*t)':y=0:eval=frame[v]";
        maps << " -map \"[v]\" -fps_mode cfr -c:v libtheora -q:v 10";
    }
    if (spec.audioChannels > 0) {
        std::ostringstream wave;
        wave << "if(lt(t,0.1)+gte(t," << spec.seconds / 2 << "),0.5*sin(2*PI*440*t),0)";
        if (spec.video) {
            graph << ";";
        }
        graph << "aevalsrc=exprs='" << wave.str();
        for (int c = 1; c < spec.audioChannels; ++c) {
            graph << "|" << wave.str();
        }
        graph << "':s=" << spec.audioRate << ":d=" << spec.seconds << ":n=64[a]";
        maps << " -map \"[a]\" -c:a libvorbis -q:a 4";
    }
    std::string command = "ffmpeg -hide_banner -loglevel error -nostdin -y -filter_complex \"" + graph.str()
        + "\"" + maps.str() + " '" + path + "'";
    return std::system(command.c_str()) == 0;
}

void useOpenALWaveOutput(const std::string& configPath, const std::string& wavePath)
{
    std::ofstream config(configPath);
    config << "drivers=wave\nsample-type=int16\nchannels=stereo\nfrequency=44100\n[wave]\nfile=" << wavePath
           << "\n";
    config.close();
    setenv("ALSOFT_CONF", configPath.c_str(), 1);
    // The null driver the tests run with would win over the config.
    unsetenv("ALSOFT_DRIVERS");
}

namespace {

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
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) {
        return wave;
    }
    size_t at = 12;
    int bits = 0;
    while (at + 8 <= bytes.size()) {
        const std::string id = bytes.substr(at, 4);
        size_t length = readLe(bytes, at + 4, 4);
        size_t body = at + 8;
        if (id == "fmt " && body + 16 <= bytes.size()) {
            wave.channels = static_cast<int>(readLe(bytes, body + 2, 2));
            wave.rate = static_cast<int>(readLe(bytes, body + 4, 4));
            bits = static_cast<int>(readLe(bytes, body + 14, 2));
        } else if (id == "data") {
            // A writer that did not close cleanly leaves the size unset.
            if (length == 0 || body + length > bytes.size()) {
                length = bytes.size() - body;
            }
            if (bits != 16) {
                return wave;
            }
            wave.samples.resize(length / 2);
            for (size_t i = 0; i < wave.samples.size(); ++i) {
                wave.samples[i] = static_cast<int16_t>(readLe(bytes, body + i * 2, 2));
            }
            return wave;
        }
        at = body + length + (length & 1);
    }
    return wave;
}

} // namespace testing_support
