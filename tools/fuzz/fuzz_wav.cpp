// libFuzzer target for the WAV reader of the sound cache: every input is
// written to a file and read as a sound effect.
#include "FuzzReach.h"
#include "app/media/WaveData.h"

#include "FuzzSupport.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    WaveData record;
    // A record read whole holds exactly the bytes its "data" chunk names.
    if (!readWaveFile(fuzz::writeScratchFile("input.wav", data, size), record)) {
        return 0;
    }
    fuzz::reached();
    if (record.samples.size() != record.dataSize) {
        std::abort();
    }
    return 0;
}
