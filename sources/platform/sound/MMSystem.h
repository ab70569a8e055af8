// The multimedia system's shared names (result codes, the wave format
// record) and the file functions the engine reads RIFF files with (mmio).
//
// Only reading is offered. A RIFF file is a tree of chunks: an id, a
// little-endian 32-bit size and the data, padded to an even length; "RIFF"
// and "LIST" chunks begin their data with a form type and hold chunks.
// mmioDescend enters a chunk, mmioAscend leaves it, mmioRead reads from the
// current position without regard to chunk ends, as the original does.
// Sizes in headers are not trusted: a search never leaves its parent chunk
// or the file. Failures are result codes; nothing is logged here.
#pragma once

#include "platform/WinTypes.h"

#include <cstdint>

using FOURCC = DWORD;
using MMRESULT = UINT;
using HMMIO = struct MMIOFile*;

constexpr FOURCC mmioFOURCC(char a, char b, char c, char d)
{
    return makeFourCC(a, b, c, d);
}

constexpr MMRESULT MMSYSERR_NOERROR = 0;
constexpr MMRESULT MMSYSERR_ERROR = 1;
constexpr MMRESULT MMSYSERR_BADDEVICEID = 2;
constexpr MMRESULT MMSYSERR_INVALHANDLE = 5;
constexpr MMRESULT MMSYSERR_NODRIVER = 6;
constexpr MMRESULT MMSYSERR_NOMEM = 7;
constexpr MMRESULT MMSYSERR_INVALFLAG = 10;
constexpr MMRESULT MMSYSERR_INVALPARAM = 11;
constexpr MMRESULT MMIOERR_CANNOTSEEK = 262;
constexpr MMRESULT MMIOERR_CHUNKNOTFOUND = 265;

// mmioOpenA flags.
constexpr DWORD MMIO_READ = 0x00000000;
constexpr DWORD MMIO_ALLOCBUF = 0x00010000;
// mmioDescend flags: find a chunk of ckid, a "RIFF" or a "LIST" of fccType.
constexpr UINT MMIO_FINDCHUNK = 0x0010;
constexpr UINT MMIO_FINDRIFF = 0x0020;
constexpr UINT MMIO_FINDLIST = 0x0040;

struct MMCKINFO {
    FOURCC ckid;
    DWORD cksize;
    FOURCC fccType; // "RIFF" and "LIST" only
    DWORD dwDataOffset; // file offset of the data (of the form type for "RIFF" and "LIST")
    DWORD dwFlags;
};

// Opens a file (a game path) for reading; null when it cannot be opened or
// `flags` asks for anything but reading. `info` is not used.
HMMIO mmioOpenA(const char* path, void* info, DWORD flags);
MMRESULT mmioClose(HMMIO file, UINT flags);
// Bytes read from the current position (fewer at the end of the file); -1
// for a bad handle or count.
LONG mmioRead(HMMIO file, char* buffer, LONG count);
// Enters the chunk that starts at the current position, or with a FIND flag
// the first matching one from there on, within `parent` when given; the
// position is left at its data (after the form type of "RIFF" and "LIST").
// MMIOERR_CHUNKNOTFOUND when the search runs out of parent or file.
MMRESULT mmioDescend(HMMIO file, MMCKINFO* chunk, const MMCKINFO* parent, UINT flags);
// Moves to the end of the chunk, past its pad byte.
MMRESULT mmioAscend(HMMIO file, MMCKINFO* chunk, UINT flags);

constexpr WORD WAVE_FORMAT_PCM = 1;

// The format of wave data; 18 bytes in files, field by field, little-endian.
struct WAVEFORMATEX {
    WORD wFormatTag;
    WORD nChannels;
    DWORD nSamplesPerSec;
    DWORD nAvgBytesPerSec;
    WORD nBlockAlign;
    WORD wBitsPerSample;
    WORD cbSize;
};
constexpr int kWaveFormatFileSize = 18;
