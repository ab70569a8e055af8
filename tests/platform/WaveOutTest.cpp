/*
 * Exercises the waveOut calls end to end: open, prepare, write, position, reset and close, with
 * buffers played in real time through a null audio output. A callback records into Calls, under a
 * mutex, each message, the header it returned with that header's flags at that moment, and the
 * calling thread. The test thread blocks on Calls' condition variable until enough buffers have
 * come back. The WaveOut fixture opens a 44.1 kHz 16-bit stereo device for each test and resets
 * and closes it afterwards unless the test cleared the handle.
 */
#include "platform/WaveOut.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// OpenAL Soft's null output plays in real time without a sound card.
[[maybe_unused]] const int nullDriver = setenv("ALSOFT_DRIVERS", "null", 0);

constexpr DWORD kRate = 44100;
// Four buffers therefore last 200 ms, the TIME_MS value expected below.
constexpr DWORD kFrames = 2205; // 50 ms

// Two 16-bit channels make 4 bytes per frame, so the block alignment is 4 and the byte rate is
// 44100 * 4 = 176400.
WAVEFORMATEX stereo16()
{
    WAVEFORMATEX format {};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = 2;
    format.nSamplesPerSec = kRate;
    format.nAvgBytesPerSec = kRate * 4;
    format.nBlockAlign = 4;
    format.wBitsPerSample = 16;
    return format;
}

// What the callback saw, for the test thread to wait on.
struct Calls {
    std::mutex lock;
    std::condition_variable changed;
    std::vector<UINT> messages;
    std::vector<WAVEHDR*> done;
    std::vector<DWORD> doneFlags;
    std::vector<std::thread::id> threads;

    // Has the waveOut callback signature, and the instance value is the Calls pointer given to
    // waveOutOpen. It may run on another thread, so every update happens under the lock. The
    // header's flags are copied now because the header may change once the test regains it.
    static void proc(HWAVEOUT, UINT message, DWORD_PTR instance, DWORD_PTR param1, DWORD_PTR)
    {
        auto* calls = reinterpret_cast<Calls*>(instance);
        std::lock_guard<std::mutex> guard(calls->lock);
        calls->messages.push_back(message);
        calls->threads.push_back(std::this_thread::get_id());
        if (message == WOM_DONE) {
            auto* header = reinterpret_cast<WAVEHDR*>(param1);
            calls->done.push_back(header);
            calls->doneFlags.push_back(header->dwFlags);
        }
        calls->changed.notify_all();
    }

    // Waits at most five seconds and returns false on timeout, so a lost buffer fails the test
    // instead of hanging it.
    bool waitForDone(size_t count)
    {
        std::unique_lock<std::mutex> guard(lock);
        return changed.wait_for(guard, std::chrono::seconds(5), [&] { return done.size() >= count; });
    }
};

// Headers of their own silent sample memory.
struct Buffers {
    // Zero-filled samples are silence: each buffer holds frames * 2 int16 values for two channels,
    // and dwBufferLength is frames * 4 bytes. The headers are value-initialised, so dwFlags starts
    // at zero. Neither vector may be resized once the headers point into samples.
    explicit Buffers(size_t count, DWORD frames = kFrames)
        : samples(count, std::vector<int16_t>(frames * 2))
        , headers(count)
    {
        for (size_t i = 0; i < count; ++i) {
            headers[i].lpData = reinterpret_cast<char*>(samples[i].data());
            headers[i].dwBufferLength = frames * 4;
        }
    }
    std::vector<std::vector<int16_t>> samples;
    std::vector<WAVEHDR> headers;
};

class WaveOut : public testing::Test {
protected:
    void SetUp() override
    {
        WAVEFORMATEX format = stereo16();
        ASSERT_EQ(waveOutOpen(&device, WAVE_MAPPER, &format, reinterpret_cast<DWORD_PTR>(&Calls::proc),
                      reinterpret_cast<DWORD_PTR>(&calls), CALLBACK_FUNCTION),
            MMSYSERR_NOERROR);
    }
    // Reset runs first so that queued headers are returned, because close is refused while buffers
    // are queued. Tests that close the device themselves set it to null.
    void TearDown() override
    {
        if (device != nullptr) {
            waveOutReset(device);
            EXPECT_EQ(waveOutClose(device), MMSYSERR_NOERROR);
        }
    }
    // A header must be prepared before it is written; an unprepared one is refused with
    // WAVERR_UNPREPARED.
    void write(WAVEHDR& header)
    {
        ASSERT_EQ(waveOutPrepareHeader(device, &header, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
        ASSERT_EQ(waveOutWrite(device, &header, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
    }
    // Reads u.sample whatever the unit. sample, cb and ms are DWORDs sharing the union's storage,
    // so the same field serves TIME_SAMPLES, TIME_BYTES and TIME_MS.
    DWORD position(UINT type)
    {
        MMTIME time {};
        time.wType = type;
        EXPECT_EQ(waveOutGetPosition(device, &time, sizeof(MMTIME)), MMSYSERR_NOERROR);
        return time.u.sample;
    }

    // The callback reaches this object through its address, so it must outlive the open device.
    Calls calls;
    HWAVEOUT device = nullptr;
};

struct FormatCase {
    WORD tag, channels, blockAlign, bits;
};

class WaveOutFormat : public testing::TestWithParam<FormatCase> { };

} // namespace

TEST_P(WaveOutFormat, IsRefused)
{
    const FormatCase& c = GetParam();
    WAVEFORMATEX format = stereo16();
    format.wFormatTag = c.tag;
    format.nChannels = c.channels;
    format.nBlockAlign = c.blockAlign;
    format.wBitsPerSample = c.bits;
    // Seeded with a non-null value to show that a refused open writes null back.
    HWAVEOUT device = reinterpret_cast<HWAVEOUT>(1);
    EXPECT_EQ(waveOutOpen(&device, WAVE_MAPPER, &format, 0, 0, CALLBACK_NULL), WAVERR_BADFORMAT);
    EXPECT_EQ(device, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Formats, WaveOutFormat,
    testing::Values(FormatCase { 3, 2, 4, 16 }, // not PCM
        FormatCase { WAVE_FORMAT_PCM, 6, 12, 16 }, // six channels
        FormatCase { WAVE_FORMAT_PCM, 2, 6, 24 }, // 24 bits
        FormatCase { WAVE_FORMAT_PCM, 2, 2, 16 })); // block alignment that lies

TEST(WaveOutOpen, RefusesOtherDevicesAndCallbackKinds)
{
    WAVEFORMATEX format = stereo16();
    HWAVEOUT device = nullptr;
    // Only WAVE_MAPPER is accepted as a device, an unknown callback kind is an invalid flag, and a
    // null handle pointer is a bad parameter.
    EXPECT_EQ(waveOutOpen(&device, 3, &format, 0, 0, CALLBACK_NULL), MMSYSERR_BADDEVICEID);
    EXPECT_EQ(waveOutOpen(&device, WAVE_MAPPER, &format, 0, 0, 0x00050000), MMSYSERR_INVALFLAG);
    EXPECT_EQ(waveOutOpen(nullptr, WAVE_MAPPER, &format, 0, 0, CALLBACK_NULL), MMSYSERR_INVALPARAM);
}

TEST_F(WaveOut, PlayedBuffersComeBackInOrderFromAnotherThread)
{
    Buffers buffers(4);
    for (WAVEHDR& header : buffers.headers) {
        write(header);
    }
    ASSERT_TRUE(calls.waitForDone(4));
    std::lock_guard<std::mutex> guard(calls.lock);
    // WOM_OPEN comes first, on the thread that opened the device in SetUp, so each WOM_DONE sits
    // at index i + 1.
    ASSERT_EQ(calls.messages.front(), WOM_OPEN);
    EXPECT_EQ(calls.threads.front(), std::this_thread::get_id());
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(calls.done[i], &buffers.headers[i]);
        // A returned header must have DONE and PREPARED set and INQUEUE cleared, and the buffers
        // must come back in write order.
        EXPECT_EQ(calls.doneFlags[i] & (WHDR_DONE | WHDR_INQUEUE | WHDR_PREPARED), WHDR_DONE | WHDR_PREPARED);
        EXPECT_NE(calls.threads[i + 1], std::this_thread::get_id());
    }
}

TEST_F(WaveOut, PositionCountsWhatWasPlayedInEachUnit)
{
    Buffers buffers(4);
    for (WAVEHDR& header : buffers.headers) {
        write(header);
    }
    // Read right after 200 ms of audio is queued, the position cannot yet reach 4 * 2205 = 8820
    // samples.
    DWORD early = position(TIME_SAMPLES);
    EXPECT_LT(early, 4 * kFrames);
    ASSERT_TRUE(calls.waitForDone(4));
    // 8820 samples are 8820 * 4 = 35280 bytes, and 8820 / 44100 = 0.2 seconds.
    EXPECT_EQ(position(TIME_SAMPLES), 4 * kFrames);
    EXPECT_EQ(position(TIME_BYTES), 4 * kFrames * 4);
    EXPECT_EQ(position(TIME_MS), 200u);
    // A time type the device does not serve is answered in samples, and wType is rewritten to say
    // so.
    MMTIME odd {};
    odd.wType = 0x20;
    EXPECT_EQ(waveOutGetPosition(device, &odd, sizeof(MMTIME)), MMSYSERR_NOERROR);
    EXPECT_EQ(odd.wType, TIME_SAMPLES);
}

TEST_F(WaveOut, ResumesAfterRunningDryWithoutPlayingOldBuffersAgain)
{
    Buffers buffers(2);
    write(buffers.headers[0]);
    ASSERT_TRUE(calls.waitForDone(1));
    // Well after the source has stopped for want of data.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    // While starved the position stays at 2205 samples; after the second buffer it reaches 4410,
    // and exactly two WOM_DONE messages mean the first buffer was not replayed.
    EXPECT_EQ(position(TIME_SAMPLES), kFrames);
    write(buffers.headers[1]);
    ASSERT_TRUE(calls.waitForDone(2));
    EXPECT_EQ(position(TIME_SAMPLES), 2 * kFrames);
    std::lock_guard<std::mutex> guard(calls.lock);
    EXPECT_EQ(calls.done.size(), 2u);
}

TEST_F(WaveOut, HeadersFollowTheirRules)
{
    Buffers buffers(2, kRate); // a second each: still queued while we look
    EXPECT_EQ(waveOutWrite(device, &buffers.headers[0], sizeof(WAVEHDR)), WAVERR_UNPREPARED);
    write(buffers.headers[0]);
    write(buffers.headers[1]);
    EXPECT_NE(buffers.headers[0].dwFlags & WHDR_INQUEUE, 0u);
    // While a header is queued it cannot be written again or unprepared, and the device cannot
    // close.
    EXPECT_EQ(waveOutWrite(device, &buffers.headers[0], sizeof(WAVEHDR)), WAVERR_STILLPLAYING);
    EXPECT_EQ(waveOutUnprepareHeader(device, &buffers.headers[0], sizeof(WAVEHDR)), WAVERR_STILLPLAYING);
    // The refused close leaves the device open, so TearDown still resets and closes it.
    EXPECT_EQ(waveOutClose(device), WAVERR_STILLPLAYING);
    // The memory must stay until the device has given it back.
    EXPECT_EQ(waveOutReset(device), MMSYSERR_NOERROR);
}

TEST_F(WaveOut, ResetReturnsEveryQueuedHeaderBeforeItReturns)
{
    // Three one-second buffers, with 20 ms allowed for playback to start, so all of them are still
    // queued when reset is called.
    Buffers buffers(3, kRate);
    for (WAVEHDR& header : buffers.headers) {
        write(header);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Reset must deliver every WOM_DONE before it returns, in queue order, and set the position
    // back to 0.
    ASSERT_EQ(waveOutReset(device), MMSYSERR_NOERROR);
    {
        std::lock_guard<std::mutex> guard(calls.lock);
        ASSERT_EQ(calls.done.size(), 3u);
        EXPECT_EQ(calls.done[0], &buffers.headers[0]);
        EXPECT_EQ(calls.done[2], &buffers.headers[2]);
    }
    EXPECT_EQ(position(TIME_SAMPLES), 0u);
    for (WAVEHDR& header : buffers.headers) {
        EXPECT_EQ(header.dwFlags & WHDR_INQUEUE, 0u);
        EXPECT_EQ(waveOutUnprepareHeader(device, &header, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
    }
    EXPECT_EQ(waveOutClose(device), MMSYSERR_NOERROR);
    // Clearing the handle keeps TearDown from closing again; WOM_CLOSE must be the last message.
    device = nullptr;
    std::lock_guard<std::mutex> guard(calls.lock);
    EXPECT_EQ(calls.messages.back(), WOM_CLOSE);
}
