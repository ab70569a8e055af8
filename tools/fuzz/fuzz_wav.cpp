// libFuzzer target for the WAV reader of the sound cache: every input is
// written to a file and read as a sound effect.
#include "app/media/WaveData.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

const std::string& scratchFile()
{
    static const std::string path = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "kelmo-fuzz-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        return pattern + "/input.wav";
    }();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    {
        std::ofstream out(scratchFile(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    WaveData record;
    if (readWaveFile(scratchFile(), record)) {
        uint8_t sum = 0;
        for (uint8_t byte : record.samples) {
            sum = static_cast<uint8_t>(sum + byte);
        }
        (void)sum;
        if (record.samples.size() != record.dataSize) {
            std::abort();
        }
    }
    return 0;
}
