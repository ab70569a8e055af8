// The music player: one Ogg Vorbis file streamed from disk into the sound
// output (AudioOutput), decoded a little ahead of what is heard.
//
// Each stream has its own thread that keeps the output fed while the stream
// plays, so music goes on while the main thread is busy. Positions and the
// length count sample frames of the file. Streams of one or two channels
// play; the music goes to both speakers as it is, wherever the listener is.
// A file damaged in the middle plays up to the damage and ends there
// (error() then says why). Every operation is thread safe.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

struct OggVorbis_File;

namespace platform {

class AudioOutput;

class MusicStream {
public:
    // The file (a game path) ready to play from its start; null when it
    // cannot be read, is no Ogg Vorbis stream, has another channel count, or
    // no voice is free. `error` then says why.
    static std::unique_ptr<MusicStream> open(
        const std::shared_ptr<AudioOutput>& output, std::string_view gamePath, std::string* error = nullptr);

    ~MusicStream();
    MusicStream(const MusicStream&) = delete;
    MusicStream& operator=(const MusicStream&) = delete;

    // Plays from where the stream stands; a stream that has played to its
    // end starts again from its beginning.
    void play();
    // Holds the stream where it is.
    void stop();
    // Whether it plays: false once stopped or played to its end.
    bool isPlaying();
    // Back to the beginning, still playing when it was.
    void reset();
    // 0 (silent) to 1 (as recorded); other values are clamped.
    void setVolume(float volume);
    // Frames of the whole file, and the frame being heard.
    int32_t getLength() const;
    int32_t getPosition();
    // What ended the stream early; empty when nothing did.
    std::string error();

private:
    MusicStream() = default;
    void run();
    void service();
    void fillQueue();
    bool decodeInto(unsigned buffer);
    bool finished();
    void rewind();

    std::shared_ptr<AudioOutput> m_output;
    OggVorbis_File* m_file = nullptr;
    int m_channels = 0;
    int m_rate = 0;
    int32_t m_length = 0;
    unsigned m_source = 0;
    std::vector<unsigned> m_buffers;
    std::vector<unsigned> m_freeBuffers;
    // Frames of each queued buffer, oldest first, and the frame the oldest starts at.
    std::vector<int32_t> m_queuedFrames;
    int32_t m_queueStart = 0;
    bool m_endOfData = false;
    bool m_playing = false;
    std::string m_error;
    std::vector<int16_t> m_pcm;

    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_quit = false;
    std::thread m_thread;
};

} // namespace platform
