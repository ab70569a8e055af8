// The D3DX mesh of the stand-in: creation limits, adjacency, the in-place
// optimisation with its attribute table and remaps, drawing by subset, and
// the bounding helpers against hand-worked values.
#include "platform/d3d9/D3DXMesh.h"

#include "foundation/log/Log.h"
#include "platform/d3d9/D3D9Backend.h"

#include "support/RenderTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Matches the D3DFVF_XYZ layout: three floats, 12 bytes a vertex.
struct Vertex {
    float x, y, z;
};

// A mesh of the positions, triangles and attributes (FVF position only).
ID3DXMesh* makeMesh(IDirect3DDevice9* device, const std::vector<Vertex>& vertices,
    const std::vector<uint16_t>& indices, const std::vector<DWORD>& attributes)
{
    // The face count is the index count over three; without D3DXMESH_32BIT the mesh has 16-bit
    // indices, and the managed pool lets all three buffers be locked for writing.
    ID3DXMesh* mesh = nullptr;
    if (FAILED(D3DXCreateMeshFVF(static_cast<DWORD>(indices.size() / 3), static_cast<DWORD>(vertices.size()),
            D3DXMESH_MANAGED, D3DFVF_XYZ, device, &mesh))) {
        return nullptr;
    }
    void* data = nullptr;
    mesh->LockVertexBuffer(0, &data);
    std::memcpy(data, vertices.data(), vertices.size() * sizeof(Vertex));
    mesh->UnlockVertexBuffer();
    mesh->LockIndexBuffer(0, &data);
    // Two bytes an index, matching the 16-bit index buffer.
    std::memcpy(data, indices.data(), indices.size() * 2);
    mesh->UnlockIndexBuffer();
    DWORD* attributeData = nullptr;
    mesh->LockAttributeBuffer(0, &attributeData);
    // One attribute DWORD for each face, giving the subset the face is drawn in.
    std::copy(attributes.begin(), attributes.end(), attributeData);
    mesh->UnlockAttributeBuffer();
    return mesh;
}

std::vector<uint16_t> indicesOf(ID3DXMesh* mesh)
{
    void* data = nullptr;
    mesh->LockIndexBuffer(D3DLOCK_READONLY, &data);
    // Reads three 16-bit indices for each face, so it suits only meshes created without
    // D3DXMESH_32BIT.
    std::vector<uint16_t> out(
        static_cast<const uint16_t*>(data), static_cast<const uint16_t*>(data) + mesh->GetNumFaces() * 3);
    mesh->UnlockIndexBuffer();
    return out;
}

} // namespace

TEST(D3DXMesh, CreationLimits)
{
    testing_support::NullRenderDevice device;
    ASSERT_NE(device.device, nullptr);
    // Each of the four refused calls below is expected to log one message, counted at the end of
    // the block.
    QCC::LogCapture log;
    ID3DXMesh* mesh = nullptr;
    // Zero faces is refused.
    EXPECT_EQ(
        D3DXCreateMeshFVF(0, 3, D3DXMESH_MANAGED, D3DFVF_XYZ, device.device, &mesh), D3DERR_INVALIDCALL);
    // 70000 vertices cannot all be addressed with 16-bit indices, so this is refused without
    // D3DXMESH_32BIT.
    EXPECT_EQ(
        D3DXCreateMeshFVF(1, 70000, D3DXMESH_MANAGED, D3DFVF_XYZ, device.device, &mesh), D3DERR_INVALIDCALL);
    // The refused calls leave the output mesh pointer null.
    EXPECT_EQ(mesh, nullptr);
    // A declaration whose type is not a known D3DDECLTYPE is refused.
    const D3DVERTEXELEMENT9 unknownType[] = { { 0, 0, 42, 0, D3DDECLUSAGE_POSITION, 0 }, D3DDECL_END };
    EXPECT_EQ(D3DXCreateMesh(1, 3, D3DXMESH_MANAGED, unknownType, device.device, &mesh), D3DERR_INVALIDCALL);
    // Counts this large pass validation with 32-bit indices but cannot be allocated, which is
    // reported as E_OUTOFMEMORY rather than as an invalid call.
    EXPECT_EQ(D3DXCreateMeshFVF(0x7FFFFFFF, 0x7FFFFFFF, D3DXMESH_MANAGED | D3DXMESH_32BIT, D3DFVF_XYZ,
                  device.device, &mesh),
        E_OUTOFMEMORY);
    EXPECT_EQ(log.count(), 4u);

    // The same 70000 vertices are accepted once D3DXMESH_32BIT is set.
    ASSERT_EQ(D3DXCreateMeshFVF(70000, 70000, D3DXMESH_MANAGED | D3DXMESH_32BIT,
                  D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1, device.device, &mesh),
        D3D_OK);
    // Position 12 + normal 12 + diffuse 4 + one 2D texture coordinate 8 = 36 bytes.
    EXPECT_EQ(mesh->GetNumBytesPerVertex(), 36u);
    D3DVERTEXELEMENT9 declaration[MAX_FVF_DECL_SIZE];
    mesh->GetDeclaration(declaration);
    EXPECT_EQ(declaration[3].Usage, D3DDECLUSAGE_TEXCOORD);
    // The texture coordinate follows position (0), normal (12) and diffuse (24), so it sits at
    // offset 28.
    EXPECT_EQ(declaration[3].Offset, 28);
    // Element 4 is the D3DDECL_END terminator, whose stream is 0xFF.
    EXPECT_EQ(declaration[4].Stream, 0xFF);
    mesh->Release();
    // Position 12 + diffuse 4 = 16 bytes.
    EXPECT_EQ(D3DXGetFVFVertexSize(D3DFVF_XYZ | D3DFVF_DIFFUSE), 16u);
    EXPECT_EQ(D3DXGetDeclVertexSize(declaration, 0), 36u);
}

TEST(D3DXMesh, AdjacencyAcrossSharedEdges)
{
    testing_support::NullRenderDevice device;
    // A quad of two triangles over (0, 1) and (1, 2) ... and a separate one;
    // vertices 4 and 5 repeat 1 and 2 as split vertices of the second face.
    const std::vector<Vertex> vertices = { { 0, 0, 0 }, { 1, 0, 0 }, { 0, 1, 0 }, { 1, 1, 0 }, { 1, 0, 0 },
        { 0, 1, 0 }, { 5, 5, 5 }, { 6, 5, 5 }, { 5, 6, 5 } };
    ID3DXMesh* mesh = makeMesh(device.device, vertices, { 0, 1, 2, 4, 3, 5, 6, 7, 8 }, { 0, 0, 0 });
    ASSERT_NE(mesh, nullptr);
    std::vector<DWORD> adjacency(9);
    // With no point representatives each vertex stands for itself; the three faces share no index,
    // so every one of the nine edge entries is empty.
    ASSERT_EQ(mesh->ConvertPointRepsToAdjacency(nullptr, adjacency.data()), D3D_OK);
    EXPECT_EQ(adjacency, std::vector<DWORD>(9, kNoAdjacentFace)); // split vertices share nothing
    // Epsilon 1e-6 welds vertices whose positions match, so 4 counts as 1 and 5 as 2, and faces 0
    // and 1 then share an edge.
    ASSERT_EQ(mesh->GenerateAdjacency(1e-6f, adjacency.data()), D3D_OK);
    // Face 0's edge (1, 2) meets face 1's edge (5, 4).
    EXPECT_EQ(adjacency[1], 1u);
    // The entries run three to a face, one per edge in the order (v0, v1), (v1, v2), (v2, v0);
    // face 1 is (4, 3, 5), so its edge 2 is (5, 4).
    EXPECT_EQ(adjacency[3 + 2], 0u);
    EXPECT_EQ(adjacency[6], kNoAdjacentFace);
    // Explicit representatives map 4 to 1 and 5 to 2, which must give the same adjacency as
    // welding by position.
    const DWORD reps[9] = { 0, 1, 2, 3, 1, 2, 6, 7, 8 };
    std::vector<DWORD> fromReps(9);
    mesh->ConvertPointRepsToAdjacency(reps, fromReps.data());
    EXPECT_EQ(fromReps, adjacency);
    // A negative epsilon is refused.
    EXPECT_EQ(mesh->GenerateAdjacency(-1.0f, adjacency.data()), D3DERR_INVALIDCALL);
    mesh->Release();
}

TEST(D3DXMesh, OptimiseSortsCompactsAndRemaps)
{
    testing_support::NullRenderDevice device;
    d3d9::DeviceControl* control = d3d9::control(device.device);
    // Four faces with attributes 1, 0, 1, 0 over vertices 0..6; vertex 6 unused.
    const std::vector<Vertex> vertices
        = { { 0, 0, 0 }, { 1, 0, 0 }, { 0, 1, 0 }, { 9, 9, 9 }, { 2, 0, 0 }, { 2, 1, 0 }, { 7, 7, 7 } };
    // Faces: 0 = (0, 1, 2) attribute 1, 1 = (1, 4, 5) attribute 0, 2 = (2, 1, 5) attribute 1, 3 =
    // (4, 3, 5) attribute 0.
    ID3DXMesh* mesh
        = makeMesh(device.device, vertices, { 0, 1, 2, 1, 4, 5, 2, 1, 5, 4, 3, 5 }, { 1, 0, 1, 0 });
    ASSERT_NE(mesh, nullptr);
    std::vector<DWORD> adjacency(12);
    // Epsilon 0 links only faces whose edges share positions exactly, which here means shared
    // vertices.
    mesh->GenerateAdjacency(0.0f, adjacency.data());
    std::vector<DWORD> adjacencyOut(12);
    std::vector<DWORD> faceRemap(4);
    ID3DXBuffer* vertexRemap = nullptr;
    ASSERT_EQ(mesh->OptimizeInplace(D3DXMESHOPT_COMPACT | D3DXMESHOPT_ATTRSORT, adjacency.data(),
                  adjacencyOut.data(), faceRemap.data(), &vertexRemap),
        D3D_OK);
    // The attribute sort keeps faces in their old order within each attribute: faces 1 and 3
    // (attribute 0), then 0 and 2; each entry gives the old face at that new position.
    EXPECT_EQ(faceRemap, (std::vector<DWORD> { 1, 3, 0, 2 }));
    // Compaction drops vertex 6, which no face uses.
    EXPECT_EQ(mesh->GetNumVertices(), 6u);
    ASSERT_NE(vertexRemap, nullptr);
    const auto* oldOfNew = static_cast<const DWORD*>(vertexRemap->GetBufferPointer());
    // In order of first use over the new faces: 1, 4, 5, 3, 0, 2.
    EXPECT_EQ(std::vector<DWORD>(oldOfNew, oldOfNew + 6), (std::vector<DWORD> { 1, 4, 5, 3, 0, 2 }));
    vertexRemap->Release();
    // Each old index is replaced by its new number, so old face 3 (4, 3, 5) becomes (1, 3, 2) and
    // old face 0 (0, 1, 2) becomes (4, 0, 5).
    EXPECT_EQ(indicesOf(mesh), (std::vector<uint16_t> { 0, 1, 2, 1, 3, 2, 4, 0, 5, 5, 0, 2 }));
    DWORD* attributes = nullptr;
    mesh->LockAttributeBuffer(0, &attributes);
    EXPECT_EQ(std::vector<DWORD>(attributes, attributes + 4), (std::vector<DWORD> { 0, 0, 1, 1 }));
    mesh->UnlockAttributeBuffer();
    // The adjacency follows the faces: old face 0 (now 2) met old face 2 (now 3).
    EXPECT_NE(std::find(adjacencyOut.begin() + 6, adjacencyOut.begin() + 9, 3u), adjacencyOut.begin() + 9);

    DWORD count = 0;
    // A null table makes the call report only the number of ranges.
    mesh->GetAttributeTable(nullptr, &count);
    ASSERT_EQ(count, 2u);
    D3DXATTRIBUTERANGE table[2];
    mesh->GetAttributeTable(table, &count);
    EXPECT_EQ(table[0].AttribId, 0u);
    EXPECT_EQ(table[0].FaceStart, 0u);
    EXPECT_EQ(table[0].FaceCount, 2u);
    EXPECT_EQ(table[0].VertexStart, 0u);
    // Subset 0's faces (0, 1, 2) and (1, 3, 2) use vertices 0..3.
    EXPECT_EQ(table[0].VertexCount, 4u);
    EXPECT_EQ(table[1].FaceStart, 2u);
    EXPECT_EQ(table[1].VertexStart, 0u);
    // Subset 1's faces (4, 0, 5) and (5, 0, 2) use vertices 0..5, so its range starts at 0 and
    // covers 6.
    EXPECT_EQ(table[1].VertexCount, 6u);

    // Only the draws made below are counted.
    control->clearDraws();
    EXPECT_EQ(mesh->DrawSubset(1), D3D_OK);
    EXPECT_EQ(mesh->DrawSubset(7), D3D_OK); // no such subset: nothing
    ASSERT_EQ(control->draws().size(), 1u);
    // The one draw covers both faces of subset 1.
    EXPECT_EQ(control->draws()[0].primitiveCount, 2u);
    mesh->Release();
}

TEST(D3DXMesh, VertexCacheOrderKeepsEveryFaceOnce)
{
    testing_support::NullRenderDevice device;
    // A strip of 40 quads, faces shuffled by a stride.
    std::vector<Vertex> vertices;
    // 41 columns of two vertices each, 82 vertices for the 40 quads.
    for (int i = 0; i <= 40; ++i) {
        vertices.push_back({ static_cast<float>(i), 0, 0 });
        vertices.push_back({ static_cast<float>(i), 1, 0 });
    }
    std::vector<uint16_t> strip;
    for (uint16_t i = 0; i < 40; ++i) {
        const uint16_t a = static_cast<uint16_t>(2 * i);
        strip.insert(strip.end(),
            { a, static_cast<uint16_t>(a + 1), static_cast<uint16_t>(a + 2), static_cast<uint16_t>(a + 1),
                static_cast<uint16_t>(a + 3), static_cast<uint16_t>(a + 2) });
    }
    std::vector<uint16_t> shuffled;
    for (int k = 0; k < 80; ++k) {
        // 37 and 80 share no factor, so k * 37 mod 80 visits each of the 80 faces exactly once.
        const int f = (k * 37) % 80;
        shuffled.insert(shuffled.end(), strip.begin() + f * 3, strip.begin() + f * 3 + 3);
    }
    ID3DXMesh* mesh = makeMesh(device.device, vertices, shuffled, std::vector<DWORD>(80, 0));
    ASSERT_NE(mesh, nullptr);
    std::vector<DWORD> remap(80);
    ASSERT_EQ(mesh->OptimizeInplace(
                  D3DXMESHOPT_VERTEXCACHE | D3DXMESHOPT_IGNOREVERTS, nullptr, nullptr, remap.data(), nullptr),
        D3D_OK);
    std::vector<DWORD> sorted = remap;
    std::sort(sorted.begin(), sorted.end());
    for (DWORD i = 0; i < 80; ++i) {
        EXPECT_EQ(sorted[i], i);
    }
    // Cache misses of a 16-entry FIFO: far fewer than the shuffled order's.
    auto misses = [](const std::vector<uint16_t>& indices) {
        std::vector<uint16_t> cache;
        int count = 0;
        for (uint16_t index : indices) {
            if (std::find(cache.begin(), cache.end(), index) == cache.end()) {
                ++count;
                cache.push_back(index);
                if (cache.size() > 16) {
                    cache.erase(cache.begin());
                }
            }
        }
        return count;
    };
    EXPECT_LT(misses(indicesOf(mesh)), misses(shuffled) / 2);
    mesh->Release();
}

TEST(D3DXMesh, BoundingSphereAndBox)
{
    // Each point is four floats with the fourth ignored; the 16-byte stride passed below steps
    // over it.
    const float points[4][4] = { { 0, 0, 0, 99 }, { 2, 0, 0, 99 }, { 0, 2, 0, 99 }, { 2, 2, 4, 99 } };
    D3DXVECTOR3 centre;
    float radius = 0;
    ASSERT_EQ(D3DXComputeBoundingSphere(
                  reinterpret_cast<const D3DXVECTOR3*>(points), 4, sizeof(points[0]), &centre, &radius),
        D3D_OK);
    // The centre is the mean of the points, (0 + 2 + 0 + 2) / 4 = 1 on x and (0 + 0 + 0 + 4) / 4 =
    // 1 on z, not the middle of their box.
    EXPECT_FLOAT_EQ(centre.x, 1.0f);
    EXPECT_FLOAT_EQ(centre.y, 1.0f);
    EXPECT_FLOAT_EQ(centre.z, 1.0f);
    // The farthest point is (2, 2, 4), at (1, 1, 3) from the centre: sqrt(1 + 1 + 9).
    EXPECT_FLOAT_EQ(radius, std::sqrt(11.0f));
    D3DXVECTOR3 low;
    D3DXVECTOR3 high;
    ASSERT_EQ(D3DXComputeBoundingBox(
                  reinterpret_cast<const D3DXVECTOR3*>(points), 4, sizeof(points[0]), &low, &high),
        D3D_OK);
    EXPECT_FLOAT_EQ(low.z, 0.0f);
    EXPECT_FLOAT_EQ(high.x, 2.0f);
    EXPECT_FLOAT_EQ(high.z, 4.0f);
    // A null point array and, below, a zero count are both refused.
    EXPECT_EQ(D3DXComputeBoundingSphere(nullptr, 4, 12, &centre, &radius), D3DERR_INVALIDCALL);
    EXPECT_EQ(D3DXComputeBoundingBox(reinterpret_cast<const D3DXVECTOR3*>(points), 0, 16, &low, &high),
        D3DERR_INVALIDCALL);
}
