// Writes mesh and skinned-mesh files in the game's binary layouts, for
// tests and the fuzz seeds: the data as records, the bytes as the loaders
// read them (optionally as one compressed block).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

struct MeshFileMaterial {
    std::string name = "material";
    std::string texture;
    std::string secondTexture;
    bool twoSided = false;
    bool hasSecondTexture = false;
    float firstVector[3] = { 0, 0, 0 };
    float secondVector[3] = { 0, 0, 0 };
    bool thirdFlag = false;
    int32_t integer = -1;
};

struct MeshFileVertex {
    float position[3];
    float normal[3];
    uint32_t colour;
    float u;
    float v;
};

struct MeshFile {
    std::vector<MeshFileMaterial> materials;
    std::vector<MeshFileVertex> vertices;
    std::vector<uint16_t> indices;
    std::vector<uint32_t> attributes;
    bool hasBox = false;
    float box[6] = {};
};

struct SkinnedFileBone {
    std::string name;
    int32_t integer = 0;
    float bind[16] = { 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1 };
};

struct SkinnedFileVertex {
    float position[3];
    float normal[3];
    float u;
    float v;
    float weights[4];
    float bones[4];
};

struct SkinnedMeshFile {
    uint8_t version = 10;
    std::vector<MeshFileMaterial> materials;
    std::vector<SkinnedFileBone> bones;
    std::vector<SkinnedFileVertex> vertices;
    std::vector<uint16_t> indices;
    std::vector<uint32_t> attributes;
};

std::string meshFileBytes(const MeshFile& mesh);
std::string skinnedMeshFileBytes(const SkinnedMeshFile& mesh);
// u32 compressed length, u32 length, zlib stream.
std::string compressedBlock(const std::string& bytes);

// One corner of a box: position, normal, u, v.
using BoxCorner = std::array<float, 8>;
// The 24 corners (four per side) and 12 faces of a box of edge 2 * half
// around `centre` whose front faces Direct3D draws (clockwise seen from
// outside): as they are when the coordinates are kept, or mirrored when the
// loader turns them left-handed by negating z (reversing every winding).
// Two faces per side, sides in the order -z, +z, -x, +x, -y, +y.
void boxGeometry(float half, const float centre[3], bool mirroredAtLoad, std::vector<BoxCorner>& corners,
    std::vector<uint16_t>& indices);

// A box of edge 2 * half around `centre`: 24 vertices, 12 faces, one
// material per pair of opposite sides (three materials).
MeshFile boxMesh(float half, const float centre[3], uint32_t colour);
// Two boxes stacked along y, the lower on bone 0 ("Geom_Root"), the upper
// on bone 1 ("Geom_Head") whose bind pose sits at height `split`.
SkinnedMeshFile twoBoneMesh(float half, float split);

} // namespace testing_support
