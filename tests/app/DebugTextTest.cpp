// The debug information text: which lines the frame gets, where, in which
// font and colour, by the flags, the main menu and the objects there are.
#include "app/debug/DebugText.h"
#include "EngineApplicationTest.h"
#include "app/AppHooks.h"
#include "app/CTorvane.h"
#include "foundation/cvars/CVarCatalogue.h"
#include "platform/d3d9/D3D9Backend.h"
#include "render/device/CD3DDevice.h"
#include "render/scene/CLight.h"
#include "render/scene/CSceneManager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

// Adds a strategic level type and an optional scene manager to the engine fixture. The build-date
// text is reset on both setup and teardown, so each test starts with it unread.
class DebugText : public testing_support::EngineApplicationTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(EngineApplicationTest::SetUp());
        application->levelType = LEVEL_STRATEGIC;
        resetBuildDateText();
    }
    void TearDown() override
    {
        // The application's pointer is cleared before the scene it points to is destroyed, and
        // both go before the engine shuts down.
        application->strategicSceneManager = nullptr;
        scene.reset();
        EngineApplicationTest::TearDown();
        cv_showSpeedFps->setBool(false);
        resetBuildDateText();
    }
    void useScene()
    {
        scene = std::make_unique<CSceneManager>(renderDevice);
        application->strategicSceneManager = scene.get();
    }
    // The lines' texts, narrowed.
    static std::vector<std::string> texts(const std::vector<DebugTextLine>& lines)
    {
        std::vector<std::string> result;
        for (const DebugTextLine& line : lines) {
            result.emplace_back(line.text.begin(), line.text.end());
        }
        return result;
    }
    // Returns the first line whose text starts with start, or null. rfind at position 0 tests for
    // the prefix.
    static const DebugTextLine* find(const std::vector<DebugTextLine>& lines, const std::string& start)
    {
        for (const DebugTextLine& line : lines) {
            if (std::string(line.text.begin(), line.text.end()).rfind(start, 0) == 0) {
                return &line;
            }
        }
        return nullptr;
    }

    std::unique_ptr<CSceneManager> scene;
};

TEST_F(DebugText, TheMainMenuWithoutFlagsShowsOnlyTheVersion)
{
    // Without the main menu there is no version line. With no flags, debugInfoLines stays empty
    // even over the menu.
    EXPECT_TRUE(debugVersionLines().empty()) << "no main menu";
    appHooks().mainMenuVisible = [] { return true; };
    const std::vector<DebugTextLine> version = debugVersionLines();
    ASSERT_EQ(version.size(), 1u);
    EXPECT_EQ(version[0].text, u"v1.23");
    EXPECT_EQ(version[0].font, "Verdana7");
    // Half the 1024-pixel width plus 160 gives x = 672.
    EXPECT_EQ(version[0].x, 1024 / 2 + 160);
    EXPECT_EQ(version[0].y, 36);
    EXPECT_TRUE(debugInfoLines(*application).empty());
}

TEST_F(DebugText, SpeedAndFrameRateFollowTheVariableAndTheMainMenu)
{
    useScene();
    // 29.6 frames per second shows as 30, rounded. Nothing appears until cv_showSpeedFps is on.
    scene->pushFrameRate(29.6f);
    application->gameSpeed = 3;
    EXPECT_TRUE(debugInfoLines(*application).empty());
    cv_showSpeedFps->setBool(true);
    std::vector<DebugTextLine> lines = debugInfoLines(*application);
    EXPECT_EQ(texts(lines), (std::vector<std::string> { "Speed:", "3", "FPS:", "30" }));
    // lines[1] and lines[3] are the values, placed 80 pixels in from the right edge: 1024 - 80 =
    // 944.
    EXPECT_EQ(lines[1].x, 1024 - 80);
    EXPECT_EQ(lines[1].y, 65);
    EXPECT_EQ(lines[3].colour, 0xA0FF0000u);
    EXPECT_EQ(lines[3].font, "ArialUnicodeMS10");

    appHooks().mainMenuVisible = [] { return true; };
    // Over the main menu the speed pair goes and only the frame rate stays.
    EXPECT_EQ(texts(debugInfoLines(*application)), (std::vector<std::string> { "FPS:", "30" }));
}

TEST_F(DebugText, TheDiagnosticsBlockUnderFlagOne)
{
    useScene();
    // The light lines appear only once the scene holds a light, which addLight reports as index 0.
    application->setFlag(APP_DEBUG_TEXT, true);
    EXPECT_EQ(find(debugInfoLines(*application), "CLight"), nullptr) << "no light yet";
    D3DLIGHT9 light {};
    light.Ambient = { 0.25f, 0.5f, 1.0f, 1.0f };
    light.Direction = { 0.0f, -1.0f, 0.5f };
    ASSERT_EQ(scene->addLight(light), 0);
    // The 1024 x 768 screen comes from the engine fixture's null device.
    input->setPosRange(Vector3(0.0f, 0.0f, -1000.0f), Vector3(1024.0f, 768.0f, 1000.0f));
    input->mouse.CurPos = Vector3(12.0f, 34.0f, 0.0f);
    input->mouse.Speed = 1.5f;
    const std::vector<DebugTextLine> lines = debugInfoLines(*application);

    const struct {
        const char* start;
        int32_t x, y;
        uint32_t colour;
        const char* whole; // empty: the start is enough
    } expected[] = {
        { "screen width = ", 30, 450, 0xFFFFFFFF, "screen width = 1024 height = 768" },
        { "Mouse.PosRangeMin ", 10, 110, 0xFFFFFFFF, "Mouse.PosRangeMin 0 0 -1000" },
        { "Mouse.PosRangeMax ", 10, 125, 0xFFFFFFFF, "Mouse.PosRangeMax 1024 768 1000" },
        { "Mouse.CurPos ", 10, 140, 0xFFFFFFFF, "Mouse.CurPos 12 34 0" },
        { "CLight ambient: ", 10, 150, 0xA0FFFF00, "CLight ambient: r=0.250000 g=0.500000 b=1.000000" },
        { "CLight direction: ", 10, 180, 0xA0FFFF00, "CLight direction: x=0.000000 y=-1.000000 z=0.500000" },
        { "mouse speed = ", 10, 320, 0xFFFF0000, "mouse speed = 1.500000" },
        { "DrawPrimitiveUp = ", 10, 390, 0xFFFF0000, "" },
        { "DrawPrimitive = ", 10, 400, 0xFFFF0000, "" },
        { "TrinaglesCnt = ", 10, 410, 0xFFFF0000, "" },
    };
    // Each expected line is found by its prefix and checked for position and colour. Floats print
    // with six decimals.
    for (const auto& e : expected) {
        const DebugTextLine* line = find(lines, e.start);
        ASSERT_NE(line, nullptr) << e.start;
        EXPECT_EQ(line->x, e.x) << e.start;
        EXPECT_EQ(line->y, e.y) << e.start;
        EXPECT_EQ(line->colour, e.colour) << e.start;
        if (*e.whole != '\0') {
            EXPECT_EQ(std::u16string(line->text), std::u16string(e.whole, e.whole + std::strlen(e.whole)));
        }
    }
    // The map coordinates need the tactical hook, and the cursor line needs the main menu.
    EXPECT_EQ(find(lines, "Mouse map Coords"), nullptr) << "no tactical map";
    EXPECT_EQ(find(lines, "Cursor coords"), nullptr) << "no main menu";
}

TEST_F(DebugText, TheDeviceCountersCountTheDrawCalls)
{
    application->setFlag(APP_DEBUG_TEXT, true);
    d3d9::DeviceControl* control = d3d9::control(renderDevice);
    ASSERT_NE(control, nullptr);
    // Counters and recorded draws are cleared so only the two calls below count.
    control->resetCallCounts();
    control->clearDraws();
    const float triangle[] = { 0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0 };
    renderDevice->SetFVF(D3DFVF_XYZ);
    // The triangle count of 2 comes from this strip's 2 primitives. The line list below adds a
    // DrawPrimitiveUp call but no triangles.
    renderDevice->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, triangle, 12);
    renderDevice->DrawPrimitiveUP(D3DPT_LINELIST, 1, triangle, 12);
    const std::vector<DebugTextLine> lines = debugInfoLines(*application);
    EXPECT_EQ(
        texts({ *find(lines, "DrawPrimitiveUp") }), (std::vector<std::string> { "DrawPrimitiveUp = 2" }));
    // The prefix keeps its equals sign so it cannot match the DrawPrimitiveUp line.
    EXPECT_EQ(texts({ *find(lines, "DrawPrimitive =") }), (std::vector<std::string> { "DrawPrimitive = 0" }));
    EXPECT_EQ(texts({ *find(lines, "TrinaglesCnt") }), (std::vector<std::string> { "TrinaglesCnt = 2" }));
}

TEST_F(DebugText, TacticalAndStrategicLinesComeFromTheirMaps)
{
    application->setFlag(APP_DEBUG_TEXT, true);
    TacticalDebugFacts given;
    given.mouseMapPoint = Vector3(10.0f, 2.0f, -20.0f);
    given.hasPatches = true;
    given.height = 3.5f;
    given.visiblePatches = 7;
    given.visibleTrees = 8;
    given.visibleGrass = 9;
    given.bodies = 4;
    given.particles = 11;
    given.rayCasts = 5;
    // The hooks fill in the facts the text reads, and both return true to say data is there.
    appHooks().tacticalDebugFacts = [&](TacticalDebugFacts& facts) {
        facts = given;
        return true;
    };
    appHooks().strategicMapDescription = [](std::string& text) {
        text = "Province of Lorraine";
        return true;
    };
    std::vector<DebugTextLine> lines = debugInfoLines(*application);
    // The map point prints x and the negated z, so a z of -20 shows as y=20. The h value appears
    // only when there are patches.
    EXPECT_EQ(texts({ *find(lines, "Mouse map") }),
        (std::vector<std::string> { "Mouse map Coords: x=10.000000 y=20.000000 h=3.500000" }));
    EXPECT_EQ(find(lines, "Mouse map")->colour, 0xFF000000u);
    EXPECT_EQ(texts({ *find(lines, "Visible patches") }),
        (std::vector<std::string> { "Visible patches: 7 Trees: 8 Grass: 9" }));
    // Each tactical fact has its own row: particles at 280, ray casts at 340, and the strategic
    // description at 420.
    EXPECT_EQ(find(lines, "Number of particles: 11")->y, 280);
    EXPECT_EQ(find(lines, "Number of rayCastings: 5")->y, 340);
    EXPECT_EQ(find(lines, "Province of Lorraine")->y, 420);

    given.hasPatches = false;
    lines = debugInfoLines(*application);
    EXPECT_EQ(texts({ *find(lines, "Mouse map") }),
        (std::vector<std::string> { "Mouse map Coords: x=10.000000 y=20.000000" }));
    // In the editor level type, the strategic description and the mouse position lines are left
    // out.
    application->levelType = LEVEL_EDITOR;
    lines = debugInfoLines(*application);
    EXPECT_EQ(find(lines, "Province"), nullptr) << "the strategic line only outside the editor";
    EXPECT_EQ(find(lines, "Mouse.CurPos"), nullptr);
}

TEST_F(DebugText, TheBuildDateComesFromTheExecutableOnceItIsThere)
{
    // Empty until kBuildDateFile exists in the current folder, which the fixture sets to the
    // temporary one.
    EXPECT_TRUE(buildDateText().empty());
    std::ofstream(temp.path() / kBuildDateFile) << "x";
    const auto stamp = std::filesystem::file_time_type::clock::now();
    // The stamp is the current time, so only the shape is checked: the length, the prefix, and
    // slashes at indexes 13 and 16.
    std::filesystem::last_write_time(temp.path() / kBuildDateFile, stamp);
    const std::u16string text = buildDateText();
    ASSERT_EQ(text.size(), std::string("Last build 01/02/2026").size())
        << std::string(text.begin(), text.end());
    EXPECT_EQ(text.substr(0, 11), u"Last build ");
    EXPECT_EQ(text[13], u'/');
    EXPECT_EQ(text[16], u'/');
    application->setFlag(APP_DEBUG_TEXT, true);
    const std::vector<DebugTextLine> lines = debugInfoLines(*application);
    const DebugTextLine* line = find(lines, "Last build");
    ASSERT_NE(line, nullptr);
    // The line sits at 5, 80 whenever the flag is set.
    EXPECT_EQ(line->x, 5);
    EXPECT_EQ(line->y, 80);
    EXPECT_EQ(line->colour, 0xA0FF00FFu);
}

} // namespace
