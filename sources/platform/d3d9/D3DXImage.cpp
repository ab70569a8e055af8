// Image files for the D3DX stand-in: DDS, TGA and BMP readers, the resizer
// and mip builder, and the BMP and DDS writers.
#include "platform/d3d9/D3DX9.h"

#include "platform/FileSystem.h"
#include "platform/LogSink.h"
#include "platform/d3d9/DeviceCore.h"
#include "platform/d3d9/PixelFormats.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace d3d9 {
namespace {

// Largest width or height any reader accepts; at that size a decoded ARGB level is 16384 × 16384 ×
// 4 = 2^30 bytes.
constexpr uint32_t kMaxImageSize = 16384;

// A bounds-checked little-endian reader over the file's bytes.
class Reader {
public:
    Reader(const uint8_t* data, size_t size)
        : m_data(data)
        , m_size(size)
    {
    }
    // True when count bytes starting at offset lie inside the data, written as count <= size -
    // offset so a huge offset or count cannot wrap the sum. Example: with size 10, has(8, 2) is
    // true and has(8, 3) and has(11, 0) are false.
    bool has(size_t offset, size_t count) const { return offset <= m_size && count <= m_size - offset; }
    // Out-of-range reads return 0 instead of touching memory past the end.
    uint32_t u8(size_t offset) const { return has(offset, 1) ? m_data[offset] : 0; }
    uint32_t u16(size_t offset) const
    {
        return has(offset, 2) ? m_data[offset] | (m_data[offset + 1] << 8) : 0;
    }
    uint32_t u32(size_t offset) const
    {
        if (!has(offset, 4)) {
            return 0;
        }
        return static_cast<uint32_t>(m_data[offset]) | (static_cast<uint32_t>(m_data[offset + 1]) << 8)
            | (static_cast<uint32_t>(m_data[offset + 2]) << 16)
            | (static_cast<uint32_t>(m_data[offset + 3]) << 24);
    }
    // Unchecked: the range must already have been proven with has() before the pointer is
    // dereferenced.
    const uint8_t* at(size_t offset) const { return m_data + offset; }
    size_t size() const { return m_size; }

private:
    const uint8_t* m_data;
    size_t m_size;
};

// One mip level of one face: its dimensions, bytes per row and raw texel bytes.
struct Level {
    uint32_t width = 0;
    uint32_t height = 0;
    size_t pitch = 0;
    std::vector<uint8_t> bytes; // in Image::stored
};

// What a reader produced. info.Format reports the file's own layout, while stored is the format
// the level bytes are really in. TGA and BMP decode to A8R8G8B8; DDS keeps the file's bytes, so
// the two formats match.
struct Image {
    D3DXIMAGE_INFO info {};
    D3DFORMAT stored = D3DFMT_UNKNOWN; // the format of the level bytes
    uint32_t faces = 1;
    std::vector<Level> levels; // face-major, info.MipLevels per face
};

// Records the reason and returns false, so a reader can end with return fail(...).
bool fail(std::string& error, const char* text)
{
    error = text;
    return false;
}

// --- DDS -------------------------------------------------------------------

constexpr uint32_t DDPF_ALPHAPIXELS = 0x1;
// DDS pixel-format and caps2 flags tested by the reader and written by the DDS writer.
constexpr uint32_t DDPF_ALPHA = 0x2;
constexpr uint32_t DDPF_FOURCC = 0x4;
constexpr uint32_t DDPF_RGB = 0x40;
constexpr uint32_t DDPF_LUMINANCE = 0x20000;
constexpr uint32_t DDSCAPS2_CUBEMAP = 0x200;
// A cube map is accepted only when every bit of this mask is set in caps2.
constexpr uint32_t DDSCAPS2_ALLFACES = 0xFC00;
constexpr uint32_t DDSCAPS2_VOLUME = 0x200000;

// One row of the mask table: a bit depth, four channel masks and the format they describe.
struct MaskFormat {
    uint32_t bits, r, g, b, a;
    D3DFORMAT format;
};

// Maps an uncompressed DDS pixel format to a D3D format. Luminance and alpha-only layouts are
// chosen by flags and depth alone. RGB layouts must match a table row exactly, and the alpha mask
// counts only when DDPF_ALPHAPIXELS is set. Example: 32 bits with masks FF0000/FF00/FF and no
// alpha flag gives X8R8G8B8 even if the file stores an alpha mask. Anything unmatched is
// D3DFMT_UNKNOWN.
D3DFORMAT formatFromMasks(uint32_t flags, uint32_t bits, uint32_t r, uint32_t g, uint32_t b, uint32_t a)
{
    static const MaskFormat table[] = {
        { 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000, D3DFMT_A8R8G8B8 },
        { 32, 0xFF0000, 0xFF00, 0xFF, 0, D3DFMT_X8R8G8B8 },
        { 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000, D3DFMT_A8B8G8R8 },
        { 32, 0xFF, 0xFF00, 0xFF0000, 0, D3DFMT_X8B8G8R8 },
        { 32, 0x3FF00000, 0xFFC00, 0x3FF, 0xC0000000, D3DFMT_A2R10G10B10 },
        { 32, 0x3FF, 0xFFC00, 0x3FF00000, 0xC0000000, D3DFMT_A2B10G10R10 },
        { 32, 0xFFFF, 0xFFFF0000, 0, 0, D3DFMT_G16R16 },
        { 24, 0xFF0000, 0xFF00, 0xFF, 0, D3DFMT_R8G8B8 },
        { 16, 0xF800, 0x7E0, 0x1F, 0, D3DFMT_R5G6B5 },
        { 16, 0x7C00, 0x3E0, 0x1F, 0x8000, D3DFMT_A1R5G5B5 },
        { 16, 0x7C00, 0x3E0, 0x1F, 0, D3DFMT_X1R5G5B5 },
        { 16, 0xF00, 0xF0, 0xF, 0xF000, D3DFMT_A4R4G4B4 },
        { 16, 0xF00, 0xF0, 0xF, 0, D3DFMT_X4R4G4B4 },
        { 16, 0xE0, 0x1C, 0x3, 0xFF00, D3DFMT_A8R3G3B2 },
        { 8, 0xE0, 0x1C, 0x3, 0, D3DFMT_R3G3B2 },
    };
    if (flags & DDPF_LUMINANCE) {
        // 8-bit luminance with an alpha mask of 0xF0 is A4L4; any other 8-bit luminance is L8,
        // whatever its alpha flag says.
        if (bits == 8 && (flags & DDPF_ALPHAPIXELS) && a == 0xF0) {
            return D3DFMT_A4L4;
        }
        if (bits == 8) {
            return D3DFMT_L8;
        }
        if (bits == 16 && (flags & DDPF_ALPHAPIXELS)) {
            return D3DFMT_A8L8;
        }
        if (bits == 16) {
            return D3DFMT_L16;
        }
        return D3DFMT_UNKNOWN;
    }
    // Alpha-only data without the RGB flag is accepted only at 8 bits.
    if ((flags & DDPF_ALPHA) && !(flags & DDPF_RGB) && bits == 8) {
        return D3DFMT_A8;
    }
    if (!(flags & DDPF_RGB)) {
        return D3DFMT_UNKNOWN;
    }
    uint32_t alpha = (flags & DDPF_ALPHAPIXELS) ? a : 0;
    for (const MaskFormat& m : table) {
        if (m.bits == bits && m.r == r && m.g == g && m.b == b && m.a == alpha) {
            return m.format;
        }
    }
    return D3DFMT_UNKNOWN;
}

// Parses the DDS header, which is the magic followed by a 124-byte header holding a 32-byte
// pixel-format block. It checks the format, the cube faces and the data length, then copies each
// level's bytes unchanged unless infoOnly is set. Data is read as faces in order, each holding its
// full mip chain from largest to smallest.
bool readDds(const Reader& in, Image& image, bool infoOnly, std::string& error)
{
    if (!in.has(0, 128)) {
        return fail(error, "DDS header is cut short");
    }
    if (in.u32(4) != 124 || in.u32(76) != 32) {
        return fail(error, "DDS header sizes are wrong");
    }
    uint32_t height = in.u32(12);
    uint32_t width = in.u32(16);
    uint32_t mipCount = in.u32(28);
    uint32_t pfFlags = in.u32(80);
    uint32_t fourCC = in.u32(84);
    uint32_t caps2 = in.u32(112);
    if (width == 0 || height == 0 || width > kMaxImageSize || height > kMaxImageSize) {
        return fail(error, "DDS size is zero or too large");
    }
    if (caps2 & DDSCAPS2_VOLUME) {
        return fail(error, "DDS volume textures are not supported");
    }
    D3DFORMAT format = D3DFMT_UNKNOWN;
    if (pfFlags & DDPF_FOURCC) {
        if (fourCC == makeFourCC('D', 'X', '1', '0')) {
            return fail(error, "DDS files with the extended header are not supported");
        }
        // A FourCC is taken as the D3DFORMAT value itself; the formatInfo test below decides
        // whether this code knows it.
        format = static_cast<D3DFORMAT>(fourCC);
    } else {
        format = formatFromMasks(pfFlags, in.u32(88), in.u32(92), in.u32(96), in.u32(100), in.u32(104));
    }
    if (formatInfo(format) == nullptr || isDepthFormat(format)) {
        return fail(error, "DDS pixel format is unknown");
    }
    uint32_t faces = 1;
    if (caps2 & DDSCAPS2_CUBEMAP) {
        if ((caps2 & DDSCAPS2_ALLFACES) != DDSCAPS2_ALLFACES) {
            return fail(error, "DDS cube map lacks some of its six faces");
        }
        if (width != height) {
            return fail(error, "DDS cube map faces are not square");
        }
        faces = 6;
    }
    // The header's count is clamped, so 0 becomes 1 and a count beyond the full chain is cut to
    // the full chain. Example: a 256×64 file that claims 20 levels keeps only fullMipCount(256,
    // 64) levels.
    uint32_t levels = std::clamp<uint32_t>(mipCount, 1, fullMipCount(width, height));
    image.info = D3DXIMAGE_INFO { width, height, 1, levels, format,
        faces == 6 ? D3DRTYPE_CUBETEXTURE : D3DRTYPE_TEXTURE, D3DXIFF_DDS };
    image.stored = format;
    image.faces = faces;
    // Every level must be present before anything is taken.
    uint64_t needed = 0;
    // Level sizes halve with a floor of 1. Example: level 2 of an 8×2 image is 2×1.
    for (uint32_t l = 0; l < levels; ++l) {
        needed += surfaceByteSize(format, std::max(1u, width >> l), std::max(1u, height >> l));
    }
    needed *= faces;
    // The subtraction cannot wrap because the 128-byte header check passed. Checking the total
    // once lets the copy loop below use at() without checking each level.
    if (needed > in.size() - 128) {
        return fail(error, "DDS data ends before its last level");
    }
    // Info-only callers still get the length check, so a truncated file is refused either way.
    if (infoOnly) {
        return true;
    }
    size_t offset = 128;
    for (uint32_t f = 0; f < faces; ++f) {
        for (uint32_t l = 0; l < levels; ++l) {
            Level level;
            level.width = std::max(1u, width >> l);
            level.height = std::max(1u, height >> l);
            level.pitch = surfacePitch(format, level.width);
            size_t bytes = surfaceByteSize(format, level.width, level.height);
            // Copies exactly surfaceByteSize bytes; the total checked above covers this range.
            level.bytes.assign(in.at(offset), in.at(offset) + bytes);
            offset += bytes;
            image.levels.push_back(std::move(level));
        }
    }
    return true;
}

// --- TGA -------------------------------------------------------------------

uint32_t tgaPixel(const uint8_t* p, uint32_t bits, bool gray)
{
    // Converts one TGA pixel, stored in B, G, R order, to A8R8G8B8. Grey pixels copy their
    // luminance into R, G and B, and at 16 bits the second byte is alpha.
    if (gray) {
        uint32_t l = p[0];
        uint32_t a = bits == 16 ? p[1] : 255;
        return (a << 24) | (l << 16) | (l << 8) | l;
    }
    switch (bits) {
    case 15:
    case 16: {
        uint32_t v = p[0] | (p[1] << 8);
        // 5-bit channels are scaled by v*255/31, so 31 maps to 255 and 16 maps to 131.
        uint32_t r = ((v >> 10) & 31) * 255 / 31;
        uint32_t g = ((v >> 5) & 31) * 255 / 31;
        uint32_t b = (v & 31) * 255 / 31;
        // At 16 bits the top bit is alpha (set gives 255, clear gives 0); at 15 bits that bit is
        // ignored and alpha is 255.
        uint32_t a = bits == 16 && (v & 0x8000) ? 255 : (bits == 16 ? 0 : 255);
        return (a << 24) | (r << 16) | (g << 8) | b;
    }
    case 24:
        return 0xFF000000u | (p[2] << 16) | (p[1] << 8) | p[0];
    default:
        // 32-bit pixels hold bytes B, G, R, A.
        return (static_cast<uint32_t>(p[3]) << 24) | (p[2] << 16) | (p[1] << 8) | p[0];
    }
}

// Reads TGA types 1–3 (colour-mapped, true-colour, grey) and 9–11 (their run-length forms). Every
// pixel is expanded to A8R8G8B8, and rows and columns are reordered to top-down, left-to-right.
// info.Format reports the file's layout while stored is always A8R8G8B8.
bool readTga(const Reader& in, Image& image, bool infoOnly, std::string& error)
{
    if (!in.has(0, 18)) {
        return fail(error, "TGA header is cut short");
    }
    uint32_t idLength = in.u8(0);
    uint32_t mapType = in.u8(1);
    uint32_t type = in.u8(2);
    uint32_t mapFirst = in.u16(3);
    uint32_t mapLength = in.u16(5);
    uint32_t mapBits = in.u8(7);
    uint32_t width = in.u16(12);
    uint32_t height = in.u16(14);
    uint32_t bits = in.u8(16);
    uint32_t descriptor = in.u8(17);
    // Types 9–11 are 1–3 plus 8. The test below refuses 0, 4–8 and anything above 11; for example,
    // type 12 gives base type 4.
    bool rle = type >= 9;
    uint32_t baseType = rle ? type - 8 : type;
    if (baseType < 1 || baseType > 3 || (type > 3 && type < 9) || type > 11) {
        return fail(error, "TGA image type is not supported");
    }
    if (width == 0 || height == 0 || width > kMaxImageSize || height > kMaxImageSize) {
        return fail(error, "TGA size is zero or too large");
    }
    bool mapped = baseType == 1;
    bool gray = baseType == 3;
    // A colour-mapped image needs a map, 8-bit indices and a map depth that tgaPixel handles.
    if (mapped
        && (mapType != 1 || bits != 8 || mapLength == 0
            || (mapBits != 15 && mapBits != 16 && mapBits != 24 && mapBits != 32))) {
        return fail(error, "TGA colour map is malformed");
    }
    if (!mapped && !gray && bits != 15 && bits != 16 && bits != 24 && bits != 32) {
        return fail(error, "TGA pixel depth is not supported");
    }
    if (gray && bits != 8 && bits != 16) {
        return fail(error, "TGA grey depth is not supported");
    }
    // The low four descriptor bits count alpha bits; they choose between the A and X formats
    // reported for 32- and 16-bit files.
    uint32_t alphaBits = descriptor & 0xF;
    D3DFORMAT format = D3DFMT_A8R8G8B8;
    if (mapped) {
        format = D3DFMT_P8;
    } else if (gray) {
        format = bits == 16 ? D3DFMT_A8L8 : D3DFMT_L8;
    } else if (bits == 32) {
        format = alphaBits > 0 ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
    } else if (bits == 24) {
        format = D3DFMT_R8G8B8;
    } else {
        format = bits == 16 && alphaBits > 0 ? D3DFMT_A1R5G5B5 : D3DFMT_X1R5G5B5;
    }
    image.info = D3DXIMAGE_INFO { width, height, 1, 1, format, D3DRTYPE_TEXTURE, D3DXIFF_TGA };
    image.stored = D3DFMT_A8R8G8B8;
    // Pixel data follows the 18-byte header, the image ID and the colour map.
    size_t offset = 18 + idLength;
    // Map entries take whole bytes: a 15-bit entry takes 2 bytes and a 24-bit entry takes 3.
    uint32_t mapEntryBytes = (mapBits + 7) / 8;
    std::vector<uint32_t> palette;
    // A map can be present in an image that is not colour-mapped; its bytes must still be skipped.
    if (mapType == 1) {
        if (!in.has(offset, static_cast<size_t>(mapLength) * mapEntryBytes)) {
            return fail(error, "TGA colour map is cut short");
        }
        // Only a colour-mapped image reads its map (whose depth was checked
        // above); any other image just steps over it.
        for (uint32_t i = 0; mapped && i < mapLength; ++i) {
            palette.push_back(tgaPixel(in.at(offset + i * mapEntryBytes), mapBits, false));
        }
        offset += static_cast<size_t>(mapLength) * mapEntryBytes;
    }
    uint32_t pixelBytes = (bits + 7) / 8;
    // Cannot overflow, since both factors are at most 16384.
    size_t pixelCount = static_cast<size_t>(width) * height;
    // Uncompressed data must hold every pixel before any is read.
    if (!rle && !in.has(offset, pixelCount * pixelBytes)) {
        return fail(error, "TGA data ends before the last row");
    }
    // A packet covers at most 128 pixels: a file too short for that many
    // packets is refused before its pixels are allocated.
    if (rle && !in.has(offset, (pixelCount + 127) / 128 * (1 + pixelBytes))) {
        return fail(error, "TGA run data ends early");
    }
    if (infoOnly) {
        return true;
    }
    std::vector<uint32_t> pixels(pixelCount);
    // Turns the bytes at p into one ARGB value. It returns false only when a colour index falls
    // outside the loaded map. Example: with mapFirst 16 and 240 entries, indices 16 through 255
    // are accepted.
    auto convert = [&](const uint8_t* p, uint32_t& out) {
        if (mapped) {
            uint32_t index = p[0];
            if (index < mapFirst || index - mapFirst >= palette.size()) {
                return false;
            }
            out = palette[index - mapFirst];
            return true;
        }
        out = tgaPixel(p, bits, gray);
        return true;
    };
    size_t total = pixels.size();
    size_t done = 0;
    // Uncompressed data advances one pixel at a time. RLE data is a series of packets, each
    // starting with a header byte whose top bit chooses a repeated pixel or a literal run.
    while (done < total) {
        if (!rle) {
            if (!convert(in.at(offset), pixels[done])) {
                return fail(error, "TGA colour index outside its map");
            }
            offset += pixelBytes;
            ++done;
            continue;
        }
        if (!in.has(offset, 1)) {
            return fail(error, "TGA run data ends early");
        }
        uint32_t header = in.u8(offset++);
        // The low seven bits hold the count less one. Example: header 0x83 repeats the next pixel
        // 4 times, and header 0x05 is followed by 6 literal pixels.
        uint32_t count = (header & 0x7F) + 1;
        // total - done is the room left; a packet that would write past the last pixel is refused.
        if (count > total - done) {
            return fail(error, "TGA run runs past the image");
        }
        if (header & 0x80) {
            if (!in.has(offset, pixelBytes)) {
                return fail(error, "TGA run data ends early");
            }
            uint32_t value = 0;
            if (!convert(in.at(offset), value)) {
                return fail(error, "TGA colour index outside its map");
            }
            offset += pixelBytes;
            std::fill(pixels.begin() + static_cast<ptrdiff_t>(done),
                pixels.begin() + static_cast<ptrdiff_t>(done + count), value);
        } else {
            if (!in.has(offset, static_cast<size_t>(count) * pixelBytes)) {
                return fail(error, "TGA run data ends early");
            }
            for (uint32_t i = 0; i < count; ++i) {
                if (!convert(in.at(offset), pixels[done + i])) {
                    return fail(error, "TGA colour index outside its map");
                }
                offset += pixelBytes;
            }
        }
        done += count;
    }
    // Formats without alpha in the file get opaque alpha here, whatever bits the pixel held.
    if (format == D3DFMT_X8R8G8B8 || format == D3DFMT_X1R5G5B5 || format == D3DFMT_R8G8B8) {
        for (uint32_t& p : pixels) {
            p |= 0xFF000000u;
        }
    }
    Level level;
    level.width = width;
    level.height = height;
    level.pitch = static_cast<size_t>(width) * 4;
    level.bytes.resize(level.pitch * height);
    // By default TGA rows run bottom-up, so output row 0 comes from the last stored row unless the
    // top-down bit is set; the right-to-left bit mirrors columns the same way.
    bool topDown = (descriptor & 0x20) != 0;
    bool rightToLeft = (descriptor & 0x10) != 0;
    for (uint32_t y = 0; y < height; ++y) {
        uint32_t sourceRow = topDown ? y : height - 1 - y;
        for (uint32_t x = 0; x < width; ++x) {
            uint32_t sourceColumn = rightToLeft ? width - 1 - x : x;
            uint32_t p = pixels[static_cast<size_t>(sourceRow) * width + sourceColumn];
            std::memcpy(level.bytes.data() + y * level.pitch + x * 4, &p, 4);
        }
    }
    image.levels.push_back(std::move(level));
    return true;
}

// --- BMP -------------------------------------------------------------------

int maskShift(uint32_t mask)
{
    // Counts the trailing zero bits of the mask, returning 0 for a zero mask. Example: 0x3E0 gives
    // 5.
    int shift = 0;
    while (mask != 0 && (mask & 1) == 0) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

// Length of the run of set bits that starts at the lowest set bit, so bits above a gap are not
// counted. Example: 0x3E0 gives 5 and 0x5 gives 1.
int maskBits(uint32_t mask)
{
    mask >>= maskShift(mask);
    int bits = 0;
    while (mask & 1) {
        mask >>= 1;
        ++bits;
    }
    return bits;
}

// A forged mask with gaps in it gives values past its run of bits: they are
// held to a byte so they cannot spill into the other channels.
uint32_t maskChannel(uint32_t value, uint32_t mask, uint32_t missing)
{
    // A channel without a mask takes the caller's default: 255 for alpha, 0 for colours.
    if (mask == 0) {
        return missing;
    }
    int bits = maskBits(mask);
    uint64_t v = (value & mask) >> maskShift(mask);
    // Eight or more bits keep the top eight; for example, a 10-bit 1023 becomes 255.
    if (bits >= 8) {
        return static_cast<uint32_t>(std::min<uint64_t>(v >> (bits - 8), 255));
    }
    // Fewer bits are scaled up: a 5-bit 31 gives 255 and a 6-bit 32 gives 129.
    uint64_t max = (1u << bits) - 1;
    return static_cast<uint32_t>(std::min<uint64_t>(v * 255 / max, 255));
}

// Reads a BMP with the 12-byte core header or any header of 40 bytes or more. It handles
// uncompressed data of 1, 4, 8, 16, 24 or 32 bits and bit-field data of 16 or 32 bits, and expands
// every pixel to top-down A8R8G8B8 rows.
bool readBmp(const Reader& in, Image& image, bool infoOnly, std::string& error)
{
    if (!in.has(0, 26) || in.u8(0) != 'B' || in.u8(1) != 'M') {
        return fail(error, "BMP header is cut short");
    }
    uint32_t dataOffset = in.u32(10);
    uint32_t headerSize = in.u32(14);
    int32_t width = 0;
    int32_t height = 0;
    uint32_t bits = 0;
    uint32_t compression = 0;
    uint32_t colours = 0;
    // The core header holds 16-bit sizes, and the height is sign-extended.
    if (headerSize == 12) {
        width = static_cast<int32_t>(in.u16(18));
        height = static_cast<int32_t>(static_cast<int16_t>(in.u16(20)));
        bits = in.u16(24);
    } else if (headerSize >= 40 && in.has(14, headerSize)) {
        width = static_cast<int32_t>(in.u32(18));
        height = static_cast<int32_t>(in.u32(22));
        bits = in.u16(28);
        compression = in.u32(30);
        colours = in.u32(46);
    } else {
        return fail(error, "BMP information header is malformed");
    }
    bool topDown = height < 0;
    // Negated in 64 bits so that the most negative int32 cannot overflow.
    int64_t absHeight = height < 0 ? -static_cast<int64_t>(height) : height;
    if (width <= 0 || absHeight <= 0 || static_cast<uint32_t>(width) > kMaxImageSize
        || absHeight > kMaxImageSize) {
        return fail(error, "BMP size is zero, negative or too large");
    }
    if (compression != 0 && compression != 3 && compression != 6) {
        return fail(error, "BMP compression is not supported");
    }
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) {
        return fail(error, "BMP bit depth is not supported");
    }
    uint32_t rMask = 0;
    uint32_t gMask = 0;
    uint32_t bMask = 0;
    uint32_t aMask = 0;
    // Masks are read just after a 40-byte header. Compression 6 and headers of 56 bytes or more
    // also supply a fourth mask, for alpha.
    if (compression == 3 || compression == 6) {
        if (bits != 16 && bits != 32) {
            return fail(error, "BMP bit fields need 16 or 32 bits");
        }
        size_t masks = 14 + 40;
        if (!in.has(masks, compression == 6 || headerSize >= 56 ? 16 : 12)) {
            return fail(error, "BMP bit fields are cut short");
        }
        rMask = in.u32(masks);
        gMask = in.u32(masks + 4);
        bMask = in.u32(masks + 8);
        aMask = compression == 6 || headerSize >= 56 ? in.u32(masks + 12) : 0;
    } else if (bits == 16) {
        rMask = 0x7C00;
        gMask = 0x3E0;
        bMask = 0x1F;
    } else if (bits == 24 || bits == 32) {
        rMask = 0xFF0000;
        gMask = 0xFF00;
        bMask = 0xFF;
    }
    // The reported format describes only the file; index depths of 1, 4 and 8 bits all report P8.
    D3DFORMAT format = D3DFMT_P8;
    if (bits == 24) {
        format = D3DFMT_R8G8B8;
    } else if (bits == 32) {
        format = aMask != 0 ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
    } else if (bits == 16) {
        format = gMask == 0x7E0 ? D3DFMT_R5G6B5 : (aMask != 0 ? D3DFMT_A1R5G5B5 : D3DFMT_X1R5G5B5);
    }
    uint32_t w = static_cast<uint32_t>(width);
    uint32_t h = static_cast<uint32_t>(absHeight);
    image.info = D3DXIMAGE_INFO { w, h, 1, 1, format, D3DRTYPE_TEXTURE, D3DXIFF_BMP };
    image.stored = D3DFMT_A8R8G8B8;
    // Rows are padded to a multiple of four bytes. Example: 3 pixels at 24 bits are 9 bytes,
    // stored in 12.
    size_t rowBytes = ((static_cast<size_t>(w) * bits + 31) / 32) * 4;
    // Every row must be present before any pixel is read, so the decode loop reads rows without
    // further checks.
    if (!in.has(dataOffset, rowBytes * h)) {
        return fail(error, "BMP data ends before the last row");
    }
    std::vector<uint32_t> palette;
    if (bits <= 8) {
        // A colour count of 0, or one larger than the depth can index, means all 2^bits entries.
        // Example: 8 bits with 300 colours uses 256.
        uint32_t entries = colours == 0 || colours > (1u << bits) ? (1u << bits) : colours;
        // Core-header palettes have 3-byte entries; others have 4, in B, G, R order plus a fourth
        // byte that is not read.
        size_t entryBytes = headerSize == 12 ? 3 : 4;
        size_t paletteOffset = 14 + headerSize;
        // The palette must lie inside the file and end before the pixel data.
        if (!in.has(paletteOffset, entries * entryBytes)
            || paletteOffset + entries * entryBytes > dataOffset) {
            return fail(error, "BMP palette is cut short");
        }
        for (uint32_t i = 0; i < entries; ++i) {
            const uint8_t* p = in.at(paletteOffset + i * entryBytes);
            // Palette entries are always opaque.
            palette.push_back(0xFF000000u | (p[2] << 16) | (p[1] << 8) | p[0]);
        }
    }
    if (infoOnly) {
        return true;
    }
    Level level;
    level.width = w;
    level.height = h;
    level.pitch = static_cast<size_t>(w) * 4;
    level.bytes.resize(level.pitch * h);
    for (uint32_t y = 0; y < h; ++y) {
        const uint8_t* row = in.at(dataOffset + (topDown ? y : h - 1 - y) * rowBytes);
        for (uint32_t x = 0; x < w; ++x) {
            uint32_t pixel = 0;
            if (bits <= 8) {
                // Sub-byte indices are packed with the leftmost pixel in the high bits. Example:
                // at 4 bits, x=1 uses shift 8-4*2=0 (the low nibble); at 1 bit, x=0 uses shift 7.
                uint32_t perByte = 8 / bits;
                uint32_t byte = row[x / perByte];
                uint32_t shift = 8 - bits * (x % perByte + 1);
                uint32_t index = (byte >> shift) & ((1u << bits) - 1);
                // An index beyond a short palette becomes opaque black.
                pixel = index < palette.size() ? palette[index] : 0xFF000000u;
            } else if (bits == 24) {
                pixel = 0xFF000000u | (row[x * 3 + 2] << 16) | (row[x * 3 + 1] << 8) | row[x * 3];
            } else {
                // 16- and 32-bit pixels are assembled little-endian, then split by the masks.
                uint32_t bytes = bits / 8;
                uint32_t value = 0;
                for (uint32_t i = 0; i < bytes; ++i) {
                    value |= static_cast<uint32_t>(row[x * bytes + i]) << (8 * i);
                }
                pixel = (maskChannel(value, aMask, 255) << 24) | (maskChannel(value, rMask, 0) << 16)
                    | (maskChannel(value, gMask, 0) << 8) | maskChannel(value, bMask, 0);
            }
            std::memcpy(level.bytes.data() + y * level.pitch + x * 4, &pixel, 4);
        }
    }
    image.levels.push_back(std::move(level));
    return true;
}

// Chooses the reader by signature, checking the DDS magic and then 'BM', and otherwise tries TGA.
// Any refusal is logged with its reason. With infoOnly set, a reader fills image.info and
// validates sizes and data length without decoding pixels.
bool readImage(const void* data, UINT size, Image& image, bool infoOnly)
{
    std::string error;
    if (data == nullptr || size == 0) {
        platform::logWarning("d3dx: no image data given");
        return false;
    }
    Reader in(static_cast<const uint8_t*>(data), size);
    bool ok = false;
    if (in.has(0, 4) && in.u32(0) == makeFourCC('D', 'D', 'S', ' ')) {
        ok = readDds(in, image, infoOnly, error);
    } else if (in.has(0, 2) && in.u8(0) == 'B' && in.u8(1) == 'M') {
        ok = readBmp(in, image, infoOnly, error);
    } else {
        // TGA has no signature: it is whatever is left, and its header decides.
        ok = readTga(in, image, infoOnly, error);
        // When the TGA reader refuses the type byte, the data matched none of the three formats,
        // so the message names all three.
        if (!ok && error == "TGA image type is not supported") {
            error = "the data is not a DDS, TGA or BMP image";
        }
    }
    if (!ok) {
        platform::logWarning("d3dx: image refused (%u bytes): %s", size, error.c_str());
    }
    return ok;
}

// --- Resampling ------------------------------------------------------------

using Pixels = std::vector<uint32_t>;

// Decodes a level in the given format into one ARGB value per texel, with rows packed and no
// padding.
Pixels decodeLevel(D3DFORMAT format, const Level& level)
{
    Pixels pixels(static_cast<size_t>(level.width) * level.height);
    decodeToArgb(format, level.bytes.data(), level.pitch, level.width, level.height, pixels.data());
    return pixels;
}

// Area-average (box) resampling; point sampling on request; FILTER_NONE copies
// the overlap and leaves the rest black.
Pixels resample(const Pixels& in, uint32_t sw, uint32_t sh, uint32_t dw, uint32_t dh, DWORD filter)
{
    // An unchanged size returns a copy, whatever the filter.
    if (sw == dw && sh == dh) {
        return in;
    }
    Pixels out(static_cast<size_t>(dw) * dh, 0);
    // Only the low 16 bits choose the filter.
    DWORD kind = filter & 0xFFFF;
    if (kind == D3DX_FILTER_NONE) {
        for (uint32_t y = 0; y < std::min(sh, dh); ++y) {
            for (uint32_t x = 0; x < std::min(sw, dw); ++x) {
                out[static_cast<size_t>(y) * dw + x] = in[static_cast<size_t>(y) * sw + x];
            }
        }
        return out;
    }
    if (kind == D3DX_FILTER_POINT) {
        for (uint32_t y = 0; y < dh; ++y) {
            for (uint32_t x = 0; x < dw; ++x) {
                // Point sampling takes the source texel whose span holds the destination centre.
                // Example: shrinking 4 to 2 wide gives sx = (0*4+2)/2 = 1 and (1*4+2)/2 = 3.
                uint32_t sx = static_cast<uint32_t>((static_cast<uint64_t>(x) * sw + sw / 2) / dw);
                uint32_t sy = static_cast<uint32_t>((static_cast<uint64_t>(y) * sh + sh / 2) / dh);
                out[static_cast<size_t>(y) * dw + x]
                    = in[static_cast<size_t>(std::min(sy, sh - 1)) * sw + std::min(sx, sw - 1)];
            }
        }
        return out;
    }
    // Every other filter averages the source block [x0, x1) × [y0, y1). Each block is at least one
    // texel wide, so enlarging repeats texels. Example: 5 to 2 wide gives blocks 0–1 and 2–4.
    for (uint32_t y = 0; y < dh; ++y) {
        uint32_t y0 = static_cast<uint32_t>(static_cast<uint64_t>(y) * sh / dh);
        uint32_t y1 = std::max(y0 + 1, static_cast<uint32_t>((static_cast<uint64_t>(y) + 1) * sh / dh));
        for (uint32_t x = 0; x < dw; ++x) {
            uint32_t x0 = static_cast<uint32_t>(static_cast<uint64_t>(x) * sw / dw);
            uint32_t x1 = std::max(x0 + 1, static_cast<uint32_t>((static_cast<uint64_t>(x) + 1) * sw / dw));
            uint64_t sum[4] = { 0, 0, 0, 0 };
            uint64_t n = 0;
            for (uint32_t yy = y0; yy < y1 && yy < sh; ++yy) {
                for (uint32_t xx = x0; xx < x1 && xx < sw; ++xx) {
                    uint32_t p = in[static_cast<size_t>(yy) * sw + xx];
                    for (int c = 0; c < 4; ++c) {
                        sum[c] += (p >> (8 * c)) & 0xFF;
                    }
                    ++n;
                }
            }
            uint32_t p = 0;
            for (int c = 0; c < 4; ++c) {
                // Each byte channel is averaged with rounding (10 and 11 give 11), and the max
                // with 1 guards an empty block.
                p |= static_cast<uint32_t>((sum[c] + n / 2) / std::max<uint64_t>(n, 1)) << (8 * c);
            }
            out[static_cast<size_t>(y) * dw + x] = p;
        }
    }
    return out;
}

// Turns every texel exactly equal to the key, alpha included, into transparent black; a key of 0
// disables keying.
void applyColourKey(Pixels& pixels, D3DCOLOR key)
{
    if (key == 0) {
        return;
    }
    for (uint32_t& p : pixels) {
        if (p == key) {
            p = 0;
        }
    }
}

// Writes one level's texels into a surface of our device, whatever its pool.
HRESULT writeSurface(SurfaceImpl& surface, const uint8_t* bytes, size_t pitch)
{
    // No system copy means there is nowhere to write.
    uint8_t* target = surface.memory();
    if (target == nullptr) {
        return E_OUTOFMEMORY;
    }
    // Copies surfaceRowCount(format, height) rows, each the shorter of the source and surface
    // pitches.
    size_t rowBytes = std::min(pitch, surface.pitch);
    uint32_t rows = surfaceRowCount(surface.desc.Format, surface.desc.Height);
    for (uint32_t r = 0; r < rows; ++r) {
        std::memcpy(target + r * surface.pitch, bytes + r * pitch, rowBytes);
    }
    // Marks the system copy as current and drops pending entries, then asks the owning device to
    // upload it; for a texture level that is the container's device.
    surface.gpuNewer = false;
    surface.pending.clear();
    DeviceCore* device = surface.container != nullptr ? surface.container->device : surface.device;
    if (device != nullptr) {
        device->backendUploadSurface(surface);
    }
    return D3D_OK;
}

// Encodes the ARGB texels into the surface's own format and size and writes them; pixels must hold
// Width × Height values. An encoding failure is D3DERR_INVALIDCALL.
HRESULT writeArgb(SurfaceImpl& surface, const Pixels& pixels)
{
    const D3DSURFACE_DESC& d = surface.desc;
    std::vector<uint8_t> bytes(surfaceByteSize(d.Format, d.Width, d.Height));
    if (!encodeFromArgb(
            d.Format, pixels.data(), d.Width, d.Height, bytes.data(), surfacePitch(d.Format, d.Width))) {
        return D3DERR_INVALIDCALL;
    }
    return writeSurface(surface, bytes.data(), surfacePitch(d.Format, d.Width));
}

// 0 and the default or from-file markers take the file's size; any other value is used as given.
UINT resolveSize(UINT requested, UINT fromFile)
{
    if (requested == 0 || requested == D3DX_DEFAULT || requested == D3DX_DEFAULT_NONPOW2
        || requested == D3DX_FROM_FILE) {
        return fromFile;
    }
    return requested;
}

D3DFORMAT resolveFormat(D3DFORMAT requested, D3DFORMAT fromFile)
{
    // An unknown, from-file or default request takes the file's format; either way the result goes
    // through closestTextureFormat.
    if (requested == D3DFMT_UNKNOWN || requested == D3DFMT_FROM_FILE
        || static_cast<UINT>(requested) == D3DX_DEFAULT) {
        requested = fromFile;
    }
    return closestTextureFormat(requested);
}

UINT resolveLevels(UINT requested, UINT fromFile, UINT width, UINT height)
{
    // 0 or D3DX_DEFAULT asks for the full chain, and D3DX_FROM_FILE takes the file's count. The
    // result is clamped to 1..full, so 20 levels asked on 64×64 gives the full chain.
    UINT full = fullMipCount(width, height);
    if (requested == 0 || requested == D3DX_DEFAULT) {
        return full;
    }
    if (requested == D3DX_FROM_FILE) {
        requested = fromFile;
    }
    return std::clamp<UINT>(requested, 1, full);
}

// Fills the levels of one face of a new texture from the image.
HRESULT fillFace(
    TextureStore& texture, UINT face, const Image& image, DWORD filter, DWORD mipFilter, D3DCOLOR key)
{
    UINT fileLevels = image.info.MipLevels;
    // image.levels is face-major, so face 2 of a cube with 6 levels per face starts at index 12.
    const Level* file = &image.levels[static_cast<size_t>(face) * fileLevels];
    Pixels previous;
    uint32_t previousWidth = 0;
    uint32_t previousHeight = 0;
    for (UINT l = 0; l < texture.levels; ++l) {
        SurfaceImpl* surface = texture.surface(face, l);
        const D3DSURFACE_DESC& d = surface->desc;
        // A file level is used only when its size equals the texture level's. Otherwise level 0 is
        // resampled from file level 0, and deeper levels are built from the level above.
        bool fileMatches = l < fileLevels && file[l].width == d.Width && file[l].height == d.Height;
        bool generateFromAbove = l > 0 && !fileMatches;
        // With a mip filter of NONE, deeper levels the file cannot supply are left untouched.
        if (l > 0 && (mipFilter & 0xFFFF) == D3DX_FILTER_NONE && !fileMatches) {
            continue; // levels not in the file stay as they are
        }
        // Same size and format as the file: take its bytes as they are.
        if (fileMatches && image.stored == d.Format && key == 0) {
            HRESULT hr = writeSurface(*surface, file[l].bytes.data(), file[l].pitch);
            if (FAILED(hr)) {
                return hr;
            }
            // A raw write leaves no decoded copy, so a generated level that follows decodes this
            // surface back from memory.
            previous.clear();
            continue;
        }
        Pixels pixels;
        if (!generateFromAbove) {
            // The colour key is applied before resampling, so it compares the file's original
            // texel values.
            const Level& source = file[fileMatches ? l : 0];
            pixels = decodeLevel(image.stored, source);
            applyColourKey(pixels, key);
            pixels = resample(pixels, source.width, source.height, d.Width, d.Height, filter);
        } else {
            if (previous.empty()) {
                SurfaceImpl* above = texture.surface(face, l - 1);
                previous.resize(static_cast<size_t>(above->desc.Width) * above->desc.Height);
                above->synchronise();
                decodeToArgb(above->desc.Format, above->memory(), above->pitch, above->desc.Width,
                    above->desc.Height, previous.data());
                previousWidth = above->desc.Width;
                previousHeight = above->desc.Height;
            }
            // Generated levels always use box averaging, whatever mip filter other than NONE was
            // asked for.
            pixels = resample(previous, previousWidth, previousHeight, d.Width, d.Height, D3DX_FILTER_BOX);
        }
        HRESULT hr = writeArgb(*surface, pixels);
        if (FAILED(hr)) {
            return hr;
        }
        // The level just written becomes the source for the next one.
        previous = std::move(pixels);
        previousWidth = d.Width;
        previousHeight = d.Height;
    }
    return D3D_OK;
}

DeviceCore* coreOf(IDirect3DDevice9* device)
{
    // A null device stays null, and a device that is not a DeviceCore also yields null.
    return device == nullptr ? nullptr : dynamic_cast<DeviceCore*>(device);
}

// --- Writers ---------------------------------------------------------------

void put16(std::vector<uint8_t>& out, uint32_t v)
{
    // Appends little-endian: put16(0x1234) pushes 0x34 and then 0x12.
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void put32(std::vector<uint8_t>& out, uint32_t v)
{
    // Two little-endian halves, low half first.
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

bool writeFile(LPCSTR fileName, const std::vector<uint8_t>& bytes)
{
    // Writes to the path that resolvePath gives for fileName. Every failure is logged, including a
    // failed fclose, since buffered data may only be written at close.
    std::string path = platform::resolvePath(fileName);
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        platform::logWarning("d3dx: cannot write \"%s\"", fileName);
        return false;
    }
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    ok = std::fclose(file) == 0 && ok;
    if (!ok) {
        platform::logWarning("d3dx: writing \"%s\" failed", fileName);
    }
    return ok;
}

// Builds an uncompressed, bottom-up BMP with a 14-byte file header and a 40-byte info header (54
// bytes in all). Pixels are written at 24 bits, or 32 with alpha. Example: a width of 5 at 24 bits
// pads each 15-byte row to 16.
std::vector<uint8_t> bmpBytes(const Pixels& pixels, uint32_t width, uint32_t height, bool alpha)
{
    uint32_t bytesPerPixel = alpha ? 4 : 3;
    uint32_t rowBytes = (width * bytesPerPixel + 3) & ~3u;
    uint32_t dataSize = rowBytes * height;
    std::vector<uint8_t> out;
    out.reserve(54 + dataSize);
    out.push_back('B');
    out.push_back('M');
    put32(out, 54 + dataSize);
    put32(out, 0);
    put32(out, 54);
    put32(out, 40);
    put32(out, width);
    put32(out, height);
    put16(out, 1);
    put16(out, bytesPerPixel * 8);
    put32(out, 0);
    put32(out, dataSize);
    put32(out, 2835);
    put32(out, 2835);
    put32(out, 0);
    put32(out, 0);
    for (uint32_t y = 0; y < height; ++y) {
        // BMP rows run bottom-up, so the first row written is the image's last.
        const uint32_t* row = pixels.data() + static_cast<size_t>(height - 1 - y) * width;
        size_t start = out.size();
        for (uint32_t x = 0; x < width; ++x) {
            uint32_t p = row[x];
            out.push_back(static_cast<uint8_t>(p));
            out.push_back(static_cast<uint8_t>(p >> 8));
            out.push_back(static_cast<uint8_t>(p >> 16));
            if (alpha) {
                out.push_back(static_cast<uint8_t>(p >> 24));
            }
        }
        // Pads the row with zeros up to rowBytes.
        out.resize(start + rowBytes, 0);
    }
    return out;
}

// The DDS pixel-format block of a format: masks for packed formats, else a FourCC.
void ddsPixelFormat(std::vector<uint8_t>& out, D3DFORMAT format)
{
    struct Entry {
        D3DFORMAT format;
        uint32_t flags, bits, r, g, b, a;
    };
    static const Entry entries[] = {
        { D3DFMT_A8R8G8B8, DDPF_RGB | DDPF_ALPHAPIXELS, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000 },
        { D3DFMT_X8R8G8B8, DDPF_RGB, 32, 0xFF0000, 0xFF00, 0xFF, 0 },
        { D3DFMT_A8B8G8R8, DDPF_RGB | DDPF_ALPHAPIXELS, 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000 },
        { D3DFMT_X8B8G8R8, DDPF_RGB, 32, 0xFF, 0xFF00, 0xFF0000, 0 },
        { D3DFMT_R5G6B5, DDPF_RGB, 16, 0xF800, 0x7E0, 0x1F, 0 },
        { D3DFMT_A1R5G5B5, DDPF_RGB | DDPF_ALPHAPIXELS, 16, 0x7C00, 0x3E0, 0x1F, 0x8000 },
        { D3DFMT_X1R5G5B5, DDPF_RGB, 16, 0x7C00, 0x3E0, 0x1F, 0 },
        { D3DFMT_A4R4G4B4, DDPF_RGB | DDPF_ALPHAPIXELS, 16, 0xF00, 0xF0, 0xF, 0xF000 },
        { D3DFMT_L8, DDPF_LUMINANCE, 8, 0xFF, 0, 0, 0 },
        { D3DFMT_A8L8, DDPF_LUMINANCE | DDPF_ALPHAPIXELS, 16, 0xFF, 0, 0, 0xFF00 },
        { D3DFMT_A8, DDPF_ALPHA, 8, 0, 0, 0, 0xFF },
    };
    // The block starts with its own size, 32 bytes, the value readDds checks.
    put32(out, 32);
    for (const Entry& e : entries) {
        if (e.format == format) {
            put32(out, e.flags);
            put32(out, 0);
            put32(out, e.bits);
            put32(out, e.r);
            put32(out, e.g);
            put32(out, e.b);
            put32(out, e.a);
            return;
        }
    }
    // Formats missing from the table, compressed ones included, are written as a FourCC equal to
    // the format value with zero masks, which is how readDds takes a FourCC back.
    put32(out, DDPF_FOURCC);
    put32(out, static_cast<uint32_t>(format));
    for (int i = 0; i < 5; ++i) {
        put32(out, 0);
    }
}

// Writes the 128-byte DDS preamble: the magic, then a 124-byte header with flags, sizes, pitch or
// linear size, level count, reserved words, the pixel format and the caps. The level count and the
// cube bits are what readDds uses to find faces and levels.
std::vector<uint8_t> ddsHeader(D3DFORMAT format, uint32_t width, uint32_t height, uint32_t levels, bool cube)
{
    std::vector<uint8_t> out;
    put32(out, makeFourCC('D', 'D', 'S', ' '));
    put32(out, 124);
    uint32_t flags
        = 0x1 | 0x2 | 0x4 | 0x1000 | (levels > 1 ? 0x20000 : 0) | (isCompressed(format) ? 0x80000 : 0x8);
    put32(out, flags);
    put32(out, height);
    put32(out, width);
    // Compressed formats store the top level's total byte size here; others store the row pitch.
    put32(out,
        isCompressed(format) ? static_cast<uint32_t>(surfaceByteSize(format, width, height))
                             : static_cast<uint32_t>(surfacePitch(format, width)));
    put32(out, 0);
    put32(out, levels);
    for (int i = 0; i < 11; ++i) {
        put32(out, 0);
    }
    ddsPixelFormat(out, format);
    // The extra caps bits are set only when there are mip levels or a cube.
    uint32_t caps = 0x1000 | (levels > 1 || cube ? 0x8 | (levels > 1 ? 0x400000 : 0) : 0);
    put32(out, caps);
    put32(out, cube ? DDSCAPS2_CUBEMAP | DDSCAPS2_ALLFACES : 0);
    put32(out, 0);
    put32(out, 0);
    put32(out, 0);
    return out;
}

// Decodes the whole surface to ARGB and copies out the rect, which the caller has already checked
// lies inside the surface. Fails when there is no system copy or the format cannot be decoded.
bool surfacePixels(SurfaceImpl& surface, const RECT& rect, Pixels& pixels)
{
    surface.synchronise();
    const uint8_t* bytes = surface.memory();
    if (bytes == nullptr) {
        return false;
    }
    Pixels whole(static_cast<size_t>(surface.desc.Width) * surface.desc.Height);
    if (!decodeToArgb(surface.desc.Format, bytes, surface.pitch, surface.desc.Width, surface.desc.Height,
            whole.data())) {
        return false;
    }
    uint32_t w = static_cast<uint32_t>(rect.right - rect.left);
    uint32_t h = static_cast<uint32_t>(rect.bottom - rect.top);
    pixels.resize(static_cast<size_t>(w) * h);
    for (uint32_t y = 0; y < h; ++y) {
        for (uint32_t x = 0; x < w; ++x) {
            pixels[static_cast<size_t>(y) * w + x]
                = whole[static_cast<size_t>(rect.top + y) * surface.desc.Width + rect.left + x];
        }
    }
    return true;
}

// Appends a level's bytes in the surface's own format. A surface without memory contributes zeros,
// so later levels stay at their offsets.
void appendSurfaceBytes(std::vector<uint8_t>& out, SurfaceImpl& surface)
{
    surface.synchronise();
    const uint8_t* bytes = surface.memory();
    size_t size = surfaceByteSize(surface.desc.Format, surface.desc.Width, surface.desc.Height);
    if (bytes == nullptr) {
        out.resize(out.size() + size, 0);
        return;
    }
    out.insert(out.end(), bytes, bytes + size);
}

} // namespace
} // namespace d3d9

using namespace d3d9;

HRESULT D3DXGetImageInfoFromFileInMemory(const void* data, UINT size, D3DXIMAGE_INFO* info)
{
    if (info == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    Image image;
    // Only headers are parsed, but each reader still checks the data length before its info-only
    // return, so a truncated file fails here too.
    if (!readImage(data, size, image, true)) {
        return D3DXERR_INVALIDDATA;
    }
    *info = image.info;
    return D3D_OK;
}

HRESULT D3DXCreateTexture(IDirect3DDevice9* device, UINT width, UINT height, UINT mipLevels, DWORD usage,
    D3DFORMAT format, D3DPOOL pool, IDirect3DTexture9** texture)
{
    if (device == nullptr || texture == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *texture = nullptr;
    // 0 becomes 1 and the default markers become 256, then every size is capped at 8192; for
    // example, a width of 10000 becomes 8192.
    width = width == 0 ? 1 : (width == D3DX_DEFAULT || width == D3DX_DEFAULT_NONPOW2 ? 256 : width);
    height = height == 0 ? 1 : (height == D3DX_DEFAULT || height == D3DX_DEFAULT_NONPOW2 ? 256 : height);
    width = std::min<UINT>(width, 8192);
    height = std::min<UINT>(height, 8192);
    // D3DX_DEFAULT becomes 0, and an explicit count is cut to the full chain for the final size.
    UINT levels = mipLevels == D3DX_DEFAULT ? 0 : std::min(mipLevels, fullMipCount(width, height));
    // Depth-stencil formats are passed on as given.
    if ((usage & D3DUSAGE_DEPTHSTENCIL) == 0) {
        format = closestTextureFormat(format);
    }
    return device->CreateTexture(width, height, levels, usage, format, pool, texture, nullptr);
}

HRESULT D3DXCreateTextureFromFileInMemory(
    IDirect3DDevice9* device, const void* data, UINT size, IDirect3DTexture9** texture)
{
    // Every option is at its default: the file's size and format, the full mip chain, the managed
    // pool, default filters and no colour key.
    return D3DXCreateTextureFromFileInMemoryEx(device, data, size, D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT,
        0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr, texture);
}

namespace {

// The device's core and the file's image for a texture of `faces` faces, or
// the failure to return.
HRESULT readTextureImage(
    IDirect3DDevice9* device, const void* data, UINT size, uint32_t faces, DeviceCore*& core, Image& image)
{
    core = coreOf(device);
    if (core == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    if (!readImage(data, size, image, false)) {
        return D3DXERR_INVALIDDATA;
    }
    // A cube file must come through the cube entry and a 2D file through the texture entry; faces
    // is 1 or 6.
    if (image.faces != faces) {
        platform::logWarning(faces == 6 ? "d3dx: the image is not a cube map"
                                        : "d3dx: a cube map was asked for as a 2D texture");
        return D3DXERR_INVALIDDATA;
    }
    return D3D_OK;
}

// Fills every face of the new texture from the image and hands it out; a
// texture that cannot be filled is released.
template <class Impl, class Interface>
HRESULT fillTexture(Interface* created, const Image& image, DWORD filter, DWORD mipFilter, D3DCOLOR colorKey,
    D3DXIMAGE_INFO* sourceInfo, Interface** texture)
{
    auto* impl = dynamic_cast<Impl*>(created);
    HRESULT hr = D3D_OK;
    for (UINT face = 0; face < image.faces && SUCCEEDED(hr); ++face) {
        // Default filters become triangle for the top level and box for generated levels; resample
        // treats any filter other than NONE and POINT as box averaging.
        hr = fillFace(*impl, face, image, filter == D3DX_DEFAULT ? D3DX_FILTER_TRIANGLE : filter,
            mipFilter == D3DX_DEFAULT ? D3DX_FILTER_BOX : mipFilter, colorKey);
    }
    if (FAILED(hr)) {
        // On failure the new texture is released, and *texture stays null as the caller set it.
        created->Release();
        return hr;
    }
    if (sourceInfo != nullptr) {
        *sourceInfo = image.info;
    }
    *texture = created;
    return D3D_OK;
}

} // namespace

HRESULT D3DXCreateTextureFromFileInMemoryEx(IDirect3DDevice9* device, const void* data, UINT size, UINT width,
    UINT height, UINT mipLevels, DWORD usage, D3DFORMAT format, D3DPOOL pool, DWORD filter, DWORD mipFilter,
    D3DCOLOR colorKey, D3DXIMAGE_INFO* sourceInfo, PALETTEENTRY*, IDirect3DTexture9** texture)
{
    if (texture == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *texture = nullptr;
    DeviceCore* core = nullptr;
    Image image;
    HRESULT hr = readTextureImage(device, data, size, 1, core, image);
    if (FAILED(hr)) {
        return hr;
    }
    // Requested sizes resolve against the file's size and are then capped at 8192, as in
    // D3DXCreateTexture.
    UINT w = std::min<UINT>(resolveSize(width, image.info.Width), 8192);
    UINT h = std::min<UINT>(resolveSize(height, image.info.Height), 8192);
    D3DFORMAT f = resolveFormat(format, image.info.Format);
    UINT levels = resolveLevels(mipLevels, image.info.MipLevels, w, h);
    IDirect3DTexture9* created = nullptr;
    hr = core->CreateTexture(w, h, levels, usage, f, pool, &created, nullptr);
    if (FAILED(hr)) {
        return hr;
    }
    return fillTexture<TextureImpl>(created, image, filter, mipFilter, colorKey, sourceInfo, texture);
}

HRESULT D3DXCreateCubeTextureFromFileInMemoryEx(IDirect3DDevice9* device, const void* data, UINT size,
    UINT edge, UINT mipLevels, DWORD usage, D3DFORMAT format, D3DPOOL pool, DWORD filter, DWORD mipFilter,
    D3DCOLOR colorKey, D3DXIMAGE_INFO* sourceInfo, PALETTEENTRY*, IDirect3DCubeTexture9** texture)
{
    if (texture == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *texture = nullptr;
    DeviceCore* core = nullptr;
    Image image;
    HRESULT hr = readTextureImage(device, data, size, 6, core, image);
    if (FAILED(hr)) {
        return hr;
    }
    // A cube has a single edge, taken from the file's width; readDds has already required square
    // faces.
    UINT e = std::min<UINT>(resolveSize(edge, image.info.Width), 8192);
    D3DFORMAT f = resolveFormat(format, image.info.Format);
    UINT levels = resolveLevels(mipLevels, image.info.MipLevels, e, e);
    IDirect3DCubeTexture9* created = nullptr;
    hr = core->CreateCubeTexture(e, levels, usage, f, pool, &created, nullptr);
    if (FAILED(hr)) {
        return hr;
    }
    return fillTexture<CubeTextureImpl>(created, image, filter, mipFilter, colorKey, sourceInfo, texture);
}

// For each face, rebuilds every level below sourceLevel by box-averaging from the level above; the
// filter argument is ignored. D3DX_DEFAULT means level 0, and a sourceLevel past the last level is
// refused.
HRESULT D3DXFilterTexture(IDirect3DBaseTexture9* texture, const PALETTEENTRY*, UINT sourceLevel, DWORD)
{
    auto* store = texture == nullptr ? nullptr : dynamic_cast<TextureStore*>(texture);
    if (store == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    if (sourceLevel == D3DX_DEFAULT) {
        sourceLevel = 0;
    }
    if (sourceLevel >= store->levels) {
        return D3DERR_INVALIDCALL;
    }
    for (UINT face = 0; face < store->faces; ++face) {
        SurfaceImpl* above = store->surface(face, sourceLevel);
        Pixels previous(static_cast<size_t>(above->desc.Width) * above->desc.Height);
        above->synchronise();
        // The source level must have memory and a decodable format, or the call fails before any
        // level of that face is written.
        if (above->memory() == nullptr
            || !decodeToArgb(above->desc.Format, above->memory(), above->pitch, above->desc.Width,
                above->desc.Height, previous.data())) {
            return D3DERR_INVALIDCALL;
        }
        UINT pw = above->desc.Width;
        UINT ph = above->desc.Height;
        for (UINT l = sourceLevel + 1; l < store->levels; ++l) {
            SurfaceImpl* s = store->surface(face, l);
            Pixels next = resample(previous, pw, ph, s->desc.Width, s->desc.Height, D3DX_FILTER_BOX);
            HRESULT hr = writeArgb(*s, next);
            if (FAILED(hr)) {
                return hr;
            }
            previous = std::move(next);
            pw = s->desc.Width;
            ph = s->desc.Height;
        }
    }
    return D3D_OK;
}

HRESULT D3DXSaveSurfaceToFileA(LPCSTR fileName, D3DXIMAGE_FILEFORMAT format, IDirect3DSurface9* surface,
    const PALETTEENTRY*, const RECT* rect)
{
    auto* impl = surface == nullptr ? nullptr : dynamic_cast<SurfaceImpl*>(surface);
    // Saves the rect, or the whole surface when rect is null, as a BMP or as an uncompressed
    // A8R8G8B8 DDS; other file formats are refused.
    if (fileName == nullptr || impl == nullptr || (format != D3DXIFF_BMP && format != D3DXIFF_DDS)) {
        return D3DERR_INVALIDCALL;
    }
    RECT r = rect != nullptr
        ? *rect
        : RECT { 0, 0, static_cast<LONG>(impl->desc.Width), static_cast<LONG>(impl->desc.Height) };
    // The rect must be non-empty and inside the surface: {0,0,64,64} passes on a 64×64 surface,
    // and {0,0,65,64} fails.
    if (r.left < 0 || r.top < 0 || r.left >= r.right || r.top >= r.bottom
        || static_cast<UINT>(r.right) > impl->desc.Width || static_cast<UINT>(r.bottom) > impl->desc.Height) {
        return D3DERR_INVALIDCALL;
    }
    Pixels pixels;
    if (!surfacePixels(*impl, r, pixels)) {
        return D3DERR_INVALIDCALL;
    }
    uint32_t w = static_cast<uint32_t>(r.right - r.left);
    uint32_t h = static_cast<uint32_t>(r.bottom - r.top);
    std::vector<uint8_t> bytes;
    if (format == D3DXIFF_BMP) {
        const FormatInfo* info = formatInfo(impl->desc.Format);
        // The BMP keeps a fourth byte per pixel only when the surface format has alpha.
        bytes = bmpBytes(pixels, w, h, info != nullptr && info->hasAlpha);
    } else {
        bytes = ddsHeader(D3DFMT_A8R8G8B8, w, h, 1, false);
        // Each ARGB value written little-endian lands as B, G, R, A, the byte order that the
        // A8R8G8B8 masks in the header describe.
        for (uint32_t p : pixels) {
            put32(bytes, p);
        }
    }
    return writeFile(fileName, bytes) ? D3D_OK : E_FAIL;
}

HRESULT D3DXSaveTextureToFileA(
    LPCSTR fileName, D3DXIMAGE_FILEFORMAT format, IDirect3DBaseTexture9* texture, const PALETTEENTRY* palette)
{
    auto* store = texture == nullptr ? nullptr : dynamic_cast<TextureStore*>(texture);
    // BMP saves only face 0, level 0, through the surface saver. DDS writes every face and level
    // in the texture's own format, face by face, which is the layout readDds reads back.
    if (fileName == nullptr || store == nullptr || (format != D3DXIFF_BMP && format != D3DXIFF_DDS)) {
        return D3DERR_INVALIDCALL;
    }
    if (format == D3DXIFF_BMP) {
        return D3DXSaveSurfaceToFileA(fileName, format, store->surface(0, 0), palette, nullptr);
    }
    SurfaceImpl* top = store->surface(0, 0);
    std::vector<uint8_t> bytes
        = ddsHeader(store->format, top->desc.Width, top->desc.Height, store->levels, store->faces == 6);
    for (UINT face = 0; face < store->faces; ++face) {
        for (UINT l = 0; l < store->levels; ++l) {
            appendSurfaceBytes(bytes, *store->surface(face, l));
        }
    }
    return writeFile(fileName, bytes) ? D3D_OK : E_FAIL;
}
