/*
 * Turns a ModelFile into the three byte tags of an "LM" tagged container and writes them to disk.
 * modelContainerTags checks every subset and material against the format's limits and field sizes
 * first. Only after all checks pass does it clear and fill the header, geometry and material
 * buffers, so a refused model leaves the caller's buffers as they were. putSubset and putMaterial
 * append fixed-width little-endian fields through putU32, putF32 and putText. writeModelContainer
 * opens the container, adds the geometry, material and header tags in that order, and stops at the
 * first failing result code.
 */
#include "render/model/ModelContainerWriter.h"

#include "foundation/files/ByteOrder.h"
#include "foundation/log/Log.h"
#include "render/model/Model.h"
#include "render/model/TaggedContainer.h"

#include <cstring>

namespace {

using Layout = Scene::ModelContainerLayout;

// Appends the four bytes in little-endian order, so the file's byte order does not depend on the
// host.
void putU32(std::vector<uint8_t>& out, uint32_t value)
{
    uint8_t bytes[4];
    writeU32LE(bytes, value);
    out.insert(out.end(), bytes, bytes + 4);
}

void putF32(std::vector<uint8_t>& out, float value)
{
    // The float's bit pattern is copied into an integer rather than converted, so 1.5f is stored
    // as its float bits and not rounded to 1.
    uint32_t bits = 0;
    std::memcpy(&bits, &value, 4);
    putU32(out, bits);
}

// A zero-terminated text in a field of `size` bytes (the caller checked the length).
void putText(std::vector<uint8_t>& out, const std::string& text, size_t size)
{
    const size_t start = out.size();
    // The resize zero-fills the whole field before the copy, so padding and terminator come from
    // it: a 5-character name in a 32-byte field leaves 27 zero bytes.
    out.resize(start + size, 0);
    std::memcpy(out.data() + start, text.data(), text.size());
}

bool fits(const std::string& text, size_t field)
{
    // Strictly shorter than the field, leaving room for the terminating zero: a 31-character name
    // fits 32 bytes, a 32-character one does not.
    return text.size() < field;
}

void putSubset(std::vector<uint8_t>& out, const Scene::ModelFileSubset& subset)
{
    putText(out, subset.name, Layout::kNameSize);
    uint8_t index[2];
    // Converting the int16 to uint16 keeps its bit pattern, so an index of -1 is written as
    // 0xFFFF.
    writeU16LE(index, static_cast<uint16_t>(subset.materialIndex));
    out.insert(out.end(), index, index + 2);
    // The triangle count is derived from the indices: 300 indices give 100 triangles. Counts not
    // divisible by three were refused before this runs.
    putU32(out, static_cast<uint32_t>(subset.indices.size() / 3));
    putU32(out, subset.vertexCount);
    // The unused word of the 200-byte vertex format: 4 + 4 + 16 elements of 12 bytes.
    putU32(out, 0);
    putU32(out, static_cast<uint32_t>(subset.format.elementCount));
    // Every slot is written, with unused ones as value-initialized elements, so the format block
    // has the same size whatever the element count.
    for (int32_t e = 0; e < kMaxFormatElements; ++e) {
        const VertexFormatElement element
            = e < subset.format.elementCount ? subset.format.elements[e] : VertexFormatElement {};
        putU32(out, static_cast<uint32_t>(element.usage));
        putU32(out, static_cast<uint32_t>(element.type));
        putU32(out, static_cast<uint32_t>(element.usageIndex));
    }
    putU32(out, static_cast<uint32_t>(subset.bones.size()));
    for (const Scene::ModelFileBone& bone : subset.bones) {
        // Bone names are length-prefixed with no terminator or padding, so a bone record's size
        // varies with its name, unlike the fixed name fields.
        putU32(out, static_cast<uint32_t>(bone.name.size()));
        out.insert(out.end(), bone.name.begin(), bone.name.end());
        for (float value : bone.position) {
            putF32(out, value);
        }
        for (float value : bone.rotation) {
            putF32(out, value);
        }
    }
    // Vertex bytes go out as they are. Their size was already checked to equal vertexCount times
    // the stride.
    out.insert(out.end(), subset.vertices.begin(), subset.vertices.end());
    for (uint16_t value : subset.indices) {
        uint8_t bytes[2];
        writeU16LE(bytes, value);
        out.insert(out.end(), bytes, bytes + 2);
    }
}

void putMaterial(std::vector<uint8_t>& out, const Scene::ModelFileMaterial& material)
{
    // The record's start is remembered so the final resize can pad from it.
    const size_t start = out.size();
    putText(out, material.name, Layout::kNameSize);
    putText(out, material.collection, Layout::kNameSize);
    putU32(out, material.kind);
    putU32(out, static_cast<uint32_t>(material.parameters.size()));
    // All 16 parameter slots are always written, and only the count field tells how many are real:
    // 16 × 44 = 704 bytes.
    for (size_t p = 0; p < Layout::kMaxParameters; ++p) {
        const Scene::ModelFileParameter parameter
            = p < material.parameters.size() ? material.parameters[p] : Scene::ModelFileParameter {};
        putU32(out, parameter.id);
        const size_t value = out.size();
        // A parameter with a texture name writes no floats. Otherwise the four floats take 16
        // bytes and the resize below zero-pads the value to 40.
        if (!parameter.texture.empty()) {
            putText(out, parameter.texture, Layout::kValueSize);
        } else {
            for (float f : parameter.values) {
                putF32(out, f);
            }
            out.resize(value + Layout::kValueSize, 0);
        }
    }
    putU32(out, static_cast<uint32_t>(material.renderStates.size()));
    for (size_t r = 0; r < Layout::kMaxRenderStates; ++r) {
        const auto state
            = r < material.renderStates.size() ? material.renderStates[r] : std::pair<uint32_t, uint32_t> {};
        putU32(out, state.first);
        putU32(out, state.second);
    }
    // 32 + 32 + 4 + 4 + 704 + 4 + 8 × 8 = 844, so for any material that passed the checks this
    // resize adds nothing.
    out.resize(start + Layout::kMaterialRecordSize, 0);
}

} // namespace

namespace Scene {

VertexFormat staticModelVertexFormat()
{
    // 12 + 12 + 4 + 8 bytes make the 36-byte stride.
    VertexFormat format;
    format.elementCount = 4;
    format.elements[0] = { VertexUsagePosition, D3DDECLTYPE_FLOAT3, 0 };
    format.elements[1] = { VertexUsageNormal, D3DDECLTYPE_FLOAT3, 0 };
    format.elements[2] = { VertexUsageColor, D3DDECLTYPE_D3DCOLOR, 0 };
    format.elements[3] = { VertexUsageTexCoord, D3DDECLTYPE_FLOAT2, 0 };
    return format;
}

uint32_t modelVertexStride(const VertexFormat& format)
{
    uint32_t stride = 0;
    // One element whose type has no size makes the whole stride 0, which modelContainerTags then
    // refuses.
    for (int32_t e = 0; e < format.elementCount && e < kMaxFormatElements; ++e) {
        const UINT size = declTypeSize(static_cast<BYTE>(format.elements[e].type));
        if (size == 0) {
            return 0;
        }
        stride += size;
    }
    return stride;
}

bool modelContainerTags(const ModelFile& model, std::vector<uint8_t>& header, std::vector<uint8_t>& geometry,
    std::vector<uint8_t>& materials)
{
    if (model.subsets.size() > Model::kMaxSubsets || model.materials.size() > Model::kMaxMaterials) {
        logWarning("Model writer: %zu subsets and %zu materials pass the limits", model.subsets.size(),
            model.materials.size());
        return false;
    }
    for (const ModelFileSubset& subset : model.subsets) {
        const uint32_t stride = modelVertexStride(subset.format);
        // A subset of 10 vertices with a 36-byte stride must bring exactly 360 vertex bytes.
        if (!fits(subset.name, Layout::kNameSize) || subset.format.elementCount > kMaxFormatElements
            || stride == 0 || subset.vertices.size() != static_cast<size_t>(subset.vertexCount) * stride
            || subset.indices.size() % 3 != 0) {
            logWarning("Model writer: subset '%s' does not fit the format", subset.name.c_str());
            return false;
        }
    }
    for (const ModelFileMaterial& material : model.materials) {
        bool fitting = fits(material.name, Layout::kNameSize) && fits(material.collection, Layout::kNameSize)
            && material.parameters.size() <= Layout::kMaxParameters
            && material.renderStates.size() <= Layout::kMaxRenderStates;
        for (const ModelFileParameter& parameter : material.parameters) {
            // Texture names must fit the 40-byte value field. Vector parameters have an empty
            // name, which always fits.
            fitting = fitting && fits(parameter.texture, Layout::kValueSize);
        }
        if (!fitting) {
            logWarning("Model writer: material '%s' does not fit the format", material.name.c_str());
            return false;
        }
    }
    header.clear();
    // Two u32 and six f32 make the 32-byte header.
    putU32(header, static_cast<uint32_t>(model.subsets.size()));
    putU32(header, static_cast<uint32_t>(model.materials.size()));
    for (float value : model.boxMinimum) {
        putF32(header, value);
    }
    for (float value : model.boxMaximum) {
        putF32(header, value);
    }
    geometry.clear();
    for (const ModelFileSubset& subset : model.subsets) {
        putSubset(geometry, subset);
    }
    materials.clear();
    for (const ModelFileMaterial& material : model.materials) {
        putMaterial(materials, material);
    }
    return true;
}

int32_t writeModelContainer(const std::string& path, const ModelFile& model)
{
    std::vector<uint8_t> header;
    std::vector<uint8_t> geometry;
    std::vector<uint8_t> materials;
    if (!modelContainerTags(model, header, geometry, materials)) {
        // No file is opened for a refused model.
        return TaggedContainer::BadFile;
    }
    TaggedContainer container;
    int32_t result = container.openForWriting(path, "LM", model.version);
    const std::pair<uint32_t, const std::vector<uint8_t>*> tags[] = { { Model::kGeometryTag, &geometry },
        { Model::kMaterialTag, &materials }, { Model::kHeaderTag, &header } };
    // Each step runs only while the result is still Ok, so the first failing code is the one kept
    // and the steps after it are skipped.
    for (const auto& [id, bytes] : tags) {
        if (result == TaggedContainer::Ok) {
            result = container.addTag(id);
        }
        if (result == TaggedContainer::Ok) {
            result = container.append(static_cast<uint32_t>(bytes->size()), id, bytes->data());
        }
    }
    // The container is closed only when every step succeeded, and close's own result is returned.
    if (result != TaggedContainer::Ok) {
        container.abandon();
        return result;
    }
    return container.close();
}

} // namespace Scene
