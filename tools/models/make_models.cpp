// Makes the game's small models and their textures: a crate, a field gun
// and a farmhouse, as LM containers written with the engine's own writer,
// and 64 x 64 TGA textures drawn from stripes and hashed noise.
//
//   make_models <folder>      writes crate.lm, fieldgun.lm, house.lm and the textures
//
// The output is the same bytes on every run: Data/Models holds it, and a
// test compares a fresh run with what is committed.
#include "foundation/files/FileWriter.h"
#include "render/mesh/Mesh.h"
#include "render/model/ModelContainerWriter.h"
#include "render/model/TaggedContainer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct V3 {
    float x, y, z;
};

V3 operator+(V3 a, V3 b)
{
    return { a.x + b.x, a.y + b.y, a.z + b.z };
}
V3 operator-(V3 a, V3 b)
{
    return { a.x - b.x, a.y - b.y, a.z - b.z };
}
V3 operator*(V3 a, float s)
{
    return { a.x * s, a.y * s, a.z * s };
}
float dot(V3 a, V3 b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
V3 cross(V3 a, V3 b)
{
    return { a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x };
}
V3 normalised(V3 a)
{
    const float length = std::sqrt(dot(a, a));
    return length > 0 ? a * (1.0f / length) : a;
}

constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr float kPi = 3.14159265f;

// One subset's geometry in the engine's static vertex, left-handed, front
// faces clockwise seen from outside (as Direct3D culls them).
struct Part {
    std::vector<MeshVertex> vertices;
    std::vector<uint16_t> indices;

    uint16_t vertex(V3 p, V3 n, float u, float v, uint32_t colour)
    {
        MeshVertex out {};
        out.position[0] = p.x;
        out.position[1] = p.y;
        out.position[2] = p.z;
        out.normal[0] = n.x;
        out.normal[1] = n.y;
        out.normal[2] = n.z;
        out.colour = colour;
        out.u = u;
        out.v = v;
        vertices.push_back(out);
        return static_cast<uint16_t>(vertices.size() - 1);
    }

    // A triangle facing `outward`; its winding is chosen to match.
    void triangle(uint16_t a, uint16_t b, uint16_t c, V3 outward)
    {
        const V3 pa { vertices[a].position[0], vertices[a].position[1], vertices[a].position[2] };
        const V3 pb { vertices[b].position[0], vertices[b].position[1], vertices[b].position[2] };
        const V3 pc { vertices[c].position[0], vertices[c].position[1], vertices[c].position[2] };
        if (dot(cross(pb - pa, pc - pa), outward) >= 0) {
            indices.insert(indices.end(), { a, b, c });
        } else {
            indices.insert(indices.end(), { a, c, b });
        }
    }

    // A flat quad of corners in order around it; texture metres per repeat `tile`.
    void quad(V3 p0, V3 p1, V3 p2, V3 p3, uint32_t colour, float tile)
    {
        const V3 n = normalised(cross(p1 - p0, p3 - p0));
        const float width = std::sqrt(dot(p1 - p0, p1 - p0)) / tile;
        const float height = std::sqrt(dot(p3 - p0, p3 - p0)) / tile;
        const uint16_t a = vertex(p0, n, 0, height, colour);
        const uint16_t b = vertex(p1, n, width, height, colour);
        const uint16_t c = vertex(p2, n, width, 0, colour);
        const uint16_t d = vertex(p3, n, 0, 0, colour);
        triangle(a, b, c, n);
        triangle(a, c, d, n);
    }

    // A solid of eight corners: bottom face 0..3 and top face 4..7, each
    // going round the same way. Sides face away from the centre.
    void hexahedron(const std::array<V3, 8>& c, uint32_t colour, float tile)
    {
        V3 centre { 0, 0, 0 };
        for (const V3& p : c) {
            centre = centre + p * 0.125f;
        }
        const int faces[6][4] = { { 0, 1, 2, 3 }, { 4, 5, 6, 7 }, { 0, 1, 5, 4 }, { 1, 2, 6, 5 },
            { 2, 3, 7, 6 }, { 3, 0, 4, 7 } };
        for (const auto& f : faces) {
            V3 p[4] = { c[f[0]], c[f[1]], c[f[2]], c[f[3]] };
            const V3 n = cross(p[1] - p[0], p[3] - p[0]);
            if (dot(n, (p[0] + p[2]) * 0.5f - centre) < 0) {
                std::swap(p[1], p[3]);
            }
            quad(p[0], p[1], p[2], p[3], colour, tile);
        }
    }

    void box(V3 centre, V3 half, uint32_t colour, float tile)
    {
        const V3 lo = centre - half;
        const V3 hi = centre + half;
        hexahedron({ V3 { lo.x, lo.y, lo.z }, V3 { hi.x, lo.y, lo.z }, V3 { hi.x, lo.y, hi.z },
                       V3 { lo.x, lo.y, hi.z }, V3 { lo.x, hi.y, lo.z }, V3 { hi.x, hi.y, lo.z },
                       V3 { hi.x, hi.y, hi.z }, V3 { lo.x, hi.y, hi.z } },
            colour, tile);
    }

    // A closed cylinder between two points.
    void cylinder(V3 from, V3 to, float radius, int segments, uint32_t colour)
    {
        const V3 axis = normalised(to - from);
        const V3 helper = std::fabs(axis.y) < 0.9f ? V3 { 0, 1, 0 } : V3 { 1, 0, 0 };
        const V3 side = normalised(cross(axis, helper));
        const V3 up = cross(side, axis);
        auto around = [&](int k) {
            const float angle = 2.0f * kPi * static_cast<float>(k) / static_cast<float>(segments);
            return side * std::cos(angle) + up * std::sin(angle);
        };
        for (int k = 0; k < segments; ++k) {
            const V3 d0 = around(k);
            const V3 d1 = around(k + 1);
            const float u0 = static_cast<float>(k) / static_cast<float>(segments);
            const float u1 = static_cast<float>(k + 1) / static_cast<float>(segments);
            const uint16_t a = vertex(from + d0 * radius, d0, u0, 1, colour);
            const uint16_t b = vertex(to + d0 * radius, d0, u0, 0, colour);
            const uint16_t c = vertex(to + d1 * radius, d1, u1, 0, colour);
            const uint16_t d = vertex(from + d1 * radius, d1, u1, 1, colour);
            const V3 outward = (d0 + d1) * 0.5f;
            triangle(a, b, c, outward);
            triangle(a, c, d, outward);
        }
        for (const auto& [centre, normal] : { std::pair { from, axis * -1.0f }, std::pair { to, axis } }) {
            const uint16_t middle = vertex(centre, normal, 0.5f, 0.5f, colour);
            for (int k = 0; k < segments; ++k) {
                const V3 d0 = around(k);
                const V3 d1 = around(k + 1);
                const uint16_t a = vertex(centre + d0 * radius, normal, 0.5f + 0.5f * dot(d0, side),
                    0.5f + 0.5f * dot(d0, up), colour);
                const uint16_t b = vertex(centre + d1 * radius, normal, 0.5f + 0.5f * dot(d1, side),
                    0.5f + 0.5f * dot(d1, up), colour);
                triangle(middle, a, b, normal);
            }
        }
    }
};

// ---------------------------------------------------------------------------
// Textures

// A repeatable hash of a texel and a seed: 0..1.
float noise(int x, int y, uint32_t seed)
{
    uint32_t h
        = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return static_cast<float>(h & 0xFFFF) / 65535.0f;
}

struct Rgb {
    float r, g, b;
};

using Shader = Rgb (*)(int x, int y);
constexpr int kTextureSize = 64;

Rgb shade(Rgb base, float amount)
{
    return { base.r * amount, base.g * amount, base.b * amount };
}

// Planks running across, a dark seam every 16 texels, grain along them.
Rgb planks(int x, int y)
{
    const int board = y / 16;
    if (y % 16 == 0) {
        return { 60, 38, 20 };
    }
    const float grain = 0.85f
        + 0.1f * std::sin(static_cast<float>(x) * 0.35f + static_cast<float>(board) * 2.1f)
        + 0.08f * noise(x / 4, y, 7);
    return shade({ 150, 104, 62 }, grain * (0.92f + 0.05f * static_cast<float>(board % 2)));
}

// Field-grey paint, worn a little.
Rgb paint(int x, int y)
{
    const float wear = noise(x, y, 11) > 0.97f ? 1.25f : 1.0f;
    return shade({ 96, 104, 88 }, (0.9f + 0.12f * noise(x / 2, y / 2, 3)) * wear);
}

// Dark wheel wood with rings of grain.
Rgb wheelWood(int x, int y)
{
    const float grain = 0.8f + 0.15f * std::sin(static_cast<float>(y) * 0.6f + 3.0f * noise(x / 8, 0, 5));
    return shade({ 110, 76, 44 }, grain);
}

// Lime plaster: pale with blotches.
Rgb plaster(int x, int y)
{
    const float blotch = 0.88f + 0.08f * noise(x / 8, y / 8, 13) + 0.04f * noise(x, y, 17);
    return shade({ 228, 218, 196 }, blotch);
}

// Rows of clay tiles, each row darker at its lower edge, staggered.
Rgb tiles(int x, int y)
{
    const int row = y / 8;
    const int column = (x + (row % 2) * 4) / 8;
    const float edge = (y % 8 == 7 || (x + (row % 2) * 4) % 8 == 0) ? 0.6f : 1.0f;
    const float tone = 0.85f + 0.15f * noise(column, row, 19);
    return shade({ 158, 72, 48 }, edge * tone);
}

// Dark stained timber of doors and frames.
Rgb timber(int x, int y)
{
    return shade({ 72, 52, 36 }, 0.85f + 0.15f * noise(x / 2, y, 23));
}

// Uncompressed 24-bit TGA, rows from the bottom.
std::vector<uint8_t> tga(Shader shader)
{
    std::vector<uint8_t> out(18, 0);
    out[2] = 2;
    out[12] = kTextureSize & 0xFF;
    out[13] = kTextureSize >> 8;
    out[14] = kTextureSize & 0xFF;
    out[15] = kTextureSize >> 8;
    out[16] = 24;
    for (int row = kTextureSize - 1; row >= 0; --row) {
        for (int x = 0; x < kTextureSize; ++x) {
            const Rgb c = shader(x, row);
            auto channel = [](float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 255.0f)); };
            out.push_back(channel(c.b));
            out.push_back(channel(c.g));
            out.push_back(channel(c.r));
        }
    }
    return out;
}

// ---------------------------------------------------------------------------
// Models

Scene::ModelFileMaterial material(const std::string& name, const std::string& texture)
{
    Scene::ModelFileMaterial out;
    out.name = name;
    out.collection = "model";
    out.kind = 0;
    out.parameters.push_back({ 13, texture, {} });
    out.parameters.push_back({ 26, "", { 1, 1, 1, 1 } });
    out.renderStates.push_back({ 9, 1 }); // USE_VC: the vertex colour tints the texture
    out.renderStates.push_back({ 11, 1 }); // NO_ALPHA
    return out;
}

void addSubset(Scene::ModelFile& model, const std::string& name, int16_t materialIndex, const Part& part)
{
    Scene::ModelFileSubset subset;
    subset.name = name;
    subset.materialIndex = materialIndex;
    subset.format = Scene::staticModelVertexFormat();
    subset.vertexCount = static_cast<uint32_t>(part.vertices.size());
    const auto* bytes = reinterpret_cast<const uint8_t*>(part.vertices.data());
    subset.vertices.assign(bytes, bytes + part.vertices.size() * sizeof(MeshVertex));
    subset.indices = part.indices;
    for (const MeshVertex& v : part.vertices) {
        for (int k = 0; k < 3; ++k) {
            model.boxMinimum[k] = std::min(model.boxMinimum[k], v.position[k]);
            model.boxMaximum[k] = std::max(model.boxMaximum[k], v.position[k]);
        }
    }
    model.subsets.push_back(std::move(subset));
}

Scene::ModelFile emptyModel()
{
    Scene::ModelFile model;
    model.boxMinimum = { 1e9f, 1e9f, 1e9f };
    model.boxMaximum = { -1e9f, -1e9f, -1e9f };
    return model;
}

// An ammunition crate of planks with darker battens round it, 1.0 x 0.6 x 0.6 m.
Scene::ModelFile crate()
{
    Scene::ModelFile model = emptyModel();
    model.materials.push_back(material("crate_planks", "crate_wood.tga"));
    Part part;
    part.box({ 0, 0.3f, 0 }, { 0.5f, 0.3f, 0.3f }, kWhite, 0.6f);
    for (float x : { -0.42f, 0.42f }) {
        part.box({ x, 0.3f, 0 }, { 0.04f, 0.31f, 0.31f }, 0xFFB09070u, 0.6f);
    }
    part.box({ 0, 0.6f, 0 }, { 0.2f, 0.015f, 0.06f }, 0xFF8A7050u, 0.6f); // the lid's grip
    addSubset(model, "crate", 0, part);
    return model;
}

// A light field gun of 1914: two wooden wheels on an axle, the
// shield, the barrel over its cradle, and the trail down to the ground.
Scene::ModelFile fieldGun()
{
    Scene::ModelFile model = emptyModel();
    model.materials.push_back(material("gun_paint", "gun_paint.tga"));
    model.materials.push_back(material("gun_wheels", "gun_wood.tga"));
    Part steel;
    steel.cylinder({ -0.75f, 0.65f, 0 }, { 0.75f, 0.65f, 0 }, 0.05f, 12, kWhite); // axle
    steel.box({ 0, 1.0f, -0.05f }, { 0.7f, 0.45f, 0.015f }, kWhite, 1.0f); // shield
    steel.box({ 0, 0.92f, 0.45f }, { 0.09f, 0.08f, 0.55f }, 0xFFD0D0D0u, 1.0f); // cradle
    steel.cylinder({ 0, 1.05f, -0.3f }, { 0, 1.05f, 1.75f }, 0.055f, 16, 0xFFC8C8C8u); // barrel
    steel.cylinder({ 0, 1.05f, 1.65f }, { 0, 1.05f, 1.8f }, 0.07f, 16, 0xFFB0B0B0u); // muzzle ring
    // The trail: from the axle back and down to the spade on the ground.
    steel.hexahedron({ V3 { -0.12f, 0.55f, -0.1f }, V3 { 0.12f, 0.55f, -0.1f }, V3 { 0.08f, 0.0f, -2.3f },
                         V3 { -0.08f, 0.0f, -2.3f }, V3 { -0.12f, 0.75f, -0.1f }, V3 { 0.12f, 0.75f, -0.1f },
                         V3 { 0.08f, 0.12f, -2.3f }, V3 { -0.08f, 0.12f, -2.3f } },
        kWhite, 1.0f);
    steel.box({ 0, 0.1f, -2.3f }, { 0.22f, 0.12f, 0.03f }, 0xFFA0A0A0u, 1.0f); // spade
    addSubset(model, "gun", 0, steel);
    Part wheels;
    for (float x : { -0.8f, 0.8f }) {
        wheels.cylinder({ x - 0.05f, 0.65f, 0 }, { x + 0.05f, 0.65f, 0 }, 0.65f, 24, kWhite);
        wheels.cylinder({ x - 0.09f, 0.65f, 0 }, { x + 0.09f, 0.65f, 0 }, 0.12f, 12, 0xFF707070u); // hub
    }
    addSubset(model, "wheels", 1, wheels);
    return model;
}

// A farmhouse of plastered walls under a tiled gable roof, with a door,
// two windows and a chimney; 7 x 4.5 m, 6 m to the ridge.
Scene::ModelFile house()
{
    Scene::ModelFile model = emptyModel();
    model.materials.push_back(material("house_plaster", "house_plaster.tga"));
    model.materials.push_back(material("house_roof", "house_roof.tga"));
    model.materials.push_back(material("house_timber", "house_timber.tga"));
    const float hx = 3.5f;
    const float hz = 2.25f;
    const float eaves = 3.2f;
    const float ridge = 6.0f;
    Part walls;
    walls.box({ 0, eaves * 0.5f, 0 }, { hx, eaves * 0.5f, hz }, kWhite, 2.0f);
    // The gables close the roof at both ends.
    for (float x : { -hx, hx }) {
        const V3 outward { x, 0, 0 };
        const uint16_t a = walls.vertex({ x, eaves, -hz }, normalised(outward), 0, 1, kWhite);
        const uint16_t b = walls.vertex({ x, eaves, hz }, normalised(outward), 2.25f, 1, kWhite);
        const uint16_t c = walls.vertex({ x, ridge, 0 }, normalised(outward), 1.125f, -0.4f, kWhite);
        walls.triangle(a, b, c, outward);
    }
    addSubset(model, "walls", 0, walls);

    Part roof;
    const float overhang = 0.35f;
    const float rx = hx + overhang;
    const float drop = overhang * (ridge - eaves) / hz;
    for (float side : { -1.0f, 1.0f }) {
        const V3 low0 { -rx, eaves - drop, side * (hz + overhang) };
        const V3 low1 { rx, eaves - drop, side * (hz + overhang) };
        const V3 high1 { rx, ridge, 0 };
        const V3 high0 { -rx, ridge, 0 };
        // Thin slabs, so the roof has an underside too.
        const V3 thick { 0, 0.12f, 0 };
        roof.hexahedron(
            { low0 - thick, low1 - thick, high1 - thick, high0 - thick, low0, low1, high1, high0 }, kWhite,
            1.0f);
    }
    roof.box({ 1.6f, ridge - 0.3f, 0.9f }, { 0.3f, 1.1f, 0.3f }, 0xFFB0A090u, 1.0f); // chimney
    addSubset(model, "roof", 1, roof);

    Part timber;
    timber.box({ -0.8f, 1.05f, -hz - 0.03f }, { 0.5f, 1.05f, 0.05f }, kWhite, 1.0f); // door
    for (float x : { 1.3f, -2.4f }) {
        timber.box({ x, 1.8f, -hz - 0.03f }, { 0.45f, 0.55f, 0.05f }, 0xFF404850u, 1.0f); // windows
    }
    timber.box({ 1.8f, 1.8f, hz + 0.03f }, { 0.45f, 0.55f, 0.05f }, 0xFF404850u, 1.0f);
    addSubset(model, "timber", 2, timber);
    return model;
}

bool writeTexture(const std::string& folder, const std::string& name, Shader shader)
{
    const std::vector<uint8_t> bytes = tga(shader);
    if (!core::writeFileReplacing(folder + "/" + name, bytes.data(), bytes.size())) {
        std::fprintf(stderr, "make_models: cannot write %s/%s\n", folder.c_str(), name.c_str());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_models <folder>\n");
        return 2;
    }
    const std::string folder = argv[1];
    const std::pair<const char*, Scene::ModelFile> models[]
        = { { "crate.lm", crate() }, { "fieldgun.lm", fieldGun() }, { "house.lm", house() } };
    for (const auto& [name, model] : models) {
        if (Scene::writeModelContainer(folder + "/" + name, model) != TaggedContainer::Ok) {
            std::fprintf(stderr, "make_models: cannot write %s/%s\n", folder.c_str(), name);
            return 1;
        }
    }
    const std::pair<const char*, Shader> textures[]
        = { { "crate_wood.tga", planks }, { "gun_paint.tga", paint }, { "gun_wood.tga", wheelWood },
              { "house_plaster.tga", plaster }, { "house_roof.tga", tiles }, { "house_timber.tga", timber } };
    for (const auto& [name, shader] : textures) {
        if (!writeTexture(folder, name, shader)) {
            return 1;
        }
    }
    return 0;
}
