#include "app/media/BackgroundMusic.h"

#include "app/media/MediaTestHelpers.h"
#include "foundation/log/Log.h"
#include "platform/Clock.h"
#include "platform/sound/MusicStream.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

using media_test::MediaFolder;
using media_test::sleepMs;
using testing_support::findSignal;
using testing_support::findSignalRuns;
using testing_support::levelDb;
using testing_support::SignalSpan;
using testing_support::WaveRecording;

namespace {

// A sine of peak 0.5 measures -9.03 dB.
constexpr double kToneDb = -9.03;

// The pitch of a stretch of signal, from its rising zero crossings.
double pitchOf(const std::vector<float>& channel, const SignalSpan& span, int rate)
{
    int crossings = 0;
    for (size_t i = span.begin + 1; i < span.end; ++i) {
        crossings += channel[i - 1] < 0.0f && channel[i] >= 0.0f ? 1 : 0;
    }
    return crossings * static_cast<double>(rate) / static_cast<double>(span.length());
}

class BackgroundMusicTest : public testing::Test {
protected:
    BackgroundMusicTest()
        : music(std::make_unique<BackgroundMusic>())
    {
    }

    // The main loop's pumping, every 5 ms for a while.
    void pump(int milliseconds)
    {
        const uint32_t begin = platform::getTickCount();
        while (platform::getTickCount() - begin < static_cast<uint32_t>(milliseconds)) {
            music->update();
            sleepMs(5);
        }
    }

    WaveRecording finish()
    {
        music.reset();
        return testing_support::readWaveOutput();
    }

    MediaFolder folder;
    std::unique_ptr<BackgroundMusic> music;
};

TEST_F(BackgroundMusicTest, StartsEnabledWithNothingToPlay)
{
    EXPECT_EQ(music->getFlags(), BackgroundMusic::kEnabled);
    EXPECT_EQ(music->state, BackgroundMusic::neverStarted);
    EXPECT_FALSE(music->device);
    EXPECT_FALSE(music->startTrack(true));
    EXPECT_EQ(music->volume, 50.0f);
    EXPECT_EQ(music->fadeLevel, 1.0f);
}

TEST_F(BackgroundMusicTest, EffectiveVolumeIsVolumeTimesFadeLevel)
{
    struct Case {
        float volume;
        float fade;
        float expected;
    };
    for (const Case& c : { Case { 50.0f, 0.5f, 0.25f }, Case { 150.0f, 1.0f, 1.0f },
             Case { 100.0f, 0.0f, 0.0f }, Case { -20.0f, 1.0f, 0.0f } }) {
        music->fadeLevel = c.fade;
        music->setVolume(c.volume);
        EXPECT_FLOAT_EQ(music->effectiveVolume(), c.expected) << c.volume << " x " << c.fade;
    }
    music->fadeLevel = 1.7f;
    EXPECT_TRUE(music->setVolume(40.0f));
    EXPECT_EQ(music->fadeLevel, 1.0f);
}

TEST_F(BackgroundMusicTest, ThePlaylistKeepsTheFilesThatExistInOrder)
{
    const std::string a = folder.makeTrack("a.ogg", 0.1);
    const std::string b = folder.makeTrack("b.ogg", 0.1);
    music->currentTrack = 3;
    music->setTracks({ b, "music\\gone.ogg", a });
    EXPECT_EQ(music->playlist, (std::vector<std::string> { b, a }));
    EXPECT_EQ(music->currentTrack, 0);
    music->clearTracks();
    EXPECT_TRUE(music->playlist.empty());
}

TEST_F(BackgroundMusicTest, TracksFollowOneAnotherAndTheListEnds)
{
    music->setTracks({ folder.makeTrack("a.ogg", 0.3, 440.0), folder.makeTrack("b.ogg", 0.3, 880.0) });
    music->setVolume(100.0f);
    music->playTrack(0);
    EXPECT_EQ(music->state, BackgroundMusic::playing);
    pump(900);
    EXPECT_EQ(music->state, BackgroundMusic::stopped);
    const WaveRecording heard = finish();

    const std::vector<SignalSpan> runs = findSignalRuns(heard.left, 50);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_NEAR(pitchOf(heard.left, runs[0], heard.rate), 440.0, 10.0);
    EXPECT_NEAR(pitchOf(heard.left, runs[1], heard.rate), 880.0, 10.0);
    EXPECT_NEAR(levelDb(heard.left, runs[0].begin + 2205, 8820), kToneDb, 0.5);
    for (const SignalSpan& run : runs) {
        EXPECT_NEAR(heard.milliseconds(run.length()), 300.0, 3.0);
    }
}

TEST_F(BackgroundMusicTest, ARepeatingListStartsOverAfterItsLastTrack)
{
    music->setTracks({ folder.makeTrack("a.ogg", 0.2, 440.0), folder.makeTrack("b.ogg", 0.2, 880.0) });
    music->setFlag(BackgroundMusic::kRepeat, true);
    music->playTrack(0);
    pump(1000);
    EXPECT_EQ(music->state, BackgroundMusic::playing);
    const WaveRecording heard = finish();
    const std::vector<SignalSpan> runs = findSignalRuns(heard.left, 50);
    ASSERT_GE(runs.size(), 3u);
    EXPECT_NEAR(pitchOf(heard.left, runs[2], heard.rate), 440.0, 10.0);
}

TEST_F(BackgroundMusicTest, TrackTwoHundredFiftyFiveMeansTheCurrentTrackOrTheEndOfTheList)
{
    music->setTracks({ folder.makeTrack("a.ogg", 0.3), folder.makeTrack("b.ogg", 0.3) });
    // Not playing: the current track starts again, its fade level untouched.
    music->fadeLevel = 0.5f;
    music->playTrack(BackgroundMusic::kNoTrack);
    EXPECT_EQ(music->state, BackgroundMusic::playing);
    EXPECT_EQ(music->currentTrack, 0);
    EXPECT_EQ(music->fadeLevel, 0.5f);
    EXPECT_LT(music->stream->getPosition(), 4410);

    // Playing: it is only asked for, and at the track's end the list ends.
    music->playTrack(BackgroundMusic::kNoTrack);
    EXPECT_EQ(music->requestedTrack, BackgroundMusic::kNoTrack);
    pump(500);
    EXPECT_EQ(music->state, BackgroundMusic::stopped);
    EXPECT_EQ(music->requestedTrack, -1);
}

TEST_F(BackgroundMusicTest, ARequestedTrackFollowsTheCurrentOne)
{
    music->setTracks(
        { folder.makeTrack("a.ogg", 0.2), folder.makeTrack("b.ogg", 0.2), folder.makeTrack("c.ogg", 0.2) });
    music->playTrack(0);
    music->playTrack(2);
    EXPECT_EQ(music->currentTrack, 0);
    pump(300);
    EXPECT_EQ(music->currentTrack, 2);
    EXPECT_EQ(music->state, BackgroundMusic::playing);
}

TEST_F(BackgroundMusicTest, DisablingStopsAndEnablingStartsFromTheBeginning)
{
    music->setTracks({ folder.makeTrack("a.ogg", 2.0) });
    music->playTrack(0);
    pump(300);
    music->setFlag(BackgroundMusic::kEnabled, false);
    EXPECT_EQ(music->state, BackgroundMusic::stopped);
    EXPECT_FALSE(music->stream->isPlaying());
    EXPECT_EQ(music->stream->getPosition(), 0);
    EXPECT_FALSE(music->startTrack(false));
    pump(50);

    music->setFlag(BackgroundMusic::kEnabled, true);
    EXPECT_EQ(music->state, BackgroundMusic::playing);
    EXPECT_LT(music->stream->getPosition(), 4410);

    // Keeping the position, a stop holds the stream where it is.
    pump(200);
    music->setFlag(BackgroundMusic::kKeepPosition, true);
    music->stop();
    EXPECT_GT(music->stream->getPosition(), 4410);
}

TEST_F(BackgroundMusicTest, AFadeInFollowsThePlayPosition)
{
    // A 10 s track fades in over its first twentieth: 500 ms.
    music->setTracks({ folder.makeTrack("a.ogg", 10.0) });
    music->setVolume(100.0f);
    music->setFlag(BackgroundMusic::kFadeByPosition | BackgroundMusic::kFadeInEveryTrack, true);
    music->playTrack(0);
    EXPECT_TRUE(music->testFlag(BackgroundMusic::kFadeIn));
    EXPECT_EQ(music->fadeLevel, 0.0f);
    EXPECT_EQ(music->fadeEnd - music->fadeStart, 22050);
    pump(900);
    EXPECT_FALSE(music->testFlag(BackgroundMusic::kFadeIn));
    const WaveRecording heard = finish();

    // It starts silent and rises, window by window, to the full level.
    const SignalSpan span = findSignal(heard.left, 0.001f);
    double previous = -200.0;
    for (int window = 0; window < 5; ++window) {
        const double level
            = levelDb(heard.left, span.begin + heard.framesOf(100.0 * window), heard.framesOf(100));
        EXPECT_GT(level, previous - 1.0) << window;
        previous = level;
    }
    const double early = levelDb(heard.left, span.begin, heard.framesOf(40));
    const double late = levelDb(heard.left, span.begin + heard.framesOf(700), heard.framesOf(100));
    EXPECT_LT(early, late - 12.0);
    // The fade ends at its last step below 0.99: a little short of full, by
    // as much as the updates were apart.
    EXPECT_LT(late, kToneDb + 0.1);
    EXPECT_GT(late, kToneDb - 1.5);
}

TEST_F(BackgroundMusicTest, ATimedFadeOutBlocksForItsDuration)
{
    music->setTracks({ folder.makeTrack("a.ogg", 2.0) });
    music->setVolume(100.0f);
    music->playTrack(0);
    pump(300);
    music->setFlag(BackgroundMusic::kFadeOut, true);
    music->fadeDuration = 400;
    const uint32_t begin = platform::getTickCount();
    music->update();
    EXPECT_GE(platform::getTickCount() - begin, 400u);
    music->fadeDuration = 0;
    EXPECT_FALSE(music->testFlag(BackgroundMusic::kFadeOut));
    EXPECT_EQ(music->fadeLevel, 0.0f);
    pump(100);
    const WaveRecording heard = finish();

    // Found on the output: the level leaves full and falls, linearly in
    // amplitude, to silence over the 400 ms (half way down is -6 dB).
    const SignalSpan span = findSignal(heard.left, 0.001f);
    const double full = levelDb(heard.left, span.begin + heard.framesOf(100), heard.framesOf(100));
    EXPECT_NEAR(full, kToneDb, 0.3);
    const size_t step = heard.framesOf(5);
    auto firstBelow = [&](double level) {
        size_t at = span.begin + heard.framesOf(100);
        while (at + step < span.end && levelDb(heard.left, at, step) > level) {
            at += step;
        }
        return heard.milliseconds(at - span.begin);
    };
    const double leaves = firstBelow(full - 0.5);
    EXPECT_NEAR(firstBelow(full - 6.0) - leaves, 178.0, 60.0);
    EXPECT_NEAR(firstBelow(full - 40.0) - leaves, 374.0, 60.0);
}

TEST_F(BackgroundMusicTest, AFadeOutByPositionStopsTheTrackAndTheNextOneFollows)
{
    music->setTracks({ folder.makeTrack("a.ogg", 2.0, 440.0), folder.makeTrack("b.ogg", 0.3, 880.0) });
    music->setFlag(BackgroundMusic::kFadeByPosition, true);
    music->playTrack(0);
    pump(200);
    music->setFlag(BackgroundMusic::kFadeOut, true);
    EXPECT_EQ(music->fadeEnd - music->fadeStart, 4410);
    const size_t fadeStart = static_cast<size_t>(music->fadeStart);
    pump(250);
    EXPECT_FALSE(music->testFlag(BackgroundMusic::kFadeOut));
    EXPECT_EQ(music->currentTrack, 1);
    pump(400);
    EXPECT_EQ(music->state, BackgroundMusic::stopped);
    const WaveRecording heard = finish();
    // The first track fades out over its window, measured in its own frames
    // from its start; the second follows at once, whole.
    const SignalSpan span = findSignal(heard.left, 0.001f);
    const SignalSpan first { span.begin, span.begin + fadeStart };
    const SignalSpan second { span.end - heard.framesOf(250), span.end };
    EXPECT_NEAR(pitchOf(heard.left, first, heard.rate), 440.0, 10.0);
    EXPECT_NEAR(pitchOf(heard.left, second, heard.rate), 880.0, 10.0);
    const double full = levelDb(heard.left, span.begin + fadeStart - heard.framesOf(50), heard.framesOf(50));
    const double faded = levelDb(heard.left, span.begin + fadeStart + heard.framesOf(80), heard.framesOf(10));
    EXPECT_LT(faded, full - 8.0);
    // The fade's 100 ms and the second track's 300 ms, and what a busy
    // machine's late updates add between them.
    EXPECT_GT(heard.milliseconds(span.length() - fadeStart), 360.0);
    EXPECT_LT(heard.milliseconds(span.length() - fadeStart), 800.0);
}

TEST_F(BackgroundMusicTest, AFadeOutNearTheEndEndsWithTheTrack)
{
    music->setTracks({ folder.makeTrack("a.ogg", 1.0) });
    music->playTrack(0);
    const int32_t length = music->stream->getLength();
    while (music->stream->getPosition() < length * 96 / 100 && music->stream->isPlaying()) {
        sleepMs(2);
    }
    music->setFlag(BackgroundMusic::kFadeOut, true);
    EXPECT_GT(music->fadeStart, length * 95 / 100);
    EXPECT_EQ(music->fadeEnd, length);
}

TEST_F(BackgroundMusicTest, AnUpdateThatComesAfterTheFadeWindowStillEndsTheFade)
{
    music->setTracks({ folder.makeTrack("a.ogg", 2.0) });
    music->setFlag(BackgroundMusic::kFadeByPosition, true);
    music->playTrack(0);
    pump(100);
    music->setFlag(BackgroundMusic::kFadeOut, true);
    sleepMs(300); // the main loop stalls past the 100 ms window
    music->update();
    EXPECT_FALSE(music->testFlag(BackgroundMusic::kFadeOut));
    EXPECT_FALSE(music->stream->isPlaying());
    music->update();
    EXPECT_EQ(music->state, BackgroundMusic::stopped);
}

TEST_F(BackgroundMusicTest, AnEmptyFadeWindowIsAFadeAlreadyOver)
{
    music->setTracks({ folder.makeTrack("a.ogg", 0.5) });
    music->setFlag(BackgroundMusic::kFadeByPosition, true);
    music->playTrack(0);
    music->setFlag(BackgroundMusic::kFadeOut, true);
    ASSERT_TRUE(music->testFlag(BackgroundMusic::kFadeOut));
    music->fadeStart = music->fadeEnd;
    EXPECT_EQ(music->getFadeLevel(), 0.0f);
    music->setFlag(BackgroundMusic::kFadeIn, true);
    ASSERT_FALSE(music->testFlag(BackgroundMusic::kFadeOut));
    music->fadeStart = music->fadeEnd;
    EXPECT_EQ(music->getFadeLevel(), 1.0f);
}

TEST_F(BackgroundMusicTest, TracksThatCannotBeOpenedAreSkipped)
{
    const std::string bad = "music\\bad.ogg";
    testing_support::writeFileBytes(folder.folder().path() / "music" / "bad.ogg", "not music");
    music->setTracks({ folder.makeTrack("a.ogg", 0.2, 440.0), bad, folder.makeTrack("c.ogg", 0.2, 880.0) });
    QCC::LogCapture log;
    music->playTrack(0);
    pump(700);
    EXPECT_EQ(music->state, BackgroundMusic::stopped);
    EXPECT_TRUE(log.contains("bad.ogg", "WARNING"));
    const WaveRecording heard = finish();
    const std::vector<SignalSpan> runs = findSignalRuns(heard.left, 50);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_NEAR(pitchOf(heard.left, runs[1], heard.rate), 880.0, 10.0);
}

TEST_F(BackgroundMusicTest, ARepeatingListWithNothingLeftToPlayStopsWithALogLine)
{
    testing_support::writeFileBytes(folder.folder().path() / "music" / "bad1.ogg", "not music");
    testing_support::writeFileBytes(folder.folder().path() / "music" / "bad2.ogg", "");
    const std::string good = folder.makeTrack("good.ogg", 0.2);
    music->setTracks({ good, "music\\bad1.ogg", "music\\bad2.ogg" });
    music->setFlag(BackgroundMusic::kRepeat, true);
    music->playTrack(0);
    std::filesystem::remove(folder.folder().path() / "music" / "good.ogg");
    QCC::LogCapture log;
    pump(500);
    EXPECT_EQ(music->state, BackgroundMusic::stopped);
    EXPECT_TRUE(log.contains("no track of the playlist can be played", "WARNING"));
}

} // namespace
