/*
 * Helpers for DirectSound tests: sine16 makes 16-bit little-endian PCM at 44100 Hz, pcmFormat
 * fills a WAVEFORMATEX to match, and waitUntilStopped polls a buffer's status. SoundDevice creates
 * the device on the wave-file output and records in m_held every buffer, 3D view and listener that
 * it hands out. releaseAll lets go of those objects in reverse order, then of the device and then
 * of the output, and `finish` reads the recording only after that.
 */
#include "platform/sound/SoundBufferHelpers.h"

#include <cmath>
#include <numbers>

namespace sound_test {

std::vector<uint8_t> sine16(size_t frames, int channels, double frequency, double amplitude, bool both)
{
    std::vector<uint8_t> bytes;
    bytes.reserve(frames * static_cast<size_t>(channels) * 2);
    for (size_t i = 0; i < frames; ++i) {
        const double value
            = amplitude * std::sin(2.0 * std::numbers::pi * frequency * static_cast<double>(i) / 44100.0);
        // An amplitude of 1.0 maps to a peak of 32767.
        const auto sample = static_cast<int16_t>(std::lround(value * 32767.0));
        for (int channel = 0; channel < channels; ++channel) {
            // The second channel and any later ones get silence unless `both` is set.
            const int16_t out = channel == 0 || both ? sample : 0;
            // Low byte first: the samples are little-endian.
            bytes.push_back(static_cast<uint8_t>(out & 0xFF));
            bytes.push_back(static_cast<uint8_t>((out >> 8) & 0xFF));
        }
    }
    return bytes;
}

WAVEFORMATEX pcmFormat(int channels, int bits, int rate)
{
    WAVEFORMATEX format {};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = static_cast<WORD>(channels);
    format.nSamplesPerSec = static_cast<DWORD>(rate);
    format.wBitsPerSample = static_cast<WORD>(bits);
    // Bytes per frame: 2 channels of 16 bits give 4, so nAvgBytesPerSec is 44100 × 4 = 176400.
    format.nBlockAlign = static_cast<WORD>(channels * bits / 8);
    format.nAvgBytesPerSec = format.nSamplesPerSec * format.nBlockAlign;
    return format;
}

bool waitUntilStopped(IDirectSoundBuffer* buffer)
{
    return testing_support::waitFor([buffer] {
        // Only a successful GetStatus that reports zero counts as stopped; status starts as
        // playing, so nothing else does.
        DWORD status = DSBSTATUS_PLAYING;
        return SUCCEEDED(buffer->GetStatus(&status)) && status == 0;
    });
}

SoundDevice::SoundDevice()
{
    testing_support::useWaveFileOutput();
    // When creation fails, device stays null and no output is acquired, so mixFor returns false.
    if (SUCCEEDED(DirectSoundCreate8(nullptr, &device, nullptr))) {
        device->SetCooperativeLevel(nullptr, DSSCL_PRIORITY);
        output = platform::AudioOutput::acquire();
    }
}

SoundDevice::~SoundDevice()
{
    releaseAll();
}

void SoundDevice::releaseAll()
{
    // Objects made later, such as 3D views of earlier buffers, are released before the objects
    // they came from.
    for (auto it = m_held.rbegin(); it != m_held.rend(); ++it) {
        (*it)->Release();
    }
    m_held.clear();
    if (device != nullptr) {
        device->Release();
        device = nullptr;
    }
    // The output goes last, after the device that plays on it.
    output.reset();
}

IDirectSoundBuffer* SoundDevice::buffer(
    const std::vector<uint8_t>& bytes, const WAVEFORMATEX& format, DWORD flags, HRESULT* result)
{
    // The description needs a non-const format, so it points at this local copy.
    WAVEFORMATEX copy = format;
    DSBUFFERDESC description {};
    description.dwSize = sizeof(DSBUFFERDESC);
    description.dwFlags = flags;
    description.dwBufferBytes = static_cast<DWORD>(bytes.size());
    description.lpwfxFormat = &copy;
    IDirectSoundBuffer* made = nullptr;
    const HRESULT created = device->CreateSoundBuffer(&description, &made, nullptr);
    // The result is reported whether or not creation succeeded.
    if (result != nullptr) {
        *result = created;
    }
    if (FAILED(created)) {
        return nullptr;
    }
    m_held.push_back(made);
    void* part1 = nullptr;
    void* part2 = nullptr;
    DWORD bytes1 = 0;
    DWORD bytes2 = 0;
    // Locking the entire buffer puts all of it in the first part, so bytes1 is the size of the
    // buffer. If the lock fails, the buffer is returned without the bytes.
    if (SUCCEEDED(made->Lock(0, 0, &part1, &bytes1, &part2, &bytes2, DSBLOCK_ENTIREBUFFER))) {
        std::copy(bytes.begin(), bytes.begin() + bytes1, static_cast<uint8_t*>(part1));
        made->Unlock(part1, bytes1, part2, bytes2);
    }
    return made;
}

IDirectSound3DBuffer* SoundDevice::view3D(IDirectSoundBuffer* owner)
{
    void* view = nullptr;
    if (owner == nullptr || FAILED(owner->QueryInterface(IID_IDirectSound3DBuffer, &view))) {
        return nullptr;
    }
    auto* buffer3D = static_cast<IDirectSound3DBuffer*>(view);
    m_held.push_back(buffer3D);
    return buffer3D;
}

IDirectSound3DListener* SoundDevice::listener()
{
    DSBUFFERDESC description {};
    description.dwSize = sizeof(DSBUFFERDESC);
    description.dwFlags = DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRL3D;
    IDirectSoundBuffer* primary = nullptr;
    if (FAILED(device->CreateSoundBuffer(&description, &primary, nullptr))) {
        return nullptr;
    }
    void* found = nullptr;
    const HRESULT result = primary->QueryInterface(IID_IDirectSound3DListener, &found);
    // The primary buffer is released straight away; the listener holds its own reference from
    // QueryInterface, and m_held keeps only that.
    primary->Release();
    if (FAILED(result)) {
        return nullptr;
    }
    auto* made = static_cast<IDirectSound3DListener*>(found);
    m_held.push_back(made);
    return made;
}

void SoundDevice::forget(IUnknown* object)
{
    // Removes every entry for the object, so that releaseAll no longer releases it.
    std::erase(m_held, object);
}

bool SoundDevice::mixFor(double milliseconds)
{
    return output && testing_support::waitForMixed(*output, milliseconds);
}

testing_support::WaveRecording SoundDevice::finish()
{
    // Everything is released first, so the output has been let go before its recording is read.
    releaseAll();
    return testing_support::readWaveOutput();
}

} // namespace sound_test
