// The GL back end under a virtual display: a grid of lit cubes drawn
// through the game's "model" collection by one instanced draw call, read
// back from the frame.
#include "foundation/log/Log.h"
#include "foundation/vfs/VFSManager.h"
#include "platform/d3d9/D3D9Backend.h"
#include "render/device/CD3DDevice.h"
#include "render/drawqueue/DrawQueue.h"
#include "render/texture/CTexture.h"

#include "support/GLTestEnvironment.h"
#include "support/RenderTestSupport.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using testing_support::GLRenderDevice;
using testing_support::GLTestEnvironment;

// Mesa's software rasteriser keeps worker threads alive until the process
// ends, which the leak checker cannot stop at exit; this program alone runs
// without it (the address checks stay on).
extern "C" const char* __lsan_default_options()
{
    return "detect_leaks=0";
}

namespace {

constexpr int kSize = 256;
constexpr uint32_t kBackground = 0x404040;
// Albedo (0.8, 0.2, 0.2) lit by ambient 0.25 and the sun head-on at 0.5.
constexpr uint32_t kLitCube = 0x992626;

void setGlobal(int32_t id, std::initializer_list<float> values)
{
    std::vector<float> floats(values);
    globalEffectParam(id)->setFloats(floats.data(), static_cast<int32_t>(floats.size()));
}

// Grid position (gx, gy) of 0..3 to world x, y: -3, -1, 1, 3.
float gridCoordinate(int g)
{
    return static_cast<float>(2 * g - 3);
}

// The pixel column or row of a grid position's centre (y counts down the screen).
int pixelOf(int g, bool vertical)
{
    float ndc = gridCoordinate(g) / 4.0f;
    return static_cast<int>((vertical ? 1.0f - ndc : ndc + 1.0f) * 0.5f * kSize);
}

} // namespace

TEST(DrawQueueGL, DrawsAnInstancedGridOfLitCubes)
{
    if (!GLTestEnvironment::ready()) {
        GTEST_SKIP() << "Xvfb could not be started; the GL back end needs a display";
    }

    GLRenderDevice gl("draw queue", kSize, kSize);
    ASSERT_NE(gl.device, nullptr);
    IDirect3DDevice9* device = gl.device;
    d3d9::DeviceControl* control = d3d9::control(device);
    ASSERT_EQ(control->backend(), d3d9::BackendKind::GL);

    {
        QCC::LogCapture log;
        testing_support::RenderResourcesScope resources(gl.direct3D, device, gl.window);
        VFS::VFSManager vfs;
        ASSERT_TRUE(vfs.mount(KELMO_DATA_DIR "/Shader", "filesystem"));

        GeometryBinding cube;
        ASSERT_TRUE(testing_support::makeCube(cube, 0.4f));
        CTexture albedo("albedo", 4, 4, 1, D3DFMT_A8R8G8B8, 0, D3DPOOL_MANAGED);
        albedo.load(nullptr, 0);
        ASSERT_NE(albedo.getTexture2D(), nullptr);
        ASSERT_TRUE(testing_support::fillSolid(albedo.getTexture2D(), 0xFFCC3333u));

        EffectMaterial material;
        material.init("cube", findOrLoadEffectCollection("model"));
        ASSERT_NE(material.collection, nullptr);
        material.setAlbedo(&albedo);
        material.setMatProp(1.0f, 1.0f, 1.0f, 1.0f);

        // An orthographic camera over x and y from -4 to 4, depth z from -2 to 2.
        // The scene's camera matrices go column by column, translation in the last column.
        setGlobal(ParamViewProj, { 0.25f, 0, 0, 0, 0, 0.25f, 0, 0, 0, 0, 0.25f, 0.5f, 0, 0, 0, 1 });
        setGlobal(ParamLightDir, { 0, 0, 1, 0 });
        setGlobal(ParamAmbient, { 0.25f, 0.25f, 0.25f, 1 });
        setGlobal(ParamDiffuse, { 0.5f, 0.5f, 0.5f, 1 });

        // 15 cubes: the grid without its top-left place.
        struct Cube {
            std::array<float, 16> world;
            EffectMaterialRef ref;
        };
        std::vector<Cube> cubes;
        cubes.reserve(16);
        for (int gy = 0; gy < 4; ++gy) {
            for (int gx = 0; gx < 4; ++gx) {
                if (gx == 0 && gy == 3) {
                    continue;
                }
                cubes.emplace_back();
                Cube& c = cubes.back();
                c.world
                    = { 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, gridCoordinate(gx), gridCoordinate(gy), 0, 1 };
                c.ref.init(&material);
                c.ref.setObjectValue(ParamWorld, c.world.data(), 1);
            }
        }

        device->BeginScene();
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000 | kBackground, 1.0f, 0);
        for (Cube& c : cubes) {
            ASSERT_TRUE(queueDraw(&cube, &c.ref));
        }
        control->clearDraws();
        flushDrawQueue(TechniqueOpaque, true);
        device->EndScene();
        ASSERT_EQ(control->draws().size(), 1u) << (log.count() > 0 ? log.records()[0].text : "");
        EXPECT_EQ(control->draws()[0].primitiveCount, 12u);

        for (int gy = 0; gy < 4; ++gy) {
            for (int gx = 0; gx < 4; ++gx) {
                uint32_t expected = gx == 0 && gy == 3 ? kBackground : kLitCube;
                uint32_t pixel
                    = testing_support::backBufferPixel(device, pixelOf(gx, false), pixelOf(gy, true));
                EXPECT_PRED3(testing_support::nearColour, pixel, expected, 12) << "cube " << gx << "," << gy;
            }
        }
        // Between the cubes the clear colour stays.
        EXPECT_PRED3(testing_support::nearColour,
            testing_support::backBufferPixel(device, kSize / 2, kSize / 2), kBackground, 12);
        EXPECT_FALSE(log.contains("", "ERROR"));
        cube.clear();

        // GLSL the driver refuses fails its variant with the driver's words in the log.
        testing_support::TempDir dir;
        testing_support::ScopedCurrentDirectory cwd(dir.path());
        const std::string head
            = "FxHeader { Params { mWorld } Techs { compile NAME ( ); } }\nfloat4x4 mWorld;\n";
        const std::string pixel
            = "pixelshader ps { in vec3 vMissing; out vec4 o; void main() { o = vec4(NEED, 1.0); } }\n"
              "technique Opaque { pass P0 { vertexshader = vs; pixelshader = ps; } }\n";
        struct Case {
            const char* name;
            const char* vertexBody;
            const char* need;
            const char* message;
        };
        const Case cases[] = {
            { "typo", "void main() { vec2 wrong = vec3(1.0); gl_Position = mWorld * vec4(1.0); }",
                "vec3(1.0)", "vertex shader: " },
            { "unlinked",
                "out vec2 vMissing; void main() { vMissing = vec2(0.5); gl_Position = mWorld * vec4(1.0); }",
                "vMissing", "link: " },
        };
        for (const Case& c : cases) {
            std::string text = head + "vertexshader vs { " + c.vertexBody + " }\n" + pixel;
            text.replace(text.find("NAME"), 4, c.name);
            text.replace(text.find("NEED"), 4, c.need);
            testing_support::writeFileBytes(dir.path() / "Broken" / (std::string(c.name) + ".qfx"), text);
        }
        ASSERT_TRUE(vfs.mount("Broken", "filesystem"));
        for (const Case& c : cases) {
            EffectCollection* broken = findOrLoadEffectCollection(c.name);
            ASSERT_NE(broken, nullptr) << c.name;
            log.clear();
            int32_t reference = ~0;
            EXPECT_FALSE(broken->getInstance(reference, true)) << c.name;
            EXPECT_TRUE(log.contains(std::string("\"") + c.name + ".qfx\"", "ERROR")) << c.name;
            EXPECT_TRUE(log.contains(c.message, "ERROR"))
                << c.name << ": " << (log.count() > 0 ? log.records()[0].text : "");
        }

        // Every variant of the game's collections compiles and links with the driver.
        log.clear();
        for (const auto& entry : std::filesystem::directory_iterator(KELMO_DATA_DIR "/Shader")) {
            if (entry.path().extension() != ".qfx") {
                continue;
            }
            std::string base = entry.path().stem().string();
            for (const std::string& name : { base, base + "+INSTANCING" }) {
                EffectCollection* c = findOrLoadEffectCollection(name);
                ASSERT_NE(c, nullptr) << name;
                for (int32_t code = 0; code < c->variantCount; ++code) {
                    int32_t reference = ~code;
                    EXPECT_TRUE(c->getInstance(reference, true)) << name << " variant " << code;
                }
            }
        }
        EXPECT_EQ(log.count(), 0u) << (log.count() > 0 ? log.records()[0].text : "");
    }
}
