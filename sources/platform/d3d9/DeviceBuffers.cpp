// Vertex and index buffers, vertex declarations and FVF layouts, shader objects.
#include "platform/d3d9/DeviceCore.h"

#include "platform/d3d9/DeviceCoreInternal.h"

namespace d3d9 {

// Hands out a pointer straight into the buffer's bytes and remembers the locked range so that
// unlock can upload just that part. A size of 0 means up to the end: on a 100-byte buffer, offset
// 40 with size 0 locks 60 bytes, while offset 120 is refused.
HRESULT BufferStore::lock(UINT offset, UINT size, void** data, DWORD flags, const char* kind)
{
    if (data == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *data = nullptr;
    // Only one lock at a time; a second lock fails and leaves the first lock's recorded range as
    // it was.
    if (locked) {
        callError("Lock of a %s buffer that is already locked", kind);
        return D3DERR_INVALIDCALL;
    }
    UINT length = static_cast<UINT>(bytes.size());
    // An offset equal to the length gives a size of 0, which passes the check below as an empty
    // lock.
    if (size == 0 && offset <= length) {
        size = length - offset;
    }
    // The offset is checked first so that length - offset cannot wrap. Comparing against it,
    // instead of adding offset + size, keeps a huge size from wrapping to a small sum: offset 10
    // and size 0xFFFFFFF8 on 100 bytes is refused because 0xFFFFFFF8 > 90.
    if (offset > length || size > length - offset) {
        callError("Lock of %u bytes at %u of a %s buffer of %u bytes", size, offset, kind, length);
        return D3DERR_INVALIDCALL;
    }
    (void)flags;
    locked = true;
    lockOffset = offset;
    lockSize = size;
    *data = bytes.data() + offset;
    return D3D_OK;
}

// Uploads only the range the lock recorded. An empty lock, or a buffer whose device is gone
// (device null), uploads nothing but still unlocks.
HRESULT BufferStore::unlock(const char* kind)
{
    if (!locked) {
        callError("Unlock of a %s buffer that is not locked", kind);
        return D3DERR_INVALIDCALL;
    }
    locked = false;
    if (device != nullptr && lockSize > 0) {
        device->backendUploadBuffer(*this, lockOffset, lockSize);
    }
    return D3D_OK;
}

// The caller gets a new reference to the device and must release it. This fails once the device
// has been detached.
HRESULT VertexBufferImpl::GetDevice(IDirect3DDevice9** result)
{
    if (result == nullptr || device == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    device->AddRef();
    *result = device;
    return D3D_OK;
}

HRESULT VertexBufferImpl::Lock(UINT offset, UINT size, void** data, DWORD flags)
{
    return lock(offset, size, data, flags, "vertex");
}

HRESULT VertexBufferImpl::Unlock()
{
    return unlock("vertex");
}

HRESULT VertexBufferImpl::GetDesc(D3DVERTEXBUFFER_DESC* desc)
{
    if (desc == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *desc = D3DVERTEXBUFFER_DESC { D3DFMT_VERTEXDATA, D3DRTYPE_VERTEXBUFFER, usage, pool,
        static_cast<UINT>(bytes.size()), fvf };
    return D3D_OK;
}

HRESULT IndexBufferImpl::GetDevice(IDirect3DDevice9** result)
{
    if (result == nullptr || device == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    device->AddRef();
    *result = device;
    return D3D_OK;
}

HRESULT IndexBufferImpl::Lock(UINT offset, UINT size, void** data, DWORD flags)
{
    return lock(offset, size, data, flags, "index");
}

HRESULT IndexBufferImpl::Unlock()
{
    return unlock("index");
}

HRESULT IndexBufferImpl::GetDesc(D3DINDEXBUFFER_DESC* desc)
{
    if (desc == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *desc
        = D3DINDEXBUFFER_DESC { format, D3DRTYPE_INDEXBUFFER, usage, pool, static_cast<UINT>(bytes.size()) };
    return D3D_OK;
}

HRESULT VertexDeclarationImpl::GetDevice(IDirect3DDevice9** result)
{
    if (result == nullptr || device == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    device->AddRef();
    *result = device;
    return D3D_OK;
}

// count always includes the closing D3DDECL_END, so elements.size() + 1. With out null only the
// count is written; otherwise out must hold that many entries.
HRESULT VertexDeclarationImpl::GetDeclaration(D3DVERTEXELEMENT9* out, UINT* count)
{
    if (count == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    UINT total = static_cast<UINT>(elements.size()) + 1;
    if (out != nullptr) {
        std::copy(elements.begin(), elements.end(), out);
        out[elements.size()] = D3DDECL_END;
    }
    *count = total;
    return D3D_OK;
}

HRESULT VertexShaderImpl::GetDevice(IDirect3DDevice9** result)
{
    if (result == nullptr || device == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    device->AddRef();
    *result = device;
    return D3D_OK;
}

HRESULT PixelShaderImpl::GetDevice(IDirect3DDevice9** result)
{
    if (result == nullptr || device == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    device->AddRef();
    *result = device;
    return D3D_OK;
}

// Packs the stream-0 elements with no gaps in this order: position, blend weights, blend indices,
// normal, point size, diffuse, specular, then texture coordinates. offset grows by each element's
// size. For example, XYZ|NORMAL|DIFFUSE|TEX1 gives offsets 0, 12, 24, 28 and a stride of 36.
bool elementsFromFvf(DWORD fvf, std::vector<D3DVERTEXELEMENT9>& elements, UINT& stride)
{
    elements.clear();
    WORD offset = 0;
    auto add = [&](BYTE type, BYTE usage, BYTE index) {
        elements.push_back(D3DVERTEXELEMENT9 { 0, offset, type, D3DDECLMETHOD_DEFAULT, usage, index });
        offset = static_cast<WORD>(offset + declTypeSize(type));
    };
    DWORD position = fvf & D3DFVF_POSITION_MASK;
    switch (position) {
    case 0:
        break;
    case D3DFVF_XYZ:
        add(D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION, 0);
        break;
    case D3DFVF_XYZRHW:
        add(D3DDECLTYPE_FLOAT4, D3DDECLUSAGE_POSITIONT, 0);
        break;
    case D3DFVF_XYZW:
        add(D3DDECLTYPE_FLOAT4, D3DDECLUSAGE_POSITION, 0);
        break;
    case D3DFVF_XYZB1:
    case D3DFVF_XYZB2:
    case D3DFVF_XYZB3:
    case D3DFVF_XYZB4:
    case D3DFVF_XYZB5: {
        add(D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION, 0);
        // The XYZB1..XYZB5 codes rise in steps of 2, so this gives 1 to 5 betas. With XYZB3 and
        // LASTBETA_UBYTE4, the result is 3 betas: 2 weights as FLOAT2, then UBYTE4 blend indices.
        int betas = static_cast<int>((position - D3DFVF_XYZB1) / 2 + 1);
        bool lastIsIndices = (fvf & (D3DFVF_LASTBETA_UBYTE4 | D3DFVF_LASTBETA_D3DCOLOR)) != 0;
        int weights = lastIsIndices ? betas - 1 : betas;
        if (weights > 0) {
            // Relies on FLOAT1..FLOAT4 being consecutive type numbers, so 2 weights select FLOAT2.
            add(static_cast<BYTE>(D3DDECLTYPE_FLOAT1 + weights - 1), D3DDECLUSAGE_BLENDWEIGHT, 0);
        }
        if (lastIsIndices) {
            add((fvf & D3DFVF_LASTBETA_UBYTE4) != 0 ? D3DDECLTYPE_UBYTE4 : D3DDECLTYPE_D3DCOLOR,
                D3DDECLUSAGE_BLENDINDICES, 0);
        }
        break;
    }
    // Any other position code cannot be laid out, and the caller gets false.
    default:
        return false;
    }
    if (fvf & D3DFVF_NORMAL) {
        add(D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_NORMAL, 0);
    }
    if (fvf & D3DFVF_PSIZE) {
        add(D3DDECLTYPE_FLOAT1, D3DDECLUSAGE_PSIZE, 0);
    }
    if (fvf & D3DFVF_DIFFUSE) {
        add(D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 0);
    }
    if (fvf & D3DFVF_SPECULAR) {
        add(D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 1);
    }
    DWORD texCount = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
    // More than 8 texture coordinate sets cannot be laid out.
    if (texCount > 8) {
        return false;
    }
    for (DWORD i = 0; i < texCount; ++i) {
        // Each set's size is the 2-bit field at bit 16 + 2i, following D3DFVF_TEXCOORDSIZE. Field
        // 0 is FLOAT2, 1 FLOAT3, 2 FLOAT4 and 3 FLOAT1. Set 1 with field 1 therefore adds 12
        // bytes.
        DWORD code = (fvf >> (i * 2 + 16)) & 3;
        static const BYTE types[4]
            = { D3DDECLTYPE_FLOAT2, D3DDECLTYPE_FLOAT3, D3DDECLTYPE_FLOAT4, D3DDECLTYPE_FLOAT1 };
        add(types[code], D3DDECLUSAGE_TEXCOORD, static_cast<BYTE>(i));
    }
    // The stride is the end of the last element, and 0 for an FVF code of 0.
    stride = offset;
    return true;
}

// For example, 10 primitives need 30 vertices as a triangle list, 12 as a strip or fan, and 11 as
// a line strip. An unknown type gives 0.
UINT verticesForPrimitives(D3DPRIMITIVETYPE type, UINT count)
{
    switch (type) {
    case D3DPT_POINTLIST:
        return count;
    case D3DPT_LINELIST:
        return count * 2;
    case D3DPT_LINESTRIP:
        return count + 1;
    case D3DPT_TRIANGLELIST:
        return count * 3;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN:
        return count + 2;
    default:
        return 0;
    }
}

} // namespace d3d9
