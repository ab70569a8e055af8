/*
 * Provides DirectSound 8 objects on top of the shared OpenAL output. DirectSoundCreate8 acquires
 * the output and wraps it in a SoundCore that the device, its primary buffers, its listener and
 * its secondary buffers all hold. Each secondary buffer keeps its bytes in memory and owns one
 * OpenAL source and buffer; Unlock and pan changes send the whole data to OpenAL again while
 * keeping the play position. 3D settings made with DS3D_DEFERRED wait in the objects until
 * CommitDeferredSettings applies them for the listener and every 3D buffer between one beginUpdate
 * and endUpdate. Every position and direction reaches OpenAL with z negated.
 */
#include "platform/sound/DirectSound.h"

#include "platform/d3d9/CountedObject.h"
#include "platform/sound/AudioOutput.h"

#include <AL/al.h>
#include <AL/alext.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using d3d9::CountedObject;

class SoundBuffer;
class Listener;

// The largest distance the original accepts, its default maximum distance.
constexpr float kDefaultMaxDistance = 1.0e9f;

// Hundredths of a decibel to a linear gain; the minimum is silence.
float volumeToGain(LONG volume)
{
    // The floor of -10000 gives silence rather than 10^-5; -600 gives 10^(-0.3), about 0.5.
    if (volume <= DSBVOLUME_MIN) {
        return 0.0f;
    }
    return static_cast<float>(std::pow(10.0, volume / 2000.0));
}

// The defaults let one value be checked alone, as the distance setters do.
bool isFinite(float a, float b = 0.0f, float c = 0.0f)
{
    return std::isfinite(a) && std::isfinite(b) && std::isfinite(c);
}

// A point or direction of the engine (z forward) as OpenAL has it (z back).
void setSourceVector(ALuint source, ALenum parameter, float x, float y, float z)
{
    alSource3f(source, parameter, x, y, -z);
}

// What a device, its buffers and its listener share; lives while any of them does.
struct SoundCore {
    // Keeps the OpenAL output open for as long as any object of this device lives.
    std::shared_ptr<platform::AudioOutput> output;
    // Set by SetCooperativeLevel; the primary buffer's SetFormat needs at least DSSCL_PRIORITY.
    DWORD cooperativeLevel = 0;
    LONG masterVolume = DSBVOLUME_MAX;
    // Stored by the primary buffer's SetFormat once the format passes its checks.
    WAVEFORMATEX primaryFormat {};
    // The device's one listener, set by its constructor and cleared by its destructor; this
    // pointer holds no reference.
    Listener* listener = nullptr;
    // Every live 3D buffer, so that a commit reaches it; each buffer removes itself in its
    // destructor.
    std::vector<SoundBuffer*> buffers3D;

    void commitDeferred();
};

// A value that DS3D_DEFERRED holds back until the next commit.
template <class T> struct Deferred {
    T value {};
    // Marks a value that is stored but not yet sent to OpenAL.
    bool pending = false;
};

struct Triple {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

// A secondary buffer: m_bytes is the data the caller locks and writes, and m_alBuffer holds the
// copy that m_source plays.
class SoundBuffer final : public CountedObject<IDirectSoundBuffer> {
public:
    static HRESULT create(
        const std::shared_ptr<SoundCore>& core, const DSBUFFERDESC& description, IDirectSoundBuffer** buffer);
    ~SoundBuffer() override;

    HRESULT QueryInterface(REFIID riid, void** object) override;

    HRESULT GetCurrentPosition(DWORD* playCursor, DWORD* writeCursor) override;
    HRESULT GetVolume(LONG* volume) override;
    HRESULT GetPan(LONG* pan) override;
    HRESULT GetFrequency(DWORD* frequency) override;
    HRESULT GetStatus(DWORD* status) override;
    HRESULT Lock(DWORD offset, DWORD bytes, void** part1, DWORD* bytes1, void** part2, DWORD* bytes2,
        DWORD flags) override;
    HRESULT Play(DWORD reserved, DWORD priority, DWORD flags) override;
    HRESULT SetCurrentPosition(DWORD position) override;
    HRESULT SetFormat(const WAVEFORMATEX* format) override;
    HRESULT SetVolume(LONG volume) override;
    HRESULT SetPan(LONG pan) override;
    HRESULT SetFrequency(DWORD frequency) override;
    HRESULT Stop() override;
    HRESULT Unlock(void* part1, DWORD bytes1, void* part2, DWORD bytes2) override;

    // The 3D interface's settings.
    HRESULT setPosition(float x, float y, float z, DWORD apply);
    HRESULT setMinDistance(float distance, DWORD apply);
    HRESULT setMaxDistance(float distance, DWORD apply);
    void applyDeferred();
    // Called by the 3D view as it goes, so the next query makes a new one.
    void forgetView() { m_view = nullptr; }

private:
    SoundBuffer(const std::shared_ptr<SoundCore>& core, const DSBUFFERDESC& description);
    bool is3D() const { return (m_flags & DSBCAPS_CTRL3D) != 0; }
    bool has(DWORD control) const { return (m_flags & control) != 0; }
    ALint sourceState() const;
    DWORD currentFrame() const;
    // Whole blocks only. isPlayableWaveFormat keeps nBlockAlign between 1 and 4, and a buffer has
    // at least DSBSIZE_MIN (4) bytes, so the count is never 0.
    DWORD frameCount() const { return static_cast<DWORD>(m_bytes.size() / m_format.nBlockAlign); }
    bool upload();
    void reload();
    void applyPosition();
    void applyMinDistance();
    void applyMaxDistance();

    std::shared_ptr<SoundCore> m_core;
    DWORD m_flags = 0;
    WAVEFORMATEX m_format {};
    std::vector<uint8_t> m_bytes;
    ALuint m_source = 0;
    ALuint m_alBuffer = 0;
    LONG m_volume = DSBVOLUME_MAX;
    LONG m_pan = DSBPAN_CENTER;
    // DSBFREQUENCY_ORIGINAL stands for the format's own rate.
    DWORD m_frequency = DSBFREQUENCY_ORIGINAL;
    bool m_looping = false;
    // Where the next Play starts while the source is neither playing nor paused.
    DWORD m_startFrame = 0;
    // Starts at the engine origin; create sends these settings to OpenAL for 3D buffers.
    Deferred<Triple> m_position;
    Deferred<float> m_minDistance;
    Deferred<float> m_maxDistance;
    // The 3D view handed out, if any. The view holds a reference to this buffer; this pointer
    // holds none to the view.
    IDirectSound3DBuffer* m_view = nullptr;
};

// The 3D interface of a buffer; keeps the buffer alive while it lives.
class Buffer3D final : public CountedObject<IDirectSound3DBuffer> {
public:
    // The view adds a reference to its buffer so that the buffer outlives it.
    explicit Buffer3D(SoundBuffer* owner)
        : m_owner(owner)
    {
        m_owner->AddRef();
    }
    ~Buffer3D() override
    {
        // The buffer's pointer is cleared first, since Release may destroy the buffer.
        m_owner->forgetView();
        m_owner->Release();
    }

    HRESULT QueryInterface(REFIID riid, void** object) override
    {
        // Asking for the buffer interface gives the owner's.
        if (object != nullptr && riid == IID_IDirectSoundBuffer) {
            return m_owner->QueryInterface(riid, object);
        }
        if (object != nullptr && riid == IID_IDirectSound3DBuffer) {
            *object = static_cast<IDirectSound3DBuffer*>(this);
            AddRef();
            return S_OK;
        }
        return CountedObject<IDirectSound3DBuffer>::QueryInterface(riid, object);
    }
    HRESULT SetPosition(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD apply) override
    {
        return m_owner->setPosition(x, y, z, apply);
    }
    HRESULT SetMinDistance(D3DVALUE distance, DWORD apply) override
    {
        return m_owner->setMinDistance(distance, apply);
    }
    HRESULT SetMaxDistance(D3DVALUE distance, DWORD apply) override
    {
        return m_owner->setMaxDistance(distance, apply);
    }

private:
    SoundBuffer* m_owner;
};

class Listener final : public CountedObject<IDirectSound3DListener> {
public:
    explicit Listener(const std::shared_ptr<SoundCore>& core)
        : m_core(core)
    {
        m_core->listener = this;
        // Front along +z and top along +y in engine terms. After z negation this is OpenAL's
        // default orientation, so nothing is sent until it changes.
        m_orientation.value = { { 0.0f, 0.0f, 1.0f }, { 0.0f, 1.0f, 0.0f } };
    }
    ~Listener() override { m_core->listener = nullptr; }

    HRESULT QueryInterface(REFIID riid, void** object) override
    {
        if (object != nullptr && riid == IID_IDirectSound3DListener) {
            *object = static_cast<IDirectSound3DListener*>(this);
            AddRef();
            return S_OK;
        }
        return CountedObject<IDirectSound3DListener>::QueryInterface(riid, object);
    }

    HRESULT SetPosition(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD apply) override
    {
        if (!isFinite(x, y, z)) {
            return DSERR_INVALIDPARAM;
        }
        m_position.value = { x, y, z };
        m_position.pending = true;
        // Immediate applies every pending listener setting, orientation included.
        if (apply == DS3D_IMMEDIATE) {
            applyDeferred();
        }
        return DS_OK;
    }

    HRESULT SetOrientation(D3DVALUE frontX, D3DVALUE frontY, D3DVALUE frontZ, D3DVALUE topX, D3DVALUE topY,
        D3DVALUE topZ, DWORD apply) override
    {
        // Zero front or top vectors give no direction and are refused.
        const bool frontZero = frontX == 0.0f && frontY == 0.0f && frontZ == 0.0f;
        const bool topZero = topX == 0.0f && topY == 0.0f && topZ == 0.0f;
        if (!isFinite(frontX, frontY, frontZ) || !isFinite(topX, topY, topZ) || frontZero || topZero) {
            return DSERR_INVALIDPARAM;
        }
        m_orientation.value = { { frontX, frontY, frontZ }, { topX, topY, topZ } };
        m_orientation.pending = true;
        if (apply == DS3D_IMMEDIATE) {
            applyDeferred();
        }
        return DS_OK;
    }

    HRESULT CommitDeferredSettings() override
    {
        m_core->commitDeferred();
        return DS_OK;
    }

    void applyDeferred()
    {
        if (m_position.pending) {
            const Triple& p = m_position.value;
            alListener3f(AL_POSITION, p.x, p.y, -p.z);
            m_position.pending = false;
        }
        if (m_orientation.pending) {
            const Triple& f = m_orientation.value.front;
            const Triple& t = m_orientation.value.top;
            const ALfloat orientation[6] = { f.x, f.y, -f.z, t.x, t.y, -t.z };
            alListenerfv(AL_ORIENTATION, orientation);
            m_orientation.pending = false;
        }
    }

private:
    struct Orientation {
        Triple front;
        Triple top;
    };

    std::shared_ptr<SoundCore> m_core;
    Deferred<Triple> m_position;
    Deferred<Orientation> m_orientation;
};

// The listener goes first, then each 3D buffer, all between beginUpdate and endUpdate, so the
// mixer takes them together where the extension allows.
void SoundCore::commitDeferred()
{
    output->beginUpdate();
    if (listener != nullptr) {
        listener->applyDeferred();
    }
    for (SoundBuffer* buffer : buffers3D) {
        buffer->applyDeferred();
    }
    output->endUpdate();
}

// The primary buffer: the output's mix. It carries the listener and the
// master volume; its data cannot be written.
class PrimaryBuffer final : public CountedObject<IDirectSoundBuffer> {
public:
    PrimaryBuffer(const std::shared_ptr<SoundCore>& core, DWORD flags)
        : m_core(core)
        , m_flags(flags)
    {
    }

    HRESULT QueryInterface(REFIID riid, void** object) override
    {
        // Only a primary buffer made with DSBCAPS_CTRL3D gives the listener. All queries share the
        // device's one listener, which the first query creates.
        if (object != nullptr && riid == IID_IDirectSound3DListener) {
            if ((m_flags & DSBCAPS_CTRL3D) == 0) {
                *object = nullptr;
                return E_NOINTERFACE;
            }
            if (m_core->listener != nullptr) {
                m_core->listener->AddRef();
                *object = static_cast<IDirectSound3DListener*>(m_core->listener);
            } else {
                *object = static_cast<IDirectSound3DListener*>(new Listener(m_core));
            }
            return S_OK;
        }
        if (object != nullptr && riid == IID_IDirectSoundBuffer) {
            *object = static_cast<IDirectSoundBuffer*>(this);
            AddRef();
            return S_OK;
        }
        return CountedObject<IDirectSoundBuffer>::QueryInterface(riid, object);
    }

    HRESULT GetCurrentPosition(DWORD* playCursor, DWORD* writeCursor) override
    {
        // The mix has no cursor here; both cursors read 0.
        if (playCursor != nullptr) {
            *playCursor = 0;
        }
        if (writeCursor != nullptr) {
            *writeCursor = 0;
        }
        return DS_OK;
    }
    HRESULT GetVolume(LONG* volume) override
    {
        if (volume == nullptr) {
            return DSERR_INVALIDPARAM;
        }
        if ((m_flags & DSBCAPS_CTRLVOLUME) == 0) {
            return DSERR_CONTROLUNAVAIL;
        }
        *volume = m_core->masterVolume;
        return DS_OK;
    }
    HRESULT GetPan(LONG*) override { return DSERR_CONTROLUNAVAIL; }
    HRESULT GetFrequency(DWORD*) override { return DSERR_CONTROLUNAVAIL; }
    // Reports the mix as always playing and looping.
    HRESULT GetStatus(DWORD* status) override
    {
        if (status == nullptr) {
            return DSERR_INVALIDPARAM;
        }
        *status = DSBSTATUS_PLAYING | DSBSTATUS_LOOPING;
        return DS_OK;
    }
    // The mix cannot be written to.
    HRESULT Lock(DWORD, DWORD, void**, DWORD*, void**, DWORD*, DWORD) override
    {
        return DSERR_PRIOLEVELNEEDED;
    }
    HRESULT Play(DWORD, DWORD, DWORD) override { return DS_OK; }
    HRESULT SetCurrentPosition(DWORD) override { return DSERR_INVALIDCALL; }
    HRESULT SetFormat(const WAVEFORMATEX* format) override
    {
        if (format == nullptr) {
            return DSERR_INVALIDPARAM;
        }
        // The format is recorded in the core only after the level and playability checks.
        if (m_core->cooperativeLevel < DSSCL_PRIORITY) {
            return DSERR_PRIOLEVELNEEDED;
        }
        if (!isPlayableWaveFormat(*format)) {
            return DSERR_BADFORMAT;
        }
        m_core->primaryFormat = *format;
        return DS_OK;
    }
    HRESULT SetVolume(LONG volume) override
    {
        if ((m_flags & DSBCAPS_CTRLVOLUME) == 0) {
            return DSERR_CONTROLUNAVAIL;
        }
        if (volume < DSBVOLUME_MIN || volume > DSBVOLUME_MAX) {
            return DSERR_INVALIDPARAM;
        }
        m_core->masterVolume = volume;
        // The master volume is the listener's gain, which scales every source.
        alListenerf(AL_GAIN, volumeToGain(volume));
        return DS_OK;
    }
    HRESULT SetPan(LONG) override { return DSERR_CONTROLUNAVAIL; }
    HRESULT SetFrequency(DWORD) override { return DSERR_CONTROLUNAVAIL; }
    // Play and Stop leave the mix as it is.
    HRESULT Stop() override { return DS_OK; }
    // Refused, since no lock on the mix can ever succeed.
    HRESULT Unlock(void*, DWORD, void*, DWORD) override { return DSERR_INVALIDPARAM; }

private:
    std::shared_ptr<SoundCore> m_core;
    DWORD m_flags;
};

SoundBuffer::SoundBuffer(const std::shared_ptr<SoundCore>& core, const DSBUFFERDESC& description)
    : m_core(core)
    , m_flags(description.dwFlags)
    , m_format(*description.lpwfxFormat)
    // The original hands out silence in a new buffer too.
    , m_bytes(description.dwBufferBytes, m_format.wBitsPerSample == 8 ? 0x80 : 0x00)
{
    // The 3D defaults that create sends for 3D buffers.
    m_minDistance.value = 1.0f;
    m_maxDistance.value = kDefaultMaxDistance;
}

HRESULT SoundBuffer::create(
    const std::shared_ptr<SoundCore>& core, const DSBUFFERDESC& description, IDirectSoundBuffer** buffer)
{
    const DWORD flags = description.dwFlags;
    if (description.lpwfxFormat == nullptr) {
        return DSERR_INVALIDPARAM;
    }
    if (!isPlayableWaveFormat(*description.lpwfxFormat)) {
        return DSERR_BADFORMAT;
    }
    const bool wants3D = (flags & DSBCAPS_CTRL3D) != 0;
    // The size must lie in DSBSIZE_MIN..DSBSIZE_MAX, 3D buffers must be mono and cannot pan, and
    // hardware and software placement exclude each other.
    if (description.dwBufferBytes < DSBSIZE_MIN || description.dwBufferBytes > DSBSIZE_MAX
        || (wants3D && description.lpwfxFormat->nChannels != 1) || (wants3D && (flags & DSBCAPS_CTRLPAN) != 0)
        || ((flags & DSBCAPS_LOCHARDWARE) != 0 && (flags & DSBCAPS_LOCSOFTWARE) != 0)) {
        return DSERR_INVALIDPARAM;
    }
    // Running out of sources is reported as DSERR_ALLOCATED when hardware was asked for, and
    // otherwise as out of memory.
    const HRESULT noVoice = (flags & DSBCAPS_LOCHARDWARE) != 0 ? DSERR_ALLOCATED : DSERR_OUTOFMEMORY;
    auto* made = new SoundBuffer(core, description);
    made->m_source = core->output->createSource();
    if (made->m_source == 0) {
        // Release reaches the destructor, which skips the source and buffer while they are still
        // 0.
        made->Release();
        return noVoice;
    }
    // Clears earlier errors so that only alGenBuffers is checked.
    alGetError();
    alGenBuffers(1, &made->m_alBuffer);
    if (alGetError() != AL_NO_ERROR || !made->upload()) {
        made->Release();
        return DSERR_OUTOFMEMORY;
    }
    const ALuint source = made->m_source;
    alSourcei(source, AL_BUFFER, static_cast<ALint>(made->m_alBuffer));
    if (wants3D) {
        // 3D buffers sit in world space with rolloff 1 under the inverse-clamped distance model.
        // Their current settings are sent now, and the buffer is registered so commits reach it.
        alSourcei(source, AL_SOURCE_RELATIVE, AL_FALSE);
        alSourcef(source, AL_ROLLOFF_FACTOR, 1.0f);
        made->applyPosition();
        made->applyMinDistance();
        made->applyMaxDistance();
        core->buffers3D.push_back(made);
    } else {
        // Plain buffers play as they are, where the listener stands.
        alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(source, AL_POSITION, 0.0f, 0.0f, 0.0f);
        if (core->output->hasDirectChannels()) {
            alSourcei(source, AL_DIRECT_CHANNELS_SOFT, AL_TRUE);
        }
    }
    *buffer = made;
    return DS_OK;
}

SoundBuffer::~SoundBuffer()
{
    // A no-op for plain buffers, which were never added.
    std::erase(m_core->buffers3D, this);
    if (m_source != 0) {
        // The source lets go of the buffer before deleteSource, so alDeleteBuffers below can free
        // it.
        alSourceStop(m_source);
        alSourcei(m_source, AL_BUFFER, 0);
        m_core->output->deleteSource(m_source);
    }
    if (m_alBuffer != 0) {
        alDeleteBuffers(1, &m_alBuffer);
    }
}

HRESULT SoundBuffer::QueryInterface(REFIID riid, void** object)
{
    if (object != nullptr && riid == IID_IDirectSoundBuffer) {
        *object = static_cast<IDirectSoundBuffer*>(this);
        AddRef();
        return S_OK;
    }
    if (object != nullptr && riid == IID_IDirectSound3DBuffer) {
        if (!is3D()) {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        // One view per buffer: a later query adds a reference to the same one.
        if (m_view != nullptr) {
            m_view->AddRef();
        } else {
            m_view = new Buffer3D(this);
        }
        *object = m_view;
        return S_OK;
    }
    return CountedObject<IDirectSoundBuffer>::QueryInterface(riid, object);
}

// Hands the bytes to OpenAL. 3D buffers go as they are (mono); plain ones
// as 16-bit stereo with the pan taken off each side, sent straight to the
// speakers as the original plays them.
bool SoundBuffer::upload()
{
    const DWORD frames = frameCount();
    const ALsizei rate = static_cast<ALsizei>(m_format.nSamplesPerSec);
    const bool eightBit = m_format.wBitsPerSample == 8;
    alGetError();
    // 3D buffers, and any buffer on an output without direct channels, go in their own format with
    // no pan applied.
    if (is3D() || !m_core->output->hasDirectChannels()) {
        const bool mono = m_format.nChannels == 1;
        const ALenum format = mono ? (eightBit ? AL_FORMAT_MONO8 : AL_FORMAT_MONO16)
                                   : (eightBit ? AL_FORMAT_STEREO8 : AL_FORMAT_STEREO16);
        alBufferData(
            m_alBuffer, format, m_bytes.data(), static_cast<ALsizei>(frames * m_format.nBlockAlign), rate);
        return alGetError() == AL_NO_ERROR;
    }
    // Pan, in hundredths of a decibel, attenuates the opposite side: pan 600 gives a left gain of
    // 10^(-0.3), about 0.5, and a right gain of 1; pan -10000 silences the right.
    const float leftGain = m_pan > 0 ? volumeToGain(-m_pan) : 1.0f;
    const float rightGain = m_pan < 0 ? volumeToGain(m_pan) : 1.0f;
    auto sample = [&](size_t index) -> float {
        if (eightBit) {
            // 8-bit samples are unsigned around 128 and scaled to 16-bit: 255 becomes 32512 and 0
            // becomes -32768.
            return static_cast<float>((static_cast<int>(m_bytes[index]) - 128) * 256);
        }
        // 16-bit samples are little-endian byte pairs.
        return static_cast<float>(static_cast<int16_t>(m_bytes[2 * index] | (m_bytes[2 * index + 1] << 8)));
    };
    std::vector<int16_t> stereo(static_cast<size_t>(frames) * 2);
    const size_t channels = m_format.nChannels;
    for (size_t frame = 0; frame < frames; ++frame) {
        const float left = sample(frame * channels);
        // Mono is duplicated to both sides before the gains.
        const float right = channels == 2 ? sample(frame * channels + 1) : left;
        stereo[2 * frame] = static_cast<int16_t>(std::lround(left * leftGain));
        stereo[2 * frame + 1] = static_cast<int16_t>(std::lround(right * rightGain));
    }
    alBufferData(
        m_alBuffer, AL_FORMAT_STEREO16, stereo.data(), static_cast<ALsizei>(stereo.size() * 2), rate);
    return alGetError() == AL_NO_ERROR;
}

// New data for a buffer the source may be playing: OpenAL only takes data
// for a buffer no source holds, so the source lets go and picks it up again
// where it was.
void SoundBuffer::reload()
{
    // State and position are read before the rewind, which resets both.
    const ALint state = sourceState();
    const DWORD frame = currentFrame();
    alSourceRewind(m_source);
    alSourcei(m_source, AL_BUFFER, 0);
    upload();
    alSourcei(m_source, AL_BUFFER, static_cast<ALint>(m_alBuffer));
    // Clamped into the data. A paused source was rewound above, so it comes back stopped, with
    // this position kept for the next Play.
    m_startFrame = std::min(frame, frameCount() - 1);
    if (state == AL_PLAYING) {
        alSourcei(m_source, AL_SAMPLE_OFFSET, static_cast<ALint>(m_startFrame));
        alSourcePlay(m_source);
        // The offset is already applied, so the next Play must not apply it again.
        m_startFrame = 0;
    }
}

ALint SoundBuffer::sourceState() const
{
    // Stays AL_INITIAL if the query fails.
    ALint state = AL_INITIAL;
    alGetSourcei(m_source, AL_SOURCE_STATE, &state);
    return state;
}

DWORD SoundBuffer::currentFrame() const
{
    const ALint state = sourceState();
    if (state != AL_PLAYING && state != AL_PAUSED) {
        return m_startFrame;
    }
    ALint offset = 0;
    alGetSourcei(m_source, AL_SAMPLE_OFFSET, &offset);
    // The modulo keeps an offset at the very end inside the buffer; negative offsets read as 0.
    return static_cast<DWORD>(std::max(0, offset)) % frameCount();
}

HRESULT SoundBuffer::GetCurrentPosition(DWORD* playCursor, DWORD* writeCursor)
{
    if (playCursor == nullptr && writeCursor == nullptr) {
        return DSERR_INVALIDPARAM;
    }
    // The write cursor equals the play cursor, since data reaches OpenAL only on Unlock.
    const DWORD position = currentFrame() * m_format.nBlockAlign;
    if (playCursor != nullptr) {
        *playCursor = position;
    }
    if (writeCursor != nullptr) {
        *writeCursor = position;
    }
    return DS_OK;
}

HRESULT SoundBuffer::GetVolume(LONG* volume)
{
    if (volume == nullptr) {
        return DSERR_INVALIDPARAM;
    }
    if (!has(DSBCAPS_CTRLVOLUME)) {
        return DSERR_CONTROLUNAVAIL;
    }
    *volume = m_volume;
    return DS_OK;
}

HRESULT SoundBuffer::GetPan(LONG* pan)
{
    if (pan == nullptr) {
        return DSERR_INVALIDPARAM;
    }
    if (!has(DSBCAPS_CTRLPAN)) {
        return DSERR_CONTROLUNAVAIL;
    }
    *pan = m_pan;
    return DS_OK;
}

HRESULT SoundBuffer::GetFrequency(DWORD* frequency)
{
    if (frequency == nullptr) {
        return DSERR_INVALIDPARAM;
    }
    if (!has(DSBCAPS_CTRLFREQUENCY)) {
        return DSERR_CONTROLUNAVAIL;
    }
    *frequency = m_frequency == DSBFREQUENCY_ORIGINAL ? m_format.nSamplesPerSec : m_frequency;
    return DS_OK;
}

HRESULT SoundBuffer::GetStatus(DWORD* status)
{
    if (status == nullptr) {
        return DSERR_INVALIDPARAM;
    }
    *status = 0;
    if (sourceState() == AL_PLAYING) {
        *status = DSBSTATUS_PLAYING | (m_looping ? DSBSTATUS_LOOPING : 0);
    }
    return DS_OK;
}

HRESULT SoundBuffer::Lock(
    DWORD offset, DWORD bytes, void** part1, DWORD* bytes1, void** part2, DWORD* bytes2, DWORD flags)
{
    // part1 and bytes1 are always required.
    if (part1 == nullptr || bytes1 == nullptr) {
        return DSERR_INVALIDPARAM;
    }
    const DWORD size = static_cast<DWORD>(m_bytes.size());
    // DSBLOCK_ENTIREBUFFER overrides bytes; DSBLOCK_FROMWRITECURSOR overrides offset.
    if ((flags & DSBLOCK_ENTIREBUFFER) != 0) {
        bytes = size;
    }
    if ((flags & DSBLOCK_FROMWRITECURSOR) != 0) {
        offset = currentFrame() * m_format.nBlockAlign;
    }
    // The offset must lie inside the data, and bytes must be 1..size.
    if (offset >= size || bytes == 0 || bytes > size) {
        return DSERR_INVALIDPARAM;
    }
    // A lock past the end wraps: with size 1000, offset 800 and 300 bytes, part1 gets 200 bytes at
    // 800 and part2 gets 100 from the start, which needs both part2 and bytes2.
    const DWORD first = std::min(bytes, size - offset);
    const DWORD rest = bytes - first;
    if (rest > 0 && (part2 == nullptr || bytes2 == nullptr)) {
        return DSERR_INVALIDPARAM;
    }
    *part1 = m_bytes.data() + offset;
    *bytes1 = first;
    if (part2 != nullptr) {
        *part2 = rest > 0 ? m_bytes.data() : nullptr;
    }
    if (bytes2 != nullptr) {
        *bytes2 = rest;
    }
    return DS_OK;
}

HRESULT SoundBuffer::Unlock(void* part1, DWORD bytes1, void* part2, DWORD bytes2)
{
    // A part must start inside m_bytes and fit before its end; a null part is accepted only with 0
    // bytes.
    auto inside = [this](void* part, DWORD bytes) {
        if (part == nullptr) {
            return bytes == 0;
        }
        const uint8_t* begin = m_bytes.data();
        const uint8_t* at = static_cast<const uint8_t*>(part);
        return at >= begin && at < begin + m_bytes.size()
            && bytes <= static_cast<size_t>(begin + m_bytes.size() - at);
    };
    if (part1 == nullptr || !inside(part1, bytes1) || !inside(part2, bytes2)) {
        return DSERR_INVALIDPARAM;
    }
    // Sends all the data again, whichever part was written.
    reload();
    return DS_OK;
}

HRESULT SoundBuffer::Play(DWORD reserved, DWORD priority, DWORD flags)
{
    if (reserved != 0 || priority != 0) {
        return DSERR_INVALIDPARAM;
    }
    // The looping flag is updated even while playing, so a second Play can change it.
    m_looping = (flags & DSBPLAY_LOOPING) != 0;
    alSourcei(m_source, AL_LOOPING, m_looping ? AL_TRUE : AL_FALSE);
    const ALint state = sourceState();
    if (state == AL_PLAYING) {
        return DS_OK;
    }
    // A paused source resumes where it stopped; an initial or stopped one starts at m_startFrame.
    // A sound that has ended is stopped with m_startFrame at 0, so it replays from the start.
    if (state != AL_PAUSED && m_startFrame != 0) {
        alSourcei(m_source, AL_SAMPLE_OFFSET, static_cast<ALint>(m_startFrame));
    }
    m_startFrame = 0;
    alSourcePlay(m_source);
    return DS_OK;
}

HRESULT SoundBuffer::SetCurrentPosition(DWORD position)
{
    // Positions past the data are refused.
    if (position >= m_bytes.size()) {
        return DSERR_INVALIDPARAM;
    }
    // Byte positions round down to a whole frame: byte 7 with 4-byte blocks is frame 1.
    const DWORD frame = position / m_format.nBlockAlign;
    const ALint state = sourceState();
    if (state == AL_PLAYING || state == AL_PAUSED) {
        alSourcei(m_source, AL_SAMPLE_OFFSET, static_cast<ALint>(frame));
    } else {
        // Not playing or paused: kept for the next Play.
        m_startFrame = frame;
    }
    return DS_OK;
}

HRESULT SoundBuffer::SetFormat(const WAVEFORMATEX*)
{
    // Only the primary buffer's format can be set.
    return DSERR_INVALIDCALL;
}

HRESULT SoundBuffer::SetVolume(LONG volume)
{
    if (!has(DSBCAPS_CTRLVOLUME)) {
        return DSERR_CONTROLUNAVAIL;
    }
    if (volume < DSBVOLUME_MIN || volume > DSBVOLUME_MAX) {
        return DSERR_INVALIDPARAM;
    }
    m_volume = volume;
    // Scales only this source; the master volume applies on top through the listener.
    alSourcef(m_source, AL_GAIN, volumeToGain(volume));
    return DS_OK;
}

HRESULT SoundBuffer::SetPan(LONG pan)
{
    if (!has(DSBCAPS_CTRLPAN)) {
        return DSERR_CONTROLUNAVAIL;
    }
    if (pan < DSBPAN_LEFT || pan > DSBPAN_RIGHT) {
        return DSERR_INVALIDPARAM;
    }
    // The pan is baked into the uploaded samples, so a change means a reload; an unchanged pan
    // skips it.
    if (pan != m_pan) {
        m_pan = pan;
        reload();
    }
    return DS_OK;
}

HRESULT SoundBuffer::SetFrequency(DWORD frequency)
{
    if (!has(DSBCAPS_CTRLFREQUENCY)) {
        return DSERR_CONTROLUNAVAIL;
    }
    if (frequency != DSBFREQUENCY_ORIGINAL
        && (frequency < DSBFREQUENCY_MIN || frequency > DSBFREQUENCY_MAX)) {
        return DSERR_INVALIDPARAM;
    }
    m_frequency = frequency;
    // Pitch is the played rate over the data's rate: 22050 on 44100 data gives 0.5.
    const DWORD played = frequency == DSBFREQUENCY_ORIGINAL ? m_format.nSamplesPerSec : frequency;
    alSourcef(m_source, AL_PITCH, static_cast<float>(played) / static_cast<float>(m_format.nSamplesPerSec));
    return DS_OK;
}

HRESULT SoundBuffer::Stop()
{
    // Pausing keeps the position, so the next Play resumes there.
    if (sourceState() == AL_PLAYING) {
        alSourcePause(m_source);
    }
    return DS_OK;
}

HRESULT SoundBuffer::setPosition(float x, float y, float z, DWORD apply)
{
    if (!isFinite(x, y, z)) {
        return DSERR_INVALIDPARAM;
    }
    m_position.value = { x, y, z };
    m_position.pending = true;
    if (apply == DS3D_IMMEDIATE) {
        applyPosition();
    }
    return DS_OK;
}

HRESULT SoundBuffer::setMinDistance(float distance, DWORD apply)
{
    // Distances must be finite and positive.
    if (!isFinite(distance) || distance <= 0.0f) {
        return DSERR_INVALIDPARAM;
    }
    m_minDistance.value = distance;
    m_minDistance.pending = true;
    if (apply == DS3D_IMMEDIATE) {
        applyMinDistance();
    }
    return DS_OK;
}

HRESULT SoundBuffer::setMaxDistance(float distance, DWORD apply)
{
    if (!isFinite(distance) || distance <= 0.0f) {
        return DSERR_INVALIDPARAM;
    }
    m_maxDistance.value = distance;
    m_maxDistance.pending = true;
    if (apply == DS3D_IMMEDIATE) {
        applyMaxDistance();
    }
    return DS_OK;
}

// Sends the stored position and marks it applied; a commit calls this only while it is pending.
void SoundBuffer::applyPosition()
{
    setSourceVector(m_source, AL_POSITION, m_position.value.x, m_position.value.y, m_position.value.z);
    m_position.pending = false;
}

void SoundBuffer::applyMinDistance()
{
    alSourcef(m_source, AL_REFERENCE_DISTANCE, m_minDistance.value);
    m_minDistance.pending = false;
}

void SoundBuffer::applyMaxDistance()
{
    alSourcef(m_source, AL_MAX_DISTANCE, m_maxDistance.value);
    m_maxDistance.pending = false;
}

void SoundBuffer::applyDeferred()
{
    if (m_position.pending) {
        applyPosition();
    }
    if (m_minDistance.pending) {
        applyMinDistance();
    }
    if (m_maxDistance.pending) {
        applyMaxDistance();
    }
}

class DirectSoundDevice final : public CountedObject<IDirectSound8> {
public:
    explicit DirectSoundDevice(std::shared_ptr<SoundCore> core)
        : m_core(std::move(core))
    {
    }

    HRESULT CreateSoundBuffer(
        const DSBUFFERDESC* description, IDirectSoundBuffer** buffer, IUnknown* outer) override
    {
        if (buffer == nullptr) {
            return DSERR_INVALIDPARAM;
        }
        *buffer = nullptr;
        // An outer object is refused, and the description must be exactly DSBUFFERDESC's size.
        if (description == nullptr || outer != nullptr || description->dwSize != sizeof(DSBUFFERDESC)) {
            return DSERR_INVALIDPARAM;
        }
        if ((description->dwFlags & DSBCAPS_PRIMARYBUFFER) == 0) {
            return SoundBuffer::create(m_core, *description, buffer);
        }
        // A primary buffer takes no size or format, and only these flags.
        const DWORD primaryControls = DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRL3D | DSBCAPS_CTRLVOLUME
            | DSBCAPS_LOCHARDWARE | DSBCAPS_LOCSOFTWARE;
        if (description->dwBufferBytes != 0 || description->lpwfxFormat != nullptr
            || (description->dwFlags & ~primaryControls) != 0) {
            return DSERR_INVALIDPARAM;
        }
        *buffer = new PrimaryBuffer(m_core, description->dwFlags);
        return DS_OK;
    }

    HRESULT GetCaps(DSCAPS* caps) override
    {
        if (caps == nullptr || caps->dwSize != sizeof(DSCAPS)) {
            return DSERR_INVALIDPARAM;
        }
        // Every mixing and 3D count comes from the output's source limit, which all buffers share.
        const DWORD voices = static_cast<DWORD>(m_core->output->maxSources());
        const DWORD free = static_cast<DWORD>(std::max(0, m_core->output->freeSources()));
        caps->dwFlags = 0;
        caps->dwMinSecondarySampleRate = DSBFREQUENCY_MIN;
        caps->dwMaxSecondarySampleRate = DSBFREQUENCY_MAX;
        caps->dwMaxHwMixingAllBuffers = voices;
        caps->dwFreeHwMixingAllBuffers = free;
        caps->dwMaxHw3DAllBuffers = voices;
        caps->dwFreeHw3DAllBuffers = free;
        return DS_OK;
    }

    HRESULT SetCooperativeLevel(HWND /*window*/, DWORD level) override
    {
        // Accepts DSSCL_NORMAL through DSSCL_WRITEPRIMARY; the window is not used.
        if (level < DSSCL_NORMAL || level > DSSCL_WRITEPRIMARY) {
            return DSERR_INVALIDPARAM;
        }
        m_core->cooperativeLevel = level;
        return DS_OK;
    }

private:
    std::shared_ptr<SoundCore> m_core;
};

} // namespace

bool isPlayableWaveFormat(const WAVEFORMATEX& format)
{
    // Block alignment must match channels and bits: 16-bit stereo needs 4 bytes.
    return format.wFormatTag == WAVE_FORMAT_PCM && (format.nChannels == 1 || format.nChannels == 2)
        && (format.wBitsPerSample == 8 || format.wBitsPerSample == 16)
        && format.nBlockAlign == format.nChannels * format.wBitsPerSample / 8
        && format.nSamplesPerSec >= DSBFREQUENCY_MIN && format.nSamplesPerSec <= DSBFREQUENCY_MAX;
}

HRESULT DirectSoundCreate8(const GUID* device, IDirectSound8** directSound, IUnknown* outer)
{
    if (directSound == nullptr) {
        return DSERR_INVALIDPARAM;
    }
    *directSound = nullptr;
    if (outer != nullptr) {
        return DSERR_INVALIDPARAM;
    }
    // Only the default device (a null GUID) is offered.
    if (device != nullptr) {
        return DSERR_NODRIVER;
    }
    std::shared_ptr<platform::AudioOutput> output = platform::AudioOutput::acquire();
    if (!output) {
        return DSERR_NODRIVER;
    }
    // Each device gets its own core, while all of them share the one output.
    auto core = std::make_shared<SoundCore>();
    core->output = std::move(output);
    *directSound = new DirectSoundDevice(std::move(core));
    return DS_OK;
}
