// The D3DX mesh of our Direct3D stand-in: vertices, 16- or 32-bit indices
// and one attribute (subset number) per face in device buffers, with
// adjacency, the in-place optimisation (compaction, attribute sort and
// vertex-cache order), the attribute table and drawing by subset; and the
// bounding helpers.
//
// Rules: every object starts with one reference; failures are result codes
// (D3DERR_INVALIDCALL for bad arguments, E_OUTOFMEMORY) and one log line.
// Adjacency is three DWORDs per face: the face across edge (v0, v1), (v1, v2)
// and (v2, v0), or 0xFFFFFFFF for none.
#pragma once

#include "platform/d3d9/D3DX9Effect.h"

constexpr DWORD MAX_FVF_DECL_SIZE = 65;

// Creation options.
constexpr DWORD D3DXMESH_32BIT = 0x001;
constexpr DWORD D3DXMESH_VB_SYSTEMMEM = 0x010;
constexpr DWORD D3DXMESH_VB_MANAGED = 0x020;
constexpr DWORD D3DXMESH_IB_SYSTEMMEM = 0x100;
constexpr DWORD D3DXMESH_IB_MANAGED = 0x200;
constexpr DWORD D3DXMESH_SYSTEMMEM = D3DXMESH_VB_SYSTEMMEM | D3DXMESH_IB_SYSTEMMEM;
constexpr DWORD D3DXMESH_MANAGED = D3DXMESH_VB_MANAGED | D3DXMESH_IB_MANAGED;

// Optimisation flags.
constexpr DWORD D3DXMESHOPT_COMPACT = 0x01000000;
constexpr DWORD D3DXMESHOPT_ATTRSORT = 0x02000000;
constexpr DWORD D3DXMESHOPT_VERTEXCACHE = 0x04000000;
constexpr DWORD D3DXMESHOPT_STRIPREORDER = 0x08000000;
constexpr DWORD D3DXMESHOPT_IGNOREVERTS = 0x10000000;
constexpr DWORD D3DXMESHOPT_DONOTSPLIT = 0x20000000;

constexpr DWORD kNoAdjacentFace = 0xFFFFFFFFu;

// A run of faces of one attribute and the vertices they use.
struct D3DXATTRIBUTERANGE {
    DWORD AttribId;
    DWORD FaceStart;
    DWORD FaceCount;
    DWORD VertexStart;
    DWORD VertexCount;
};

struct ID3DXBaseMesh : IUnknown {
    // Draws the faces of the attribute (the table's range after an
    // attribute sort, else every run of such faces) with the mesh's buffers
    // and vertex layout.
    virtual HRESULT DrawSubset(DWORD attribId) = 0;
    virtual DWORD GetNumFaces() = 0;
    virtual DWORD GetNumVertices() = 0;
    // 0 for a mesh made from a declaration.
    virtual DWORD GetFVF() = 0;
    // The elements and D3DDECL_END.
    virtual HRESULT GetDeclaration(D3DVERTEXELEMENT9 declaration[MAX_FVF_DECL_SIZE]) = 0;
    virtual DWORD GetNumBytesPerVertex() = 0;
    virtual DWORD GetOptions() = 0;
    virtual HRESULT GetDevice(IDirect3DDevice9** device) = 0;
    virtual HRESULT GetVertexBuffer(IDirect3DVertexBuffer9** buffer) = 0;
    virtual HRESULT GetIndexBuffer(IDirect3DIndexBuffer9** buffer) = 0;
    virtual HRESULT LockVertexBuffer(DWORD flags, void** data) = 0;
    virtual HRESULT UnlockVertexBuffer() = 0;
    virtual HRESULT LockIndexBuffer(DWORD flags, void** data) = 0;
    virtual HRESULT UnlockIndexBuffer() = 0;
    // With table null only the size is written.
    virtual HRESULT GetAttributeTable(D3DXATTRIBUTERANGE* table, DWORD* size) = 0;
    // pointReps null: every vertex stands for itself. Faces sharing an edge
    // between the same two points (of either winding) are adjacent.
    virtual HRESULT ConvertPointRepsToAdjacency(const DWORD* pointReps, DWORD* adjacency) = 0;
    // Vertices whose positions lie within epsilon of each other (every
    // coordinate) count as one point.
    virtual HRESULT GenerateAdjacency(float epsilon, DWORD* adjacency) = 0;
};

struct ID3DXMesh : ID3DXBaseMesh {
    virtual HRESULT LockAttributeBuffer(DWORD flags, DWORD** data) = 0;
    virtual HRESULT UnlockAttributeBuffer() = 0;
    // Reorders in place: ATTRSORT groups the faces by attribute (stable) and
    // builds the attribute table, VERTEXCACHE orders each group's faces for
    // the post-transform cache, and the vertices follow the faces in order
    // of first use (COMPACT drops the unused ones; IGNOREVERTS keeps the
    // vertices as they are). Any output may be null: adjacencyOut gets the
    // adjacency of the new order, faceRemap the old face of each new face,
    // vertexRemap a buffer of the old vertex of each new vertex.
    virtual HRESULT OptimizeInplace(DWORD flags, const DWORD* adjacencyIn, DWORD* adjacencyOut,
        DWORD* faceRemap, ID3DXBuffer** vertexRemap)
        = 0;
    virtual HRESULT SetAttributeTable(const D3DXATTRIBUTERANGE* table, DWORD size) = 0;
};

// A mesh of `faces` triangles and `vertices` vertices laid out by the
// declaration (or the FVF code). 16-bit indices hold at most 65535
// vertices. Buffers are managed unless the options ask for system memory.
HRESULT D3DXCreateMesh(DWORD faces, DWORD vertices, DWORD options, const D3DVERTEXELEMENT9* declaration,
    IDirect3DDevice9* device, ID3DXMesh** mesh);
HRESULT D3DXCreateMeshFVF(
    DWORD faces, DWORD vertices, DWORD options, DWORD fvf, IDirect3DDevice9* device, ID3DXMesh** mesh);

// Bytes of one vertex of the FVF code, 0 for a code with no layout.
UINT D3DXGetFVFVertexSize(DWORD fvf);
HRESULT D3DXDeclaratorFromFVF(DWORD fvf, D3DVERTEXELEMENT9 declaration[MAX_FVF_DECL_SIZE]);
// Bytes of one vertex of a stream: the end of its furthest element.
UINT D3DXGetDeclVertexSize(const D3DVERTEXELEMENT9* declaration, DWORD stream);

// Centre: the mean of the positions; radius: the largest distance from it.
// Positions are read `stride` bytes apart.
HRESULT D3DXComputeBoundingSphere(
    const D3DXVECTOR3* firstPosition, DWORD count, DWORD stride, D3DXVECTOR3* centre, float* radius);
HRESULT D3DXComputeBoundingBox(
    const D3DXVECTOR3* firstPosition, DWORD count, DWORD stride, D3DXVECTOR3* minimum, D3DXVECTOR3* maximum);
