/*
 * Plays one Ogg Vorbis file by decoding it into four OpenAL buffers that cycle through a single
 * source. open() checks the file, sets up the source and buffers, and starts a worker thread
 * running run(). While m_playing is set, the worker calls service() every 20 ms. service() takes
 * back the buffers that have been heard, advancing m_queueStart, refills the free ones through
 * fillQueue() and decodeInto(), and restarts a source that ran dry. Every member is shared with
 * that thread and guarded by m_mutex. The public methods take the lock, and the private helpers
 * expect it to be held already. Each buffer is either in m_freeBuffers or queued on the source
 * with one matching entry in m_queuedFrames.
 */
#include "platform/sound/MusicStream.h"

#include "platform/FileSystem.h"
#include "platform/sound/AudioOutput.h"

#include <AL/al.h>
#include <AL/alext.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <chrono>
#include <limits>

namespace platform {

namespace {

constexpr int kBufferCount = 4;
// About 0.19 s each at 44.1 kHz: the queue holds three quarters of a second.
constexpr int kBufferFrames = 8192;
// With buffers of 8192 frames, about 186 ms at 44.1 kHz, a 20 ms period checks the source several
// times for each buffer it plays.
constexpr auto kServicePeriod = std::chrono::milliseconds(20);

// Turns the negative libvorbisfile codes into text for error(). Codes it does not know keep their
// number in the message.
std::string describeVorbisError(int code)
{
    switch (code) {
    case OV_FALSE:
        return "the file cannot be opened";
    case OV_EREAD:
        return "the file cannot be read";
    case OV_ENOTVORBIS:
        return "not an Ogg Vorbis file";
    case OV_EVERSION:
        return "unknown Vorbis version";
    case OV_EBADHEADER:
        return "damaged Vorbis headers";
    case OV_EBADLINK:
        return "damaged data";
    case OV_EFAULT:
        return "the decoder failed";
    default:
        return "damaged or truncated Ogg Vorbis data (code " + std::to_string(code) + ")";
    }
}

} // namespace

// Every failure after the stream exists returns through fail, which drops the unique_ptr. The
// destructor then releases only what was set up so far, because it checks each member for zero or
// null first, and the thread has not started yet.
std::unique_ptr<MusicStream> MusicStream::open(
    const std::shared_ptr<AudioOutput>& output, std::string_view gamePath, std::string* error)
{
    auto fail = [error](const std::string& reason) {
        if (error != nullptr) {
            *error = reason;
        }
        return std::unique_ptr<MusicStream>();
    };
    if (!output) {
        return fail("there is no sound output");
    }
    // The constructor is private, so std::make_unique cannot reach it.
    std::unique_ptr<MusicStream> stream(new MusicStream());
    stream->m_output = output;
    // The decoder state lives on the heap because the header only forward-declares OggVorbis_File.
    auto* file = new OggVorbis_File();
    const int opened = ov_fopen(resolvePath(gamePath).c_str(), file);
    if (opened < 0) {
        delete file;
        return fail(describeVorbisError(opened));
    }
    stream->m_file = file;
    const vorbis_info* info = ov_info(file, -1);
    // The rate must be positive because it is handed to alBufferData for every buffer.
    if (info == nullptr || (info->channels != 1 && info->channels != 2) || info->rate <= 0) {
        return fail("music must have one or two channels");
    }
    stream->m_channels = info->channels;
    stream->m_rate = static_cast<int>(info->rate);
    // ov_pcm_total is negative for a stream it cannot measure. The clamp turns that into 0, which
    // getPosition treats as an unknown length, and it caps longer files at the int32 maximum.
    const ogg_int64_t total = ov_pcm_total(file, -1);
    stream->m_length
        = static_cast<int32_t>(std::clamp<ogg_int64_t>(total, 0, std::numeric_limits<int32_t>::max()));

    stream->m_source = output->createSource();
    if (stream->m_source == 0) {
        return fail("no voice is free");
    }
    ALuint buffers[kBufferCount] = {};
    // Clears any earlier OpenAL error, so the check that follows sees only the result of
    // alGenBuffers.
    alGetError();
    alGenBuffers(kBufferCount, buffers);
    if (alGetError() != AL_NO_ERROR) {
        return fail("no buffer memory");
    }
    // m_buffers keeps all four buffers for deletion and for rewind(). All of them start out free.
    stream->m_buffers.assign(buffers, buffers + kBufferCount);
    stream->m_freeBuffers = stream->m_buffers;
    const ALuint source = stream->m_source;
    // A relative source at the origin with zero rolloff sounds the same wherever the listener is.
    alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(source, AL_POSITION, 0.0f, 0.0f, 0.0f);
    alSourcef(source, AL_ROLLOFF_FACTOR, 0.0f);
    if (output->hasDirectChannels()) {
        alSourcei(source, AL_DIRECT_CHANNELS_SOFT, AL_TRUE);
    }
    // The thread holds a raw pointer. The destructor joins it before releasing any member.
    stream->m_thread = std::thread([raw = stream.get()] { raw->run(); });
    return stream;
}

// m_quit is set under the mutex so the worker cannot miss it between checking its predicate and
// waiting. The join comes first because service() still uses the source and buffers. Detaching the
// buffers from the stopped source unqueues them before they are deleted.
MusicStream::~MusicStream()
{
    {
        std::lock_guard lock(m_mutex);
        m_quit = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable()) {
        m_thread.join();
    }
    if (m_source != 0) {
        alSourceStop(m_source);
        alSourcei(m_source, AL_BUFFER, 0);
        m_output->deleteSource(m_source);
    }
    if (!m_buffers.empty()) {
        alDeleteBuffers(static_cast<ALsizei>(m_buffers.size()), m_buffers.data());
    }
    if (m_file != nullptr) {
        ov_clear(m_file);
        delete m_file;
    }
}

// The lock is held except while waiting. After a wait the flags are checked again, because a timed
// wait can end after stop() has cleared m_playing.
void MusicStream::run()
{
    std::unique_lock lock(m_mutex);
    while (!m_quit) {
        if (m_playing) {
            m_wake.wait_for(lock, kServicePeriod, [this] { return m_quit; });
        } else {
            m_wake.wait(lock, [this] { return m_quit || m_playing; });
        }
        if (!m_quit && m_playing) {
            service();
        }
    }
}

// Takes back what was heard, decodes more, and restarts a source that ran dry.
void MusicStream::service()
{
    // The loop also stops once m_queuedFrames is empty, so the frame counts stay in step with the
    // buffers. For example, two heard buffers of 8192 frames add 16384 to m_queueStart.
    ALint processed = 0;
    alGetSourcei(m_source, AL_BUFFERS_PROCESSED, &processed);
    for (; processed > 0 && !m_queuedFrames.empty(); --processed) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(m_source, 1, &buffer);
        m_queueStart += m_queuedFrames.front();
        m_queuedFrames.erase(m_queuedFrames.begin());
        m_freeBuffers.push_back(buffer);
    }
    fillQueue();
    ALint state = AL_INITIAL;
    alGetSourcei(m_source, AL_SOURCE_STATE, &state);
    if (state == AL_PLAYING) {
        return;
    }
    // A source that is not playing has run dry, because stop() clears m_playing and the worker
    // then skips service(). With nothing queued, the stream ends only at end of data; decodeInto
    // fails only after marking it.
    if (!m_queuedFrames.empty()) {
        alSourcePlay(m_source);
    } else if (m_endOfData) {
        m_playing = false;
    }
}

// The buffer leaves the free list only after it has been decoded, so a failed decode leaves it
// free.
void MusicStream::fillQueue()
{
    while (!m_freeBuffers.empty() && !m_endOfData) {
        const ALuint buffer = m_freeBuffers.back();
        if (!decodeInto(buffer)) {
            break;
        }
        m_freeBuffers.pop_back();
        alSourceQueueBuffers(m_source, 1, &buffer);
    }
}

// Decodes the next stretch into the buffer as 16-bit stereo; false (with
// the end of the data marked) when nothing is left.
bool MusicStream::decodeInto(unsigned buffer)
{
    // Output is always 16-bit stereo, so m_pcm holds two samples per frame. Each read asks for
    // whole frames that fit in raw. A mono stream at 8000 frames asks for min(2048, 192) = 192
    // frames, which is 384 bytes.
    m_pcm.resize(static_cast<size_t>(kBufferFrames) * 2);
    int frames = 0;
    char raw[4096];
    const int frameBytes = m_channels * 2;
    while (frames < kBufferFrames) {
        const int want = std::min<int>(sizeof(raw) / frameBytes, kBufferFrames - frames) * frameBytes;
        int link = 0;
        // The arguments request little-endian, 16-bit, signed samples. link receives the logical
        // stream these samples came from.
        const long got = ov_read(m_file, raw, want, 0, 2, 1, &link);
        if (got == OV_HOLE) {
            continue; // a gap in the data: the decoder goes on after it
        }
        if (got < 0) {
            m_error = describeVorbisError(static_cast<int>(got));
            m_endOfData = true;
            break;
        }
        if (got == 0) {
            m_endOfData = true;
            break;
        }
        const vorbis_info* info = ov_info(m_file, link);
        // A chained file whose later link changes channels or rate cannot go into the same source,
        // so the stream ends there.
        if (info == nullptr || info->channels != m_channels || info->rate != m_rate) {
            m_error = "a later part of the file has another format";
            m_endOfData = true;
            break;
        }
        const int count = static_cast<int>(got) / frameBytes;
        const auto* samples = reinterpret_cast<const int16_t*>(raw);
        // Mono samples are copied to both the left and the right channel.
        for (int i = 0; i < count; ++i) {
            const int16_t left = samples[i * m_channels];
            const int16_t right = m_channels == 2 ? samples[i * m_channels + 1] : left;
            m_pcm[2 * static_cast<size_t>(frames + i)] = left;
            m_pcm[2 * static_cast<size_t>(frames + i) + 1] = right;
        }
        frames += count;
    }
    // Reaching the end part way through still queues the frames that were decoded. Only an empty
    // stretch fails.
    if (frames == 0) {
        return false;
    }
    // Each stereo frame is 4 bytes: two channels of 2 bytes.
    alBufferData(buffer, AL_FORMAT_STEREO16, m_pcm.data(), frames * 4, m_rate);
    m_queuedFrames.push_back(frames);
    return true;
}

// Played to its end: nothing more to decode and everything queued heard.
bool MusicStream::finished()
{
    // A stopped source with buffers still queued has played through all of them.
    if (!m_endOfData) {
        return false;
    }
    ALint state = AL_INITIAL;
    alGetSourcei(m_source, AL_SOURCE_STATE, &state);
    return m_queuedFrames.empty() || state == AL_STOPPED;
}

// Stopping the source and detaching its buffers frees all four, so the counters start over from
// frame 0. A failed seek leaves the stream at end of data with the reason, so the next play() does
// not start.
void MusicStream::rewind()
{
    alSourceStop(m_source);
    alSourcei(m_source, AL_BUFFER, 0);
    m_freeBuffers = m_buffers;
    m_queuedFrames.clear();
    m_queueStart = 0;
    m_endOfData = false;
    m_error.clear();
    const int sought = ov_pcm_seek(m_file, 0);
    if (sought != 0) {
        m_error = describeVorbisError(sought);
        m_endOfData = true;
    }
}

// Buffers are filled before the source starts so it has data to play. If nothing decodes, for
// example from an empty file or a failed seek, the stream stays stopped. The notify comes after
// the lock is released and wakes the worker from its untimed wait.
void MusicStream::play()
{
    {
        std::lock_guard lock(m_mutex);
        if (finished()) {
            rewind();
        }
        fillQueue();
        if (m_queuedFrames.empty()) {
            m_playing = false;
            return;
        }
        m_playing = true;
        alSourcePlay(m_source);
    }
    m_wake.notify_all();
}

// Pausing instead of stopping keeps the queued buffers and the offset, so play() resumes at the
// same frame.
void MusicStream::stop()
{
    std::lock_guard lock(m_mutex);
    m_playing = false;
    ALint state = AL_INITIAL;
    alGetSourcei(m_source, AL_SOURCE_STATE, &state);
    if (state == AL_PLAYING) {
        alSourcePause(m_source);
    }
}

// Clears m_playing when the end has been reached before the worker notices it.
bool MusicStream::isPlaying()
{
    std::lock_guard lock(m_mutex);
    if (m_playing && finished()) {
        m_playing = false;
    }
    return m_playing;
}

// The worker is already in its timed waits when m_playing is set, so it needs no notify.
void MusicStream::reset()
{
    std::lock_guard lock(m_mutex);
    rewind();
    if (m_playing) {
        fillQueue();
        alSourcePlay(m_source);
    }
}

void MusicStream::setVolume(float volume)
{
    std::lock_guard lock(m_mutex);
    alSourcef(m_source, AL_GAIN, std::clamp(volume, 0.0f, 1.0f));
}

int32_t MusicStream::getLength() const
{
    return m_length;
}

// AL_SAMPLE_OFFSET counts from the oldest queued buffer, and m_queueStart holds the frames already
// taken back. For example, 16384 plus an offset of 100 gives 16484. A stopped source has played
// every queued frame. The result is capped at the length when that is known.
int32_t MusicStream::getPosition()
{
    std::lock_guard lock(m_mutex);
    ALint state = AL_INITIAL;
    alGetSourcei(m_source, AL_SOURCE_STATE, &state);
    int64_t position = m_queueStart;
    if (state == AL_PLAYING || state == AL_PAUSED) {
        ALint offset = 0;
        alGetSourcei(m_source, AL_SAMPLE_OFFSET, &offset);
        position += std::max(0, offset);
    } else if (state == AL_STOPPED) {
        for (int32_t frames : m_queuedFrames) {
            position += frames;
        }
    }
    if (m_length > 0) {
        position = std::min<int64_t>(position, m_length);
    }
    return static_cast<int32_t>(position);
}

std::string MusicStream::error()
{
    std::lock_guard lock(m_mutex);
    return m_error;
}

} // namespace platform
