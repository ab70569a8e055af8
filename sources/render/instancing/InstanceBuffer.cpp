/*
 * Builds an instance buffer's Direct3D 9 vertex buffer, 16-bit index buffer and vertex declaration
 * from its description's meshes. build reads each mesh through MeshSource, which locks both of the
 * mesh's buffers read-only between open and close. copyVertices writes each copy in the wanted
 * layout, stamping its matrix slot into TEXCOORD1 and shifting skinned blend indices. Indices are
 * appended rebased to the current subset, a run of copies that one draw call covers. load runs
 * build once and unloads after a failure; ResourceRef::get finds or makes a buffer in a container
 * by name.
 */
#include "render/instancing/InstanceBuffer.h"

#include "foundation/log/Log.h"
#include "platform/d3d9/D3DXMesh.h"
#include "render/device/CD3DDevice.h"
#include "render/mesh/Mesh.h"
#include "render/mesh/MeshContainer.h"
#include "render/texture/CTexture.h"

#include <algorithm>
#include <cstring>

namespace {

// Plain vertex, 36 bytes: position, normal and first texture coordinate, then at offset 32 the
// copy's matrix slot as one float in TEXCOORD1.
constexpr D3DVERTEXELEMENT9 kPlainDeclaration[] = {
    { 0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0 },
    { 0, 12, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_NORMAL, 0 },
    { 0, 24, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0 },
    { 0, 32, D3DDECLTYPE_FLOAT1, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 1 },
    D3DDECL_END,
};

// Skinned vertex, 56 bytes: the plain elements plus four blend weights at 32 and four byte blend
// indices at 48, with the slot moved to 52.
constexpr D3DVERTEXELEMENT9 kSkinnedDeclaration[] = {
    { 0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0 },
    { 0, 12, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_NORMAL, 0 },
    { 0, 24, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0 },
    { 0, 32, D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_BLENDWEIGHT, 0 },
    { 0, 48, D3DDECLTYPE_UBYTE4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_BLENDINDICES, 0 },
    { 0, 52, D3DDECLTYPE_FLOAT1, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 1 },
    D3DDECL_END,
};

// 16-bit indices reach this many vertices of one draw call.
constexpr uint32_t kIndexedVertices = 65536;

// A list ends at D3DDECL_END (stream 0xFF) or at any element of unused type, which is also how a
// description marks that it has no layout of its own.
bool isEnd(const D3DVERTEXELEMENT9& element)
{
    return element.Stream == 0xFF || element.Type == D3DDECLTYPE_UNUSED;
}

// build checks both the wanted layout and each mesh with this, since only stream 0 is ever bound.
bool streamZeroOnly(const D3DVERTEXELEMENT9* elements)
{
    for (const D3DVERTEXELEMENT9* e = elements; !isEnd(*e); ++e) {
        if (e->Stream != 0) {
            return false;
        }
    }
    return true;
}

const D3DVERTEXELEMENT9* findElement(const D3DVERTEXELEMENT9* elements, BYTE usage, BYTE usageIndex)
{
    for (const D3DVERTEXELEMENT9* e = elements; !isEnd(*e); ++e) {
        if (e->Usage == usage && e->UsageIndex == usageIndex) {
            return e;
        }
    }
    return nullptr;
}

// The stride is the furthest end of any element, not the sum of their sizes, so gaps and element
// order do not matter; e.g. the skinned layout's last element, a 4-byte FLOAT1 at 52, gives 56.
int32_t strideOf(const D3DVERTEXELEMENT9* elements)
{
    UINT stride = 0;
    for (const D3DVERTEXELEMENT9* e = elements; !isEnd(*e); ++e) {
        stride = std::max<UINT>(stride, e->Offset + declTypeSize(e->Type));
    }
    return static_cast<int32_t>(stride);
}

// The mesh's vertices and triangles as the copies read them.
struct MeshSource {
    ID3DXMesh* mesh = nullptr;
    D3DVERTEXELEMENT9 declaration[MAX_FVF_DECL_SIZE] {};
    uint32_t vertexCount = 0;
    uint32_t faceCount = 0;
    uint32_t stride = 0;
    const uint8_t* vertices = nullptr;
    const void* indices = nullptr;
    bool wideIndices = false;

    // Locks the vertex buffer, then the index buffer; if the index lock fails, the vertex lock is
    // undone, so a failed open leaves nothing locked and mesh null.
    bool open(ID3DXMesh* d3dMesh)
    {
        mesh = d3dMesh;
        void* v = nullptr;
        void* i = nullptr;
        if (FAILED(mesh->GetDeclaration(declaration))
            || FAILED(mesh->LockVertexBuffer(D3DLOCK_READONLY, &v))) {
            mesh = nullptr;
            return false;
        }
        if (FAILED(mesh->LockIndexBuffer(D3DLOCK_READONLY, &i))) {
            mesh->UnlockVertexBuffer();
            mesh = nullptr;
            return false;
        }
        vertices = static_cast<const uint8_t*>(v);
        indices = i;
        vertexCount = mesh->GetNumVertices();
        faceCount = mesh->GetNumFaces();
        stride = mesh->GetNumBytesPerVertex();
        wideIndices = (mesh->GetOptions() & D3DXMESH_32BIT) != 0;
        return true;
    }
    void close()
    {
        if (mesh != nullptr) {
            mesh->UnlockIndexBuffer();
            mesh->UnlockVertexBuffer();
            mesh = nullptr;
        }
    }
    // n runs below faceCount * 3; the value is widened to 32 bits whichever width the mesh stores.
    uint32_t index(uint32_t n) const
    {
        return wideIndices ? static_cast<const uint32_t*>(indices)[n]
                           : static_cast<const uint16_t*>(indices)[n];
    }
};

// Writes one copy's vertices in the wanted layout.
void copyVertices(const MeshSource& source, const D3DVERTEXELEMENT9* wanted, int32_t stride, float slot,
    int32_t boneShift, uint8_t* out)
{
    // Looked up once per call; a mesh without blend indices never gets the bone shift.
    const D3DVERTEXELEMENT9* sourceBlend = findElement(source.declaration, D3DDECLUSAGE_BLENDINDICES, 0);
    for (uint32_t v = 0; v < source.vertexCount; ++v) {
        const uint8_t* in = source.vertices + static_cast<size_t>(v) * source.stride;
        uint8_t* vertex = out + static_cast<size_t>(v) * static_cast<size_t>(stride);
        for (const D3DVERTEXELEMENT9* e = wanted; !isEnd(*e); ++e) {
            // The slot is always written and never copied, so a mesh's own TEXCOORD1 cannot
            // override it.
            if (e->Usage == D3DDECLUSAGE_TEXCOORD && e->UsageIndex == 1) {
                std::memcpy(vertex + e->Offset, &slot, sizeof slot);
                continue;
            }
            // Wanted elements the mesh lacks keep the zeros that build filled the vertices with.
            const D3DVERTEXELEMENT9* m = findElement(source.declaration, e->Usage, e->UsageIndex);
            if (m == nullptr) {
                continue;
            }
            // The smaller of the two type sizes is copied byte for byte without conversion, which
            // stays within both elements.
            const UINT size = std::min(declTypeSize(e->Type), declTypeSize(m->Type));
            if (m->Offset + size > source.stride) {
                continue;
            }
            std::memcpy(vertex + e->Offset, in + m->Offset, size);
            // Bone slots follow the copy's world matrix in the matrix array.
            if (boneShift > 0 && sourceBlend != nullptr && e->Usage == D3DDECLUSAGE_BLENDINDICES
                && e->UsageIndex == 0) {
                // Each of up to four index bytes gains the shift; e.g. with 2 bones (3 matrices)
                // the copy in slot 2 has boneShift 7, so its bone 0 reads matrix 7, just after its
                // world matrix at 6.
                for (UINT b = 0; b < std::min<UINT>(size, 4); ++b) {
                    vertex[e->Offset + b] = static_cast<uint8_t>(vertex[e->Offset + b] + boneShift);
                }
            }
        }
    }
}

} // namespace

InstanceBuffer::InstanceBuffer(const InstanceBufferDesc& description)
    : Resource(description.name)
    , desc(description)
{
}

InstanceBuffer::~InstanceBuffer()
{
    unload();
}

const D3DVERTEXELEMENT9* InstanceBuffer::plainDeclaration()
{
    return kPlainDeclaration;
}

const D3DVERTEXELEMENT9* InstanceBuffer::skinnedDeclaration()
{
    return kSkinnedDeclaration;
}

// The data comes from desc, not the arguments. A failed build goes through unload, so buffers made
// before the failing step are released and the buffer stays unloaded.
void InstanceBuffer::load(const void*, uint32_t)
{
    if (isLoaded()) {
        return;
    }
    if (!build()) {
        unload();
        return;
    }
    setLoaded(true);
}

void InstanceBuffer::unload()
{
    if (indexBuffer != nullptr) {
        indexBuffer->Release();
        indexBuffer = nullptr;
    }
    if (vertexBuffer != nullptr) {
        vertexBuffer->Release();
        vertexBuffer = nullptr;
    }
    if (declaration != nullptr) {
        declaration->Release();
        declaration = nullptr;
    }
    subsets.clear();
    subsetCount = 0;
    setLoaded(false);
}

bool InstanceBuffer::build()
{
    device = renderDevice;
    const std::string& name = getName();
    if (device == nullptr || desc.meshes.empty()) {
        logWarning("Instance buffer '%s': no device or no mesh to instance", name.c_str());
        return false;
    }
    // With its own declaration, the buffer makes instancesPerDraw copies of the first mesh in that
    // layout; otherwise it uses the plain layout, one matrix per copy, and each listed mesh once.
    const bool own = desc.hasDeclaration();
    const D3DVERTEXELEMENT9* wanted = own ? desc.elements : kPlainDeclaration;
    stride = own ? strideOf(wanted) : kPlainStride;
    const int32_t matrices = own ? std::max(desc.matricesPerInstance, 1) : 1;
    // Own layout: K copies of the first mesh; else each listed mesh once.
    std::vector<Mesh*> copies;
    int32_t perDraw = std::max(desc.instancesPerDraw, 1);
    for (size_t i = 0; i < (own ? static_cast<size_t>(perDraw) : desc.meshes.size()); ++i) {
        auto* mesh = dynamic_cast<Mesh*>(desc.meshes[own ? 0 : i].get());
        if (mesh == nullptr || mesh->getD3DMesh() == nullptr) {
            logWarning("Instance buffer '%s': entry %zu is no loaded mesh", name.c_str(), own ? 0 : i);
            return false;
        }
        copies.push_back(mesh);
    }
    if (!streamZeroOnly(wanted)) {
        logWarning("Instance buffer '%s': the wanted layout reads another stream than 0", name.c_str());
        return false;
    }
    // The copies of one draw call must stay within what 16-bit indices reach.
    uint32_t largest = 0;
    for (Mesh* mesh : copies) {
        largest = std::max<uint32_t>(largest, mesh->getD3DMesh()->GetNumVertices());
    }
    // A mesh with no vertices, or with more than 16-bit indices can address, fails the whole
    // build.
    if (largest == 0 || largest > kIndexedVertices) {
        logWarning("Instance buffer '%s': a mesh of %u vertices cannot be instanced", name.c_str(), largest);
        return false;
    }
    // Too many copies per call are cut to what fits: 40 copies of a 2000-vertex mesh need 80000
    // vertices, so perDraw becomes 65536 / 2000 = 32, and an own-layout copy list shrinks to
    // match.
    if (static_cast<uint32_t>(perDraw) * largest > kIndexedVertices) {
        const auto fitting = static_cast<int32_t>(kIndexedVertices / largest);
        logWarning("Instance buffer '%s': %d copies of %u vertices pass 16-bit indices; %d per draw",
            name.c_str(), perDraw, largest, fitting);
        perDraw = fitting;
        if (own) {
            copies.resize(static_cast<size_t>(perDraw));
        }
    }

    std::vector<uint8_t> vertexBytes;
    std::vector<uint16_t> indexValues;
    InstanceSubset current;
    for (size_t c = 0; c < copies.size(); ++c) {
        MeshSource source;
        if (!source.open(copies[c]->getD3DMesh())) {
            logWarning("Instance buffer '%s': mesh %zu cannot be read", name.c_str(), c);
            return false;
        }
        if (!streamZeroOnly(source.declaration)) {
            source.close();
            logWarning("Instance buffer '%s': the mesh reads another stream than 0", name.c_str());
            return false;
        }
        // Slots count within a draw call, so every subset uses slots 0 upward and its matrices
        // start at the array's beginning.
        const auto slot = static_cast<int32_t>(c % static_cast<size_t>(perDraw));
        const size_t firstByte = vertexBytes.size();
        vertexBytes.resize(
            firstByte + static_cast<size_t>(source.vertexCount) * static_cast<size_t>(stride), 0);
        // TEXCOORD1 gets slot * matrices, the index of the copy's world matrix; the shift matrices
        // * slot + 1 passes that matrix and earlier copies' matrices, and is 0 for one-matrix
        // copies.
        copyVertices(source, wanted, stride, static_cast<float>(slot * matrices),
            matrices > 1 ? matrices * slot + 1 : 0, vertexBytes.data() + firstByte);
        // Indices are rebased by the vertices already in this subset, not in the whole buffer, so
        // they stay within 16 bits; the draw call adds the subset's firstVertex back.
        for (uint32_t n = 0; n < source.faceCount * 3; ++n) {
            indexValues.push_back(
                static_cast<uint16_t>(source.index(n) + static_cast<uint32_t>(current.vertexCount)));
        }
        source.close();
        current.primitiveCount += static_cast<int32_t>(source.faceCount);
        current.vertexCount += static_cast<int32_t>(source.vertexCount);
        ++current.instanceCount;
        // A full subset is closed and the next one starts at the current ends of both arrays; a
        // partial last subset is kept by the check after the loop.
        if (current.instanceCount == perDraw) {
            subsets.push_back(current);
            current = InstanceSubset {};
            current.startIndex = static_cast<int32_t>(indexValues.size());
            current.firstVertex = static_cast<int32_t>(vertexBytes.size() / static_cast<size_t>(stride));
        }
    }
    if (current.instanceCount > 0) {
        subsets.push_back(current);
    }
    if (subsets.empty() || indexValues.empty()) {
        logWarning("Instance buffer '%s': the meshes hold no triangles", name.c_str());
        return false;
    }

    void* target = nullptr;
    const auto vertexLength = static_cast<UINT>(vertexBytes.size());
    const auto indexLength = static_cast<UINT>(indexValues.size() * sizeof(uint16_t));
    // The buffers are created write-only in the managed pool and filled once through a lock; a
    // failure here leaves cleanup to load.
    if (FAILED(device->CreateVertexBuffer(
            vertexLength, D3DUSAGE_WRITEONLY, 0, D3DPOOL_MANAGED, &vertexBuffer, nullptr))
        || FAILED(vertexBuffer->Lock(0, vertexLength, &target, 0))) {
        logWarning("Instance buffer '%s': no vertex buffer of %u bytes", name.c_str(), vertexLength);
        return false;
    }
    std::memcpy(target, vertexBytes.data(), vertexLength);
    vertexBuffer->Unlock();
    if (FAILED(device->CreateIndexBuffer(
            indexLength, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED, &indexBuffer, nullptr))
        || FAILED(indexBuffer->Lock(0, indexLength, &target, 0))) {
        logWarning("Instance buffer '%s': no index buffer of %u bytes", name.c_str(), indexLength);
        return false;
    }
    std::memcpy(target, indexValues.data(), indexLength);
    indexBuffer->Unlock();
    // The wanted elements themselves become the declaration, so the stride computed above must
    // agree with them.
    if (FAILED(device->CreateVertexDeclaration(wanted, &declaration))) {
        logWarning("Instance buffer '%s': the vertex declaration is refused", name.c_str());
        return false;
    }
    subsetCount = static_cast<int32_t>(subsets.size());
    instancesPerDraw = perDraw;
    return true;
}

SharedPtr<InstanceBuffer> ResourceRef::get(
    const InstanceBufferDesc& description, InstanceBufferContainer* container)
{
    // An empty name or no container gives an empty pointer, and nothing is made.
    if (description.name.empty() || container == nullptr) {
        return SharedPtr<InstanceBuffer>();
    }
    // A resource of that name that is not an InstanceBuffer also gives an empty pointer and is not
    // replaced.
    if (SharedPtr<Resource> found = container->findByName(description.name)) {
        if (dynamic_cast<InstanceBuffer*>(found.get()) == nullptr) {
            return SharedPtr<InstanceBuffer>();
        }
        return found.staticCast<InstanceBuffer>();
    }
    // The buffer is registered before loading and unregistered if the load fails, so a failing
    // description is tried again the next time it is asked for.
    SharedPtr<InstanceBuffer> buffer(new InstanceBuffer(description));
    container->addResource(buffer, description.name);
    buffer->load(nullptr, 0);
    if (!buffer->isLoaded()) {
        container->unregisterResource(buffer);
        return SharedPtr<InstanceBuffer>();
    }
    return buffer;
}
