// CAnimatedTexture: a flip-book of textures. Each getFrame hands out the
// current frame and counts the call; once the count reaches the draws per
// step it restarts and the current frame moves by the step, forward or
// backward, wrapping at the ends. A new one cycles on every call (0 draws
// per step), forward by 1. Main thread only.
#pragma once

#include "foundation/SharedPtr.h"

#include <cstdint>
#include <string>
#include <vector>

class CTexture;

class CAnimatedTexture {
public:
    enum Direction : int32_t { Forward = 0, Backward = 1 };

    // The container's texture of that name (an empty handle when missing)
    // joins the frames; the first frame becomes current.
    void addFrame(const std::string& textureName);
    // The current frame (empty without frames), then the cycle advances.
    SharedPtr<CTexture> getFrame();
    void setCycling(int32_t current, int32_t drawsPerStep, Direction direction, int32_t step);

    size_t getFrameCount() const { return m_frames.size(); }
    int32_t getCurrentFrame() const { return m_current; }
    int32_t getDrawsPerStep() const { return m_drawsPerStep; }
    Direction getDirection() const { return m_direction; }
    int32_t getStep() const { return m_step; }

private:
    std::vector<SharedPtr<CTexture>> m_frames;
    int32_t m_current = 0;
    int32_t m_calls = 0;
    int32_t m_drawsPerStep = 0;
    Direction m_direction = Forward;
    int32_t m_step = 1;
};
