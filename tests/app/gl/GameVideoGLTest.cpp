// A clip played by the running game under a virtual display: its frames
// reach the screen through the video overlay, fitted to the window with the
// clip's aspect ratio and in the clip's own colours, and the main menu comes
// back when it ends. With KELMO_SCREENSHOT_DIR naming a folder, the frames
// looked at are also written there.
#include "app/AppHooks.h"
#include "app/CTorvane.h"
#include "app/media/MediaCenter.h"
#include "app/video/VideoPlayer.h"
#include "gui_elements/overlays/Overlay.h"
#include "gui_elements/overlays/OverlayManager.h"
#include "platform/d3d9/D3D9Backend.h"
#include "render/device/CD3DDevice.h"
#include "support/GLTestEnvironment.h"
#include "support/GameFolderSupport.h"
#include "support/MediaTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768;
// A 16:9 clip on the 4:3 window: 1024 x 576, with bands of 96 rows above
// and below, black as the backdrop under the picture.
constexpr uint32_t kBandColour = 0x000000;
constexpr int kClipWidth = 256;
constexpr int kClipHeight = 144;
constexpr int kPanelTop = 96;
constexpr int kPanelBottom = kPanelTop + 576;

struct Screen {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;

    uint32_t at(int x, int y) const
    {
        return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
    }
    // Near-white pixels of a band of rows.
    int whiteIn(int top, int bottom) const
    {
        int count = 0;
        for (int y = top; y < bottom; ++y) {
            for (int x = 0; x < width; ++x) {
                count += testing_support::nearColour(at(x, y), 0xFFFFFF, 24) ? 1 : 0;
            }
        }
        return count;
    }
};

// The same picture at points spread over the screen, away from the cursor
// in the middle.
void expectSameScreen(const Screen& actual, const Screen& expected, const char* when)
{
    for (int y : { 48, 256, 500, 720 }) {
        for (int x : { 100, 340, 700, 960 }) {
            EXPECT_TRUE(testing_support::nearColour(actual.at(x, y), expected.at(x, y)))
                << when << ": " << std::hex << actual.at(x, y) << " against " << expected.at(x, y) << " at "
                << std::dec << x << "," << y;
        }
    }
}

Screen readScreen()
{
    Screen screen;
    screen.pixels = testing_support::readBackBuffer(renderDevice, screen.width, screen.height);
    return screen;
}

// The seven bars of the upper part of the test pattern at three quarters of
// full scale, left to right.
constexpr uint32_t kBars[] = { 0xBFBFBF, 0xBFBF00, 0x00BFBF, 0x00BF00, 0xBF00BF, 0xBF0000, 0x0000BF };

class GameVideo : public testing_support::GameFolderTest {
protected:
    void SetUp() override
    {
        if (!testing_support::GLTestEnvironment::ready()) {
            GTEST_SKIP() << "no virtual display";
        }
        // The menu first; the test starts its own clip over it.
        makeGame("startUpVideo\tfalse\n");
    }
};

} // namespace

TEST_F(GameVideo, FramesShowFittedInTheClipsColoursAndTheMenuComesBack)
{
    // Two seconds: red, then colour bars from the middle on.
    const std::string clip = (temp.path() / "bars.ogg").string();
    ASSERT_TRUE(testing_support::makeClip(clip, { .width = kClipWidth, .height = kClipHeight }));
    ASSERT_TRUE(application->StartUp(""));
    ASSERT_EQ(d3d9::control(renderDevice)->backend(), d3d9::BackendKind::GL);
    application->Tick();
    ASSERT_TRUE(application->Render());
    testing_support::saveScreenshot(renderDevice, "video_menu_before");
    const Screen menu = readScreen();
    ASSERT_EQ(menu.width, kScreenWidth);
    ASSERT_EQ(menu.height, kScreenHeight);

    MediaCenter* media = MediaCenter::getInstance();
    ASSERT_NE(media, nullptr);
    ASSERT_TRUE(media->playVideo(clip));
    gui_elements::Overlay* overlay
        = gui_elements::OverlayManager::getInstance()->getOverlay(VideoPlayer::kOverlayName);
    ASSERT_NE(overlay, nullptr);
    EXPECT_TRUE(overlay->isShown());

    // Before its first frame the clip has nothing to show: a frame drawn now
    // must not put a blank white panel over the screen.
    ASSERT_TRUE(application->Render());
    testing_support::saveScreenshot(renderDevice, "video_before_first_frame");
    const Screen waiting = readScreen();
    EXPECT_LE(waiting.whiteIn(kPanelTop, kPanelBottom), menu.whiteIn(kPanelTop, kPanelBottom));
    expectSameScreen(waiting, menu, "before the first frame");

    // Each frame the player shows is drawn and presented at once.
    Screen first;
    Screen bars;
    int uploads = media->videoPlayer->getUploadCount();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (media->isVideoPlaying() && std::chrono::steady_clock::now() < deadline) {
        media->update();
        if (media->videoPlayer->getUploadCount() == uploads) {
            continue;
        }
        uploads = media->videoPlayer->getUploadCount();
        Screen screen = readScreen();
        if (first.pixels.empty()) {
            testing_support::saveScreenshot(renderDevice, "video_first_frame");
            first = std::move(screen);
        } else if (!testing_support::nearColour(screen.at(512, 384), 0xFF0000, 40)) {
            testing_support::saveScreenshot(renderDevice, "video_bars");
            bars = std::move(screen);
        }
    }
    EXPECT_FALSE(media->isVideoPlaying()) << "the clip never ended";
    ASSERT_FALSE(first.pixels.empty()) << "no frame reached the screen";
    ASSERT_FALSE(bars.pixels.empty()) << "the second half never showed";

    // The first frame: red inside the panel (below the marker of the top
    // rows), bands above and below.
    for (int y : { kPanelTop + 40, kScreenHeight / 2, kPanelBottom - 8 }) {
        for (int x : { 8, kScreenWidth / 2, kScreenWidth - 8 }) {
            EXPECT_TRUE(testing_support::nearColour(first.at(x, y), 0xFE0000, 24))
                << std::hex << first.at(x, y) << " at " << std::dec << x << "," << y;
        }
    }
    for (int y : { 0, kPanelTop - 4, kPanelBottom + 4, kScreenHeight - 1 }) {
        for (int x : { 0, kScreenWidth / 2, kScreenWidth - 1 }) {
            EXPECT_TRUE(testing_support::nearColour(first.at(x, y), kBandColour, 8))
                << std::hex << first.at(x, y) << " at " << std::dec << x << "," << y;
        }
    }
    // The bars, each in the middle of its seventh of the width, a third of the
    // way down the picture (below the clip's moving marker).
    const int barsRow = kPanelTop + 576 / 3;
    for (int k = 0; k < 7; ++k) {
        const int x = (2 * k + 1) * kScreenWidth / 14;
        EXPECT_TRUE(testing_support::nearColour(bars.at(x, barsRow), kBars[k], 24))
            << "bar " << k << ": " << std::hex << bars.at(x, barsRow);
    }
    EXPECT_TRUE(testing_support::nearColour(bars.at(kScreenWidth / 2, kPanelTop / 2), kBandColour, 8));

    // Playback over: the overlay is gone and the menu's frame is back (looked
    // at away from the cursor in the middle).
    EXPECT_FALSE(overlay->isShown());
    application->Tick();
    ASSERT_TRUE(application->Render());
    testing_support::saveScreenshot(renderDevice, "video_menu_after");
    const Screen after = readScreen();
    expectSameScreen(after, menu, "after the clip");
}

TEST_F(GameVideo, TheStartUpClipPlaysBeforeTheMenu)
{
    // The player's switch on, as shipped: the game's own clip plays first.
    std::ofstream(temp.path() / "config.own", std::ios::app) << "startUpVideo\ttrue\n";
    ASSERT_TRUE(application->StartUp(""));
    MediaCenter* media = MediaCenter::getInstance();
    ASSERT_NE(media, nullptr);
    ASSERT_TRUE(media->isVideoPlaying());

    // A frame drawn before the clip's first one shows no blank panel (the
    // main loop draws none while a clip plays, the first tick's menu under it
    // is drawn here all the same). The rows are looked at below the version
    // label, the one white text at the top of the menu.
    application->Tick();
    ASSERT_TRUE(application->Render());
    EXPECT_EQ(readScreen().whiteIn(kScreenHeight / 8, kScreenHeight), 0);

    // The clip's dark field with its light band, 320 x 176: bands of 102
    // rows above and below.
    Screen last;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int uploads = 0;
    while (media->isVideoPlaying() && std::chrono::steady_clock::now() < deadline) {
        media->update();
        if (media->videoPlayer->getUploadCount() != uploads) {
            uploads = media->videoPlayer->getUploadCount();
            last = readScreen();
        }
    }
    EXPECT_FALSE(media->isVideoPlaying()) << "the clip never ended";
    ASSERT_GT(uploads, 0);
    testing_support::saveScreenshot(renderDevice, "video_startup_clip");
    EXPECT_TRUE(testing_support::nearColour(last.at(20, kScreenHeight / 2), 0x3B3A22, 16))
        << std::hex << last.at(20, kScreenHeight / 2);
    EXPECT_TRUE(testing_support::nearColour(last.at(kScreenWidth / 2, 40), kBandColour, 8));

    gui_elements::OverlayManager* overlays = gui_elements::OverlayManager::getInstance();
    EXPECT_TRUE(overlays->getOverlay("MainMenu")->isShown());
    EXPECT_FALSE(overlays->getOverlay(VideoPlayer::kOverlayName)->isShown());
}
