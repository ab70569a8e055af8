/*
 * Loads a Scene::Model, a resource of materials, drawable subsets, bones and a bounding box, from
 * one of two sources: the binary static mesh file, or a tagged "LM" container whose header,
 * geometry and material tags are read through a bounded cursor. `load` picks the reader by name.
 * Any refusal logs the reason and calls `unload`, which resets every subset, material, bone and
 * the box, so a model is either fully built or empty. Subsets and materials live in fixed arrays,
 * and `subsetCount` and `materialCount` count the filled entries. Vertex blocks are released right
 * after binding, because each subset's geometry keeps its own reference.
 */
#include "render/model/Model.h"

#include "foundation/files/ByteOrder.h"
#include "foundation/log/Log.h"
#include "foundation/math/Quaternion.h"
#include "foundation/text/StringUtils.h"
#include "foundation/text/TextTokenizer.h"
#include "render/effects/EffectCollection.h"
#include "render/mesh/Mesh.h"
#include "render/mesh/MeshContainer.h"
#include "render/model/TaggedContainer.h"
#include "render/texture/CTexture.h"
#include "render/texture/TextureRef.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

using Layout = Scene::ModelContainerLayout;
// The bytes of a mesh-file material record after its three name lines.
constexpr uint32_t kMaterialRecordTail = 31;
// A vertex format with any element of this usage counts as skinned.
constexpr int32_t kSkinnedUsage = VertexUsageBlendWeight;
constexpr int32_t kFourFloats = D3DDECLTYPE_FLOAT4;

// Names are compared as the file system does, without case.
bool isContainerName(const std::string& name)
{
    // The name is lowered first, so "TANK.LM" also counts as a container.
    return endsWith(toLower(name), ".lm");
}

// A zero-terminated text of at most `size` bytes.
std::string fixedText(const uint8_t* bytes, size_t size)
{
    const auto* text = reinterpret_cast<const char*>(bytes);
    // The text stops at the first zero byte or after `size` bytes, whichever comes first, so a
    // name field that fills its whole width is still bounded.
    return std::string(text, std::find(text, text + size, '\0'));
}

float readF32(const uint8_t* p)
{
    // The bits are read little-endian and copied into the float, so the result does not depend on
    // the host's byte order or on pointer alignment.
    const uint32_t bits = readU32LE(p);
    float value = 0.0f;
    std::memcpy(&value, &bits, 4);
    return value;
}

// A bounded read cursor over a tag's bytes.
class Cursor {
public:
    Cursor(const uint8_t* data, uint32_t size)
        : m_data(data)
        , m_left(size)
    {
    }
    // The next `count` bytes, or null (nothing consumed) when fewer are left.
    const uint8_t* take(uint64_t count)
    {
        // Counts are 64-bit, so products of two 32-bit counts reach this test unwrapped, and a
        // huge request fails here instead of wrapping to a small one. Because `count` is at most
        // `m_left` past this point, the narrowing below loses nothing.
        if (count > m_left) {
            return nullptr;
        }
        const uint8_t* at = m_data;
        m_data += count;
        m_left -= static_cast<uint32_t>(count);
        return at;
    }
    bool u32(uint32_t& value)
    {
        const uint8_t* p = take(4);
        if (p != nullptr) {
            value = readU32LE(p);
        }
        return p != nullptr;
    }

private:
    const uint8_t* m_data;
    uint32_t m_left;
};

// Skinned when any element carries blend weights; rigid when the first
// position element is four floats (the bone index rides in w).
int32_t skinningModeOf(const VertexFormat& format)
{
    // Returns 1 for skinned, 0 for rigid and -1 for neither. For example, a format whose first
    // position is three floats and which has no blend weights gives -1.
    for (int32_t e = 0; e < format.elementCount; ++e) {
        if (format.elements[e].usage == kSkinnedUsage) {
            return 1;
        }
    }
    for (int32_t e = 0; e < format.elementCount; ++e) {
        const VertexFormatElement& element = format.elements[e];
        if (element.usage == VertexUsagePosition && element.usageIndex == 0) {
            return element.type == kFourFloats ? 0 : -1;
        }
    }
    return -1;
}

// The inverse of a bind pose, brought into the left-handed system by
// mirroring z: rotation S R S with S = diag(1, 1, -1), translation (x, y, -z).
bool inverseBindPose(const float position[3], const Quaternion& rotation, Matrix4& inverse)
{
    const Matrix3 r = rotation.toMatrix3();
    Matrix4 pose;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            // The sign is -1 exactly when one of i and j is 2. The entries that couple z with x or
            // y flip, and the z-z entry and the x-y block keep their sign.
            const float sign = (i == 2) != (j == 2) ? -1.0f : 1.0f;
            pose.m[i][j] = r.m[i][j] * sign;
        }
    }
    pose.m[0][3] = position[0];
    pose.m[1][3] = position[1];
    // For example, an identity rotation with position (1, 2, 3) gives the translation (1, 2, -3),
    // and its inverse moves by (-1, -2, 3).
    pose.m[2][3] = -position[2];
    const float determinant = pose.determinant();
    // A non-finite or near-zero determinant refuses the bone, because dividing the adjoint by it
    // would give no usable inverse.
    if (!std::isfinite(determinant) || std::fabs(determinant) < 1e-12f) {
        return false;
    }
    // The inverse is computed as adjoint divided by determinant; for a pure rotation with
    // translation the determinant is 1.
    inverse = Matrix4::scale(pose.adjoint(), 1.0f / determinant);
    return true;
}

IndexBlock* makeIndexBlock(const std::vector<uint16_t>& indices)
{
    IndexBlock* block = allocIndexBlock(static_cast<int32_t>(indices.size()));
    if (block == nullptr) {
        return nullptr;
    }
    void* target = lockIndexBlock(block);
    if (target == nullptr) {
        // When the lock fails, the new block is released, so a null result never leaves a block
        // behind.
        releaseIndexBlock(block);
        return nullptr;
    }
    // The caller's indices are copied into the locked block, which must then be unlocked before
    // use.
    std::memcpy(target, indices.data(), indices.size() * sizeof(uint16_t));
    unlockIndexBlock(block);
    return block;
}

// Triangle lists of the vertex block and the indices; the binding takes
// its own references.
bool bindTriangles(GeometryBinding& geometry, VertexBlock* vertices, const std::vector<uint16_t>& indices)
{
    // The old geometry is cleared even for an empty list, so a material with no triangles ends up
    // with a binding that has no streams and draws nothing.
    geometry.clear();
    geometry.primitiveKind = 3;
    if (indices.empty()) {
        return true;
    }
    IndexBlock* indexBlock = makeIndexBlock(indices);
    if (indexBlock == nullptr) {
        return false;
    }
    geometry.setIndexBlock(indexBlock);
    geometry.addStream(vertices);
    geometry.startIndex = 0;
    geometry.minVertexIndex = 0;
    // Three indices make one triangle: for example, 9 indices give 3 primitives.
    geometry.primitiveCount = static_cast<int32_t>(indices.size() / 3);
    return true;
}

bool indicesWithin(const std::vector<uint16_t>& indices, uint32_t vertexCount)
{
    for (uint16_t index : indices) {
        // With 4 vertices, the index 4 already fails.
        if (index >= vertexCount) {
            return false;
        }
    }
    return true;
}

} // namespace

namespace Scene {

SharedPtr<Model> Model::getModel(MeshContainer* container, const std::string& fileName)
{
    if (container == nullptr) {
        logWarning("Model '%s': there is no mesh container", fileName.c_str());
        return SharedPtr<Model>();
    }
    std::string name = fileName;
    // Names of three characters or fewer and ".lm" names are looked up as given. Other names have
    // their last three characters replaced by "bin": "tank.obj" becomes "tank.bin".
    if (name.size() > 3 && !isContainerName(name)) {
        name = name.substr(0, name.size() - 3) + "bin";
    }
    if (SharedPtr<Resource> found = container->findByName(name)) {
        // A name taken by another kind of resource, such as a Mesh, is reported instead of being
        // reused as a model.
        if (dynamic_cast<Model*>(found.get()) == nullptr) {
            logWarning("Model '%s': the name is registered as another kind of resource", name.c_str());
            return SharedPtr<Model>();
        }
        return found.staticCast<Model>();
    }
    // Unlike the mesh container, the model is registered only after it has loaded, so a failed
    // load leaves nothing registered.
    SharedPtr<Model> model(new Model(name));
    model->load(nullptr, 0);
    if (!model->isLoaded()) {
        logWarning("Model '%s': cannot be loaded", name.c_str());
        return SharedPtr<Model>();
    }
    container->addResource(model, name);
    return model;
}

Model::Model(const std::string& name)
    : Resource(name)
{
    resetBox();
}

Model::~Model()
{
    for (ModelSubset& subset : subsets) {
        // All subsets are cleared here, not only the filled ones counted by `subsetCount`.
        subset.geometry.clear();
    }
}

void Model::resetBox()
{
    // The box is set to the empty sentinel on all three axes, which any stored box replaces.
    box = BoxRanges { kEmptyBoxMinimum, kEmptyBoxMaximum, kEmptyBoxMinimum, kEmptyBoxMaximum,
        kEmptyBoxMinimum, kEmptyBoxMaximum };
}

bool Model::refuse(const char* format, ...)
{
    char reason[256];
    va_list args;
    va_start(args, format);
    // Longer reasons are cut to fit the 256-byte buffer.
    std::vsnprintf(reason, sizeof reason, format, args);
    va_end(args);
    logWarning("Model '%s': %s", getName().c_str(), reason);
    // `unload` releases whatever was built so far, so every caller can simply `return
    // refuse(...)`.
    unload();
    return false;
}

void Model::load(const void*, uint32_t)
{
    // The arguments are ignored, and loading an already loaded model does nothing.
    if (isLoaded()) {
        return;
    }
    const std::string& name = getName();
    // Short names take the container path as well.
    if (isContainerName(name) || name.size() <= 3) {
        TaggedContainer container;
        if (container.read(name) != TaggedContainer::Ok) {
            logWarning("Cannot read file: %s", name.c_str());
            return;
        }
        // `parseContainer` sets the loaded state itself on success; on failure it has already
        // logged and unloaded.
        parseContainer(container);
        return;
    }
    // A missing file is passed over without a log line, and the model simply stays unloaded.
    parseResourceFile(name, [this](TextTokenizer& stream) { return parseMeshFile(stream); });
}

void Model::unload()
{
    for (ModelSubset& subset : subsets) {
        subset.geometry.clear();
        subset.name.clear();
        // Every field that a parser sets is reset here, so a model refused partway through cannot
        // keep stale subsets.
        subset.materialIndex = -1;
        subset.skinningMode = -1;
        subset.boneCount = 0;
    }
    for (ModelMaterial& material : materials) {
        // The material slots stay in the fixed array and are reset to defaults.
        material = ModelMaterial {};
    }
    subsetCount = 0;
    materialCount = 0;
    resetBox();
    boneNames.clear();
    inverseBindMatrices.clear();
    totalBoneCount = 0;
    setLoaded(false);
}

// ---------------------------------------------------------------------------
// The binary mesh file

bool Model::parseMeshFile(TextTokenizer& stream)
{
    uint8_t count = 0;
    if (!readMeshU8(stream, count) || count == 0) {
        // Unlike the static Mesh, which loads an empty mesh from a file with no materials, a model
        // refuses it.
        return refuse("the mesh file has no materials");
    }
    if (count > kMaxMaterials) {
        return refuse("%u materials are more than %u", count, kMaxMaterials);
    }
    const int32_t format = builtinVertexFormat(2);
    if (format < 0) {
        return refuse("the static mesh vertex format is not registered");
    }
    // `materialCount` is set before the records are read, while `unload` resets every material
    // slot anyway.
    materialCount = count;
    EffectCollection* collection = findOrLoadEffectCollection("model");
    for (uint32_t i = 0; i < count; ++i) {
        std::string materialName;
        std::string textureName;
        std::string secondName;
        uint8_t tail[kMaterialRecordTail];
        if (!readMeshLine(stream, materialName) || !readMeshLine(stream, textureName)
            || !readMeshLine(stream, secondName) || stream.read(tail, sizeof tail) != sizeof tail) {
            return refuse("material %u of %u is cut short", i, count);
        }
        ModelMaterial& material = materials[i];
        material.init(materialName, collection);
        // Mesh-file materials always get kind 0 and draw queue 7, whatever their record says.
        material.kind = 0;
        material.drawQueue = 7;
        TextureRef texture;
        texture.set(textureName);
        // Only the first texture line is used, and it is bound to the albedo slot.
        material.textures[ParamAlbedo - ModelMaterial::kFirstTextureParam] = texture.get();
        material.setAlbedo(texture.get().get());
    }

    uint32_t vertexCount = 0;
    // The fit test divides the remaining bytes by the 36-byte vertex, so a huge count cannot
    // overflow: 360 bytes left allow 10 vertices.
    if (!readMeshU32(stream, vertexCount) || vertexCount > stream.remaining() / sizeof(MeshVertex)) {
        return refuse("%u vertices do not fit the file", vertexCount);
    }
    std::vector<MeshVertex> vertices(vertexCount);
    if (vertexCount > 0) {
        // The bytes are copied straight into the vertices, whose layout the static_assert ties to
        // the file's 36 bytes.
        stream.read(vertices.data(), vertexCount * static_cast<uint32_t>(sizeof(MeshVertex)));
    }
    std::vector<uint16_t> indices;
    std::vector<uint32_t> attributes;
    if (!readMeshTriangles(stream, getName(), indices, attributes)
        || !checkMeshCounts(getName(), vertexCount, indices, attributes, count)) {
        return refuse("the triangles do not fit the vertices and materials");
    }
    // The stored box is optional and is read only when at least six floats remain.
    if (stream.remaining() >= 6 * sizeof(float)) {
        float stored[6];
        readMeshFloats(stream, stored, 6);
        // Mirrored in z like the vertices, so the box bounds what is drawn.
        box = BoxRanges { stored[0] * scale, stored[3] * scale, stored[1] * scale, stored[4] * scale,
            -stored[5] * scale, -stored[2] * scale };
    }
    // Positions are scaled first and then have z negated, matching the box above. Normals are only
    // mirrored.
    for (MeshVertex& vertex : vertices) {
        for (float& p : vertex.position) {
            p *= scale;
        }
        vertex.position[2] = -vertex.position[2];
        vertex.normal[2] = -vertex.normal[2];
    }

    // All materials share one vertex block, and their subsets differ only in the index lists built
    // below.
    VertexBlock* block = makeVertexBlock(
        format, vertexCount, vertices.data(), vertexCount * static_cast<uint32_t>(sizeof(MeshVertex)));
    if (block == nullptr) {
        return refuse("the vertex pools refuse %u vertices", vertexCount);
    }
    // Triangles go to their material's subset, keeping file order.
    std::array<std::vector<uint16_t>, kMaxMaterials> lists;
    // For example, with attributes {1, 0, 1}, list 0 gets the three indices of face 1, and list 1
    // gets those of faces 0 and 2, in that order.
    for (size_t face = 0; face < attributes.size(); ++face) {
        std::vector<uint16_t>& list = lists[attributes[face]];
        list.insert(list.end(), indices.begin() + static_cast<ptrdiff_t>(face * 3),
            indices.begin() + static_cast<ptrdiff_t>(face * 3 + 3));
    }
    subsetCount = count;
    bool bound = true;
    // The loop stops at the first binding that fails, and that failure is refused after the block
    // is released.
    for (uint32_t i = 0; i < count && bound; ++i) {
        if (lists[i].size() > kMaxIndicesPerMaterial) {
            // The block is released before refusing, because on this path no binding has taken it
            // over.
            releaseVertexBlock(block);
            return refuse(
                "material %u has %zu indices, more than %u", i, lists[i].size(), kMaxIndicesPerMaterial);
        }
        ModelSubset& subset = subsets[i];
        subset.name = "unknown";
        subset.materialIndex = static_cast<int32_t>(i);
        bound = bindTriangles(subset.geometry, block, lists[i]);
    }
    // Each binding holds its own reference, so dropping this one leaves the vertex block alive for
    // the subsets.
    releaseVertexBlock(block);
    if (!bound) {
        return refuse("the index pools refuse the triangles");
    }
    setLoaded(true);
    return true;
}

// ---------------------------------------------------------------------------
// The "LM" container

bool Model::parseContainer(const TaggedContainer& container)
{
    // Only type "LM" with version 0 or 1 is accepted.
    if (container.getType() != "LM" || container.getVersionValue() >= 2) {
        return refuse("a container of type \"%s\", version %u, is no model", container.getType().c_str(),
            container.getVersionValue());
    }
    const uint8_t* header = nullptr;
    uint32_t headerSize = 0;
    const uint8_t* geometry = nullptr;
    uint32_t geometrySize = 0;
    const uint8_t* records = nullptr;
    uint32_t recordsSize = 0;
    if (container.getTag(kHeaderTag, header, headerSize) != TaggedContainer::Ok
        || headerSize < Layout::kHeaderSize) {
        return refuse("the header tag is missing or short");
    }
    // The header starts with the subset and material counts, and the box floats follow them.
    const uint32_t subsetTotal = readU32LE(header);
    const uint32_t materialTotal = readU32LE(header + 4);
    if (subsetTotal > kMaxSubsets || materialTotal > kMaxMaterials) {
        return refuse("%u subsets and %u materials pass the limits of %u each", subsetTotal, materialTotal,
            kMaxSubsets);
    }
    // A tag is required only when its count is non-zero. With a count of 0, the pointer stays null
    // and the size 0, and the parsers below read nothing.
    if (subsetTotal > 0 && (container.getTag(kGeometryTag, geometry, geometrySize) != TaggedContainer::Ok)) {
        return refuse("the geometry tag is missing");
    }
    if (materialTotal > 0 && (container.getTag(kMaterialTag, records, recordsSize) != TaggedContainer::Ok)) {
        return refuse("the material tag is missing");
    }
    // The materials first: the subsets name them.
    if (!parseMaterials(records, recordsSize, materialTotal)
        || !parseSubsets(geometry, geometrySize, subsetTotal)) {
        return false;
    }
    // The header pairs the per-axis ranges as 8/20, 12/24 and 16/28. The box is set only after
    // everything has parsed, so a refusal leaves the empty box from `unload`.
    box = BoxRanges { readF32(header + 8), readF32(header + 20), readF32(header + 12), readF32(header + 24),
        readF32(header + 16), readF32(header + 28) };
    setLoaded(true);
    return true;
}

bool Model::parseSubsets(const uint8_t* data, uint32_t size, uint32_t subsetTotal)
{
    Cursor cursor(data, size);
    for (uint32_t s = 0; s < subsetTotal; ++s) {
        // The fixed part of a subset comes in this order: a name, a signed 16-bit material index,
        // the triangle and vertex counts, the vertex format description, and the bone count. The
        // bone entries, vertices and indices follow it.
        const uint8_t* fixed = cursor.take(Layout::kNameSize + 2 + 8 + Layout::kFormatSize + 4);
        if (fixed == nullptr) {
            return refuse("subset %u of %u is cut short", s, subsetTotal);
        }
        ModelSubset& subset = subsets[s];
        subset.name = fixedText(fixed, Layout::kNameSize);
        const auto materialIndex = static_cast<int16_t>(readU16LE(fixed + 32));
        const uint32_t triangles = readU32LE(fixed + 34);
        const uint32_t vertexCount = readU32LE(fixed + 38);
        const uint8_t* description = fixed + 42;
        const uint32_t bones = readU32LE(fixed + 242);
        // The material must already exist, which is why `parseMaterials` runs first:
        // `materialCount` then holds the number of records read.
        if (materialIndex < 0 || static_cast<uint32_t>(materialIndex) >= materialCount) {
            return refuse("subset %u uses material %d of %u", s, materialIndex, materialCount);
        }
        // The limit is written as a subtraction so that a large count cannot wrap the sum;
        // `totalBoneCount` never exceeds kMaxBones.
        if (bones > kMaxBones - totalBoneCount) {
            return refuse("more than %u bones", kMaxBones);
        }

        VertexFormat format;
        format.stream = 0;
        const uint32_t elements = readU32LE(description + 4);
        // The element count is bounded before it indexes `format.elements`.
        if (elements > static_cast<uint32_t>(kMaxFormatElements)) {
            return refuse("subset %u has a vertex format of %u elements", s, elements);
        }
        format.elementCount = static_cast<int32_t>(elements);
        for (uint32_t e = 0; e < elements; ++e) {
            const uint8_t* element = description + 8 + e * 12;
            format.elements[e] = VertexFormatElement { static_cast<int32_t>(readU32LE(element)),
                static_cast<int32_t>(readU32LE(element + 4)), static_cast<int32_t>(readU32LE(element + 8)) };
        }
        // Registering the described format gives the index the renderer draws with; an unknown
        // format refuses the file.
        const int32_t formatIndex = registerVertexFormat(format);
        if (formatIndex < 0) {
            return refuse("subset %u has a vertex format the renderer cannot draw", s);
        }

        for (uint32_t b = 0; b < bones; ++b) {
            uint32_t length = 0;
            const uint8_t* nameBytes = nullptr;
            const uint8_t* pose = nullptr;
            if (!cursor.u32(length) || (nameBytes = cursor.take(length)) == nullptr
                || (pose = cursor.take(7 * 4)) == nullptr) {
                return refuse("bone %u of subset %u is cut short", b, s);
            }
            const float position[3] = { readF32(pose), readF32(pose + 4), readF32(pose + 8) };
            const Quaternion rotation(
                readF32(pose + 12), readF32(pose + 16), readF32(pose + 20), readF32(pose + 24));
            Matrix4 inverse;
            if (!inverseBindPose(position, rotation, inverse)) {
                return refuse("the bind pose of bone %u of subset %u cannot be inverted", b, s);
            }
            // Bones from all subsets are appended to one list, so a subset's bones follow those of
            // the subsets before it.
            boneNames.emplace_back(reinterpret_cast<const char*>(nameBytes), length);
            inverseBindMatrices.push_back(inverse);
        }
        totalBoneCount += bones;
        subset.boneCount = bones;

        const int32_t stride = vertexFormatStride(formatIndex);
        const uint8_t* vertexBytes
            = cursor.take(static_cast<uint64_t>(vertexCount) * static_cast<uint64_t>(stride));
        const uint8_t* indexBytes
            = vertexBytes != nullptr ? cursor.take(static_cast<uint64_t>(triangles) * 6) : nullptr;
        if (indexBytes == nullptr) {
            return refuse("the vertices or triangles of subset %u do not fit the file", s);
        }
        // Empty subsets and subsets larger than one buffer holds are refused, but only after their
        // bytes were found to fit.
        if (vertexCount == 0 || vertexCount > static_cast<uint32_t>(kBufferVertices) || triangles == 0
            || triangles * 3ull > static_cast<uint64_t>(kBufferIndices)) {
            return refuse("subset %u has %u vertices and %u triangles", s, vertexCount, triangles);
        }
        std::vector<uint16_t> indices(triangles * 3);
        for (size_t i = 0; i < indices.size(); ++i) {
            indices[i] = readU16LE(indexBytes + 2 * i);
        }
        if (!indicesWithin(indices, vertexCount)) {
            return refuse("an index of subset %u passes its %u vertices", s, vertexCount);
        }
        VertexBlock* block = makeVertexBlock(
            formatIndex, vertexCount, vertexBytes, vertexCount * static_cast<uint32_t>(stride));
        if (block == nullptr) {
            return refuse("the vertex pools refuse subset %u", s);
        }
        const bool bound = bindTriangles(subset.geometry, block, indices);
        // The subset's binding now holds the block, so this reference is dropped whether or not
        // binding succeeded.
        releaseVertexBlock(block);
        if (!bound) {
            return refuse("the index pools refuse subset %u", s);
        }
        subset.materialIndex = materialIndex;
        subset.skinningMode = skinningModeOf(format);
        // `subsetCount` counts only fully built subsets.
        subsetCount = s + 1;
    }
    return true;
}

bool Model::parseMaterials(const uint8_t* data, uint32_t size, uint32_t materialTotal)
{
    // The product is taken in 64 bits: for example, 3 records need three record sizes of bytes in
    // the tag.
    if (static_cast<uint64_t>(materialTotal) * Layout::kMaterialRecordSize > size) {
        return refuse("%u material records do not fit the material tag", materialTotal);
    }
    for (uint32_t i = 0; i < materialTotal; ++i) {
        // Within a record, the material name sits at 0, the effect collection name at 32, the kind
        // at 64, the parameter count at 68 with the parameters from 72, and the render-state count
        // at 776 with pairs of option and value from 780.
        const uint8_t* record = data + i * Layout::kMaterialRecordSize;
        const uint32_t kind = readU32LE(record + 64);
        const uint32_t params = readU32LE(record + 68);
        const uint32_t states = readU32LE(record + 776);
        // Both counts are bounded before they drive the loops over the fixed-size record.
        if (params > Layout::kMaxParameters || states > Layout::kMaxRenderStates) {
            return refuse("material %u has %u parameters and %u render states (at most %u and %u)", i, params,
                states, Layout::kMaxParameters, Layout::kMaxRenderStates);
        }
        ModelMaterial& material = materials[i];
        material.init(fixedText(record, Layout::kNameSize),
            findOrLoadEffectCollection(fixedText(record + 32, Layout::kNameSize)));
        material.kind = static_cast<int32_t>(kind);
        // A kind of 1 draws in queue 12, and every other kind in queue 7.
        material.drawQueue = kind == 1 ? 12 : 7;
        for (uint32_t p = 0; p < params; ++p) {
            const uint8_t* parameter = record + 72 + p * Layout::kParameterSize;
            // The result is not checked, so unknown or unhandled parameters are skipped without
            // refusing the file.
            applyMaterialParameter(material, readU32LE(parameter), parameter + 4);
        }
        for (uint32_t r = 0; r < states; ++r) {
            const uint8_t* state = record + 780 + r * 8;
            material.setOption(
                static_cast<int32_t>(readU32LE(state)), static_cast<int32_t>(readU32LE(state + 4)));
        }
        materialCount = i + 1;
    }
    return true;
}

bool Model::applyMaterialParameter(ModelMaterial& material, uint32_t id, const uint8_t* value)
{
    const EffectParamInfo* info = effectParamInfo(static_cast<int32_t>(id));
    if (info == nullptr) {
        return false;
    }
    const auto paramId = static_cast<int32_t>(id);
    if (info->type == EffectParamTexture) {
        // Texture parameters outside the material's texture slots are ignored.
        if (paramId < ModelMaterial::kFirstTextureParam
            || paramId >= ModelMaterial::kFirstTextureParam + ModelMaterial::kTextureParams) {
            return false;
        }
        SharedPtr<CTexture> texture;
        // Without a texture container the handle stays empty, so the slot and the effect value are
        // cleared rather than keeping an older texture.
        if (CTextureContainer* textures = CTextureContainer::getInstance()) {
            texture = textures->GetTexture(fixedText(value, Layout::kValueSize), D3DFMT_UNKNOWN);
        }
        material.textures[static_cast<size_t>(paramId - ModelMaterial::kFirstTextureParam)] = texture;
        if (EffectParamValue* slot = material.value(paramId)) {
            slot->setTexture(texture.get());
        }
        return true;
    }
    // Only these two non-texture parameters are applied, each as four floats. Any other id returns
    // false.
    if (paramId == ParamShakeParams || paramId == ParamMatProp) {
        const float floats[4]
            = { readF32(value), readF32(value + 4), readF32(value + 8), readF32(value + 12) };
        if (EffectParamValue* slot = material.value(paramId)) {
            slot->setFloats(floats, 4);
        }
        return true;
    }
    return false;
}

} // namespace Scene
