// Sound-effect files: RIFF WAVE files under "data\media\sndfx\" read once
// into WaveData records that the sound cache shares with every slot that
// plays them.
//
// A file that is not RIFF WAVE, lacks a "fmt " or "data" chunk, has a
// format the sound device cannot play (PCM of 8 or 16 bits, one or two
// channels, 100 to 200000 frames a second) or a "data" chunk that runs past
// its end is refused with one warning naming the file; nothing of it is kept,
// so a later play tries the file again. Main thread only.
#pragma once

#include "foundation/SharedPtr.h"
#include "platform/sound/MMSystem.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct WaveData {
    // Bytes of the "data" chunk.
    uint32_t dataSize = 0;
    // The file was read completely.
    bool loaded = false;
    // The samples of the "data" chunk.
    std::vector<uint8_t> samples;
    // The first 18 bytes of the "fmt " chunk; a 16-byte chunk leaves the
    // extra size holding the two bytes that follow it.
    WAVEFORMATEX format {};
};

// Sound key (as the caller gives it) to its record; records are never
// evicted while the cache lives.
using WaveCache = std::map<std::string, SharedPtr<WaveData>>;

// "data\media\sndfx\" + key + ".wav", lower-cased as a whole.
std::string waveFileName(const std::string& key);

// Reads the file (a game path) into the record; false, with a warning, when
// it cannot be had (see the top of the file).
bool readWaveFile(const std::string& path, WaveData& record);
