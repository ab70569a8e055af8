/*
 * Tests for the sound effects player, checked mostly against the audio it actually records. They
 * cover per-slot volume in millibels derived from the master volume times the sound volume, the
 * slot limit and which sounds may be evicted, suppression and takeover of duplicate instances,
 * victim choice by priority and distance, the critical distance, pause and resume, and bad
 * indices. Each fixture test gets a fresh MediaFolder of generated sine effects and a 50-slot
 * manager. Halted or finished slots are freed only when a test calls recycle. finish() destroys
 * the manager so the recording can be read.
 */
#include "app/media/SoundFXManager.h"

#include "app/media/MediaTestHelpers.h"
#include "foundation/log/Log.h"
#include "platform/Clock.h"
#include "platform/sound/AudioOutput.h"

#include <gtest/gtest.h>

#include <memory>

using media_test::MediaFolder;
using media_test::mixFor;
using testing_support::findSignal;
using testing_support::levelDb;
using testing_support::waitFor;
using testing_support::WaveRecording;

namespace {

constexpr uint16_t kGui = SoundFXManager::kGuiPriority;
constexpr uint16_t kWorld = SoundFXManager::kWorldPriority;
// Default-constructed position, passed with the positional flag false for GUI sounds.
const Vector3 kHere;

class SoundFXManagerTest : public testing::Test {
protected:
    // init() must succeed before anything is played, and effects are switched on so one-shot
    // sounds are not refused.
    SoundFXManagerTest()
        : manager(std::make_unique<SoundFXManager>(50))
    {
        EXPECT_TRUE(manager->init());
        manager->enabled = true;
    }

    // Frees every sound, closes the output and reads what was heard.
    WaveRecording finish()
    {
        manager.reset();
        return testing_support::readWaveOutput();
    }

    // Places the sound on the z axis at the given distance, positional, at full volume.
    int playAt(const std::string& key, float distance, bool loop = false, uint16_t priority = kWorld)
    {
        return manager->play(key, Vector3(0.0f, 0.0f, distance), loop, priority, true, 1.0f);
    }

    // DirectSound volumes are in hundredths of a decibel, from 0 (full) down to -10000. Starting
    // at 1 means a read that fails shows up as an impossible value.
    LONG volumeOf(int index)
    {
        LONG volume = 1;
        manager->getSlot(index)->buffer->GetVolume(&volume);
        return volume;
    }

    // Waits until the slot's sound is past the share of its length and the
    // milliseconds since it started.
    bool waitUntilPast(int index, float fraction, uint32_t milliseconds)
    {
        // A missing slot returns false instead of waiting. The lambda keeps the raw slot pointer,
        // which stays valid only until that slot is recycled.
        const SoundFXSlot* slot = manager->getSlot(index);
        return slot != nullptr && waitFor([slot, fraction, milliseconds] {
            return slot->playedFraction() > fraction
                && platform::getTickCount() - slot->startTime > milliseconds;
        });
    }

    // slots keeps a fixed size, so occupancy is the count of its non-null entries.
    size_t occupied() const
    {
        size_t count = 0;
        for (const auto& slot : manager->slots) {
            count += slot ? 1 : 0;
        }
        return count;
    }

    // Declared before manager: the wave output and current directory are set up before the
    // manager's init and torn down after it is destroyed.
    MediaFolder folder;
    std::unique_ptr<SoundFXManager> manager;
};

// Fields: master is the master volume in percent, volume is the per-sound factor, millibels is the
// expected buffer volume, and level is the expected recorded level in dB.
struct VolumeCase {
    const char* name;
    int master;
    float volume;
    LONG millibels;
    double level;
};

void PrintTo(const VolumeCase& c, std::ostream* out)
{
    *out << c.name;
}

class SoundFXVolume : public SoundFXManagerTest, public testing::WithParamInterface<VolumeCase> { };

// A 0.2 s click played at master times volume must set the expected millibels, be heard for 200
// ms, and reach the expected level on both channels.
TEST_P(SoundFXVolume, IsAppliedInWholeDecibelsOfMasterTimesVolume)
{
    const VolumeCase& level = GetParam();
    folder.makeEffect("click", 0.2);
    manager->setMasterVolume(level.master);
    const int index = manager->play("click", kHere, false, kGui, false, level.volume);
    ASSERT_EQ(index, 0);
    EXPECT_EQ(volumeOf(index), level.millibels);
    ASSERT_TRUE(media_test::waitUntilQuiet(*manager));
    const WaveRecording heard = finish();

    const testing_support::SignalSpan span = findSignal(heard.left, 0.001f);
    // Silent cases expect -200, so no sample at all may rise above the 0.001 threshold.
    if (level.level < -150.0) {
        EXPECT_EQ(span.length(), 0u);
        return;
    }
    EXPECT_NEAR(heard.milliseconds(span.length()), 200.0, 3.0);
    // Skips 2205 frames and measures the next 4410, clear of the tone's start and end. The mono
    // effect must be equally loud on both sides.
    EXPECT_NEAR(levelDb(heard.left, span.begin + 2205, 4410), level.level, 0.2);
    EXPECT_NEAR(levelDb(heard.right, span.begin + 2205, 4410), level.level, 0.2);
}

INSTANTIATE_TEST_SUITE_P(SoundFXManager, SoundFXVolume,
    testing::Values(VolumeCase { "Full", 100, 1.0f, 0, -9.03 },
        // 0.5 x 70 = 35 percent: 20 log10(0.35) = -9.12 dB, applied as -9 dB.
        VolumeCase { "HalfAtSeventy", 70, 0.5f, -900, -18.03 },
        VolumeCase { "Zero", 100, 0.0f, -10000, -200.0 }, VolumeCase { "AboveOne", 100, 2.0f, 0, -9.03 },
        VolumeCase { "Negative", 100, -1.0f, -10000, -200.0 }),
    [](const testing::TestParamInfo<VolumeCase>& info) { return std::string(info.param.name); });

// 100 x 0.5 is 50 percent, 20 log10(0.5) = -6.02, which applies as -600. At master 70 it is 35
// percent, which applies as -900. A master of -5 leaves the value at 70, while 150 is clamped to
// 100, and the slot goes back to -600.
TEST_F(SoundFXManagerTest, MasterVolumeIsReappliedToEverySlot)
{
    folder.makeEffect("click", 0.2);
    const int index = manager->play("click", kHere, true, kGui, false, 0.5f);
    ASSERT_GE(index, 0);
    EXPECT_EQ(volumeOf(index), -600);
    manager->setMasterVolume(70);
    EXPECT_EQ(volumeOf(index), -900);
    manager->setMasterVolume(-5);
    EXPECT_EQ(manager->masterVolume, 70);
    manager->setMasterVolume(150);
    EXPECT_EQ(manager->masterVolume, 100);
    EXPECT_EQ(volumeOf(index), -600);
    manager->setSoundVolume(index, 1.0f);
    EXPECT_EQ(volumeOf(index), 0);
}

// Each voice is a distinct copy of the hum, so duplicate-instance rules never apply. The distances
// run 100, 110, ... 590, which makes slot 49 the farthest.
TEST_F(SoundFXManagerTest, FiftySlotsAreNeverExceeded)
{
    folder.makeEffect("hum", 0.4, 1000.0, 0.01);
    folder.makeEffect("click", 0.4, 500.0, 0.01);
    // The loop uses <= to make 51 copies; hum50 is the one that is refused once the table is full.
    for (int i = 0; i <= 50; ++i) {
        folder.copyEffect("hum", "hum" + std::to_string(i));
    }
    ASSERT_EQ(manager->slots.size(), 50u);
    for (int i = 0; i < 50; ++i) {
        ASSERT_EQ(playAt("hum" + std::to_string(i), 100.0f + 10.0f * static_cast<float>(i)), i);
    }
    // Full: a world sound is refused, a GUI sound evicts the farthest world sound.
    EXPECT_EQ(playAt("hum50", 10.0f), -1);
    EXPECT_EQ(manager->play("click", kHere, false, kGui, false, 1.0f), 49);
    EXPECT_EQ(manager->getSlot(49)->name, "click");
    EXPECT_EQ(manager->slots.size(), 50u);
    EXPECT_EQ(occupied(), 50u);

    // Once every one-shot has ended, a single recycle frees all 50 slots. Looping slots, by
    // contrast, survive recycle until they are stopped.
    ASSERT_TRUE(media_test::waitUntilQuiet(*manager));
    manager->recycle();
    EXPECT_EQ(occupied(), 0u);

    // With every slot looping there is nothing a GUI sound may evict.
    for (int i = 0; i < 50; ++i) {
        ASSERT_EQ(playAt("hum" + std::to_string(i), 100.0f, true), i);
    }
    EXPECT_EQ(manager->play("click", kHere, false, kGui, false, 1.0f), -1);
    manager->recycle();
    EXPECT_EQ(occupied(), 50u);
    for (int i = 0; i < 50; ++i) {
        manager->stop(i, true, 0);
    }
    EXPECT_EQ(occupied(), 0u);

    const WaveRecording heard = finish();
    // Fifty quiet voices (-43 dB each) at once are louder than one.
    double loudest = -200.0;
    // Scans the recording in 20 ms windows and keeps the loudest one.
    for (size_t at = 0; at < heard.frames(); at += heard.framesOf(20)) {
        loudest = std::max(loudest, levelDb(heard.left, at, heard.framesOf(20)));
    }
    // -43 dB is the RMS of a sine of peak 0.01. The mix must rise more than 10 dB above one such
    // voice.
    EXPECT_GT(loudest, -43.0 + 10.0);
}

// The second immediate play is refused because the first has only just started. Once the first is
// past 6 percent and 60 ms, a GUI-priority play takes a new slot and halts the first. A halted
// one-shot is freed by the next recycle even though its countdown reads 2. A looping first
// instance survives one recycle and goes at the second.
TEST_F(SoundFXManagerTest, TheSameClickTwiceIsHeardOnceAndALaterOneReplacesTheFirst)
{
    // 2 s long: the first 5 percent (and 50 ms) count as just started.
    folder.makeEffect("click", 2.0);
    ASSERT_EQ(manager->play("click", kHere, false, kGui, false, 1.0f), 0);
    EXPECT_EQ(manager->play("click", kHere, false, kGui, false, 1.0f), -1);
    // 6 percent of 2 s is 120 ms, so the fraction is the later of the two limits here.
    ASSERT_TRUE(waitUntilPast(0, 0.06f, 60));
    // A lower priority may not replace it.
    EXPECT_EQ(manager->play("click", kHere, false, 50, false, 1.0f), -1);
    ASSERT_EQ(manager->play("click", kHere, false, kGui, false, 1.0f), 1);
    SoundFXSlot* first = manager->getSlot(0);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->halted);
    EXPECT_EQ(first->releaseCountdown, 2);
    EXPECT_FALSE(first->isPlaying());
    manager->recycle();
    EXPECT_EQ(manager->getSlot(0), nullptr);
    EXPECT_TRUE(manager->getSlot(1)->isPlaying());

    // A looping first instance goes only after two passes.
    folder.makeEffect("drone", 2.0);
    const int loop = manager->play("drone", kHere, true, kGui, false, 1.0f);
    ASSERT_GE(loop, 0);
    ASSERT_TRUE(waitUntilPast(loop, 0.06f, 60));
    ASSERT_GE(manager->play("drone", kHere, true, kGui, false, 1.0f), 0);
    manager->recycle();
    ASSERT_NE(manager->getSlot(loop), nullptr);
    manager->recycle();
    EXPECT_EQ(manager->getSlot(loop), nullptr);
}

// Instances sit at 1900, 1300 and 700. Once the farthest is past 12 percent (240 ms) and 300 ms, a
// fourth play at 50 takes over that instance's buffer. It keeps the buffer, start time and play
// position but moves to z = 50 in a new slot, and the old slot is left halted without a buffer.
TEST_F(SoundFXManagerTest, AFourthPositionalInstanceMovesAPlayingOneWithoutRestartingIt)
{
    folder.makeEffect("boom", 2.0);
    ASSERT_EQ(playAt("boom", 1900.0f), 0);
    // Too young (under 200 ms and 20 percent) to be joined by an instance nearby...
    EXPECT_EQ(playAt("boom", 1850.0f), -1);
    // ...but instances more than 500 nearer do not wait for it.
    ASSERT_EQ(playAt("boom", 1300.0f), 1);
    ASSERT_EQ(playAt("boom", 700.0f), 2);
    ASSERT_TRUE(waitUntilPast(0, 0.12f, 300));

    SoundFXSlot* farthest = manager->getSlot(0);
    IDirectSoundBuffer* voice = farthest->buffer;
    const uint32_t started = farthest->startTime;
    const float played = farthest->playedFraction();
    ASSERT_GT(played, 0.1f);

    const int moved = playAt("boom", 50.0f);
    ASSERT_EQ(moved, 3);
    SoundFXSlot* slot = manager->getSlot(moved);
    EXPECT_EQ(slot->buffer, voice);
    EXPECT_EQ(slot->startTime, started);
    EXPECT_EQ(slot->position.z, 50.0f);
    EXPECT_GE(slot->playedFraction(), played);
    EXPECT_TRUE(slot->isPlaying());
    EXPECT_EQ(farthest->buffer, nullptr);
    EXPECT_TRUE(farthest->halted);
    EXPECT_EQ(farthest->releaseCountdown, 2);
    manager->recycle();
    EXPECT_EQ(manager->getSlot(0), nullptr);
    EXPECT_NE(manager->getSlot(moved), nullptr);
}

TEST_F(SoundFXManagerTest, ReplacementFollowsPriorityAndDistance)
{
    folder.makeEffect("drone", 1.0);
    ASSERT_EQ(playAt("drone", 1900.0f, true), 0);
    ASSERT_EQ(playAt("drone", 1300.0f, true), 1);
    ASSERT_EQ(playAt("drone", 700.0f, true), 2);
    // collectInstances returns the three slots playing "drone", and chooseReplacement decides
    // against that list.
    const std::vector<SoundFXSlot*> instances = manager->collectInstances("drone");
    ASSERT_EQ(instances.size(), 3u);

    // The farthest instance (1900) is the one a new sound may take over.
    struct Case {
        float distance;
        uint16_t priority;
        bool loop;
        int expected;
    };
    const Case cases[] = {
        { 50.0f, kWorld, false, 0 }, // nearer than it
        { 1850.0f, kWorld, false, -1 }, // within the replacement step of it
        { 1850.0f, kWorld, true, 0 }, // a looping sound ignores the step
        { 1950.0f, kWorld, false, -1 }, // farther than it
        { 1950.0f, 5, false, 0 }, // more important
        { 50.0f, 0, false, -1 }, // less important
    };
    for (const Case& c : cases) {
        EXPECT_EQ(manager->chooseReplacement(instances, Vector3(0.0f, 0.0f, c.distance), c.priority, c.loop),
            c.expected)
            << c.distance << " " << c.priority;
    }
}

// "loud" has priority 5, which ranks above kWorld here. The looping sound at 1950 is the farthest.
TEST_F(SoundFXManagerTest, VictimsAreTheLeastImportantPositionalSounds)
{
    for (const char* key : { "near", "loud", "far", "loop", "gui" }) {
        folder.makeEffect(key, 1.0);
    }
    const int near = playAt("near", 100.0f);
    const int loud = playAt("loud", 1900.0f, false, 5);
    const int far = playAt("far", 1900.0f);
    const int loop = playAt("loop", 1950.0f, true);
    const int gui = manager->play("gui", kHere, false, kGui, false, 1.0f);
    ASSERT_EQ(gui, 4);
    std::vector<SoundFXSlot*> all;
    for (int index : { near, loud, far, loop, gui }) {
        all.push_back(manager->getSlot(index));
    }
    // Lowest priority, then the farthest; GUI sounds are never victims.
    EXPECT_EQ(manager->chooseVictim(all, false)->index, loop);
    // With the second argument true, the loop at 1950 is passed over and the one-shot at 1900 is
    // chosen.
    EXPECT_EQ(manager->chooseVictim(all, true)->index, far);
    // near (kWorld, 100) goes before loud (5, 1900): priority decides before distance.
    EXPECT_EQ(manager->chooseVictim({ all[0], all[1] }, true)->index, near);
    EXPECT_EQ(manager->chooseVictim({ all[4] }, false), nullptr);
    // Out of range, a priority counts for nothing.
    manager->criticalDistance = 1000.0f;
    // With a critical distance of 1000, loud at 1900 is out of range, so its priority no longer
    // protects it.
    EXPECT_EQ(manager->chooseVictim({ all[0], all[1] }, true)->index, loud);
}

// With the default critical distance of 2000, a sound at 2000.5 is refused but one at exactly 2000
// is started. The next recycle frees it while keeping the one at 1000.
TEST_F(SoundFXManagerTest, PositionalSoundsBeyondTheCriticalDistanceAreNeitherStartedNorKept)
{
    folder.makeEffect("boom", 1.0);
    EXPECT_EQ(manager->play("boom", Vector3(2000.5f, 0.0f, 0.0f), false, kWorld, true, 1.0f), -1);
    const int edge = manager->play("boom", Vector3(2000.0f, 0.0f, 0.0f), false, kWorld, true, 1.0f);
    ASSERT_GE(edge, 0);
    // A young instance 1000 farther away does not keep a new one quiet.
    const int inside = playAt("boom", 1000.0f);
    ASSERT_GE(inside, 0);
    manager->recycle();
    EXPECT_EQ(manager->getSlot(edge), nullptr);
    EXPECT_NE(manager->getSlot(inside), nullptr);
    manager->stop(inside, true, 0);

    // Moving away from a sound frees it too.
    const int kept = playAt("boom", 500.0f);
    ASSERT_GE(kept, 0);
    // The distance from the listener at z = -1600 to the sound at z = 500 is 2100, beyond 2000, so
    // the next recycle frees it.
    manager->setListenerPosition(Vector3(0.0f, 0.0f, -1600.0f));
    EXPECT_NEAR(manager->getSlot(kept)->distance, 2100.0f, 0.01f);
    manager->recycle();
    EXPECT_EQ(manager->getSlot(kept), nullptr);
}

// A pause stops the loop without halting it and leaves the GUI click playing. Recycle then frees
// the paused one-shot shot. The loop's position stays fixed while 100 ms is mixed and continues
// from there after resume.
TEST_F(SoundFXManagerTest, APauseFreesWorldSoundsButLoopsResumeWhereTheyStopped)
{
    folder.makeEffect("drone", 2.0);
    folder.makeEffect("shot", 2.0);
    folder.makeEffect("click", 2.0);
    const int loop = playAt("drone", 100.0f, true);
    const int shot = playAt("shot", 100.0f);
    const int click = manager->play("click", kHere, false, kGui, false, 1.0f);
    // Waiting 100 ms makes the loop advance before it is paused, so the held fraction is not just
    // the start.
    ASSERT_TRUE(waitUntilPast(loop, 0.0f, 100));
    manager->pauseAll();
    EXPECT_FALSE(manager->getSlot(loop)->isPlaying());
    EXPECT_FALSE(manager->getSlot(loop)->halted);
    EXPECT_TRUE(manager->getSlot(click)->isPlaying());
    const float held = manager->getSlot(loop)->playedFraction();
    manager->recycle();
    EXPECT_EQ(manager->getSlot(shot), nullptr);
    ASSERT_NE(manager->getSlot(loop), nullptr);
    // mixFor works here because the manager's sounds keep the output open.
    ASSERT_TRUE(mixFor(100));
    EXPECT_EQ(manager->getSlot(loop)->playedFraction(), held);

    manager->resumeAll();
    EXPECT_TRUE(manager->getSlot(loop)->isPlaying());
    EXPECT_GE(manager->getSlot(loop)->playedFraction(), held);
}

TEST_F(SoundFXManagerTest, BadIndicesDoNothing)
{
    folder.makeEffect("click", 0.1);
    // Index 50 is one past the last of 50 slots, and 3 is in range but empty. Every call on these
    // indices must do nothing.
    for (int index : { -1, 50, 1000, 3 }) {
        EXPECT_EQ(manager->getSlot(index), nullptr);
        EXPECT_FALSE(manager->setSoundPosition(Vector3(), index));
        manager->stop(index, true, 0);
        manager->haltSlot(index);
        manager->setSoundVolume(index, 0.5f);
    }
    EXPECT_EQ(manager->play("", kHere, false, kGui, false, 1.0f), -1);
    EXPECT_EQ(manager->play("missing", kHere, false, kGui, false, 1.0f), -1);
    manager->enabled = false;
    EXPECT_EQ(manager->play("click", kHere, false, kGui, false, 1.0f), -1);
    // Looping sounds start even while effects are off.
    EXPECT_GE(manager->play("click", kHere, true, kGui, false, 1.0f), 0);
}

// 100000 slots are requested. init lowers slotLimit to fit the device but not below 50, and sizes
// slots to match. Without a host configuration the critical distance stays 2000.
TEST(SoundFXManagerSetUp, TheTableFitsTheDevicesVoices)
{
    MediaFolder folder;
    SoundFXManager manager(100000);
    ASSERT_TRUE(manager.init());
    EXPECT_LT(manager.slotLimit, 100000);
    EXPECT_GE(manager.slotLimit, 50);
    EXPECT_EQ(manager.slots.size(), static_cast<size_t>(manager.slotLimit));
    EXPECT_EQ(manager.criticalDistance, 2000.0f);
}

TEST(SoundFXManagerSetUp, ReadsTheCriticalDistanceAndWorksOnASilentOutput)
{
    MediaFolder folder;
    folder.setHost(R"(<object name="cfg"><object name="SoundFX"><float name="CriticalDistance" value="750"/>
        </object></object>)");
    // Acquiring an unknown device gives a silent output. It is held for the whole test, so the
    // manager plays on it.
    std::shared_ptr<platform::AudioOutput> silent = platform::AudioOutput::acquire("no such device");
    ASSERT_TRUE(silent && silent->isSilent());
    folder.makeEffect("click", 0.1);
    QCC::LogCapture log;
    SoundFXManager manager(50);
    ASSERT_TRUE(manager.init());
    EXPECT_EQ(manager.criticalDistance, 750.0f);
    manager.enabled = true;
    // On the silent output a play still gets a slot that reports playing, and nothing is logged.
    const int click = manager.play("click", kHere, false, kGui, false, 1.0f);
    ASSERT_GE(click, 0);
    EXPECT_TRUE(manager.getSlot(click)->isPlaying());
    EXPECT_EQ(log.count(), 0u);
}

} // namespace
