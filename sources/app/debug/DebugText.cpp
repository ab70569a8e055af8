/*
 * Builds the lists of debug text lines the frame writes over the scene. debugVersionLines yields
 * the version label while the main menu is visible. debugInfoLines yields the speed and frame-rate
 * pair when showSpeedFps is on, then, while APP_DEBUG_TEXT is set, the diagnostics block. Each
 * helper appends DebugTextLine records to a Lines collector, whose vector order is the drawing
 * order, at fixed pixel positions, some measured from the client width. A section whose scene,
 * light, input, device layer or hook answer is missing adds nothing, and the build date is cached
 * in g_buildDate once it has been read.
 */
#include "app/debug/DebugText.h"

#include "app/AppHooks.h"
#include "app/CInterfaceAll.h"
#include "app/CTorvane.h"
#include "app/cursors/CMouseCursorFactory.h"
#include "app/input/CDirectInput8.h"
#include "app/messages/TextDrawing.h"
#include "foundation/cvars/CVarCatalogue.h"
#include "foundation/text/NumberFormat.h"
#include "foundation/text/StringUtils.h"
#include "foundation/text/ValueConversions.h"
#include "platform/FileOS.h"
#include "platform/LocalTime.h"
#include "platform/d3d9/D3D9Backend.h"
#include "render/device/CD3DDevice.h"
#include "render/device/CMyD3DApplication.h"
#include "render/scene/CLight.h"
#include "render/scene/CSceneManager.h"

#include <cmath>

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kLightColour = 0xA0FFFF00;
constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kBlack = 0xFF000000;
constexpr uint32_t kYellow = 0xFFFFFF00;
const char* const kSmallFont = "ArialUnicodeMS10";
const char* const kVerdana10 = "Verdana10";

WString g_buildDate;

// Client-area size of the application window. Both stay 0 when there is no application, so
// width-anchored lines then use offsets from 0.
void backBuffer(int32_t& width, int32_t& height)
{
    width = 0;
    height = 0;
    if (CMyD3DApplication* application = d3dApplication()) {
        width = application->getClientWidth();
        height = application->getClientHeight();
    }
}

// Uses the printf-style "%f" conversion, which gives six decimals, so 1.5 becomes "1.500000".
std::string fixed(double value)
{
    return crtFormat("%f", value);
}

// Only r, g and b are printed; the alpha part of the colour is not shown.
std::string colourText(const D3DCOLORVALUE& colour)
{
    return "r=" + fixed(colour.r) + " g=" + fixed(colour.g) + " b=" + fixed(colour.b);
}

std::string pointText(const D3DVECTOR& point)
{
    return "x=" + fixed(point.x) + " y=" + fixed(point.y) + " z=" + fixed(point.z);
}

// Collects lines in insertion order. The std::string overload widens the text with stringToWide,
// and the WString overload stores it as it is.
class Lines {
public:
    void add(const char* font, int32_t x, int32_t y, uint32_t colour, const std::string& text)
    {
        lines.push_back(DebugTextLine { font, x, y, colour, stringToWide(text) });
    }
    void add(const char* font, int32_t x, int32_t y, uint32_t colour, const WString& text)
    {
        lines.push_back(DebugTextLine { font, x, y, colour, text });
    }
    // The block's usual font and column.
    void block(int32_t y, uint32_t colour, const std::string& text) { add(kSmallFont, 10, y, colour, text); }

    std::vector<DebugTextLine> lines;
};

// Right-anchored at width-140 for labels and width-80 for values, so a width of 1024 puts them at
// x 884 and 944. Speed is left out while the main menu is visible. The FPS label is added whenever
// the cvar is on, but its value only when a scene manager exists.
void addSpeedAndFps(const CTorvane& application, int32_t width, Lines& out)
{
    if (!cv_showSpeedFps->boolValue()) {
        return;
    }
    if (!isMainMenuVisible()) {
        out.add(kVerdana10, width - 140, 65, kWhite, "Speed:");
        out.add(kVerdana10, width - 80, 65, kWhite, intToStr(application.gameSpeed));
    }
    out.add(kSmallFont, width - 140, 50, kWhite, "FPS:");
    if (const CSceneManager* scene = application.GetSceneManager()) {
        // Rounded to the nearest integer, so an average of 59.6 shows as 60.
        const auto rate = static_cast<int32_t>(std::lround(scene->getAverageFrameRate()));
        out.add(kSmallFont, width - 80, 50, 0xA0FF0000, intToStr(rate));
    }
}

void addLightLines(CSceneManager& scene, Lines& out)
{
    // Only light 0 is reported; without it none of the four light lines appear.
    const CLight* light = scene.getLight(0);
    if (light == nullptr) {
        return;
    }
    const D3DLIGHT9& d = light->description;
    out.block(150, kLightColour, "CLight ambient: " + colourText(d.Ambient));
    out.block(165, kLightColour, "CLight diffuse: " + colourText(d.Diffuse));
    out.block(180, kLightColour, "CLight direction: " + pointText(d.Direction));
    out.block(195, kLightColour, "CLight position: " + pointText(d.Position));
}

void addTacticalLines(const CDirectInput8* input, Lines& out)
{
    TacticalDebugFacts facts;
    // When askHook reports false, the whole tactical section is skipped, including the screen
    // mouse coordinates that do not come from the facts.
    if (!askHook(appHooks().tacticalDebugFacts, false, facts)) {
        return;
    }
    // The map y shown is the negated z, so a point at z = -12 shows y=12.000000.
    std::string map
        = "Mouse map Coords: x=" + fixed(facts.mouseMapPoint.x) + " y=" + fixed(-facts.mouseMapPoint.z);
    // The height is appended only when the facts say patches exist.
    if (facts.hasPatches) {
        map += " h=" + fixed(facts.height);
    }
    out.block(240, kBlack, map);
    if (input != nullptr) {
        out.block(225, kBlack,
            "Mouse Coords: x=" + fixed(input->mouse.CurPos.x) + " y=" + fixed(input->mouse.CurPos.y));
    }
    out.block(295, kLightColour,
        "Visible patches: " + intToStr(facts.visiblePatches) + " Trees: " + intToStr(facts.visibleTrees)
            + " Grass: " + intToStr(facts.visibleGrass));
    out.block(250, kRed, "Number of bodies: " + intToStr(facts.bodies));
    out.block(265, kRed, "Number of shapes: " + intToStr(facts.shapes));
    out.block(280, kRed, "Number of particles: " + intToStr(facts.particles));
    out.block(305, kYellow, "Number of nodes: " + intToStr(facts.sceneNodes));
    out.block(340, kYellow, "Number of rayCastings: " + intToStr(facts.rayCasts));
}

// Triangles of the draws the device layer recorded.
uint64_t triangleCount(const d3d9::DeviceControl& device)
{
    // Sums primitiveCount over triangle list, strip and fan draws only; point and line draws add
    // nothing. The total is kept in 64 bits.
    uint64_t triangles = 0;
    for (const d3d9::DrawRecord& draw : device.draws()) {
        if (draw.type == D3DPT_TRIANGLELIST || draw.type == D3DPT_TRIANGLESTRIP
            || draw.type == D3DPT_TRIANGLEFAN) {
            triangles += draw.primitiveCount;
        }
    }
    return triangles;
}

void addDeviceLines(Lines& out)
{
    // With no device-layer control for renderDevice, none of the three call-count lines are added.
    const d3d9::DeviceControl* device = d3d9::control(renderDevice);
    if (device == nullptr) {
        return;
    }
    out.block(
        390, kRed, "DrawPrimitiveUp = " + std::to_string(device->callCount(d3d9::Call::DrawPrimitiveUP)));
    out.block(400, kRed, "DrawPrimitive = " + std::to_string(device->callCount(d3d9::Call::DrawPrimitive)));
    out.block(410, kRed, "TrinaglesCnt = " + std::to_string(triangleCount(*device)));
}

void addDiagnostics(const CTorvane& application, Lines& out)
{
    int32_t width = 0;
    int32_t height = 0;
    backBuffer(width, height);
    out.add(
        kVerdana10, 30, 450, kWhite, "screen width = " + intToStr(width) + " height = " + intToStr(height));
    const CDirectInput8* input = CDirectInput8::getInstance();
    // Strategic side means there is no tactic level and the level is not the editor. It gates the
    // mouse range lines and the strategic map description.
    const bool onStrategicSide = tacticLevel() == nullptr && application.levelType != LEVEL_EDITOR;
    if (onStrategicSide && input != nullptr) {
        out.block(110, kWhite, "Mouse.PosRangeMin " + vector3ToString(input->mouse.PosRangeMin));
        out.block(125, kWhite, "Mouse.PosRangeMax " + vector3ToString(input->mouse.PosRangeMax));
        out.block(140, kWhite, "Mouse.CurPos " + vector3ToString(input->mouse.CurPos));
    }
    // Added even when the build date could not be read, in which case the text is empty.
    out.add(kSmallFont, 5, 80, 0xA0FF00FF, buildDateText());
    CSceneManager* scene = application.GetSceneManager();
    if (scene != nullptr) {
        addLightLines(*scene, out);
    }
    if (isMainMenuVisible() && application.cursorFactory != nullptr) {
        const Vector3& cursor = application.cursorFactory->getMousePosition();
        out.block(280, kLightColour, "Cursor coords: x=" + fixed(cursor.x) + " y=" + fixed(cursor.y));
    }
    // Runs on every side; whether it adds anything depends only on the tactical hook and the input
    // object.
    addTacticalLines(input, out);
    if (input != nullptr) {
        out.block(320, kRed, "mouse speed = " + fixed(input->mouse.Speed));
    }
    addDeviceLines(out);
    std::string description;
    // The description line appears only on the strategic side and only when the hook fills the
    // string.
    if (onStrategicSide && askHook(appHooks().strategicMapDescription, false, description)) {
        out.block(420, kWhite, description);
    }
}

} // namespace

const WString& buildDateText()
{
    // A non-empty cache is returned as it is. A failed read leaves the cache empty, so the next
    // call tries the file again.
    if (!g_buildDate.empty()) {
        return g_buildDate;
    }
    platform::PathInfo info;
    if (!platform::getPathInfo(kBuildDateFile, info) || !info.isRegular) {
        return g_buildDate;
    }
    const platform::LocalTime date = platform::localTimeOf(info.lastWriteTime);
    // "%02d" pads the day and month to two digits; the year is printed unpadded.
    g_buildDate = stringToWide("Last build " + crtFormat("%02d/%02d/%d", date.day, date.month, date.year));
    return g_buildDate;
}

void resetBuildDateText()
{
    // After this, the next buildDateText call reads the file's date again.
    g_buildDate.clear();
}

std::vector<DebugTextLine> debugVersionLines()
{
    Lines out;
    if (isMainMenuVisible()) {
        int32_t width = 0;
        int32_t height = 0;
        backBuffer(width, height);
        // Centred 160 pixels right of the middle, so a width of 800 gives x 560, at y 36.
        out.add("Verdana7", width / 2 + 160, 36, kWhite, "v1.23");
    }
    // Empty when the main menu is hidden.
    return out.lines;
}

std::vector<DebugTextLine> debugInfoLines(const CTorvane& application)
{
    Lines out;
    int32_t width = 0;
    int32_t height = 0;
    backBuffer(width, height);
    // Added before the diagnostics, so the speed and FPS lines are drawn first.
    addSpeedAndFps(application, width, out);
    if (application.testFlag(APP_DEBUG_TEXT)) {
        addDiagnostics(application, out);
    }
    return out.lines;
}
