// Writing models as "LM" tagged containers, the form Scene::Model reads:
// the content tools make the game's models with it, and tests and fuzz
// seeds their files.
//
// Tag 3, the header (32 bytes): u32 subset count S, u32 material count M,
// box minimum and maximum (three f32 each).
// Tag 1, S subset blocks: 32-byte name, i16 material index, u32 triangle
// count T, u32 vertex count V, the 200-byte vertex format (u32 unused, u32
// element count, 16 elements of u32 usage, u32 type, u32 usage index), u32
// bone count B, B bones (u32 name length L, L bytes, bind position as three
// f32, bind rotation as four f32 x, y, z, w; right-handed, the loader
// mirrors z), V vertices of the format's stride as the engine draws them,
// T * 3 u16 indices.
// Tag 2, M material records of 844 bytes: 32-byte name, 32-byte effect
// collection name, u32 kind (1: draw queue 12), u32 parameter count P, 16
// parameters of 44 bytes (u32 id, 40-byte value: a zero-terminated texture
// name or four f32), u32 render-state count R, 8 pairs of u32 (effect
// option, value).
#pragma once

#include "render/buffers/VertexPools.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace Scene {

struct ModelFileBone {
    std::string name;
    std::array<float, 3> position { 0.0f, 0.0f, 0.0f };
    std::array<float, 4> rotation { 0.0f, 0.0f, 0.0f, 1.0f };
};

struct ModelFileSubset {
    std::string name; // at most 31 characters
    int16_t materialIndex = 0;
    VertexFormat format;
    uint32_t vertexCount = 0;
    std::vector<uint8_t> vertices; // vertexCount vertices of the format's stride
    std::vector<uint16_t> indices; // three per triangle
    std::vector<ModelFileBone> bones;
};

struct ModelFileParameter {
    uint32_t id = 0;
    std::string texture; // for texture ids, at most 39 characters
    std::array<float, 4> values { 0.0f, 0.0f, 0.0f, 0.0f }; // for vector ids
};

struct ModelFileMaterial {
    std::string name; // at most 31 characters
    std::string collection = "model";
    uint32_t kind = 0;
    std::vector<ModelFileParameter> parameters; // at most 16
    std::vector<std::pair<uint32_t, uint32_t>> renderStates; // at most 8
};

struct ModelFile {
    uint32_t version = 1;
    std::vector<ModelFileSubset> subsets; // at most 16
    std::vector<ModelFileMaterial> materials; // at most 16
    std::array<float, 3> boxMinimum { 0.0f, 0.0f, 0.0f };
    std::array<float, 3> boxMaximum { 0.0f, 0.0f, 0.0f };
};

// Position, normal, colour and texture coordinate: the engine's static
// mesh vertex (36 bytes).
VertexFormat staticModelVertexFormat();
// The byte size of a format's vertex; 0 when an element's type has no size.
uint32_t modelVertexStride(const VertexFormat& format);

// The three tags' contents; false (logged) when the model passes a limit
// of the format or a subset's vertex bytes do not match its count.
bool modelContainerTags(const ModelFile& model, std::vector<uint8_t>& header, std::vector<uint8_t>& geometry,
    std::vector<uint8_t>& materials);
// Writes the container to a disk path; a TaggedContainer result code (3
// for a model modelContainerTags refuses).
int32_t writeModelContainer(const std::string& path, const ModelFile& model);

} // namespace Scene
