// VideoPlayer: plays a queue of Ogg Theora clips full-screen on the modal
// overlay "VideoOverlay".
//
// Each decoded frame goes into the texture that the GUI material
// "video_mat" shows on the panel "VideoPanel_Back"; the panel is fitted to
// the viewport with the clip's aspect ratio and the GUI is drawn and
// presented at once, because the main loop draws no game frames while a
// video plays. The clip's own sound paces the frames. The media centre owns
// the player and pumps it once per main-loop pass. Main thread only.
//
// A clip that cannot be opened or holds no Theora or Vorbis stream ends the
// playback of the whole queue there (logged); without the overlay or the
// material the clips still play, only nothing is shown.
#pragma once

#include "foundation/SharedPtr.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

class CTexture;
class FileDataStream;

namespace Theora {
class Decoder;
}

namespace gui_elements {
class GuiElement;
class Overlay;
} // namespace gui_elements

// The size of a w x h frame fitted into a W x H viewport with its aspect ratio kept.
struct VideoFit {
    float width = 0.0f;
    float height = 0.0f;
};
VideoFit fitVideoToViewport(int32_t width, int32_t height, int32_t viewportWidth, int32_t viewportHeight);

// Copies `height` packed rows of `rowBytes` bytes into a surface whose rows
// lie `pitch` bytes apart (pitch >= rowBytes).
void copyFrameRows(
    uint8_t* destination, size_t pitch, const uint8_t* source, size_t rowBytes, int32_t height);

class VideoPlayer {
public:
    static constexpr const char* kOverlayName = "VideoOverlay";
    static constexpr const char* kPanelName = "VideoPanel_Back";
    // The black backdrop under the picture: the bars beside a clip of
    // another aspect ratio. Optional.
    static constexpr const char* kLetterboxName = "VideoPanel_Letterbox";
    static constexpr const char* kMaterialName = "video_mat";
    // Decode steps per pass: lets the video catch up after a slow pass.
    static constexpr int kDecodeStepsPerUpdate = 9;

    // Finds the material, its texture, the overlay and the panel; any of
    // them may be missing (logged).
    VideoPlayer();
    virtual ~VideoPlayer();
    VideoPlayer(const VideoPlayer&) = delete;
    VideoPlayer& operator=(const VideoPlayer&) = delete;

    // Appends the clips to the queue, sets the playing flag and makes the
    // overlay modal and shown.
    void play(const std::vector<std::string>& paths);
    // One pass: decodes, shows a new frame, moves to the next clip at the
    // end of one. True while a video plays.
    bool update();
    // Opens the first queued clip (it leaves the queue); false when the
    // queue is empty or the clip holds nothing playable.
    bool openNext();
    // Empties the queue, ends playback and gives modality back.
    void stop();
    bool isPlaying() const { return m_playing; }

    const std::string& getTextureName() const { return m_textureName; }
    const SharedPtr<CTexture>& getTexture() const { return m_texture; }
    const Theora::Decoder* getDecoder() const { return m_decoder.get(); }
    size_t getQueueLength() const { return m_queue.size(); }
    // Frames written into the texture since the player was made.
    int32_t getUploadCount() const { return m_uploads; }

private:
    void showOverlay();
    void closeClip();
    void uploadFrame();
    void fitPanel(int32_t width, int32_t height);
    void showPicture(bool shown);

    gui_elements::Overlay* m_overlay = nullptr;
    gui_elements::GuiElement* m_backPanel = nullptr;
    gui_elements::GuiElement* m_letterbox = nullptr;
    std::unique_ptr<Theora::Decoder> m_decoder;
    std::unique_ptr<FileDataStream> m_input;
    bool m_playing = false;
    std::deque<std::string> m_queue;
    std::string m_textureName;
    SharedPtr<CTexture> m_texture;
    int32_t m_uploads = 0;
};
