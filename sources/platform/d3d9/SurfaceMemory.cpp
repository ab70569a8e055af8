// Texel work on surface memory: fills, depth clears and stretched copies.
#include "platform/d3d9/DeviceCore.h"

#include "platform/d3d9/DeviceCoreInternal.h"
#include "platform/d3d9/PixelFormats.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace d3d9 {

namespace {

// Beyond this many fills that each leave part of the surface as it was, the
// pending ones are written, so a surface nobody reads cannot grow a list.
constexpr size_t kMaxPendingFills = 32;

// Whether the surface's memory can be held at all (as memory() decides).
bool holdable(const SurfaceImpl& surface)
{
    const size_t size = surfaceByteSize(surface.desc.Format, surface.desc.Width, surface.desc.Height);
    return size != 0 && size <= kMaxSurfaceBytes;
}

bool coversWhole(const SurfaceImpl& surface, const RECT& rect)
{
    return rect.left <= 0 && rect.top <= 0 && rect.right >= static_cast<LONG>(surface.desc.Width)
        && rect.bottom >= static_cast<LONG>(surface.desc.Height);
}

// Encodes the colour as one texel, or one 4x4 block of compressed formats.
bool encodeTexel(D3DFORMAT format, const FormatInfo& info, D3DCOLOR colour, uint8_t* texel)
{
    if (info.blockSize > 1) {
        uint32_t pixels[16];
        std::fill(pixels, pixels + 16, colour);
        return encodeFromArgb(format, pixels, 4, 4, texel, info.blockBytes);
    }
    return encodeFromArgb(format, &colour, 1, 1, texel, info.blockBytes);
}

// Repeats the texel (or block: whole blocks only) over the rectangle of the memory.
void writeTexels(SurfaceImpl& surface, const FormatInfo& info, const RECT& rect, const uint8_t* texel)
{
    uint8_t* base = surface.memory();
    if (base == nullptr) {
        return;
    }
    if (info.blockSize > 1) {
        for (LONG by = rect.top / 4; by < (rect.bottom + 3) / 4; ++by) {
            for (LONG bx = rect.left / 4; bx < (rect.right + 3) / 4; ++bx) {
                std::memcpy(base + by * surface.pitch + bx * info.blockBytes, texel, info.blockBytes);
            }
        }
        return;
    }
    for (LONG y = rect.top; y < rect.bottom; ++y) {
        uint8_t* row = base + y * surface.pitch;
        for (LONG x = rect.left; x < rect.right; ++x) {
            std::memcpy(row + x * info.blockBytes, texel, info.blockBytes);
        }
    }
}

void fillDepth(SurfaceImpl& surface, const RECT& rect, float z, DWORD stencil, DWORD flags)
{
    uint8_t* base = surface.memory();
    const FormatInfo* info = formatInfo(surface.desc.Format);
    if (base == nullptr || info == nullptr) {
        return;
    }
    z = std::clamp(z, 0.0f, 1.0f);
    for (LONG y = rect.top; y < rect.bottom; ++y) {
        uint8_t* row = base + y * surface.pitch;
        for (LONG x = rect.left; x < rect.right; ++x) {
            uint8_t* p = row + x * info->blockBytes;
            if (info->blockBytes == 2) {
                if (flags & D3DCLEAR_ZBUFFER) {
                    uint16_t v = static_cast<uint16_t>(z * 65535.0f);
                    std::memcpy(p, &v, 2);
                }
                continue;
            }
            uint32_t word = 0;
            std::memcpy(&word, p, 4);
            if (surface.desc.Format == D3DFMT_D32 || surface.desc.Format == D3DFMT_D32F_LOCKABLE) {
                if (flags & D3DCLEAR_ZBUFFER) {
                    word = surface.desc.Format == D3DFMT_D32 ? static_cast<uint32_t>(z * 4294967295.0)
                                                             : floatBits(z);
                }
            } else {
                if (flags & D3DCLEAR_ZBUFFER) {
                    word = (word & 0xFF) | (static_cast<uint32_t>(z * 16777215.0f) << 8);
                }
                if (flags & D3DCLEAR_STENCIL) {
                    word = (word & 0xFFFFFF00u) | (stencil & 0xFF);
                }
            }
            std::memcpy(p, &word, 4);
        }
    }
}

// What of its texels a fill writes (as fillDepth does depth clears): bit 0
// the colour or depth, bit 1 the stencil; a part the format lacks counts as
// written, so nothing earlier can show through it.
unsigned writtenParts(const SurfaceImpl& surface, const FormatInfo& info, const PendingFill& fill)
{
    if (!fill.depth) {
        return 3u;
    }
    const D3DFORMAT format = surface.desc.Format;
    const bool stencil = info.blockBytes == 4 && format != D3DFMT_D32 && format != D3DFMT_D32F_LOCKABLE;
    const unsigned depth = (fill.flags & D3DCLEAR_ZBUFFER) != 0 ? 1u : 0u;
    return depth | (!stencil || (fill.flags & D3DCLEAR_STENCIL) != 0 ? 2u : 0u);
}

void writeFill(SurfaceImpl& surface, const PendingFill& fill)
{
    const FormatInfo* info = formatInfo(surface.desc.Format);
    if (info == nullptr) {
        return;
    }
    if (fill.depth) {
        fillDepth(surface, fill.rect, fill.z, fill.stencil, fill.flags);
    } else {
        writeTexels(surface, *info, fill.rect, fill.texel);
    }
}

// A locked surface is written at once: the holder of the lock sees its memory.
void putOff(SurfaceImpl& surface, const FormatInfo& info, const PendingFill& fill)
{
    if (surface.locked) {
        surface.synchronise();
        writeFill(surface, fill);
        return;
    }
    if (coversWhole(surface, fill.rect)) {
        // Earlier fills whose every written part this one writes again are hidden by it.
        const unsigned parts = writtenParts(surface, info, fill);
        std::erase_if(surface.pending,
            [&](const PendingFill& earlier) { return (writtenParts(surface, info, earlier) & ~parts) == 0; });
    }
    if (surface.pending.size() >= kMaxPendingFills) {
        surface.synchronise();
    }
    surface.pending.push_back(fill);
}

// The one texel the whole surface holds, when only a pending fill of all of it says so.
const PendingFill* uniformFill(const SurfaceImpl& surface)
{
    if (surface.pending.size() != 1 || surface.gpuNewer || surface.locked) {
        return nullptr;
    }
    const PendingFill& fill = surface.pending.front();
    return !fill.depth && coversWhole(surface, fill.rect) ? &fill : nullptr;
}

// The texel copySurfaceMemory would write into the destination rectangle from
// a source holding `from` everywhere; false where it cannot be told from one
// texel (the copy is then done at once).
bool copiedTexel(const SurfaceImpl& source, const uint8_t* from, const SurfaceImpl& dest, const RECT& sr,
    const RECT& dr, uint8_t* texel)
{
    const D3DFORMAT sf = source.desc.Format;
    const D3DFORMAT df = dest.desc.Format;
    const FormatInfo* si = formatInfo(sf);
    const FormatInfo* di = formatInfo(df);
    if (si == nullptr || di == nullptr || si->blockSize != 1 || di->blockSize != 1 || si->depth
        || di->depth) {
        return false;
    }
    const bool unscaled
        = sr.right - sr.left == dr.right - dr.left && sr.bottom - sr.top == dr.bottom - dr.top;
    if (unscaled && sf == df) {
        std::memcpy(texel, from, si->blockBytes);
        return true;
    }
    const auto is8888 = [](D3DFORMAT f) { return f == D3DFMT_A8R8G8B8 || f == D3DFMT_X8R8G8B8; };
    if (unscaled && is8888(sf) && is8888(df)) {
        uint32_t word = 0;
        std::memcpy(&word, from, 4);
        word |= sf == D3DFMT_X8R8G8B8 ? 0xFF000000u : 0u;
        std::memcpy(texel, &word, 4);
        return true;
    }
    // Through ARGB: a copy into part of the surface re-encodes the rest of
    // it too, which one texel cannot say. Filtering one colour gives it back.
    uint32_t argb = 0;
    return coversWhole(dest, dr) && decodeToArgb(sf, from, si->blockBytes, 1, 1, &argb)
        && encodeFromArgb(df, &argb, 1, 1, texel, di->blockBytes);
}

} // namespace

void fillSurface(SurfaceImpl& surface, const RECT& rect, D3DCOLOR colour)
{
    const FormatInfo* info = formatInfo(surface.desc.Format);
    if (info == nullptr || info->depth) {
        return;
    }
    uint8_t texel[16] {};
    encodeTexel(surface.desc.Format, *info, colour, texel);
    surface.synchronise();
    writeTexels(surface, *info, rect, texel);
}

void deferFill(SurfaceImpl& surface, const RECT& rect, D3DCOLOR colour)
{
    const FormatInfo* info = formatInfo(surface.desc.Format);
    if (info == nullptr || info->depth || !holdable(surface)) {
        return;
    }
    PendingFill fill;
    fill.rect = rect;
    encodeTexel(surface.desc.Format, *info, colour, fill.texel);
    putOff(surface, *info, fill);
}

void deferDepthFill(SurfaceImpl& surface, const RECT& rect, float z, DWORD stencil, DWORD flags)
{
    const FormatInfo* info = formatInfo(surface.desc.Format);
    if (info == nullptr || !holdable(surface)) {
        return;
    }
    PendingFill fill;
    fill.rect = rect;
    fill.depth = true;
    fill.z = z;
    fill.stencil = stencil;
    fill.flags = flags;
    putOff(surface, *info, fill);
}

HRESULT deferCopy(
    SurfaceImpl& source, const RECT& sr, SurfaceImpl& dest, const RECT& dr, D3DTEXTUREFILTERTYPE filter)
{
    const PendingFill* uniform = uniformFill(source);
    const FormatInfo* info = formatInfo(dest.desc.Format);
    PendingFill fill;
    fill.rect = dr;
    if (uniform == nullptr || info == nullptr || !holdable(source) || !holdable(dest)
        || !copiedTexel(source, uniform->texel, dest, sr, dr, fill.texel)) {
        return copySurfaceMemory(source, sr, dest, dr, filter);
    }
    putOff(dest, *info, fill);
    return D3D_OK;
}

void writePendingFills(SurfaceImpl& surface)
{
    if (surface.pending.empty()) {
        return;
    }
    // Taken first: writing goes through memory(), never back here.
    std::vector<PendingFill> fills = std::move(surface.pending);
    surface.pending.clear();
    for (const PendingFill& fill : fills) {
        writeFill(surface, fill);
    }
}

HRESULT copySurfaceMemory(
    SurfaceImpl& source, const RECT& sr, SurfaceImpl& dest, const RECT& dr, D3DTEXTUREFILTERTYPE filter)
{
    source.synchronise();
    dest.synchronise();
    uint8_t* from = source.memory();
    uint8_t* to = dest.memory();
    if (from == nullptr || to == nullptr) {
        return E_OUTOFMEMORY;
    }
    const D3DSURFACE_DESC& sd = source.desc;
    const D3DSURFACE_DESC& dd = dest.desc;
    const bool unscaled
        = sr.right - sr.left == dr.right - dr.left && sr.bottom - sr.top == dr.bottom - dr.top;
    // An unscaled copy within one format moves the texels as they are: a
    // float target keeps its precision, and nothing is decoded.
    const FormatInfo* info = formatInfo(sd.Format);
    if (unscaled && sd.Format == dd.Format && info != nullptr && info->blockSize == 1 && !info->depth) {
        const size_t rowBytes = static_cast<size_t>(dr.right - dr.left) * info->blockBytes;
        for (LONG y = 0; y < dr.bottom - dr.top; ++y) {
            std::memmove(to + static_cast<size_t>(dr.top + y) * dest.pitch + dr.left * info->blockBytes,
                from + static_cast<size_t>(sr.top + y) * source.pitch + sr.left * info->blockBytes, rowBytes);
        }
        return D3D_OK;
    }
    // Between the two 32-bit layouts (the back buffer into a texture) only
    // the alpha of X8R8G8B8 differs: it reads as opaque.
    const auto is8888 = [](D3DFORMAT f) { return f == D3DFMT_A8R8G8B8 || f == D3DFMT_X8R8G8B8; };
    if (unscaled && is8888(sd.Format) && is8888(dd.Format)) {
        const uint32_t opaque = sd.Format == D3DFMT_X8R8G8B8 ? 0xFF000000u : 0u;
        for (LONG y = 0; y < dr.bottom - dr.top; ++y) {
            uint8_t* row = to + static_cast<size_t>(dr.top + y) * dest.pitch + dr.left * 4;
            const uint8_t* in = from + static_cast<size_t>(sr.top + y) * source.pitch + sr.left * 4;
            for (LONG x = 0; x < dr.right - dr.left; ++x) {
                uint32_t texel = 0;
                std::memcpy(&texel, in + x * 4, 4);
                texel |= opaque;
                std::memcpy(row + x * 4, &texel, 4);
            }
        }
        return D3D_OK;
    }
    std::vector<uint32_t> in(static_cast<size_t>(sd.Width) * sd.Height);
    if (!decodeToArgb(sd.Format, from, source.pitch, sd.Width, sd.Height, in.data())) {
        return D3DERR_INVALIDCALL;
    }
    // The texels outside the destination rectangle are written back as they were.
    std::vector<uint32_t> out(static_cast<size_t>(dd.Width) * dd.Height);
    const bool whole = dr.left == 0 && dr.top == 0 && static_cast<UINT>(dr.right) == dd.Width
        && static_cast<UINT>(dr.bottom) == dd.Height;
    if (!whole && !decodeToArgb(dd.Format, to, dest.pitch, dd.Width, dd.Height, out.data())) {
        return D3DERR_INVALIDCALL;
    }
    LONG sw = sr.right - sr.left;
    LONG sh = sr.bottom - sr.top;
    LONG dw = dr.right - dr.left;
    LONG dh = dr.bottom - dr.top;
    for (LONG y = 0; y < dh; ++y) {
        for (LONG x = 0; x < dw; ++x) {
            uint32_t pixel = 0;
            if (filter == D3DTEXF_LINEAR && (sw != dw || sh != dh)) {
                float fx = (static_cast<float>(x) + 0.5f) * sw / dw - 0.5f;
                float fy = (static_cast<float>(y) + 0.5f) * sh / dh - 0.5f;
                LONG x0 = std::clamp(static_cast<LONG>(std::floor(fx)), 0, sw - 1);
                LONG y0 = std::clamp(static_cast<LONG>(std::floor(fy)), 0, sh - 1);
                LONG x1 = std::min(x0 + 1, sw - 1);
                LONG y1 = std::min(y0 + 1, sh - 1);
                float tx = std::clamp(fx - static_cast<float>(x0), 0.0f, 1.0f);
                float ty = std::clamp(fy - static_cast<float>(y0), 0.0f, 1.0f);
                auto at = [&](LONG px, LONG py) { return in[(sr.top + py) * sd.Width + sr.left + px]; };
                for (int shift = 0; shift < 32; shift += 8) {
                    float a = static_cast<float>((at(x0, y0) >> shift) & 0xFF);
                    float b = static_cast<float>((at(x1, y0) >> shift) & 0xFF);
                    float c = static_cast<float>((at(x0, y1) >> shift) & 0xFF);
                    float d = static_cast<float>((at(x1, y1) >> shift) & 0xFF);
                    float v = (a * (1 - tx) + b * tx) * (1 - ty) + (c * (1 - tx) + d * tx) * ty;
                    pixel |= static_cast<uint32_t>(std::clamp(v + 0.5f, 0.0f, 255.0f)) << shift;
                }
            } else {
                LONG px = sr.left + x * sw / dw;
                LONG py = sr.top + y * sh / dh;
                pixel = in[py * sd.Width + px];
            }
            out[(dr.top + y) * dd.Width + dr.left + x] = pixel;
        }
    }
    if (!encodeFromArgb(dd.Format, out.data(), dd.Width, dd.Height, to, dest.pitch)) {
        return D3DERR_INVALIDCALL;
    }
    return D3D_OK;
}

} // namespace d3d9
