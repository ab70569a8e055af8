/*
 * Checks that MusicStream plays Ogg Vorbis files, which sox generates as 440 Hz sines or as noise.
 * The output records to a wave file. Each test opens a stream, plays it, and waits until the
 * stream stops or until the output has mixed a given time. `finish` then drops the output and
 * reads the recording, which the test measures as runs of signal and as levels in decibels. Each
 * stream is destroyed before `finish` so that the output can be let go.
 */
#include "platform/sound/MusicStream.h"

#include "platform/sound/AudioOutput.h"
#include "platform/sound/SoundBufferHelpers.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace sound_test;
using testing_support::findSignal;
using testing_support::findSignalRuns;
using testing_support::levelDb;
using testing_support::readFileBytes;
using testing_support::runSox;
using testing_support::SignalSpan;
using testing_support::TempDir;
using testing_support::waitFor;
using testing_support::WaveRecording;
using testing_support::writeFileBytes;

namespace {

// A 440 Hz sine of peak 0.5 (-9.03 dB); Vorbis keeps it within a fraction of a decibel.
constexpr double kStreamToneDb = -9.03;

class MusicStreamTest : public testing::Test {
protected:
    MusicStreamTest()
    {
        // The wave-file output has to be chosen before the output is acquired, so that what it
        // mixes is recorded.
        testing_support::useWaveFileOutput();
        output = platform::AudioOutput::acquire();
    }

    std::string makeOgg(const std::string& name, double seconds, int channels = 2)
    {
        const std::string path = m_dir.file(name);
        // -n takes no input file and synth makes the tone; vol 0.5 sets the peak that
        // kStreamToneDb expects, and -D switches off dither.
        const std::string arguments = "-D -n -r 44100 -c " + std::to_string(channels) + " \"" + path
            + "\" synth " + std::to_string(seconds) + " sine 440 vol 0.5";
        EXPECT_TRUE(runSox(arguments));
        return path;
    }

    std::unique_ptr<platform::MusicStream> open(const std::string& path)
    {
        std::string error;
        // On failure `error` holds the reason, and the failed expectation prints it.
        std::unique_ptr<platform::MusicStream> stream = platform::MusicStream::open(output, path, &error);
        EXPECT_TRUE(stream) << error;
        return stream;
    }

    bool waitUntilEnded(platform::MusicStream& stream)
    {
        return waitFor([&stream] { return !stream.isPlaying(); });
    }
    bool mixFor(double milliseconds) { return testing_support::waitForMixed(*output, milliseconds); }

    // Lets go of the output and reads what was heard.
    WaveRecording finish()
    {
        // Only after the fixture's reference is gone is the recording read, so every stream must
        // already be destroyed.
        output.reset();
        return testing_support::readWaveOutput();
    }

    TempDir m_dir;
    std::shared_ptr<platform::AudioOutput> output;
};

TEST_F(MusicStreamTest, PlaysAFileToItsEndOnBothSpeakers)
{
    for (int channels : { 1, 2 }) {
        const std::string path = makeOgg("tone" + std::to_string(channels) + ".ogg", 0.5, channels);
        std::unique_ptr<platform::MusicStream> stream = open(path);
        ASSERT_TRUE(stream);
        // Length and position count frames: 0.5 s at 44100 Hz is 22050 for mono as well as stereo.
        EXPECT_EQ(stream->getLength(), 22050);
        EXPECT_EQ(stream->getPosition(), 0);
        stream->play();
        EXPECT_TRUE(stream->isPlaying());
        ASSERT_TRUE(waitUntilEnded(*stream));
        EXPECT_EQ(stream->getPosition(), 22050);
        EXPECT_TRUE(stream->error().empty());
        // Without this silence the two plays would merge into one run of signal.
        ASSERT_TRUE(mixFor(100)); // a gap before the next
    }
    const WaveRecording heard = finish();

    const std::vector<SignalSpan> left = findSignalRuns(heard.left, 2000);
    const std::vector<SignalSpan> right = findSignalRuns(heard.right, 2000);
    ASSERT_EQ(left.size(), 2u);
    ASSERT_EQ(right.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_NEAR(heard.milliseconds(left[i].length()), 500.0, 3.0);
        // The level is taken 4410 frames (100 ms) into each run over 13230 frames (300 ms), which
        // keeps away from its edges. A mono file must reach both speakers at the same level as a
        // stereo one.
        EXPECT_NEAR(levelDb(heard.left, left[i].begin + 4410, 13230), kStreamToneDb, 0.5);
        EXPECT_NEAR(levelDb(heard.right, right[i].begin + 4410, 13230), kStreamToneDb, 0.5);
    }
}

TEST_F(MusicStreamTest, VolumeScalesTheOutput)
{
    std::unique_ptr<platform::MusicStream> stream = open(makeOgg("tone.ogg", 0.3));
    ASSERT_TRUE(stream);
    // Half the amplitude is 20·log10(0.5) ≈ -6.02 dB, which is the drop checked below.
    stream->setVolume(0.5f);
    stream->play();
    ASSERT_TRUE(waitUntilEnded(*stream));
    stream.reset();
    const WaveRecording heard = finish();
    const SignalSpan span = findSignal(heard.left);
    // 50 ms into the 300 ms tone, measured over 200 ms.
    EXPECT_NEAR(levelDb(heard.left, span.begin + 2205, 8820), kStreamToneDb - 6.02, 0.5);
}

TEST_F(MusicStreamTest, StopHoldsThePlaceResetGoesBackAndPlayAtTheEndStartsAgain)
{
    // Long enough that the stop surely comes before the end.
    std::unique_ptr<platform::MusicStream> stream = open(makeOgg("tone.ogg", 1.0));
    ASSERT_TRUE(stream);
    stream->play();
    // 2205 frames is 50 ms: the stop comes after some of the sound has played.
    ASSERT_TRUE(waitFor([&stream] { return stream->getPosition() > 2205; }));
    stream->stop();
    EXPECT_FALSE(stream->isPlaying());
    const int32_t held = stream->getPosition();
    EXPECT_GT(held, 2205);
    EXPECT_LT(held, 44100);
    // The output mixes on while the stream is held: a gap in what is heard.
    ASSERT_TRUE(mixFor(100));
    // While stopped the position stays where it was, however much the output mixes.
    EXPECT_EQ(stream->getPosition(), held);

    stream->reset();
    EXPECT_EQ(stream->getPosition(), 0);
    stream->play();
    ASSERT_TRUE(waitUntilEnded(*stream));
    // At the end the position equals the length: 1 s is 44100 frames.
    EXPECT_EQ(stream->getPosition(), 44100);
    ASSERT_TRUE(mixFor(100));
    stream->play();
    EXPECT_TRUE(stream->isPlaying());
    // Play after the end starts again from the beginning: the position is below 200 ms rather than
    // at 44100.
    EXPECT_LT(stream->getPosition(), 8820);
    ASSERT_TRUE(waitUntilEnded(*stream));
    stream.reset();
    const WaveRecording heard = finish();

    const std::vector<SignalSpan> runs = findSignalRuns(heard.left, 2000);
    // There are three runs: the part before the stop, the whole tone after the reset, and the
    // whole tone again. The first run's length depends on when the stop came, so it is not
    // checked.
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_NEAR(heard.milliseconds(runs[1].length()), 1000.0, 3.0);
    EXPECT_NEAR(heard.milliseconds(runs[2].length()), 1000.0, 3.0);
}

TEST_F(MusicStreamTest, GoesOnWhileTheCallerIsBusy)
{
    std::unique_ptr<platform::MusicStream> stream = open(makeOgg("tone.ogg", 2.0));
    ASSERT_TRUE(stream);
    stream->play();
    // The caller does nothing with the stream while the output mixes more than its length.
    ASSERT_TRUE(mixFor(2300));
    EXPECT_FALSE(stream->isPlaying());
    stream.reset();
    const WaveRecording heard = finish();
    // With a threshold as low as 200, any break in the tone would split it into more than one run.
    const std::vector<SignalSpan> runs = findSignalRuns(heard.left, 200);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_NEAR(heard.milliseconds(runs[0].length()), 2000.0, 3.0);
}

TEST_F(MusicStreamTest, RefusesWhatIsNoMusicItCanPlay)
{
    const std::string good = makeOgg("tone.ogg", 0.5);
    const std::string bytes = readFileBytes(good);
    // Only the first 200 bytes of a good file.
    writeFileBytes(m_dir.file("header.ogg"), bytes.substr(0, 200));
    writeFileBytes(m_dir.file("text.ogg"), "not music at all");
    ASSERT_TRUE(runSox("-D -n -r 44100 -c 1 -b 16 \"" + m_dir.file("tone.wav") + "\" synth 0.1 sine 440"));
    ASSERT_TRUE(runSox("-D -n -r 44100 -c 3 \"" + m_dir.file("three.ogg") + "\" synth 0.1 sine 440"));

    // A missing file, a cut one, text, a WAV file and a three-channel Ogg are each refused, and
    // each refusal gives a reason.
    for (const char* name : { "missing.ogg", "header.ogg", "text.ogg", "tone.wav", "three.ogg" }) {
        std::string error;
        EXPECT_FALSE(platform::MusicStream::open(output, m_dir.file(name), &error)) << name;
        EXPECT_FALSE(error.empty()) << name;
    }
    std::string error;
    // Without an output even a good file is refused.
    EXPECT_FALSE(platform::MusicStream::open(nullptr, good, &error));
    EXPECT_FALSE(error.empty());
}

TEST_F(MusicStreamTest, AFileCutShortPlaysWhatIsThereAndEnds)
{
    // Noise, so that the audio spans many pages of the file.
    const std::string whole = m_dir.file("noise.ogg");
    ASSERT_TRUE(runSox("-D -n -r 44100 -c 2 \"" + whole + "\" synth 2 whitenoise vol 0.3"));
    const std::string bytes = readFileBytes(whole);
    // Keeps 60% of the bytes; the length reported must still be above zero and below the full 2 s
    // (88200 frames).
    writeFileBytes(m_dir.file("cut.ogg"), bytes.substr(0, bytes.size() * 6 / 10));
    std::unique_ptr<platform::MusicStream> stream = open(m_dir.file("cut.ogg"));
    ASSERT_TRUE(stream);
    EXPECT_GT(stream->getLength(), 0);
    EXPECT_LT(stream->getLength(), 88200);
    stream->play();
    ASSERT_TRUE(waitUntilEnded(*stream));
    stream.reset();
    const WaveRecording heard = finish();
    const double heardMs = heard.milliseconds(findSignal(heard.left).length());
    // The bounds are wide because it is not fixed how much audio 60% of the file's bytes holds.
    EXPECT_GT(heardMs, 600.0);
    EXPECT_LT(heardMs, 1800.0);
}

} // namespace
