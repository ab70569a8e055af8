/*
 * Reads RIFF files through an mmio-style interface over stdio, opened read-only with their size
 * recorded at open. mmioDescend scans chunk headers from the current stream position, bounded by
 * the file and an optional parent chunk. It returns the first chunk the flags accept and leaves
 * the stream just past its header, or past the form type for RIFF and LIST. mmioAscend seeks past
 * a chunk's data and pad byte, so the next descend starts at the following sibling.
 */
#include "platform/sound/MMSystem.h"

#include "platform/FileSystem.h"

#include <algorithm>
#include <cstdio>

struct MMIOFile {
    std::FILE* stream = nullptr;
    uint64_t size = 0;
};

namespace {

constexpr FOURCC kRiff = mmioFOURCC('R', 'I', 'F', 'F');
constexpr FOURCC kList = mmioFOURCC('L', 'I', 'S', 'T');

uint64_t tell(HMMIO file)
{
    const off_t position = ftello(file->stream);
    // A failed ftello reports the file size, which makes mmioDescend find nothing rather than read
    // from an unknown place.
    return position < 0 ? file->size : static_cast<uint64_t>(position);
}

bool seekTo(HMMIO file, uint64_t position)
{
    return fseeko(file->stream, static_cast<off_t>(position), SEEK_SET) == 0;
}

bool readU32(HMMIO file, DWORD& value)
{
    uint8_t bytes[4];
    if (std::fread(bytes, 1, 4, file->stream) != 4) {
        return false;
    }
    // Little-endian: the bytes 10 00 00 00 give 16.
    value = static_cast<DWORD>(bytes[0]) | (static_cast<DWORD>(bytes[1]) << 8)
        | (static_cast<DWORD>(bytes[2]) << 16) | (static_cast<DWORD>(bytes[3]) << 24);
    return true;
}

// The end of the data of a chunk, past its pad byte.
uint64_t chunkEnd(const MMCKINFO& chunk)
{
    // With dwDataOffset 12 and cksize 5, the end is 12 + 5 + 1 = 18.
    return static_cast<uint64_t>(chunk.dwDataOffset) + chunk.cksize + (chunk.cksize & 1u);
}

bool matches(const MMCKINFO& found, const MMCKINFO& wanted, UINT flags)
{
    if ((flags & MMIO_FINDRIFF) != 0) {
        return found.ckid == kRiff && found.fccType == wanted.fccType;
    }
    if ((flags & MMIO_FINDLIST) != 0) {
        return found.ckid == kList && found.fccType == wanted.fccType;
    }
    if ((flags & MMIO_FINDCHUNK) != 0) {
        return found.ckid == wanted.ckid;
    }
    // With no find flag, the first chunk at the position matches.
    return true;
}

} // namespace

HMMIO mmioOpenA(const char* path, void* /*info*/, DWORD flags)
{
    // Only reading is accepted, optionally with MMIO_ALLOCBUF; any other flag gives null.
    if (path == nullptr || (flags & ~MMIO_ALLOCBUF) != MMIO_READ) {
        return nullptr;
    }
    std::FILE* stream = std::fopen(platform::resolvePath(path).c_str(), "rb");
    if (stream == nullptr) {
        return nullptr;
    }
    off_t size = -1;
    if (fseeko(stream, 0, SEEK_END) == 0) {
        size = ftello(stream);
    }
    if (size < 0 || fseeko(stream, 0, SEEK_SET) != 0) {
        std::fclose(stream);
        return nullptr;
    }
    return new MMIOFile { stream, static_cast<uint64_t>(size) };
}

MMRESULT mmioClose(HMMIO file, UINT /*flags*/)
{
    if (file == nullptr) {
        return MMSYSERR_INVALHANDLE;
    }
    std::fclose(file->stream);
    delete file;
    return MMSYSERR_NOERROR;
}

LONG mmioRead(HMMIO file, char* buffer, LONG count)
{
    if (file == nullptr || count < 0 || (buffer == nullptr && count > 0)) {
        return -1;
    }
    const size_t read = std::fread(buffer, 1, static_cast<size_t>(count), file->stream);
    // A short read at end of file returns the partial count; only a stream error gives -1.
    if (read < static_cast<size_t>(count) && std::ferror(file->stream) != 0) {
        return -1;
    }
    return static_cast<LONG>(read);
}

MMRESULT mmioDescend(HMMIO file, MMCKINFO* chunk, const MMCKINFO* parent, UINT flags)
{
    if (file == nullptr) {
        return MMSYSERR_INVALHANDLE;
    }
    if (chunk == nullptr) {
        return MMSYSERR_INVALPARAM;
    }
    // Offsets are 32-bit in the chunk record.
    uint64_t limit = std::min<uint64_t>(file->size, UINT32_MAX);
    if (parent != nullptr) {
        limit = std::min(limit, static_cast<uint64_t>(parent->dwDataOffset) + parent->cksize);
    }
    uint64_t position = tell(file);
    while (position + 8 <= limit) {
        MMCKINFO found {};
        if (!seekTo(file, position) || !readU32(file, found.ckid) || !readU32(file, found.cksize)) {
            return MMIOERR_CHUNKNOTFOUND;
        }
        // The data offset counts the form type of RIFF and LIST as data, so descending into them
        // again scans from after it.
        found.dwDataOffset = static_cast<DWORD>(position + 8);
        bool hasForm = found.ckid == kRiff || found.ckid == kList;
        // A RIFF or LIST header needs 12 bytes inside the limit to carry its form type.
        if (hasForm && (position + 12 > limit || !readU32(file, found.fccType))) {
            return MMIOERR_CHUNKNOTFOUND;
        }
        if (matches(found, *chunk, flags)) {
            *chunk = found;
            return MMSYSERR_NOERROR;
        }
        position = chunkEnd(found);
    }
    return MMIOERR_CHUNKNOTFOUND;
}

MMRESULT mmioAscend(HMMIO file, MMCKINFO* chunk, UINT /*flags*/)
{
    if (file == nullptr) {
        return MMSYSERR_INVALHANDLE;
    }
    if (chunk == nullptr) {
        return MMSYSERR_INVALPARAM;
    }
    return seekTo(file, chunkEnd(*chunk)) ? MMSYSERR_NOERROR : MMIOERR_CANNOTSEEK;
}
