/*
 * Converts texel memory between Direct3D formats and 32-bit ARGB with A in bits 24..31, and gives
 * each format's storage sizes. decodeToArgb and encodeFromArgb try four families in a fixed order:
 * packed little-endian words, DXT 4x4 blocks, float channels, then 16-bit normalised channels.
 * Packed channels are widened to 8 bits by bit replication and narrowed by rounded scaling. The
 * DXT encoder takes each block's colour bounding box as its end points. formatInfo's table drives
 * pitch, row count and byte size, and isCompressed, isDepthFormat and the codecs all read it.
 */
#include "platform/d3d9/PixelFormats.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace d3d9 {
namespace {

// Assembles `bytes` bytes (1 to 4 here) lowest first, e.g. {0x34, 0x12} with 2 gives 0x1234.
uint32_t readLE(const uint8_t* p, int bytes)
{
    uint32_t value = 0;
    for (int i = 0; i < bytes; ++i) {
        value |= static_cast<uint32_t>(p[i]) << (8 * i);
    }
    return value;
}

// Stores the low `bytes` bytes of value lowest first; higher bytes are dropped.
void writeLE(uint8_t* p, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i) {
        p[i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

// Widens an n-bit channel to 8 bits by bit replication.
uint32_t expand(uint32_t value, int bits)
{
    if (bits <= 0) {
        return 0;
    }
    // Wider channels keep their top 8 bits, e.g. a 10-bit 1023 becomes 255.
    if (bits >= 8) {
        return value >> (bits - 8);
    }
    // Example, 5-bit 22 (10110): 22 << 3 = 176, then the loop adds 22 >> 2 = 5 for 181, close to
    // 22 * 255 / 31. A 1-bit 1 fills every bit and gives 255.
    uint32_t result = value << (8 - bits);
    for (int shift = 8 - 2 * bits; shift > -bits; shift -= bits) {
        result |= shift >= 0 ? value << shift : value >> -shift;
    }
    return result & 0xFF;
}

uint32_t narrow(uint32_t value8, int bits)
{
    // Rounded rescale from 0..255 to 0..2^bits-1; the +127 rounds to nearest, e.g. 200 to 5 bits:
    // (6200 + 127) / 255 = 24.
    return (value8 * ((1u << bits) - 1) + 127) / 255;
}

uint32_t argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b)
{
    // Channels must already be 0..255; nothing is masked.
    return (a << 24) | (r << 16) | (g << 8) | b;
}

uint32_t channel(uint32_t pixel, int shift)
{
    return (pixel >> shift) & 0xFF;
}

uint32_t floatTo8(float value)
{
    // Written as !(value > 0) so NaN goes to 0 along with negatives and zero.
    if (!(value > 0.0f)) {
        return 0;
    }
    if (value >= 1.0f) {
        return 255;
    }
    // E.g. 0.5 gives 127.5 + 0.5 = 128.
    return static_cast<uint32_t>(value * 255.0f + 0.5f);
}

float unit(uint32_t value8)
{
    return static_cast<float>(value8) / 255.0f;
}

// A packed format of up to four channels in one little-endian word.
struct Packed {
    // Size of the word readLE/writeLE move, 1 to 4 bytes.
    int bytes;
    // A bits count of 0 means the format has no such channel; shifts are from bit 0 of the
    // little-endian word.
    int aBits, aShift, rBits, rShift, gBits, gShift, bBits, bShift;
    bool luminance; // r holds the luminance, copied to g and b
};

// Fields in order: bytes, a bits/shift, r, g, b bits/shift, luminance. False for every format that
// is not one packed word.
bool packedLayout(D3DFORMAT format, Packed& p)
{
    switch (format) {
    case D3DFMT_A8R8G8B8:
        p = { 4, 8, 24, 8, 16, 8, 8, 8, 0, false };
        return true;
    case D3DFMT_X8R8G8B8:
        p = { 4, 0, 0, 8, 16, 8, 8, 8, 0, false };
        return true;
    // The B8G8R8 orders put red at shift 0 and blue at 16.
    case D3DFMT_A8B8G8R8:
        p = { 4, 8, 24, 8, 0, 8, 8, 8, 16, false };
        return true;
    case D3DFMT_X8B8G8R8:
        p = { 4, 0, 0, 8, 0, 8, 8, 8, 16, false };
        return true;
    case D3DFMT_R8G8B8:
        p = { 3, 0, 0, 8, 16, 8, 8, 8, 0, false };
        return true;
    case D3DFMT_R5G6B5:
        p = { 2, 0, 0, 5, 11, 6, 5, 5, 0, false };
        return true;
    case D3DFMT_X1R5G5B5:
        p = { 2, 0, 0, 5, 10, 5, 5, 5, 0, false };
        return true;
    case D3DFMT_A1R5G5B5:
        p = { 2, 1, 15, 5, 10, 5, 5, 5, 0, false };
        return true;
    case D3DFMT_A4R4G4B4:
        p = { 2, 4, 12, 4, 8, 4, 4, 4, 0, false };
        return true;
    case D3DFMT_X4R4G4B4:
        p = { 2, 0, 0, 4, 8, 4, 4, 4, 0, false };
        return true;
    case D3DFMT_R3G3B2:
        p = { 1, 0, 0, 3, 5, 3, 2, 2, 0, false };
        return true;
    case D3DFMT_A8R3G3B2:
        p = { 2, 8, 8, 3, 5, 3, 2, 2, 0, false };
        return true;
    case D3DFMT_A2R10G10B10:
        p = { 4, 2, 30, 10, 20, 10, 10, 10, 0, false };
        return true;
    case D3DFMT_A2B10G10R10:
        p = { 4, 2, 30, 10, 0, 10, 10, 10, 20, false };
        return true;
    // Only alpha is present, so decoding gives black with that alpha.
    case D3DFMT_A8:
        p = { 1, 8, 0, 0, 0, 0, 0, 0, 0, false };
        return true;
    case D3DFMT_L8:
        p = { 1, 0, 0, 8, 0, 0, 0, 0, 0, true };
        return true;
    case D3DFMT_A8L8:
        p = { 2, 8, 8, 8, 0, 0, 0, 0, 0, true };
        return true;
    case D3DFMT_A4L4:
        p = { 1, 4, 4, 4, 0, 0, 0, 0, 0, true };
        return true;
    // decodeToArgb and encodeFromArgb handle L16 themselves before reaching the packed helpers.
    case D3DFMT_L16:
        p = { 2, 0, 0, 16, 0, 0, 0, 0, 0, true };
        return true;
    default:
        return false;
    }
}

uint32_t decodePacked(const Packed& p, uint32_t word)
{
    auto get = [&](int bits, int shift) {
        return bits == 0 ? 0u : expand((word >> shift) & ((1u << bits) - 1), bits);
    };
    // A format without alpha decodes as opaque; absent colour channels decode as 0.
    uint32_t a = p.aBits == 0 ? 255u : get(p.aBits, p.aShift);
    uint32_t r = get(p.rBits, p.rShift);
    if (p.luminance) {
        return argb(a, r, r, r);
    }
    return argb(a, r, get(p.gBits, p.gShift), get(p.bBits, p.bShift));
}

uint32_t encodePacked(const Packed& p, uint32_t pixel)
{
    auto put = [&](uint32_t value8, int bits, int shift) {
        if (bits == 0) {
            return 0u;
        }
        // Channels of 8 bits or more are widened by shifting up and refilling the low bits from
        // the top ones, e.g. 8-bit 255 into 10 bits is 1020 | 3 = 1023; narrower channels use
        // narrow.
        uint32_t v = bits >= 8 ? (value8 << (bits - 8)) | (bits > 8 ? value8 >> (16 - bits) : 0)
                               : narrow(value8, bits);
        return (v & ((1u << bits) - 1)) << shift;
    };
    uint32_t a = channel(pixel, 24);
    uint32_t r = channel(pixel, 16);
    uint32_t g = channel(pixel, 8);
    uint32_t b = channel(pixel, 0);
    if (p.luminance) {
        // Luminance weights 77 + 150 + 29 sum to 256, so white stays 255: (255 * 256 + 128) >> 8 =
        // 255.
        uint32_t l = (r * 77 + g * 150 + b * 29 + 128) >> 8;
        return put(l, p.rBits, p.rShift) | put(a, p.aBits, p.aShift);
    }
    uint32_t word = put(r, p.rBits, p.rShift) | put(g, p.gBits, p.gShift) | put(b, p.bBits, p.bShift);
    // Among packedLayout's formats only X8R8G8B8 and X8B8G8R8 match this else branch; 3-byte
    // R8G8B8 is excluded by the byte count.
    if (p.aBits != 0) {
        word |= put(a, p.aBits, p.aShift);
    } else if (p.bytes == 4 && p.rBits == 8) {
        word |= 0xFFu << 24; // the unused byte of X8 formats reads as opaque
    }
    return word;
}

// Colours of a DXT colour block: the four palette entries as ARGB.
void dxtPalette(uint16_t c0, uint16_t c1, bool fourColours, uint32_t palette[4])
{
    auto rgb = [](uint16_t c, uint32_t& r, uint32_t& g, uint32_t& b) {
        // Unpacks 5:6:5 end points and widens each channel to 8 bits.
        r = expand((c >> 11) & 31, 5);
        g = expand((c >> 5) & 63, 6);
        b = expand(c & 31, 5);
    };
    uint32_t r0, g0, b0, r1, g1, b1;
    rgb(c0, r0, g0, b0);
    rgb(c1, r1, g1, b1);
    palette[0] = argb(255, r0, g0, b0);
    palette[1] = argb(255, r1, g1, b1);
    // Four-colour mode adds the two thirds points, e.g. red 255 and 0 give 170 and 85.
    // Three-colour mode adds the midpoint and a transparent black entry 3.
    if (fourColours) {
        palette[2] = argb(255, (2 * r0 + r1) / 3, (2 * g0 + g1) / 3, (2 * b0 + b1) / 3);
        palette[3] = argb(255, (r0 + 2 * r1) / 3, (g0 + 2 * g1) / 3, (b0 + 2 * b1) / 3);
    } else {
        palette[2] = argb(255, (r0 + r1) / 2, (g0 + g1) / 2, (b0 + b1) / 2);
        palette[3] = 0;
    }
}

// Block layout: end points c0 and c1 in 2 bytes each, then a 32-bit word with 2 index bits per
// texel, texel i being column i % 4 of row i / 4.
void decodeColourBlock(const uint8_t* block, bool dxt1, uint32_t out[16])
{
    uint16_t c0 = static_cast<uint16_t>(readLE(block, 2));
    uint16_t c1 = static_cast<uint16_t>(readLE(block + 2, 2));
    uint32_t palette[4];
    // DXT1 picks the four-colour palette only when c0 > c1; the colour halves of DXT2 to DXT5 are
    // always four-colour.
    dxtPalette(c0, c1, !dxt1 || c0 > c1, palette);
    uint32_t indices = readLE(block + 4, 4);
    for (int i = 0; i < 16; ++i) {
        out[i] = palette[(indices >> (2 * i)) & 3];
    }
}

// Alpha half of a DXT4/5 block: two end-point bytes and 48 bits of 3-bit indices. Only the alpha
// byte of out is replaced.
void decodeAlphaBlock5(const uint8_t* block, uint32_t out[16])
{
    uint32_t a0 = block[0];
    uint32_t a1 = block[1];
    uint32_t alphas[8] = { a0, a1 };
    // With a0 > a1 six alphas are interpolated, e.g. 200 and 60 give (6 * 200 + 60) / 7 = 180
    // first. Otherwise four are interpolated and indices 6 and 7 mean 0 and 255.
    if (a0 > a1) {
        for (int i = 1; i < 7; ++i) {
            alphas[i + 1] = ((7 - i) * a0 + i * a1) / 7;
        }
    } else {
        for (int i = 1; i < 5; ++i) {
            alphas[i + 1] = ((5 - i) * a0 + i * a1) / 5;
        }
        alphas[6] = 0;
        alphas[7] = 255;
    }
    uint64_t bits = 0;
    for (int i = 0; i < 6; ++i) {
        bits |= static_cast<uint64_t>(block[2 + i]) << (8 * i);
    }
    for (int i = 0; i < 16; ++i) {
        uint32_t a = alphas[(bits >> (3 * i)) & 7];
        out[i] = (out[i] & 0x00FFFFFF) | (a << 24);
    }
}

// DXT1 is a lone 8-byte colour block; DXT2 and DXT3 decode alike, as do DXT4, DXT5 and any other
// format reaching the default branch.
void decodeDxtBlock(D3DFORMAT format, const uint8_t* block, uint32_t out[16])
{
    switch (format) {
    case D3DFMT_DXT1:
        decodeColourBlock(block, true, out);
        break;
    case D3DFMT_DXT2:
    case D3DFMT_DXT3:
        decodeColourBlock(block + 8, false, out);
        for (int i = 0; i < 16; ++i) {
            // Sixteen 4-bit alphas in 8 bytes, even texels in the low nibble, e.g. texel 3 is the
            // high nibble of byte 1.
            uint32_t a = (block[i / 2] >> (4 * (i & 1))) & 15;
            out[i] = (out[i] & 0x00FFFFFF) | (expand(a, 4) << 24);
        }
        break;
    default:
        decodeColourBlock(block + 8, false, out);
        decodeAlphaBlock5(block, out);
        break;
    }
}

uint16_t to565(uint32_t pixel)
{
    // Rounds each channel to 5, 6 and 5 bits and packs red highest.
    return static_cast<uint16_t>((narrow(channel(pixel, 16), 5) << 11) | (narrow(channel(pixel, 8), 6) << 5)
        | narrow(channel(pixel, 0), 5));
}

int colourDistance(uint32_t a, uint32_t b)
{
    // Squared RGB distance; alpha plays no part.
    int dr = static_cast<int>(channel(a, 16)) - static_cast<int>(channel(b, 16));
    int dg = static_cast<int>(channel(a, 8)) - static_cast<int>(channel(b, 8));
    int db = static_cast<int>(channel(a, 0)) - static_cast<int>(channel(b, 0));
    return dr * dr + dg * dg + db * db;
}

// A plain encoder: the block's colour bounding box gives the end points, each
// texel takes the nearest palette entry. DXT1 blocks with transparent texels
// use the three-colour mode.
void encodeColourBlock(const uint32_t in[16], bool dxt1, uint8_t* block)
{
    uint32_t lo = 0x00FFFFFF;
    uint32_t hi = 0;
    bool transparent = false;
    uint32_t minR = 255, minG = 255, minB = 255, maxR = 0, maxG = 0, maxB = 0;
    // In DXT1, texels with alpha under 128 are marked transparent and left out of the bounding
    // box.
    for (int i = 0; i < 16; ++i) {
        if (dxt1 && channel(in[i], 24) < 128) {
            transparent = true;
            continue;
        }
        minR = std::min(minR, channel(in[i], 16));
        minG = std::min(minG, channel(in[i], 8));
        minB = std::min(minB, channel(in[i], 0));
        maxR = std::max(maxR, channel(in[i], 16));
        maxG = std::max(maxG, channel(in[i], 8));
        maxB = std::max(maxB, channel(in[i], 0));
    }
    // Only when every texel was transparent are the bounds still unset (max below min); the end
    // points then become black.
    if (maxR < minR) {
        minR = minG = minB = maxR = maxG = maxB = 0;
    }
    lo = argb(255, minR, minG, minB);
    hi = argb(255, maxR, maxG, maxB);
    uint16_t c0 = to565(hi);
    uint16_t c1 = to565(lo);
    bool fourColours = !transparent;
    // Four-colour mode must keep c0 > c1 for the decoder to choose it, so the end points are
    // swapped when needed.
    if (fourColours) {
        if (c0 < c1) {
            std::swap(c0, c1);
        }
        if (c0 == c1) {
            // Equal end points would select the three-colour mode; all texels take index 0.
            writeLE(block, c0, 2);
            writeLE(block + 2, c1, 2);
            writeLE(block + 4, 0, 4);
            return;
        }
    } else if (c0 > c1) {
        std::swap(c0, c1);
    }
    uint32_t palette[4];
    dxtPalette(c0, c1, fourColours, palette);
    uint32_t indices = 0;
    for (int i = 0; i < 16; ++i) {
        uint32_t index = 0;
        // Index 3 is the transparent black entry of the three-colour palette.
        if (transparent && channel(in[i], 24) < 128) {
            index = 3;
        } else {
            int best = colourDistance(in[i], palette[0]);
            // In three-colour mode the search stops before entry 3, leaving it to transparent
            // texels; ties keep the lower index because the test is strict.
            int count = fourColours ? 4 : 3;
            for (int k = 1; k < count; ++k) {
                int d = colourDistance(in[i], palette[k]);
                if (d < best) {
                    best = d;
                    index = static_cast<uint32_t>(k);
                }
            }
        }
        indices |= index << (2 * i);
    }
    writeLE(block, c0, 2);
    writeLE(block + 2, c1, 2);
    writeLE(block + 4, indices, 4);
}

// The block's highest alpha becomes a0 and the lowest a1, so a0 > a1 whenever alphas differ and
// the decoder takes the eight-alpha mode, e.g. 255 and 0 give 255, 0, 218, 182 and so on.
void encodeAlphaBlock5(const uint32_t in[16], uint8_t* block)
{
    uint32_t a0 = 0;
    uint32_t a1 = 255;
    for (int i = 0; i < 16; ++i) {
        a0 = std::max(a0, channel(in[i], 24));
        a1 = std::min(a1, channel(in[i], 24));
    }
    block[0] = static_cast<uint8_t>(a0);
    block[1] = static_cast<uint8_t>(a1);
    uint32_t alphas[8] = { a0, a1 };
    for (int i = 1; i < 7; ++i) {
        alphas[i + 1] = ((7 - i) * a0 + i * a1) / 7;
    }
    // Equal end points leave all alphas at that one value, so only index 0 is searched.
    int count = a0 > a1 ? 8 : 1;
    uint64_t bits = 0;
    for (int i = 0; i < 16; ++i) {
        uint32_t a = channel(in[i], 24);
        uint64_t index = 0;
        // Starts above any possible distance (at most 255), so entry 0 is always taken first.
        int best = 1 << 20;
        for (int k = 0; k < count; ++k) {
            int d = std::abs(static_cast<int>(a) - static_cast<int>(alphas[k]));
            if (d < best) {
                best = d;
                index = static_cast<uint64_t>(k);
            }
        }
        bits |= index << (3 * i);
    }
    for (int i = 0; i < 6; ++i) {
        block[2 + i] = static_cast<uint8_t>(bits >> (8 * i));
    }
}

void encodeDxtBlock(D3DFORMAT format, const uint32_t in[16], uint8_t* block)
{
    switch (format) {
    case D3DFMT_DXT1:
        encodeColourBlock(in, true, block);
        break;
    case D3DFMT_DXT2:
    case D3DFMT_DXT3:
        // Alpha rounded to 4 bits, two texels per byte, even texel in the low nibble as the
        // decoder reads it.
        for (int i = 0; i < 8; ++i) {
            uint32_t lo = narrow(channel(in[2 * i], 24), 4);
            uint32_t hi = narrow(channel(in[2 * i + 1], 24), 4);
            block[i] = static_cast<uint8_t>(lo | (hi << 4));
        }
        encodeColourBlock(in, false, block + 8);
        break;
    default:
        encodeAlphaBlock5(in, block);
        encodeColourBlock(in, false, block + 8);
        break;
    }
}

// Float formats: channel count and whether each channel is a half.
bool floatLayout(D3DFORMAT format, int& channels, bool& half)
{
    switch (format) {
    case D3DFMT_R16F:
        channels = 1;
        half = true;
        return true;
    case D3DFMT_G16R16F:
        channels = 2;
        half = true;
        return true;
    case D3DFMT_A16B16G16R16F:
        channels = 4;
        half = true;
        return true;
    case D3DFMT_R32F:
        channels = 1;
        half = false;
        return true;
    case D3DFMT_G32R32F:
        channels = 2;
        half = false;
        return true;
    case D3DFMT_A32B32G32R32F:
        channels = 4;
        half = false;
        return true;
    default:
        return false;
    }
}

// 16-bit unsigned normalised formats.
bool unorm16Layout(D3DFORMAT format, int& channels)
{
    if (format == D3DFMT_G16R16) {
        channels = 2;
        return true;
    }
    if (format == D3DFMT_A16B16G16R16) {
        channels = 4;
        return true;
    }
    return false;
}

} // namespace

// Entries are function statics, so the returned pointers stay valid for the whole program. Fields:
// blockBytes, blockSize, depth, hasAlpha; DXT1 stores 8 bytes per 4x4 block, DXT2 to DXT5 16.
const FormatInfo* formatInfo(D3DFORMAT format)
{
    static const FormatInfo b1 { 1, 1, false, false };
    static const FormatInfo b1a { 1, 1, false, true };
    static const FormatInfo b2 { 2, 1, false, false };
    static const FormatInfo b2a { 2, 1, false, true };
    static const FormatInfo b3 { 3, 1, false, false };
    static const FormatInfo b4 { 4, 1, false, false };
    static const FormatInfo b4a { 4, 1, false, true };
    static const FormatInfo b8 { 8, 1, false, false };
    static const FormatInfo b8a { 8, 1, false, true };
    static const FormatInfo b16a { 16, 1, false, true };
    static const FormatInfo dxt1 { 8, 4, false, true };
    static const FormatInfo dxt5 { 16, 4, false, true };
    static const FormatInfo d2 { 2, 1, true, false };
    static const FormatInfo d4 { 4, 1, true, false };
    switch (format) {
    case D3DFMT_R8G8B8:
        return &b3;
    case D3DFMT_A8R8G8B8:
    case D3DFMT_A8B8G8R8:
    case D3DFMT_A2R10G10B10:
    case D3DFMT_A2B10G10R10:
        return &b4a;
    case D3DFMT_X8R8G8B8:
    case D3DFMT_X8B8G8R8:
    case D3DFMT_G16R16:
    case D3DFMT_G16R16F:
    case D3DFMT_R32F:
        return &b4;
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_X4R4G4B4:
    case D3DFMT_L16:
    case D3DFMT_R16F:
        return &b2;
    case D3DFMT_A1R5G5B5:
    case D3DFMT_A4R4G4B4:
    case D3DFMT_A8L8:
    case D3DFMT_A8R3G3B2:
        return &b2a;
    case D3DFMT_R3G3B2:
    case D3DFMT_L8:
        return &b1;
    case D3DFMT_A8:
    case D3DFMT_A4L4:
        return &b1a;
    case D3DFMT_G32R32F:
        return &b8;
    case D3DFMT_A16B16G16R16:
    case D3DFMT_A16B16G16R16F:
        return &b8a;
    case D3DFMT_A32B32G32R32F:
        return &b16a;
    case D3DFMT_DXT1:
        return &dxt1;
    case D3DFMT_DXT2:
    case D3DFMT_DXT3:
    case D3DFMT_DXT4:
    case D3DFMT_DXT5:
        return &dxt5;
    case D3DFMT_D16:
    case D3DFMT_D16_LOCKABLE:
    case D3DFMT_D15S1:
        return &d2;
    case D3DFMT_D24S8:
    case D3DFMT_D24X8:
    case D3DFMT_D24X4S4:
    case D3DFMT_D32:
    case D3DFMT_D32F_LOCKABLE:
    case D3DFMT_D24FS8:
        return &d4;
    default:
        return nullptr;
    }
}

bool isCompressed(D3DFORMAT format)
{
    const FormatInfo* info = formatInfo(format);
    // Only the DXT entries have a block size of 4.
    return info != nullptr && info->blockSize == 4;
}

bool isDepthFormat(D3DFORMAT format)
{
    const FormatInfo* info = formatInfo(format);
    return info != nullptr && info->depth;
}

// Width is rounded up to whole blocks, e.g. DXT1 width 10 is 3 blocks, 24 bytes; A8R8G8B8 width 10
// is 40 bytes.
size_t surfacePitch(D3DFORMAT format, uint32_t width)
{
    const FormatInfo* info = formatInfo(format);
    if (info == nullptr) {
        return 0;
    }
    size_t blocks = (static_cast<size_t>(width) + info->blockSize - 1) / info->blockSize;
    return blocks * info->blockBytes;
}

uint32_t surfaceRowCount(D3DFORMAT format, uint32_t height)
{
    const FormatInfo* info = formatInfo(format);
    if (info == nullptr) {
        return 0;
    }
    // Rows of blocks for DXT, e.g. height 10 gives 3.
    return (height + info->blockSize - 1) / info->blockSize;
}

size_t surfaceByteSize(D3DFORMAT format, uint32_t width, uint32_t height)
{
    // Any unknown format gives 0, since both factors are 0.
    return surfacePitch(format, width) * surfaceRowCount(format, height);
}

// Counts halvings of the larger side down to 1, e.g. 256x64 takes 9 levels and 5x3 takes 3 (5, 2,
// 1); a 0 or 1 size gives 1.
uint32_t fullMipCount(uint32_t width, uint32_t height)
{
    uint32_t size = std::max(width, height);
    uint32_t levels = 1;
    while (size > 1) {
        size >>= 1;
        ++levels;
    }
    return levels;
}

// Tries packed, DXT, float, then 16-bit normalised layouts; the first that knows the format
// decodes it. out must hold width * height pixels.
bool decodeToArgb(D3DFORMAT format, const uint8_t* source, size_t sourcePitch, uint32_t width,
    uint32_t height, uint32_t* out)
{
    Packed packed {};
    if (packedLayout(format, packed)) {
        for (uint32_t y = 0; y < height; ++y) {
            const uint8_t* row = source + y * sourcePitch;
            for (uint32_t x = 0; x < width; ++x) {
                uint32_t word = readLE(row + x * packed.bytes, packed.bytes);
                // L16 is read here by its high byte instead of through decodePacked.
                if (format == D3DFMT_L16) {
                    word >>= 8; // keep the high byte as an 8-bit luminance
                    out[y * width + x] = argb(255, word, word, word);
                    continue;
                }
                out[y * width + x] = decodePacked(packed, word);
            }
        }
        return true;
    }
    if (isCompressed(format)) {
        uint32_t block[16];
        // sourcePitch here steps one row of blocks; texels of edge blocks past width or height are
        // dropped.
        for (uint32_t by = 0; by < (height + 3) / 4; ++by) {
            const uint8_t* row = source + by * sourcePitch;
            for (uint32_t bx = 0; bx < (width + 3) / 4; ++bx) {
                decodeDxtBlock(format, row + bx * formatInfo(format)->blockBytes, block);
                for (uint32_t i = 0; i < 16; ++i) {
                    uint32_t x = bx * 4 + (i & 3);
                    uint32_t y = by * 4 + (i >> 2);
                    if (x < width && y < height) {
                        out[y * width + x] = block[i];
                    }
                }
            }
        }
        return true;
    }
    int channels = 0;
    bool half = false;
    // Missing channels stay 1.0, so an R32F value of 0.5 decodes to alpha 255, red 128, green 255,
    // blue 255; values outside 0..1 are clamped by floatTo8.
    if (floatLayout(format, channels, half)) {
        int size = half ? 2 : 4;
        for (uint32_t y = 0; y < height; ++y) {
            const uint8_t* row = source + y * sourcePitch;
            for (uint32_t x = 0; x < width; ++x) {
                float v[4] = { 1.0f, 1.0f, 1.0f, 1.0f };
                for (int c = 0; c < channels; ++c) {
                    const uint8_t* p = row + (x * channels + c) * size;
                    if (half) {
                        v[c] = halfToFloat(static_cast<uint16_t>(readLE(p, 2)));
                    } else {
                        uint32_t bits = readLE(p, 4);
                        std::memcpy(&v[c], &bits, 4);
                    }
                }
                // Channel order in memory is r, g, b, a.
                out[y * width + x] = argb(floatTo8(v[3]), floatTo8(v[0]), floatTo8(v[1]), floatTo8(v[2]));
            }
        }
        return true;
    }
    // Each 16-bit channel keeps its high byte; two-channel G16R16 decodes with blue and alpha 255.
    if (unorm16Layout(format, channels)) {
        for (uint32_t y = 0; y < height; ++y) {
            const uint8_t* row = source + y * sourcePitch;
            for (uint32_t x = 0; x < width; ++x) {
                uint32_t v[4] = { 255, 255, 255, 255 };
                for (int c = 0; c < channels; ++c) {
                    v[c] = readLE(row + (x * channels + c) * 2, 2) >> 8;
                }
                out[y * width + x] = argb(v[3], v[0], v[1], channels == 2 ? 255 : v[2]);
            }
        }
        return true;
    }
    return false;
}

// Same family order as decodeToArgb; in holds width * height pixels and dest receives
// destPitch-spaced rows.
bool encodeFromArgb(
    D3DFORMAT format, const uint32_t* in, uint32_t width, uint32_t height, uint8_t* dest, size_t destPitch)
{
    Packed packed {};
    if (packedLayout(format, packed)) {
        for (uint32_t y = 0; y < height; ++y) {
            uint8_t* row = dest + y * destPitch;
            for (uint32_t x = 0; x < width; ++x) {
                uint32_t pixel = in[y * width + x];
                if (format == D3DFMT_L16) {
                    // Same luminance weights as encodePacked; l * 257 widens 8 bits exactly, 255
                    // becoming 65535.
                    uint32_t l
                        = (channel(pixel, 16) * 77 + channel(pixel, 8) * 150 + channel(pixel, 0) * 29 + 128)
                        >> 8;
                    writeLE(row + x * 2, l * 257, 2);
                    continue;
                }
                writeLE(row + x * packed.bytes, encodePacked(packed, pixel), packed.bytes);
            }
        }
        return true;
    }
    if (isCompressed(format)) {
        uint32_t block[16];
        uint32_t blockBytes = formatInfo(format)->blockBytes;
        // Each 4x4 block is gathered from in, then coded in place at its offset in the block row.
        for (uint32_t by = 0; by < (height + 3) / 4; ++by) {
            uint8_t* row = dest + by * destPitch;
            for (uint32_t bx = 0; bx < (width + 3) / 4; ++bx) {
                for (uint32_t i = 0; i < 16; ++i) {
                    // Texels past the edge repeat the last row and column.
                    uint32_t x = std::min(bx * 4 + (i & 3), width - 1);
                    uint32_t y = std::min(by * 4 + (i >> 2), height - 1);
                    block[i] = in[y * width + x];
                }
                encodeDxtBlock(format, block, row + bx * blockBytes);
            }
        }
        return true;
    }
    int channels = 0;
    bool half = false;
    // Writes the first `channels` of r, g, b, a as values 0..1, e.g. 128 becomes 128 / 255; halves
    // go through floatToHalf.
    if (floatLayout(format, channels, half)) {
        int size = half ? 2 : 4;
        for (uint32_t y = 0; y < height; ++y) {
            uint8_t* row = dest + y * destPitch;
            for (uint32_t x = 0; x < width; ++x) {
                uint32_t pixel = in[y * width + x];
                float v[4] = { unit(channel(pixel, 16)), unit(channel(pixel, 8)), unit(channel(pixel, 0)),
                    unit(channel(pixel, 24)) };
                for (int c = 0; c < channels; ++c) {
                    uint8_t* p = row + (x * channels + c) * size;
                    if (half) {
                        writeLE(p, floatToHalf(v[c]), 2);
                    } else {
                        uint32_t bits = 0;
                        std::memcpy(&bits, &v[c], 4);
                        writeLE(p, bits, 4);
                    }
                }
            }
        }
        return true;
    }
    if (unorm16Layout(format, channels)) {
        for (uint32_t y = 0; y < height; ++y) {
            uint8_t* row = dest + y * destPitch;
            for (uint32_t x = 0; x < width; ++x) {
                uint32_t pixel = in[y * width + x];
                uint32_t v[4]
                    = { channel(pixel, 16), channel(pixel, 8), channel(pixel, 0), channel(pixel, 24) };
                for (int c = 0; c < channels; ++c) {
                    // v * 257 repeats the byte in both halves, e.g. 128 becomes 32896.
                    writeLE(row + (x * channels + c) * 2, v[c] * 257, 2);
                }
            }
        }
        return true;
    }
    return false;
}

// A few colour formats are mapped explicitly; after that, formats without a table entry and depth
// formats become A8R8G8B8 and every other known format is kept.
D3DFORMAT closestTextureFormat(D3DFORMAT format)
{
    switch (format) {
    case D3DFMT_R8G8B8:
        return D3DFMT_X8R8G8B8;
    case D3DFMT_R3G3B2:
        return D3DFMT_R5G6B5;
    case D3DFMT_A8R3G3B2:
        return D3DFMT_A4R4G4B4;
    case D3DFMT_A4L4:
        return D3DFMT_A8L8;
    case D3DFMT_P8:
    case D3DFMT_A8P8:
    case D3DFMT_UNKNOWN:
        return D3DFMT_A8R8G8B8;
    default:
        break;
    }
    const FormatInfo* info = formatInfo(format);
    if (info == nullptr || info->depth) {
        return D3DFMT_A8R8G8B8;
    }
    return format;
}

// Sign moves to bit 31; the 5-bit exponent and 10-bit mantissa are re-based into single precision.
float halfToFloat(uint16_t h)
{
    uint32_t sign = static_cast<uint32_t>(h & 0x8000) << 16;
    uint32_t exponent = (h >> 10) & 0x1F;
    uint32_t mantissa = h & 0x3FF;
    uint32_t bits = 0;
    if (exponent == 0) {
        if (mantissa == 0) {
            bits = sign;
        } else {
            // Subnormal half: mantissa * 2^-24, e.g. 0x0001 is 2^-24.
            float value = std::ldexp(static_cast<float>(mantissa), -24);
            return sign != 0 ? -value : value;
        }
    } else if (exponent == 31) {
        // Exponent 31 stays infinity, or NaN with the mantissa shifted into place.
        bits = sign | 0x7F800000u | (mantissa << 13);
    } else {
        // Rebias by 127 - 15 = 112, e.g. 0x3C00 (exponent 15) becomes exponent 127, which is 1.0.
        bits = sign | ((exponent + 112) << 23) | (mantissa << 13);
    }
    float value = 0.0f;
    std::memcpy(&value, &bits, 4);
    return value;
}

uint16_t floatToHalf(float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, 4);
    uint32_t sign = (bits >> 16) & 0x8000;
    // Exponent re-based from 127 to 15; 0 or less goes subnormal or to zero, 31 or more overflows.
    int32_t exponent = static_cast<int32_t>((bits >> 23) & 0xFF) - 127 + 15;
    uint32_t mantissa = bits & 0x7FFFFF;
    if (((bits >> 23) & 0xFF) == 0xFF) {
        // Infinity stays infinity; any NaN becomes a NaN with mantissa bit 0x200 set.
        return static_cast<uint16_t>(sign | 0x7C00 | (mantissa != 0 ? 0x200 : 0));
    }
    if (exponent >= 31) {
        return static_cast<uint16_t>(sign | 0x7C00);
    }
    if (exponent <= 0) {
        // Below 2^-24 even the smallest subnormal is out of reach, so the result is a signed zero.
        if (exponent < -10) {
            return static_cast<uint16_t>(sign);
        }
        // The implicit leading bit is restored, then shifted down and rounded half up, e.g. 2^-24
        // (exponent -9) shifts by 23 and gives 1.
        mantissa |= 0x800000;
        uint32_t shift = static_cast<uint32_t>(14 - exponent);
        uint32_t rounded = (mantissa + (1u << (shift - 1))) >> shift;
        return static_cast<uint16_t>(sign | rounded);
    }
    // Adds half of the lowest kept bit (0x2000) to round; a carry out of the 23-bit mantissa bumps
    // the exponent, e.g. a float just below 2.0 becomes 0x4000.
    uint32_t rounded = mantissa + 0x1000;
    if (rounded & 0x800000) {
        rounded = 0;
        ++exponent;
        if (exponent >= 31) {
            return static_cast<uint16_t>(sign | 0x7C00);
        }
    }
    return static_cast<uint16_t>(sign | (static_cast<uint32_t>(exponent) << 10) | (rounded >> 13));
}

} // namespace d3d9
