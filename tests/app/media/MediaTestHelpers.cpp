/*
 * Helpers for the media tests. MediaFolder builds a temporary game folder, makes it the current
 * directory and creates the effects and music folders in it. Effects are written there as
 * generated tones and tracks are rendered by sox. setHost turns XML object texts into the
 * attribute trees of the media host. mixFor and waitUntilQuiet poll the shared output or a
 * player's slots until audio has advanced or gone silent. The constructor chooses the wave-file
 * output before any test acquires the device, and the destructor clears the host so its trees do
 * not reach the next test.
 */
#include "app/media/MediaTestHelpers.h"

#include "app/media/SoundFXManager.h"
#include "foundation/attr/AttributeXml.h"
#include "platform/sound/AudioOutput.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>
#include <thread>

namespace media_test {

// m_current takes m_folder's path. This works because m_folder is declared first and so already
// exists.
MediaFolder::MediaFolder()
    : m_current(m_folder.path())
{
    testing_support::useWaveFileOutput();
    // Effects go in data/media/sndfx, the folder that waveFileName resolves keys against.
    std::filesystem::create_directories(m_folder.path() / "data" / "media" / "sndfx");
    std::filesystem::create_directories(m_folder.path() / "music");
}

MediaFolder::~MediaFolder()
{
    // A default MediaHost replaces whatever trees setHost installed.
    setMediaHost(MediaHost());
}

std::string MediaFolder::makeEffect(
    const std::string& key, double seconds, double frequency, double amplitude, int channels, int bits)
{
    const std::string path = (m_folder.path() / "data" / "media" / "sndfx" / (key + ".wav")).string();
    EXPECT_TRUE(testing_support::makeTone(path, seconds, frequency, amplitude, channels, bits)) << path;
    return path;
}

void MediaFolder::copyEffect(const std::string& from, const std::string& to)
{
    const std::filesystem::path folder = m_folder.path() / "data" / "media" / "sndfx";
    // With default options, std::filesystem::copy_file throws if the target file already exists,
    // so each target key may be used only once per folder.
    std::filesystem::copy_file(folder / (from + ".wav"), folder / (to + ".wav"));
}

std::string MediaFolder::makeTrack(
    const std::string& name, double seconds, double frequency, double amplitude)
{
    std::ostringstream arguments;
    // In the sox arguments, -n is the null input and synth produces the sine; -r 44100 -c 2 makes
    // the result stereo at 44100 Hz.
    arguments << "-D -n -r 44100 -c 2 \"" << (m_folder.path() / "music" / name).string() << "\" synth "
              << seconds << " sine " << frequency << " vol " << amplitude;
    EXPECT_TRUE(testing_support::runSox(arguments.str())) << name;
    // The returned game path uses a backslash, unlike the filesystem path the track was written
    // to.
    return "music\\" + name;
}

void MediaFolder::setHost(const std::string& mediaConfigObject, const std::string& gameParamsObject)
{
    MediaHost host;
    host.mediaConfig = treeFromXml(mediaConfigObject);
    host.gameParams = treeFromXml(gameParamsObject);
    setMediaHost(host);
}

Attr::AttributeHandle treeFromXml(const std::string& objectElement)
{
    // Empty text gives a null handle, so by default setHost installs no gameParams tree.
    if (objectElement.empty()) {
        return Attr::AttributeHandle();
    }
    // The object element is wrapped in one root element, so the parser sees a single top element
    // whose child is the given object.
    const std::string text = "<root>" + objectElement + "</root>";
    Attr::AttributeHandle tree = Attr::parseAttributeXml(text.c_str());
    EXPECT_TRUE(tree) << objectElement;
    return tree;
}

bool mixFor(double milliseconds)
{
    // acquire() here only joins an output that is already open. The caller must keep one alive, or
    // this call would start a fresh recording.
    const std::shared_ptr<platform::AudioOutput> output = platform::AudioOutput::acquire();
    return output && testing_support::waitForMixed(*output, milliseconds);
}

bool waitUntilQuiet(const SoundFXManager& manager)
{
    // Empty slots count as quiet. The result is whatever waitFor returns once the predicate holds
    // or waiting ends.
    return testing_support::waitFor([&manager] {
        return std::none_of(manager.slots.begin(), manager.slots.end(),
            [](const auto& slot) { return slot && slot->isPlaying(); });
    });
}

void sleepMs(int milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

} // namespace media_test
