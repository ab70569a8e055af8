// The video player over clips made by ffmpeg in the test's folder, with the
// game's own overlay and material, the null device and the texture
// container: frames land in the texture, the panel fits the viewport,
// clips are ordered, skipped and refused as the player promises.
#include "app/video/VideoPlayer.h"
#include "app/media/MediaCenter.h"
#include "app/video/TheoraDecoder.h"
#include "foundation/attr/AttributeTree.h"
#include "foundation/attr/AttributeXml.h"
#include "foundation/cvars/CVarCatalogue.h"
#include "foundation/log/Log.h"
#include "gui_elements/elements/GuiElement.h"
#include "gui_elements/materials/MaterialManager.h"
#include "gui_elements/overlays/Overlay.h"
#include "gui_elements/overlays/OverlayManager.h"
#include "render/texture/CTexture.h"

#include "support/FontTestSupport.h"
#include "support/GuiTestSupport.h"
#include "support/MediaTestSupport.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <vector>

using testing_support::ClipSpec;
using testing_support::GlyphPagesScope;
using testing_support::GuiToolkitScope;
using testing_support::TempDir;

namespace {

// One case: the clip's size, the viewport's size, and the panel size the fit must give.
struct FitCase {
    int32_t width, height, viewportWidth, viewportHeight;
    float fitWidth, fitHeight;
};

// The clip is scaled up or down until one side meets the viewport while keeping its ratio. For 640
// x 512 in 1024 x 768 the clip's 1.25 is narrower than the viewport's 1.33, so the height fills
// 768 and the width is 768 * 1.25 = 960. For 1280 x 720 the width fills 1024 and the height is
// 1024 * 720 / 1280 = 576.
TEST(VideoPlayerFit, KeepsTheClipsAspectRatioInsideTheViewport)
{
    // The last case is 160 x 128 (ratio 1.25) in 1000 x 500 (ratio 2), so the height fills 500 and
    // the width is 500 * 1.25 = 625.
    const FitCase cases[] = {
        { 640, 512, 1024, 768, 960.0f, 768.0f }, // narrower: full height
        { 1280, 720, 1024, 768, 1024.0f, 576.0f }, // wider: full width
        { 800, 600, 1024, 768, 1024.0f, 768.0f }, // same ratio: the viewport
        { 160, 128, 1000, 500, 625.0f, 500.0f },
    };
    for (const FitCase& c : cases) {
        const VideoFit fit = fitVideoToViewport(c.width, c.height, c.viewportWidth, c.viewportHeight);
        EXPECT_FLOAT_EQ(fit.width, c.fitWidth) << c.width << "x" << c.height;
        EXPECT_FLOAT_EQ(fit.height, c.fitHeight) << c.width << "x" << c.height;
    }
}

// copyFrameRows must write each packed row of kRow bytes at the start of a surface row that is
// `pitch` bytes long. Pitches of 8, 12 and 24 cover a tight surface and two padded ones.
TEST(VideoPlayerRows, RowsLandAPitchApartAndThePaddingIsLeftAlone)
{
    constexpr int32_t kRows = 3;
    constexpr size_t kRow = 8;
    for (size_t pitch : { kRow, kRow + 4, kRow * 2 + 8 }) {
        std::vector<uint8_t> frame(kRow * kRows);
        // Frame bytes run 1 to 24, so each one is distinct and none matches the 0xEE fill.
        for (size_t i = 0; i < frame.size(); ++i) {
            frame[i] = static_cast<uint8_t>(i + 1);
        }
        // The 0xEE fill marks bytes the copy must not touch.
        std::vector<uint8_t> surface(pitch * kRows, 0xEE);
        copyFrameRows(surface.data(), pitch, frame.data(), kRow, kRows);
        for (int32_t row = 0; row < kRows; ++row) {
            for (size_t x = 0; x < pitch; ++x) {
                // Bytes past kRow in a row are padding and must still hold the fill.
                const uint8_t expected = x < kRow ? frame[row * kRow + x] : 0xEE;
                ASSERT_EQ(surface[row * pitch + x], expected)
                    << "pitch " << pitch << " row " << row << " x " << x;
            }
        }
    }
}

// The game's materials and overlays on a 1024 x 768 viewport, a null device
// and the texture container, and clips made on demand.
class VideoPlayerTest : public testing::Test {
protected:
    // Every test needs the game's materials and overlays loaded without a single log line, and the
    // player's overlay must exist before anything plays.
    void SetUp() override
    {
        ASSERT_TRUE(textures.ready());
        for (const char* folder : { "/Gui", "/Gui/Materials", "/Gui/Overlays" }) {
            gui.vfs->mount(std::string(KELMO_DATA_DIR) + folder, "filesystem");
        }
        gui.materials()->initialise();
        // The capture covers only parsing, so any warning from the scripts fails the test, while
        // later log lines go to each test's own capture.
        QCC::LogCapture log;
        gui.materials()->parseAllSources(".mat");
        gui.overlays()->loadScripts(".overlay");
        for (const auto& record : log.records()) {
            ADD_FAILURE() << record.text;
        }
        ASSERT_NE(gui.overlays()->getOverlay(VideoPlayer::kOverlayName), nullptr);
    }

    // The path is returned even when ffmpeg fails, so the failure shows here and again when the
    // clip won't play.
    std::string clip(const std::string& name, ClipSpec spec)
    {
        const std::string path = (dir.path() / (name + ".ogg")).string();
        EXPECT_TRUE(testing_support::makeClip(path, spec)) << "ffmpeg could not make " << name;
        return path;
    }

    // Updates until the player stops, checking after every pass that what
    // the texture holds is the decoder's newest frame, row by row.
    int playToTheEnd(VideoPlayer& player, std::vector<uint32_t>* firstTexels = nullptr)
    {
        // Counts the uploads whose texture was checked. Passes that uploaded nothing are skipped,
        // because the texture still holds the frame checked before.
        int checked = 0;
        int uploads = player.getUploadCount();
        // Sixty seconds of wall time, far longer than any clip here, so a player that never stops
        // fails instead of hanging.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (player.update()) {
            if (std::chrono::steady_clock::now() > deadline) {
                ADD_FAILURE() << "the clip never ended";
                return checked;
            }
            if (player.getUploadCount() == uploads) {
                continue;
            }
            uploads = player.getUploadCount();
            // The panel is shown only once a frame has been uploaded.
            EXPECT_TRUE(gui.elements()->findElement(VideoPlayer::kPanelName)->isVisible())
                << "a frame is in the texture";
            const Theora::Decoder* decoder = player.getDecoder();
            IDirect3DTexture9* texture = player.getTexture()->getTexture2D();
            D3DLOCKED_RECT locked {};
            EXPECT_EQ(texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
            // Four bytes a pixel and only `width` of them per row are compared, so any padding
            // past a row in the texture's Pitch is never checked.
            const size_t row = static_cast<size_t>(decoder->getWidth()) * 4;
            for (int y = 0; y < decoder->getHeight(); ++y) {
                EXPECT_EQ(std::memcmp(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch,
                              decoder->getRGBData() + y * row, row),
                    0)
                    << "row " << y;
            }
            if (firstTexels != nullptr) {
                // Below the moving marker of the top rows.
                const auto* texel = static_cast<uint8_t*>(locked.pBits) + 100 * locked.Pitch + 80 * 4;
                // The mask keeps the low three bytes and drops the fourth, which the decoder
                // leaves alone.
                firstTexels->push_back(*reinterpret_cast<const uint32_t*>(texel) & 0xFFFFFF);
            }
            texture->UnlockRect(0);
            ++checked;
        }
        return checked;
    }

    TempDir dir;
    // A 1024 x 768 viewport, which is the size the panel checks below are worked out for.
    GuiToolkitScope gui { 1024, 768, KELMO_DATA_DIR };
    // SetUp asserts that it is ready before anything else runs.
    GlyphPagesScope textures;
};

TEST_F(VideoPlayerTest, AClipPlaysToItsEndWithItsFramesInTheTexture)
{
    const std::string path = clip("bars", { 160, 128, 25, 1.0 });
    VideoPlayer player;
    EXPECT_EQ(player.getTextureName(), "VideoFrame");
    gui_elements::Overlay* overlay = gui.overlays()->getOverlay(VideoPlayer::kOverlayName);
    gui_elements::GuiElement* panel = gui.elements()->findElement(VideoPlayer::kPanelName);
    ASSERT_NE(panel, nullptr);
    player.play({ path });
    EXPECT_TRUE(player.isPlaying());
    EXPECT_TRUE(overlay->isShown());
    EXPECT_EQ(gui.overlays()->getModalOverlay(), overlay);
    EXPECT_FALSE(panel->isVisible()) << "no frame to show yet";
    player.update();
    EXPECT_FALSE(panel->isVisible()) << "no frame to show yet";

    std::vector<uint32_t> middle;
    // One texel is kept per uploaded frame, so the first and last pictures can be told apart.
    const int frames = playToTheEnd(player, &middle);
    // The sound clock paces the frames: some may be passed over, most show.
    EXPECT_GE(frames, 12);
    EXPECT_LE(frames, 25);
    ASSERT_FALSE(middle.empty());
    // The texel is read as a little-endian word from BGRX bytes, so red is bits 16 to 23. 0xF00000
    // after the nibble mask means red is at least 0xF0 and green and blue are below 0x10.
    EXPECT_EQ(middle.front() & 0xF0F0F0, 0xF00000u) << std::hex << middle.front() << ": red at first";
    EXPECT_NE(middle.back() & 0xF0F0F0, 0xF00000u) << "colour bars at the end";

    EXPECT_EQ(player.getTexture()->getWidth(), 160);
    EXPECT_EQ(player.getTexture()->getHeight(), 128);
    // 160 x 128 in 1024 x 768 fits as 960 x 768, the same as the first fit case.
    EXPECT_FLOAT_EQ(panel->getWidth(), 960.0f);
    EXPECT_FLOAT_EQ(panel->getHeight(), 768.0f);
    // The panel is centred on the origin: its left and top are minus half its width and height.
    EXPECT_FLOAT_EQ(panel->getLeft(), -480.0f);
    EXPECT_FLOAT_EQ(panel->getTop(), -384.0f);

    EXPECT_FALSE(player.isPlaying());
    EXPECT_FALSE(overlay->isShown());
    EXPECT_EQ(gui.overlays()->getModalOverlay(), nullptr);
    // Once the clip ends the player releases its decoder and gives modality back.
    EXPECT_EQ(player.getDecoder(), nullptr);
}

TEST_F(VideoPlayerTest, EveryFrameShownIsSavedAsANumberedBitmapWhenAsked)
{
    const std::string path = clip("short", { 64, 48, 25, 0.4 });
    const std::filesystem::path saved = dir.path() / "saved";
    std::filesystem::create_directory(saved);
    testing_support::ScopedCurrentDirectory folder(saved);
    // The flag is set before play and cleared right after, so no later test writes bitmaps into
    // its folder.
    cv_d_SaveVideoTextures->setBool(true);
    VideoPlayer player;
    player.play({ path });
    playToTheEnd(player);
    cv_d_SaveVideoTextures->setBool(false);

    // One bitmap is expected for each upload.
    const int32_t uploads = player.getUploadCount();
    ASSERT_GT(uploads, 0);
    // Numbered on from the frames saved before in the run.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(saved)) {
        names.push_back(entry.path().filename().string());
    }
    ASSERT_EQ(names.size(), static_cast<size_t>(uploads));
    // Names are compared by their number, since "video_tex" is nine characters long. stoi stops at
    // ".bmp", and sorting by number keeps 10 after 9.
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return std::stoi(a.substr(9)) < std::stoi(b.substr(9));
    });
    // Saving numbers on from earlier saves in the same process, so the run is only expected to be
    // consecutive, not to start at zero.
    const int first = std::stoi(names.front().substr(9));
    for (size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(names[i], "video_tex" + std::to_string(first + static_cast<int>(i)) + ".bmp");
    }
    std::ifstream bitmap(saved / names.back(), std::ios::binary);
    char header[26] {};
    bitmap.read(header, sizeof header);
    EXPECT_EQ(std::string(header, 2), "BM");
    int32_t width = 0;
    // Offset 18 of a BMP header holds the 32-bit width in little-endian order.
    std::memcpy(&width, header + 18, 4);
    EXPECT_EQ(width, 64);
}

TEST_F(VideoPlayerTest, StartUpClipsPlayByOrderAndEscapeSkipsThroughThem)
{
    // Told apart by their widths; children are taken in name order.
    const std::string first = clip("first", { 160, 128, 25, 1.0 });
    const std::string second = clip("second", { 176, 144, 25, 1.0 });
    const std::string third = clip("third", { 192, 160, 25, 1.0 });
    // B and C share Order 1, and name order puts B first, then C, then A with Order 2. D points at
    // a file that does not exist and has no Order.
    const std::string xml = "<root><object name=\"Clips\">"
                            "<object name=\"A\"><string name=\"Path\" value=\""
        + first
        + "\"/><integer name=\"Order\" value=\"2\"/></object>"
          "<object name=\"B\"><string name=\"Path\" value=\""
        + second
        + "\"/><integer name=\"Order\" value=\"1\"/></object>"
          "<object name=\"C\"><string name=\"Path\" value=\""
        + third
        + "\"/><integer name=\"Order\" value=\"1\"/></object>"
          "<object name=\"D\"><string name=\"Path\" value=\""
        + (dir.path() / "gone.ogg").string()
        + "\"/></object>"
          "</object></root>";
    const Attr::AttributeHandle tree = Attr::parseAttributeXml(xml.c_str());
    ASSERT_TRUE(tree);

    // A modal menu is put up first, so the test can see modality go back to it when the clips are
    // done.
    gui_elements::Overlay* menu = gui.overlays()->create("MenuUnderneath");
    menu->showModal();
    QCC::LogCapture log;
    MediaCenter centre;
    ASSERT_TRUE(centre.playVideoClips(tree));
    EXPECT_TRUE(log.contains("gone.ogg")) << "the missing clip is skipped with a log line";
    EXPECT_EQ(centre.videoPlayer->getQueueLength(), 3u);
    EXPECT_TRUE(centre.isVideoPlaying());
    EXPECT_EQ(gui.overlays()->getModalOverlay(), gui.overlays()->getOverlay(VideoPlayer::kOverlayName));

    // The first update starts the first clip in the queue and interrupts the music.
    centre.update();
    ASSERT_NE(centre.videoPlayer->getDecoder(), nullptr);
    EXPECT_EQ(centre.videoPlayer->getDecoder()->getWidth(), 176);
    EXPECT_TRUE(centre.musicInterrupted);
    // Each skip starts the next clip at once. The third skip empties the queue and stops playback.
    centre.skipVideo();
    EXPECT_EQ(centre.videoPlayer->getDecoder()->getWidth(), 192);
    centre.skipVideo();
    EXPECT_EQ(centre.videoPlayer->getDecoder()->getWidth(), 160);
    centre.skipVideo();
    EXPECT_FALSE(centre.isVideoPlaying());
    EXPECT_EQ(gui.overlays()->getModalOverlay(), menu) << "modality goes back";
    // The music flag is cleared only on the update after playback stops.
    centre.update();
    EXPECT_FALSE(centre.musicInterrupted) << "the music comes back";
}

TEST_F(VideoPlayerTest, AClipThatCannotPlayEndsPlaybackWithALogLine)
{
    const std::string good = clip("good", { 160, 128, 25, 1.0 });
    const std::string junk = (dir.path() / "junk.ogg").string();
    // Nine thousand 'x' bytes, which hold no Ogg page.
    std::ofstream(junk) << std::string(9000, 'x');
    const std::string cut = (dir.path() / "cut.ogg").string();
    {
        std::ifstream in(good, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Half the good clip, so it ends partway through its stream.
        std::ofstream(cut, std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    }
    struct Case {
        std::vector<std::string> queue;
        const char* logged; // empty: plays without complaint
    };
    // In the first two cases a good clip waits behind the bad one, and it must be dropped along
    // with it.
    const Case cases[] = {
        { { (dir.path() / "missing.ogg").string(), good }, "missing.ogg" }, { { junk, good }, "junk.ogg" },
        { { cut }, "" }, // what is there plays, then the clip ends
    };
    for (const Case& c : cases) {
        QCC::LogCapture log;
        VideoPlayer player;
        player.play(c.queue);
        playToTheEnd(player);
        EXPECT_FALSE(player.isPlaying());
        EXPECT_EQ(player.getQueueLength(), 0u) << "the rest of the queue is dropped";
        EXPECT_FALSE(gui.overlays()->getOverlay(VideoPlayer::kOverlayName)->isShown());
        // An empty `logged` only means no line is looked for, not that nothing may be logged.
        if (*c.logged != '\0') {
            EXPECT_TRUE(log.contains(c.logged)) << c.logged;
        }
    }
}

} // namespace
