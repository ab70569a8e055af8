/*
 * Tests the shared audio output. acquire() hands out one instance while any holder lives and
 * closes it after the last one is dropped, and the instance counts its free voices. Its
 * mixed-frame counter lines up with the frames of the wave recording. When the named device cannot
 * be opened, acquire falls back to a silent output whose mixing still advances the clock, so
 * DirectSound buffers built on it with the SoundBufferHelpers still play to their end.
 */
#include "platform/sound/AudioOutput.h"

#include "foundation/log/Log.h"
#include "platform/sound/SoundBufferHelpers.h"

#include <gtest/gtest.h>

using namespace sound_test;
using testing_support::findSignal;
using testing_support::SignalSpan;
using testing_support::WaveRecording;

namespace {

// Output goes to the wave-file backend selected by useWaveFileOutput, so no sound hardware is
// involved.
TEST(AudioOutput, IsSharedWhileHeldAndClosedAfter)
{
    testing_support::useWaveFileOutput();
    // The weak_ptr watches the instance without keeping it alive; expired() below proves it was
    // closed once both shared_ptrs left the scope.
    std::weak_ptr<platform::AudioOutput> first;
    {
        std::shared_ptr<platform::AudioOutput> one = platform::AudioOutput::acquire();
        std::shared_ptr<platform::AudioOutput> two = platform::AudioOutput::acquire();
        ASSERT_TRUE(one);
        EXPECT_EQ(one, two);
        EXPECT_FALSE(one->isSilent());
        EXPECT_GT(one->maxSources(), 0);
        first = one;

        // createSource takes one voice from the free count and never returns 0 here; deleteSource
        // gives the voice back.
        const int freeBefore = one->freeSources();
        const unsigned source = one->createSource();
        EXPECT_NE(source, 0u);
        EXPECT_EQ(one->freeSources(), freeBefore - 1);
        one->deleteSource(source);
        EXPECT_EQ(one->freeSources(), freeBefore);
    }
    EXPECT_TRUE(first.expired());
}

// The count of mixed frames is the frame of the recording where a sound
// started now begins.
TEST(AudioOutput, MixedFramesTellWhereASoundStartedNowIsHeard)
{
    // before is read after 100 ms of mixing, so it is at least framesOf(100). The sound cannot
    // start earlier than frames already mixed when Play was called, and it is heard no later than
    // one mixing step after the frames counted right after the call. It ends by the count read at
    // the stop, and the recording holds at least that many frames.
    SoundDevice sound;
    ASSERT_NE(sound.device, nullptr);
    ASSERT_FALSE(sound.output->isSilent());
    IDirectSoundBuffer* buffer = sound.buffer(sine16(4410, 1, 1000, 0.5), pcmFormat(1, 16), 0);
    ASSERT_NE(buffer, nullptr);
    ASSERT_TRUE(sound.mixFor(100));
    const int64_t before = sound.output->mixedFrames();
    buffer->Play(0, 0, 0);
    const int64_t after = sound.output->mixedFrames();
    ASSERT_TRUE(waitUntilStopped(buffer));
    const int64_t atStop = sound.output->mixedFrames();
    const WaveRecording heard = sound.finish();

    EXPECT_GE(before, heard.framesOf(100));
    const SignalSpan span = findSignal(heard.left);
    // Heard from the first mixing step after the call.
    EXPECT_GE(static_cast<int64_t>(span.begin), before);
    EXPECT_LE(static_cast<int64_t>(span.begin), after + testing_support::kMixStepFrames);
    EXPECT_LE(static_cast<int64_t>(span.end), atStop);
    EXPECT_GE(static_cast<int64_t>(heard.frames()), atStop);
}

// The device name does not exist, so acquire returns a silent output, with the name in its
// description and the reason in error.
TEST(AudioOutput, WithoutTheDeviceSoundsPlaySilentlyAtTheClocksPace)
{
    testing_support::useWaveFileOutput();
    std::string error;
    QCC::LogCapture log;
    std::shared_ptr<platform::AudioOutput> output = platform::AudioOutput::acquire("no such device", &error);
    ASSERT_TRUE(output);
    EXPECT_TRUE(output->isSilent());
    EXPECT_NE(output->description().find("no such device"), std::string::npos);
    // Said once, when the output opens.
    EXPECT_EQ(log.count(), 1u);
    EXPECT_TRUE(log.contains("the game runs silent", "WARNING"));
    // A second acquire without a name returns the output that is already open and logs nothing
    // more, so the count stays at one.
    EXPECT_EQ(platform::AudioOutput::acquire(), output);
    EXPECT_EQ(log.count(), 1u);

    // DirectSound takes the output that is open.
    SoundDevice sound;
    ASSERT_NE(sound.device, nullptr);
    IDirectSoundBuffer* buffer
        = sound.buffer(sine16(8820, 1, 1000, 0.5), pcmFormat(1, 16), DSBCAPS_CTRLVOLUME);
    ASSERT_NE(buffer, nullptr);
    // It plays for its length of the silent output's mixing.
    const int64_t mixedBefore = output->mixedFrames();
    ASSERT_GE(mixedBefore, 0);
    buffer->Play(0, 0, 0);
    DWORD status = 0;
    buffer->GetStatus(&status);
    EXPECT_EQ(status, DSBSTATUS_PLAYING);
    ASSERT_TRUE(waitUntilStopped(buffer));
    // 8820 frames at 44100 Hz are 200 ms; the silent output must mix at least that many frames
    // between Play and the stop, so playback is paced by mixing even with no device.
    EXPECT_GE(output->mixedFrames() - mixedBefore, 8820);
    // Starting at 1 makes the check see that the position was reset to 0 after the sound ended.
    DWORD position = 1;
    buffer->GetCurrentPosition(&position, nullptr);
    EXPECT_EQ(position, 0u);
}

} // namespace
