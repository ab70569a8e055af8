/*
 * Tests the D3DX image loaders and savers on BMP, TGA and DDS files that ImageMagick's convert
 * draws into a temporary directory, and on hand-built byte arrays. makeQuadrants shells out to
 * write an 8x8 four-colour picture, fileOf finds the written file inside the convert target, and
 * texel locks one surface level to read a single 32-bit texel. Each test loads bytes through a
 * NullRenderDevice, then checks the reported image info, the decoded pixels, a save-and-reload
 * round trip, or that malformed input fails without leaving a texture behind.
 */
#include "platform/d3d9/D3DX9.h"

#include "support/RenderTestSupport.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using testing_support::NullRenderDevice;
using testing_support::readFileBytes;
using testing_support::TempDir;

namespace {

// The file name at the end of a convert target ("-define ... BMP3:name.bmp").
std::string fileOf(const std::string& target)
{
    // Keeps the text after the last space, then drops any prefix up to a colon. For example,
    // "-define dds:mipmaps=0 quad.dds" gives "quad.dds", because find returns npos and npos + 1
    // wraps to 0. "BMP3:quad.bmp" has no space, so it stays whole until the colon step leaves
    // "quad.bmp".
    std::string name = target.substr(target.rfind(' ') + 1);
    return name.substr(name.find(':') + 1);
}

// An 8x8 picture of four 4x4 quadrants: red, green / blue, white (one DXT block each).
bool makeQuadrants(const TempDir& dir, const std::string& target)
{
    // ImageMagick writes TGA rows top first while its header says bottom-up;
    // flipping first gives a file that means the picture.
    std::string flip = fileOf(target).ends_with(".tga") ? " -flip " : " ";
    std::string command = "cd '" + dir.path().string()
        + "' && convert -size 4x4 xc:'#FF0000' -size 4x4 xc:'#00FF00' +append "
          "\\( -size 4x4 xc:'#0000FF' -size 4x4 xc:'#FFFFFF' +append \\) -append"
        + flip + target + " 2>/dev/null";
    // Success is a zero exit status from the shell line. convert's error output is discarded, so
    // the caller's assertion message is the only hint when it fails.
    return std::system(command.c_str()) == 0;
}

uint32_t texel(IDirect3DTexture9* texture, UINT level, int x, int y)
{
    IDirect3DSurface9* surface = nullptr;
    texture->GetSurfaceLevel(level, &surface);
    D3DSURFACE_DESC desc {};
    surface->GetDesc(&desc);
    IDirect3DSurface9* copy = nullptr;
    D3DLOCKED_RECT locked {};
    uint32_t value = 0;
    if (SUCCEEDED(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
        // Pitch is in bytes, so dividing by 4 turns it into a row stride of 32-bit texels. This
        // only reads correctly for 32-bit formats, which is why the callers ask for A8R8G8B8 or
        // X8R8G8B8. With a pitch of 32, texel (7, 7) is index 63.
        value = static_cast<const uint32_t*>(locked.pBits)[y * locked.Pitch / 4 + x];
        surface->UnlockRect();
    }
    (void)copy;
    surface->Release();
    return value;
}

} // namespace

// One convert target plus the values D3DXGetImageInfoFromFileInMemory must report for the file it
// writes. With ImageMagick's default mipmapping, the 8x8 DXT5 file reports 4 levels (8, 4, 2, 1).
struct FileCase {
    const char* target;
    D3DXIMAGE_FILEFORMAT fileFormat;
    D3DFORMAT reportedFormat;
    UINT mipLevels;
};

class D3DXImageFiles : public ::testing::TestWithParam<FileCase> { };

TEST_P(D3DXImageFiles, DecodeToTheDrawnPixels)
{
    const FileCase& c = GetParam();
    TempDir dir;
    ASSERT_TRUE(makeQuadrants(dir, c.target)) << "ImageMagick could not write " << c.target;
    std::string bytes = readFileBytes(dir.path() / fileOf(c.target));
    ASSERT_FALSE(bytes.empty());

    D3DXIMAGE_INFO info {};
    ASSERT_EQ(D3DXGetImageInfoFromFileInMemory(bytes.data(), static_cast<UINT>(bytes.size()), &info), D3D_OK);
    EXPECT_EQ(info.Width, 8u);
    EXPECT_EQ(info.Height, 8u);
    EXPECT_EQ(info.ImageFileFormat, c.fileFormat);
    EXPECT_EQ(info.Format, c.reportedFormat);
    EXPECT_EQ(info.MipLevels, c.mipLevels);
    EXPECT_EQ(info.ResourceType, D3DRTYPE_TEXTURE);

    NullRenderDevice null { 64, 32 };
    IDirect3DTexture9* texture = nullptr;
    // Zero width and height take the size from the file, and one mip level is requested. Forcing
    // A8R8G8B8 decodes even the DXT files to plain 32-bit texels, which texel can index.
    ASSERT_EQ(D3DXCreateTextureFromFileInMemoryEx(null.device, bytes.data(), static_cast<UINT>(bytes.size()),
                  0, 0, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr,
                  nullptr, &texture),
        D3D_OK);
    // DXT keeps colours to a few steps; the corners of each quadrant must read right.
    auto near = [](uint32_t actual, uint32_t expected) {
        // Only the blue, green and red bytes are compared, each within 8, so alpha never matters.
        for (int shift = 0; shift < 24; shift += 8) {
            int a = static_cast<int>((actual >> shift) & 0xFF);
            int e = static_cast<int>((expected >> shift) & 0xFF);
            if (std::abs(a - e) > 8) {
                return false;
            }
        }
        return true;
    };
    // The four corners fall one in each quadrant: top-left red, top-right green, bottom-left blue,
    // bottom-right white.
    EXPECT_PRED2(near, texel(texture, 0, 0, 0), 0xFFFF0000u);
    EXPECT_PRED2(near, texel(texture, 0, 7, 0), 0xFF00FF00u);
    EXPECT_PRED2(near, texel(texture, 0, 0, 7), 0xFF0000FFu);
    EXPECT_PRED2(near, texel(texture, 0, 7, 7), 0xFFFFFFFFu);
    texture->Release();
}

INSTANTIATE_TEST_SUITE_P(Formats, D3DXImageFiles,
    ::testing::Values(FileCase { "BMP3:quad.bmp", D3DXIFF_BMP, D3DFMT_R8G8B8, 1 },
        FileCase { "quad.tga", D3DXIFF_TGA, D3DFMT_R8G8B8, 1 },
        FileCase {
            "-define dds:compression=dxt1 -define dds:mipmaps=0 quad.dds", D3DXIFF_DDS, D3DFMT_DXT1, 1 },
        FileCase { "-alpha set -define dds:compression=dxt5 -define dds:mipmaps=0 quad.dds", D3DXIFF_DDS,
            D3DFMT_DXT5, 1 },
        FileCase { "-alpha set -define dds:compression=dxt5 quad.dds", D3DXIFF_DDS, D3DFMT_DXT5, 4 },
        FileCase {
            "-define dds:compression=none -define dds:mipmaps=0 quad.dds", D3DXIFF_DDS, D3DFMT_R8G8B8, 1 }));

TEST(D3DXImage, ResizesAndBuildsMipLevels)
{
    TempDir dir;
    ASSERT_TRUE(makeQuadrants(dir, "BMP3:quad.bmp"));
    std::string bytes = readFileBytes(dir.path() / "quad.bmp");
    NullRenderDevice null { 64, 32 };
    IDirect3DTexture9* texture = nullptr;
    D3DXIMAGE_INFO source {};
    // Requesting 2x2 with MipLevels 0 asks for a full chain, so 2x2 and then 1x1 gives two levels.
    // The 8x8 source is filtered down, leaving one texel per quadrant.
    ASSERT_EQ(D3DXCreateTextureFromFileInMemoryEx(null.device, bytes.data(), static_cast<UINT>(bytes.size()),
                  2, 2, 0, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, &source,
                  nullptr, &texture),
        D3D_OK);
    EXPECT_EQ(source.Width, 8u);
    EXPECT_EQ(texture->GetLevelCount(), 2u);
    // Each quadrant shrinks to one texel; the last level averages all four.
    EXPECT_EQ(texel(texture, 0, 0, 0), 0xFFFF0000u);
    EXPECT_EQ(texel(texture, 0, 1, 1), 0xFFFFFFFFu);
    uint32_t average = texel(texture, 1, 0, 0);
    // Red is 255 only in the red and white quadrants, so the 1x1 level should hold (255 + 255) / 4
    // = 127.5. The expected value is 127 + 1 = 128, allowing for rounding up, with a tolerance of
    // 2.
    EXPECT_NEAR(static_cast<int>((average >> 16) & 0xFF), (255 + 255) / 4 + 1, 2);
    texture->Release();
}

TEST(D3DXImage, SavedBmpReadsBackTheSamePixels)
{
    TempDir dir;
    ASSERT_TRUE(makeQuadrants(dir, "quad.tga"));
    std::string bytes = readFileBytes(dir.path() / "quad.tga");
    NullRenderDevice null { 64, 32 };
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(D3DXCreateTextureFromFileInMemory(
                  null.device, bytes.data(), static_cast<UINT>(bytes.size()), &texture),
        D3D_OK);
    std::string saved = dir.file("saved.bmp");
    ASSERT_EQ(D3DXSaveTextureToFileA(saved.c_str(), D3DXIFF_BMP, texture, nullptr), D3D_OK);
    std::string again = readFileBytes(saved);
    IDirect3DTexture9* reloaded = nullptr;
    ASSERT_EQ(D3DXCreateTextureFromFileInMemory(
                  null.device, again.data(), static_cast<UINT>(again.size()), &reloaded),
        D3D_OK);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            // The alpha byte is forced on both sides, because the saved BMP carries no alpha while
            // the TGA-loaded texture may.
            EXPECT_EQ(texel(reloaded, 0, x, y) | 0xFF000000u, texel(texture, 0, x, y) | 0xFF000000u)
                << x << "," << y;
        }
    }
    // A saved DDS keeps the format and every level.
    std::string dds = dir.file("saved.dds");
    ASSERT_EQ(D3DXSaveTextureToFileA(dds.c_str(), D3DXIFF_DDS, texture, nullptr), D3D_OK);
    std::string ddsBytes = readFileBytes(dds);
    D3DXIMAGE_INFO info {};
    ASSERT_EQ(
        D3DXGetImageInfoFromFileInMemory(ddsBytes.data(), static_cast<UINT>(ddsBytes.size()), &info), D3D_OK);
    // The texture was loaded with default mip creation, so this checks that the DDS header records
    // every level the texture has.
    EXPECT_EQ(info.MipLevels, texture->GetLevelCount());
    reloaded->Release();
    texture->Release();
}

TEST(D3DXImage, CubeMapsNeedAllSixFaces)
{
    TempDir dir;
    NullRenderDevice null { 64, 32 };
    // A cube texture saved as DDS loads back as a cube map.
    IDirect3DCubeTexture9* cube = nullptr;
    // An 8-texel cube with one level, created empty and saved as-is; only the file structure is
    // under test here.
    ASSERT_EQ(
        null.device->CreateCubeTexture(8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &cube, nullptr), D3D_OK);
    std::string path = dir.file("cube.dds");
    ASSERT_EQ(D3DXSaveTextureToFileA(path.c_str(), D3DXIFF_DDS, cube, nullptr), D3D_OK);
    cube->Release();
    std::string bytes = readFileBytes(path);
    D3DXIMAGE_INFO info {};
    ASSERT_EQ(D3DXGetImageInfoFromFileInMemory(bytes.data(), static_cast<UINT>(bytes.size()), &info), D3D_OK);
    EXPECT_EQ(info.ResourceType, D3DRTYPE_CUBETEXTURE);
    IDirect3DCubeTexture9* loaded = nullptr;
    // D3DX_FROM_FILE keeps the file's level count, and D3DFMT_UNKNOWN keeps its stored format.
    ASSERT_EQ(D3DXCreateCubeTextureFromFileInMemoryEx(null.device, bytes.data(),
                  static_cast<UINT>(bytes.size()), 0, D3DX_FROM_FILE, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED,
                  D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr, &loaded),
        D3D_OK);
    loaded->Release();
    // With a face missing from its caps it is refused.
    bytes[113] = static_cast<char>(bytes[113] & ~0x04);
    EXPECT_EQ(D3DXGetImageInfoFromFileInMemory(bytes.data(), static_cast<UINT>(bytes.size()), &info),
        D3DXERR_INVALIDDATA);
}

// Every prefix of a valid file, and forged headers, are refused or decoded
// without reading past the data (the sanitizers watch).
TEST(D3DXImage, TruncatedAndForgedFilesAreRefused)
{
    TempDir dir;
    NullRenderDevice null { 64, 32 };
    for (const char* target : { "BMP3:t.bmp", "t.tga", "-define dds:compression=dxt5 t.dds" }) {
        ASSERT_TRUE(makeQuadrants(dir, target));
        std::string bytes = readFileBytes(dir.path() / fileOf(target));
        // Every strict prefix from 0 bytes up to size - 1 is tried. A call may succeed, but when
        // it fails the output pointer must stay null.
        for (size_t length = 0; length < bytes.size(); ++length) {
            IDirect3DTexture9* texture = nullptr;
            HRESULT hr = D3DXCreateTextureFromFileInMemoryEx(null.device, bytes.data(),
                static_cast<UINT>(length), 0, 0, 0, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT,
                D3DX_DEFAULT, 0, nullptr, nullptr, &texture);
            if (SUCCEEDED(hr)) {
                texture->Release(); // a TGA cut inside its footer still holds every pixel
            } else {
                EXPECT_EQ(texture, nullptr);
            }
        }
    }
    struct Forged {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    // A 128-byte header followed by 16 zero bytes of data, written little-endian through put. Each
    // variant below copies it and changes one field.
    std::vector<uint8_t> dds(128 + 16, 0);
    auto put = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            dds[at + i] = static_cast<uint8_t>(v >> (8 * i));
        }
    };
    put(0, 0x20534444);
    put(4, 124);
    put(12, 4);
    put(16, 4);
    put(76, 32);
    put(80, 0x4);
    put(84, 0x35545844);
    std::vector<uint8_t> huge = dds;
    // The 32-bit field at offset 12 becomes 0x00FFFFFF, far beyond what 16 data bytes could cover.
    huge[12] = 0xFF;
    huge[13] = 0xFF;
    huge[14] = 0xFF;
    std::vector<uint8_t> unknown = dds;
    unknown[84] = 'Q';
    std::vector<uint8_t> manyMips = dds;
    // The byte at offset 28 becomes 200, so the header claims more levels than the data holds.
    manyMips[28] = 200;
    // A 64-byte BMP whose header gives a width and height of 65535 each, with no pixel data behind
    // it.
    std::vector<uint8_t> bmp = { 'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 0xFF, 0xFF, 0, 0,
        0xFF, 0xFF, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0, 0, 0, 0, 0 };
    bmp.resize(64, 0);
    // A TGA header claiming 65535 x 65535 pixels at 32 bits, with no pixel bytes.
    std::vector<uint8_t> tga = { 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 32, 0 };
    // Zero width, with a height of 4.
    std::vector<uint8_t> zeroTga = { 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 32, 0 };
    // Image type 10 is run-length true colour, at 2x2. Packet byte 0xFF is a run of 0x7F + 1 = 128
    // pixels, which overruns the image's 4 pixels.
    std::vector<uint8_t> rleTga
        = { 0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2, 0, 32, 0, 0xFF, 1, 2, 3, 4 };
    // One packet cannot fill 16384 x 16384 pixels: refused before they are allocated.
    std::vector<uint8_t> hugeRleTga
        = { 0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x40, 0, 0x40, 32, 0, 0xFF, 1, 2, 3, 4 };
    // A true-colour image with a colour map of 8-bit entries, cut after the map.
    std::vector<uint8_t> mapOnlyTga = { 0, 1, 2, 0, 0, 1, 0, 8, 0, 0, 0, 0, 1, 0, 1, 0, 24, 0, 0x55 };
    // Every forged file must be refused with D3DXERR_INVALIDDATA and must leave the output pointer
    // null.
    for (const Forged& f :
        { Forged { "huge dds", huge }, Forged { "unknown fourcc", unknown },
            Forged { "mips past the data", manyMips }, Forged { "huge bmp", bmp }, Forged { "huge tga", tga },
            Forged { "zero tga", zeroTga }, Forged { "run past the image", rleTga },
            Forged { "huge run-length tga", hugeRleTga }, Forged { "tga cut after its map", mapOnlyTga } }) {
        IDirect3DTexture9* texture = nullptr;
        EXPECT_EQ(D3DXCreateTextureFromFileInMemoryEx(null.device, f.bytes.data(),
                      static_cast<UINT>(f.bytes.size()), 0, 0, 0, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED,
                      D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr, &texture),
            D3DXERR_INVALIDDATA)
            << f.what;
        EXPECT_EQ(texture, nullptr) << f.what;
    }
}
