/*
 * Keeps a list of texture handles and a cursor. getFrame returns the frame under the cursor and
 * moves the cursor on every drawsPerStep calls.
 */
#include "scenery/CAnimatedTexture.h"

#include "render/texture/CTexture.h"

#include <cstdlib>

void CAnimatedTexture::addFrame(const std::string& textureName)
{
    CTextureContainer* textures = CTextureContainer::getInstance();
    m_frames.push_back(
        textures != nullptr ? textures->GetTexture(textureName, D3DFMT_UNKNOWN) : SharedPtr<CTexture>());
    m_current = 0;
}

void CAnimatedTexture::setCycling(int32_t current, int32_t drawsPerStep, Direction direction, int32_t step)
{
    m_current = current;
    m_drawsPerStep = drawsPerStep;
    m_direction = direction;
    m_step = step;
    m_calls = 0;
}

SharedPtr<CTexture> CAnimatedTexture::getFrame()
{
    if (m_frames.empty()) {
        return SharedPtr<CTexture>();
    }
    const int32_t count = static_cast<int32_t>(m_frames.size());
    if (m_current < 0 || m_current >= count) {
        // A current frame set out of range wraps: with 4 frames, -5 becomes 3.
        m_current = ((m_current % count) + count) % count;
    }
    SharedPtr<CTexture> frame = m_frames[static_cast<size_t>(m_current)];
    ++m_calls;
    if (m_calls >= m_drawsPerStep) {
        m_calls = 0;
        // A backward cycle with a negative step still runs backward.
        const int32_t move = m_direction == Backward ? -std::abs(m_step) : m_step;
        // Wraps both ways: with 4 frames, 3 forward by 1 gives 0, and 0 backward by 1 gives 3.
        // With 0 or 1 draws per step it moves on every call.
        m_current = (((m_current + move) % count) + count) % count;
    }
    return frame;
}
