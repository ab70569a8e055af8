// Pixel formats of the Direct3D stand-in: sizes, and conversion of texel rows
// to and from 32-bit ARGB (the working form of the image loaders), including
// the DXT1/3/5 block codecs.
#pragma once

#include "platform/d3d9/D3D9Types.h"

#include <cstddef>
#include <cstdint>

namespace d3d9 {

struct FormatInfo {
    uint32_t blockBytes; // bytes of one texel, or of one 4x4 block for compressed formats
    uint32_t blockSize; // 1, or 4 for block-compressed formats
    bool depth; // a depth(-stencil) format
    bool hasAlpha;
};

// Null for formats this layer cannot hold in a texture or surface.
const FormatInfo* formatInfo(D3DFORMAT format);
bool isCompressed(D3DFORMAT format);
bool isDepthFormat(D3DFORMAT format);

// Bytes per row (per row of blocks for compressed formats), rows (of blocks)
// and total bytes of one surface; 0 for unknown formats.
size_t surfacePitch(D3DFORMAT format, uint32_t width);
uint32_t surfaceRowCount(D3DFORMAT format, uint32_t height);
size_t surfaceByteSize(D3DFORMAT format, uint32_t width, uint32_t height);

// Number of mip levels of a full chain down to 1x1.
uint32_t fullMipCount(uint32_t width, uint32_t height);

// Decodes a whole surface of `format` into width x height ARGB pixels, rows
// top first. False for formats without a decoder (depth formats, palettes).
bool decodeToArgb(D3DFORMAT format, const uint8_t* source, size_t sourcePitch, uint32_t width,
    uint32_t height, uint32_t* argb);

// Encodes ARGB pixels into a surface of `format`. False when the format has no encoder.
bool encodeFromArgb(
    D3DFORMAT format, const uint32_t* argb, uint32_t width, uint32_t height, uint8_t* dest, size_t destPitch);

// The format a texture of `format` is really made in: unknown and unsupported
// colour formats map to the closest supported one (24-bit RGB to X8R8G8B8,
// palettes to A8R8G8B8 ...), the way the texture loader of the original did.
D3DFORMAT closestTextureFormat(D3DFORMAT format);

float halfToFloat(uint16_t half);
uint16_t floatToHalf(float value);

} // namespace d3d9
