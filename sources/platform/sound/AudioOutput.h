// The game's one sound output: an OpenAL device and context shared by the
// sound effects, the music and the video's sound. OpenAL has one current
// context per process, so every source of the game lives in this one and
// everything audible is mixed into one stream.
//
// The output opens with the first acquire and closes when the last holder
// lets go. When no sound device can be opened (machines without sound
// hardware), the output is silent, and says so once in the log: OpenAL still
// mixes, into nothing, at the pace of the clock, so sounds start, play for
// their length and end as they would if they were heard. Tests point OpenAL
// Soft at its null or wave-file output through ALSOFT_DRIVERS or ALSOFT_CONF. While the output is open its
// context is current for the whole process; OpenAL calls may then come from any thread (the music streams on
// its own). acquire, release and the source count are thread safe.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

namespace platform {

class AudioOutput {
public:
    // The open output, opened when none is: the named OpenAL device (null
    // names the system's default), else a silent output. Null only when
    // OpenAL can make neither; `error` then says why.
    static std::shared_ptr<AudioOutput> acquire(
        const char* deviceName = nullptr, std::string* error = nullptr);

    ~AudioOutput();
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    bool isSilent() const { return m_silent; }
    // The device's name, or why the output is silent.
    const std::string& description() const { return m_description; }
    // Mixing rate in frames a second.
    int frequency() const { return m_frequency; }

    // How many sources the output mixes at most, and how many are free.
    int maxSources() const { return m_maxSources; }
    int freeSources() const { return m_maxSources - m_usedSources.load(); }
    // A new OpenAL source, counted until deleteSource; 0 when all are taken.
    unsigned createSource();
    void deleteSource(unsigned source);

    // Stereo sources can go straight to the speakers, unpanned.
    bool hasDirectChannels() const { return m_directChannels; }

    // Changes made between the two calls reach the mixer together.
    void beginUpdate();
    void endUpdate();

    // Sample frames mixed since the output opened: how far what is heard
    // has come, and so where a change made now is heard at the earliest (on
    // the wave-file output, the frame of the file). It moves on in the
    // mixer's own steps, on the mixer's thread; -1 when OpenAL cannot tell.
    int64_t mixedFrames() const;

private:
    AudioOutput() = default;
    bool openDevice(const char* deviceName, std::string& error);
    bool openSilent(std::string& error);
    void finishOpening();
    void renderSilently();

    // The OpenAL device and context (opaque here to keep OpenAL out of headers).
    void* m_device = nullptr;
    void* m_context = nullptr;
    bool m_silent = false;
    std::string m_description;
    int m_frequency = 44100;
    int m_maxSources = 0;
    std::atomic<int> m_usedSources { 0 };
    bool m_directChannels = false;
    void (*m_deferUpdates)() = nullptr;
    void (*m_processUpdates)() = nullptr;
    // alcGetInteger64vSOFT when the device tells its clock (cast back to its type to call).
    void (*m_getInteger64)() = nullptr;

    // The silent output's mixing clock.
    std::thread m_renderThread;
    std::atomic<bool> m_stopRendering { false };
    std::atomic<int64_t> m_renderedFrames { 0 };
};

} // namespace platform
