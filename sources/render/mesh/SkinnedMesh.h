// Skinned meshes: a mesh whose vertices carry four bone weights and four
// bone indices, with the skeleton as named bones and their inverse bind
// matrices. Loaded like a static mesh from a file of its own:
//
// u8 version (10), u8 material count M, M material records; when M > 0:
// u32 bone count B, B bones (name line, i32, bind matrix of 16 floats row
// by row), u32 vertex count V, V vertices of 64 bytes (position, normal,
// u, v, four weights, four bone indices as floats), u32 index count, u16
// indices, u32 face attribute count, u32 material indices.
//
// No scale, no mirroring, no bounding volumes. Besides the static mesh's
// count checks, a bind matrix that cannot be inverted and a bone index that
// is no whole number of 0..255 refuse the file with a log line. A file of
// another version loads as an empty mesh.
#pragma once

#include "foundation/math/Matrix4.h"
#include "render/mesh/Mesh.h"

#include <map>

struct SkinnedBone {
    std::string name; // at most 255 characters kept
    Matrix4 inverseBind; // Direct3D layout
    int32_t integer = 0;
};

// The vertex as drawn (52 bytes).
struct SkinnedVertex {
    float position[3];
    float normal[3];
    float u;
    float v;
    float weights[4];
    uint8_t indices[4];
};
static_assert(sizeof(SkinnedVertex) == 52);

class SkinnedMesh : public Mesh {
public:
    static constexpr uint8_t kFileVersion = 10;

    SkinnedMesh(const std::string& name, float scale);
    ~SkinnedMesh() override;

    bool parse(TextTokenizer& stream) override;
    // The index of the bone of that name (the later one of two), -1 when none.
    int32_t getBoneIndex(const std::string& name) const;

    const std::vector<SkinnedBone>& getBones() const { return m_bones; }
    size_t getBoneCount() const { return m_bones.size(); }
    // Of "Geom_Head", "Geom_Root", "Geom_LeftShoulder", "Geom_RightShoulder",
    // "Geom_LeftHip", "Geom_RightHip", the indices of those that exist, in that order.
    const std::vector<int32_t>& getNamedBones() const { return m_namedBones; }

    // The vertex declaration of the drawn vertices.
    static const D3DVERTEXELEMENT9* vertexDeclaration();

private:
    bool readBones(TextTokenizer& stream);
    bool buildMesh(const std::vector<SkinnedVertex>& vertices, const std::vector<uint16_t>& indices,
        const std::vector<uint32_t>& attributes);

    std::vector<SkinnedBone> m_bones;
    std::map<std::string, int32_t> m_boneIndices;
    std::vector<int32_t> m_namedBones;
};
