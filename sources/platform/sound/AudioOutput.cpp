/*
 * Keeps one shared OpenAL output alive while any holder has it: acquire hands out the live
 * instance from a weak pointer under a mutex, or opens a new one. Opening tries the named or
 * default device first. When that fails, it falls back to a loopback device that a background
 * thread renders into a scratch buffer at the pace of the steady clock. Both paths end in
 * finishOpening, which reads the source limits and optional extensions. mixedFrames reports
 * progress from the device clock or, when silent, from the render thread's frame count.
 */
#include "platform/sound/AudioOutput.h"

#include "platform/LogSink.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <vector>

namespace platform {

namespace {

// Guards g_output so that two first callers cannot both open a device.
std::mutex g_outputMutex;
// Weak, so the output closes when the last shared_ptr holder lets go rather than living on here.
std::weak_ptr<AudioOutput> g_output;

constexpr int kSilentFrequency = 44100;
// Frames rendered per call; the scratch buffer holds one chunk of 16-bit stereo.
constexpr int kRenderChunkFrames = 1024;
// After a stall the silent mixer catches up by at most this much at once;
// its sounds then end late by the rest, as a stalled device's would.
constexpr int64_t kMaxCatchUpFrames = kSilentFrequency;
// Sleep between rendering rounds; at 44100 Hz about 441 frames fall due each round.
constexpr auto kRenderPeriod = std::chrono::milliseconds(10);

using RenderSamples = void (*)(ALCdevice*, ALCvoid*, ALCsizei);
// alcRenderSamplesSOFT, looked up in openSilent and called from the render thread.
RenderSamples g_renderSamples = nullptr;

ALCdevice* asDevice(void* device)
{
    return static_cast<ALCdevice*>(device);
}

ALCcontext* asContext(void* context)
{
    return static_cast<ALCcontext*>(context);
}

// A context on the device, made current; null (the device closed) when refused.
ALCcontext* makeCurrentContext(ALCdevice* device, const ALCint* attributes)
{
    // On any failure the device is closed here, so callers only have to report the error.
    ALCcontext* context = alcCreateContext(device, attributes);
    if (context != nullptr && alcMakeContextCurrent(context) == ALC_TRUE) {
        return context;
    }
    if (context != nullptr) {
        alcDestroyContext(context);
    }
    alcCloseDevice(device);
    return nullptr;
}

} // namespace

std::shared_ptr<AudioOutput> AudioOutput::acquire(const char* deviceName, std::string* error)
{
    std::lock_guard lock(g_outputMutex);
    // An output still held elsewhere is shared, whatever device name this caller passes.
    if (std::shared_ptr<AudioOutput> output = g_output.lock()) {
        return output;
    }
    // Made with new rather than make_shared because the constructor is private.
    std::shared_ptr<AudioOutput> output(new AudioOutput());
    std::string reason;
    if (!output->openDevice(deviceName, reason)) {
        std::string silentReason;
        // When even the silent output fails, both reasons go into error, joined by "; ".
        if (!output->openSilent(silentReason)) {
            if (error != nullptr) {
                *error = reason + "; " + silentReason;
            }
            return nullptr;
        }
        // The silent output's description is the reason the device failed.
        output->m_description = reason;
        platform::logWarning("OpenAL: %s; the game runs silent", reason.c_str());
    }
    // Reached only with a current context from one of the two paths.
    output->finishOpening();
    g_output = output;
    return output;
}

bool AudioOutput::openDevice(const char* deviceName, std::string& error)
{
    ALCdevice* device = alcOpenDevice(deviceName);
    if (device == nullptr) {
        error = deviceName != nullptr
            ? std::string("the sound device \"") + deviceName + "\" cannot be opened"
            : std::string("no sound device can be opened");
        return false;
    }
    ALCcontext* context = makeCurrentContext(device, nullptr);
    if (context == nullptr) {
        error = "the sound device refuses a mixing context";
        return false;
    }
    m_device = device;
    m_context = context;
    // The device's own name becomes the description, or empty when OpenAL gives none.
    const ALCchar* name = alcGetString(device, ALC_DEVICE_SPECIFIER);
    m_description = name != nullptr ? name : "";
    ALCint frequency = 0;
    alcGetIntegerv(device, ALC_FREQUENCY, 1, &frequency);
    // The default 44100 stays when the device does not report its rate.
    if (frequency > 0) {
        m_frequency = frequency;
    }
    return true;
}

bool AudioOutput::openSilent(std::string& error)
{
    // Without the loopback extension there is no way to mix without hardware.
    if (alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback") == ALC_FALSE) {
        error = "this OpenAL cannot mix without a device";
        return false;
    }
    auto openLoopback = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
        alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    // Stored globally; the render thread calls it through g_renderSamples.
    g_renderSamples = reinterpret_cast<RenderSamples>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    if (openLoopback == nullptr || g_renderSamples == nullptr) {
        error = "this OpenAL cannot mix without a device";
        return false;
    }
    ALCdevice* device = openLoopback(nullptr);
    if (device == nullptr) {
        error = "OpenAL cannot mix without a device";
        return false;
    }
    // Stereo 16-bit at kSilentFrequency, matching the scratch buffer renderSilently fills.
    const ALCint attributes[] = { ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT,
        ALC_SHORT_SOFT, ALC_FREQUENCY, kSilentFrequency, 0 };
    ALCcontext* context = makeCurrentContext(device, attributes);
    if (context == nullptr) {
        error = "OpenAL cannot mix without a device";
        return false;
    }
    m_device = device;
    m_context = context;
    m_silent = true;
    m_frequency = kSilentFrequency;
    // Started last, after m_device and m_frequency are set, since the thread reads both.
    m_renderThread = std::thread([this] { renderSilently(); });
    return true;
}

void AudioOutput::finishOpening()
{
    ALCint mono = 0;
    ALCint stereo = 0;
    alcGetIntegerv(asDevice(m_device), ALC_MONO_SOURCES, 1, &mono);
    alcGetIntegerv(asDevice(m_device), ALC_STEREO_SOURCES, 1, &stereo);
    // The sum of mono and stereo slots; negative or unreported counts add nothing.
    m_maxSources = std::max(0, mono) + std::max(0, stereo);
    m_directChannels = alIsExtensionPresent("AL_SOFT_direct_channels") == AL_TRUE;
    // The device clock is asked for only on a real device; the silent output counts its own
    // frames.
    if (!m_silent && alcIsExtensionPresent(asDevice(m_device), "ALC_SOFT_device_clock") == ALC_TRUE) {
        m_getInteger64
            = reinterpret_cast<void (*)()>(alcGetProcAddress(asDevice(m_device), "alcGetInteger64vSOFT"));
    }
    if (alIsExtensionPresent("AL_SOFT_deferred_updates") == AL_TRUE) {
        m_deferUpdates = reinterpret_cast<void (*)()>(alGetProcAddress("alDeferUpdatesSOFT"));
        m_processUpdates = reinterpret_cast<void (*)()>(alGetProcAddress("alProcessUpdatesSOFT"));
    }
    // Sounds fade as a point source in air does: inversely with distance,
    // held at full strength inside the reference distance.
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
}

AudioOutput::~AudioOutput()
{
    // The render thread uses the device, so it is stopped and joined before the context and device
    // are destroyed.
    if (m_renderThread.joinable()) {
        m_stopRendering = true;
        m_renderThread.join();
    }
    // A new output may already be current when this one closes late.
    if (alcGetCurrentContext() == asContext(m_context)) {
        alcMakeContextCurrent(nullptr);
    }
    if (m_context != nullptr) {
        alcDestroyContext(asContext(m_context));
    }
    if (m_device != nullptr) {
        alcCloseDevice(asDevice(m_device));
    }
}

unsigned AudioOutput::createSource()
{
    // fetch_add reserves a slot before the source exists, so concurrent callers cannot pass
    // m_maxSources together. With 32 sources all in use, fetch_add returns 32, the slot is given
    // back and 0 is returned.
    if (m_usedSources.fetch_add(1) >= m_maxSources) {
        --m_usedSources;
        return 0;
    }
    // Clears any earlier error so the check below reflects alGenSources only.
    alGetError();
    ALuint source = 0;
    alGenSources(1, &source);
    // Name 0 is treated as failure because callers take 0 to mean no source.
    if (alGetError() != AL_NO_ERROR || source == 0) {
        --m_usedSources;
        return 0;
    }
    return source;
}

void AudioOutput::deleteSource(unsigned source)
{
    // 0 is createSource's failure value and holds no slot.
    if (source == 0) {
        return;
    }
    ALuint name = source;
    alDeleteSources(1, &name);
    --m_usedSources;
}

void AudioOutput::beginUpdate()
{
    // Without the deferred-updates extension, both calls do nothing and each change reaches the
    // mixer on its own.
    if (m_deferUpdates != nullptr) {
        m_deferUpdates();
    }
}

void AudioOutput::endUpdate()
{
    if (m_processUpdates != nullptr) {
        m_processUpdates();
    }
}

int64_t AudioOutput::mixedFrames() const
{
    // On the silent output, the render thread's count of rendered frames.
    if (m_silent) {
        return m_renderedFrames.load();
    }
    if (m_getInteger64 == nullptr) {
        return -1;
    }
    // Stays -1 when the query fails. At 44100 Hz, one frame reads 22675 ns; 22675 × 44100 +
    // 500000000 = 1499967500, and dividing by 1e9 gives 1.
    ALCint64SOFT nanoseconds = -1;
    reinterpret_cast<LPALCGETINTEGER64VSOFT>(m_getInteger64)(
        asDevice(m_device), ALC_DEVICE_CLOCK_SOFT, 1, &nanoseconds);
    if (nanoseconds < 0) {
        return -1;
    }
    // The clock counts whole frames in nanoseconds rounded down: rounding
    // back to the nearest frame undoes that exactly.
    return (nanoseconds * m_frequency + 500000000) / 1000000000;
}

void AudioOutput::renderSilently()
{
    // Two int16 per frame for one chunk of stereo 16-bit; the rendered audio is discarded.
    std::vector<int16_t> scratch(static_cast<size_t>(kRenderChunkFrames) * 2);
    auto start = std::chrono::steady_clock::now();
    int64_t rendered = 0;
    while (!m_stopRendering) {
        std::this_thread::sleep_for(kRenderPeriod);
        const auto elapsed = std::chrono::steady_clock::now() - start;
        // Frames due since start at the mixing rate: after 10 ms at 44100 Hz, 10000 × 44100 /
        // 1000000 = 441.
        const int64_t due
            = std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count() * m_frequency / 1000000;
        int64_t frames = due - rendered;
        // After a 3 s stall, 132300 frames are due; rendered jumps to due - 44100 and only 44100
        // are rendered, so m_renderedFrames skips the rest.
        if (frames > kMaxCatchUpFrames) {
            rendered = due - kMaxCatchUpFrames;
            frames = kMaxCatchUpFrames;
        }
        // Rendered in chunks of at most kRenderChunkFrames so scratch suffices; 441 frames take
        // one call.
        while (frames > 0) {
            const int chunk = static_cast<int>(std::min<int64_t>(frames, kRenderChunkFrames));
            g_renderSamples(asDevice(m_device), scratch.data(), chunk);
            frames -= chunk;
            rendered += chunk;
            m_renderedFrames += chunk;
        }
    }
}

} // namespace platform
