/*
 * Loads a binary mesh resource from the virtual file system. The file's bytes are taken out,
 * inflated first when they look compressed, and the file is released. The parser then reads a
 * material count byte, the materials, the vertices, the indices, the face attributes and an
 * optional box, all little-endian. After checking the counts, it scales the positions, mirrors z,
 * builds an optimised managed D3DX mesh, and derives a bounding sphere and one box per attribute
 * range. Vertex, index and attribute arrays are process-wide scratch reused by every load, so
 * loads must not overlap.
 */
#include "render/mesh/Mesh.h"

#include "foundation/files/CompressedFile.h"
#include "foundation/log/Log.h"
#include "foundation/memory/Memory.h"
#include "foundation/text/TextTokenizer.h"
#include "foundation/vfs/VFSManager.h"
#include "render/camera/CBoundingSphere.h"

#include <algorithm>
#include <cstring>

namespace {

// The scratch arrays of every load, kept for the process (main thread only).
struct Scratch {
    // Room for 100 entries each, so small meshes do not reallocate on their first load.
    Scratch()
    {
        vertices.reserve(100);
        indices.reserve(100);
        attributes.reserve(100);
    }
    std::vector<MeshVertex> vertices;
    std::vector<uint16_t> indices;
    std::vector<uint32_t> attributes;
};

Scratch& scratch()
{
    // Created on first use; its capacity is kept between loads, and each load clears it first.
    static Scratch arrays;
    return arrays;
}

// A compressed block starts with two sizes that fit the data and a zlib header.
bool looksCompressed(const uint8_t* data, uint32_t size)
{
    if (data == nullptr || size < compressedBlobHeaderSize + 2) {
        return false;
    }
    uint32_t compressed = 0;
    std::memcpy(&compressed, data, 4);
    const uint8_t cmf = data[8];
    const uint8_t flg = data[9];
    // The stored compressed size must fit after the header, and bytes 8 and 9 must pass the zlib
    // header test: method 8 (deflate), and CMF*256+FLG divisible by 31. Example: 0x78 0x9C gives
    // 30876 = 31 * 996.
    return compressed <= size - compressedBlobHeaderSize && (cmf & 0x0F) == 8 && ((cmf << 8) | flg) % 31 == 0;
}

} // namespace

bool readMeshU8(TextTokenizer& stream, uint8_t& value)
{
    // False at the end of the stream, with value untouched.
    return stream.read(&value, 1) == 1;
}

bool readMeshU32(TextTokenizer& stream, uint32_t& value)
{
    uint8_t bytes[4];
    if (stream.read(bytes, 4) != 4) {
        return false;
    }
    // Little-endian whatever the host: bytes 01 02 00 00 give 513.
    value = static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8)
        | (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
    return true;
}

bool readMeshFloats(TextTokenizer& stream, float* values, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t bits = 0;
        if (!readMeshU32(stream, bits)) {
            return false;
        }
        // Each float is stored as its 32-bit pattern; on a short read, the values already read
        // stay written.
        std::memcpy(&values[i], &bits, 4);
    }
    return true;
}

bool readMeshLine(TextTokenizer& stream, std::string& line)
{
    line.clear();
    if (stream.remaining() == 0) {
        return false;
    }
    const uint8_t* start = stream.data + stream.position;
    // A final line without a line feed counts as missing, so each material line must end with one.
    const void* lineFeed = std::memchr(start, '\n', stream.remaining());
    if (lineFeed == nullptr) {
        return false;
    }
    stream.readLine(line);
    return true;
}

bool checkMeshCounts(const std::string& file, uint32_t vertexCount, const std::vector<uint16_t>& indices,
    const std::vector<uint32_t>& attributes, uint32_t materialCount)
{
    // Triangle lists need a non-zero multiple of three indices, and each face needs exactly one
    // attribute.
    if (vertexCount == 0 || indices.empty() || indices.size() % 3 != 0) {
        logWarning("Mesh '%s': %u vertices and %zu indices make no triangles", file.c_str(), vertexCount,
            indices.size());
        return false;
    }
    if (attributes.size() != indices.size() / 3) {
        logWarning("Mesh '%s': %zu face attributes for %zu faces", file.c_str(), attributes.size(),
            indices.size() / 3);
        return false;
    }
    for (size_t i = 0; i < indices.size(); ++i) {
        // Every index must name an existing vertex, and every face's attribute a material that was
        // read, so subsets and draws stay inside the arrays.
        if (indices[i] >= vertexCount) {
            logWarning(
                "Mesh '%s': index %zu names vertex %u of %u", file.c_str(), i, indices[i], vertexCount);
            return false;
        }
    }
    for (size_t f = 0; f < attributes.size(); ++f) {
        if (attributes[f] >= materialCount) {
            logWarning(
                "Mesh '%s': face %zu uses material %u of %u", file.c_str(), f, attributes[f], materialCount);
            return false;
        }
    }
    return true;
}

bool readMeshTriangles(TextTokenizer& stream, const std::string& file, std::vector<uint16_t>& indices,
    std::vector<uint32_t>& attributes)
{
    uint32_t count = 0;
    // Bounding the count by the remaining bytes before resizing keeps a damaged count from
    // allocating beyond the file: 600 bytes left allow at most 300 indices. The check also
    // guarantees that the unchecked two-byte reads below all succeed.
    if (!readMeshU32(stream, count) || count > stream.remaining() / 2) {
        logWarning("Mesh '%s': %u indices do not fit the file", file.c_str(), count);
        return false;
    }
    indices.resize(count);
    for (uint16_t& index : indices) {
        uint8_t bytes[2];
        stream.read(bytes, 2);
        index = static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
    }
    // With the same bound, four bytes per attribute are present, so the unchecked reads below
    // cannot fall short.
    if (!readMeshU32(stream, count) || count > stream.remaining() / 4) {
        logWarning("Mesh '%s': %u face attributes do not fit the file", file.c_str(), count);
        return false;
    }
    attributes.resize(count);
    for (uint32_t& attribute : attributes) {
        readMeshU32(stream, attribute);
    }
    return true;
}

bool parseResourceFile(const std::string& name, const std::function<bool(TextTokenizer&)>& parse)
{
    VFS::VFSManager* vfs = VFS::VFSManager::getInstance();
    SharedPtr<VFS::File> file = vfs != nullptr ? vfs->getFile(name) : SharedPtr<VFS::File>();
    if (!file) {
        return false;
    }
    // An empty file is not an error: it is parsed as a zero-byte stream, and the parser then
    // reports it as empty.
    const uint32_t size = file->getSize();
    const uint8_t* data = file->getData(0, 0);
    if (data == nullptr && size > 0) {
        logWarning("'%s': the file cannot be read", name.c_str());
        return false;
    }
    // The bytes are taken and the file let go before parsing: building a
    // mesh takes long, and no other reader can open a file while it is held.
    uint8_t* bytes = nullptr;
    uint32_t byteCount = 0;
    if (looksCompressed(data, size)) {
        // When inflating yields nothing, the bytes are copied as they are, so a block that merely
        // looks compressed is still parsed raw.
        bytes = decompressBlob(byteCount, data, size);
    }
    if (bytes == nullptr && size > 0) {
        bytes = static_cast<uint8_t*>(Mem_Alloc(static_cast<int32_t>(size)));
        if (bytes != nullptr) {
            std::memcpy(bytes, data, size);
            byteCount = size;
        }
    }
    file->releaseData();
    if (bytes == nullptr && size > 0) {
        logWarning("'%s': out of memory while reading it", name.c_str());
        return false;
    }
    TextTokenizer stream(bytes, static_cast<int32_t>(byteCount));
    bool parsed = false;
    // Running out of memory while parsing is logged and reported as a failed parse instead of
    // escaping, and the bytes are freed either way.
    try {
        parsed = parse(stream);
    } catch (const std::bad_alloc&) {
        logWarning("'%s': out of memory while reading it", name.c_str());
    }
    Mem_Free(bytes);
    return parsed;
}

ID3DXMesh* buildOptimisedMesh(IDirect3DDevice9* device, const std::string& file, DWORD fvf,
    const D3DVERTEXELEMENT9* declaration, const void* vertices, size_t vertexCount, size_t vertexSize,
    const std::vector<uint16_t>& indices, const std::vector<uint32_t>& attributes)
{
    ID3DXMesh* mesh = nullptr;
    const auto faces = static_cast<DWORD>(indices.size() / 3);
    const auto count = static_cast<DWORD>(vertexCount);
    // A non-zero FVF selects the FVF form; otherwise the declaration describes the vertices.
    // Managed meshes survive device resets. The indices are 16-bit, matching the arrays given.
    const HRESULT created = fvf != 0
        ? D3DXCreateMeshFVF(faces, count, D3DXMESH_MANAGED, fvf, device, &mesh)
        : D3DXCreateMesh(faces, count, D3DXMESH_MANAGED, declaration, device, &mesh);
    if (FAILED(created)) {
        logWarning("Mesh '%s': no mesh of %u faces and %u vertices can be made", file.c_str(), faces, count);
        return nullptr;
    }
    void* vertexData = nullptr;
    void* indexData = nullptr;
    DWORD* attributeData = nullptr;
    if (FAILED(mesh->LockVertexBuffer(0, &vertexData)) || FAILED(mesh->LockIndexBuffer(0, &indexData))
        || FAILED(mesh->LockAttributeBuffer(0, &attributeData))) {
        logWarning("Mesh '%s': the mesh's buffers cannot be filled", file.c_str());
        mesh->Release();
        return nullptr;
    }
    // Vertices and indices are copied byte for byte in file order; the attribute table is built
    // later by the optimisation.
    std::memcpy(vertexData, vertices, vertexCount * vertexSize);
    std::memcpy(indexData, indices.data(), indices.size() * sizeof(uint16_t));
    std::copy(attributes.begin(), attributes.end(), attributeData);
    mesh->UnlockAttributeBuffer();
    mesh->UnlockIndexBuffer();
    mesh->UnlockVertexBuffer();
    // Three neighbour entries per face, as GenerateAdjacency fills them.
    std::vector<DWORD> adjacency(static_cast<size_t>(faces) * 3);
    if (FAILED(mesh->GenerateAdjacency(1e-6f, adjacency.data()))
        || FAILED(mesh->ConvertPointRepsToAdjacency(nullptr, adjacency.data()))
        || FAILED(mesh->OptimizeInplace(D3DXMESHOPT_COMPACT | D3DXMESHOPT_ATTRSORT | D3DXMESHOPT_VERTEXCACHE,
            adjacency.data(), nullptr, nullptr, nullptr))) {
        logWarning("Mesh '%s': the mesh cannot be optimised", file.c_str());
        mesh->Release();
        return nullptr;
    }
    return mesh;
}

// ---------------------------------------------------------------------------
// Materials

bool MeshMaterial::read(TextTokenizer& stream)
{
    std::string textureName;
    std::string secondName;
    // A material is three text lines (its name, texture and second texture), then two flag bytes,
    // two float triples, a flag byte and a 32-bit number.
    if (!readMeshLine(stream, name) || !readMeshLine(stream, textureName)
        || !readMeshLine(stream, secondName)) {
        return false;
    }
    // The textures are set first; the flags read below then overwrite hasSecondTexture, so the
    // file's flag decides it.
    setTexture(textureName);
    setSecondTexture(secondName);
    uint8_t twoSidedChar = 0;
    uint8_t secondChar = 0;
    uint8_t thirdChar = 0;
    float first[3];
    float second[3];
    uint32_t number = 0;
    if (!readMeshU8(stream, twoSidedChar) || !readMeshU8(stream, secondChar)
        || !readMeshFloats(stream, first, 3) || !readMeshFloats(stream, second, 3)
        || !readMeshU8(stream, thirdChar) || !readMeshU32(stream, number)) {
        return false;
    }
    // Flags are the ASCII character '1'; any other byte reads as 0.
    twoSided = twoSidedChar == '1' ? 1 : 0;
    hasSecondTexture = secondChar == '1' ? 1 : 0;
    firstVector = Vector3(first[0], first[1], first[2]);
    secondVector = Vector3(second[0], second[1], second[2]);
    thirdFlag = thirdChar == '1' ? 1 : 0;
    integer = static_cast<int32_t>(number);
    return true;
}

// Loading the same name again is skipped. When the texture loads, an optional second texture named
// "_" plus its name is tried: "rock.dds" tries "_rock.dds". When it does not load, the
// second-texture flag is cleared.
void MeshMaterial::setTexture(const std::string& textureName)
{
    if (texture.isSet() && texture.getName() == textureName) {
        return;
    }
    texture.set(textureName);
    if (texture.isSet()) {
        secondTexture.setOptional("_" + textureName);
    } else {
        hasSecondTexture = 0;
    }
}

// If the named second texture does not load, it falls back to "_" plus the first texture's name.
// The flag is set whenever some second texture ends up set, and never cleared here.
void MeshMaterial::setSecondTexture(const std::string& textureName)
{
    if (secondTexture.isSet() && secondTexture.getName() == textureName) {
        return;
    }
    secondTexture.set(textureName);
    if (!secondTexture.isSet() && texture.isSet()) {
        secondTexture.setOptional("_" + texture.getName());
    }
    if (secondTexture.isSet()) {
        hasSecondTexture = 1;
    }
}

// ---------------------------------------------------------------------------
// The mesh

Mesh::Mesh(IDirect3DDevice9* device, const std::string& name, float scale)
    : Resource(name)
    , m_scale(scale > 0.0f ? scale : 0.125f)
    , m_device(device)
    , m_sphere(std::make_unique<CBoundingSphere>())
{
}

Mesh::~Mesh()
{
    // Releases the D3DX mesh; the bounding sphere goes with the unique pointer.
    takeMesh(nullptr);
}

// Takes over the caller's reference without adding one, and releases any mesh held before.
void Mesh::takeMesh(ID3DXMesh* mesh)
{
    if (m_mesh != nullptr) {
        m_mesh->Release();
    }
    m_mesh = mesh;
}

// Both arguments are ignored: the bytes always come from the VFS under the resource's name. A
// loaded mesh is not read again.
void Mesh::load(const void*, uint32_t)
{
    if (isLoaded()) {
        return;
    }
    setLoaded(parseResourceFile(getName(), [this](TextTokenizer& stream) { return parse(stream); }));
}

// Only the D3DX mesh goes; materials, boxes and the sphere stay until the next parse replaces
// them.
void Mesh::unload()
{
    takeMesh(nullptr);
    setLoaded(false);
}

bool Mesh::readMaterials(TextTokenizer& stream, uint32_t count)
{
    // Resets every material to default; after a failure, the ones before the failing material stay
    // read.
    m_materials.assign(count, MeshMaterial());
    for (uint32_t i = 0; i < count; ++i) {
        if (!m_materials[i].read(stream)) {
            logWarning("Mesh '%s': material %u of %u is cut short", fileName().c_str(), i, count);
            return false;
        }
    }
    return true;
}

bool Mesh::parse(TextTokenizer& stream)
{
    uint8_t materialCount = 0;
    if (!readMeshU8(stream, materialCount)) {
        logWarning("Mesh '%s': the file is empty", fileName().c_str());
        return false;
    }
    // One byte gives at most 255 materials. With none, the load counts as successful but no mesh
    // is built, so drawPart returns E_FAIL.
    if (materialCount == 0) {
        return true;
    }
    if (!readMaterials(stream, materialCount)) {
        return false;
    }
    Scratch& s = scratch();
    s.vertices.clear();
    s.indices.clear();
    s.attributes.clear();
    uint32_t count = 0;
    // The count is checked against the remaining bytes before resizing, as for indices.
    if (!readMeshU32(stream, count) || count > stream.remaining() / sizeof(MeshVertex)) {
        logWarning("Mesh '%s': %u vertices do not fit the file", fileName().c_str(), count);
        return false;
    }
    s.vertices.resize(count);
    for (MeshVertex& vertex : s.vertices) {
        uint32_t colour = 0;
        if (!readMeshFloats(stream, vertex.position, 3) || !readMeshFloats(stream, vertex.normal, 3)
            || !readMeshU32(stream, colour) || !readMeshFloats(stream, &vertex.u, 1)
            || !readMeshFloats(stream, &vertex.v, 1)) {
            return false;
        }
        vertex.colour = colour;
    }
    if (!readMeshTriangles(stream, fileName(), s.indices, s.attributes)) {
        return false;
    }
    if (!checkMeshCounts(
            fileName(), static_cast<uint32_t>(s.vertices.size()), s.indices, s.attributes, materialCount)) {
        return false;
    }
    // More than one byte left means a six-float box follows, minimum first and then maximum. Its
    // reads are unchecked, so a short tail leaves zeros in the missing values.
    if (stream.remaining() > 1) {
        float box[6] = {};
        for (float& value : box) {
            readMeshFloats(stream, &value, 1);
        }
        m_boxMinimum = Vector3(box[0], box[1], box[2]) * m_scale;
        m_boxMaximum = Vector3(box[3], box[4], box[5]) * m_scale;
    }
    // Positions are scaled and z is negated on positions and normals. With the default scale
    // 0.125, (8, 0, 16) becomes (1, 0, -2).
    for (MeshVertex& vertex : s.vertices) {
        for (float& p : vertex.position) {
            p *= m_scale;
        }
        vertex.position[2] = -vertex.position[2];
        vertex.normal[2] = -vertex.normal[2];
    }

    ID3DXMesh* mesh = buildOptimisedMesh(m_device, fileName(), kMeshVertexFVF, nullptr, s.vertices.data(),
        s.vertices.size(), sizeof(MeshVertex), s.indices, s.attributes);
    if (mesh == nullptr) {
        return false;
    }
    takeMesh(mesh);

    // The sphere comes from the scratch vertices, which are already scaled and mirrored, not from
    // the optimised buffer.
    D3DXVECTOR3 centre {};
    float radius = 0.0f;
    D3DXComputeBoundingSphere(reinterpret_cast<const D3DXVECTOR3*>(s.vertices.data()),
        static_cast<DWORD>(s.vertices.size()), sizeof(MeshVertex), &centre, &radius);
    m_sphere->centre = Vector3(centre.x, centre.y, centre.z);
    m_sphere->radius = radius;

    // One box per attribute range, in table order. Each box is read from the optimised buffer,
    // because VertexStart counts in its order. If the lock fails, there are no boxes.
    m_subsetBoxes.clear();
    DWORD ranges = 0;
    // The first call only asks for the number of ranges, so the table can be sized.
    m_mesh->GetAttributeTable(nullptr, &ranges);
    std::vector<D3DXATTRIBUTERANGE> table(ranges);
    m_mesh->GetAttributeTable(table.data(), &ranges);
    void* optimised = nullptr;
    if (SUCCEEDED(m_mesh->LockVertexBuffer(D3DLOCK_READONLY, &optimised))) {
        const auto* first = static_cast<const MeshVertex*>(optimised);
        for (const D3DXATTRIBUTERANGE& range : table) {
            D3DXVECTOR3 low {};
            D3DXVECTOR3 high {};
            D3DXComputeBoundingBox(reinterpret_cast<const D3DXVECTOR3*>(first + range.VertexStart),
                range.VertexCount, sizeof(MeshVertex), &low, &high);
            m_subsetBoxes.push_back(
                MeshBox { Vector3(low.x, low.y, low.z), Vector3(high.x, high.y, high.z) });
        }
        m_mesh->UnlockVertexBuffer();
    }
    return true;
}

HRESULT Mesh::drawPart(DWORD index)
{
    // The index is the attribute id, that is, the material number of the faces to draw.
    return m_mesh != nullptr ? m_mesh->DrawSubset(index) : E_FAIL;
}

bool Mesh::getSubsetBounds(size_t index, Vector3& minimum, Vector3& maximum) const
{
    // The index is a position in the attribute table, which is not necessarily the material number
    // passed to drawPart. An index beyond the table leaves both outputs untouched.
    if (index >= m_subsetBoxes.size()) {
        return false;
    }
    minimum = m_subsetBoxes[index].minimum;
    maximum = m_subsetBoxes[index].maximum;
    return true;
}
