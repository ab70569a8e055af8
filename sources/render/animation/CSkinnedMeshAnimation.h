// Skinned-mesh animations: per frame one skinning matrix per bone of the
// skinned mesh the animation was built for, computed once at load (the
// bone's offset matrix times the transposed pose) and handed to the
// skinning shader as they are.
//
// File (little-endian, byte-packed): i32 version; when it is 2, i32 bone
// count B (otherwise B is the mesh's); i32 frame count F; F frames of a
// float flag value (set when not 0), two ignored words and B bone entries:
// i32 name length L, L name bytes, position x, y, z, rotation quaternion x,
// y, z, w. Entries may come in any order; each is placed by its name.
//
// A file whose bone count is not the mesh's loads with no frames (logged).
// Counts that are negative or that the file cannot hold, names longer than
// 507 bytes, names that are no bone of the mesh and frames that name a bone
// twice (and so miss another) are refused with a log line: the animation
// does not load and its container drops it.
#pragma once

#include "foundation/SharedPtr.h"
#include "foundation/math/Matrix4.h"
#include "foundation/resources/Resource.h"

#include <cstdint>
#include <string>
#include <vector>

class SkinnedMesh;
class TextTokenizer;

class CSkinnedMeshAnimation : public Resource {
public:
    // The reader's fixed name buffer holds 508 bytes with the terminator.
    static constexpr int32_t kMaxBoneNameLength = 507;
    static constexpr int32_t kBoneCountVersion = 2;

    // `mesh` may be null: such an animation holds frames only for files of no bones.
    CSkinnedMeshAnimation(const std::string& name, const SharedPtr<SkinnedMesh>& mesh);
    ~CSkinnedMeshAnimation() override;

    // Reads the animation file of the resource's name; the arguments are ignored.
    void load(const void* data, uint32_t size) override;
    void unload() override;

    // The frames of the file's bytes in place of the held ones; false
    // (logged, no frames left) for bytes to refuse.
    bool parse(TextTokenizer& stream);

    int32_t getFrameCount() const { return static_cast<int32_t>(m_frameFlags.size()); }
    int32_t getBoneCount() const { return m_boneCount; }
    // The bone count's matrices of the frame, bone by bone; null for a frame
    // the animation does not have or a mesh without bones.
    const Matrix4* getFrameMatrices(int32_t frame) const;
    // False for a frame the animation does not have.
    bool getFrameFlag(int32_t frame) const;
    // The bone's pose in the frame in the form of a curve key (rotation with
    // the third row and column mirrored, the scaled position with z negated
    // in the last column); the identity without a mesh, or for a bone or
    // frame the animation does not have.
    Matrix4 getBoneTransform(int32_t bone, int32_t frame) const;

    const SharedPtr<SkinnedMesh>& getMesh() const { return m_mesh; }

private:
    bool parseFrames(TextTokenizer& stream, int32_t frameCount);

    std::vector<bool> m_frameFlags;
    std::vector<Matrix4> m_frameMatrices; // frame-major: frame * bones + bone
    SharedPtr<SkinnedMesh> m_mesh;
    int32_t m_boneCount = 0;
};
