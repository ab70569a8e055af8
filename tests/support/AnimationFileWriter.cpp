/*
 * Builds the byte images of curve and animation files as little-endian 32-bit ints and floats
 * appended to a string. Each count comes from an optional override, or else from the size of the
 * vector it heads, so a test can write a count that disagrees with the data.
 */
#include "support/AnimationFileWriter.h"

#include "support/ByteStrings.h"

#include <cmath>

namespace testing_support {

namespace {

void putCurveFloats(std::string& out, const float* values, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        out += leFloat(values[i]);
    }
}

void putCurveInt(std::string& out, int32_t value)
{
    out += le32(static_cast<uint32_t>(value));
}

} // namespace

std::string curveFileBytes(const std::vector<CurveFileKey>& keys, std::optional<int32_t> count)
{
    std::string out;
    putCurveInt(out, count.value_or(static_cast<int32_t>(keys.size())));
    for (const CurveFileKey& key : keys) {
        putCurveFloats(out, key.position, 3);
        putCurveFloats(out, key.angles, 3);
        putCurveFloats(out, &key.flag, 1);
        putCurveFloats(out, key.unused, 2);
    }
    return out;
}

std::string animationFileBytes(const AnimationFile& file)
{
    std::string out;
    putCurveInt(out, file.version);
    // The bone count follows the version only when the version is 2.
    if (file.version == 2) {
        putCurveInt(out, file.boneCount);
    }
    putCurveInt(out, file.frameCount.value_or(static_cast<int32_t>(file.frames.size())));
    for (const AnimationFileFrame& frame : file.frames) {
        putCurveFloats(out, &frame.flag, 1);
        // Two fixed words fill each frame's header after its flag.
        putCurveInt(out, 0x11111111);
        putCurveInt(out, 0x22222222);
        for (const AnimationFileBone& bone : frame.bones) {
            // A bone's name is written as its byte length, then its bytes, with no terminator.
            putCurveInt(out, static_cast<int32_t>(bone.name.size()));
            out += bone.name;
            putCurveFloats(out, bone.position, 3);
            putCurveFloats(out, bone.rotation, 4);
        }
    }
    return out;
}

AnimationFile twoBoneAnimation()
{
    // sqrt(0.5) for both y and w gives a unit quaternion that turns 90 degrees about y.
    const float half = std::sqrt(0.5f);
    AnimationFile file;
    file.boneCount = 2;
    AnimationFileFrame rest;
    rest.flag = 1.0f;
    rest.bones
        = { { "Geom_Head", { 0, 1, 0 }, { 0, 0, 0, 1 } }, { "Geom_Root", { 0, 0, 0 }, { 0, 0, 0, 1 } } };
    AnimationFileFrame moved;
    moved.flag = 0.0f;
    moved.bones = { { "Geom_Head", { 0, 1, 0 }, { 0, half, 0, half } },
        { "Geom_Root", { 1, 2, 3 }, { 0, 0, 0, 1 } } };
    file.frames = { rest, moved };
    return file;
}

} // namespace testing_support
