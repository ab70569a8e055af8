// The DirectSound 8 interfaces of our stand-in, over OpenAL (AudioOutput).
//
// What the engine's sound code uses, under its names: a device with a
// cooperative level, a primary buffer that carries the 3D listener and the
// master volume, and secondary buffers of PCM wave data (8 or 16 bits, one
// or two channels) with volume in hundredths of a decibel, frequency, pan and,
// for mono buffers, 3D position with minimum and maximum distance.
//
// Rules of this layer:
// - Objects are counted: each starts with one reference, the last Release
//   frees it; QueryInterface hands out the 3D interfaces with a reference.
// - A buffer works as the original's: Play resumes where Stop left it and,
//   on a buffer already playing, only changes its looping; a one-shot buffer
//   that plays to its end stops and goes back to its start.
// - 3D settings made with DS3D_DEFERRED wait for the listener's
//   CommitDeferredSettings and then reach the mixer together.
// - Positions are the engine's (left-handed: x right, y up, z forward);
//   distances fade as 1 / distance between the minimum and maximum distance.
// - Without a sound device everything works and nothing is heard (see
//   AudioOutput). Failures are result codes; nothing is logged here.
// - Main thread only.
#pragma once

#include "platform/WinTypes.h"
#include "platform/sound/MMSystem.h"

using D3DVALUE = float;

constexpr HRESULT makeSoundError(uint32_t code)
{
    return static_cast<HRESULT>(0x88780000u | code);
}

constexpr HRESULT DS_OK = S_OK;
constexpr HRESULT DSERR_ALLOCATED = makeSoundError(10);
constexpr HRESULT DSERR_CONTROLUNAVAIL = makeSoundError(30);
constexpr HRESULT DSERR_INVALIDCALL = makeSoundError(50);
constexpr HRESULT DSERR_PRIOLEVELNEEDED = makeSoundError(70);
constexpr HRESULT DSERR_BADFORMAT = makeSoundError(100);
constexpr HRESULT DSERR_NODRIVER = makeSoundError(120);
constexpr HRESULT DSERR_INVALIDPARAM = E_INVALIDARG;
constexpr HRESULT DSERR_OUTOFMEMORY = E_OUTOFMEMORY;
constexpr HRESULT DSERR_NOINTERFACE = E_NOINTERFACE;
constexpr HRESULT DSERR_UNSUPPORTED = E_NOTIMPL;

// Cooperative levels.
constexpr DWORD DSSCL_NORMAL = 1;
constexpr DWORD DSSCL_PRIORITY = 2;
constexpr DWORD DSSCL_EXCLUSIVE = 3;
constexpr DWORD DSSCL_WRITEPRIMARY = 4;

// Buffer description flags.
constexpr DWORD DSBCAPS_PRIMARYBUFFER = 0x00000001;
constexpr DWORD DSBCAPS_STATIC = 0x00000002;
constexpr DWORD DSBCAPS_LOCHARDWARE = 0x00000004;
constexpr DWORD DSBCAPS_LOCSOFTWARE = 0x00000008;
constexpr DWORD DSBCAPS_CTRL3D = 0x00000010;
constexpr DWORD DSBCAPS_CTRLFREQUENCY = 0x00000020;
constexpr DWORD DSBCAPS_CTRLPAN = 0x00000040;
constexpr DWORD DSBCAPS_CTRLVOLUME = 0x00000080;
constexpr DWORD DSBCAPS_CTRLPOSITIONNOTIFY = 0x00000100;

constexpr DWORD DSBPLAY_LOOPING = 0x00000001;

constexpr DWORD DSBSTATUS_PLAYING = 0x00000001;
constexpr DWORD DSBSTATUS_LOOPING = 0x00000004;

constexpr DWORD DSBLOCK_FROMWRITECURSOR = 0x00000001;
constexpr DWORD DSBLOCK_ENTIREBUFFER = 0x00000002;

constexpr LONG DSBVOLUME_MIN = -10000;
constexpr LONG DSBVOLUME_MAX = 0;
constexpr LONG DSBPAN_LEFT = -10000;
constexpr LONG DSBPAN_CENTER = 0;
constexpr LONG DSBPAN_RIGHT = 10000;
constexpr DWORD DSBFREQUENCY_ORIGINAL = 0;
constexpr DWORD DSBFREQUENCY_MIN = 100;
constexpr DWORD DSBFREQUENCY_MAX = 200000;
constexpr DWORD DSBSIZE_MIN = 4;
constexpr DWORD DSBSIZE_MAX = 0x0FFFFFFF;

constexpr DWORD DS3D_IMMEDIATE = 0;
constexpr DWORD DS3D_DEFERRED = 1;

// What the device offers. Each secondary buffer takes one of the output's
// voices, so the hardware counts are the output's voices.
struct DSCAPS {
    DWORD dwSize; // sizeof(DSCAPS), set by the caller
    DWORD dwFlags;
    DWORD dwMinSecondarySampleRate;
    DWORD dwMaxSecondarySampleRate;
    DWORD dwMaxHwMixingAllBuffers;
    DWORD dwFreeHwMixingAllBuffers;
    DWORD dwMaxHw3DAllBuffers;
    DWORD dwFreeHw3DAllBuffers;
};

struct DSBUFFERDESC {
    DWORD dwSize; // sizeof(DSBUFFERDESC)
    DWORD dwFlags;
    DWORD dwBufferBytes; // 0 for the primary buffer
    DWORD dwReserved;
    WAVEFORMATEX* lpwfxFormat; // null for the primary buffer
    GUID guid3DAlgorithm;
};

// Interface identifiers for QueryInterface (values of our own).
constexpr IID IID_IDirectSoundBuffer
    = { 0x6B3C0001, 0x4C1E, 0x4E0A, { 0x9B, 0x51, 0x4B, 0x45, 0x4C, 0x4D, 0x4F, 0x01 } };
constexpr IID IID_IDirectSound3DBuffer
    = { 0x6B3C0002, 0x4C1E, 0x4E0A, { 0x9B, 0x51, 0x4B, 0x45, 0x4C, 0x4D, 0x4F, 0x02 } };
constexpr IID IID_IDirectSound3DListener
    = { 0x6B3C0003, 0x4C1E, 0x4E0A, { 0x9B, 0x51, 0x4B, 0x45, 0x4C, 0x4D, 0x4F, 0x03 } };

struct IDirectSoundBuffer : IUnknown {
    // Play and write cursors in bytes; both are the play position here.
    virtual HRESULT GetCurrentPosition(DWORD* playCursor, DWORD* writeCursor) = 0;
    virtual HRESULT GetVolume(LONG* volume) = 0;
    virtual HRESULT GetPan(LONG* pan) = 0;
    virtual HRESULT GetFrequency(DWORD* frequency) = 0;
    virtual HRESULT GetStatus(DWORD* status) = 0;
    // Hands out the bytes from `offset` (or the play position with
    // DSBLOCK_FROMWRITECURSOR), wrapping to the start into the second part;
    // what is written there is heard from Unlock on.
    virtual HRESULT Lock(
        DWORD offset, DWORD bytes, void** part1, DWORD* bytes1, void** part2, DWORD* bytes2, DWORD flags)
        = 0;
    virtual HRESULT Play(DWORD reserved, DWORD priority, DWORD flags) = 0;
    virtual HRESULT SetCurrentPosition(DWORD position) = 0;
    // Primary buffer only: the format asked of the mixer (it keeps mixing at
    // the device's own rate, converting everything it is given).
    virtual HRESULT SetFormat(const WAVEFORMATEX* format) = 0;
    // Hundredths of a decibel, DSBVOLUME_MIN (silence) to DSBVOLUME_MAX.
    // On the primary buffer, the volume of everything the output plays.
    virtual HRESULT SetVolume(LONG volume) = 0;
    // Hundredths of a decibel taken off the other side.
    virtual HRESULT SetPan(LONG pan) = 0;
    virtual HRESULT SetFrequency(DWORD frequency) = 0;
    virtual HRESULT Stop() = 0;
    virtual HRESULT Unlock(void* part1, DWORD bytes1, void* part2, DWORD bytes2) = 0;
};

struct IDirectSound3DBuffer : IUnknown {
    virtual HRESULT SetPosition(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD apply) = 0;
    // Inside the minimum distance the sound plays at full volume.
    virtual HRESULT SetMinDistance(D3DVALUE distance, DWORD apply) = 0;
    // Beyond the maximum distance it grows no fainter.
    virtual HRESULT SetMaxDistance(D3DVALUE distance, DWORD apply) = 0;
};

struct IDirectSound3DListener : IUnknown {
    virtual HRESULT SetPosition(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD apply) = 0;
    virtual HRESULT SetOrientation(D3DVALUE frontX, D3DVALUE frontY, D3DVALUE frontZ, D3DVALUE topX,
        D3DVALUE topY, D3DVALUE topZ, DWORD apply)
        = 0;
    virtual HRESULT CommitDeferredSettings() = 0;
};

struct IDirectSound8 : IUnknown {
    virtual HRESULT CreateSoundBuffer(
        const DSBUFFERDESC* description, IDirectSoundBuffer** buffer, IUnknown* outer)
        = 0;
    virtual HRESULT GetCaps(DSCAPS* caps) = 0;
    // The window is taken and not used: sound does not follow the focus.
    virtual HRESULT SetCooperativeLevel(HWND window, DWORD level) = 0;
};

// Whether secondary buffers can hold data of this format: PCM of 8 or 16
// bits, one or two channels, DSBFREQUENCY_MIN to DSBFREQUENCY_MAX frames a
// second, whole frames in the block alignment.
bool isPlayableWaveFormat(const WAVEFORMATEX& format);

// Opens the device: `device` must be null (the default output). DSERR_NODRIVER
// when OpenAL gives no output at all.
HRESULT DirectSoundCreate8(const GUID* device, IDirectSound8** directSound, IUnknown* outer);
