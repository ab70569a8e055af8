// The GL back end under a virtual display: clear, textured quads from DDS,
// TGA and BMP files made by ImageMagick, a read-back of the frame, and the
// same picture again after a forced loss and reset.
#include "platform/d3d9/D3D9Backend.h"
#include "platform/d3d9/D3DX9.h"
#include "platform/d3d9/D3DX9Effect.h"

#include "support/GLTestEnvironment.h"
#include "support/RenderTestSupport.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using testing_support::GLRenderDevice;
using testing_support::GLTestEnvironment;
using testing_support::readFileBytes;
using testing_support::TempDir;

// Mesa's software rasteriser keeps worker threads alive until the process
// ends, which the leak checker cannot stop at exit; this program alone runs
// without it (the address checks stay on).
extern "C" const char* __lsan_default_options()
{
    return "detect_leaks=0";
}

namespace {

// Matches D3DFVF_XYZRHW | D3DFVF_TEX1 field for field: a pre-transformed screen position x, y in
// pixels, depth z, reciprocal w, then one u, v pair. DrawPrimitiveUP walks the array with stride
// sizeof(Vertex), 24 bytes, so adding or reordering fields breaks the layout.
struct Vertex {
    float x, y, z, rhw;
    float u, v;
};

// Draws a square of side size pixels with its top-left corner at x, y, with the whole texture
// stretched over it. An ASSERT inside a void helper returns only from this helper on failure, and
// the calling test goes on.
void drawQuad(IDirect3DDevice9* device, IDirect3DTexture9* texture, float x, float y, float size)
{
    // Strip order is top-left, top-right, bottom-left, bottom-right, which gives two triangles;
    // with x = 16 and size = 48 the square spans pixels 16 to 64.
    Vertex quad[4] = { { x, y, 0.5f, 1.0f, 0.0f, 0.0f }, { x + size, y, 0.5f, 1.0f, 1.0f, 0.0f },
        { x, y + size, 0.5f, 1.0f, 0.0f, 1.0f }, { x + size, y + size, 0.5f, 1.0f, 1.0f, 1.0f } };
    device->SetTexture(0, texture);
    device->SetFVF(D3DFVF_XYZRHW | D3DFVF_TEX1);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    // SELECTARG1 with the texture as its argument writes the texel unchanged, so each quad shows
    // its file's colour with nothing from vertex colour or lighting mixed in.
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(Vertex)), D3D_OK);
}

uint32_t pixelAt(IDirect3DDevice9* device, int x, int y)
{
    return testing_support::backBufferPixel(device, x, y);
}

// These wrappers give EXPECT_PRED2 plain functions whose arguments it prints on failure; the
// colour tolerance is whatever testing_support::nearColour allows.
bool nearColour(uint32_t a, uint32_t b)
{
    return testing_support::nearColour(a, b);
}

} // namespace

TEST(GLDevice, DrawsTexturedQuadsFromImageFilesAndSurvivesReset)
{
    if (!GLTestEnvironment::ready()) {
        GTEST_SKIP() << "Xvfb could not be started; the GL back end needs a display";
    }
    TempDir dir;
    struct Picture {
        const char* file;
        const char* options;
        uint32_t colour;
    };
    // Colours are 0xRRGGBB. Each file type goes through a different decoder, and the DDS one is
    // DXT5-compressed with alpha.
    const Picture pictures[] = { { "red.dds", "-alpha set -define dds:compression=dxt5", 0xCC2020 },
        { "green.tga", "", 0x20CC20 }, { "blue.bmp", "-type TrueColor", 0x2020CC } };
    for (const Picture& p : pictures) {
        char hex[16];
        std::snprintf(hex, sizeof(hex), "#%06X", p.colour);
        // With 0xCC2020 this builds convert -size 16x16 xc:'#CC2020' -alpha set -define
        // dds:compression=dxt5 '<dir>/red.dds'. The quotes keep the shell from reading '#' as a
        // comment, and a nonzero exit fails the test with the command shown.
        std::string command = std::string("convert -size 16x16 xc:'") + hex + "' " + p.options + " '"
            + dir.file(p.file) + "' 2>/dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }

    GLRenderDevice gl("gl test", 256, 128);
    ASSERT_NE(gl.device, nullptr);
    IDirect3DDevice9* device = gl.device;
    ASSERT_EQ(d3d9::control(device)->backend(), d3d9::BackendKind::GL);

    std::vector<IDirect3DTexture9*> textures;
    for (const Picture& p : pictures) {
        std::string bytes = readFileBytes(dir.file(p.file));
        IDirect3DTexture9* texture = nullptr;
        ASSERT_EQ(D3DXCreateTextureFromFileInMemory(
                      device, bytes.data(), static_cast<UINT>(bytes.size()), &texture),
            D3D_OK)
            << p.file;
        textures.push_back(texture);
    }

    // Clears to mid grey and draws quad i at x = 16 + 80 * i, y = 32, side 48. Horizontally the
    // quads cover 16-64, 96-144 and 176-224; vertically they cover 32-80.
    auto frame = [&]() {
        device->BeginScene();
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF808080, 1.0f, 0);
        for (size_t i = 0; i < textures.size(); ++i) {
            drawQuad(device, textures[i], 16.0f + 80.0f * static_cast<float>(i), 32.0f, 48.0f);
        }
        device->EndScene();
    };
    // Samples the back buffer before Present. (4, 4) lies above and left of every quad, each (40 +
    // 80 * i, 56) is a quad's centre, and (40, 120) lies below the quads but inside the 128-pixel
    // height.
    auto check = [&]() {
        EXPECT_PRED2(nearColour, pixelAt(device, 4, 4), 0x808080u);
        for (size_t i = 0; i < textures.size(); ++i) {
            EXPECT_PRED2(nearColour, pixelAt(device, 40 + 80 * static_cast<int>(i), 56), pictures[i].colour)
                << pictures[i].file;
        }
        EXPECT_PRED2(nearColour, pixelAt(device, 40, 120), 0x808080u);
    };
    frame();
    check();
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);

    // A mode change: the device is lost, reset at a new size, and draws the same.
    d3d9::control(device)->loseDevice(true);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
    gl.params.BackBufferWidth = 320;
    gl.params.BackBufferHeight = 160;
    ASSERT_EQ(device->Reset(&gl.params), D3D_OK);
    // The textures made before the loss are drawn unchanged, so this check shows they outlived the
    // reset.
    frame();
    check();
    // (300, 150) lies outside the old 256 x 128 buffer, so grey here proves the new size took
    // effect and was cleared.
    EXPECT_PRED2(nearColour, pixelAt(device, 300, 150), 0x808080u);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);

    for (IDirect3DTexture9* texture : textures) {
        texture->Release();
    }
}

// Shaders released and made again (an effect per colour, as a shader reload
// does) draw with their own code, never a program linked from earlier ones.
TEST(GLDevice, ShadersMadeAgainDrawWithTheirOwnCode)
{
    if (!GLTestEnvironment::ready()) {
        GTEST_SKIP() << "Xvfb could not be started; the GL back end needs a display";
    }
    GLRenderDevice gl("gl shaders", 64, 64);
    ASSERT_NE(gl.device, nullptr);
    IDirect3DDevice9* device = gl.device;
    // COLOUR is left for the macro to supply, so each effect compiled from this text differs only
    // in its pixel shader's constant colour.
    const std::string source = R"(
vertexshader vs {
    layout(location = POSITION) in vec3 aPosition;
    void main() { gl_Position = vec4(aPosition, 1.0); }
}
pixelshader ps {
    out vec4 oColor;
    void main() { oColor = vec4(COLOUR); }
}
technique T { pass P { vertexshader = vs; pixelshader = ps; cullmode = none; zenable = false; } }
)";
    // Four x, y, z points cover clip space from -1 to 1 in strip order, so the quad fills the
    // whole 64 x 64 target.
    const float quad[] = { -1, -1, 0.5f, 1, -1, 0.5f, -1, 1, 0.5f, 1, 1, 0.5f };
    const std::pair<const char*, uint32_t> colours[]
        = { { "1.0, 0.0, 0.0, 1.0", 0xFF0000 }, { "0.0, 1.0, 0.0, 1.0", 0x00FF00 },
              { "0.0, 0.0, 1.0, 1.0", 0x0000FF }, { "1.0, 1.0, 0.0, 1.0", 0xFFFF00 } };
    // Each pass through the loop compiles a new effect and releases it at the end, so the next
    // colour's shaders are made after the previous ones are gone; a reused program would show the
    // previous colour.
    for (const auto& [colour, expected] : colours) {
        const D3DXMACRO macros[] = { { "COLOUR", colour }, { nullptr, nullptr } };
        ID3DXEffect* effect = nullptr;
        ASSERT_EQ(D3DXCreateEffect(device, source.data(), static_cast<UINT>(source.size()), macros, nullptr,
                      0, nullptr, &effect, nullptr),
            D3D_OK);
        device->BeginScene();
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF808080, 1.0f, 0);
        UINT passes = 0;
        ASSERT_EQ(effect->Begin(&passes, 0), D3D_OK);
        ASSERT_EQ(effect->BeginPass(0), D3D_OK);
        device->SetFVF(D3DFVF_XYZ);
        EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, 3 * sizeof(float)), D3D_OK);
        effect->EndPass();
        effect->End();
        device->EndScene();
        // The centre pixel must carry this effect's colour; it is read back before any Present.
        EXPECT_PRED2(nearColour, pixelAt(device, 32, 32), expected) << colour;
        effect->Release();
    }
}
