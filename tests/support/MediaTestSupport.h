// Media for sound and video tests: Ogg clips made by ffmpeg, a stream over
// bytes in memory, OpenAL Soft's wave-file output and the reading of what it
// wrote.
#pragma once

#include "app/video/TheoraDecoder.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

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

// Points OpenAL Soft at its wave-file output (16-bit stereo at 44100 Hz)
// writing to `wavePath`, through a config file written beside it. Only
// works before the process first touches OpenAL.
void useOpenALWaveOutput(const std::string& configPath, const std::string& wavePath);

struct WaveData {
    int channels = 0;
    int rate = 0;
    std::vector<int16_t> samples; // interleaved
};

// A 16-bit PCM wave file; empty samples when it cannot be read.
WaveData readWaveFile(const std::string& path);

} // namespace testing_support
