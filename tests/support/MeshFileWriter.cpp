/*
 * Serializes test meshes into the byte layouts the loaders read, and builds box geometry to fill
 * them. Every number goes out little-endian through putU8, putU16 and putU32, and floats go out as
 * their raw bit patterns. meshFileBytes and skinnedMeshFileBytes share the material and triangle
 * sections. boxGeometry produces the corners and winding that boxMesh and twoBoneMesh turn into
 * records. compressedBlock wraps any finished byte string in a zlib block with its two lengths in
 * front.
 */
#include "support/MeshFileWriter.h"

#include <zlib.h>

#include <array>
#include <cstring>

namespace testing_support {

namespace {

void putU8(std::string& out, uint8_t value)
{
    out.push_back(static_cast<char>(value));
}

// Lowest byte first: 0x12345678 comes out as 78 56 34 12.
void putU32(std::string& out, uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8) {
        out.push_back(static_cast<char>((value >> shift) & 0xFF));
    }
}

void putFloats(std::string& out, const float* values, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        uint32_t bits = 0;
        // The bits are copied unchanged, so 1.0f is written as 00 00 80 3F.
        std::memcpy(&bits, &values[i], 4);
        putU32(out, bits);
    }
}

void putU16(std::string& out, uint16_t value)
{
    putU8(out, static_cast<uint8_t>(value & 0xFF));
    putU8(out, static_cast<uint8_t>(value >> 8));
}

void putMaterial(std::string& out, const MeshFileMaterial& m)
{
    // Each string ends at a newline with no length in front. The flags are the characters '1' and
    // '0', not the bytes 1 and 0.
    out += m.name + "\n" + m.texture + "\n" + m.secondTexture + "\n";
    putU8(out, m.twoSided ? '1' : '0');
    putU8(out, m.hasSecondTexture ? '1' : '0');
    putFloats(out, m.firstVector, 3);
    putFloats(out, m.secondVector, 3);
    putU8(out, m.thirdFlag ? '1' : '0');
    // The default -1 is written as FF FF FF FF.
    putU32(out, static_cast<uint32_t>(m.integer));
}

void putTriangles(
    std::string& out, const std::vector<uint16_t>& indices, const std::vector<uint32_t>& attributes)
{
    // This counts indices, not triangles: a box gives 36. The attribute count follows on its own.
    putU32(out, static_cast<uint32_t>(indices.size()));
    for (uint16_t index : indices) {
        putU16(out, index);
    }
    putU32(out, static_cast<uint32_t>(attributes.size()));
    for (uint32_t attribute : attributes) {
        putU32(out, attribute);
    }
}

} // namespace

void boxGeometry(float half, const float centre[3], bool mirroredAtLoad, std::vector<BoxCorner>& corners,
    std::vector<uint16_t>& indices)
{
    // Each side lists its outward normal n, then the in-plane axes u and v that span its square.
    const float axes[6][3][3] = {
        { { 0, 0, -1 }, { 1, 0, 0 }, { 0, 1, 0 } },
        { { 0, 0, 1 }, { 1, 0, 0 }, { 0, 1, 0 } },
        { { -1, 0, 0 }, { 0, 0, 1 }, { 0, 1, 0 } },
        { { 1, 0, 0 }, { 0, 0, 1 }, { 0, 1, 0 } },
        { { 0, -1, 0 }, { 1, 0, 0 }, { 0, 0, 1 } },
        { { 0, 1, 0 }, { 1, 0, 0 }, { 0, 0, 1 } },
    };
    const float square[4][2] = { { -1, -1 }, { 1, -1 }, { 1, 1 }, { -1, 1 } };
    for (int f = 0; f < 6; ++f) {
        const float* n = axes[f][0];
        const float* u = axes[f][1];
        const float* v = axes[f][2];
        for (const auto& s : square) {
            BoxCorner corner {};
            for (int k = 0; k < 3; ++k) {
                // For the -z side with half 1 and centre 0, s = (-1, -1) gives (0, 0, -1) - (1, 0,
                // 0) - (0, 1, 0) = (-1, -1, -1).
                corner[k] = centre[k] + half * (n[k] + s[0] * u[k] + s[1] * v[k]);
                corner[3 + k] = n[k];
            }
            // s runs from -1..1 and maps to 0..1, so corner 0 gets (0, 0) and corner 2 gets (1,
            // 1).
            corner[6] = (s[0] + 1) * 0.5f;
            corner[7] = (s[1] + 1) * 0.5f;
            corners.push_back(corner);
        }
        // With (u x v) . n > 0 the order 0, 1, 2 has its normal outwards.
        const float cross[3]
            = { u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0] };
        // For the -z side, u x v is (0, 0, 1) and its dot with n is -1, so along is false.
        const bool along = cross[0] * n[0] + cross[1] * n[1] + cross[2] * n[2] > 0;
        const uint16_t base = static_cast<uint16_t>(f * 4);
        const uint16_t order[6] = { 0, 1, 2, 0, 2, 3 };
        const uint16_t reversed[6] = { 0, 2, 1, 0, 3, 2 };
        for (int i = 0; i < 6; ++i) {
            // keep holds when exactly one of along and mirroredAtLoad does. The -z side takes 0,
            // 2, 1, 0, 3, 2 unmirrored and 0, 1, 2, 0, 2, 3 mirrored; both split the square along
            // the diagonal from corner 0 to corner 2.
            const bool keep = along != mirroredAtLoad;
            indices.push_back(static_cast<uint16_t>(base + (keep ? order[i] : reversed[i])));
        }
    }
}

std::string meshFileBytes(const MeshFile& mesh)
{
    std::string out;
    // The material count is written as a single byte.
    putU8(out, static_cast<uint8_t>(mesh.materials.size()));
    for (const MeshFileMaterial& m : mesh.materials) {
        putMaterial(out, m);
    }
    putU32(out, static_cast<uint32_t>(mesh.vertices.size()));
    for (const MeshFileVertex& v : mesh.vertices) {
        putFloats(out, v.position, 3);
        putFloats(out, v.normal, 3);
        putU32(out, v.colour);
        // Colour sits between normal and u here; the skinned vertex has no colour.
        putFloats(out, &v.u, 1);
        putFloats(out, &v.v, 1);
    }
    putTriangles(out, mesh.indices, mesh.attributes);
    // The six floats are written only when hasBox is set, with no flag in the bytes to announce
    // them.
    if (mesh.hasBox) {
        putFloats(out, mesh.box, 6);
    }
    return out;
}

std::string skinnedMeshFileBytes(const SkinnedMeshFile& mesh)
{
    std::string out;
    // Unlike the plain layout, this one starts with the version byte (10 by default) and writes no
    // box.
    putU8(out, mesh.version);
    putU8(out, static_cast<uint8_t>(mesh.materials.size()));
    for (const MeshFileMaterial& m : mesh.materials) {
        putMaterial(out, m);
    }
    putU32(out, static_cast<uint32_t>(mesh.bones.size()));
    for (const SkinnedFileBone& bone : mesh.bones) {
        out += bone.name + "\n";
        putU32(out, static_cast<uint32_t>(bone.integer));
        putFloats(out, bone.bind, 16);
    }
    putU32(out, static_cast<uint32_t>(mesh.vertices.size()));
    for (const SkinnedFileVertex& v : mesh.vertices) {
        putFloats(out, v.position, 3);
        putFloats(out, v.normal, 3);
        putFloats(out, &v.u, 1);
        putFloats(out, &v.v, 1);
        putFloats(out, v.weights, 4);
        // Bone indices go out as floats, just like the weights.
        putFloats(out, v.bones, 4);
    }
    putTriangles(out, mesh.indices, mesh.attributes);
    return out;
}

std::string compressedBlock(const std::string& bytes)
{
    // compressBound gives the largest output compress2 can produce; compress2 stores the actual
    // size back into length, which then trims the buffer.
    uLongf length = compressBound(static_cast<uLong>(bytes.size()));
    std::string stream(length, '\0');
    compress2(reinterpret_cast<Bytef*>(stream.data()), &length, reinterpret_cast<const Bytef*>(bytes.data()),
        static_cast<uLong>(bytes.size()), Z_DEFAULT_COMPRESSION);
    stream.resize(length);
    std::string out;
    // The compressed size comes first, then the original size, then the stream.
    putU32(out, static_cast<uint32_t>(stream.size()));
    putU32(out, static_cast<uint32_t>(bytes.size()));
    return out + stream;
}

MeshFile boxMesh(float half, const float centre[3], uint32_t colour)
{
    MeshFile mesh;
    for (int i = 0; i < 3; ++i) {
        MeshFileMaterial m;
        m.name = "side" + std::to_string(i);
        mesh.materials.push_back(m);
    }
    std::vector<BoxCorner> corners;
    // This box is wound for the mirrored case, unlike twoBoneMesh, which passes false.
    boxGeometry(half, centre, true, corners, mesh.indices);
    for (size_t face = 0; face < mesh.indices.size() / 3; ++face) {
        // The 12 faces get 0,0,0,0,1,1,1,1,2,2,2,2: -z and +z use material 0, -x and +x use 1, -y
        // and +y use 2.
        mesh.attributes.push_back(static_cast<uint32_t>(face / 4)); // a material per pair of opposite sides
    }
    for (const auto& c : corners) {
        mesh.vertices.push_back(
            MeshFileVertex { { c[0], c[1], c[2] }, { c[3], c[4], c[5] }, colour, c[6], c[7] });
    }
    return mesh;
}

SkinnedMeshFile twoBoneMesh(float half, float split)
{
    SkinnedMeshFile mesh;
    mesh.materials.push_back(MeshFileMaterial());
    SkinnedFileBone root;
    root.name = "Geom_Root";
    SkinnedFileBone head;
    head.name = "Geom_Head";
    head.bind[13] = split; // bind pose translated up (row vectors: fourth row)
    mesh.bones = { root, head };
    // The boxes meet at y = split: with half 0.5 and split 1, the lower spans 0..1 and the upper
    // 1..2.
    const float lower[3] = { 0, split - half, 0 };
    const float upper[3] = { 0, split + half, 0 };
    for (int part = 0; part < 2; ++part) {
        std::vector<BoxCorner> corners;
        std::vector<uint16_t> indices;
        boxGeometry(half, part == 0 ? lower : upper, false, corners, indices);
        // The upper box's indices are shifted past the lower box's 24 vertices.
        const auto base = static_cast<uint16_t>(mesh.vertices.size());
        for (const auto& c : corners) {
            mesh.vertices.push_back(SkinnedFileVertex { { c[0], c[1], c[2] }, { c[3], c[4], c[5] }, c[6],
                c[7], { 1, 0, 0, 0 }, { static_cast<float>(part), 0, 0, 0 } });
        }
        for (uint16_t index : indices) {
            mesh.indices.push_back(static_cast<uint16_t>(base + index));
        }
        // Every face so far gets material 0, the only material there is.
        mesh.attributes.resize(mesh.indices.size() / 3, 0);
    }
    return mesh;
}

} // namespace testing_support
