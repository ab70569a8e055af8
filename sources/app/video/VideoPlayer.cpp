/*
 * Plays a queue of clip paths through the Theora decoder into the texture of the video material.
 * play() appends paths and shows the overlay; update(), pumped each pass, steps the current
 * decoder up to nine times, has a new frame converted into the decoder's own RGB buffer and copies
 * it into the texture, then opens the next queued clip when one ends. Each clip gets its own file
 * stream and decoder, and the decoder holds a raw pointer into that stream, so closeClip destroys
 * the decoder before the input. The picture elements stay hidden from the start of playback until
 * the first frame reaches the texture, and the back panel is refitted to the viewport on every
 * upload.
 */
#include "app/video/VideoPlayer.h"

#include "app/CInterfaceAll.h"
#include "app/video/FileDataStream.h"
#include "app/video/TheoraDecoder.h"
#include "foundation/cvars/CVarCatalogue.h"
#include "foundation/log/Log.h"
#include "gui_elements/elements/GuiElement.h"
#include "gui_elements/manager/GuiManager.h"
#include "gui_elements/materials/Material.h"
#include "gui_elements/materials/MaterialManager.h"
#include "gui_elements/overlays/Overlay.h"
#include "gui_elements/overlays/OverlayManager.h"
#include "platform/d3d9/D3DX9.h"
#include "render/texture/CTexture.h"

#include <cstring>

namespace {

// Frames saved for debugging ("d_SaveVideoTextures") over the whole run.
int savedFrameCount = 0;

// Gives the name of frame 0 of the material's first texture unit, or an empty string when the
// material or the unit is missing; an empty name makes the constructor warn and uploadFrame skip
// every frame.
std::string firstTextureName(const gui_elements::Material* material)
{
    const gui_elements::TextureUnit* unit = material != nullptr ? material->getFirstTextureUnit() : nullptr;
    return unit != nullptr ? unit->getFrameName(0) : std::string();
}

} // namespace

// A wider clip fills the width and a taller one fills the height. Example: 1280x720 in 1024x768
// gives video 1.778 > screen 1.333, so {1024, 576}. Any non-positive size gives back the whole
// viewport.
VideoFit fitVideoToViewport(int32_t width, int32_t height, int32_t viewportWidth, int32_t viewportHeight)
{
    const float w = static_cast<float>(viewportWidth);
    const float h = static_cast<float>(viewportHeight);
    if (width <= 0 || height <= 0 || viewportWidth <= 0 || viewportHeight <= 0) {
        return { w, h };
    }
    const float screen = w / h;
    const float video = static_cast<float>(width) / static_cast<float>(height);
    if (video > screen) {
        return { w, w / video };
    }
    if (video < screen) {
        return { video * h, h };
    }
    return { w, h };
}

// Row r lands at r * pitch, and the bytes between rowBytes and pitch are left as they were: width
// 100 gives rowBytes 400, so with pitch 512 each row keeps 112 old bytes.
void copyFrameRows(uint8_t* destination, size_t pitch, const uint8_t* source, size_t rowBytes, int32_t height)
{
    for (int32_t row = 0; row < height; ++row) {
        std::memcpy(destination + static_cast<size_t>(row) * pitch,
            source + static_cast<size_t>(row) * rowBytes, rowBytes);
    }
}

VideoPlayer::VideoPlayer()
{
    gui_elements::MaterialManager* materials = gui_elements::MaterialManager::getInstance();
    m_textureName = firstTextureName(materials != nullptr ? materials->getMaterial(kMaterialName) : nullptr);
    if (m_textureName.empty()) {
        logWarning("Video: the material \"%s\" names no texture; videos play unseen", kMaterialName);
    }
    if (CTextureContainer* textures = CTextureContainer::getInstance()) {
        m_texture = textures->GetTexture(m_textureName, D3DFMT_UNKNOWN);
    }
    if (gui_elements::OverlayManager* overlays = gui_elements::OverlayManager::getInstance()) {
        m_overlay = overlays->getOverlay(kOverlayName);
    }
    if (gui_elements::GuiManager* elements = gui_elements::GuiManager::getInstance()) {
        m_backPanel = elements->findElement(kPanelName);
        m_letterbox = elements->findElement(kLetterboxName);
    }
    if (m_overlay == nullptr || m_backPanel == nullptr) {
        logWarning("Video: the overlay \"%s\" or its element \"%s\" is missing; videos play unseen",
            kOverlayName, kPanelName);
    }
}

// stop() releases the decoder and its stream and hides the overlay before the texture reference is
// dropped.
VideoPlayer::~VideoPlayer()
{
    stop();
    m_texture.reset();
}

// Clips added during playback join the tail of the queue without interrupting the current clip;
// the picture is hidden only when playback starts afresh.
void VideoPlayer::play(const std::vector<std::string>& paths)
{
    m_queue.insert(m_queue.end(), paths.begin(), paths.end());
    if (!m_playing) {
        // Until the first frame is in the texture the panel has nothing to
        // show: no texture yet (drawn plain white) or the last clip's end.
        showPicture(false);
    }
    m_playing = true;
    showOverlay();
}

void VideoPlayer::showOverlay()
{
    if (m_overlay != nullptr) {
        m_overlay->showModal();
    }
}

bool VideoPlayer::update()
{
    if (!m_playing) {
        return false;
    }
    if (m_decoder) {
        for (int step = 0; step < kDecodeStepsPerUpdate; ++step) {
            m_decoder->decode();
        }
        if (m_decoder->hasNewFrame()) {
            // The null buffer makes the decoder convert into its own RGB buffer, which uploadFrame
            // reads back through getRGBData; false means the clip has ended.
            if (m_decoder->decodeFrame(nullptr)) {
                uploadFrame();
            } else {
                closeClip();
            }
        } else if (m_decoder->isFinished()) {
            // The last frame was shown on an earlier pass: the clip is over
            // even though no new frame will ever come to say so.
            closeClip();
        }
    }
    if (m_decoder) {
        return true;
    }
    // A failed open returns false with the unplayable decoder still held; stop() then releases it
    // and drops every remaining queued clip.
    if (openNext()) {
        return true;
    }
    stop();
    return false;
}

bool VideoPlayer::openNext()
{
    if (m_queue.empty()) {
        return false;
    }
    // The previous clip goes first, so no decoder ever outlives the stream it reads from.
    closeClip();
    const std::string path = m_queue.front();
    m_queue.pop_front();
    m_input = std::make_unique<FileDataStream>(path);
    // BGRX output gives 4 bytes per pixel, matching the width * 4 rows that uploadFrame copies
    // into the A8R8G8B8 texture.
    m_decoder = std::make_unique<Theora::Decoder>(m_input.get(), true, Theora::Decoder::FORMAT_BGRX, false);
    if (!m_decoder->isInit()) {
        logWarning("Video: \"%s\" holds no Theora or Vorbis stream; playback ends", path.c_str());
        return false;
    }
    return true;
}

void VideoPlayer::closeClip()
{
    // The decoder reads from the input: it goes first.
    m_decoder.reset();
    m_input.reset();
}

void VideoPlayer::stop()
{
    m_queue.clear();
    closeClip();
    m_playing = false;
    if (m_overlay != nullptr) {
        // Hidden without the hide notifications; modality goes back to the
        // overlay it was taken from when that one is still shown.
        m_overlay->hide();
    }
}

void VideoPlayer::uploadFrame()
{
    const int32_t width = m_decoder->getWidth();
    const int32_t height = m_decoder->getHeight();
    const unsigned char* frame = m_decoder->getRGBData();
    CTextureContainer* textures = CTextureContainer::getInstance();
    if (frame == nullptr || width <= 0 || height <= 0 || m_textureName.empty() || textures == nullptr) {
        return;
    }
    // A frame of another size, such as the next clip's, releases the old texture by name and
    // creates one of the new size under the same name the material gave.
    if (!m_texture || m_texture->getWidth() != width || m_texture->getHeight() != height) {
        m_texture.reset();
        textures->ReleaseTexture(m_textureName);
        m_texture
            = textures->CreateTexture(m_textureName, width, height, 1, D3DFMT_A8R8G8B8, 0, D3DPOOL_MANAGED);
    }
    IDirect3DTexture9* texture = m_texture ? m_texture->getTexture2D() : nullptr;
    D3DLOCKED_RECT locked {};
    if (texture == nullptr || FAILED(texture->LockRect(0, &locked, nullptr, 0)) || locked.pBits == nullptr) {
        return;
    }
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    // A pitch narrower than one frame row would overrun the locked rows, so then nothing is copied
    // and the picture stays hidden; the rect is unlocked either way.
    if (static_cast<size_t>(locked.Pitch) >= rowBytes) {
        copyFrameRows(
            static_cast<uint8_t*>(locked.pBits), static_cast<size_t>(locked.Pitch), frame, rowBytes, height);
        ++m_uploads;
        showPicture(true);
    }
    texture->UnlockRect(0);

    fitPanel(width, height);
    if (cv_d_SaveVideoTextures->boolValue()) {
        // The counter is shared by every clip in the run, so files go video_tex0.bmp,
        // video_tex1.bmp and so on without restarting per clip.
        const std::string name = "video_tex" + std::to_string(savedFrameCount) + ".bmp";
        ++savedFrameCount;
        D3DXSaveTextureToFileA(name.c_str(), D3DXIFF_BMP, texture, nullptr);
    }
    CInterfaceAll::RepaintWindows(nullptr, false, m_overlay);
}

void VideoPlayer::showPicture(bool shown)
{
    for (gui_elements::GuiElement* element : { m_letterbox, m_backPanel }) {
        if (element == nullptr) {
            continue;
        }
        if (shown) {
            element->show();
        } else {
            element->hide();
        }
    }
}

void VideoPlayer::fitPanel(int32_t width, int32_t height)
{
    gui_elements::OverlayManager* overlays = gui_elements::OverlayManager::getInstance();
    if (m_backPanel == nullptr || overlays == nullptr) {
        return;
    }
    const VideoFit fit
        = fitVideoToViewport(width, height, overlays->getViewportWidth(), overlays->getViewportHeight());
    m_backPanel->setDimensions(fit.width, fit.height);
    // The offsets are minus half the fitted size, e.g. (-512, -288) for a 1024x576 fit.
    m_backPanel->setPosition(-fit.width / 2.0f, -fit.height / 2.0f);
}
