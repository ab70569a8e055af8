// Buffers of made-up PCM for the DirectSound stand-in's tests, and a device
// whose objects are released before the recorded output is read.
#pragma once

#include "platform/sound/AudioOutput.h"
#include "platform/sound/DirectSound.h"
#include "support/MediaTestSupport.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace sound_test {

// A sine of `frames` frames at `frequency` Hz and peak `amplitude` as
// 16-bit PCM; with two channels the left one only, unless `both`.
std::vector<uint8_t> sine16(
    size_t frames, int channels, double frequency, double amplitude, bool both = false);

WAVEFORMATEX pcmFormat(int channels, int bits, int rate = 44100);

// Waits until the buffer reports that it no longer plays: everything it
// played is mixed. False when that does not come in time.
bool waitUntilStopped(IDirectSoundBuffer* buffer);

class SoundDevice {
public:
    // Opens the device on the wave-file output, priority level.
    SoundDevice();
    ~SoundDevice();
    SoundDevice(const SoundDevice&) = delete;
    SoundDevice& operator=(const SoundDevice&) = delete;

    // A buffer holding the bytes; null (with the result in `result`) when refused.
    IDirectSoundBuffer* buffer(const std::vector<uint8_t>& bytes, const WAVEFORMATEX& format, DWORD flags,
        HRESULT* result = nullptr);
    IDirectSound3DBuffer* view3D(IDirectSoundBuffer* buffer);
    IDirectSound3DListener* listener();
    // The caller takes over the object's reference.
    void forget(IUnknown* object);
    // Waits until the output has mixed that much more (see waitForMixed).
    bool mixFor(double milliseconds);
    // Releases every object and reads what was mixed.
    testing_support::WaveRecording finish();

    IDirectSound8* device = nullptr;
    // The output the device plays on, held so it can be asked how far it mixed.
    std::shared_ptr<platform::AudioOutput> output;

private:
    void releaseAll();
    std::vector<IUnknown*> m_held;
};

} // namespace sound_test
