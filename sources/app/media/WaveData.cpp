/*
 * Reads a RIFF WAVE sound file into a WaveData record through the mmio API. It finds the WAVE
 * form, checks the "fmt " chunk and decodes it byte by byte as little-endian, then steps back out
 * of that chunk. Next it finds the "data" chunk, checks the chunk's extent against the file's size
 * and reads the samples. Every failure goes through refuse, which logs one warning and returns
 * false, and MmioFile closes the handle on each way out.
 */
#include "app/media/WaveData.h"

#include "foundation/log/Log.h"
#include "foundation/text/StringUtils.h"
#include "platform/FileOS.h"
#include "platform/sound/DirectSound.h"

#include <cstdint>

namespace {

// A PCM "fmt " chunk holds at least this much.
constexpr uint32_t kPcmFormatBytes = 16;

// Builds the value from the bytes, so the result does not depend on the host's byte order: bytes
// {0x10, 0x27} give 0x2710, which is 10000.
uint16_t le16(const uint8_t* bytes)
{
    return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
}

uint32_t le32(const uint8_t* bytes)
{
    return static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8)
        | (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
}

// The format record from its bytes; a short read leaves the rest zero.
WAVEFORMATEX formatFromBytes(const uint8_t (&bytes)[kWaveFormatFileSize])
{
    WAVEFORMATEX format {};
    format.wFormatTag = le16(bytes);
    format.nChannels = le16(bytes + 2);
    format.nSamplesPerSec = le32(bytes + 4);
    format.nAvgBytesPerSec = le32(bytes + 8);
    format.nBlockAlign = le16(bytes + 12);
    format.wBitsPerSample = le16(bytes + 14);
    format.cbSize = le16(bytes + 16);
    return format;
}

// Closes the file on every path out of readWaveFile.
class MmioFile {
public:
    explicit MmioFile(const std::string& path)
        : handle(mmioOpenA(path.c_str(), nullptr, MMIO_ALLOCBUF | MMIO_READ))
    {
    }
    ~MmioFile()
    {
        if (handle != nullptr) {
            mmioClose(handle, 0);
        }
    }
    MmioFile(const MmioFile&) = delete;
    MmioFile& operator=(const MmioFile&) = delete;

    HMMIO handle;
};

// Returns false so that each failure in readWaveFile can log and leave in one statement.
bool refuse(const std::string& path, const char* reason)
{
    logWarning("Sound: \"%s\" is refused: %s", path.c_str(), reason);
    return false;
}

} // namespace

std::string waveFileName(const std::string& key)
{
    // The prefix and the key are joined before lowering, so the key "Door" gives
    // "data\media\sndfx\door.wav".
    return toLower("data\\media\\sndfx\\" + key + ".wav");
}

bool readWaveFile(const std::string& path, WaveData& record)
{
    MmioFile file(path);
    if (file.handle == nullptr) {
        return refuse(path, "it cannot be opened");
    }
    MMCKINFO riff {};
    riff.fccType = mmioFOURCC('W', 'A', 'V', 'E');
    // MMIO_FINDRIFF with fccType set looks for a RIFF chunk whose form type is WAVE; the later
    // chunk searches stay inside it.
    if (mmioDescend(file.handle, &riff, nullptr, MMIO_FINDRIFF) != MMSYSERR_NOERROR) {
        return refuse(path, "it is not a RIFF WAVE file");
    }

    MMCKINFO chunk {};
    chunk.ckid = mmioFOURCC('f', 'm', 't', ' ');
    if (mmioDescend(file.handle, &chunk, &riff, MMIO_FINDCHUNK) != MMSYSERR_NOERROR) {
        return refuse(path, "it has no \"fmt \" chunk");
    }
    if (chunk.cksize < kPcmFormatBytes) {
        return refuse(path, "its \"fmt \" chunk is too short");
    }
    uint8_t formatBytes[kWaveFormatFileSize] = {};
    // Asks for the whole record but needs only the 16 PCM bytes; for a 16-byte chunk the extra two
    // come from whatever follows.
    const LONG read = mmioRead(file.handle, reinterpret_cast<char*>(formatBytes), kWaveFormatFileSize);
    if (read < static_cast<LONG>(kPcmFormatBytes)) {
        return refuse(path, "its \"fmt \" chunk cannot be read");
    }
    record.format = formatFromBytes(formatBytes);
    if (!isPlayableWaveFormat(record.format)) {
        logWarning(
            "Sound: \"%s\" is refused: format %u with %u channels of %u bits at %u Hz cannot be played",
            path.c_str(), record.format.wFormatTag, record.format.nChannels, record.format.wBitsPerSample,
            record.format.nSamplesPerSec);
        return false;
    }
    // Moves to the end of the "fmt " chunk so the "data" search starts past it.
    mmioAscend(file.handle, &chunk, 0);

    chunk = {};
    chunk.ckid = mmioFOURCC('d', 'a', 't', 'a');
    if (mmioDescend(file.handle, &chunk, &riff, MMIO_FINDCHUNK) != MMSYSERR_NOERROR) {
        return refuse(path, "it has no \"data\" chunk");
    }
    platform::PathInfo info;
    // The sum is taken in 64 bits so that offset plus size cannot wrap; size is capped at
    // INT32_MAX because mmioRead takes a LONG. Offset 44 with size 1000 fits a 1044-byte file, and
    // a 1043-byte file is refused.
    if (!platform::getPathInfo(path, info)
        || static_cast<uint64_t>(chunk.dwDataOffset) + chunk.cksize > info.size
        || chunk.cksize > static_cast<uint32_t>(INT32_MAX)) {
        return refuse(path, "its \"data\" chunk runs past the end of the file");
    }
    record.dataSize = chunk.cksize;
    record.samples.resize(chunk.cksize);
    if (mmioRead(file.handle, reinterpret_cast<char*>(record.samples.data()), static_cast<LONG>(chunk.cksize))
        != static_cast<LONG>(chunk.cksize)) {
        // Drops the partial samples, and loaded stays false.
        record.samples.clear();
        return refuse(path, "its \"data\" chunk cannot be read");
    }
    record.loaded = true;
    return true;
}
