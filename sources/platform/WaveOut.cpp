/*
 * Plays WinMM-style wave headers through one OpenAL streaming source per device. waveOutWrite puts
 * each header's whole sample frames into an OpenAL buffer, queues it on the source, and starts the
 * source when it is not playing. A per-device completion thread unqueues played buffers, marks
 * their headers done and calls WOM_DONE for them with the lock released. Queue bookkeeping, frame
 * counters and header flags change under the device lock, and waveOutReset and waveOutClose meet
 * the completion thread through the delivered condition and a join. waveOutGetPosition adds the
 * frames of unqueued buffers to the source's offset.
 */
#include "platform/WaveOut.h"

#include "platform/LogSink.h"
#include "platform/sound/AudioOutput.h"

#include <AL/al.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// How often the completion thread looks for played buffers while some are
// queued: far below the length of any buffer worth streaming.
constexpr std::chrono::milliseconds kPollPeriod(4);

// One buffer on the source, the header it came from, and its whole frames, which move between the
// frame counters when the buffer is unqueued.
struct Queued {
    ALuint buffer;
    WAVEHDR* header;
    uint64_t frames;
};

} // namespace

// The object behind HWAVEOUT. Fields from `lock` down to `lastPosition` are shared with the
// completion thread and changed under `lock`; the fields above are set in waveOutOpen before that
// thread starts.
struct WaveOutDevice {
    std::shared_ptr<platform::AudioOutput> output;
    ALuint source = 0;
    ALenum alFormat = 0;
    ALsizei rate = 0;
    UINT blockAlign = 0;
    WaveOutProc callback = nullptr;
    DWORD_PTR instance = 0;

    std::mutex lock;
    std::condition_variable wake; // the completion thread waits on it
    std::condition_variable delivered; // waveOutReset waits on it
    std::deque<Queued> queued; // in the source's queue order
    std::deque<WAVEHDR*> finished; // played, not yet called back
    // True while a batch is being called back with the lock released; waveOutReset waits for it to
    // turn false, so no WOM_DONE is still in flight when reset returns.
    bool delivering = false;
    bool closing = false;
    std::vector<ALuint> spareBuffers;
    uint64_t unqueuedFrames = 0; // played and taken off the source
    uint64_t queuedFrames = 0; // still on the source
    // The largest position reported so far; waveOutGetPosition never returns less, and reset sets
    // it to 0.
    uint64_t lastPosition = 0;
    std::thread completion;

    void notify(UINT message, WAVEHDR* header)
    {
        if (callback != nullptr) {
            callback(this, message, instance, reinterpret_cast<DWORD_PTR>(header), 0);
        }
    }

    ALint state()
    {
        ALint value = AL_INITIAL;
        alGetSourcei(source, AL_SOURCE_STATE, &value);
        return value;
    }

    // Takes up to `limit` played buffers off the source; their headers go to
    // the finished list in order. A stopped source counts every buffer as
    // played.
    void reapLocked(size_t limit = SIZE_MAX)
    {
        ALint processed = 0;
        alGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
        for (; processed > 0 && limit > 0 && !queued.empty(); --processed, --limit) {
            ALuint buffer = 0;
            // OpenAL unqueues in queue order, which is the order of `queued`, so the buffer taken
            // off is the one at the front.
            alSourceUnqueueBuffers(source, 1, &buffer);
            Queued done = queued.front();
            queued.pop_front();
            spareBuffers.push_back(done.buffer);
            unqueuedFrames += done.frames;
            queuedFrames -= done.frames;
            finishLocked(done.header);
        }
    }

    void finishLocked(WAVEHDR* header)
    {
        // Clearing WHDR_INQUEUE lets the header be unprepared or written again.
        header->dwFlags = (header->dwFlags & ~WHDR_INQUEUE) | WHDR_DONE;
        finished.push_back(header);
    }

    void completionLoop()
    {
        std::unique_lock<std::mutex> guard(lock);
        for (;;) {
            reapLocked();
            if (!finished.empty()) {
                // The batch is taken out so the callbacks run without the lock, and writes and
                // position queries can go on meanwhile; `continue` then reaps again, since more
                // buffers may have played during the callbacks.
                std::deque<WAVEHDR*> batch;
                batch.swap(finished);
                delivering = true;
                guard.unlock();
                for (WAVEHDR* header : batch) {
                    notify(WOM_DONE, header);
                }
                guard.lock();
                delivering = false;
                delivered.notify_all();
                continue;
            }
            // Closing is checked only after the finished list has been delivered, so every header
            // gets its WOM_DONE before the thread ends.
            if (closing) {
                return;
            }
            // With nothing queued, only a write, reset or close can create work, so this wait has
            // no timeout.
            if (queued.empty()) {
                wake.wait(guard);
            } else {
                wake.wait_for(guard, kPollPeriod);
            }
        }
    }
};

namespace {

ALenum alFormatFor(const WAVEFORMATEX& format)
{
    // The block alignment must match channels and bits: 16-bit stereo needs 2 * 16 / 8 = 4.
    if (format.wFormatTag != WAVE_FORMAT_PCM || format.nSamplesPerSec == 0
        || format.nBlockAlign != format.nChannels * format.wBitsPerSample / 8) {
        return 0;
    }
    if (format.nChannels == 1) {
        return format.wBitsPerSample == 8 ? AL_FORMAT_MONO8
            : format.wBitsPerSample == 16 ? AL_FORMAT_MONO16
                                          : 0;
    }
    if (format.nChannels == 2) {
        return format.wBitsPerSample == 8 ? AL_FORMAT_STEREO8
            : format.wBitsPerSample == 16 ? AL_FORMAT_STEREO16
                                          : 0;
    }
    return 0;
}

} // namespace

MMRESULT waveOutOpen(HWAVEOUT* handle, UINT deviceId, const WAVEFORMATEX* format, DWORD_PTR callback,
    DWORD_PTR instance, DWORD flags)
{
    if (handle == nullptr || format == nullptr) {
        return MMSYSERR_INVALPARAM;
    }
    *handle = nullptr;
    if (deviceId != WAVE_MAPPER && deviceId != 0) {
        return MMSYSERR_BADDEVICEID;
    }
    if (flags != CALLBACK_NULL && flags != CALLBACK_FUNCTION) {
        return MMSYSERR_INVALFLAG;
    }
    ALenum alFormat = alFormatFor(*format);
    if (alFormat == 0) {
        return WAVERR_BADFORMAT;
    }
    // Each device holds a share of the output, and waveOutClose drops it along with the device.
    std::shared_ptr<platform::AudioOutput> output = platform::AudioOutput::acquire();
    if (!output) {
        return MMSYSERR_NODRIVER;
    }
    const ALuint source = output->createSource();
    if (source == 0) {
        platform::logWarning("Wave output: OpenAL gives no source");
        return MMSYSERR_NOMEM;
    }
    // Plain stereo or mono output, untouched by the 3D listener.
    alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(source, AL_POSITION, 0.0f, 0.0f, 0.0f);
    alSourcef(source, AL_ROLLOFF_FACTOR, 0.0f);

    auto* device = new WaveOutDevice;
    device->output = std::move(output);
    device->source = source;
    device->alFormat = alFormat;
    device->rate = static_cast<ALsizei>(format->nSamplesPerSec);
    device->blockAlign = format->nBlockAlign;
    if (flags == CALLBACK_FUNCTION) {
        device->callback = reinterpret_cast<WaveOutProc>(callback);
        device->instance = instance;
    }
    // Every field is set before the thread starts; WOM_OPEN then follows on the caller's thread.
    device->completion = std::thread([device] { device->completionLoop(); });
    device->notify(WOM_OPEN, nullptr);
    *handle = device;
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutClose(HWAVEOUT handle)
{
    if (handle == nullptr) {
        return MMSYSERR_INVALHANDLE;
    }
    {
        std::lock_guard<std::mutex> guard(handle->lock);
        // Headers that have played but not yet been called back don't block closing: the
        // completion thread delivers them before it sees `closing`.
        if (!handle->queued.empty()) {
            return WAVERR_STILLPLAYING;
        }
        handle->closing = true;
    }
    handle->wake.notify_all();
    handle->completion.join();
    handle->notify(WOM_CLOSE, nullptr);
    alSourceStop(handle->source);
    alSourcei(handle->source, AL_BUFFER, 0);
    handle->output->deleteSource(handle->source);
    if (!handle->spareBuffers.empty()) {
        alDeleteBuffers(static_cast<ALsizei>(handle->spareBuffers.size()), handle->spareBuffers.data());
    }
    // The output closes with its last holder.
    delete handle;
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutPrepareHeader(HWAVEOUT handle, WAVEHDR* header, UINT size)
{
    if (handle == nullptr) {
        return MMSYSERR_INVALHANDLE;
    }
    if (header == nullptr || size < sizeof(WAVEHDR) || header->lpData == nullptr) {
        return MMSYSERR_INVALPARAM;
    }
    // Preparing only sets the flag; the data is read when the header is written.
    header->dwFlags |= WHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutUnprepareHeader(HWAVEOUT handle, WAVEHDR* header, UINT size)
{
    if (handle == nullptr) {
        return MMSYSERR_INVALHANDLE;
    }
    if (header == nullptr || size < sizeof(WAVEHDR)) {
        return MMSYSERR_INVALPARAM;
    }
    std::lock_guard<std::mutex> guard(handle->lock);
    if ((header->dwFlags & WHDR_INQUEUE) != 0) {
        return WAVERR_STILLPLAYING;
    }
    header->dwFlags &= ~WHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutWrite(HWAVEOUT handle, WAVEHDR* header, UINT size)
{
    if (handle == nullptr) {
        return MMSYSERR_INVALHANDLE;
    }
    if (header == nullptr || size < sizeof(WAVEHDR)) {
        return MMSYSERR_INVALPARAM;
    }
    if ((header->dwFlags & WHDR_PREPARED) == 0) {
        return WAVERR_UNPREPARED;
    }
    std::lock_guard<std::mutex> guard(handle->lock);
    if ((header->dwFlags & WHDR_INQUEUE) != 0) {
        return WAVERR_STILLPLAYING;
    }
    header->dwFlags = (header->dwFlags & ~WHDR_DONE) | WHDR_INQUEUE;
    // Only whole frames are queued: 1001 bytes at block align 4 give 250 frames, so 1000 bytes
    // play.
    uint64_t frames = header->dwBufferLength / handle->blockAlign;
    if (frames == 0) {
        // An empty header goes straight to the finished list, and the woken completion thread
        // calls it back.
        handle->finishLocked(header);
        handle->wake.notify_one();
        return MMSYSERR_NOERROR;
    }
    // A source that ran dry must not play its old buffers again when it is
    // started anew, so they come off first.
    handle->reapLocked();
    ALuint buffer = 0;
    if (!handle->spareBuffers.empty()) {
        buffer = handle->spareBuffers.back();
        handle->spareBuffers.pop_back();
    } else {
        alGenBuffers(1, &buffer);
    }
    // Clears any earlier error, so the check below sees only the error from alBufferData.
    alGetError();
    alBufferData(buffer, handle->alFormat, header->lpData, static_cast<ALsizei>(frames * handle->blockAlign),
        handle->rate);
    if (alGetError() != AL_NO_ERROR) {
        // On failure the buffer goes back to the spares and the header is left unqueued, so it can
        // be written again.
        handle->spareBuffers.push_back(buffer);
        header->dwFlags &= ~WHDR_INQUEUE;
        return MMSYSERR_NOMEM;
    }
    alSourceQueueBuffers(handle->source, 1, &buffer);
    handle->queued.push_back({ buffer, header, frames });
    handle->queuedFrames += frames;
    ALint state = handle->state();
    if (state == AL_STOPPED) {
        // It ran dry between the reap and the queueing: every buffer counts
        // as played now, and only the new one has not been.
        handle->reapLocked(handle->queued.size() - 1);
    }
    // Starts a source that is new, reset or has run dry; a source that is already playing reaches
    // the new buffer through its queue.
    if (state != AL_PLAYING) {
        alSourcePlay(handle->source);
    }
    handle->wake.notify_one();
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutReset(HWAVEOUT handle)
{
    if (handle == nullptr) {
        return MMSYSERR_INVALHANDLE;
    }
    std::unique_lock<std::mutex> guard(handle->lock);
    // Stopping marks every queued buffer as processed, so the reap moves them all to the finished
    // list; the counters are zeroed after the reap because the reap adds to them.
    alSourceStop(handle->source);
    handle->reapLocked();
    handle->unqueuedFrames = 0;
    handle->queuedFrames = 0;
    handle->lastPosition = 0;
    handle->wake.notify_one();
    // Waiting releases the lock so the completion thread can deliver the headers; reset returns
    // once none is left or in flight.
    handle->delivered.wait(guard, [handle] { return handle->finished.empty() && !handle->delivering; });
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutGetPosition(HWAVEOUT handle, MMTIME* time, UINT size)
{
    if (handle == nullptr) {
        return MMSYSERR_INVALHANDLE;
    }
    if (time == nullptr || size < sizeof(MMTIME)) {
        return MMSYSERR_INVALPARAM;
    }
    uint64_t frames = 0;
    {
        std::lock_guard<std::mutex> guard(handle->lock);
        ALint state = handle->state();
        uint64_t onSource = 0;
        // The sample offset counts from the first buffer still on the source, which unqueuedFrames
        // does not yet include; a stopped source has played everything it holds. Example: one
        // 1000-frame buffer unqueued and the next at offset 300 give 1300.
        if (state == AL_PLAYING || state == AL_PAUSED) {
            ALint offset = 0;
            alGetSourcei(handle->source, AL_SAMPLE_OFFSET, &offset);
            onSource = offset > 0 ? static_cast<uint64_t>(offset) : 0;
        } else if (state == AL_STOPPED) {
            onSource = handle->queuedFrames;
        }
        // A source that stops between the two queries reads as offset 0.
        frames = std::max(handle->lastPosition, handle->unqueuedFrames + onSource);
        handle->lastPosition = frames;
    }
    switch (time->wType) {
    case TIME_BYTES:
        time->u.cb = static_cast<DWORD>(frames * handle->blockAlign);
        break;
    case TIME_MS:
        // Example: 1300 frames at 22050 Hz give 1300 * 1000 / 22050 = 58 ms; in bytes at block
        // align 4 they give 5200.
        time->u.ms = static_cast<DWORD>(frames * 1000 / static_cast<uint64_t>(handle->rate));
        break;
    default:
        time->wType = TIME_SAMPLES;
        time->u.sample = static_cast<DWORD>(frames);
        break;
    }
    return MMSYSERR_NOERROR;
}
