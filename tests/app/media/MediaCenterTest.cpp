/*
 * Tests the media centre against files made in a temporary media folder. Each test first calls
 * start(), which installs a host whose effect lookup records every key it is asked for and only
 * then builds the centre. The test then drives the centre through its public calls and checks
 * slots, priorities, log lines and the playlist. Tests that listen call finish(), which destroys
 * the centre before reading back the recorded stereo output, and measure levels and spans in it.
 */
#include "app/media/MediaCenter.h"

#include "app/media/BackgroundMusic.h"
#include "app/media/MediaTestHelpers.h"
#include "app/media/SoundFXManager.h"
#include "foundation/attr/AttributeTree.h"
#include "foundation/log/Log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using media_test::MediaFolder;
using media_test::mixFor;
using testing_support::findSignal;
using testing_support::findSignalRuns;
using testing_support::levelDb;
using testing_support::SignalSpan;
using testing_support::waitFor;
using testing_support::WaveRecording;

namespace {

class MediaCenterTest : public testing::Test {
protected:
    // The host's trees from the texts; keys resolve to themselves but for
    // "EmptySound", which plays nothing. Effects are switched on.
    void start(const std::string& mediaConfig = "", const std::string& gameParams = "")
    {
        folder.setHost(mediaConfig, gameParams);
        MediaHost host = mediaHost();
        host.soundFXPath = [this](const std::string& key) {
            // Each key is noted even when it maps to nothing, so a test can tell which lookups a
            // call made apart from whether anything played.
            askedKeys.push_back(key);
            return key == "EmptySound" ? std::string() : key;
        };
        // The host is installed before the centre is made, so the centre is built against these
        // trees and this lookup.
        setMediaHost(host);
        centre = std::make_unique<MediaCenter>();
        ASSERT_TRUE(centre->getSoundFX());
        centre->setSoundFXEnabled(true);
    }

    WaveRecording finish()
    {
        // The centre is destroyed first; the recording is read only once it is gone.
        centre.reset();
        return testing_support::readWaveOutput();
    }

    MediaFolder folder;
    std::vector<std::string> askedKeys;
    std::unique_ptr<MediaCenter> centre;
};

TEST_F(MediaCenterTest, GuiSoundsPlayTheFileOfTheirKeyWhileEffectsAreOn)
{
    folder.makeEffect("DefButtonClick", 0.3);
    start();
    EXPECT_EQ(MediaCenter::getInstance(), centre.get());
    const int index = centre->playGuiSound("DefButtonClick", false, 1.0f);
    ASSERT_GE(index, 0);
    EXPECT_TRUE(centre->isSoundPlaying(index));
    // A GUI sound gets priority 100, while playSound below takes the priority it is given, here 7.
    EXPECT_EQ(centre->getSoundFX()->getSlot(index)->priority, 100);
    // The empty path for this key makes the call fail with -1 rather than fill a slot.
    EXPECT_EQ(centre->playGuiSound("EmptySound", false, 1.0f), -1);

    centre->setSoundFXEnabled(false);
    EXPECT_FALSE(centre->areEffectsOn());
    EXPECT_EQ(centre->playGuiSound("DefButtonClick", false, 1.0f), -1);
    EXPECT_EQ(centre->play3DSound("DefButtonClick", Vector3(), false, 1.0f), -1);
    EXPECT_EQ(centre->playSound("DefButtonClick", false, 7, 1.0f), -1);
    centre->setSoundFXEnabled(true);
    const int sound = centre->playSound("DefButtonClick", false, 7, 1.0f);
    ASSERT_GE(sound, 0);
    EXPECT_EQ(centre->getSoundFX()->getSlot(sound)->priority, 7);

    // With the 50 slots of an unconfigured centre, 49 is the last index and an empty slot, and 50
    // and 1000 lie past the end. None reports playing, and stopping them must do nothing.
    for (int bad : { -1, 49, 50, 1000 }) {
        EXPECT_FALSE(centre->isSoundPlaying(bad));
        centre->stopSound(bad);
    }
}

TEST_F(MediaCenterTest, ResultSoundsComeFromTheFirstGroupThatNamesThem)
{
    // These keys are the names the lookup passes through. "Mill" appears in two groups and is
    // meant to resolve to the first group's "built".
    for (const char* key : { "built", "caught", "skill" }) {
        folder.makeEffect(key, 0.1);
    }
    start("", R"(<object name="params">
        <object name="StrategicCityBuildings"><object name="Mill"><string name="SoundSuccess" value="built"/></object></object>
        <object name="PersonSkills">
            <object name="Mill"><string name="SoundSuccess" value="skill"/></object>
            <object name="Spy"><string name="SoundFailure" value="caught"/></object>
        </object>
        <object name="Quests"><object name="Rivers"/></object>
    </object>)");

    struct Case {
        const char* name;
        bool success;
        std::vector<std::string> asked;
    };
    const Case cases[] = {
        { "Mill", true, { "built" } },
        { "Spy", false, { "caught" } },
        { "Spy", true, { "EmptySound" } },
        { "Rivers", false, { "EmptySound" } },
        { "Nobody", true, {} },
    };
    // Spy has only a failure sound, so its success asks for "EmptySound", as does Rivers with no
    // sounds at all. "Nobody" is in no group and asks for nothing.
    for (const Case& c : cases) {
        askedKeys.clear();
        centre->playResultSound(c.name, c.success);
        EXPECT_EQ(askedKeys, c.asked) << c.name;
    }
    // Result sounds play at a quarter of the volume.
    askedKeys.clear();
    // Finished slots are freed, the mixer is let fall quiet and they are freed again, so the next
    // sound is expected in slot 0.
    centre->getSoundFX()->recycle();
    ASSERT_TRUE(media_test::waitUntilQuiet(*centre->getSoundFX()));
    centre->getSoundFX()->recycle();
    centre->playResultSound("Mill", true);
    const SoundFXSlot* slot = centre->getSoundFX()->getSlot(0);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->name, "built");
    EXPECT_EQ(slot->volume, 0.25f);
}

TEST_F(MediaCenterTest, StoppingCutsAOneShotButLetsALoopPlayToTheEndOfItsSample)
{
    folder.makeEffect("shot", 0.5);
    folder.makeEffect("engine", 0.1);
    start();
    const int shot = centre->playGuiSound("shot", false, 1.0f);
    ASSERT_GE(shot, 0);
    ASSERT_TRUE(mixFor(100));
    // A one-shot's slot is gone the moment it is stopped.
    centre->stopSound(shot);
    EXPECT_EQ(centre->getSoundFX()->getSlot(shot), nullptr);
    ASSERT_TRUE(mixFor(200));

    const int engine = centre->playGuiSound("engine", true, 1.0f);
    ASSERT_GE(engine, 0);
    ASSERT_TRUE(mixFor(250));
    // Stopping a loop only clears its loop flag, so it stays playing until the end of its current
    // pass.
    centre->stopSound(engine);
    const SoundFXSlot* slot = centre->getSoundFX()->getSlot(engine);
    ASSERT_NE(slot, nullptr);
    EXPECT_FALSE(slot->loop);
    EXPECT_TRUE(centre->isSoundPlaying(engine));
    // The main loop's updates free it once it has played to its end.
    EXPECT_TRUE(waitFor([&] {
        centre->update();
        return centre->getSoundFX()->getSlot(engine) == nullptr;
    }));
    const WaveRecording heard = finish();

    // A gap of at least 2000 frames of silence splits the recording, so the cut shot and the
    // looping engine come out as two runs.
    const std::vector<SignalSpan> runs = findSignalRuns(heard.left, 2000);
    ASSERT_EQ(runs.size(), 2u);
    // Cut about 100 ms in (later when the test is held back), far from its 500 ms.
    EXPECT_GT(heard.milliseconds(runs[0].length()), 60.0);
    EXPECT_LT(heard.milliseconds(runs[0].length()), 400.0);
    // The loop run counted in 100 ms samples ends near a whole number. For example, a stop after
    // 250 ms lets it run to 300 ms, which is 3 loops.
    const double loops = heard.milliseconds(runs[1].length()) / 100.0;
    EXPECT_GE(loops, 2.5);
    EXPECT_NEAR(loops, std::round(loops), 0.03);
}

TEST_F(MediaCenterTest, UpdateCommitsTheMovesOfThePass)
{
    folder.makeEffect("horn", 1.0);
    start();
    // A new sound's place is deferred: until the pass ends it plays where
    // the listener stands.
    const int horn = centre->play3DSound("horn", Vector3(300.0f, 0.0f, 0.0f), false, 1.0f);
    ASSERT_GE(horn, 0);
    // A 3D sound gets priority 1.
    EXPECT_EQ(centre->getSoundFX()->getSlot(horn)->priority, 1);
    ASSERT_TRUE(mixFor(150));
    centre->update();
    ASSERT_TRUE(waitFor([&] { return !centre->isSoundPlaying(horn); }));
    const WaveRecording heard = finish();

    const SignalSpan span = findSignal(heard.right);
    // Nearly all of the 1000 ms horn reaches the right channel.
    ASSERT_GT(span.length(), heard.framesOf(950));
    // At first the horn is heard on the left too, because it plays at the listener. After the
    // update it is gone from the left and plays on the right at the tone's full level.
    EXPECT_GT(levelDb(heard.left, span.begin + heard.framesOf(50), heard.framesOf(50)), -30.0);
    EXPECT_LT(levelDb(heard.left, span.end - heard.framesOf(100), heard.framesOf(50)), -150.0);
    EXPECT_NEAR(levelDb(heard.right, span.end - heard.framesOf(100), heard.framesOf(50)), -9.03, 0.2);
}

TEST_F(MediaCenterTest, TheListenerTakesTheCamerasAxesAndBuffersMayAskForHardware)
{
    folder.makeEffect("horn", 0.3);
    start();
    // Only the flag is set here; the test checks that the panning below still holds with it on.
    centre->hardwareAcceleration = true;
    // Facing +x with y up, a sound at +z is on the left.
    centre->getSoundFX()->setListenerOrientation(Vector3(0.0f, 1.0f, 0.0f), Vector3(1.0f, 0.0f, 0.0f));
    const int horn = centre->play3DSound("horn", Vector3(0.0f, 0.0f, 300.0f), false, 1.0f);
    ASSERT_GE(horn, 0);
    centre->update();
    ASSERT_TRUE(waitFor([&] { return !centre->isSoundPlaying(horn); }));
    const WaveRecording heard = finish();

    const SignalSpan span = findSignal(heard.left);
    ASSERT_GT(span.length(), heard.framesOf(250));
    // The right channel stays silent, so the sound is placed wholly on the left.
    EXPECT_LT(levelDb(heard.right, span.begin + heard.framesOf(100), heard.framesOf(100)), -150.0);
}

TEST_F(MediaCenterTest, SwitchingEffectsOffHaltsAllAndOnFreesOneShotsAndRestartsLoops)
{
    folder.makeEffect("click", 0.3);
    folder.makeEffect("engine", 0.3);
    start();
    const int click = centre->playGuiSound("click", false, 1.0f);
    const int engine = centre->play3DSound("engine", Vector3(0.0f, 0.0f, 100.0f), true, 1.0f);
    ASSERT_GE(click, 0);
    ASSERT_GE(engine, 0);
    // Switching off stops both sounds, the loop as well as the one-shot.
    centre->setSoundFXEnabled(false);
    EXPECT_FALSE(centre->isSoundPlaying(click));
    EXPECT_FALSE(centre->isSoundPlaying(engine));

    centre->setSoundFXEnabled(true);
    // Switching back on leaves the one-shot's slot freed but brings the loop back under the same
    // index.
    EXPECT_EQ(centre->getSoundFX()->getSlot(click), nullptr);
    // The loop plays again as a live sound: it answers, moves and stops.
    EXPECT_TRUE(centre->isSoundPlaying(engine));
    EXPECT_TRUE(centre->getSoundFX()->setSoundPosition(Vector3(0.0f, 0.0f, 200.0f), engine));
    centre->stopSound(engine);
    EXPECT_FALSE(centre->getSoundFX()->getSlot(engine)->loop);
}

// One slot-limit case: the configuration node, the slot count it should give and the number of log
// lines it should cause.
struct LimitCase {
    const char* name;
    const char* node;
    size_t slots;
    size_t warnings;
};

// Gives each parameter its case name in test output.
void PrintTo(const LimitCase& c, std::ostream* out)
{
    *out << c.name;
}

class MediaCenterSlots : public MediaCenterTest, public testing::WithParamInterface<LimitCase> { };

TEST_P(MediaCenterSlots, ComeFromTheMediaConfiguration)
{
    const LimitCase& limit = GetParam();
    QCC::LogCapture log;
    start(std::string(R"(<object name="cfg"><object name="SoundFX">)") + limit.node + "</object></object>");
    EXPECT_EQ(centre->getSoundFX()->slots.size(), limit.slots);
    // This host has no GUI, so the centre's video player says it plays
    // unseen; every other line is the configuration's.
    const std::vector<QCC::LogRecord> records = log.records();
    // Lines starting with "Video: " come from the video player, not the configuration, and are
    // left out of the count.
    const auto fromVideo = [](const QCC::LogRecord& r) { return r.text.rfind("Video: ", 0) == 0; };
    EXPECT_EQ(records.size() - static_cast<size_t>(std::count_if(records.begin(), records.end(), fromVideo)),
        limit.warnings);
}

// Zero, negative and non-numeric limits each fall back to 50 slots with one warning. An absent
// limit also gives 50, but silently.
INSTANTIATE_TEST_SUITE_P(MediaCenter, MediaCenterSlots,
    testing::Values(LimitCase { "Ten", R"(<integer name="MaxCountBuffers" value="10"/>)", 10, 0 },
        LimitCase { "Absent", "", 50, 0 },
        LimitCase { "Zero", R"(<integer name="MaxCountBuffers" value="0"/>)", 50, 1 },
        LimitCase { "Negative", R"(<integer name="MaxCountBuffers" value="-3"/>)", 50, 1 },
        LimitCase { "NotANumber", R"(<string name="MaxCountBuffers" value="many"/>)", 50, 1 }),
    [](const testing::TestParamInfo<LimitCase>& info) { return std::string(info.param.name); });

TEST_F(MediaCenterTest, APlaylistIsTheTextOfItsChildrenInTheirOrder)
{
    folder.makeTrack("march.ogg", 0.1);
    folder.makeTrack("waltz.ogg", 0.1);
    folder.makeTrack("anthem.ogg", 0.1);
    start(R"(<object name="cfg"><object name="BackgroundMusic"><object name="Tracks"><object name="Menu">
            <string name="01" value="music\waltz.ogg"/>
            <string name="02" value="music\missing.ogg"/>
            <string name="03" value="music\march.ogg"/>
            <string name="04" value="Music\ANTHEM.ogg"/>
        </object></object></object></object>)");
    const Attr::AttributeHandle& menu
        = Attr::findPath(mediaHost().mediaConfig, "BackgroundMusic.Tracks.Menu");
    // The count is of all four children, the missing track included. The list that is kept drops
    // the missing file, keeps the order and keeps "Music\ANTHEM.ogg" exactly as written.
    EXPECT_EQ(centre->setPlaylist(menu), 4);
    const std::vector<std::string> expected = { "music\\waltz.ogg", "music\\march.ogg", "Music\\ANTHEM.ogg" };
    EXPECT_EQ(centre->getMusic()->playlist, expected);
    // Setting a playlist does not start the music.
    EXPECT_EQ(centre->getMusic()->state, BackgroundMusic::neverStarted);
    // An empty handle counts no children and empties the list.
    EXPECT_EQ(centre->setPlaylist(Attr::AttributeHandle()), 0);
    EXPECT_TRUE(centre->getMusic()->playlist.empty());
}

TEST_F(MediaCenterTest, WithoutTheEffectsPlayerEveryEffectCallDoesNothing)
{
    folder.makeEffect("click", 0.1);
    start();
    // With the effects player gone, each call below must return its failure value or do nothing
    // without touching a player.
    centre->soundFX.reset();
    EXPECT_FALSE(centre->areEffectsOn());
    EXPECT_EQ(centre->playGuiSound("click", false, 1.0f), -1);
    EXPECT_EQ(centre->play3DSound("click", Vector3(), true, 1.0f), -1);
    centre->stopSound(0);
    EXPECT_FALSE(centre->isSoundPlaying(0));
    centre->setSoundFXEnabled(true);
    centre->playResultSound("click", true);
    centre->update();
}

} // namespace
