#include "app/media/BackgroundMusic.h"

#include "app/media/MediaTestHelpers.h"
#include "foundation/log/Log.h"
#include "platform/Clock.h"
#include "platform/sound/AudioOutput.h"
#include "platform/sound/MusicStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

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
using testing_support::kMixStepFrames;

// One update of the main loop, with the stream position and the output's
// mixed frames just before and after it, and what it left.
struct Update {
    int64_t mixedBefore = 0;
    int64_t mixedAfter = 0;
    int32_t positionBefore = 0;
    int32_t positionAfter = 0;
    float fadeLevel = 0.0f;
    bool fading = false;
    uint8_t track = 0;
};

// The fade levels the output can have mixed at frame `at` of the recording,
// lowest and highest: that of an update made before the mixer got there, no
// older than the last update made a whole mixing step before it.
std::pair<float, float> levelsAt(const std::vector<Update>& updates, int64_t at, float initial)
{
    float newest = initial;
    float settled = initial;
    for (const Update& update : updates) {
        if (update.mixedBefore <= at) {
            newest = update.fadeLevel;
        }
        if (update.mixedAfter + 2 * kMixStepFrames <= at) {
            settled = update.fadeLevel;
        }
    }
    return { std::min(newest, settled), std::max(newest, settled) };
}

// Every 10 ms of the recording in [first, last) holds a level the updates
// can have left there: the output follows the fade as the updates made it,
// however far apart they came.
void expectFollowsTheUpdates(const WaveRecording& heard, const std::vector<Update>& updates, float initial,
    double fullDb, size_t first, size_t last)
{
    const size_t window = heard.framesOf(10);
    for (size_t at = first; at + window <= last; at += window) {
        const auto [lowFrom, highFrom] = levelsAt(updates, static_cast<int64_t>(at), initial);
        const auto [lowTo, highTo] = levelsAt(updates, static_cast<int64_t>(at + window - 1), initial);
        const float low = std::min(lowFrom, lowTo);
        const float high = std::max(highFrom, highTo);
        const double level = levelDb(heard.left, at, window);
        EXPECT_LT(level, fullDb + 20.0 * std::log10(std::max(high, 1e-6f)) + 0.5) << "at frame " << at;
        if (low > 0.01f) {
            EXPECT_GT(level, fullDb + 20.0 * std::log10(low) - 0.5) << "at frame " << at;
        }
    }
}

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
    static constexpr int kWaitMs
        = static_cast<int>(std::chrono::milliseconds(testing_support::kSoundWait).count());

    BackgroundMusicTest()
        : music(std::make_unique<BackgroundMusic>())
    {
    }

    // The main loop's pumping, every 5 ms, until `done` holds; false when it
    // does not come in time. Each update is noted in `updates` when given.
    bool pumpUntil(const std::function<bool()>& done, std::vector<Update>* updates = nullptr)
    {
        const uint32_t begin = platform::getTickCount();
        for (;;) {
            Update update { mixed(), 0, position(), 0, 0.0f, false, 0 };
            music->update();
            update.mixedAfter = mixed();
            update.positionAfter = position();
            update.fadeLevel = music->fadeLevel;
            update.fading = music->testFlag(BackgroundMusic::kFadeIn | BackgroundMusic::kFadeOut);
            update.track = music->currentTrack;
            if (updates != nullptr) {
                updates->push_back(update);
            }
            if (done()) {
                return true;
            }
            if (platform::getTickCount() - begin > static_cast<uint32_t>(kWaitMs)) {
                return false;
            }
            sleepMs(5);
        }
    }
    // Pumps until the stream has played past the frame.
    bool pumpPast(int32_t frame)
    {
        return pumpUntil([&] { return position() > frame; });
    }
    bool pumpUntilStopped()
    {
        return pumpUntil([&] { return music->state == BackgroundMusic::stopped; });
    }

    int32_t position() const { return music->stream ? music->stream->getPosition() : 0; }
    int64_t mixed() const { return music->device ? music->device->mixedFrames() : 0; }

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
    ASSERT_TRUE(pumpUntilStopped());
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
    ASSERT_TRUE(pumpUntil([&] { return music->currentTrack == 1; }));
    // The first track again, heard long enough to tell its pitch.
    ASSERT_TRUE(pumpUntil([&] { return music->currentTrack == 0 && position() > 6615; }));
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
    ASSERT_TRUE(pumpUntilStopped());
    EXPECT_EQ(music->requestedTrack, -1);
}

TEST_F(BackgroundMusicTest, ARequestedTrackFollowsTheCurrentOne)
{
    music->setTracks(
        { folder.makeTrack("a.ogg", 0.2), folder.makeTrack("b.ogg", 0.2), folder.makeTrack("c.ogg", 0.2) });
    music->playTrack(0);
    music->playTrack(2);
    EXPECT_EQ(music->currentTrack, 0);
    ASSERT_TRUE(pumpUntil([&] { return music->currentTrack != 0; }));
    EXPECT_EQ(music->currentTrack, 2);
    EXPECT_EQ(music->state, BackgroundMusic::playing);
}

TEST_F(BackgroundMusicTest, DisablingStopsAndEnablingStartsFromTheBeginning)
{
    music->setTracks({ folder.makeTrack("a.ogg", 2.0) });
    music->playTrack(0);
    ASSERT_TRUE(pumpPast(4410));
    music->setFlag(BackgroundMusic::kEnabled, false);
    EXPECT_EQ(music->state, BackgroundMusic::stopped);
    EXPECT_FALSE(music->stream->isPlaying());
    EXPECT_EQ(music->stream->getPosition(), 0);
    EXPECT_FALSE(music->startTrack(false));
    ASSERT_TRUE(pumpUntil([&, start = mixed()] { return mixed() - start > 2205; }));

    music->setFlag(BackgroundMusic::kEnabled, true);
    EXPECT_EQ(music->state, BackgroundMusic::playing);
    EXPECT_LT(music->stream->getPosition(), 4410);

    // Keeping the position, a stop holds the stream where it is.
    ASSERT_TRUE(pumpPast(4410));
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
    const size_t started = static_cast<size_t>(mixed());
    EXPECT_TRUE(music->testFlag(BackgroundMusic::kFadeIn));
    EXPECT_EQ(music->fadeLevel, 0.0f);
    EXPECT_EQ(music->fadeEnd - music->fadeStart, 22050);
    std::vector<Update> updates;
    ASSERT_TRUE(pumpUntil([&] { return !music->testFlag(BackgroundMusic::kFadeIn); }, &updates));
    const float last = music->fadeLevel;
    ASSERT_TRUE(pumpPast(39690));
    const WaveRecording heard = finish();

    // Each step is the share of the window played when it was made.
    for (const Update& update : updates) {
        if (update.fading) {
            EXPECT_GE(update.fadeLevel, update.positionBefore / 22050.0f - 1e-4f);
            EXPECT_LE(update.fadeLevel, update.positionAfter / 22050.0f + 1e-4f);
        }
    }
    // The fade ends at its last step below 0.99: a little short of full, by
    // as much as the updates were apart.
    EXPECT_LE(last, 0.99f);
    expectFollowsTheUpdates(heard, updates, 0.0f, kToneDb, started, started + heard.framesOf(800));

    // It starts silent and rises, window by window, to the level of its last step.
    const SignalSpan span = findSignal(heard.left, 0.001f);
    double previous = -200.0;
    for (int window = 0; window < 5; ++window) {
        const double level
            = levelDb(heard.left, span.begin + heard.framesOf(100.0 * window), heard.framesOf(100));
        EXPECT_GT(level, previous - 1.0) << window;
        previous = level;
    }
    const double early = levelDb(heard.left, started, heard.framesOf(40));
    const double late = levelDb(heard.left, started + heard.framesOf(700), heard.framesOf(100));
    EXPECT_LT(early, kToneDb - 12.0);
    EXPECT_NEAR(late, kToneDb + 20.0 * std::log10(last), 0.3);
}

TEST_F(BackgroundMusicTest, ATimedFadeOutBlocksForItsDuration)
{
    music->setTracks({ folder.makeTrack("a.ogg", 2.0) });
    music->setVolume(100.0f);
    music->playTrack(0);
    ASSERT_TRUE(pumpPast(13230));
    music->setFlag(BackgroundMusic::kFadeOut, true);
    music->fadeDuration = 400;
    // The fade follows the clock; a watcher notes when the output had mixed
    // how much, to tell when each part of the recording was mixed.
    const platform::AudioOutput* output = music->device.get();
    std::vector<std::pair<uint32_t, int64_t>> mixedAt;
    std::atomic<bool> watching { true };
    std::thread watcher([&] {
        while (watching) {
            mixedAt.emplace_back(platform::getTickCount(), output->mixedFrames());
            sleepMs(1);
        }
    });
    const int64_t mixedBefore = mixed();
    const uint32_t begin = platform::getTickCount();
    music->update();
    const uint32_t took = platform::getTickCount() - begin;
    const int64_t mixedAfter = mixed();
    watching = false;
    watcher.join();
    EXPECT_GE(took, 400u);
    music->fadeDuration = 0;
    EXPECT_FALSE(music->testFlag(BackgroundMusic::kFadeOut));
    EXPECT_EQ(music->fadeLevel, 0.0f);
    ASSERT_TRUE(pumpUntil([&, start = mixed()] { return mixed() - start > 4410; }));
    const WaveRecording heard = finish();

    // Found on the output: full up to the call, silent once it returned.
    const SignalSpan span = findSignal(heard.left, 0.001f);
    const double full = levelDb(heard.left, span.begin + heard.framesOf(100), heard.framesOf(100));
    EXPECT_NEAR(full, kToneDb, 0.3);
    const size_t window = heard.framesOf(10);
    const auto fadeFrom = static_cast<size_t>(mixedBefore);
    const auto silentFrom = static_cast<size_t>(mixedAfter + 2 * kMixStepFrames);
    EXPECT_NEAR(levelDb(heard.left, fadeFrom - heard.framesOf(50), heard.framesOf(50)), full, 0.3);
    EXPECT_LT(levelDb(heard.left, silentFrom, heard.framesOf(50)), full - 40.0);
    // Between, it falls, linearly in amplitude over the 400 ms and never
    // faster: each stretch is at least as loud as the clock allows when it
    // was mixed.
    auto mixedBy = [&](size_t frame) {
        for (const auto& [tick, frames] : mixedAt) {
            if (frames >= static_cast<int64_t>(frame)) {
                return tick;
            }
        }
        return begin + took;
    };
    double previous = full;
    for (size_t at = fadeFrom; at + window <= silentFrom; at += window) {
        const double level = levelDb(heard.left, at, window);
        EXPECT_LT(level, previous + 0.5) << "at frame " << at;
        previous = level;
        const double elapsed = static_cast<double>(mixedBy(at + window) - begin) + 2.0;
        const double least = 1.0 - elapsed / 400.0;
        if (least > 0.05) {
            EXPECT_GT(std::pow(10.0, (level - full) / 20.0), least - 0.03)
                << "at frame " << at << ", " << elapsed << " ms in";
        }
    }
}

TEST_F(BackgroundMusicTest, AFadeOutByPositionStopsTheTrackAndTheNextOneFollows)
{
    music->setTracks({ folder.makeTrack("a.ogg", 2.0, 440.0), folder.makeTrack("b.ogg", 0.3, 880.0) });
    music->setFlag(BackgroundMusic::kFadeByPosition, true);
    music->playTrack(0);
    ASSERT_TRUE(pumpPast(8820));
    music->setFlag(BackgroundMusic::kFadeOut, true);
    EXPECT_EQ(music->fadeEnd - music->fadeStart, 4410);
    const int32_t fadeStart = music->fadeStart;
    std::vector<Update> updates;
    ASSERT_TRUE(pumpUntil(
        [&] { return !music->testFlag(BackgroundMusic::kFadeOut) && music->currentTrack == 1; }, &updates));
    ASSERT_TRUE(pumpUntilStopped());
    const WaveRecording heard = finish();

    // Each step is the share of the window left when it was made.
    for (const Update& update : updates) {
        if (update.fading && update.track == 0) {
            EXPECT_LE(update.fadeLevel, 1.0f - (update.positionBefore - fadeStart) / 4410.0f + 1e-4f);
            EXPECT_GE(update.fadeLevel, 1.0f - (update.positionAfter - fadeStart) / 4410.0f - 1e-4f);
        }
    }
    // The first track fades out over its window, measured in its own frames
    // from its start; the second follows at once, whole.
    const SignalSpan span = findSignal(heard.left, 0.001f);
    const size_t fadeAt = span.begin + static_cast<size_t>(fadeStart);
    const SignalSpan first { span.begin, fadeAt };
    const SignalSpan second { span.end - heard.framesOf(250), span.end };
    EXPECT_NEAR(pitchOf(heard.left, first, heard.rate), 440.0, 10.0);
    EXPECT_NEAR(pitchOf(heard.left, second, heard.rate), 880.0, 10.0);
    const double full = levelDb(heard.left, fadeAt - heard.framesOf(50), heard.framesOf(50));
    EXPECT_NEAR(full, kToneDb - 6.02, 0.3);
    // Until the update that stopped it, the first track is heard at the fade
    // levels the updates made.
    auto stopped
        = std::find_if(updates.begin(), updates.end(), [](const Update& update) { return !update.fading; });
    ASSERT_NE(stopped, updates.end());
    expectFollowsTheUpdates(heard, updates, 1.0f, full, fadeAt, static_cast<size_t>(stopped->mixedBefore));
    // The fade's 100 ms and the second track's 300 ms at least; the second
    // starts within a mixing step of the update that started it.
    auto next = std::find_if(
        updates.begin(), updates.end(), [](const Update& update) { return update.track == 1; });
    ASSERT_NE(next, updates.end());
    EXPECT_GT(heard.milliseconds(span.end - fadeAt), 360.0);
    EXPECT_LE(span.end, static_cast<size_t>(next->mixedAfter + kMixStepFrames) + heard.framesOf(300));
}

TEST_F(BackgroundMusicTest, AFadeOutNearTheEndEndsWithTheTrack)
{
    music->setTracks({ folder.makeTrack("a.ogg", 3.0) });
    music->playTrack(0);
    const int32_t length = music->stream->getLength();
    // Held as soon as it is in its last twentieth, so that a test held back
    // does not miss the end; it plays on from there when the fade is asked for.
    ASSERT_TRUE(testing_support::waitFor([&] {
        if (music->stream->getPosition() >= length * 955 / 1000) {
            music->stream->stop();
            return true;
        }
        return false;
    }));
    ASSERT_LT(music->stream->getPosition(), length);
    music->stream->play();
    music->setFlag(BackgroundMusic::kFadeOut, true);
    EXPECT_GT(music->fadeStart, length * 95 / 100);
    EXPECT_EQ(music->fadeEnd, length);
}

TEST_F(BackgroundMusicTest, AnUpdateThatComesAfterTheFadeWindowStillEndsTheFade)
{
    music->setTracks({ folder.makeTrack("a.ogg", 2.0) });
    music->setFlag(BackgroundMusic::kFadeByPosition, true);
    music->playTrack(0);
    ASSERT_TRUE(pumpPast(4410));
    music->setFlag(BackgroundMusic::kFadeOut, true);
    // The main loop stalls until the stream has played past the window.
    ASSERT_TRUE(testing_support::waitFor([&] { return position() > music->fadeEnd; }));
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
    ASSERT_TRUE(pumpUntilStopped());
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
    ASSERT_TRUE(pumpUntilStopped());
    EXPECT_TRUE(log.contains("no track of the playlist can be played", "WARNING"));
}

} // namespace
