/*
 * Decodes an Ogg clip holding a Theora video stream and, optionally, a stereo Vorbis sound stream.
 * The constructor reads the beginning-of-stream pages, collects three header packets per stream,
 * starts the codecs and opens the wave output; a stream that fails is dropped and the decoder
 * carries on without it. Each decode call queues sound into a fixed pool of wave buffers, decodes
 * video packets until the decoded frame is later than the clock, and reads another 4096-byte chunk
 * only when a stream ran out of packets. The clock is an injected function if set, otherwise the
 * played sound position, otherwise a performance-counter timer. decodeFrame converts the latest
 * picture to packed RGB in one of four byte orders, and the wave callback returns played buffers
 * to the pool under m_poolLock.
 */
#include "app/video/TheoraDecoder.h"

#include "app/video/YUVTables.h"
#include "foundation/log/Log.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"

#include <ogg/ogg.h>
#include <theora/theora.h>
#include <vorbis/codec.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Theora {

namespace {

constexpr size_t kChunkSize = 4096;

struct BytePositions {
    int red, green, blue, bytesPerPixel;
};

// Indexed by OutputFormat value: the red, green and blue byte offsets and the pixel size. Entry 1
// writes blue first in 3-byte pixels, and entry 3 does the same in 4-byte pixels, whose fourth
// byte is never written.
constexpr BytePositions kFormats[] = {
    { 0, 1, 2, 3 },
    { 2, 1, 0, 3 },
    { 0, 1, 2, 4 },
    { 2, 1, 0, 4 },
};

// Two output rows from two luma rows and the chroma row they share; each 2x2
// block of pixels shares its chroma lookups. The byte positions are template
// arguments, so the inner loop has no variable offsets.
template <BytePositions P>
void convertRowPair(const YUVTables& t, const unsigned char* upper, const unsigned char* lower,
    const unsigned char* cb, const unsigned char* cr, unsigned char* out0, unsigned char* out1, int blocks)
{
    for (int block = 0; block < blocks; ++block) {
        // The three chroma terms are shared by the 2x2 block; green subtracts both its Cb and Cr
        // parts. Table values are whole numbers shifted left by 13 bits, which the >> 13 undoes.
        // For example, Y 16 with Cb = Cr = 128 gives 0 in every channel, and Y 235 gives 2088381
        // >> 13 = 254.
        const int redAdd = t.redCr[cr[block]];
        const int greenSub = t.greenCb[cb[block]] + t.greenCr[cr[block]];
        const int blueAdd = t.blueCb[cb[block]];
        const unsigned char* lumaRows[2] = { upper + block * 2, lower + block * 2 };
        unsigned char* outRows[2]
            = { out0 + block * 2 * P.bytesPerPixel, out1 + block * 2 * P.bytesPerPixel };
        for (int row = 0; row < 2; ++row) {
            for (int column = 0; column < 2; ++column) {
                const int luma = t.luma[lumaRows[row][column]];
                unsigned char* pixel = outRows[row] + column * P.bytesPerPixel;
                pixel[P.red] = clampToByte((luma + redAdd) >> 13);
                pixel[P.green] = clampToByte((luma - greenSub) >> 13);
                pixel[P.blue] = clampToByte((luma + blueAdd) >> 13);
            }
        }
    }
}

using RowPairConverter = void (*)(const YUVTables&, const unsigned char*, const unsigned char*,
    const unsigned char*, const unsigned char*, unsigned char*, unsigned char*, int);

// One instantiation per kFormats entry, in the same order, so indexing with m_format picks the
// matching byte layout.
constexpr RowPairConverter kConverters[] = {
    convertRowPair<kFormats[0]>,
    convertRowPair<kFormats[1]>,
    convertRowPair<kFormats[2]>,
    convertRowPair<kFormats[3]>,
};

// Each entry is (i − offset) times a constant, truncated toward zero; with offset 128 for chroma,
// a value of 128 adds nothing.
YUVTables makeTables()
{
    YUVTables t {};
    for (int i = 0; i < 256; ++i) {
        t.luma[i] = static_cast<int>((i - 16) * 9535.988);
        t.redCr[i] = static_cast<int>((i - 128) * 13074.932);
        t.greenCr[i] = static_cast<int>((i - 128) * 6660.596);
        t.greenCb[i] = static_cast<int>((i - 128) * 3203.572);
        t.blueCb[i] = static_cast<int>((i - 128) * 16531.956);
    }
    return t;
}

int16_t toSample(float value)
{
    // Float samples are scaled to 16 bits, clamped so out-of-range values saturate instead of
    // wrapping, then rounded to nearest; 0.5 gives 16383.5, which rounds to 16384.
    float scaled = value * 32767.0f;
    scaled = std::clamp(scaled, -32768.0f, 32767.0f);
    return static_cast<int16_t>(std::lrint(scaled));
}

} // namespace

const YUVTables& yuvTables()
{
    // Built once on first use; the constructor calls yuvTables so the tables exist before any
    // frame is converted.
    static const YUVTables tables = makeTables();
    return tables;
}

// The two flags tell clearTheora and clearVorbis whether the decoder objects were started and
// therefore need clearing.
struct Decoder::CodecState {
    ogg_sync_state sync;
    ogg_page page;
    ogg_stream_state vorbisStream;
    ogg_stream_state theoraStream;
    theora_info theoraInfo;
    theora_comment theoraComment;
    theora_state theora;
    vorbis_info vorbisInfo;
    vorbis_dsp_state vorbisDsp;
    vorbis_block vorbisBlock;
    vorbis_comment vorbisComment;
    bool theoraDecoding = false; // theora_decode_init succeeded
    bool vorbisDecoding = false; // vorbis_synthesis_init succeeded
};

Decoder::Decoder(DataStream* stream, bool sound, OutputFormat format, bool flip)
    : m_state(new CodecState {})
    , m_stream(stream)
    , m_flip(flip)
    , m_audioWanted(sound)
    , m_pool(new Pool<AudioBuffer, kAudioBuffers>)
{
    // Byte orders outside the table fall back to its nearest end.
    m_format = static_cast<OutputFormat>(std::clamp(static_cast<int>(format), 0, 3));
    // The order below matters: headers before startDecoding, and startDecoding before initAudio,
    // which reads the channel count and rate and is skipped when startDecoding found no sound
    // stream.
    m_bytesPerPixel = kFormats[m_format].bytesPerPixel;
    yuvTables();

    CodecState& s = *m_state;
    ogg_sync_init(&s.sync);
    theora_comment_init(&s.theoraComment);
    theora_info_init(&s.theoraInfo);
    vorbis_info_init(&s.vorbisInfo);
    vorbis_comment_init(&s.vorbisComment);

    parseHeaders();
    startDecoding();
    if (m_audioWanted) {
        initAudio();
    }
    resetTimer();
}

Decoder::~Decoder()
{
    close();
}

void Decoder::setError(ErrorCode code, const char* text)
{
    m_errorCode = code;
    m_errorText = text;
    logWarning("Video: %s", text);
}

size_t Decoder::readChunk()
{
    if (m_stream == nullptr) {
        return 0;
    }
    char* buffer = ogg_sync_buffer(&m_state->sync, kChunkSize);
    // The count is capped at the sync buffer size whatever read reports.
    size_t count = std::min(m_stream->read(buffer, kChunkSize), kChunkSize);
    ogg_sync_wrote(&m_state->sync, static_cast<long>(count));
    return count;
}

// The next whole page into the state's page; false when more input is
// needed. Damaged bytes between pages are skipped.
bool Decoder::nextPage()
{
    int result;
    while ((result = ogg_sync_pageout(&m_state->sync, &m_state->page)) < 0) { }
    return result > 0;
}

// Hands the current page to the streams in use; each takes only its own.
void Decoder::queuePage()
{
    CodecState& s = *m_state;
    if (m_theoraHeaders > 0) {
        ogg_stream_pagein(&s.theoraStream, &s.page);
    }
    // Sound that is not played is not collected either.
    if (m_vorbisHeaders > 0 && m_audioWanted) {
        ogg_stream_pagein(&s.vorbisStream, &s.page);
    }
}

void Decoder::parseHeaders()
{
    CodecState& s = *m_state;
    // The beginning-of-stream pages come first: find the streams we know.
    bool beginning = true;
    // One chunk can hold several pages. Reading stops at the first page that is not
    // beginning-of-stream; that page is queued to the streams found so far rather than lost.
    while (beginning && readChunk() > 0) {
        while (nextPage()) {
            if (!ogg_page_bos(&s.page)) {
                queuePage();
                beginning = false;
                break;
            }
            // Each beginning-of-stream page gets a trial stream, and its first packet decides
            // whether it is the first Theora stream or the first wanted Vorbis stream. A matched
            // trial is copied by value into the codec state and keeps its buffers; any other trial
            // is cleared, including sound when sound is not wanted.
            ogg_stream_state trial;
            ogg_packet packet;
            ogg_stream_init(&trial, ogg_page_serialno(&s.page));
            ogg_stream_pagein(&trial, &s.page);
            bool havePacket = ogg_stream_packetout(&trial, &packet) == 1;
            if (havePacket && m_theoraHeaders == 0
                && theora_decode_header(&s.theoraInfo, &s.theoraComment, &packet) >= 0) {
                s.theoraStream = trial;
                m_theoraHeaders = 1;
            } else if (havePacket && m_vorbisHeaders == 0 && m_audioWanted
                && vorbis_synthesis_headerin(&s.vorbisInfo, &s.vorbisComment, &packet) >= 0) {
                s.vorbisStream = trial;
                m_vorbisHeaders = 1;
            } else {
                ogg_stream_clear(&trial);
            }
        }
    }
    // On failure, any stream still short of three headers is dropped; on success, every found
    // stream has all three.
    if (!takeStreamHeaders()) {
        // A stream without all of its headers cannot be decoded.
        if (m_theoraHeaders < 3) {
            dropTheora();
        }
        if (m_vorbisHeaders < 3) {
            dropVorbis();
        }
    }
}

// The remaining header packets of the streams found; false on an error.
bool Decoder::takeStreamHeaders()
{
    CodecState& s = *m_state;
    ogg_packet packet;
    // Repeats until each found stream has three header packets, pulling packets first and then
    // more pages or chunks when packets run out. For example, a Theora stream at 1 takes packets 2
    // and 3, after which only a short Vorbis stream keeps the outer loop going.
    while ((m_theoraHeaders > 0 && m_theoraHeaders < 3) || (m_vorbisHeaders > 0 && m_vorbisHeaders < 3)) {
        while (m_theoraHeaders > 0 && m_theoraHeaders < 3) {
            int result = ogg_stream_packetout(&s.theoraStream, &packet);
            if (result < 0) {
                setError(ERROR_STREAM, "Error parsing Theora stream headers.");
                return false;
            }
            if (result == 0) {
                break;
            }
            if (theora_decode_header(&s.theoraInfo, &s.theoraComment, &packet) != 0) {
                setError(ERROR_STREAM, "Invalid Theora stream.");
                return false;
            }
            ++m_theoraHeaders;
        }
        while (m_vorbisHeaders > 0 && m_vorbisHeaders < 3) {
            int result = ogg_stream_packetout(&s.vorbisStream, &packet);
            if (result < 0) {
                setError(ERROR_STREAM, "Error parsing Vorbis stream headers.");
                return false;
            }
            if (result == 0) {
                break;
            }
            if (vorbis_synthesis_headerin(&s.vorbisInfo, &s.vorbisComment, &packet) != 0) {
                setError(ERROR_STREAM, "Invalid Vorbis stream.");
                return false;
            }
            ++m_vorbisHeaders;
        }
        // Pages already in the sync buffer are queued before another chunk is read; an empty read
        // while headers are still missing is an error.
        if (nextPage()) {
            queuePage();
        } else if (readChunk() == 0) {
            setError(ERROR_STREAM, "Unexpected EOF.");
            return false;
        }
    }
    return true;
}

void Decoder::clearTheora()
{
    CodecState& s = *m_state;
    // The stream is cleared only if one was found, and the decoder only if it was started; info
    // and comment are always cleared because the constructor initialised them.
    if (m_theoraHeaders > 0) {
        ogg_stream_clear(&s.theoraStream);
    }
    if (s.theoraDecoding) {
        theora_clear(&s.theora);
        s.theoraDecoding = false;
    }
    theora_comment_clear(&s.theoraComment);
    theora_info_clear(&s.theoraInfo);
    m_theoraHeaders = 0;
}

// Forgets the video stream; the decoder goes on as if there was none.
void Decoder::dropTheora()
{
    clearTheora();
    // Re-initialising leaves valid empty structures for later clears and for getWidth and
    // getHeight.
    theora_comment_init(&m_state->theoraComment);
    theora_info_init(&m_state->theoraInfo);
}

void Decoder::clearVorbis()
{
    CodecState& s = *m_state;
    if (m_vorbisHeaders > 0) {
        ogg_stream_clear(&s.vorbisStream);
    }
    if (s.vorbisDecoding) {
        vorbis_block_clear(&s.vorbisBlock);
        vorbis_dsp_clear(&s.vorbisDsp);
        s.vorbisDecoding = false;
    }
    vorbis_comment_clear(&s.vorbisComment);
    vorbis_info_clear(&s.vorbisInfo);
    m_vorbisHeaders = 0;
}

// Forgets the sound stream; the decoder goes on as if there was none.
void Decoder::dropVorbis()
{
    clearVorbis();
    vorbis_comment_init(&m_state->vorbisComment);
    vorbis_info_init(&m_state->vorbisInfo);
}

void Decoder::startDecoding()
{
    CodecState& s = *m_state;
    if (m_theoraHeaders > 0) {
        const theora_info& info = s.theoraInfo;
        // Frames larger than kMaxFrameSide on either side are refused before the decoder is
        // started, and the clip continues without video.
        if (info.width > static_cast<ogg_uint32_t>(kMaxFrameSide)
            || info.height > static_cast<ogg_uint32_t>(kMaxFrameSide)) {
            logWarning(
                "Video: a %ux%u frame is larger than %d on a side", info.width, info.height, kMaxFrameSide);
            setError(ERROR_STREAM, "Invalid Theora stream.");
            dropTheora();
        } else if (theora_decode_init(&s.theora, &s.theoraInfo) != 0) {
            setError(ERROR_STREAM, "Invalid Theora stream.");
            dropTheora();
        } else {
            s.theoraDecoding = true;
        }
    }
    if (m_vorbisHeaders > 0) {
        if (vorbis_synthesis_init(&s.vorbisDsp, &s.vorbisInfo) != 0) {
            setError(ERROR_STREAM, "Invalid Vorbis stream.");
            dropVorbis();
        } else {
            vorbis_block_init(&s.vorbisDsp, &s.vorbisBlock);
            s.vorbisDecoding = true;
        }
    }
    // Without a usable sound stream, the clock and the end test stop depending on sound.
    if (m_vorbisHeaders == 0) {
        m_audioWanted = false;
    }
}

int Decoder::getWidth() const
{
    return static_cast<int>(m_state->theoraInfo.width);
}

int Decoder::getHeight() const
{
    return static_cast<int>(m_state->theoraInfo.height);
}

void Decoder::decode()
{
    // need becomes true when either stream runs out of packets and wants more input.
    bool need = false;
    if (m_audioWanted && m_vorbisHeaders > 0) {
        need = decodeVorbisStream();
    }
    if (m_theoraHeaders > 0) {
        need = decodeTheoraStream() || need;
    } else if (!m_audioWanted) {
        // Neither pictures nor sound to play: nothing would ever end it.
        m_end = true;
    }
    // At end of input the clip ends when video finds no more packets; with sound, it also ends
    // once every wave buffer has come back, meaning all queued sound has played.
    if (m_stream == nullptr || m_stream->eof()) {
        m_endOfInput = true;
        if (m_audioWanted && freeAudioBuffers() == kAudioBuffers) {
            m_end = true;
        }
    } else if (need && readChunk() > 0) {
        while (nextPage()) {
            queuePage();
        }
    }
}

bool Decoder::decodeTheoraStream()
{
    CodecState& s = *m_state;
    // Packets are decoded while the clock has reached the last decoded frame's time, and each good
    // packet moves m_frameTime to its granule time. When playback falls behind, several packets
    // are decoded in one call and only the last picture is converted.
    while (clock() - m_frameTime >= 0.0) {
        ogg_packet packet;
        // Out of packets: ask for more input, or end the clip once input has ended.
        if (ogg_stream_packetout(&s.theoraStream, &packet) <= 0) {
            if (!m_endOfInput) {
                return true;
            }
            m_end = true;
            return false;
        }
        // A packet that does not decode gives no frame: before the first
        // good one the decoder has no picture to hand out.
        if (theora_decode_packetin(&s.theora, &packet) == 0) {
            m_frameTime = theora_granule_time(&s.theora, s.theora.granulepos);
            ++m_decodedFrames;
        }
    }
    return false;
}

bool Decoder::decodeVorbisStream()
{
    CodecState& s = *m_state;
    for (;;) {
        // Stops when no wave buffer is free; the next call continues after the callback returns
        // one.
        if (freeAudioBuffers() == 0) {
            return false;
        }
        float** pcm = nullptr;
        int available = vorbis_synthesis_pcmout(&s.vorbisDsp, &pcm);
        if (available > 0) {
            AudioBuffer* buffer = nullptr;
            {
                std::lock_guard<std::mutex> guard(m_poolLock);
                buffer = m_pool->take();
            }
            WAVEHDR& header = buffer->header;
            if ((header.dwFlags & WHDR_PREPARED) != 0) {
                waveOutUnprepareHeader(m_waveOut, &header, sizeof(WAVEHDR));
            }
            // A buffer holds kAudioFrames × 2 samples, which is kAudioFrames stereo frames;
            // initAudio guarantees two channels whenever this runs.
            int frames = std::min(available, kAudioFrames * 2 / s.vorbisInfo.channels);
            if (m_soundEnabled) {
                for (int i = 0; i < frames; ++i) {
                    // Left and right are interleaved, 4 bytes per stereo frame.
                    buffer->samples[i * 2] = toSample(pcm[0][i]);
                    buffer->samples[i * 2 + 1] = toSample(pcm[1][i]);
                }
            } else {
                // With sound disabled, silence is still queued so the wave position, and with it
                // the clock, keeps advancing.
                std::memset(buffer->samples, 0, static_cast<size_t>(frames) * 4);
            }
            header.lpData = reinterpret_cast<char*>(buffer->samples);
            header.dwBufferLength = static_cast<DWORD>(frames * 4);
            // dwUser carries the buffer so waveOutProc can return it to the pool.
            header.dwUser = reinterpret_cast<DWORD_PTR>(buffer);
            header.dwFlags = 0;
            header.dwLoops = 0;
            header.lpNext = nullptr;
            waveOutPrepareHeader(m_waveOut, &header, sizeof(WAVEHDR));
            MMRESULT written = waveOutWrite(m_waveOut, &header, sizeof(WAVEHDR));
            // The frames taken are marked consumed before the write result is checked.
            vorbis_synthesis_read(&s.vorbisDsp, frames);
            // A refused buffer is returned here because the callback will not return it; sound
            // then stops for good and the timer drives the clock.
            if (written != MMSYSERR_NOERROR) {
                {
                    std::lock_guard<std::mutex> guard(m_poolLock);
                    m_pool->give(buffer);
                }
                logWarning(
                    "Video: the wave output refuses the sound (error %u); the clip goes on silent", written);
                stopAudio();
                return false;
            }
        } else {
            // No samples are ready, so one more packet is decoded; a packet that fails synthesis
            // is skipped, and having no packet means more input is needed.
            ogg_packet packet;
            if (ogg_stream_packetout(&s.vorbisStream, &packet) <= 0) {
                return true;
            }
            if (vorbis_synthesis(&s.vorbisBlock, &packet) == 0) {
                vorbis_synthesis_blockin(&s.vorbisDsp, &s.vorbisBlock);
            }
        }
    }
}

void Decoder::waveOutProc(HWAVEOUT, UINT message, DWORD_PTR instance, DWORD_PTR param1, DWORD_PTR)
{
    // Only WOM_DONE returns a played buffer, under the same lock decode uses.
    if (message != WOM_DONE) {
        return;
    }
    auto* decoder = reinterpret_cast<Decoder*>(instance);
    auto* header = reinterpret_cast<WAVEHDR*>(param1);
    std::lock_guard<std::mutex> guard(decoder->m_poolLock);
    decoder->m_pool->give(reinterpret_cast<AudioBuffer*>(header->dwUser));
}

int Decoder::freeAudioBuffers()
{
    std::lock_guard<std::mutex> guard(m_poolLock);
    return m_pool->freeCount();
}

bool Decoder::decodeFrame(unsigned char* buffer)
{
    // A null buffer means decoding into a zeroed internal buffer of width × height × bytes per
    // pixel, allocated once. The result is false once the clip has ended.
    if (buffer == nullptr) {
        if (!m_rgb) {
            size_t size = static_cast<size_t>(getWidth()) * static_cast<size_t>(getHeight())
                * static_cast<size_t>(m_bytesPerPixel);
            m_rgb.reset(new unsigned char[size]());
        }
        buffer = m_rgb.get();
    }
    decodeYUV(buffer);
    return !m_end;
}

bool Decoder::wait()
{
    // Advances decoding; returns true while hasNewFrame reports no newer frame.
    decode();
    return !hasNewFrame();
}

void Decoder::decodeYUV(unsigned char* buffer)
{
    // The current frame counts as handed out even when no picture is written below.
    m_handedOutFrames = m_decodedFrames;
    CodecState& s = *m_state;
    // Before the first frame the decoder has no picture to give.
    if (!s.theoraDecoding || m_decodedFrames == 0) {
        return;
    }
    yuv_buffer yuv;
    if (theora_decode_YUVout(&s.theora, &yuv) != 0) {
        return;
    }
    const YUVTables& t = yuvTables();
    const int outWidth = static_cast<int>(s.theoraInfo.width);
    const int outHeight = static_cast<int>(s.theoraInfo.height);
    const size_t rowBytes = static_cast<size_t>(outWidth) * static_cast<size_t>(m_bytesPerPixel);
    // A negative y_height reverses the order in which plane rows are read, and m_flip reverses
    // that choice again.
    const bool topDown = (yuv.y_height >= 0) != m_flip;
    // Sizes are limited to the output buffer, and only whole pairs are converted; for 321 × 241
    // that means 160 blocks per row and 120 row pairs, with the last row and column left
    // unwritten.
    const int lumaHeight = std::min(std::abs(yuv.y_height), outHeight);
    const int lumaWidth = std::min(yuv.y_width, outWidth);
    const int chromaHeight = std::abs(yuv.uv_height);
    const RowPairConverter convert = kConverters[m_format];
    for (int pair = 0; pair < lumaHeight / 2; ++pair) {
        const unsigned char* upper;
        const unsigned char* lower;
        int chromaRow;
        if (topDown) {
            upper = yuv.y + static_cast<ptrdiff_t>(pair * 2) * yuv.y_stride;
            lower = upper + yuv.y_stride;
            chromaRow = pair;
        } else {
            // Bottom-up planes are read from the last row upward, with the lower row one stride
            // before and chroma rows taken from the end.
            upper = yuv.y + static_cast<ptrdiff_t>(std::abs(yuv.y_height) - 1 - pair * 2) * yuv.y_stride;
            lower = upper - yuv.y_stride;
            chromaRow = chromaHeight - 1 - pair;
        }
        // Output rows are always written top to bottom; only the source order changes.
        unsigned char* out = buffer + rowBytes * static_cast<size_t>(pair * 2);
        convert(t, upper, lower, yuv.u + static_cast<ptrdiff_t>(chromaRow) * yuv.uv_stride,
            yuv.v + static_cast<ptrdiff_t>(chromaRow) * yuv.uv_stride, out, out + rowBytes, lumaWidth / 2);
    }
}

void Decoder::initAudio()
{
    CodecState& s = *m_state;
    // Only stereo is played; any other channel count logs, shows a message box and continues
    // without sound.
    if (s.vorbisInfo.channels != 2) {
        logWarning("Video: %d-channel sound is not played; the clip goes on silent", s.vorbisInfo.channels);
        platform::showMessageBox(
            "Error", "Only 2-channel audio is supported!", platform::MessageBoxIcon::error);
        m_audioWanted = false;
        return;
    }
    WAVEFORMATEX format {};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = 2;
    format.nSamplesPerSec = static_cast<DWORD>(s.vorbisInfo.rate);
    format.nAvgBytesPerSec = static_cast<DWORD>(s.vorbisInfo.rate) * 4;
    format.nBlockAlign = 4;
    format.wBitsPerSample = 16;
    // The output is 16-bit stereo PCM at the stream's rate, 4 bytes per frame, and calls
    // waveOutProc with this decoder as its instance.
    MMRESULT opened = waveOutOpen(&m_waveOut, WAVE_MAPPER, &format, reinterpret_cast<DWORD_PTR>(&waveOutProc),
        reinterpret_cast<DWORD_PTR>(this), CALLBACK_FUNCTION);
    if (opened != MMSYSERR_NOERROR) {
        logWarning("Video: no wave output (error %u); the clip plays silent", opened);
        m_waveOut = nullptr;
        m_audioWanted = false;
        return;
    }
    // Zeroed buffers carry no WHDR_PREPARED flag, so the first use skips unpreparing; each buffer
    // goes into the pool slot of its index.
    m_audio.reset(new AudioBuffer[kAudioBuffers]());
    for (int k = 0; k < kAudioBuffers; ++k) {
        m_pool->set(k, &m_audio[k]);
    }
}

// Sound stops for good; the timer takes over the clock.
void Decoder::stopAudio()
{
    m_audioWanted = false;
    if (m_waveOut == nullptr) {
        return;
    }
    // The reset returns every queued buffer before the headers are unprepared and the output is
    // closed.
    waveOutReset(m_waveOut);
    for (int k = 0; k < kAudioBuffers; ++k) {
        waveOutUnprepareHeader(m_waveOut, &m_audio[k].header, sizeof(WAVEHDR));
    }
    waveOutClose(m_waveOut);
    m_waveOut = nullptr;
}

void Decoder::close()
{
    // The stream is forgotten first so no further input is read during teardown.
    m_stream = nullptr;
    // Played buffers come back through the callback until the output is
    // closed; the codec state goes after.
    stopAudio();
    clearVorbis();
    clearTheora();
    ogg_sync_clear(&m_state->sync);
}

double Decoder::clock()
{
    // Precedence is the injected clock, then the played sound position, then the elapsed timer.
    if (m_clock) {
        return m_clock();
    }
    if (m_audioWanted) {
        return getAudioPos();
    }
    return getElapsedTime();
}

void Decoder::resetTimer()
{
    m_frequency = platform::queryPerformanceFrequency();
    m_startCounter = platform::queryPerformanceCounter();
    m_startTick = platform::getTickCount();
    m_lastElapsed = 0;
    m_timerCalls = 0;
}

// Milliseconds since resetTimer. The counter is checked against the tick
// count, and a jump of more than 100 ms between them is taken back.
int64_t Decoder::getTimerValue()
{
    // Every 200th call re-reads the counter frequency.
    if (++m_timerCalls % 200 == 0) {
        m_frequency = platform::queryPerformanceFrequency();
    }
    int64_t elapsed = platform::queryPerformanceCounter() - m_startCounter;
    int64_t ms = elapsed * 1000 / m_frequency;
    // The tick difference is taken as unsigned 32 bits, so a wrap of the tick count still gives
    // the right span.
    const int64_t ticks = static_cast<uint32_t>(platform::getTickCount() - m_startTick);
    const int64_t drift = ms - ticks;
    if (drift < -100 || drift > 100) {
        // Removes the drift, but never more than the counter advanced since the last call. For
        // example, at 1,000,000 counts per second, a previous value of 1,000,000 and a current one
        // of 1,160,000 read 1160 ms against 1010 ticks; the 150,000-count adjustment brings this
        // back to 1010 ms.
        int64_t adjustment = std::min(drift * m_frequency / 1000, elapsed - m_lastElapsed);
        m_startCounter += adjustment;
        elapsed -= adjustment;
        ms = elapsed * 1000 / m_frequency;
    }
    m_lastElapsed = elapsed;
    return ms;
}

double Decoder::getElapsedTime()
{
    return static_cast<double>(getTimerValue()) * 0.001;
}

double Decoder::getAudioPos()
{
    MMTIME time {};
    time.wType = TIME_SAMPLES;
    if (m_waveOut == nullptr || waveOutGetPosition(m_waveOut, &time, sizeof(MMTIME)) != MMSYSERR_NOERROR) {
        return 0.0;
    }
    // Samples played divided by the rate; 66150 samples at 44100 Hz is 1.5 s. Without an output,
    // or when the query fails, the result is 0.
    return static_cast<double>(time.u.sample) / static_cast<double>(m_state->vorbisInfo.rate);
}

} // namespace Theora
