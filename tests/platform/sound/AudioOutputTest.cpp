#include "platform/sound/AudioOutput.h"

#include "foundation/log/Log.h"
#include "platform/sound/SoundBufferHelpers.h"

#include <gtest/gtest.h>

using namespace sound_test;

namespace {

TEST(AudioOutput, IsSharedWhileHeldAndClosedAfter)
{
    testing_support::useWaveFileOutput();
    std::weak_ptr<platform::AudioOutput> first;
    {
        std::shared_ptr<platform::AudioOutput> one = platform::AudioOutput::acquire();
        std::shared_ptr<platform::AudioOutput> two = platform::AudioOutput::acquire();
        ASSERT_TRUE(one);
        EXPECT_EQ(one, two);
        EXPECT_FALSE(one->isSilent());
        EXPECT_GT(one->maxSources(), 0);
        first = one;

        const int freeBefore = one->freeSources();
        const unsigned source = one->createSource();
        EXPECT_NE(source, 0u);
        EXPECT_EQ(one->freeSources(), freeBefore - 1);
        one->deleteSource(source);
        EXPECT_EQ(one->freeSources(), freeBefore);
    }
    EXPECT_TRUE(first.expired());
}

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
    EXPECT_EQ(platform::AudioOutput::acquire(), output);
    EXPECT_EQ(log.count(), 1u);

    // DirectSound takes the output that is open.
    SoundDevice sound;
    ASSERT_NE(sound.device, nullptr);
    IDirectSoundBuffer* buffer
        = sound.buffer(sine16(8820, 1, 1000, 0.5), pcmFormat(1, 16), DSBCAPS_CTRLVOLUME);
    ASSERT_NE(buffer, nullptr);
    buffer->Play(0, 0, 0);
    sleepMs(100);
    DWORD status = 0;
    DWORD position = 0;
    buffer->GetStatus(&status);
    buffer->GetCurrentPosition(&position, nullptr);
    EXPECT_EQ(status, DSBSTATUS_PLAYING);
    EXPECT_GT(position, 0u);
    sleepMs(300);
    buffer->GetStatus(&status);
    EXPECT_EQ(status, 0u);
}

} // namespace
