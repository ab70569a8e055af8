// WinMM wave output for streamed PCM (the video's sound), over OpenAL Soft.
//
// As on the original: the caller prepares headers of its own memory, writes
// them to the device, and each one comes back through the callback with
// WOM_DONE once it has been played, on a thread of the device's own (the
// completion thread). The memory must stay untouched until then.
// waveOutReset returns every queued header through the callback before it
// returns; the wave functions must not be called from inside the callback.
// Here one OpenAL streaming source plays the queued headers in order, and the
// completion thread unqueues what it has played.
#pragma once

#include "platform/WinTypes.h"
#include "platform/sound/MMSystem.h"

struct WaveOutDevice;
using HWAVEOUT = WaveOutDevice*;

constexpr MMRESULT WAVERR_BADFORMAT = 32;
constexpr MMRESULT WAVERR_STILLPLAYING = 33;
constexpr MMRESULT WAVERR_UNPREPARED = 34;

constexpr UINT WAVE_MAPPER = static_cast<UINT>(-1);

// waveOutOpen flags: no callback, or a WaveOutProc passed as DWORD_PTR.
constexpr DWORD CALLBACK_NULL = 0x00000000;
constexpr DWORD CALLBACK_FUNCTION = 0x00030000;

// Callback messages.
constexpr UINT WOM_OPEN = 0x3BB;
constexpr UINT WOM_CLOSE = 0x3BC;
constexpr UINT WOM_DONE = 0x3BD;

// WAVEHDR flags.
constexpr DWORD WHDR_DONE = 0x01;
constexpr DWORD WHDR_PREPARED = 0x02;
constexpr DWORD WHDR_INQUEUE = 0x10;

// MMTIME kinds.
constexpr UINT TIME_MS = 0x01;
constexpr UINT TIME_SAMPLES = 0x02;
constexpr UINT TIME_BYTES = 0x04;

struct WAVEHDR {
    char* lpData;
    DWORD dwBufferLength;
    DWORD dwBytesRecorded;
    DWORD_PTR dwUser;
    DWORD dwFlags;
    DWORD dwLoops;
    WAVEHDR* lpNext;
    DWORD_PTR reserved;
};

struct MMTIME {
    UINT wType;
    union {
        DWORD ms;
        DWORD sample;
        DWORD cb;
    } u;
};

// The callback: (device, message, instance data given to waveOutOpen, the
// header for WOM_DONE, 0).
using WaveOutProc = void (*)(HWAVEOUT, UINT, DWORD_PTR, DWORD_PTR, DWORD_PTR);

// Opens the output for 8- or 16-bit PCM with 1 or 2 channels. Device
// WAVE_MAPPER or 0; WAVERR_BADFORMAT for any other format, MMSYSERR_NODRIVER
// when OpenAL gives no output at all (without a sound device it plays on
// the silent output, see AudioOutput). WOM_OPEN is sent before it returns.
MMRESULT waveOutOpen(HWAVEOUT* handle, UINT deviceId, const WAVEFORMATEX* format, DWORD_PTR callback,
    DWORD_PTR instance, DWORD flags);
// WAVERR_STILLPLAYING while headers are queued (reset first). Sends WOM_CLOSE.
MMRESULT waveOutClose(HWAVEOUT handle);
MMRESULT waveOutPrepareHeader(HWAVEOUT handle, WAVEHDR* header, UINT size);
// WAVERR_STILLPLAYING while the header is queued.
MMRESULT waveOutUnprepareHeader(HWAVEOUT handle, WAVEHDR* header, UINT size);
// Queues a prepared header; playback starts, or resumes after running dry, at
// once. A trailing partial sample frame is not played.
MMRESULT waveOutWrite(HWAVEOUT handle, WAVEHDR* header, UINT size);
// Stops, returns every queued header (WOM_DONE) and sets the position to 0.
MMRESULT waveOutReset(HWAVEOUT handle);
// Sample frames played since opening or the last reset, in the unit asked for
// (TIME_SAMPLES, TIME_BYTES or TIME_MS; any other becomes TIME_SAMPLES). It
// stands still while the output runs dry and never goes back.
MMRESULT waveOutGetPosition(HWAVEOUT handle, MMTIME* time, UINT size);
