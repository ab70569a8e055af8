// Models: the resource behind model instances. Up to 16 materials, up to
// 16 subsets whose geometry lives in the shared vertex and index pools, an
// optional skeleton of bind poses, and a bounding box. Registered in the
// MeshContainer beside the meshes and shared by name.
//
// Two forms load:
// - the binary mesh file of the meshes (hut.obj is read from hut.bin): one
//   subset per material, the static mesh vertex, effect collection "model";
// - a tagged container of type "LM", version 0 or 1 (names ending ".lm"):
//   tag 3 the header (u32 subset count S, u32 material count M, box minimum
//   and maximum as three f32 each), tag 1 the S subset blocks, tag 2 the M
//   material records of 844 bytes (see ModelContainerWriter.h for the byte
//   layout of both).
//
// Everything counted in a file is checked against the data and the limits
// (16 materials, 16 subsets, 1024 bones, 20000 indices per material of a
// mesh file, indices within their vertices, material indices within the
// materials); a file that breaks one is refused with a log line naming it,
// and the model stays unloaded with nothing of it kept. Main thread only.
#pragma once

#include "foundation/SharedPtr.h"
#include "foundation/math/Frustum.h"
#include "foundation/math/Matrix4.h"
#include "foundation/resources/Resource.h"
#include "render/buffers/VertexPools.h"
#include "render/effects/EffectMaterial.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class CTexture;
class MeshContainer;
class TaggedContainer;
class TextTokenizer;

namespace Scene {

// The byte layout of an LM container's records (see ModelContainerWriter.h).
struct ModelContainerLayout {
    static constexpr uint32_t kHeaderSize = 32;
    static constexpr uint32_t kNameSize = 32; // subset, material and collection names
    static constexpr uint32_t kFormatSize = 200;
    static constexpr uint32_t kMaterialRecordSize = 844;
    static constexpr uint32_t kMaxParameters = 16;
    static constexpr uint32_t kParameterSize = 44;
    static constexpr uint32_t kValueSize = 40;
    static constexpr uint32_t kMaxRenderStates = 8;
};

// A material of a model: the effect material, the draw queue its subsets
// go to (12 or 7), and the textures its slots point at, held here.
struct ModelMaterial : EffectMaterial {
    static constexpr int32_t kFirstTextureParam = 13; // "tAlbedo" .. "tHeightmap"
    static constexpr int32_t kTextureParams = 6;

    int32_t drawQueue = 7;
    std::array<SharedPtr<CTexture>, kTextureParams> textures;
};

struct ModelSubset {
    std::string name; // "unknown" for mesh-file models
    GeometryBinding geometry; // triangle lists; owns its pool blocks
    int32_t materialIndex = -1;
    // 1 skinned (the format has blend weights), 0 rigid (a four-float
    // position), -1 neither.
    int32_t skinningMode = -1;
    uint32_t boneCount = 0;
};

class Model : public Resource {
public:
    static constexpr uint32_t kMaxMaterials = 16;
    static constexpr uint32_t kMaxSubsets = 16;
    static constexpr uint32_t kMaxBones = 1024;
    static constexpr uint32_t kMaxIndicesPerMaterial = 20000;
    static constexpr float kEmptyBoxMinimum = 100000.0f;
    static constexpr float kEmptyBoxMaximum = -100000.0f;
    static constexpr uint32_t kHeaderTag = 3;
    static constexpr uint32_t kGeometryTag = 1;
    static constexpr uint32_t kMaterialTag = 2;

    // The model of a file from the container: names of more than three
    // characters that do not end in ".lm" have their last three replaced by
    // "bin". The registered model of that name, else a new one loaded and
    // registered. Empty (logged) when it does not load, when the name is
    // registered as a resource of another kind, or without a container:
    // a failed name stays free, so a later request tries the file again.
    static SharedPtr<Model> getModel(MeshContainer* container, const std::string& name);

    // Scale 1, the empty box, no subsets.
    explicit Model(const std::string& name);
    // Returns the subsets' geometry to the pools.
    ~Model() override;

    // Names ending ".lm" (and names of three characters or fewer) are read
    // as containers, others as binary mesh files; the arguments are ignored.
    void load(const void* data, uint32_t size) override;
    // Returns every range to the pools and forgets subsets, materials,
    // bones and the box.
    void unload() override;

    // True when the model was filled (the loaded flag is set then).
    virtual bool parseContainer(const TaggedContainer& container);
    virtual bool parseMeshFile(TextTokenizer& stream);
    // One parameter of a container material: a texture name (ids 13..18)
    // or four floats (ids 22 and 26) in the 40-byte value. False for any
    // other id.
    bool applyMaterialParameter(ModelMaterial& material, uint32_t id, const uint8_t* value);

    float scale = 1.0f;
    // Model space; the empty box (min 100000, max -100000) until a load supplies one.
    BoxRanges box;
    uint32_t materialCount = 0;
    std::array<ModelMaterial, kMaxMaterials> materials;
    uint32_t subsetCount = 0;
    std::array<ModelSubset, kMaxSubsets> subsets;
    uint32_t totalBoneCount = 0;
    // One per bone, in subset order, then bone order.
    std::vector<std::string> boneNames;
    // Column-vector form: the inverse of each bone's bind pose.
    std::vector<Matrix4> inverseBindMatrices;

private:
    void resetBox();
    // Logs why the file is refused and frees what the parse had made.
    bool refuse(const char* format, ...) __attribute__((format(printf, 2, 3)));
    bool parseSubsets(const uint8_t* data, uint32_t size, uint32_t subsetTotal);
    bool parseMaterials(const uint8_t* data, uint32_t size, uint32_t materialTotal);
};

} // namespace Scene
