/*
 * Checks CTextureContainer, which registers textures by name without regard to case and hands out
 * shared CTexture handles, on a null 800 by 600 device. Loaded files may be shrunk by the global
 * textureSizeDivisor, down to textureMinSize. Failed loads stay registered as failures, and
 * releasing a name unloads its texture even while handles remain. Default-pool textures are
 * dropped on a lost device and rebuilt on reset. The last test covers how TextureRef finds a .dds
 * beside the name it is given, and when it warns.
 */
#include "render/texture/CTexture.h"

#include "foundation/log/Log.h"
#include "render/texture/TextureRef.h"

#include "platform/d3d9/D3DX9.h"
#include "render/device/CD3DDevice.h"

#include "support/RenderTestSupport.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>

using testing_support::TempDir;
using testing_support::writeFileBytes;

namespace {

class CTextureTest : public ::testing::Test, protected testing_support::NullRenderDevice {
protected:
    CTextureTest()
        : NullRenderDevice(800, 600, D3DFMT_UNKNOWN)
    {
    }
    void SetUp() override
    {
        ASSERT_NE(device, nullptr);
        // Points the render globals at the null device before the container is made.
        renderDevice = device;
        renderWindow = window;
        container = std::make_unique<CTextureContainer>();
    }
    void TearDown() override
    {
        // The container goes before the device globals are cleared. The size settings go back to 1
        // because tests change them and they outlive each test.
        container.reset();
        textureSizeDivisor = 1;
        textureMinSize = 1;
        renderDevice = nullptr;
        renderWindow = nullptr;
    }
    // An image file of the given size made by ImageMagick, by its full path.
    std::string image(const std::string& name, int width, int height, const std::string& options = "")
    {
        std::string path = dir.file(name);
        // Draws a red-to-blue gradient of the given size. The single quotes keep a path with
        // spaces as one argument, and a failing command still returns the path after the EXPECT
        // fails.
        std::string command = "convert -size " + std::to_string(width) + "x" + std::to_string(height)
            + " gradient:red-blue " + options + " '" + path + "' 2>/dev/null";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        return path;
    }
    TempDir dir;
    std::unique_ptr<CTextureContainer> container;
};

// Describes the top mip level, the size the device really holds, which can differ from getWidth
// and getHeight.
D3DSURFACE_DESC levelDesc(const SharedPtr<CTexture>& texture)
{
    D3DSURFACE_DESC desc {};
    texture->getTexture2D()->GetLevelDesc(0, &desc);
    return desc;
}

} // namespace

TEST_F(CTextureTest, NamesDifferingInCaseAreOneTexture)
{
    std::string path = image("Grass.tga", 8, 8);
    SharedPtr<CTexture> first = container->GetTexture(path, D3DFMT_UNKNOWN);
    ASSERT_TRUE(first);
    // Cuts the nine characters of Grass.tga and puts the name back in capitals.
    std::string upper = path.substr(0, path.size() - 9) + "GRASS.TGA";
    EXPECT_EQ(container->GetTexture(upper, D3DFMT_UNKNOWN), first);
    EXPECT_EQ(container->getCount(), 1u);
    EXPECT_EQ(first->getWidth(), 8);
    EXPECT_EQ(first->getMemorySize(), 8 * 8 * 4);
    EXPECT_EQ(first->getPool(), D3DPOOL_MANAGED);
}

TEST_F(CTextureTest, ReleasingManyTexturesKeepsTheContainersTotal)
{
    for (int i = 0; i < 40; ++i) {
        // 2^26 bytes each: forty of them would run a 32-bit total past its end.
        const std::string name = "big" + std::to_string(i);
        SharedPtr<CTexture> texture
            = container->CreateTexture(name, 4096, 4096, 1, D3DFMT_A8R8G8B8, 0, D3DPOOL_MANAGED);
        EXPECT_EQ(texture->getMemorySize(), 4096 * 4096 * 4);
        container->ReleaseTexture(name);
        // Releasing the name unloads the texture under the handle still held here, and its size
        // drops to 0.
        EXPECT_EQ(texture->getMemorySize(), 0);
    }
    // Forty textures of 2^26 bytes, each added and then taken off, leave the total at 0.
    EXPECT_EQ(container->getMemoryInUse(), 0);
}

TEST_F(CTextureTest, NameWithoutExtensionRegistersNothing)
{
    EXPECT_FALSE(container->GetTexture(dir.file("noextension"), D3DFMT_UNKNOWN));
    EXPECT_FALSE(container->GetTexture("", D3DFMT_UNKNOWN));
    EXPECT_EQ(container->getCount(), 0u);
}

TEST_F(CTextureTest, AFailedTextureStaysRegisteredAndFailsAtOnce)
{
    std::string path = dir.file("late.bmp");
    EXPECT_FALSE(container->GetTexture(path, D3DFMT_UNKNOWN));
    // A missing file is registered as a failed texture, so the count grows.
    EXPECT_EQ(container->getCount(), 1u);
    // The file appearing later is not looked for again.
    image("late.bmp", 4, 4);
    EXPECT_FALSE(container->GetTexture(path, D3DFMT_UNKNOWN));
    // Undecodable data fails the same way.
    writeFileBytes(dir.path() / "broken.dds", std::string("DDS \x7c\x00\x00\x00garbage", 16));
    EXPECT_FALSE(container->GetTexture(dir.file("broken.dds"), D3DFMT_UNKNOWN));
    EXPECT_EQ(container->getCount(), 2u);
}

TEST_F(CTextureTest, SizeSettingsScaleTwoDimensionalFiles)
{
    std::string path = image("strip.bmp", 256, 4);
    textureSizeDivisor = 4;
    textureMinSize = 2;
    SharedPtr<CTexture> texture = container->GetTexture(path, D3DFMT_UNKNOWN);
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->getWidth(), 256);
    EXPECT_EQ(texture->getHeight(), 4);
    D3DSURFACE_DESC desc = levelDesc(texture);
    EXPECT_EQ(desc.Width, 64u);
    // 256 / 4 = 64 across; 4 / 4 = 1 down, raised to the minimum of 2. getWidth and getHeight
    // still give the file's size.
    EXPECT_EQ(desc.Height, 2u);
    // The override format replaces the file's.
    textureSizeDivisor = 1;
    SharedPtr<CTexture> wide = container->GetTexture(image("wide.tga", 16, 16), D3DFMT_R5G6B5);
    ASSERT_TRUE(wide);
    EXPECT_EQ(levelDesc(wide).Format, D3DFMT_R5G6B5);
}

TEST_F(CTextureTest, CubeMapsIgnoreOverrideAndSizeSettings)
{
    IDirect3DCubeTexture9* cube = nullptr;
    ASSERT_EQ(
        renderDevice->CreateCubeTexture(16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &cube, nullptr), D3D_OK);
    std::string path = dir.file("sky.dds");
    ASSERT_EQ(D3DXSaveTextureToFileA(path.c_str(), D3DXIFF_DDS, cube, nullptr), D3D_OK);
    cube->Release();
    textureSizeDivisor = 4;
    textureMinSize = 2;
    // Asked for another format with a divisor of 4, the cube still comes back at 16 and in its
    // saved format.
    SharedPtr<CTexture> texture = container->GetTexture(path, D3DFMT_R5G6B5);
    ASSERT_TRUE(texture);
    ASSERT_NE(texture->getCubeTexture(), nullptr);
    D3DSURFACE_DESC desc {};
    texture->getCubeTexture()->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Width, 16u);
    EXPECT_EQ(desc.Format, D3DFMT_A8R8G8B8);
}

TEST_F(CTextureTest, CreateTextureReturnsTheRegisteredOne)
{
    SharedPtr<CTexture> first
        = container->CreateTexture("glyphs", 64, 64, 1, D3DFMT_A8R8G8B8, 0, D3DPOOL_MANAGED);
    ASSERT_NE(first->getTexture(), nullptr);
    // The second name matches the first without regard to case, so the registered texture comes
    // back and the new size and format are ignored.
    EXPECT_EQ(container->CreateTexture("GLYPHS", 8, 8, 1, D3DFMT_DXT1, 0, D3DPOOL_MANAGED), first);
    EXPECT_EQ(first->getWidth(), 64);
    // A creation the device refuses still gives a handle, loaded without a texture.
    SharedPtr<CTexture> bad
        = container->CreateTexture("bad", 64, 64, 1, D3DFMT_A8R8G8B8, D3DUSAGE_RENDERTARGET, D3DPOOL_MANAGED);
    ASSERT_TRUE(bad);
    EXPECT_TRUE(bad->isLoaded());
    EXPECT_EQ(bad->getTexture(), nullptr);
    container->ReleaseTexture("glyphs");
    EXPECT_FALSE(container->findByName("glyphs"));
    // Unregistering unloads it, even while a handle holds it.
    EXPECT_EQ(first->getTexture(), nullptr);
    // Only the handle here holds it now; the container has let go of its reference.
    EXPECT_EQ(first.useCount(), 1);
}

TEST_F(CTextureTest, DefaultPoolTexturesGoAndComeBackWithTheDevice)
{
    SharedPtr<CTexture> target
        = container->CreateTexture("rt", 96, 32, 1, D3DFMT_A8R8G8B8, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT);
    SharedPtr<CTexture> managed = container->GetTexture(image("keep.tga", 4, 4), D3DFMT_UNKNOWN);
    IDirect3DBaseTexture9* kept = managed->getTexture();
    container->onLostDevice();
    // Default-pool textures are released on a lost device and marked unloaded, while the managed
    // one keeps the same object.
    EXPECT_EQ(target->getTexture(), nullptr);
    EXPECT_FALSE(target->isLoaded());
    EXPECT_EQ(managed->getTexture(), kept);
    container->onResetDevice();
    // Reset rebuilds it with the same size, usage and mip levels.
    ASSERT_NE(target->getTexture(), nullptr);
    D3DSURFACE_DESC desc = levelDesc(target);
    EXPECT_EQ(desc.Width, 96u);
    EXPECT_EQ(desc.Height, 32u);
    EXPECT_EQ(desc.Usage, D3DUSAGE_RENDERTARGET);
    EXPECT_EQ(target->getMipLevels(), 1);
}

TEST_F(CTextureTest, ScreenRatioDividesCrosswise)
{
    SharedPtr<CTexture> panel = container->GetTexture(image("panel.tga", 300, 400), D3DFMT_UNKNOWN);
    ASSERT_TRUE(panel);
    TextureScreenRatio ratio;
    ASSERT_TRUE(container->getScreenRatio(dir.file("panel.tga"), ratio));
    // Width is divided by the screen height and height by the screen width: 300 / 600 and 400 /
    // 800.
    EXPECT_FLOAT_EQ(ratio.widthRatio, 300.0f / 600.0f);
    EXPECT_FLOAT_EQ(ratio.heightRatio, 400.0f / 800.0f);
    EXPECT_FALSE(container->getScreenRatio(dir.file("missing.tga"), ratio));
}

// A look-up that tries a first name before another says nothing about the
// first; only a texture missing under every name it may have is a warning.
TEST_F(CTextureTest, ALookUpThatTriesAFirstNameIsQuiet)
{
    // Relative names are looked up in the temporary folder, where only tree.dds exists.
    testing_support::ScopedCurrentDirectory folder { dir.path() };
    image("tree.dds", 4, 4);
    QCC::LogCapture log;
    TextureRef tree;
    tree.set("tree.tga");
    EXPECT_TRUE(tree.isSet()) << "the .dds of the same name";
    TextureRef second;
    second.setOptional("_tree.tga");
    EXPECT_FALSE(second.isSet());
    EXPECT_EQ(log.count(), 0u) << (log.count() > 0 ? log.records()[0].text : "");
    // Unlike a direct GetTexture of a missing file, the optional look-up leaves no failed entry
    // behind.
    EXPECT_EQ(container->getCount(), 1u) << "a name no file answers to stays unregistered";

    TextureRef missing;
    missing.set("stump.tga");
    EXPECT_FALSE(missing.isSet());
    EXPECT_EQ(log.count(), 1u) << "one warning for a texture missing under both names";
    // The warning names the .dds form.
    EXPECT_TRUE(log.contains("stump.dds", "WARNING"));
}
