// Instance buffers: a vertex and a 16-bit index buffer holding K copies of
// a mesh, each vertex carrying the matrix slot of its copy (TEXCOORD1), so
// that one indexed draw call draws K objects whose matrices sit in the
// effect's matrix array. Made from an InstanceBufferDesc and shared by name
// through the InstanceBufferContainer.
//
// Without a declaration of its own the description's meshes are copied once
// each (position, normal, first texture coordinate and the copy's slot, 36
// bytes a vertex). With one (what the instanced render objects give) the
// first mesh is copied K times into the wanted layout: each wanted element
// takes the mesh element of the same usage and index, and the blend indices
// of a skinned copy are moved past the matrices of the copies before it.
//
// A mesh without a Direct3D mesh, a declaration that reads another stream
// than 0, or buffers the device refuses leave the buffer unloaded (logged).
// Main thread only.
#pragma once

#include "foundation/SharedPtr.h"
#include "foundation/resources/Resource.h"
#include "platform/d3d9/D3D9.h"
#include "render/instancing/InstanceBufferDesc.h"

#include <cstdint>
#include <vector>

class InstanceBufferContainer;

// One run of copies a single draw call covers.
struct InstanceSubset {
    int32_t startIndex = 0;
    int32_t primitiveCount = 0;
    int32_t instanceCount = 0;
    int32_t firstVertex = 0;
    int32_t vertexCount = 0;
};

class InstanceBuffer : public Resource {
public:
    // The vertex of plain instances: position, normal, texture coordinate, slot.
    static constexpr int32_t kPlainStride = 36;
    static constexpr int32_t kSkinnedStride = 56;

    // Keeps a copy of the description; named after it.
    explicit InstanceBuffer(const InstanceBufferDesc& description);
    ~InstanceBuffer() override;

    // Builds the buffers once; the arguments are ignored.
    void load(const void* data, uint32_t size) override;
    // Releases the buffers and the declaration.
    void unload() override;

    // The declarations of plain and skinned instances, closed by D3DDECL_END.
    static const D3DVERTEXELEMENT9* plainDeclaration();
    static const D3DVERTEXELEMENT9* skinnedDeclaration();

    InstanceBufferDesc desc;
    std::vector<InstanceSubset> subsets;
    IDirect3DVertexBuffer9* vertexBuffer = nullptr;
    IDirect3DIndexBuffer9* indexBuffer = nullptr;
    IDirect3DDevice9* device = nullptr;
    IDirect3DVertexDeclaration9* declaration = nullptr;
    int32_t stride = 0;
    int32_t subsetCount = 0;
    int32_t instancesPerDraw = 10;

private:
    bool build();
};

// The buffer of the description's name from the container: the registered
// one, else a new one built from the description, registered and loaded
// (unregistered again, and empty, when it does not load). Empty for an
// empty name or without a container.
struct ResourceRef {
    static SharedPtr<InstanceBuffer> get(
        const InstanceBufferDesc& description, InstanceBufferContainer* container);
};
