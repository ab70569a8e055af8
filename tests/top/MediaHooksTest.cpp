// The media centre as start-up and the loop reach it through the
// application hooks: the GUI's press sound of a key the media configuration
// describes comes out of the wave-file output.
#include "app/AppHooks.h"
#include "app/CTorvane.h"
#include "app/media/MediaCenter.h"
#include "app/media/MediaHost.h"
#include "app/media/SoundFXManager.h"
#include "foundation/attr/AttributeXml.h"
#include "support/GuiTestSupport.h"
#include "support/MediaTestSupport.h"
#include "support/TempDir.h"
#include "top/AppHookRegistration.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

using testing_support::GuiToolkitScope;

namespace {

// DefButtonClick has the path "button_click" and a SndCount of 1. It resolves to "button_click1",
// which matches the wave file the test writes. EmptySound has an empty path and resolves to an
// empty string.
const char* const kMediaConfig = R"(<root><object name="mediacfg"><object name="SoundFX">
  <object name="DefButtonClick"><string name="Path" value="button_click" /><integer name="SndCount" value="1" /></object>
  <object name="EmptySound"><string name="Path" value="" /></object>
</object></object></root>)";

// Every handler is empty, so adding this listener gives the button a listener without changing
// anything the test observes.
struct SilentListener : gui_elements::MouseListener {
    void mouseClicked(gui_elements::MouseEvent*) override { }
    void mouseEntered(gui_elements::MouseEvent*) override { }
    void mouseExited(gui_elements::MouseEvent*) override { }
    void mousePressed(gui_elements::MouseEvent*) override { }
    void mouseReleased(gui_elements::MouseEvent*) override { }
};

} // namespace

TEST(MediaHooks, AButtonPressPlaysItsGuiSoundThroughTheMediaConfiguration)
{
    // Output is switched to the wave file before any sound plays, so the recording read at the end
    // holds the click.
    testing_support::useWaveFileOutput();
    testing_support::TempDir folder;
    // The media paths are relative, so the temporary folder becomes the current directory, and the
    // tone is written under data/media/sndfx inside it.
    testing_support::ScopedCurrentDirectory current(folder.path());
    std::filesystem::create_directories(folder.path() / "data/media/sndfx");
    ASSERT_TRUE(testing_support::makeTone(
        (folder.path() / "data/media/sndfx/button_click1.wav").string(), 0.3, 1000.0, 0.5));

    // The process-wide hooks are copied here and put back after the scope, so other tests see the
    // hooks they had before.
    const AppHooks saved = appHooks();
    registerApplicationHooks();
    AppHooks& hooks = appHooks();
    {
        // The application and its media configuration exist before createMediaCenter, because
        // sound keys resolve through the application.
        auto application = std::make_unique<CTorvane>(u"Torvane", 0.0001f);
        application->mediaConfig = Attr::parseAttributeXml(kMediaConfig);
        GuiToolkitScope gui;

        hooks.createMediaCenter();
        MediaCenter* media = MediaCenter::getInstance();
        ASSERT_NE(media, nullptr);
        EXPECT_EQ(hooks.guiSoundPlayer(), media);
        EXPECT_EQ(resolveSoundFXPath("DefButtonClick"), "button_click1")
            << "keys resolve through the application";
        EXPECT_EQ(resolveSoundFXPath("EmptySound"), "");
        ASSERT_TRUE(hooks.soundPlayerExists());
        EXPECT_FALSE(hooks.isVideoPlaying());
        media->setSoundFXEnabled(true);

        // The overlays get the media centre as their sound player before the press, so the press
        // sound goes through it.
        gui.overlays()->setSoundPlayer(hooks.guiSoundPlayer());
        gui_elements::PanelGuiElement* button = GuiToolkitScope::panel("Button");
        SilentListener listener;
        button->addMouseListener(&listener);
        // The "sound" parameter pairs the press event with the DefButtonClick key.
        button->setParameter("sound", "press|DefButtonClick");
        gui_elements::MouseEvent press;
        press.id = gui_elements::ME_PRESSED;
        button->processEvent(&press);
        std::vector<int> playing;
        // Every slot up to the default limit is scanned, so the check that follows proves exactly
        // one sound started.
        for (int slot = 0; slot < MediaCenter::kDefaultSlotLimit; ++slot) {
            if (media->isSoundPlaying(slot)) {
                playing.push_back(slot);
            }
        }
        ASSERT_EQ(playing.size(), 1u);

        // A pause halts the effects and the resume goes on; the loop's update
        // runs without a video until the click has played out.
        hooks.pauseAllSounds(true);
        hooks.pauseAllSounds(false);
        // Each poll runs the loop's media update and then asks whether the click's slot has
        // finished.
        EXPECT_TRUE(testing_support::waitFor([&] {
            hooks.updateMedia();
            return !media->isSoundPlaying(playing[0]);
        }));
        button->removeMouseListener(&listener);
        // The overlays drop their pointer to the centre before it is deleted on the next line.
        gui.overlays()->setSoundPlayer(nullptr);
        hooks.deleteMediaCenter();
        EXPECT_EQ(MediaCenter::getInstance(), nullptr);
        // With the centre gone, a key no longer resolves and comes back unchanged.
        EXPECT_EQ(resolveSoundFXPath("DefButtonClick"), "DefButtonClick") << "the host goes with the centre";
    }
    appHooks() = saved;

    const testing_support::WaveRecording recording = testing_support::readWaveOutput();
    const testing_support::SignalSpan signal = testing_support::findSignal(recording.left);
    // The recording's left channel must carry a signal longer than framesOf(50) frames for the
    // click to count as having reached the output.
    EXPECT_GT(signal.length(), recording.framesOf(50)) << "the click reached the output";
}
