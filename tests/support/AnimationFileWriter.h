// Writes curve and skinned-animation files in the game's binary layouts, for
// tests and the fuzz seeds: the data as records, the bytes as the loaders
// read them, every count as given so that a test can make one lie.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

struct CurveFileKey {
    float position[3] = { 0, 0, 0 };
    float angles[3] = { 0, 0, 0 }; // degrees
    float flag = 0.0f;
    float unused[2] = { 0, 0 };
};

// The key count (the number of keys unless one is given), then the keys.
std::string curveFileBytes(const std::vector<CurveFileKey>& keys, std::optional<int32_t> count = std::nullopt);

struct AnimationFileBone {
    std::string name;
    float position[3] = { 0, 0, 0 };
    float rotation[4] = { 0, 0, 0, 1 }; // quaternion x, y, z, w
};

struct AnimationFileFrame {
    float flag = 0.0f;
    std::vector<AnimationFileBone> bones;
};

struct AnimationFile {
    int32_t version = 2;
    int32_t boneCount = 0; // written for version 2 only
    std::optional<int32_t> frameCount; // written in place of the number of frames
    std::vector<AnimationFileFrame> frames;
};

std::string animationFileBytes(const AnimationFile& file);

// Two frames for the two-bone mesh of MeshFileWriter.h (bones "Geom_Root"
// and "Geom_Head"), the head's entry first: frame 0 at rest with flag 1,
// frame 1 with the root moved to (1, 2, 3) and the head turned 90 degrees
// about y, flag 0.
AnimationFile twoBoneAnimation();

} // namespace testing_support
