// Static meshes: a D3DX mesh with a material per subset, loaded from the
// binary mesh file (extension "bin", optionally stored as one compressed
// block), with the bounding sphere of all vertices and a box per subset.
//
// File (little-endian): u8 material count M, M material records, u32 vertex
// count V, V vertices of 36 bytes (position, normal, colour, u, v), u32 index
// count I, I u16 indices, u32 face attribute count A, A u32 material
// indices, then optionally the stored box (six floats). A material record is
// the name, texture and second texture file names as lines, the two-sided
// and has-second-texture characters ("1" is true), two vectors of three
// floats, the third flag character and an i32. Positions and normals are
// turned left-handed at load by negating z, positions and the stored box
// scaled. The whole file may be one compressed block (u32 compressed
// length, u32 length, zlib stream).
//
// Bad files (truncated records, counts past the data, indices past the
// vertices, attribute ids past the materials, attribute counts that are not
// one per face) are refused with a log line naming the file: the mesh does
// not load and its container drops it. A file with no materials loads as an
// empty mesh. Main thread only.
#pragma once

#include "foundation/math/Vector3.h"
#include "foundation/resources/Resource.h"
#include "platform/d3d9/D3DXMesh.h"
#include "render/texture/TextureRef.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CBoundingSphere;
class TextTokenizer;

// One material of a mesh file.
class MeshMaterial {
public:
    // Reads one record; false (logged by the caller) when the data ends inside it.
    bool read(TextTokenizer& stream);
    // Points the texture at `name` (nothing when it already is); with a
    // texture the second texture becomes "_" + name, without one the
    // material has no second texture.
    void setTexture(const std::string& name);
    // Points the second texture at `name`, else at "_" + the texture's name.
    void setSecondTexture(const std::string& name);

    uint8_t flag = 0;
    Vector3 firstVector;
    Vector3 vector;
    uint8_t secondFlag = 0;
    std::string name;
    TextureRef texture;
    TextureRef secondTexture;
    Vector3 secondVector;
    uint8_t hasSecondTexture = 1;
    uint8_t twoSided = 0;
    float value = 0.0f;
    uint32_t words[9] = {};
    uint8_t thirdFlag = 0;
    int32_t integer = -1;
};

struct MeshBox {
    Vector3 minimum;
    Vector3 maximum;
};

// The static mesh vertex of the file and of the D3DX mesh.
struct MeshVertex {
    float position[3];
    float normal[3];
    uint32_t colour;
    float u;
    float v;
};
static_assert(sizeof(MeshVertex) == 36);
constexpr DWORD kMeshVertexFVF = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1;

class Mesh : public Resource {
public:
    // A requested scale of 0 or below becomes 0.125.
    Mesh(IDirect3DDevice9* device, const std::string& name, float scale);
    ~Mesh() override;

    // Reads and parses the file of the resource's name once; the arguments
    // are ignored.
    void load(const void* data, uint32_t size) override;
    // Releases the D3DX mesh; materials, sphere and boxes stay.
    void unload() override;
    int32_t getInfo() override { return 0; }
    // Reads the file's contents; false (logged) for a file to refuse.
    virtual bool parse(TextTokenizer& stream);

    // Draws one subset with the mesh's buffers; nothing without a D3DX mesh.
    HRESULT drawPart(DWORD index);
    // False for an index past the subset boxes.
    bool getSubsetBounds(size_t index, Vector3& minimum, Vector3& maximum) const;

    ID3DXMesh* getD3DMesh() const { return m_mesh; }
    float getScale() const { return m_scale; }
    const std::vector<MeshMaterial>& getMaterials() const { return m_materials; }
    std::vector<MeshMaterial>& getMaterials() { return m_materials; }
    const CBoundingSphere& getBoundingSphere() const { return *m_sphere; }
    const Vector3& getBoxMinimum() const { return m_boxMinimum; }
    const Vector3& getBoxMaximum() const { return m_boxMaximum; }
    const std::vector<MeshBox>& getSubsetBoxes() const { return m_subsetBoxes; }
    DWORD getFaceCount() const { return m_mesh != nullptr ? m_mesh->GetNumFaces() : 0; }

protected:
    // Reads M material records into the materials; false when one is cut short.
    bool readMaterials(TextTokenizer& stream, uint32_t count);
    // Keeps a newly built mesh in place of the held one.
    void takeMesh(ID3DXMesh* mesh);
    // The file, for the log.
    const std::string& fileName() const { return getName(); }

    ID3DXMesh* m_mesh = nullptr;
    float m_scale;
    std::vector<MeshMaterial> m_materials;
    IDirect3DDevice9* m_device;
    std::unique_ptr<CBoundingSphere> m_sphere;
    Vector3 m_boxMinimum;
    Vector3 m_boxMaximum;
    std::vector<MeshBox> m_subsetBoxes;
};

// Reading the files' fields; each false when the data ends first.
bool readMeshU8(TextTokenizer& stream, uint8_t& value);
bool readMeshU32(TextTokenizer& stream, uint32_t& value);
bool readMeshFloats(TextTokenizer& stream, float* values, uint32_t count);
bool readMeshLine(TextTokenizer& stream, std::string& line);
// Checks of the counted parts: the counts fit the data, one attribute per
// face, indices within the vertices, attribute ids within the materials.
// False with a log line naming the file and what is wrong.
bool checkMeshCounts(const std::string& file, uint32_t vertexCount, const std::vector<uint16_t>& indices,
    const std::vector<uint32_t>& attributes, uint32_t materialCount);
// Reads the index count, the indices, the attribute count and the
// attributes; false (logged) when a count does not fit the data.
bool readMeshTriangles(TextTokenizer& stream, const std::string& file, std::vector<uint16_t>& indices,
    std::vector<uint32_t>& attributes);
// Reads the file of the virtual file system (archives first) and hands its
// bytes to `parse`, inflated first when the whole file is one compressed
// block. False when the file is missing (quietly), cannot be read or does
// not parse (logged by the parser).
bool parseResourceFile(const std::string& name, const std::function<bool(TextTokenizer&)>& parse);
// A managed D3DX mesh of the vertices (laid out by the FVF code, or the
// declaration when the code is 0), indices and attributes, its adjacency
// generated and the mesh optimised in place (compaction, attribute sort,
// vertex-cache order). Null (logged) on failure.
ID3DXMesh* buildOptimisedMesh(IDirect3DDevice9* device, const std::string& file, DWORD fvf,
    const D3DVERTEXELEMENT9* declaration, const void* vertices, size_t vertexCount, size_t vertexSize,
    const std::vector<uint16_t>& indices, const std::vector<uint32_t>& attributes);
