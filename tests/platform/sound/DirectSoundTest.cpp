/*
 * Tests the DirectSound implementation against what a test SoundDevice records. Each test builds a
 * buffer from a synthesized tone, plays it, then finds where the signal starts and ends in the
 * recorded left and right channels and measures its level in dB. Parameterized suites cover sample
 * formats, volume and pan, 3D placement and refused buffer descriptions. Single tests cover
 * frequency, looping, stop and resume, positions, deferred 3D settings, the listener with the
 * primary volume, Lock wrapping, control flags, device calls and reference counting. Levels are
 * taken from the middle half of a span, so fades at its edges do not shift them.
 */
#include "platform/sound/DirectSound.h"

#include "platform/sound/SoundBufferHelpers.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace sound_test;
using testing_support::findSignal;
using testing_support::findSignalRuns;
using testing_support::levelDb;
using testing_support::SignalSpan;
using testing_support::WaveRecording;

namespace {

// The 3D flags leave out pan because a 3D buffer with pan control is refused (the Pan3D case).
constexpr DWORD kPlainFlags = DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLPAN;
constexpr DWORD k3DFlags = DSBCAPS_CTRLVOLUME | DSBCAPS_CTRL3D;
// A 1 kHz sine of peak 0.5 measures -9.03 dB; 4410 frames are 100 ms and
// 100 whole periods, so it loops without a seam.
constexpr size_t kToneFrames = 4410;
// The RMS of a sine of peak 0.5 is 0.5/√2 ≈ 0.354, and 20·log10(0.354) ≈ -9.03.
constexpr double kToneDb = -9.03;
// Floor for silent channels; measured levels are clamped to it with std::max, so a channel with no
// signal compares equal to it within the tolerance.
constexpr double kSilence = -150.0;

// The level of the middle of the signal on one channel.
double middleLevel(const std::vector<float>& channel, const SignalSpan& span)
{
    // For a 4410-frame span, quarter is 1102, so 2205 frames are measured from begin + 1102.
    const size_t quarter = span.length() / 4;
    return levelDb(channel, span.begin + quarter, span.length() / 2);
}

// 8-bit PCM is unsigned with silence at 128; a peak of 0.5 gives lround(63.5) = 64, so samples
// span 64..192.
std::vector<uint8_t> sine8(size_t frames, double amplitude)
{
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i < frames; ++i) {
        const double value = amplitude * std::sin(2.0 * M_PI * 1000.0 * static_cast<double>(i) / 44100.0);
        bytes.push_back(static_cast<uint8_t>(128 + std::lround(value * 127.0)));
    }
    return bytes;
}

// left and right hold the expected dB per channel, where kSilence means nothing is heard on that
// side.
struct PlainCase {
    const char* name;
    std::vector<uint8_t> bytes;
    WAVEFORMATEX format;
    double left;
    double right;
};

// gtest uses this to print the parameter by its name instead of dumping its bytes.
void PrintTo(const PlainCase& c, std::ostream* out)
{
    *out << c.name;
}

class PlainBuffer : public testing::TestWithParam<PlainCase> { };

TEST_P(PlainBuffer, PlaysItsSamplesOnTheirChannelsAtFullLevel)
{
    const PlainCase& tone = GetParam();
    SoundDevice sound;
    IDirectSoundBuffer* buffer = sound.buffer(tone.bytes, tone.format, kPlainFlags);
    ASSERT_NE(buffer, nullptr);
    ASSERT_EQ(buffer->Play(0, 0, 0), DS_OK);
    ASSERT_TRUE(waitUntilStopped(buffer));
    const WaveRecording heard = sound.finish();

    // The span is found on the channel expected to carry the tone, since a stereo-left-only case
    // has nothing on the right.
    const SignalSpan span = findSignal(tone.left > kSilence ? heard.left : heard.right);
    EXPECT_NEAR(static_cast<double>(span.length()), static_cast<double>(kToneFrames), 3.0);
    EXPECT_NEAR(std::max(kSilence, middleLevel(heard.left, span)), tone.left, 0.2);
    EXPECT_NEAR(std::max(kSilence, middleLevel(heard.right, span)), tone.right, 0.2);
}

INSTANTIATE_TEST_SUITE_P(DirectSound, PlainBuffer,
    testing::Values(
        PlainCase { "Mono16", sine16(kToneFrames, 1, 1000, 0.5), pcmFormat(1, 16), kToneDb, kToneDb },
        PlainCase { "Mono8", sine8(kToneFrames, 0.5), pcmFormat(1, 8), kToneDb, kToneDb },
        PlainCase {
            "StereoLeftOnly", sine16(kToneFrames, 2, 1000, 0.5), pcmFormat(2, 16), kToneDb, kSilence }),
    [](const testing::TestParamInfo<PlainCase>& info) { return std::string(info.param.name); });

struct LevelCase {
    const char* name;
    LONG volume;
    LONG pan;
    double left;
    double right;
};

void PrintTo(const LevelCase& c, std::ostream* out)
{
    *out << c.name;
}

class VolumeAndPan : public testing::TestWithParam<LevelCase> { };

// Volume and pan are in hundredths of a dB: -600 volume takes 6 dB off both sides, pan -600 takes
// 6 dB off the right only, and pan 1000 takes 10 dB off the left only.
TEST_P(VolumeAndPan, TakeHundredthsOfDecibelsOffTheSides)
{
    const LevelCase& level = GetParam();
    SoundDevice sound;
    IDirectSoundBuffer* buffer
        = sound.buffer(sine16(kToneFrames, 1, 1000, 0.5), pcmFormat(1, 16), kPlainFlags);
    ASSERT_NE(buffer, nullptr);
    ASSERT_EQ(buffer->SetVolume(level.volume), DS_OK);
    ASSERT_EQ(buffer->SetPan(level.pan), DS_OK);
    LONG volume = 1;
    LONG pan = 1;
    EXPECT_EQ(buffer->GetVolume(&volume), DS_OK);
    EXPECT_EQ(buffer->GetPan(&pan), DS_OK);
    EXPECT_EQ(volume, level.volume);
    EXPECT_EQ(pan, level.pan);
    buffer->Play(0, 0, 0);
    ASSERT_TRUE(waitUntilStopped(buffer));
    const WaveRecording heard = sound.finish();

    // The lower threshold of 0.001 still finds attenuated tones; if the left channel is silent, as
    // in HardRight, the span is taken from the right.
    SignalSpan span = findSignal(heard.left, 0.001f);
    if (span.length() == 0) {
        span = findSignal(heard.right, 0.001f);
    }
    // When both sides are expected silent, no span may be found at all, and levels are not
    // compared.
    if (level.left <= kSilence && level.right <= kSilence) {
        EXPECT_EQ(span.length(), 0u);
        return;
    }
    EXPECT_NEAR(std::max(kSilence, middleLevel(heard.left, span)), level.left, 0.2);
    EXPECT_NEAR(std::max(kSilence, middleLevel(heard.right, span)), level.right, 0.2);
}

INSTANTIATE_TEST_SUITE_P(DirectSound, VolumeAndPan,
    testing::Values(LevelCase { "Full", 0, 0, kToneDb, kToneDb },
        LevelCase { "Minus6dB", -600, 0, kToneDb - 6.0, kToneDb - 6.0 },
        LevelCase { "PanLeft6dB", 0, -600, kToneDb, kToneDb - 6.0 },
        LevelCase { "PanRight10dB", 0, 1000, kToneDb - 10.0, kToneDb },
        LevelCase { "HardRight", 0, DSBPAN_RIGHT, kSilence, kToneDb },
        LevelCase { "Silence", DSBVOLUME_MIN, 0, kSilence, kSilence }),
    [](const testing::TestParamInfo<LevelCase>& info) { return std::string(info.param.name); });

// At 22050 Hz the 4410 source frames stretch over about 8820 output frames.
TEST(DirectSound, FrequencyChangesTheSpeed)
{
    SoundDevice sound;
    IDirectSoundBuffer* buffer
        = sound.buffer(sine16(kToneFrames, 1, 1000, 0.5), pcmFormat(1, 16), kPlainFlags);
    ASSERT_NE(buffer, nullptr);
    DWORD frequency = 0;
    EXPECT_EQ(buffer->GetFrequency(&frequency), DS_OK);
    EXPECT_EQ(frequency, 44100u);
    ASSERT_EQ(buffer->SetFrequency(22050), DS_OK);
    EXPECT_EQ(buffer->GetFrequency(&frequency), DS_OK);
    EXPECT_EQ(frequency, 22050u);
    buffer->Play(0, 0, 0);
    ASSERT_TRUE(waitUntilStopped(buffer));
    const WaveRecording heard = sound.finish();
    EXPECT_NEAR(static_cast<double>(findSignal(heard.left).length()), 2.0 * kToneFrames, 6.0);
}

// The tone loops while mixing runs, then Play without the flag lets it finish the current pass.
TEST(DirectSound, PlayOnAPlayingBufferOnlyChangesItsLooping)
{
    SoundDevice sound;
    IDirectSoundBuffer* buffer
        = sound.buffer(sine16(kToneFrames, 1, 1000, 0.5), pcmFormat(1, 16), kPlainFlags);
    ASSERT_NE(buffer, nullptr);
    buffer->Play(0, 0, DSBPLAY_LOOPING);
    // Three loops at least, by what the output mixed.
    ASSERT_TRUE(sound.mixFor(300));
    DWORD status = 0;
    buffer->GetStatus(&status);
    EXPECT_EQ(status, DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
    // Without looping it plays on to the end of the sample, not from the start.
    buffer->Play(0, 0, 0);
    buffer->GetStatus(&status);
    EXPECT_EQ(status, DSBSTATUS_PLAYING);
    ASSERT_TRUE(waitUntilStopped(buffer));
    buffer->GetStatus(&status);
    EXPECT_EQ(status, 0u);
    const WaveRecording heard = sound.finish();

    // With a gap of 100 frames, one run means there was no break when looping was turned off. A
    // length within 0.002 of a whole number of 4410-frame loops (about 9 frames) shows it ended at
    // the end of a pass, not partway through one.
    const std::vector<SignalSpan> runs = findSignalRuns(heard.left, 100);
    ASSERT_EQ(runs.size(), 1u);
    const double loops = static_cast<double>(runs[0].length()) / kToneFrames;
    EXPECT_GE(loops, 2.5);
    EXPECT_NEAR(loops, std::round(loops), 0.002);
}

TEST(DirectSound, StopHoldsThePlaceAndPlayGoesOnFromIt)
{
    SoundDevice sound;
    // 44100 frames, one second; at 2 bytes per mono 16-bit frame the buffer holds 88200 bytes,
    // which bounds the held byte position below.
    const size_t frames = 10 * kToneFrames;
    IDirectSoundBuffer* buffer = sound.buffer(sine16(frames, 1, 1000, 0.5), pcmFormat(1, 16), kPlainFlags);
    ASSERT_NE(buffer, nullptr);
    buffer->Play(0, 0, 0);
    ASSERT_TRUE(testing_support::waitFor([buffer] {
        DWORD position = 0;
        buffer->GetCurrentPosition(&position, nullptr);
        return position > 0;
    }));
    buffer->Stop();
    DWORD held = 0;
    DWORD later = 0;
    buffer->GetCurrentPosition(&held, nullptr);
    // The output mixes on while the buffer is held: a gap in what is heard.
    ASSERT_TRUE(sound.mixFor(100));
    buffer->GetCurrentPosition(&later, nullptr);
    EXPECT_GT(held, 0u);
    EXPECT_LT(held, frames * 2);
    EXPECT_EQ(held, later);
    buffer->Play(0, 0, 0);
    ASSERT_TRUE(waitUntilStopped(buffer));
    // Played to its end, the buffer is back at its start.
    DWORD status = 1;
    buffer->GetStatus(&status);
    buffer->GetCurrentPosition(&later, nullptr);
    EXPECT_EQ(status, 0u);
    EXPECT_EQ(later, 0u);
    const WaveRecording heard = sound.finish();

    // The 100 ms of mixing while stopped leaves a gap of about 4410 frames, well over 1000, so the
    // two plays are separate runs whose lengths add up to the whole tone.
    const std::vector<SignalSpan> runs = findSignalRuns(heard.left, 1000);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_NEAR(static_cast<double>(runs[0].length() + runs[1].length()), static_cast<double>(frames), 40.0);
}

TEST(DirectSound, SetCurrentPositionMovesTheNextStart)
{
    SoundDevice sound;
    IDirectSoundBuffer* buffer
        = sound.buffer(sine16(kToneFrames, 1, 1000, 0.5), pcmFormat(1, 16), kPlainFlags);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer->SetCurrentPosition(kToneFrames), DS_OK); // bytes: half-way
    DWORD position = 0;
    buffer->GetCurrentPosition(&position, nullptr);
    EXPECT_EQ(position, kToneFrames);
    // 8820 bytes is the buffer size, and a position equal to the size is refused.
    EXPECT_EQ(buffer->SetCurrentPosition(kToneFrames * 2), DSERR_INVALIDPARAM);
    buffer->Play(0, 0, 0);
    ASSERT_TRUE(waitUntilStopped(buffer));
    const WaveRecording heard = sound.finish();
    // A voice starting inside its data fades in over a few samples.
    EXPECT_NEAR(static_cast<double>(findSignal(heard.left).length()), kToneFrames / 2.0, 40.0);
}

// x and z place the sound in the listener's horizontal plane; left and right are the dB
// differences the case expects on each side.
struct SpatialCase {
    const char* name;
    float x;
    float z;
    // Relative to the sound straight ahead inside the minimum distance.
    double left;
    double right;
};

void PrintTo(const SpatialCase& c, std::ostream* out)
{
    *out << c.name;
}

class Spatial : public testing::TestWithParam<SpatialCase> { };

// Each case plays the sound twice: first ahead at 300 (the reference), then
// where the case puts it.
TEST_P(Spatial, SoundsFadeWithDistanceAndComeFromTheirSide)
{
    const SpatialCase& place = GetParam();
    SoundDevice sound;
    IDirectSoundBuffer* buffer = sound.buffer(sine16(kToneFrames, 1, 1000, 0.5), pcmFormat(1, 16), k3DFlags);
    IDirectSound3DBuffer* view = sound.view3D(buffer);
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->SetMinDistance(600.0f, DS3D_IMMEDIATE), DS_OK);
    ASSERT_EQ(view->SetMaxDistance(5000.0f, DS3D_IMMEDIATE), DS_OK);
    ASSERT_EQ(view->SetPosition(0.0f, 0.0f, 300.0f, DS3D_IMMEDIATE), DS_OK);
    buffer->Play(0, 0, 0);
    ASSERT_TRUE(waitUntilStopped(buffer));
    ASSERT_TRUE(sound.mixFor(100));
    view->SetPosition(place.x, 0.0f, place.z, DS3D_IMMEDIATE);
    buffer->Play(0, 0, 0);
    ASSERT_TRUE(waitUntilStopped(buffer));
    const WaveRecording heard = sound.finish();

    std::vector<SignalSpan> runs = findSignalRuns(heard.left, 1000, 0.001f);
    const std::vector<SignalSpan> right = findSignalRuns(heard.right, 1000, 0.001f);
    // Runs are found on the right channel because every case has signal there, while ToTheRight
    // leaves the left silent.
    ASSERT_EQ(right.size(), 2u);
    const double referenceLeft = middleLevel(heard.left, right[0]);
    const double referenceRight = middleLevel(heard.right, right[0]);
    EXPECT_NEAR(referenceLeft, referenceRight, 0.1);
    EXPECT_NEAR(std::max(kSilence, middleLevel(heard.left, right[1]) - referenceLeft), place.left, 0.3);
    EXPECT_NEAR(middleLevel(heard.right, right[1]) - referenceRight, place.right, 0.3);
}

// A side with no signal at all.
const double kHardSide = kSilence;

INSTANTIATE_TEST_SUITE_P(DirectSound, Spatial,
    testing::Values(SpatialCase { "AheadAtTheMinimum", 0.0f, 600.0f, 0.0, 0.0 },
        SpatialCase { "AheadTwiceAsFar", 0.0f, 1200.0f, -6.02, -6.02 },
        SpatialCase { "BeyondTheMaximum", 0.0f, 10000.0f, -18.42, -18.42 },
        // Right of the listener: only the right speaker, 4.5 dB above the centre.
        SpatialCase { "ToTheRight", 600.0f, 0.0f, kHardSide, 4.5 }),
    [](const testing::TestParamInfo<SpatialCase>& info) { return std::string(info.param.name); });

// The sound starts just ahead and centred; the move to the right is deferred, so it must not be
// heard during the next 200 ms, only after CommitDeferredSettings.
TEST(DirectSound, DeferredSettingsWaitForTheCommit)
{
    SoundDevice sound;
    IDirectSoundBuffer* buffer = sound.buffer(sine16(kToneFrames, 1, 1000, 0.5), pcmFormat(1, 16), k3DFlags);
    IDirectSound3DBuffer* view = sound.view3D(buffer);
    IDirectSound3DListener* listener = sound.listener();
    ASSERT_NE(view, nullptr);
    ASSERT_NE(listener, nullptr);
    view->SetMinDistance(600.0f, DS3D_IMMEDIATE);
    view->SetPosition(0.0f, 0.0f, 1.0f, DS3D_IMMEDIATE);
    buffer->Play(0, 0, DSBPLAY_LOOPING);
    ASSERT_TRUE(sound.mixFor(100));
    view->SetPosition(100.0f, 0.0f, 0.0f, DS3D_DEFERRED);
    ASSERT_TRUE(sound.mixFor(200));
    listener->CommitDeferredSettings();
    ASSERT_TRUE(sound.mixFor(150));
    buffer->Stop();
    const WaveRecording heard = sound.finish();

    const SignalSpan span = findSignal(heard.right);
    ASSERT_GT(span.length(), heard.framesOf(350));
    // Centred until the commit, on the right only after it.
    const size_t before = span.begin + heard.framesOf(200);
    const size_t after = span.end - heard.framesOf(50);
    EXPECT_NEAR(levelDb(heard.left, before, heard.framesOf(20)),
        levelDb(heard.right, before, heard.framesOf(20)), 0.1);
    EXPECT_LT(levelDb(heard.left, after, heard.framesOf(20)), kSilence);
    EXPECT_GT(levelDb(heard.right, after, heard.framesOf(20)), kToneDb - 0.2);
}

TEST(DirectSound, ListenerTurnsWithItsOrientationAndCarriesTheMasterVolume)
{
    SoundDevice sound;
    IDirectSoundBuffer* buffer = sound.buffer(sine16(kToneFrames, 1, 1000, 0.5), pcmFormat(1, 16), k3DFlags);
    IDirectSound3DBuffer* view = sound.view3D(buffer);
    IDirectSound3DListener* listener = sound.listener();
    ASSERT_NE(listener, nullptr);
    // Facing +x, a sound at +x is straight ahead; one at +z is on the left.
    ASSERT_EQ(listener->SetOrientation(1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, DS3D_IMMEDIATE), DS_OK);
    view->SetPosition(0.0f, 0.0f, 1.0f, DS3D_IMMEDIATE);
    buffer->Play(0, 0, 0);
    ASSERT_TRUE(waitUntilStopped(buffer));
    ASSERT_TRUE(sound.mixFor(100));

    DSBUFFERDESC description {};
    description.dwSize = sizeof(DSBUFFERDESC);
    description.dwFlags = DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRLVOLUME;
    IDirectSoundBuffer* primary = nullptr;
    ASSERT_EQ(sound.device->CreateSoundBuffer(&description, &primary, nullptr), DS_OK);
    EXPECT_EQ(primary->SetVolume(-600), DS_OK);
    // The primary volume still applies after the primary interface is released, since the second
    // play is measured afterwards.
    primary->Release();
    view->SetPosition(1.0f, 0.0f, 0.0f, DS3D_IMMEDIATE);
    buffer->Play(0, 0, 0);
    ASSERT_TRUE(waitUntilStopped(buffer));
    const WaveRecording heard = sound.finish();

    const std::vector<SignalSpan> runs = findSignalRuns(heard.left, 1000, 0.001f);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_LT(middleLevel(heard.right, runs[0]), kSilence);
    EXPECT_NEAR(middleLevel(heard.left, runs[1]), middleLevel(heard.right, runs[1]), 0.1);
    // The centred second play is 4.5 dB below a hard side, as in the ToTheRight case, and the
    // primary volume takes another 6 dB off.
    EXPECT_NEAR(middleLevel(heard.left, runs[1]), kToneDb - 4.5 - 6.0, 0.3);
}

TEST(DirectSound, LockHandsOutTheBytesWrappingToTheStart)
{
    SoundDevice sound;
    IDirectSoundBuffer* buffer = sound.buffer(std::vector<uint8_t>(1000, 0), pcmFormat(1, 16), kPlainFlags);
    ASSERT_NE(buffer, nullptr);
    void* part1 = nullptr;
    void* part2 = nullptr;
    DWORD bytes1 = 0;
    DWORD bytes2 = 0;
    // In a 1000-byte buffer, 300 bytes from offset 900 wrap: 100 bytes up to the end at offset 900
    // and 200 bytes from offset 0, so part1 lies 900 bytes after part2.
    ASSERT_EQ(buffer->Lock(900, 300, &part1, &bytes1, &part2, &bytes2, 0), DS_OK);
    EXPECT_EQ(bytes1, 100u);
    EXPECT_EQ(bytes2, 200u);
    EXPECT_EQ(static_cast<uint8_t*>(part1) - static_cast<uint8_t*>(part2), 900);
    EXPECT_EQ(buffer->Unlock(part1, bytes1, part2, bytes2), DS_OK);

    uint8_t foreign[4] = {};
    // Unlocking a pointer that Lock did not hand out is refused; a wrapping lock without
    // second-part pointers is refused; and an offset equal to the size, or a length over it, is
    // refused.
    EXPECT_EQ(buffer->Unlock(foreign, 4, nullptr, 0), DSERR_INVALIDPARAM);
    EXPECT_EQ(buffer->Lock(900, 300, &part1, &bytes1, nullptr, nullptr, 0), DSERR_INVALIDPARAM);
    EXPECT_EQ(buffer->Lock(1000, 10, &part1, &bytes1, &part2, &bytes2, 0), DSERR_INVALIDPARAM);
    EXPECT_EQ(buffer->Lock(0, 1001, &part1, &bytes1, &part2, &bytes2, 0), DSERR_INVALIDPARAM);
}

struct RefusedCase {
    const char* name;
    DWORD flags;
    WAVEFORMATEX format;
    DWORD bytes;
    HRESULT result;
};

void PrintTo(const RefusedCase& c, std::ostream* out)
{
    *out << c.name;
}

class RefusedBuffer : public testing::TestWithParam<RefusedCase> { };

TEST_P(RefusedBuffer, IsNotMade)
{
    const RefusedCase& refused = GetParam();
    SoundDevice sound;
    HRESULT result = DS_OK;
    // The extra pointer receives the HRESULT from creation, so each case checks both the null
    // buffer and the error code.
    EXPECT_EQ(sound.buffer(std::vector<uint8_t>(refused.bytes, 0), refused.format, refused.flags, &result),
        nullptr);
    EXPECT_EQ(result, refused.result);
}

// Starts from a valid mono 16-bit format and changes only the channel count, so each refusal has a
// single cause.
WAVEFORMATEX withChannels(int channels)
{
    WAVEFORMATEX format = pcmFormat(1, 16);
    format.nChannels = static_cast<WORD>(channels);
    return format;
}

WAVEFORMATEX withTag(WORD tag)
{
    WAVEFORMATEX format = pcmFormat(1, 16);
    format.wFormatTag = tag;
    return format;
}

INSTANTIATE_TEST_SUITE_P(DirectSound, RefusedBuffer,
    testing::Values(RefusedCase { "NoChannels", kPlainFlags, withChannels(0), 100, DSERR_BADFORMAT },
        RefusedCase { "ManyChannels", kPlainFlags, withChannels(255), 100, DSERR_BADFORMAT },
        RefusedCase { "TwentyFourBits", kPlainFlags, pcmFormat(1, 24), 99, DSERR_BADFORMAT },
        RefusedCase { "NotPcm", kPlainFlags, withTag(2), 100, DSERR_BADFORMAT },
        RefusedCase { "TooSlow", kPlainFlags, pcmFormat(1, 16, 50), 100, DSERR_BADFORMAT },
        RefusedCase { "Empty", kPlainFlags, pcmFormat(1, 16), 0, DSERR_INVALIDPARAM },
        RefusedCase { "Stereo3D", k3DFlags, pcmFormat(2, 16), 100, DSERR_INVALIDPARAM },
        RefusedCase { "Pan3D", k3DFlags | DSBCAPS_CTRLPAN, pcmFormat(1, 16), 100, DSERR_INVALIDPARAM },
        RefusedCase { "TwoPlaces", DSBCAPS_LOCHARDWARE | DSBCAPS_LOCSOFTWARE, pcmFormat(1, 16), 100,
            DSERR_INVALIDPARAM }),
    [](const testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

// A buffer created without control flags refuses every control with DSERR_CONTROLUNAVAIL, and has
// no 3D interface, leaving view null. With the flags, the edges below show that volume above 0 or
// below -10000, pan above 10000, frequency below 100 or above 200000, and a non-zero second
// argument to Play are all refused.
TEST(DirectSound, ControlsNotAskedForAreUnavailable)
{
    SoundDevice sound;
    IDirectSoundBuffer* bare = sound.buffer(sine16(100, 1, 1000, 0.5), pcmFormat(1, 16), 0);
    ASSERT_NE(bare, nullptr);
    LONG value = 0;
    EXPECT_EQ(bare->SetVolume(-100), DSERR_CONTROLUNAVAIL);
    EXPECT_EQ(bare->SetPan(-100), DSERR_CONTROLUNAVAIL);
    EXPECT_EQ(bare->SetFrequency(22050), DSERR_CONTROLUNAVAIL);
    EXPECT_EQ(bare->GetVolume(&value), DSERR_CONTROLUNAVAIL);
    void* view = nullptr;
    EXPECT_EQ(bare->QueryInterface(IID_IDirectSound3DBuffer, &view), E_NOINTERFACE);
    EXPECT_EQ(view, nullptr);

    IDirectSoundBuffer* full = sound.buffer(sine16(100, 1, 1000, 0.5), pcmFormat(1, 16), kPlainFlags);
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(full->SetVolume(1), DSERR_INVALIDPARAM);
    EXPECT_EQ(full->SetVolume(-10001), DSERR_INVALIDPARAM);
    EXPECT_EQ(full->SetPan(10001), DSERR_INVALIDPARAM);
    EXPECT_EQ(full->SetFrequency(99), DSERR_INVALIDPARAM);
    EXPECT_EQ(full->SetFrequency(200001), DSERR_INVALIDPARAM);
    EXPECT_EQ(full->Play(0, 1, 0), DSERR_INVALIDPARAM);
}

// The descriptor must carry its full size and be non-null, a primary buffer may not have a byte
// size, and the cooperative level needs a window. GetCaps needs dwSize filled in, and creating
// even a plain buffer lowers the free 3D voice count by one.
TEST(DirectSound, DeviceRefusesBadCallsAndCountsItsVoices)
{
    SoundDevice sound;
    IDirectSoundBuffer* buffer = nullptr;
    DSBUFFERDESC description {};
    description.dwSize = sizeof(DSBUFFERDESC) - 4;
    EXPECT_EQ(sound.device->CreateSoundBuffer(&description, &buffer, nullptr), DSERR_INVALIDPARAM);
    EXPECT_EQ(sound.device->CreateSoundBuffer(nullptr, &buffer, nullptr), DSERR_INVALIDPARAM);
    description.dwSize = sizeof(DSBUFFERDESC);
    description.dwFlags = DSBCAPS_PRIMARYBUFFER;
    description.dwBufferBytes = 100;
    EXPECT_EQ(sound.device->CreateSoundBuffer(&description, &buffer, nullptr), DSERR_INVALIDPARAM);
    EXPECT_EQ(sound.device->SetCooperativeLevel(nullptr, 5), DSERR_INVALIDPARAM);

    DSCAPS caps {};
    EXPECT_EQ(sound.device->GetCaps(&caps), DSERR_INVALIDPARAM);
    caps.dwSize = sizeof(DSCAPS);
    ASSERT_EQ(sound.device->GetCaps(&caps), DS_OK);
    EXPECT_GE(caps.dwMaxHw3DAllBuffers, 50u);
    const DWORD freeBefore = caps.dwFreeHw3DAllBuffers;
    ASSERT_NE(sound.buffer(sine16(100, 1, 1000, 0.5), pcmFormat(1, 16), kPlainFlags), nullptr);
    sound.device->GetCaps(&caps);
    EXPECT_EQ(caps.dwFreeHw3DAllBuffers, freeBefore - 1);

    IDirectSound8* second = nullptr;
    const GUID other {};
    // Creating a device with this GUID fails with DSERR_NODRIVER and leaves the out pointer null.
    EXPECT_EQ(DirectSoundCreate8(&other, &second, nullptr), DSERR_NODRIVER);
    EXPECT_EQ(second, nullptr);
}

TEST(DirectSound, The3DInterfaceKeepsItsBufferAlive)
{
    SoundDevice sound;
    IDirectSoundBuffer* buffer = sound.buffer(sine16(kToneFrames, 1, 1000, 0.5), pcmFormat(1, 16), k3DFlags);
    ASSERT_NE(buffer, nullptr);
    // From here the test does the releases itself, so each Release result can be checked.
    sound.forget(buffer);
    void* view = nullptr;
    ASSERT_EQ(buffer->QueryInterface(IID_IDirectSound3DBuffer, &view), DS_OK);
    buffer->Release();
    auto* buffer3D = static_cast<IDirectSound3DBuffer*>(view);
    EXPECT_EQ(buffer3D->SetPosition(1.0f, 2.0f, 3.0f, DS3D_IMMEDIATE), DS_OK);
    EXPECT_EQ(buffer3D->SetMinDistance(0.0f, DS3D_IMMEDIATE), DSERR_INVALIDPARAM);
    EXPECT_EQ(buffer3D->SetPosition(NAN, 0.0f, 0.0f, DS3D_IMMEDIATE), DSERR_INVALIDPARAM);
    void* back = nullptr;
    ASSERT_EQ(buffer3D->QueryInterface(IID_IDirectSoundBuffer, &back), DS_OK);
    // The buffer and its 3D view share one reference count: creation 1, the 3D query 2, the
    // buffer's Release 1, the query back 2, that Release 1, and the view's Release 0. So the view
    // alone keeps the buffer alive.
    EXPECT_EQ(static_cast<IDirectSoundBuffer*>(back)->Release(), 1u);
    EXPECT_EQ(buffer3D->Release(), 0u);
}

} // namespace
