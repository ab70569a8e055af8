// The sky fog layers read from their XML description and their SkyFog
// objects in layer 12.
#include "StrategicLevel/visuals/SLSkyFogLayers.h"

#include "foundation/log/Log.h"
#include "render/scene/CSceneManager.h"
#include "support/SceneTestSupport.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace testing_support;

namespace {

class SkyFogTest : public ::testing::Test {
protected:
    // Each call overwrites the same file in the temp directory, written in binary so the text
    // lands byte for byte, and returns its path.
    std::string write(const std::string& text) const
    {
        const std::filesystem::path path = temp.path() / "SkyFogParams.xml";
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }

    TempDir temp;
};

} // namespace

TEST_F(SkyFogTest, LayersAreReadInOrderWithTheirDefaults)
{
    const std::string file
        = write("<Layers>"
                "<Layer><Left value=\"10\"/><Right value=\"90\"/></Layer>"
                "<Layer><Left value=\"1\"/><Top value=\"2\"/><Right value=\"3\"/>"
                "<Bottom value=\"4\"/><Height value=\"500\"/><TilesVert value=\"6\"/>"
                "<TilesHorz value=\"7\"/><TextureFog value=\"fog.dds\"/>"
                "<TextureMask value=\"mask.dds\"/><StepX value=\"0.5\"/><StepY value=\"0.25\"/>"
                "<AddAlpha value=\"true\"/><ZTest value=\"false\"/></Layer>"
                "</Layers>");
    SLSkyFogLayers fog(file);
    ASSERT_EQ(fog.getLayers().size(), 2u);
    const SLSkyFogLayer& plain = fog.getLayers()[0];
    // Left and Right become x0 and x1; values not given default to 0, depth test on, additive
    // alpha off and no texture.
    EXPECT_FLOAT_EQ(plain.x0, 10.0f);
    EXPECT_FLOAT_EQ(plain.x1, 90.0f);
    EXPECT_FLOAT_EQ(plain.y, 0.0f);
    EXPECT_FLOAT_EQ(plain.z0, 0.0f);
    EXPECT_TRUE(plain.depthTest);
    EXPECT_FALSE(plain.additiveAlpha);
    EXPECT_TRUE(plain.textureA.empty());
    const SLSkyFogLayer& full = fog.getLayers()[1];
    // Top and Bottom are stored negated as z0 and z1: Top 2 gives -2, Bottom 4 gives -4.
    EXPECT_FLOAT_EQ(full.z0, -2.0f);
    EXPECT_FLOAT_EQ(full.z1, -4.0f);
    // Height becomes y; TilesVert and TilesHorz become repeatU and repeatV, TextureFog becomes
    // textureB and TextureMask becomes textureA.
    EXPECT_FLOAT_EQ(full.y, 500.0f);
    EXPECT_FLOAT_EQ(full.repeatU, 6.0f);
    EXPECT_FLOAT_EQ(full.repeatV, 7.0f);
    EXPECT_EQ(full.textureB, "fog.dds");
    EXPECT_EQ(full.textureA, "mask.dds");
    EXPECT_FLOAT_EQ(full.scrollU, 0.5f);
    EXPECT_FLOAT_EQ(full.scrollV, 0.25f);
    EXPECT_TRUE(full.additiveAlpha);
    EXPECT_FALSE(full.depthTest);
}

TEST_F(SkyFogTest, BadFilesGiveNoLayers)
{
    const struct {
        const char* name;
        const char* text;
    } cases[] = {
        { "no Layers", "<Clouds><Layer/></Clouds>" },
        { "broken XML", "<Layers><Layer>" },
        { "empty", "" },
    };
    // Each bad file gives no layers and logs at least one line.
    for (const auto& c : cases) {
        QCC::LogCapture log;
        SLSkyFogLayers fog(write(c.text));
        EXPECT_TRUE(fog.getLayers().empty()) << c.name;
        EXPECT_GE(log.count(), 1u) << c.name;
    }
    SLSkyFogLayers missing((temp.path() / "none.xml").string());
    // A file that is not there makes load return false.
    EXPECT_FALSE(missing.load((temp.path() / "none.xml").string()));
    // A layer whose numbers are not finite is left out.
    QCC::LogCapture log;
    // 1e999 does not fit in a float, so the first layer is dropped with a log line and the empty
    // second layer is kept.
    SLSkyFogLayers odd(write("<Layers><Layer><Left value=\"1e999\"/></Layer><Layer/></Layers>"));
    EXPECT_EQ(odd.getLayers().size(), 1u);
    EXPECT_TRUE(log.contains("not finite"));
}

TEST_F(SkyFogTest, EveryLayerGetsItsFogInLayerTwelve)
{
    SceneDevice device;
    CSceneManager scene(device.device());
    SLSkyFogLayers fog(write("<Layers><Layer/><Layer/></Layers>"));
    // One fog object is made per layer and placed in kRenderLayer, so two layers give two objects.
    fog.createRenderObjects(&scene);
    ASSERT_EQ(scene.getLayer(SLSkyFogLayers::kRenderLayer).size(), 2u);
    for (const SLSkyFogLayer& layer : fog.getLayers()) {
        ASSERT_NE(layer.fog, nullptr);
    }
    // setEnabled reaches the fog object of each layer.
    fog.setEnabled(false);
    EXPECT_FALSE(fog.getLayers()[0].fog->getEnabledFlag());
    // Removal takes the objects out of the layer and nulls each layer's fog pointer.
    fog.removeRenderObjects();
    EXPECT_TRUE(scene.getLayer(SLSkyFogLayers::kRenderLayer).empty());
    EXPECT_EQ(fog.getLayers()[0].fog, nullptr);
}
