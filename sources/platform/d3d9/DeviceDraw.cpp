// Draw calls and their checks, vertex declarations, streams, indices,
// shaders and shader constants.
#include "platform/d3d9/DeviceCore.h"

#include "platform/d3d9/DeviceCoreInternal.h"

#include <algorithm>

namespace d3d9 {

// Every draw form ends here once its own checks pass. A zero vertex count is refused, and so is a
// draw with no vertex shader, declaration or FVF. Each accepted call is recorded in m_draws before
// the device state is checked, so draws made while the device is not operational still show in the
// record but return D3D_OK without reaching the backend.
HRESULT DeviceCore::draw(const DrawCall& call)
{
    if (call.vertexCount == 0) {
        callError("%s with primitive type %u", callName(call.call), call.type);
        return D3DERR_INVALIDCALL;
    }
    if (m_vertexShader == nullptr && m_declaration == nullptr && m_fvf == 0) {
        callError("%s without a vertex format", callName(call.call));
        return D3DERR_INVALIDCALL;
    }
    // m_draws is emptied outright at kMaxDraws entries, so it never holds more than 65536 records.
    if (m_draws.size() >= kMaxDraws) {
        m_draws.clear();
    }
    // Only slot 0 of the bound textures and render targets goes into the record; an object in that
    // slot that is not a base texture records as null.
    IDirect3DBaseTexture9* texture0 = m_textures[0] == nullptr
        ? nullptr
        : dynamic_cast<IDirect3DBaseTexture9*>(m_textures[0]->asUnknown());
    m_draws.push_back(DrawRecord {
        call.call, call.type, call.primitiveCount, m_fvf, m_declaration, texture0, m_renderTargets[0] });
    if (m_state != DeviceState::Operational) {
        return D3D_OK;
    }
    backendDraw(call);
    return D3D_OK;
}

namespace {

// Bytes a stream must hold for vertices [first, first + count).
bool streamCovers(const StreamSource& stream, uint64_t first, uint64_t count)
{
    // An unbound stream or a zero stride can cover nothing. This also keeps the product below from
    // being zero.
    if (stream.buffer == nullptr || stream.stride == 0) {
        return false;
    }
    // The end is measured from the stream offset in whole strides. For example, offset 16, first
    // 2, count 3 and stride 32 give 16 + 5 * 32 = 176, so the buffer needs at least 176 bytes.
    uint64_t end = stream.offset + (first + count) * stream.stride;
    return end <= stream.buffer->bytes.size();
}

// The highest index in [start, start + count) of an index buffer.
bool maxIndex(const IndexBufferImpl& buffer, UINT start, UINT count, uint32_t& result)
{
    // Any format other than D3DFMT_INDEX32 is read as 16-bit indices.
    size_t size = buffer.format == D3DFMT_INDEX32 ? 4 : 2;
    // The range is checked in 64 bits before anything is read. For example, 16-bit indices with
    // start 10 and count 6 need (10 + 6) * 2 = 32 bytes.
    if ((static_cast<uint64_t>(start) + count) * size > buffer.bytes.size()) {
        return false;
    }
    result = 0;
    const uint8_t* p = buffer.bytes.data() + start * size;
    for (UINT i = 0; i < count; ++i) {
        uint32_t value = 0;
        // memcpy copies only `size` bytes into a zeroed value, so a 16-bit index lands in the low
        // bytes of the 32-bit value.
        std::memcpy(&value, p + i * size, size);
        result = std::max(result, value);
    }
    return true;
}

} // namespace

HRESULT DeviceCore::DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount)
{
    // The counter is bumped before any check, so refused calls and zero-primitive calls are
    // counted too.
    count(Call::DrawPrimitive);
    if (primitiveCount == 0) {
        return D3D_OK;
    }
    DrawCall call { Call::DrawPrimitive, type, primitiveCount, verticesForPrimitives(type, primitiveCount) };
    call.startVertex = startVertex;
    // With no shader and no declaration (the FVF path), only stream 0 is fed, so it alone must
    // hold every vertex of the draw.
    if (m_vertexShader == nullptr && m_declaration == nullptr
        && !streamCovers(m_streams[0], startVertex, call.vertexCount)) {
        callError(
            "DrawPrimitive of %u vertices from %u past the end of stream 0", call.vertexCount, startVertex);
        return D3DERR_INVALIDCALL;
    }
    if (m_declaration != nullptr) {
        for (const auto& element : m_declaration->elements) {
            // With a declaration, each stream that an element names must cover the vertices unless
            // it is marked as instance data. Such streams are not sized by the vertex range here.
            if (element.Stream < kStreamCount
                && (m_streams[element.Stream].frequency & D3DSTREAMSOURCE_INSTANCEDATA) == 0
                && !streamCovers(m_streams[element.Stream], startVertex, call.vertexCount)) {
                callError("DrawPrimitive past the end of stream %u", element.Stream);
                return D3DERR_INVALIDCALL;
            }
        }
    }
    return draw(call);
}

HRESULT DeviceCore::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT baseVertexIndex, UINT minVertexIndex,
    UINT numVertices, UINT startIndex, UINT primitiveCount)
{
    count(Call::DrawIndexedPrimitive);
    if (primitiveCount == 0) {
        return D3D_OK;
    }
    DrawCall call { Call::DrawIndexedPrimitive, type, primitiveCount,
        verticesForPrimitives(type, primitiveCount) };
    call.baseVertexIndex = baseVertexIndex;
    call.minVertexIndex = minVertexIndex;
    call.numVertices = numVertices;
    call.startIndex = startIndex;
    uint32_t highest = 0;
    // call.vertexCount is used as the number of indices read, starting at startIndex in the bound
    // index buffer. The highest index found bounds the vertex reads.
    if (m_indices == nullptr || !maxIndex(*m_indices, startIndex, call.vertexCount, highest)) {
        callError("DrawIndexedPrimitive of %u indices from %u without enough indices", call.vertexCount,
            startIndex);
        return D3DERR_INVALIDCALL;
    }
    // The last vertex read is the base plus the highest index. For example, base -2 and highest
    // index 5 give vertex 3, so each used stream needs 4 vertices.
    int64_t last = static_cast<int64_t>(baseVertexIndex) + highest;
    // A negative base is refused only when base + minVertexIndex is also negative. A negative
    // `last` is caught by the stream loop below.
    if (baseVertexIndex < 0
        && static_cast<int64_t>(baseVertexIndex) + static_cast<int64_t>(minVertexIndex) < 0) {
        callError("DrawIndexedPrimitive with base vertex %d", baseVertexIndex);
        return D3DERR_INVALIDCALL;
    }
    for (UINT s = 0; s < kStreamCount; ++s) {
        // Without a declaration, only stream 0 counts as used. With one, a stream is used when any
        // element names it.
        bool used = s == 0 ? m_declaration == nullptr : false;
        if (m_declaration != nullptr) {
            for (const auto& element : m_declaration->elements) {
                used = used || element.Stream == s;
            }
        }
        if (!used || (m_streams[s].frequency & D3DSTREAMSOURCE_INSTANCEDATA) != 0) {
            continue;
        }
        // Streams are checked from vertex 0 through `last`, so minVertexIndex and numVertices do
        // not shrink the range that must be present.
        if (last < 0 || !streamCovers(m_streams[s], 0, static_cast<uint64_t>(last) + 1)) {
            callError("DrawIndexedPrimitive reads vertex %lld past the end of stream %u",
                static_cast<long long>(last), s);
            return D3DERR_INVALIDCALL;
        }
    }
    return draw(call);
}

HRESULT DeviceCore::DrawPrimitiveUP(
    D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertexData, UINT stride)
{
    count(Call::DrawPrimitiveUP);
    if (primitiveCount == 0) {
        return D3D_OK;
    }
    if (vertexData == nullptr || stride == 0) {
        callError("DrawPrimitiveUP without vertices");
        return D3DERR_INVALIDCALL;
    }
    DrawCall call { Call::DrawPrimitiveUP, type, primitiveCount,
        verticesForPrimitives(type, primitiveCount) };
    call.vertexData = vertexData;
    call.vertexStride = stride;
    // As on the original, the UP forms leave stream 0 and the indices unset.
    hold<VertexBufferImpl>(m_streams[0].buffer, nullptr);
    m_streams[0] = StreamSource {};
    HRESULT hr = draw(call);
    return hr;
}

HRESULT DeviceCore::DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minVertexIndex, UINT numVertices,
    UINT primitiveCount, const void* indexData, D3DFORMAT indexFormat, const void* vertexData, UINT stride)
{
    count(Call::DrawIndexedPrimitiveUP);
    if (primitiveCount == 0) {
        return D3D_OK;
    }
    if (vertexData == nullptr || indexData == nullptr || stride == 0
        || (indexFormat != D3DFMT_INDEX16 && indexFormat != D3DFMT_INDEX32)) {
        callError("DrawIndexedPrimitiveUP without vertices or indices");
        return D3DERR_INVALIDCALL;
    }
    DrawCall call { Call::DrawIndexedPrimitiveUP, type, primitiveCount,
        verticesForPrimitives(type, primitiveCount) };
    size_t size = indexFormat == D3DFMT_INDEX32 ? 4 : 2;
    const auto* p = static_cast<const uint8_t*>(indexData);
    // Each index is read from the caller's memory and must fall below minVertexIndex +
    // numVertices. For example, with min 0 and 4 vertices, index 4 is refused. The sum is taken in
    // 64 bits so it cannot wrap.
    for (UINT i = 0; i < call.vertexCount; ++i) {
        uint32_t value = 0;
        std::memcpy(&value, p + i * size, size);
        if (value >= static_cast<uint64_t>(minVertexIndex) + numVertices) {
            callError("DrawIndexedPrimitiveUP index %u outside the %u vertices given", value, numVertices);
            return D3DERR_INVALIDCALL;
        }
    }
    call.minVertexIndex = minVertexIndex;
    call.numVertices = numVertices;
    call.vertexData = vertexData;
    call.vertexStride = stride;
    call.indexData = indexData;
    call.indexFormat = indexFormat;
    // The indexed form clears both stream 0 and the index buffer after validation, and only then
    // draws.
    hold<VertexBufferImpl>(m_streams[0].buffer, nullptr);
    m_streams[0] = StreamSource {};
    hold<IndexBufferImpl>(m_indices, nullptr);
    return draw(call);
}

HRESULT DeviceCore::CreateVertexDeclaration(
    const D3DVERTEXELEMENT9* elements, IDirect3DVertexDeclaration9** decl)
{
    count(Call::CreateVertexDeclaration);
    if (decl == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *decl = nullptr;
    if (elements == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    std::vector<D3DVERTEXELEMENT9> list;
    // At most 64 elements are taken. The end marker must be found by index 64, or the call is
    // refused.
    for (UINT i = 0;; ++i) {
        if (i >= 65) {
            callError("CreateVertexDeclaration without D3DDECL_END in 65 elements");
            return D3DERR_INVALIDCALL;
        }
        const D3DVERTEXELEMENT9& e = elements[i];
        // Stream 0xFF with type D3DDECLTYPE_UNUSED is the D3DDECL_END marker; it ends the list and
        // is not stored.
        if (e.Stream == 0xFF && e.Type == D3DDECLTYPE_UNUSED) {
            break;
        }
        // The element checks here keep element.Stream below kStreamCount for every stored element.
        if (e.Stream >= kStreamCount || e.Type >= D3DDECLTYPE_UNUSED || e.Usage > D3DDECLUSAGE_SAMPLE
            || e.UsageIndex >= 16) {
            callError("CreateVertexDeclaration element %u (stream %u type %u usage %u) refused", i, e.Stream,
                e.Type, e.Usage);
            return D3DERR_INVALIDCALL;
        }
        list.push_back(e);
    }
    auto* impl = new VertexDeclarationImpl();
    impl->device = this;
    impl->pool = D3DPOOL_MANAGED;
    impl->elements = std::move(list);
    // The declaration is registered with the device before it is handed out through *decl.
    registerResource(impl);
    *decl = impl;
    return D3D_OK;
}

HRESULT DeviceCore::SetVertexDeclaration(IDirect3DVertexDeclaration9* decl)
{
    count(Call::SetVertexDeclaration);
    // Any object that is not this implementation's declaration is refused. Null unbinds the
    // current one.
    auto* impl = implOf<VertexDeclarationImpl>(decl);
    if (decl != nullptr && impl == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    hold<VertexDeclarationImpl>(m_declaration, impl);
    // A declaration and an FVF are kept mutually exclusive: binding a declaration zeroes m_fvf.
    // Binding null leaves the FVF as it was.
    if (impl != nullptr) {
        m_fvf = 0;
    }
    return D3D_OK;
}

HRESULT DeviceCore::GetVertexDeclaration(IDirect3DVertexDeclaration9** decl)
{
    return handOut<IDirect3DVertexDeclaration9>(m_declaration, decl);
}

HRESULT DeviceCore::SetFVF(DWORD fvf)
{
    count(Call::SetFVF);
    UINT stride = 0;
    // A nonzero FVF is laid out into m_fvfElements before it is accepted. FVF 0 skips the layout.
    if (fvf != 0 && !elementsFromFvf(fvf, m_fvfElements, stride)) {
        callError("SetFVF 0x%X cannot be laid out", fvf);
        return D3DERR_INVALIDCALL;
    }
    m_fvf = fvf;
    // A nonzero FVF drops any bound declaration. FVF 0 clears the FVF but keeps the declaration.
    if (fvf != 0) {
        hold<VertexDeclarationImpl>(m_declaration, nullptr);
    }
    return D3D_OK;
}

HRESULT DeviceCore::GetFVF(DWORD* fvf)
{
    if (fvf == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *fvf = m_fvf;
    return D3D_OK;
}

// Shaders arrive as program text in place of bytecode.
template <class Impl, class Interface>
HRESULT DeviceCore::createShader(const DWORD* function, Interface** shader, bool vertex)
{
    if (shader == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *shader = nullptr;
    if (function == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    auto* impl = new Impl();
    impl->device = this;
    // The caller's pointer is read as character text and stored in impl->source.
    impl->source = reinterpret_cast<const char*>(function);
    registerResource(impl);
    // The shader is registered before it is compiled. When compiling fails it is released and
    // *shader stays null.
    if (!backendCompileShader(*impl, impl->source, vertex)) {
        impl->Release();
        return D3DERR_INVALIDCALL;
    }
    *shader = impl;
    return D3D_OK;
}

template <class Impl> HRESULT DeviceCore::setShader(IUnknown* shader, Impl*& slot)
{
    auto* impl = implOf<Impl>(shader);
    // A non-null object of another type is refused. Null unbinds the shader in that slot.
    if (shader != nullptr && impl == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    hold<Impl>(slot, impl);
    return D3D_OK;
}

namespace {

// Float constants land in the device's copy; integer and boolean constants
// have 16 registers and nothing reads them back.
template <size_t N>
HRESULT storeFloatConstants(
    std::array<float, N>& constants, const char* call, UINT start, const float* data, UINT count4)
{
    constexpr UINT registers = static_cast<UINT>(N / 4);
    // Checking start against registers first keeps `registers - start` from wrapping. For example,
    // 1024 floats give 256 registers, so start 250 allows a count of up to 6, and 7 is refused.
    if (data == nullptr || start > registers || count4 > registers - start) {
        callError("%s %u+%u out of range", call, start, count4);
        return D3DERR_INVALIDCALL;
    }
    // Each register holds four floats, so count4 registers copy count4 * 4 floats, starting at
    // float start * 4.
    std::copy(data, data + count4 * 4, constants.begin() + start * 4);
    return D3D_OK;
}

HRESULT checkSmallConstants(const void* data, UINT start, UINT count)
{
    // Any count fits while start is below 16 and count is at most 16 - start; a count of 0 passes.
    // These refusals are not logged.
    return data == nullptr || start >= 16 || count > 16 - start ? D3DERR_INVALIDCALL : D3D_OK;
}

} // namespace

HRESULT DeviceCore::CreateVertexShader(const DWORD* function, IDirect3DVertexShader9** shader)
{
    count(Call::CreateVertexShader);
    return createShader<VertexShaderImpl>(function, shader, true);
}

HRESULT DeviceCore::SetVertexShader(IDirect3DVertexShader9* shader)
{
    count(Call::SetVertexShader);
    return setShader(shader, m_vertexShader);
}

HRESULT DeviceCore::SetVertexShaderConstantF(UINT start, const float* data, UINT count4)
{
    count(Call::SetVertexShaderConstantF);
    return storeFloatConstants(m_vsConstants, "SetVertexShaderConstantF", start, data, count4);
}

HRESULT DeviceCore::SetVertexShaderConstantI(UINT start, const int* data, UINT count4)
{
    count(Call::SetVertexShaderConstantI);
    return checkSmallConstants(data, start, count4);
}

HRESULT DeviceCore::SetVertexShaderConstantB(UINT start, const BOOL* data, UINT count1)
{
    count(Call::SetVertexShaderConstantB);
    return checkSmallConstants(data, start, count1);
}

HRESULT DeviceCore::SetStreamSource(UINT stream, IDirect3DVertexBuffer9* data, UINT offset, UINT stride)
{
    count(Call::SetStreamSource);
    auto* impl = implOf<VertexBufferImpl>(data);
    // A buffer made by another device is refused like an unknown object. The offset and stride are
    // stored unchecked here, and draws check them against the buffer size.
    if (stream >= kStreamCount || (data != nullptr && (impl == nullptr || impl->device != this))) {
        callError("SetStreamSource %u refused", stream);
        return D3DERR_INVALIDCALL;
    }
    hold<VertexBufferImpl>(m_streams[stream].buffer, impl);
    m_streams[stream].offset = offset;
    m_streams[stream].stride = stride;
    return D3D_OK;
}

HRESULT DeviceCore::SetStreamSourceFreq(UINT stream, UINT setting)
{
    count(Call::SetStreamSourceFreq);
    // INDEXEDDATA and INSTANCEDATA together are refused. So is a setting with none of the bits in
    // 0x3FFFFFFF set, such as 0.
    if (stream >= kStreamCount
        || ((setting & D3DSTREAMSOURCE_INDEXEDDATA) && (setting & D3DSTREAMSOURCE_INSTANCEDATA))
        || (setting & 0x3FFFFFFF) == 0) {
        callError("SetStreamSourceFreq %u 0x%X refused", stream, setting);
        return D3DERR_INVALIDCALL;
    }
    m_streams[stream].frequency = setting;
    return D3D_OK;
}

HRESULT DeviceCore::SetIndices(IDirect3DIndexBuffer9* indexData)
{
    count(Call::SetIndices);
    auto* impl = implOf<IndexBufferImpl>(indexData);
    // As with streams, an index buffer must belong to this device, while null unbinds the current
    // one.
    if (indexData != nullptr && (impl == nullptr || impl->device != this)) {
        return D3DERR_INVALIDCALL;
    }
    hold<IndexBufferImpl>(m_indices, impl);
    return D3D_OK;
}

HRESULT DeviceCore::CreatePixelShader(const DWORD* function, IDirect3DPixelShader9** shader)
{
    count(Call::CreatePixelShader);
    return createShader<PixelShaderImpl>(function, shader, false);
}

HRESULT DeviceCore::SetPixelShader(IDirect3DPixelShader9* shader)
{
    count(Call::SetPixelShader);
    return setShader(shader, m_pixelShader);
}

HRESULT DeviceCore::SetPixelShaderConstantF(UINT start, const float* data, UINT count4)
{
    count(Call::SetPixelShaderConstantF);
    return storeFloatConstants(m_psConstants, "SetPixelShaderConstantF", start, data, count4);
}

HRESULT DeviceCore::SetPixelShaderConstantI(UINT start, const int* data, UINT count4)
{
    count(Call::SetPixelShaderConstantI);
    return checkSmallConstants(data, start, count4);
}

HRESULT DeviceCore::SetPixelShaderConstantB(UINT start, const BOOL* data, UINT count1)
{
    count(Call::SetPixelShaderConstantB);
    return checkSmallConstants(data, start, count1);
}

} // namespace d3d9
