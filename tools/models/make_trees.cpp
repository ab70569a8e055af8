// Makes the plants of the tactical maps and the figure of the scenery's
// skinned models: an oak, a poplar, a bush and a tuft of grass as static
// mesh files of boxes (drawn at an eighth of their file size), the oak's
// and the poplar's bird points, a two-part soldier as skinned meshes (near
// and far) with the animations "stay" and "walk", and their 32 x 32 TGA
// textures drawn from hashed noise.
//
//   make_trees <folder>      writes Trees/..., Trees/Models/... and Figures/... below the folder
//
// The output is the same bytes on every run: Data/Objects holds it, and a
// test compares a fresh run with what is committed.
#include "foundation/files/FileWriter.h"

#include "support/AnimationFileWriter.h"
#include "support/MeshFileWriter.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

using namespace testing_support;

namespace {

struct Box {
    float centre[3];
    float extent[3];
    uint32_t material;
    // The band of the texture the box shows: v from v0 to v1.
    float v0 = 0.0f;
    float v1 = 1.0f;
};

// The boxes as one mesh: each box a subset of its material.
MeshFile boxesMesh(const std::vector<MeshFileMaterial>& materials, const std::vector<Box>& boxes)
{
    MeshFile mesh;
    mesh.materials = materials;
    for (const Box& box : boxes) {
        std::vector<BoxCorner> corners;
        std::vector<uint16_t> indices;
        const float origin[3] = { 0, 0, 0 };
        boxGeometry(1.0f, origin, true, corners, indices);
        const auto base = static_cast<uint16_t>(mesh.vertices.size());
        for (const BoxCorner& c : corners) {
            MeshFileVertex vertex {};
            for (int k = 0; k < 3; ++k) {
                vertex.position[k] = box.centre[k] + c[k] * box.extent[k];
                vertex.normal[k] = c[3 + k];
            }
            vertex.colour = 0xFFFFFFFFu;
            vertex.u = c[6];
            vertex.v = box.v0 + (box.v1 - box.v0) * c[7];
            mesh.vertices.push_back(vertex);
        }
        for (uint16_t index : indices) {
            mesh.indices.push_back(static_cast<uint16_t>(base + index));
        }
        mesh.attributes.resize(mesh.indices.size() / 3, box.material);
    }
    return mesh;
}

MeshFileMaterial material(const std::string& name, const std::string& texture)
{
    MeshFileMaterial made;
    made.name = name;
    made.texture = texture;
    return made;
}

uint32_t hashNoise(uint32_t x, uint32_t y, uint32_t seed)
{
    uint32_t h = x * 374761393u + y * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

struct Rgb {
    uint8_t r, g, b;
};

// 32 x 32, 32 bits, bottom-up: the base colour (the lower half's, then the
// upper half's) darkened by noise; texels of the holes' chance are fully
// transparent.
std::string tga(Rgb lower, Rgb upper, uint32_t seed, uint32_t holesPerHundred)
{
    std::string out(18, '\0');
    out[2] = 2;
    out[12] = 32;
    out[14] = 32;
    out[16] = 32;
    out[17] = 8;
    for (uint32_t y = 0; y < 32; ++y) {
        for (uint32_t x = 0; x < 32; ++x) {
            const uint32_t n = hashNoise(x, y, seed);
            const uint8_t r = y < 16 ? lower.r : upper.r;
            const uint8_t g = y < 16 ? lower.g : upper.g;
            const uint8_t b = y < 16 ? lower.b : upper.b;
            const float shade = 0.7f + 0.3f * static_cast<float>(n & 0xFF) / 255.0f;
            out += static_cast<char>(static_cast<uint8_t>(b * shade));
            out += static_cast<char>(static_cast<uint8_t>(g * shade));
            out += static_cast<char>(static_cast<uint8_t>(r * shade));
            out += static_cast<char>((n >> 8) % 100 < holesPerHundred ? 0 : 255);
        }
    }
    return out;
}

AnimationFileBone bone(const char* name, float y, float turn)
{
    AnimationFileBone made;
    made.name = name;
    made.position[1] = y;
    made.rotation[1] = std::sin(turn * 0.5f);
    made.rotation[3] = std::cos(turn * 0.5f);
    return made;
}

// 30 frames: the body bobs and the head looks from side to side while walking.
AnimationFile figureAnimation(bool walking)
{
    constexpr float kSplit = 30.0f;
    AnimationFile file;
    file.boneCount = 2;
    for (int f = 0; f < 30; ++f) {
        const float phase = static_cast<float>(f) / 30.0f * 6.2831853f;
        AnimationFileFrame frame;
        frame.flag = 1.0f;
        const float bob = walking ? 2.0f * std::fabs(std::sin(phase)) : 0.0f;
        const float turn = walking ? 0.6f * std::sin(phase) : 0.0f;
        frame.bones = { bone("Geom_Head", kSplit + bob, turn), bone("Geom_Root", bob, 0.0f) };
        file.frames.push_back(frame);
    }
    return file;
}

// The far model is coarser: its two parts are fatter boxes, so the switch
// shows when the soldier walks past it.
SkinnedMeshFile figureMesh(const std::string& texture, float half)
{
    SkinnedMeshFile mesh = twoBoneMesh(half, 30.0f);
    mesh.materials[0] = material("uniform", texture);
    return mesh;
}

bool writeBytes(const std::filesystem::path& path, const std::string& bytes)
{
    std::filesystem::create_directories(path.parent_path());
    if (!core::writeFileReplacing(path.string(), bytes.data(), bytes.size())) {
        std::fprintf(stderr, "make_trees: cannot write %s\n", path.string().c_str());
        return false;
    }
    return true;
}

std::string birdPoints(const std::vector<std::array<float, 3>>& points)
{
    std::string text = "<?xml version=\"1.0\" ?>\n<All>\n";
    for (const auto& p : points) {
        char line[160];
        std::snprintf(line, sizeof line,
            "    <BirdPos>\n        <Translate X=\"%g\" Y=\"%g\" Z=\"%g\" />\n    </BirdPos>\n", p[0], p[1],
            p[2]);
        text += line;
    }
    return text + "</All>\n";
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_trees <folder>\n");
        return 2;
    }
    const std::filesystem::path root = argv[1];
    // One material: the instanced renderer draws a mesh with its first
    // material's texture, so bark (lower half) and leaves (upper) share it.
    const std::vector<MeshFileMaterial> tree { material("tree", "tree.tga") };
    constexpr float kBark0 = 0.55f;
    constexpr float kBark1 = 0.95f;
    constexpr float kLeaves0 = 0.05f;
    constexpr float kLeaves1 = 0.45f;
    const std::vector<MeshFileMaterial> grass { material("blades", "grass_blades.tga") };
    const std::pair<const char*, MeshFile> meshes[] = {
        { "Trees/Models/oak.bin",
            boxesMesh(tree,
                { Box { { 0, 24, 0 }, { 3, 24, 3 }, 0, kBark0, kBark1 },
                    Box { { 0, 60, 0 }, { 20, 16, 20 }, 0, kLeaves0, kLeaves1 } }) },
        { "Trees/Models/poplar.bin",
            boxesMesh(tree,
                { Box { { 0, 16, 0 }, { 2, 16, 2 }, 0, kBark0, kBark1 },
                    Box { { 0, 64, 0 }, { 9, 36, 9 }, 0, kLeaves0, kLeaves1 } }) },
        { "Trees/Models/bush.bin",
            boxesMesh(tree, { Box { { 0, 8, 0 }, { 12, 8, 12 }, 0, kLeaves0, kLeaves1 } }) },
        { "Trees/Models/grass.bin", boxesMesh(grass, { Box { { 0, 3, 0 }, { 10, 3, 10 }, 0 } }) },
    };
    for (const auto& [name, mesh] : meshes) {
        if (!writeBytes(root / name, meshFileBytes(mesh))) {
            return 1;
        }
    }
    const std::pair<const char*, std::string> files[] = {
        { "Trees/Models/tree.tga", tga({ 96, 70, 44 }, { 60, 120, 40 }, 1, 0) },
        { "Trees/Models/grass_blades.tga", tga({ 110, 150, 60 }, { 110, 150, 60 }, 3, 40) },
        { "Trees/oak_birds.xml",
            birdPoints({ { 0, 6.0f, 1.2f }, { 1.2f, 5.5f, 0 }, { -1.0f, 6.2f, -0.8f } }) },
        { "Trees/poplar_birds.xml", birdPoints({ { 0, 8.5f, 0.5f } }) },
        { "Figures/soldier.skin", skinnedMeshFileBytes(figureMesh("soldier_uniform.tga", 15.0f)) },
        { "Figures/soldier_far.skin", skinnedMeshFileBytes(figureMesh("soldier_far.tga", 22.0f)) },
        { "Figures/soldier_stay.anm", animationFileBytes(figureAnimation(false)) },
        { "Figures/soldier_walk.anm", animationFileBytes(figureAnimation(true)) },
        { "Figures/soldier_uniform.tga", tga({ 120, 110, 70 }, { 120, 110, 70 }, 4, 0) },
        { "Figures/soldier_far.tga", tga({ 200, 60, 40 }, { 200, 60, 40 }, 5, 0) },
    };
    for (const auto& [name, bytes] : files) {
        if (!writeBytes(root / name, bytes)) {
            return 1;
        }
    }
    return 0;
}
