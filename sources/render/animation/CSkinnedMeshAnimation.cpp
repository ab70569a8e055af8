/*
 * parse() reads the head, a version and, for kBoneCountVersion, a bone count and then a frame
 * count. parseFrames() reads each frame: a flag, eight ignored bytes and one named entry per mesh
 * bone with a position and a rotation. Each entry becomes the bone's inverse bind offset times the
 * transposed pose. These are stored frame by frame in m_frameMatrices. getBoneTransform() reverses
 * that to get the pose back. The mesh given at construction supplies bone names, count, scale and
 * offsets.
 */
#include "render/animation/CSkinnedMeshAnimation.h"

#include "foundation/log/Log.h"
#include "foundation/math/Quaternion.h"
#include "foundation/text/TextTokenizer.h"
#include "render/RenderMath.h"
#include "render/animation/AnimationFile.h"
#include "render/mesh/SkinnedMesh.h"

#include <cstring>

namespace {

// Flag value and the two ignored words.
constexpr uint32_t kFrameHeadSize = 12;
// Name length, position and rotation of a bone entry with an empty name.
constexpr uint32_t kBoneEntrySize = 4 + 12 + 16;

// Reads four bytes as a signed count, so values of 2^31 or more come out negative.
bool readInt(TextTokenizer& stream, int32_t& value)
{
    uint32_t bits = 0;
    if (!readMeshU32(stream, bits)) {
        return false;
    }
    value = static_cast<int32_t>(bits);
    return true;
}

} // namespace

CSkinnedMeshAnimation::CSkinnedMeshAnimation(const std::string& name, const SharedPtr<SkinnedMesh>& mesh)
    : Resource(name)
    , m_mesh(mesh)
{
}

CSkinnedMeshAnimation::~CSkinnedMeshAnimation() = default;

void CSkinnedMeshAnimation::load(const void*, uint32_t)
{
    if (isLoaded()) {
        return;
    }
    if (readAnimationFile(getName(), [this](TextTokenizer& stream) { return parse(stream); })) {
        setLoaded(true);
    }
}

void CSkinnedMeshAnimation::unload()
{
    setLoaded(false);
    m_frameFlags = std::vector<bool>();
    m_frameMatrices = std::vector<Matrix4>();
}

bool CSkinnedMeshAnimation::parse(TextTokenizer& stream)
{
    // Earlier frames are dropped first, so a refused file leaves none.
    unload();
    m_boneCount = 0;
    const char* const file = getName().c_str();
    const int32_t meshBones = m_mesh ? static_cast<int32_t>(m_mesh->getBoneCount()) : 0;
    int32_t version = 0;
    // For other versions the bone count defaults to the mesh's, so the check below passes.
    int32_t bones = meshBones;
    if (!readInt(stream, version) || (version == kBoneCountVersion && !readInt(stream, bones))) {
        logWarning("Animation '%s': the file ends inside its head", file);
        return false;
    }
    // A bone-count mismatch still loads the resource, with no frames: m_boneCount stays 0, so
    // getFrameMatrices returns null.
    if (bones != meshBones) {
        logWarning("Animation '%s': %d bones in the file, %d in the mesh '%s'; the animation has no frames", file,
            bones, meshBones, m_mesh ? m_mesh->getName().c_str() : "");
        return true;
    }
    int32_t frames = 0;
    if (!readInt(stream, frames)) {
        logWarning("Animation '%s': the file ends inside its head", file);
        return false;
    }
    // The smallest frame is 12 bytes plus 32 per bone. With 20 bones that is 652 bytes, and the
    // frame count may not exceed the bytes left divided by 652. This bounds the allocations in
    // parseFrames by the file size.
    const uint64_t smallestFrame = kFrameHeadSize + static_cast<uint64_t>(bones) * kBoneEntrySize;
    if (frames < 0 || static_cast<uint64_t>(frames) > stream.remaining() / smallestFrame) {
        logWarning("Animation '%s': %d frames of %d bones do not fit the file", file, frames, bones);
        return false;
    }
    if (!parseFrames(stream, frames)) {
        unload();
        return false;
    }
    return true;
}

bool CSkinnedMeshAnimation::parseFrames(TextTokenizer& stream, int32_t frameCount)
{
    const char* const file = getName().c_str();
    // After the check in parse, the mesh's bone count equals the file's.
    const auto bones = static_cast<size_t>(m_mesh ? m_mesh->getBoneCount() : 0);
    const float scale = m_mesh ? m_mesh->getScale() : 1.0f;
    m_frameFlags.assign(static_cast<size_t>(frameCount), false);
    m_frameMatrices.assign(static_cast<size_t>(frameCount) * bones, Matrix4());
    std::vector<bool> named(bones);
    std::string name;
    for (int32_t f = 0; f < frameCount; ++f) {
        float flag = 0.0f;
        if (!readMeshFloats(stream, &flag, 1) || stream.remaining() < 8) {
            logWarning("Animation '%s': frame %d is cut short", file, f);
            return false;
        }
        stream.position += 8;
        m_frameFlags[static_cast<size_t>(f)] = flag != 0.0f;
        // Each frame has exactly one entry per bone and repeats are refused, so every bone gets
        // exactly one matrix per frame.
        named.assign(bones, false);
        for (size_t entry = 0; entry < bones; ++entry) {
            int32_t length = 0;
            if (!readInt(stream, length) || length < 0 || length > kMaxBoneNameLength
                || static_cast<uint32_t>(length) > stream.remaining()) {
                logWarning("Animation '%s': frame %d: a bone name of %d bytes cannot be read", file, f, length);
                return false;
            }
            name.assign(reinterpret_cast<const char*>(stream.data + stream.position), static_cast<size_t>(length));
            stream.position += length;
            // The name is read as a terminated text: it ends at its first zero byte.
            name.resize(std::strlen(name.c_str()));
            const int32_t bone = m_mesh->getBoneIndex(name);
            if (bone < 0) {
                logWarning("Animation '%s': frame %d names '%s', which is no bone of '%s'", file, f, name.c_str(),
                    m_mesh->getName().c_str());
                return false;
            }
            if (named[static_cast<size_t>(bone)]) {
                logWarning("Animation '%s': frame %d names the bone '%s' twice", file, f, name.c_str());
                return false;
            }
            named[static_cast<size_t>(bone)] = true;
            float pose[7];
            if (!readMeshFloats(stream, pose, 7)) {
                logWarning("Animation '%s': frame %d is cut short", file, f);
                return false;
            }
            // The translation goes into the last column. The result is scaled by the mesh scale
            // and its third row is negated.
            Matrix4 m = Quaternion(pose[3], pose[4], pose[5], pose[6]).toMatrix4();
            m.m[0][3] = pose[0];
            m.m[1][3] = pose[1];
            m.m[2][3] = pose[2];
            m = Matrix4::scale(m, scale);
            for (float& element : m.m[2]) {
                element = -element;
            }
            const Matrix4& offset = m_mesh->getBones()[static_cast<size_t>(bone)].inverseBind;
            // Frame-major layout: with 20 bones, frame 3 bone 5 is at index 65.
            m_frameMatrices[static_cast<size_t>(f) * bones + static_cast<size_t>(bone)] = offset * m.transpose();
        }
    }
    // Set only after every frame has been read, so a failed parse leaves it 0 and the getters
    // return nothing.
    m_boneCount = static_cast<int32_t>(bones);
    return true;
}

// The frame's matrices are contiguous, one per bone in mesh bone order.
const Matrix4* CSkinnedMeshAnimation::getFrameMatrices(int32_t frame) const
{
    if (frame < 0 || frame >= getFrameCount() || m_boneCount == 0) {
        return nullptr;
    }
    return &m_frameMatrices[static_cast<size_t>(frame) * static_cast<size_t>(m_boneCount)];
}

bool CSkinnedMeshAnimation::getFrameFlag(int32_t frame) const
{
    return frame >= 0 && frame < getFrameCount() && m_frameFlags[static_cast<size_t>(frame)];
}

// Returns the identity for a missing mesh, an index out of range or an offset that cannot be
// inverted. Multiplying the inverse offset into the stored matrix leaves the transposed pose.
Matrix4 CSkinnedMeshAnimation::getBoneTransform(int32_t bone, int32_t frame) const
{
    if (!m_mesh || bone < 0 || bone >= m_boneCount || frame < 0 || frame >= getFrameCount()) {
        return Matrix4();
    }
    const Matrix4& skinning = m_frameMatrices[static_cast<size_t>(frame) * static_cast<size_t>(m_boneCount)
        + static_cast<size_t>(bone)];
    const D3DXMATRIX offset = toD3DMatrix(m_mesh->getBones()[static_cast<size_t>(bone)].inverseBind);
    D3DXMATRIX inverse;
    if (D3DXMatrixInverse(&inverse, nullptr, &offset) == nullptr) {
        return Matrix4();
    }
    // Undo the offset, then the scale and the mirrored third column of loading.
    const Matrix4 s = (fromD3DMatrix(inverse) * skinning).transpose();
    const float scale = m_mesh->getScale();
    Matrix4 out;
    // Columns 0 to 2 and the bottom-right element are divided by the scale. The first three
    // entries of the translation column are kept as stored.
    for (int i = 0; i < 4; ++i) {
        out.m[i][0] = s.m[i][0] / scale;
        out.m[i][1] = s.m[i][1] / scale;
        out.m[i][2] = -s.m[i][2] / scale;
        out.m[i][3] = i < 3 ? s.m[i][3] : s.m[3][3] / scale;
    }
    return out;
}
