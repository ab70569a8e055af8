/*
 * Reads the skinned mesh file into bones, a map from bone name to index, and a D3DX mesh whose
 * vertices carry a position, a normal, one texture coordinate pair, four blend weights and four
 * byte blend indices. `parse` runs the shared material reader, then `readBones`, the vertices, the
 * triangles and the count checks, and finally `buildMesh`. The list of named bones is filled last
 * from the name map, so it stays empty when no bones were read.
 */
#include "render/mesh/SkinnedMesh.h"

#include "foundation/log/Log.h"
#include "foundation/text/TextTokenizer.h"
#include "render/RenderMath.h"
#include "render/device/CD3DDevice.h"

#include <cmath>
#include <cstring>

namespace {

constexpr const char* kNamedBones[] = { "Geom_Head", "Geom_Root", "Geom_LeftShoulder", "Geom_RightShoulder",
    "Geom_LeftHip", "Geom_RightHip" };

// The smallest bone entry: an empty name line, the integer and the matrix.
constexpr uint32_t kMinBoneBytes = 1 + 4 + 64;
constexpr uint32_t kFileVertexBytes = 64;

const D3DVERTEXELEMENT9 kDeclaration[] = {
    { 0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0 },
    { 0, 12, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_NORMAL, 0 },
    { 0, 24, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0 },
    { 0, 32, D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_BLENDWEIGHT, 0 },
    { 0, 48, D3DDECLTYPE_UBYTE4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_BLENDINDICES, 0 },
    D3DDECL_END,
};

} // namespace

SkinnedMesh::SkinnedMesh(const std::string& name, float scale)
    : Mesh(renderDevice, name, scale)
{
    m_namedBones.reserve(6);
}

SkinnedMesh::~SkinnedMesh() = default;

const D3DVERTEXELEMENT9* SkinnedMesh::vertexDeclaration()
{
    return kDeclaration;
}

int32_t SkinnedMesh::getBoneIndex(const std::string& name) const
{
    auto found = m_boneIndices.find(name);
    return found != m_boneIndices.end() ? found->second : -1;
}

bool SkinnedMesh::readBones(TextTokenizer& stream)
{
    uint32_t count = 0;
    // The count is checked against the bytes left before anything is allocated. Dividing the
    // remaining bytes by the smallest bone entry avoids overflowing a product: with 690 bytes
    // left, at most 10 bones pass.
    if (!readMeshU32(stream, count) || count > stream.remaining() / kMinBoneBytes) {
        logWarning("Skinned mesh '%s': %u bones do not fit the file", fileName().c_str(), count);
        return false;
    }
    m_bones.assign(count, SkinnedBone());
    for (uint32_t i = 0; i < count; ++i) {
        SkinnedBone& bone = m_bones[i];
        uint32_t integer = 0;
        D3DXMATRIX bind;
        if (!readMeshLine(stream, bone.name) || !readMeshU32(stream, integer)
            || !readMeshFloats(stream, &bind.m[0][0], 16)) {
            logWarning("Skinned mesh '%s': bone %u of %u is cut short", fileName().c_str(), i, count);
            return false;
        }
        // The name is cut only after the whole line has been read, so the stream stays in step,
        // and the map below uses the cut name.
        if (bone.name.size() > 255) {
            bone.name.resize(255);
        }
        bone.integer = static_cast<int32_t>(integer);
        D3DXMATRIX inverse;
        // A singular bind matrix refuses the whole file, so no bone is ever left without an
        // inverse.
        if (D3DXMatrixInverse(&inverse, nullptr, &bind) == nullptr) {
            logWarning("Skinned mesh '%s': the bind matrix of bone \"%s\" cannot be inverted",
                fileName().c_str(), bone.name.c_str());
            return false;
        }
        bone.inverseBind = fromD3DMatrix(inverse);
    }
    // The map is filled after all bones are read and in their order, so of two bones with the same
    // name the later index wins.
    for (uint32_t i = 0; i < count; ++i) {
        m_boneIndices[m_bones[i].name] = static_cast<int32_t>(i);
    }
    return true;
}

bool SkinnedMesh::parse(TextTokenizer& stream)
{
    uint8_t version = 0;
    if (!readMeshU8(stream, version)) {
        logWarning("Skinned mesh '%s': the file is empty", fileName().c_str());
        return false;
    }
    // A file of another version is not read further but still counts as parsed, which leaves an
    // empty mesh with no bones and no named bones.
    if (version != kFileVersion) {
        return true;
    }
    uint8_t materialCount = 0;
    if (!readMeshU8(stream, materialCount)) {
        logWarning("Skinned mesh '%s': the file ends after its version", fileName().c_str());
        return false;
    }
    if (materialCount > 0) {
        if (!readMaterials(stream, materialCount) || !readBones(stream)) {
            return false;
        }
        uint32_t count = 0;
        // This is the same overflow-free fit test as for the bones, using the 64 bytes each file
        // vertex takes: 640 bytes left allow 10 vertices. Because the whole vertex block is known
        // to fit, the reads below need no checks of their own.
        if (!readMeshU32(stream, count) || count > stream.remaining() / kFileVertexBytes) {
            logWarning("Skinned mesh '%s': %u vertices do not fit the file", fileName().c_str(), count);
            return false;
        }
        std::vector<SkinnedVertex> vertices(count);
        for (SkinnedVertex& vertex : vertices) {
            float indices[4];
            readMeshFloats(stream, vertex.position, 3);
            readMeshFloats(stream, vertex.normal, 3);
            readMeshFloats(stream, &vertex.u, 1);
            readMeshFloats(stream, &vertex.v, 1);
            readMeshFloats(stream, vertex.weights, 4);
            readMeshFloats(stream, indices, 4);
            for (int k = 0; k < 4; ++k) {
                // Bone indices are stored as floats. Any value strictly between -1 and 256 is
                // truncated toward zero, so 3.7 becomes 3 and -0.5 becomes 0, while NaN fails the
                // comparison and refuses the file.
                if (!(indices[k] > -1.0f && indices[k] < 256.0f)) {
                    logWarning("Skinned mesh '%s': bone index %g is no index of 0 to 255", fileName().c_str(),
                        indices[k]);
                    return false;
                }
                vertex.indices[k] = static_cast<uint8_t>(static_cast<int32_t>(indices[k]));
            }
            // Normals are normalised at load, while positions are neither scaled nor mirrored.
            Vector3 normal(vertex.normal[0], vertex.normal[1], vertex.normal[2]);
            normal.normalize();
            vertex.normal[0] = normal.x;
            vertex.normal[1] = normal.y;
            vertex.normal[2] = normal.z;
        }
        std::vector<uint16_t> indices;
        std::vector<uint32_t> attributes;
        if (!readMeshTriangles(stream, fileName(), indices, attributes)) {
            return false;
        }
        // The counts are checked before building, so the D3DX mesh never sees an index past the
        // vertices or an attribute past the materials.
        if (!checkMeshCounts(
                fileName(), static_cast<uint32_t>(vertices.size()), indices, attributes, materialCount)
            || !buildMesh(vertices, indices, attributes)) {
            return false;
        }
    }
    m_namedBones.clear();
    for (const char* name : kNamedBones) {
        auto found = m_boneIndices.find(name);
        if (found != m_boneIndices.end()) {
            m_namedBones.push_back(found->second);
        }
    }
    return true;
}

bool SkinnedMesh::buildMesh(const std::vector<SkinnedVertex>& vertices, const std::vector<uint16_t>& indices,
    const std::vector<uint32_t>& attributes)
{
    // An FVF code of 0 makes the shared builder lay out the vertices by the declaration, whose
    // offsets match SkinnedVertex.
    ID3DXMesh* mesh = buildOptimisedMesh(m_device, fileName(), 0, kDeclaration, vertices.data(),
        vertices.size(), sizeof(SkinnedVertex), indices, attributes);
    if (mesh == nullptr) {
        return false;
    }
    takeMesh(mesh);
    return true;
}
