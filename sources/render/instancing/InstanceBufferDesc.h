// What an instance buffer is made from: the meshes to instance, their
// texture, two counts and, optionally, a vertex declaration of its own.
// Units and objects whose many copies are drawn from one instance buffer
// fill one and hand it to the instance-buffer container, which finds or
// makes the buffer by the name (an empty name gives no buffer).
#pragma once

#include "foundation/SharedPtr.h"
#include "foundation/resources/Resource.h"
#include "platform/d3d9/D3D9Types.h"

#include <cstdint>
#include <string>
#include <vector>

class CTexture;

struct InstanceBufferDesc {
    static constexpr size_t kMaxElements = 65;

    // Empty name, no meshes, no texture, both counts 1, and a declaration
    // whose first element is unused (the buffer then lays the meshes out itself).
    InstanceBufferDesc();
    // Copies share the meshes and the texture (their counts rise); destroying
    // one leaves the other's handles valid. Members go in reverse order: the
    // texture first, then the meshes, then the name.
    InstanceBufferDesc(const InstanceBufferDesc&) = default;
    InstanceBufferDesc& operator=(const InstanceBufferDesc&);
    ~InstanceBufferDesc();

    // True when the description brings a vertex declaration of its own.
    bool hasDeclaration() const { return elements[0].Type != D3DDECLTYPE_UNUSED; }

    // The key of the instance buffer in its container, and its resource name.
    std::string name;
    // The geometry to instance; the instance buffer reads each entry as a mesh.
    std::vector<SharedPtr<Resource>> meshes;
    SharedPtr<CTexture> texture;
    // The size of the instance buffer's batches: copies of the mesh one draw call covers.
    int32_t instancesPerDraw = 1;
    // Matrices each copy reads (its world matrix, then its bones); read by
    // the instance buffer when the description has a declaration of its own.
    int32_t matricesPerInstance = 1;
    // The declaration, closed by D3DDECL_END when given.
    D3DVERTEXELEMENT9 elements[kMaxElements];
    // Elements in use, the closing D3DDECL_END included.
    int32_t elementCount = 1;
};
