/*
 * Implements a mesh object over a device's vertex and index buffers, plus an in-memory array
 * holding one attribute per face, along with free functions for vertex layouts and bounding
 * volumes. D3DXCreateMesh and D3DXCreateMeshFVF turn a declaration or FVF code into an element
 * list and pass it to createMesh, which checks the sizes, builds a MeshImpl and has it create both
 * buffers. DrawSubset binds the buffers and draws the faces of one attribute, using the attribute
 * table when one is set and otherwise scanning the attribute array. GenerateAdjacency merges
 * nearby positions into point representatives and hands them to ConvertPointRepsToAdjacency.
 * OptimizeInplace reorders faces and vertices, rewrites both buffers and can rebuild the attribute
 * table.
 */
#include "platform/d3d9/D3DXMesh.h"

#include "platform/LogSink.h"
#include "platform/d3d9/CountedObject.h"
#include "platform/d3d9/DeviceCore.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numeric>
#include <unordered_map>
#include <vector>

namespace {

// Upper bound on either buffer's byte size, checked in 64-bit arithmetic by createMesh so that the
// 32-bit products formed later in createBuffers cannot wrap.
constexpr uint64_t kMaxBufferBytes = 0x7FFFFFFFu;
// Number of slots in the simulated vertex cache used by vertexScore and orderForVertexCache.
constexpr int kCacheSize = 32;

bool sameElement(const D3DVERTEXELEMENT9& a, const D3DVERTEXELEMENT9& b)
{
    // Compares bytes, so every field must match; this is how the D3DDECL_END terminator is
    // recognised.
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The elements before D3DDECL_END; false for a list without an end within
// the limit or with a type this layer does not know.
bool readDeclaration(const D3DVERTEXELEMENT9* declaration, std::vector<D3DVERTEXELEMENT9>& elements)
{
    // Cleared first so entries from an earlier use of the vector never mix in.
    elements.clear();
    // At most MAX_FVF_DECL_SIZE entries are examined, the end marker included, so a list that
    // fills them all without an end fails.
    for (DWORD i = 0; i < MAX_FVF_DECL_SIZE; ++i) {
        if (sameElement(declaration[i], D3DDECL_END)) {
            return true;
        }
        // A declTypeSize of 0 marks a type not known here; the list is rejected rather than given
        // an element of no size.
        if (declTypeSize(declaration[i].Type) == 0) {
            return false;
        }
        elements.push_back(declaration[i]);
    }
    return false;
}

UINT streamSize(const std::vector<D3DVERTEXELEMENT9>& elements, DWORD stream)
{
    // A vertex's size in the stream is the furthest end of any of its elements, so gaps count as
    // laid out: a FLOAT3 at 0 and a FLOAT2 at 12 give max(12, 20) = 20. A stream with no elements
    // gives 0.
    UINT size = 0;
    for (const D3DVERTEXELEMENT9& e : elements) {
        if (e.Stream == stream) {
            size = std::max<UINT>(size, e.Offset + declTypeSize(e.Type));
        }
    }
    return size;
}

// Tom Forsyth's linear-speed vertex cache order of a list of triangles.
float vertexScore(int cachePosition, int remaining)
{
    // Every face of a vertex with no faces remaining has been drawn, so this value only marks the
    // vertex as finished.
    if (remaining == 0) {
        return -1.0f;
    }
    float score = 0.0f;
    // Position -1 means outside the cache and earns nothing here. Positions 0 to 2 hold the face
    // just drawn and get a flat 0.75. From position 3 the score falls as (1 - (p - 3) / 29)^1.5,
    // so position 3 gives 1 and position 31 about 0.006.
    if (cachePosition >= 0) {
        score = cachePosition < 3
            ? 0.75f
            : std::pow(1.0f - static_cast<float>(cachePosition - 3) / (kCacheSize - 3), 1.5f);
    }
    // The valence bonus favours vertices with few faces left so they drop out early: 1 remaining
    // face adds 2, 4 faces add 1.
    return score + 2.0f / std::sqrt(static_cast<float>(remaining));
}

// Reorders `faces` (indices into `indices`, three per face).
void orderForVertexCache(std::vector<DWORD>& faces, const std::vector<uint32_t>& indices, DWORD vertexCount)
{
    // Zero or one face has only one order.
    if (faces.size() < 2) {
        return;
    }
    // Vertex and face numbers are dense: plain arrays, not hash maps, keep
    // the order of a map of tens of thousands of faces quick.
    const DWORD faceCount = *std::max_element(faces.begin(), faces.end()) + 1;
    // The faces of each vertex, in the order of `faces`: counts, then offsets.
    std::vector<uint32_t> firstFace(static_cast<size_t>(vertexCount) + 1, 0);
    // Each use is counted one slot ahead so the prefix sum below turns counts into start offsets.
    // Vertex 0 in two faces and vertex 1 in one give [0, 2, 1], then [0, 2, 3]. A face that
    // repeats a vertex is listed twice for it.
    for (DWORD f : faces) {
        for (int k = 0; k < 3; ++k) {
            ++firstFace[indices[f * 3 + k] + 1];
        }
    }
    // Afterwards firstFace[v] to firstFace[v + 1] is vertex v's range in facesOfVertex, and
    // firstFace[vertexCount] is the total.
    for (size_t v = 0; v < vertexCount; ++v) {
        firstFace[v + 1] += firstFace[v];
    }
    std::vector<DWORD> facesOfVertex(firstFace[vertexCount]);
    // Write cursors start at each vertex's offset; the second pass fills the ranges in the order
    // of `faces`.
    std::vector<uint32_t> filled(firstFace.begin(), firstFace.end() - 1);
    for (DWORD f : faces) {
        for (int k = 0; k < 3; ++k) {
            facesOfVertex[filled[indices[f * 3 + k]]++] = f;
        }
    }
    // remaining counts each vertex's undrawn faces; every vertex starts outside the cache.
    std::vector<int> remaining(vertexCount);
    std::vector<float> score(vertexCount);
    for (DWORD v = 0; v < vertexCount; ++v) {
        remaining[v] = static_cast<int>(firstFace[v + 1] - firstFace[v]);
        score[v] = vertexScore(-1, remaining[v]);
    }
    // Indexed by face number, so it is sized by the largest number in `faces`, since a group can
    // hold any face numbers of the mesh.
    std::vector<uint8_t> emitted(faceCount, 0);
    // Recomputed at each use because vertex scores change as the cache moves.
    auto faceScore = [&](DWORD f) {
        return score[indices[f * 3]] + score[indices[f * 3 + 1]] + score[indices[f * 3 + 2]];
    };
    std::vector<DWORD> ordered;
    ordered.reserve(faces.size());
    // Vertex numbers, most recent first; trimmed to kCacheSize after every face.
    std::vector<uint32_t> cache;
    // Only moves forward, because a drawn face stays drawn, so the fallback scans `faces` once in
    // all.
    size_t nextUnemitted = 0;
    while (ordered.size() < faces.size()) {
        // The best face around the cache; else the next one not yet drawn.
        DWORD best = kNoAdjacentFace;
        float bestScore = -1.0f;
        // Only undrawn faces touching a cached vertex are candidates. A face touching several
        // cached vertices is scored once per vertex, and the strict comparison keeps the first of
        // equal scores.
        for (uint32_t vertex : cache) {
            for (uint32_t i = firstFace[vertex]; i < firstFace[vertex + 1]; ++i) {
                const DWORD f = facesOfVertex[i];
                if (emitted[f] == 0) {
                    const float s = faceScore(f);
                    if (s > bestScore) {
                        bestScore = s;
                        best = f;
                    }
                }
            }
        }
        // No cached vertex has an undrawn face, as at the start when the cache is empty, so the
        // first undrawn face in input order starts a new area. The loop condition guarantees one
        // exists.
        if (best == kNoAdjacentFace) {
            while (emitted[faces[nextUnemitted]] != 0) {
                ++nextUnemitted;
            }
            best = faces[nextUnemitted];
        }
        emitted[best] = 1;
        ordered.push_back(best);
        // Each vertex of the drawn face is removed and reinserted at the front so it appears once;
        // the face's vertices end at positions 0 to 2.
        for (int k = 0; k < 3; ++k) {
            const uint32_t vertex = indices[best * 3 + k];
            --remaining[vertex];
            cache.erase(std::remove(cache.begin(), cache.end(), vertex), cache.end());
            cache.insert(cache.begin(), vertex);
        }
        // Up to three vertices can be pushed past kCacheSize; those drop out with out-of-cache
        // scores, then every kept vertex is rescored for its new position and remaining count.
        const size_t kept = std::min<size_t>(cache.size(), kCacheSize);
        for (size_t i = kept; i < cache.size(); ++i) {
            score[cache[i]] = vertexScore(-1, remaining[cache[i]]);
        }
        cache.resize(kept);
        for (size_t i = 0; i < cache.size(); ++i) {
            score[cache[i]] = vertexScore(static_cast<int>(i), remaining[cache[i]]);
        }
    }
    faces = std::move(ordered);
}

// A reference-counted mesh holding a device reference, its vertex and index buffers and a
// declaration made on first draw, all released in the destructor. Attributes and the attribute
// table live in memory, not in device buffers. m_faces never changes after construction, while
// OptimizeInplace can replace the vertex buffer and change m_vertices and m_attributes.
class MeshImpl final : public d3d9::CountedObject<ID3DXMesh> {
public:
    MeshImpl(IDirect3DDevice9* device, DWORD options, DWORD fvf, std::vector<D3DVERTEXELEMENT9> elements,
        UINT stride, DWORD faces, DWORD vertices)
        : m_device(device)
        , m_options(options)
        , m_fvf(fvf)
        , m_elements(std::move(elements))
        , m_stride(stride)
        , m_faces(faces)
        , m_vertices(vertices)
        , m_attributes(faces, 0)
    {
        // Held until the destructor, which releases it after the buffers made from it.
        m_device->AddRef();
    }

    ~MeshImpl() override
    {
        // Any of the three may still be null when buffer creation failed or the mesh was never
        // drawn with a declaration.
        for (IUnknown* held :
            std::initializer_list<IUnknown*> { m_vertexBuffer, m_indexBuffer, m_declaration }) {
            if (held != nullptr) {
                held->Release();
            }
        }
        m_device->Release();
    }

    HRESULT createBuffers()
    {
        // The managed pool is used unless the options ask for system memory; a failed creation
        // resets its pointer so the destructor skips it. When only the index buffer fails, the
        // vertex buffer stays and is released with the object.
        const D3DPOOL vertexPool
            = (m_options & D3DXMESH_VB_SYSTEMMEM) != 0 ? D3DPOOL_SYSTEMMEM : D3DPOOL_MANAGED;
        const D3DPOOL indexPool
            = (m_options & D3DXMESH_IB_SYSTEMMEM) != 0 ? D3DPOOL_SYSTEMMEM : D3DPOOL_MANAGED;
        // m_fvf is 0 for meshes made from a declaration.
        HRESULT hr = m_device->CreateVertexBuffer(
            m_vertices * m_stride, 0, m_fvf, vertexPool, &m_vertexBuffer, nullptr);
        if (FAILED(hr)) {
            m_vertexBuffer = nullptr;
            return hr;
        }
        hr = m_device->CreateIndexBuffer(
            m_faces * 3 * indexSize(), 0, indexFormat(), indexPool, &m_indexBuffer, nullptr);
        if (FAILED(hr)) {
            m_indexBuffer = nullptr;
        }
        return hr;
    }

    HRESULT DrawSubset(DWORD attribId) override;
    DWORD GetNumFaces() override { return m_faces; }
    DWORD GetNumVertices() override { return m_vertices; }
    DWORD GetFVF() override { return m_fvf; }
    HRESULT GetDeclaration(D3DVERTEXELEMENT9 declaration[MAX_FVF_DECL_SIZE]) override
    {
        if (declaration == nullptr) {
            return D3DERR_INVALIDCALL;
        }
        // Writes the elements and then the end marker, so the caller's array must take
        // m_elements.size() + 1 entries.
        std::copy(m_elements.begin(), m_elements.end(), declaration);
        declaration[m_elements.size()] = D3DDECL_END;
        return D3D_OK;
    }
    DWORD GetNumBytesPerVertex() override { return m_stride; }
    DWORD GetOptions() override { return m_options; }
    HRESULT GetDevice(IDirect3DDevice9** device) override { return d3d9::handOut(m_device, device); }
    HRESULT GetVertexBuffer(IDirect3DVertexBuffer9** buffer) override
    {
        return d3d9::handOut(m_vertexBuffer, buffer);
    }
    HRESULT GetIndexBuffer(IDirect3DIndexBuffer9** buffer) override
    {
        return d3d9::handOut(m_indexBuffer, buffer);
    }
    HRESULT LockVertexBuffer(DWORD flags, void** data) override
    {
        // Offset 0 and size 0 lock the whole buffer; the flags pass through unchanged.
        return m_vertexBuffer->Lock(0, 0, data, flags);
    }
    HRESULT UnlockVertexBuffer() override { return m_vertexBuffer->Unlock(); }
    HRESULT LockIndexBuffer(DWORD flags, void** data) override
    {
        return m_indexBuffer->Lock(0, 0, data, flags);
    }
    HRESULT UnlockIndexBuffer() override { return m_indexBuffer->Unlock(); }
    HRESULT GetAttributeTable(D3DXATTRIBUTERANGE* table, DWORD* size) override
    {
        // A null table returns only the count, letting the caller size the array for a second call
        // that must have room for every entry.
        if (size == nullptr) {
            return D3DERR_INVALIDCALL;
        }
        if (table != nullptr) {
            std::copy(m_table.begin(), m_table.end(), table);
        }
        *size = static_cast<DWORD>(m_table.size());
        return D3D_OK;
    }
    HRESULT ConvertPointRepsToAdjacency(const DWORD* pointReps, DWORD* adjacency) override;
    HRESULT GenerateAdjacency(float epsilon, DWORD* adjacency) override;
    HRESULT LockAttributeBuffer(DWORD, DWORD** data) override
    {
        // The flags are ignored and unlocking does nothing, because writes go straight into
        // m_attributes; the pointer holds m_faces entries, 0 at first, and stays valid until
        // OptimizeInplace replaces the vector.
        if (data == nullptr) {
            return D3DERR_INVALIDCALL;
        }
        *data = m_attributes.data();
        return D3D_OK;
    }
    HRESULT UnlockAttributeBuffer() override { return D3D_OK; }
    HRESULT OptimizeInplace(DWORD flags, const DWORD* adjacencyIn, DWORD* adjacencyOut, DWORD* faceRemap,
        ID3DXBuffer** vertexRemap) override;
    HRESULT SetAttributeTable(const D3DXATTRIBUTERANGE* table, DWORD size) override
    {
        // An empty table makes DrawSubset scan the attribute array instead; entries are not
        // checked against the buffers.
        if (table == nullptr && size != 0) {
            return D3DERR_INVALIDCALL;
        }
        m_table.assign(table, table + size);
        return D3D_OK;
    }

private:
    // 32-bit indices are used only with D3DXMESH_32BIT; without it createMesh rejects more than
    // 0xFFFF vertices.
    UINT indexSize() const { return (m_options & D3DXMESH_32BIT) != 0 ? 4u : 2u; }
    D3DFORMAT indexFormat() const
    {
        return (m_options & D3DXMESH_32BIT) != 0 ? D3DFMT_INDEX32 : D3DFMT_INDEX16;
    }
    bool readIndices(std::vector<uint32_t>& indices);
    bool writeIndices(const std::vector<uint32_t>& indices);
    bool readVertices(std::vector<uint8_t>& bytes);
    HRESULT bindStreams();
    void computeAttributeTable(const std::vector<uint32_t>& indices);

    IDirect3DDevice9* m_device;
    DWORD m_options;
    DWORD m_fvf;
    std::vector<D3DVERTEXELEMENT9> m_elements;
    UINT m_stride;
    DWORD m_faces;
    DWORD m_vertices;
    std::vector<DWORD> m_attributes;
    std::vector<D3DXATTRIBUTERANGE> m_table;
    IDirect3DVertexBuffer9* m_vertexBuffer = nullptr;
    IDirect3DIndexBuffer9* m_indexBuffer = nullptr;
    IDirect3DVertexDeclaration9* m_declaration = nullptr;
};

bool MeshImpl::readIndices(std::vector<uint32_t>& indices)
{
    void* data = nullptr;
    if (FAILED(m_indexBuffer->Lock(0, 0, &data, D3DLOCK_READONLY)) || data == nullptr) {
        return false;
    }
    // Every index is widened to 32 bits, so the other methods handle both index formats the same
    // way.
    indices.resize(static_cast<size_t>(m_faces) * 3);
    for (size_t i = 0; i < indices.size(); ++i) {
        if (indexSize() == 4) {
            indices[i] = static_cast<const uint32_t*>(data)[i];
        } else {
            indices[i] = static_cast<const uint16_t*>(data)[i];
        }
    }
    m_indexBuffer->Unlock();
    return true;
}

bool MeshImpl::writeIndices(const std::vector<uint32_t>& indices)
{
    void* data = nullptr;
    if (FAILED(m_indexBuffer->Lock(0, 0, &data, 0)) || data == nullptr) {
        return false;
    }
    for (size_t i = 0; i < indices.size(); ++i) {
        if (indexSize() == 4) {
            static_cast<uint32_t*>(data)[i] = indices[i];
        } else {
            // Narrowing keeps values, since 16-bit meshes hold at most 0xFFFF vertices and
            // OptimizeInplace writes only new vertex numbers below its new count.
            static_cast<uint16_t*>(data)[i] = static_cast<uint16_t>(indices[i]);
        }
    }
    m_indexBuffer->Unlock();
    return true;
}

bool MeshImpl::readVertices(std::vector<uint8_t>& bytes)
{
    void* data = nullptr;
    if (FAILED(m_vertexBuffer->Lock(0, 0, &data, D3DLOCK_READONLY)) || data == nullptr) {
        return false;
    }
    // Copies the m_vertices * m_stride used bytes, so later work reads a snapshot after the
    // unlock.
    bytes.assign(static_cast<const uint8_t*>(data),
        static_cast<const uint8_t*>(data) + static_cast<size_t>(m_vertices) * m_stride);
    m_vertexBuffer->Unlock();
    return true;
}

HRESULT MeshImpl::bindStreams()
{
    // Stream 0 and the indices are bound first; then a nonzero FVF code is set directly, and
    // otherwise a declaration made once from m_elements is created and kept.
    HRESULT hr = m_device->SetStreamSource(0, m_vertexBuffer, 0, m_stride);
    if (SUCCEEDED(hr)) {
        hr = m_device->SetIndices(m_indexBuffer);
    }
    if (FAILED(hr)) {
        return hr;
    }
    if (m_fvf != 0) {
        return m_device->SetFVF(m_fvf);
    }
    if (m_declaration == nullptr) {
        std::vector<D3DVERTEXELEMENT9> list = m_elements;
        list.push_back(D3DDECL_END);
        hr = m_device->CreateVertexDeclaration(list.data(), &m_declaration);
        if (FAILED(hr)) {
            m_declaration = nullptr;
            return hr;
        }
    }
    return m_device->SetVertexDeclaration(m_declaration);
}

HRESULT MeshImpl::DrawSubset(DWORD attribId)
{
    HRESULT hr = bindStreams();
    if (FAILED(hr)) {
        return hr;
    }
    // With a table, each range of the attribute is drawn with its own vertex window; an attribute
    // without a range draws nothing and still succeeds.
    if (!m_table.empty()) {
        for (const D3DXATTRIBUTERANGE& range : m_table) {
            if (range.AttribId == attribId && range.FaceCount > 0) {
                hr = m_device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, range.VertexStart,
                    range.VertexCount, range.FaceStart * 3, range.FaceCount);
                if (FAILED(hr)) {
                    return hr;
                }
            }
        }
        return D3D_OK;
    }
    // Without a table: every run of faces of the attribute.
    for (DWORD f = 0; f < m_faces;) {
        // Each maximal run of consecutive faces with the attribute is one draw over all vertices,
        // since no per-run bounds are known: attributes 1, 1, 0, 1 and attribId 1 draw faces 0 to
        // 1, then face 3.
        if (m_attributes[f] != attribId) {
            ++f;
            continue;
        }
        DWORD end = f;
        while (end < m_faces && m_attributes[end] == attribId) {
            ++end;
        }
        hr = m_device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, m_vertices, f * 3, end - f);
        if (FAILED(hr)) {
            return hr;
        }
        f = end;
    }
    return D3D_OK;
}

HRESULT MeshImpl::ConvertPointRepsToAdjacency(const DWORD* pointReps, DWORD* adjacency)
{
    // Edges match when their endpoints' representatives form the same unordered pair; the first
    // face-edge waits in `open`, and the second writes each face's number into the other's slot.
    // Unpaired slots keep kNoAdjacentFace, and a third edge on a pair waits afresh once the first
    // two have paired.
    if (adjacency == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    std::vector<uint32_t> indices;
    if (!readIndices(indices)) {
        return D3DERR_INVALIDCALL;
    }
    auto point = [pointReps, this](uint32_t vertex) -> uint64_t {
        // A null pointReps or an out-of-range index makes a vertex its own representative.
        if (pointReps == nullptr || vertex >= m_vertices) {
            return vertex;
        }
        return pointReps[vertex];
    };
    // Needs m_faces * 3 slots; slot f * 3 + e is the edge from corner e to corner e + 1.
    std::fill(adjacency, adjacency + static_cast<size_t>(m_faces) * 3, kNoAdjacentFace);
    // The first face-edge seen on each undirected edge, waiting for its partner.
    std::unordered_map<uint64_t, DWORD> open;
    for (DWORD f = 0; f < m_faces; ++f) {
        for (DWORD e = 0; e < 3; ++e) {
            const uint64_t a = point(indices[f * 3 + e]);
            const uint64_t b = point(indices[f * 3 + (e + 1) % 3]);
            // An edge whose ends share a representative has collapsed to a point and gets no
            // neighbour.
            if (a == b) {
                continue;
            }
            // The smaller point goes in the high 32 bits, so both directions give one key: points
            // 7 and 3 give (3 << 32) | 7 either way.
            const uint64_t key = (std::min(a, b) << 32) | std::max(a, b);
            auto found = open.find(key);
            if (found == open.end()) {
                open.emplace(key, f * 3 + e);
                continue;
            }
            const DWORD other = found->second;
            // Two edges of one face on the same pair, as in a degenerate face, never make it its
            // own neighbour; the waiting entry stays.
            if (other / 3 == f) {
                continue;
            }
            adjacency[f * 3 + e] = other / 3;
            adjacency[other] = f;
            open.erase(found);
        }
    }
    return D3D_OK;
}

HRESULT MeshImpl::GenerateAdjacency(float epsilon, DWORD* adjacency)
{
    // The negated comparison also rejects a NaN epsilon.
    if (adjacency == nullptr || !(epsilon >= 0.0f)) {
        return D3DERR_INVALIDCALL;
    }
    std::vector<uint8_t> bytes;
    if (!readVertices(bytes)) {
        return D3DERR_INVALIDCALL;
    }
    auto position = [&bytes, this](DWORD v) {
        float p[3];
        // The first three floats of each vertex are read as its position.
        std::memcpy(p, bytes.data() + static_cast<size_t>(v) * m_stride, sizeof p);
        return std::array<float, 3> { p[0], p[1], p[2] };
    };
    // Sorted by x, each vertex joins the lowest-numbered earlier one whose
    // position lies within epsilon.
    std::vector<DWORD> order(m_vertices);
    std::iota(order.begin(), order.end(), 0u);
    // Sorting by x, with the vertex number breaking ties, lets the inner loop stop at the first
    // vertex more than epsilon further along x.
    std::sort(order.begin(), order.end(), [&](DWORD a, DWORD b) {
        const float ax = position(a)[0];
        const float bx = position(b)[0];
        return ax < bx || (ax == bx && a < b);
    });
    std::vector<DWORD> reps(m_vertices);
    std::iota(reps.begin(), reps.end(), 0u);
    for (size_t i = 0; i < order.size(); ++i) {
        const auto p = position(order[i]);
        for (size_t j = i + 1; j < order.size(); ++j) {
            const auto q = position(order[j]);
            if (q[0] - p[0] > epsilon) {
                break;
            }
            // Closeness is tested per axis, a box of half-width epsilon rather than a distance;
            // both vertices take the smaller of their current representatives.
            if (std::fabs(q[1] - p[1]) <= epsilon && std::fabs(q[2] - p[2]) <= epsilon) {
                DWORD& a = reps[order[i]];
                DWORD& b = reps[order[j]];
                const DWORD lowest = std::min(a, b);
                a = lowest;
                b = lowest;
            }
        }
    }
    for (DWORD v = 0; v < m_vertices; ++v) {
        // Chains are followed until each vertex names a root: 2 -> 1 and 1 -> 0 leave 2 -> 0.
        while (reps[reps[v]] != reps[v]) {
            reps[v] = reps[reps[v]];
        }
    }
    return ConvertPointRepsToAdjacency(reps.data(), adjacency);
}

void MeshImpl::computeAttributeTable(const std::vector<uint32_t>& indices)
{
    // One range per maximal run of equal attributes, so runs of the same attribute that are not
    // adjacent get separate ranges; after an attribute sort each attribute has one.
    m_table.clear();
    for (DWORD f = 0; f < m_faces;) {
        // Fields in the order AttribId, FaceStart, FaceCount, VertexStart, VertexCount;
        // VertexStart begins at the largest value so the first min takes the run's first index. A
        // run using indices 4 to 9 gives VertexStart 4 and VertexCount 6.
        D3DXATTRIBUTERANGE range { m_attributes[f], f, 0, 0xFFFFFFFFu, 0 };
        DWORD last = 0;
        while (f < m_faces && m_attributes[f] == range.AttribId) {
            for (int k = 0; k < 3; ++k) {
                range.VertexStart = std::min<DWORD>(range.VertexStart, indices[f * 3 + k]);
                last = std::max<DWORD>(last, indices[f * 3 + k]);
            }
            ++range.FaceCount;
            ++f;
        }
        range.VertexCount = last - range.VertexStart + 1;
        m_table.push_back(range);
    }
}

HRESULT MeshImpl::OptimizeInplace(
    DWORD flags, const DWORD* adjacencyIn, DWORD* adjacencyOut, DWORD* faceRemap, ID3DXBuffer** vertexRemap)
{
    // Cleared first so it is null on every failure path.
    if (vertexRemap != nullptr) {
        *vertexRemap = nullptr;
    }
    std::vector<uint32_t> indices;
    std::vector<uint8_t> vertices;
    if (!readIndices(indices) || !readVertices(vertices)) {
        platform::logWarning("d3dx mesh: OptimizeInplace cannot read the mesh's buffers");
        return D3DERR_INVALIDCALL;
    }
    for (uint32_t index : indices) {
        // Every index must name an existing vertex, since indices address newOfOld and the
        // per-vertex arrays of orderForVertexCache.
        if (index >= m_vertices) {
            platform::logWarning(
                "d3dx mesh: index %u past the %u vertices; not optimised", index, m_vertices);
            return D3DERR_INVALIDCALL;
        }
    }
    // Faces: grouped by attribute, then each group in cache order.
    std::vector<DWORD> order(m_faces);
    std::iota(order.begin(), order.end(), 0u);
    // The sort is stable, so faces of one attribute keep their original order; cache ordering also
    // sorts, because it works per attribute group.
    if ((flags & (D3DXMESHOPT_ATTRSORT | D3DXMESHOPT_VERTEXCACHE | D3DXMESHOPT_STRIPREORDER)) != 0) {
        std::stable_sort(order.begin(), order.end(),
            [this](DWORD a, DWORD b) { return m_attributes[a] < m_attributes[b]; });
    }
    if ((flags & (D3DXMESHOPT_VERTEXCACHE | D3DXMESHOPT_STRIPREORDER)) != 0) {
        // Cache order is applied within each run of one attribute, so groups stay contiguous.
        for (size_t start = 0; start < order.size();) {
            size_t end = start;
            while (end < order.size() && m_attributes[order[end]] == m_attributes[order[start]]) {
                ++end;
            }
            std::vector<DWORD> group(order.begin() + static_cast<std::ptrdiff_t>(start),
                order.begin() + static_cast<std::ptrdiff_t>(end));
            orderForVertexCache(group, indices, m_vertices);
            std::copy(group.begin(), group.end(), order.begin() + static_cast<std::ptrdiff_t>(start));
            start = end;
        }
    }
    // Vertices: in order of first use unless they are to stay.
    std::vector<DWORD> newOfOld(m_vertices, kNoAdjacentFace);
    std::vector<DWORD> oldOfNew;
    oldOfNew.reserve(m_vertices);
    const bool moveVertices = (flags & D3DXMESHOPT_IGNOREVERTS) == 0
        && (flags & (D3DXMESHOPT_COMPACT | D3DXMESHOPT_ATTRSORT | D3DXMESHOPT_VERTEXCACHE)) != 0;
    if (moveVertices) {
        // Vertices are numbered by first use in the new face order: faces (5, 2, 7) and (2, 7, 9)
        // give 5 -> 0, 2 -> 1, 7 -> 2, 9 -> 3.
        for (DWORD f : order) {
            for (int k = 0; k < 3; ++k) {
                const uint32_t v = indices[f * 3 + k];
                if (newOfOld[v] == kNoAdjacentFace) {
                    newOfOld[v] = static_cast<DWORD>(oldOfNew.size());
                    oldOfNew.push_back(v);
                }
            }
        }
        // Without COMPACT, unused vertices follow the used ones in their old order; with it they
        // are dropped.
        if ((flags & D3DXMESHOPT_COMPACT) == 0) {
            for (DWORD v = 0; v < m_vertices; ++v) {
                if (newOfOld[v] == kNoAdjacentFace) {
                    newOfOld[v] = static_cast<DWORD>(oldOfNew.size());
                    oldOfNew.push_back(v);
                }
            }
        }
    } else {
        std::iota(newOfOld.begin(), newOfOld.end(), 0u);
        oldOfNew = newOfOld;
    }
    if (oldOfNew.empty()) {
        platform::logWarning("d3dx mesh: compaction would leave no vertex");
        return D3DERR_INVALIDCALL;
    }

    std::vector<uint32_t> newIndices(indices.size());
    std::vector<DWORD> newAttributes(m_faces);
    // New face n is old face order[n], with its corners renumbered and its attribute carried
    // along; the corner order within a face is unchanged.
    for (size_t n = 0; n < order.size(); ++n) {
        for (int k = 0; k < 3; ++k) {
            newIndices[n * 3 + k] = newOfOld[indices[order[n] * 3 + k]];
        }
        newAttributes[n] = m_attributes[order[n]];
    }
    const auto newVertexCount = static_cast<DWORD>(oldOfNew.size());
    // A buffer in the same pool is made only when the count changed; if that fails, nothing of the
    // mesh has changed yet.
    if (newVertexCount != m_vertices) {
        IDirect3DVertexBuffer9* smaller = nullptr;
        D3DVERTEXBUFFER_DESC desc {};
        m_vertexBuffer->GetDesc(&desc);
        HRESULT hr
            = m_device->CreateVertexBuffer(newVertexCount * m_stride, 0, m_fvf, desc.Pool, &smaller, nullptr);
        if (FAILED(hr)) {
            return hr;
        }
        m_vertexBuffer->Release();
        m_vertexBuffer = smaller;
    }
    void* data = nullptr;
    if (FAILED(m_vertexBuffer->Lock(0, 0, &data, 0)) || data == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    // The snapshot from readVertices is the source, so a kept buffer can be overwritten in place.
    for (DWORD n = 0; n < newVertexCount; ++n) {
        std::memcpy(static_cast<uint8_t*>(data) + static_cast<size_t>(n) * m_stride,
            vertices.data() + static_cast<size_t>(oldOfNew[n]) * m_stride, m_stride);
    }
    m_vertexBuffer->Unlock();
    m_vertices = newVertexCount;
    m_attributes = std::move(newAttributes);
    if (!writeIndices(newIndices)) {
        return D3DERR_INVALIDCALL;
    }
    // Only ATTRSORT rebuilds the table; otherwise m_table is left as it was.
    if ((flags & D3DXMESHOPT_ATTRSORT) != 0) {
        computeAttributeTable(newIndices);
    }

    std::vector<DWORD> newFaceOfOld(m_faces);
    // The inverse of order, mapping an old face number to its new one.
    for (DWORD n = 0; n < m_faces; ++n) {
        newFaceOfOld[order[n]] = n;
    }
    if (adjacencyOut != nullptr) {
        // Incoming adjacency uses old face numbers: each face's slots move to its new position and
        // each neighbour is renumbered, while values not below m_faces become kNoAdjacentFace.
        // Without adjacencyIn every slot is kNoAdjacentFace.
        std::vector<DWORD> adjacency(static_cast<size_t>(m_faces) * 3, kNoAdjacentFace);
        if (adjacencyIn != nullptr) {
            for (DWORD n = 0; n < m_faces; ++n) {
                for (int e = 0; e < 3; ++e) {
                    const DWORD old = adjacencyIn[order[n] * 3 + e];
                    adjacency[n * 3 + e] = old < m_faces ? newFaceOfOld[old] : kNoAdjacentFace;
                }
            }
        }
        std::copy(adjacency.begin(), adjacency.end(), adjacencyOut);
    }
    if (faceRemap != nullptr) {
        // faceRemap[new] holds the old face number.
        std::copy(order.begin(), order.end(), faceRemap);
    }
    // vertexRemap[new] holds the old vertex number; a failed buffer creation does not fail the
    // call.
    if (vertexRemap != nullptr && SUCCEEDED(D3DXCreateBuffer(newVertexCount * sizeof(DWORD), vertexRemap))) {
        std::memcpy((*vertexRemap)->GetBufferPointer(), oldOfNew.data(), newVertexCount * sizeof(DWORD));
    }
    return D3D_OK;
}

HRESULT createMesh(DWORD faces, DWORD vertices, DWORD options, DWORD fvf,
    std::vector<D3DVERTEXELEMENT9> elements, IDirect3DDevice9* device, ID3DXMesh** mesh)
{
    // The stride is the size of stream 0 alone. The sizes are computed in 64 bits: 200,000,000
    // vertices of 12 bytes come to 2.4e9 bytes, over the cap, and give E_OUTOFMEMORY.
    const UINT stride = streamSize(elements, 0);
    const uint64_t indexBytes = static_cast<uint64_t>(faces) * 3 * ((options & D3DXMESH_32BIT) != 0 ? 4 : 2);
    const uint64_t vertexBytes = static_cast<uint64_t>(vertices) * stride;
    if (faces == 0 || vertices == 0 || stride == 0) {
        platform::logWarning(
            "d3dx mesh: %u faces and %u vertices of %u bytes make no mesh", faces, vertices, stride);
        return D3DERR_INVALIDCALL;
    }
    if ((options & D3DXMESH_32BIT) == 0 && vertices > 0xFFFF) {
        platform::logWarning("d3dx mesh: %u vertices do not fit 16-bit indices", vertices);
        return D3DERR_INVALIDCALL;
    }
    if (indexBytes > kMaxBufferBytes || vertexBytes > kMaxBufferBytes) {
        platform::logWarning("d3dx mesh: %u faces and %u vertices are too large a mesh", faces, vertices);
        return E_OUTOFMEMORY;
    }
    auto* created = new MeshImpl(device, options, fvf, std::move(elements), stride, faces, vertices);
    HRESULT hr = created->createBuffers();
    if (FAILED(hr)) {
        platform::logWarning(
            "d3dx mesh: the buffers of %u faces and %u vertices cannot be made", faces, vertices);
        // Release drops the reference held here; the destructor skips the buffers left null.
        created->Release();
        return hr;
    }
    *mesh = created;
    return D3D_OK;
}

} // namespace

HRESULT D3DXCreateMesh(DWORD faces, DWORD vertices, DWORD options, const D3DVERTEXELEMENT9* declaration,
    IDirect3DDevice9* device, ID3DXMesh** mesh)
{
    if (mesh == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *mesh = nullptr;
    std::vector<D3DVERTEXELEMENT9> elements;
    if (device == nullptr || declaration == nullptr || !readDeclaration(declaration, elements)) {
        platform::logWarning("d3dx mesh: a declaration with an unknown type or without an end");
        return D3DERR_INVALIDCALL;
    }
    return createMesh(faces, vertices, options, 0, std::move(elements), device, mesh);
}

HRESULT D3DXCreateMeshFVF(
    DWORD faces, DWORD vertices, DWORD options, DWORD fvf, IDirect3DDevice9* device, ID3DXMesh** mesh)
{
    if (mesh == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *mesh = nullptr;
    std::vector<D3DVERTEXELEMENT9> elements;
    UINT stride = 0;
    // The FVF code is kept so bindStreams can set it directly; the stride returned here is unused,
    // since createMesh recomputes it from the elements.
    if (device == nullptr || !d3d9::elementsFromFvf(fvf, elements, stride)) {
        platform::logWarning("d3dx mesh: FVF code 0x%x has no vertex layout", fvf);
        return D3DERR_INVALIDCALL;
    }
    return createMesh(faces, vertices, options, fvf, std::move(elements), device, mesh);
}

UINT D3DXGetFVFVertexSize(DWORD fvf)
{
    std::vector<D3DVERTEXELEMENT9> elements;
    UINT stride = 0;
    // 0 for a code with no layout.
    return d3d9::elementsFromFvf(fvf, elements, stride) ? stride : 0;
}

HRESULT D3DXDeclaratorFromFVF(DWORD fvf, D3DVERTEXELEMENT9 declaration[MAX_FVF_DECL_SIZE])
{
    std::vector<D3DVERTEXELEMENT9> elements;
    UINT stride = 0;
    if (declaration == nullptr || !d3d9::elementsFromFvf(fvf, elements, stride)
        || elements.size() >= MAX_FVF_DECL_SIZE) {
        return D3DERR_INVALIDCALL;
    }
    std::copy(elements.begin(), elements.end(), declaration);
    declaration[elements.size()] = D3DDECL_END;
    return D3D_OK;
}

UINT D3DXGetDeclVertexSize(const D3DVERTEXELEMENT9* declaration, DWORD stream)
{
    std::vector<D3DVERTEXELEMENT9> elements;
    // 0 for an unreadable list or a stream without elements.
    if (declaration == nullptr || !readDeclaration(declaration, elements)) {
        return 0;
    }
    return streamSize(elements, stream);
}

HRESULT D3DXComputeBoundingSphere(
    const D3DXVECTOR3* firstPosition, DWORD count, DWORD stride, D3DXVECTOR3* centre, float* radius)
{
    // The centre is the mean of the positions, not the smallest enclosing sphere, and the radius
    // the furthest distance from it: (0,0,0), (0,0,0), (3,0,0) give centre (1,0,0) and radius 2.
    // Zero points give centre (0,0,0) and radius 0.
    if (firstPosition == nullptr || centre == nullptr || radius == nullptr || stride < sizeof(D3DXVECTOR3)) {
        return D3DERR_INVALIDCALL;
    }
    // Positions are copied from byte offset i * stride, so the stride may exceed 12 and the data
    // need not be aligned.
    auto at = [firstPosition, stride](DWORD i) {
        D3DXVECTOR3 p;
        std::memcpy(
            &p, reinterpret_cast<const uint8_t*>(firstPosition) + static_cast<size_t>(i) * stride, sizeof p);
        return p;
    };
    // Summed in double to limit rounding over many points.
    double sum[3] = { 0, 0, 0 };
    for (DWORD i = 0; i < count; ++i) {
        const D3DXVECTOR3 p = at(i);
        sum[0] += p.x;
        sum[1] += p.y;
        sum[2] += p.z;
    }
    const double n = count > 0 ? static_cast<double>(count) : 1.0;
    *centre = D3DXVECTOR3 { static_cast<float>(sum[0] / n), static_cast<float>(sum[1] / n),
        static_cast<float>(sum[2] / n) };
    float largest = 0.0f;
    for (DWORD i = 0; i < count; ++i) {
        const D3DXVECTOR3 p = at(i);
        const D3DXVECTOR3 d { p.x - centre->x, p.y - centre->y, p.z - centre->z };
        largest = std::max(largest, D3DXVec3Length(&d));
    }
    *radius = largest;
    return D3D_OK;
}

HRESULT D3DXComputeBoundingBox(
    const D3DXVECTOR3* firstPosition, DWORD count, DWORD stride, D3DXVECTOR3* minimum, D3DXVECTOR3* maximum)
{
    // Zero points are rejected because the first point seeds both corners; the box is then the
    // per-axis minimum and maximum.
    if (firstPosition == nullptr || minimum == nullptr || maximum == nullptr || stride < sizeof(D3DXVECTOR3)
        || count == 0) {
        return D3DERR_INVALIDCALL;
    }
    D3DXVECTOR3 low;
    std::memcpy(&low, firstPosition, sizeof low);
    D3DXVECTOR3 high = low;
    for (DWORD i = 1; i < count; ++i) {
        D3DXVECTOR3 p;
        std::memcpy(
            &p, reinterpret_cast<const uint8_t*>(firstPosition) + static_cast<size_t>(i) * stride, sizeof p);
        low = D3DXVECTOR3 { std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z) };
        high = D3DXVECTOR3 { std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z) };
    }
    *minimum = low;
    *maximum = high;
    return D3D_OK;
}
