// The game's own media configuration against the files beside it.
#include "app/media/MediaCenter.h"
#include "app/media/WaveData.h"
#include "foundation/attr/AttributeTree.h"
#include "foundation/attr/AttributeXml.h"
#include "foundation/log/Log.h"
#include "platform/sound/AudioOutput.h"
#include "platform/sound/MusicStream.h"
#include "support/MediaTestSupport.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Fixture: the folder above the data folder is made the current directory, and the game's media
// configuration XML is loaded from the data folder as an attribute tree.
class MediaContent : public testing::Test {
protected:
    MediaContent()
        : m_gameFolder(std::filesystem::path(KELMO_DATA_DIR).parent_path())
        , config(Attr::loadFromXmlFile(KELMO_DATA_DIR "/XmlFiles/mediacfg.xml"))
    {
    }

    // Declared before config, so it is built first; members are initialised in declaration order,
    // not in the order the constructor lists them.
    testing_support::ScopedCurrentDirectory m_gameFolder;
    Attr::AttributeHandle config;
};

// Checks that every effect key the game asks for exists under SoundFX, and that the file's slot
// limit and critical distance agree with the values the code expects.
TEST_F(MediaContent, NamesEverySoundTheGamePlays)
{
    ASSERT_TRUE(config);
    for (const char* key :
        { "DefButtonClick", "DefButtonEnter", "ButtonFocus", "EmptySound", "MessageBox", "Information",
            "SelectCity", "Send", "Level-up", "Recruit_infantry", "Research_finished", "DeclareWar",
            "WinHorn", "LoseHorn", "BeginBattle", "DeadSoldier", "DeadTank", "DeadArtillery", "DeadPlane",
            "SmallExplosion", "MediumExplosion", "BigExplosion", "EngineTank", "EngineArmouredCar" }) {
        EXPECT_TRUE(Attr::findPath(config, std::string("SoundFX.") + key)) << key;
    }
    // The default of 0 makes a missing MaxCountBuffers fail, unless MediaCenter::kDefaultSlotLimit
    // is itself 0.
    EXPECT_EQ(Attr::getIntegerValue(Attr::findPath(config, "SoundFX.MaxCountBuffers"), 0),
        MediaCenter::kDefaultSlotLimit);
    EXPECT_EQ(Attr::getFloatValue(Attr::findPath(config, "SoundFX.CriticalDistance"), 0.0), 2000.0);
    // "EmptySound" is what a result without a sound plays: nothing.
    EXPECT_EQ(Attr::getStringValue(Attr::findPath(config, "SoundFX.EmptySound.Path"), "x"), "");
}

// For each object under SoundFX that has a non-empty Path, every numbered variant must read as a
// WAV file, and no warning may be logged while they are read.
TEST_F(MediaContent, EverySoundKeyHasItsVariantsOnDisk)
{
    ASSERT_TRUE(config);
    const Attr::AttributeHandle& sounds = Attr::findPath(config, "SoundFX");
    int files = 0;
    QCC::LogCapture log;
    for (auto entry = Attr::childrenBegin(sounds); entry != Attr::childrenEnd(sounds); ++entry) {
        // Scalar entries such as MaxCountBuffers and CriticalDistance are not objects and name no
        // file.
        if (entry->second->getType() != Attr::TYPE_OBJECT) {
            continue;
        }
        const std::string path = Attr::getStringValue(Attr::findChild(entry->second, "Path"), "");
        // An entry whose Path is empty, such as EmptySound, has no file to check.
        if (path.empty()) {
            continue;
        }
        // A missing SndCount means one variant. Variants are numbered from 1, so Path "x" with
        // SndCount 3 reads x1, x2 and x3 through waveFileName.
        const int count = Attr::getIntegerValue(Attr::findChild(entry->second, "SndCount"), 1);
        EXPECT_GE(count, 1) << entry->first;
        for (int variant = 1; variant <= count; ++variant) {
            WaveData record;
            EXPECT_TRUE(readWaveFile(waveFileName(path + std::to_string(variant)), record)) << entry->first;
            ++files;
        }
    }
    // Requiring more than 20 files keeps the loop from passing without checking anything, for
    // example if SoundFX were not found.
    EXPECT_GT(files, 20);
    // A zero count shows that readWaveFile warned about none of the files.
    EXPECT_EQ(log.count(), 0u);
}

// Every track of the four playlists must open as a music stream on the recorded output and be more
// than ten seconds long.
TEST_F(MediaContent, EveryPlaylistTrackPlays)
{
    ASSERT_TRUE(config);
    // The output is switched to the wave file before it is acquired, so the stream opens on the
    // recorded device.
    testing_support::useWaveFileOutput();
    std::shared_ptr<platform::AudioOutput> output = platform::AudioOutput::acquire();
    const Attr::AttributeHandle& lists = Attr::findPath(config, "BackgroundMusic.Tracks");
    for (const char* name : { "Menu", "Load", "Strateg", "Tactic" }) {
        const Attr::AttributeHandle& list = Attr::findChild(lists, name);
        // An empty or missing list stops the test, since its loop would otherwise check nothing.
        ASSERT_GT(Attr::childCount(list), 0u) << name;
        for (auto track = Attr::childrenBegin(list); track != Attr::childrenEnd(list); ++track) {
            std::string error;
            // A track entry's value is its game path, and that path is passed to MusicStream::open
            // unchanged.
            const std::string path = track->second->toString();
            std::unique_ptr<platform::MusicStream> stream = platform::MusicStream::open(output, path, &error);
            ASSERT_TRUE(stream) << path << ": " << error;
            // 44100 * 10 is ten seconds at 44100 samples per second.
            EXPECT_GT(stream->getLength(), 44100 * 10) << path;
        }
    }
}

} // namespace
