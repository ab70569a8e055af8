// Ogg Theora video with optional Vorbis sound, decoded as the clip plays.
//
// The decoder reads its input through a DataStream, parses the stream headers
// at construction and is then stepped with decode() (or wait()) from one
// thread. Video frames are decoded when they fall due by the clock: the
// position of the sound actually played when the clip has 2-channel Vorbis
// sound and sound was asked for, the high-resolution timer otherwise. Late
// frames are decoded without being converted. decodeFrame converts the
// newest frame from YUV 4:2:0 to packed RGB in one of four byte orders.
//
// The sound plays through the wave output: 32 buffers of 4096 stereo frames,
// refilled from the Vorbis decoder, come back from the wave output's
// completion thread; a lock guards only that ring of free buffers.
//
// Bad input never crashes: a stream whose headers are damaged or incomplete
// is dropped with an error text and a log line; with neither stream left,
// isInit is false. Sound that cannot be played leaves the video silent and
// timed by the timer.
#pragma once

#include "platform/WaveOut.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

namespace Theora {

// Where the decoder's input comes from. Not owned by the decoder.
class DataStream {
public:
    DataStream() = default;
    DataStream(const DataStream&) = default;
    DataStream& operator=(const DataStream&) = default;
    virtual ~DataStream() = default;

    // Up to `size` bytes into `buffer`; the count read, 0 at the end.
    virtual size_t read(void* buffer, size_t size) = 0;
    virtual bool eof() = 0;
};

// A fixed ring of N item pointers: taken at the read index, given back at
// the write index. Its users lock around it.
template <class T, int N> class Pool {
public:
    static constexpr int capacity = N;

    void set(int index, T* item) { m_items[index] = item; }
    int freeCount() const { return m_freeCount; }
    // The next free item; the caller checked freeCount first.
    T* take()
    {
        T* item = m_items[m_readIndex];
        m_readIndex = (m_readIndex + 1) % N;
        --m_freeCount;
        return item;
    }
    void give(T* item)
    {
        m_items[m_writeIndex] = item;
        m_writeIndex = (m_writeIndex + 1) % N;
        ++m_freeCount;
    }

private:
    T* m_items[N] {};
    int m_freeCount = N;
    int m_readIndex = 0;
    int m_writeIndex = 0;
};

class Decoder {
public:
    // Byte order of an output pixel.
    enum OutputFormat {
        FORMAT_RGB = 0, // R, G, B
        FORMAT_BGR = 1, // B, G, R
        FORMAT_RGBX = 2, // R, G, B, untouched
        FORMAT_BGRX = 3, // B, G, R, untouched
    };
    enum ErrorCode {
        ERROR_NONE = 0,
        ERROR_STREAM = 1, // header or stream error; see getErrorDescription
    };

    // Frames per audio buffer, and the buffers queued at most.
    static constexpr int kAudioFrames = 4096;
    static constexpr int kAudioBuffers = 32;
    // Larger frames are refused: no texture could show them.
    static constexpr int kMaxFrameSide = 8192;

    struct AudioBuffer {
        WAVEHDR header;
        int16_t samples[kAudioFrames * 2];
    };

    // Parses the headers from `stream` (not owned; it must outlive the
    // decoder) and gets ready to play. `sound` asks for the Vorbis sound to
    // be played; `flip` turns the picture upside down.
    Decoder(DataStream* stream, bool sound, OutputFormat format, bool flip);
    virtual ~Decoder();
    // The decoder owns codec state, buffers and a device that one destructor
    // must free: it is never copied.
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;

    // One step: plays out the sound, decodes the frames that are due, reads
    // at most 4096 bytes of input when either needs more.
    void decode();
    // Converts the newest frame into `buffer` (width * height * bytes per
    // pixel, rows packed), or into the decoder's own RGB buffer when null.
    // True until the end of the clip.
    bool decodeFrame(unsigned char* buffer);
    // One decode step; true while no frame came since the last conversion.
    bool wait();
    // Whether a frame came since the last conversion.
    bool hasNewFrame() const { return m_decodedFrames != m_handedOutFrames; }
    // Playback is over: the last frame is due and the sound has played out.
    bool isFinished() const { return m_end; }

    // The decoder's own RGB buffer; null until the first decodeFrame(null).
    unsigned char* getRGBData() const { return m_rgb.get(); }
    // The coded frame size (a multiple of 16); 0 without a video stream.
    int getWidth() const;
    int getHeight() const;

    // Disabled sound keeps its clock and plays silence.
    void enableSound(bool enable) { m_soundEnabled = enable; }
    void toggleSound() { m_soundEnabled = !m_soundEnabled; }
    bool isSoundEnabled() const { return m_soundEnabled; }

    // A usable Theora or Vorbis stream was found.
    bool isInit() const { return m_theoraHeaders > 0 || m_vorbisHeaders > 0; }
    ErrorCode getErrorCode() const { return m_errorCode; }
    // The last error's text; null when there was none.
    const char* getErrorDescription() const { return m_errorText; }

    // Replaces the clock frames fall due by (seconds since the start of the
    // clip); an empty function gives back the sound or timer clock. For
    // stepping through a clip faster or slower than it plays.
    void setClock(std::function<double()> clock) { m_clock = std::move(clock); }

private:
    struct CodecState;
    friend struct DecoderInspector;

    void setError(ErrorCode code, const char* text);
    size_t readChunk();
    bool nextPage();
    void queuePage();
    void parseHeaders();
    bool takeStreamHeaders();
    void clearTheora();
    void dropTheora();
    void clearVorbis();
    void dropVorbis();
    void startDecoding();
    bool decodeTheoraStream();
    bool decodeVorbisStream();
    void decodeYUV(unsigned char* buffer);
    void initAudio();
    void stopAudio();
    void close();
    void resetTimer();
    int64_t getTimerValue();
    double getElapsedTime();
    double getAudioPos();
    double clock();
    int freeAudioBuffers();
    static void waveOutProc(
        HWAVEOUT device, UINT message, DWORD_PTR instance, DWORD_PTR param1, DWORD_PTR param2);

    std::unique_ptr<CodecState> m_state;
    int m_theoraHeaders = 0;
    int m_vorbisHeaders = 0;
    DataStream* m_stream = nullptr;
    double m_frameTime = 0.0;
    int m_decodedFrames = 0;
    int m_handedOutFrames = 0;
    bool m_end = false;
    bool m_endOfInput = false;
    std::unique_ptr<unsigned char[]> m_rgb;
    int m_bytesPerPixel = 0; // the byte positions come with m_format
    bool m_flip = false;
    OutputFormat m_format = FORMAT_RGB;
    bool m_soundEnabled = true;

    // Timer clock.
    uint32_t m_startTick = 0;
    int64_t m_lastElapsed = 0;
    int64_t m_startCounter = 0;
    int64_t m_frequency = 1;
    unsigned m_timerCalls = 0;

    bool m_audioWanted = false;
    HWAVEOUT m_waveOut = nullptr;
    std::unique_ptr<Pool<AudioBuffer, kAudioBuffers>> m_pool;
    std::unique_ptr<AudioBuffer[]> m_audio;
    std::mutex m_poolLock;

    ErrorCode m_errorCode = ERROR_NONE;
    const char* m_errorText = nullptr;
    std::function<double()> m_clock;
};

} // namespace Theora
