// The application's own keys as released keys reach them through the input's
// callback, after the GUI, the camera and the level: pause, game speed,
// Escape, screenshots and the developer keys behind the hack-hotkey flag.
#include "EngineApplicationTest.h"
#include "IdleLevels.h"
#include "app/AppHooks.h"
#include "app/CTorvane.h"
#include "app/messages/TMessage.h"
#include "foundation/cvars/CVarCatalogue.h"
#include "foundation/script/CScriptClasses.h"
#include "foundation/script/ScriptManager.h"
#include "gui_elements/overlays/OverlayManager.h"
#include "platform/DirectInputFeed.h"
#include "render/camera/CGameCamera.h"
#include "render/device/CD3DDevice.h"
#include "render/scene/CSceneManager.h"
#include "render/scene/MovableNode.h"
#include "scenery/landscape/CLandscapeGrid.h"
#include "scenery/particles/AdvParticleSystem.h"
#include "scenery/particles/ParticleManager.h"
#include "support/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

using testing_support::GuiToolkitScope;
using testing_support::keyEvent;

namespace {

// Modifier bits as KeyEvent::modifiers carries them. kAll is the Shift+Control+Alt chord that
// several keys need exactly.
constexpr uint32_t kShift = gui_elements::ME_BTN_SHIFT;
constexpr uint32_t kControl = gui_elements::ME_BTN_CTRL;
constexpr uint32_t kAlt = gui_elements::ME_BTN_ALT;
constexpr uint32_t kAll = kShift | kControl | kAlt;

// Key codes as the key events carry them, only those the tests press. The last test sends SDL
// scancodes through the input feed instead.
enum Key : int32_t {
    Escape = 1,
    U = 22,
    D = 32,
    C = 46,
    Space = 57,
    F1 = 59,
    F9 = 67,
    Minus = 74,
    Plus = 78,
    F12 = 88,
    PrintScreen = 183,
    Pause = 197,
};

// A strategic level that remembers the speed it was told and may take keys.
struct SpeedLevel : testing_support::IdleStrategicLevel {
    // Each override records what the application passes on, so tests can check that the level was
    // told the same speed and pause state the application holds.
    void setGameSpeed(int32_t speed) override { toldSpeed = speed; }
    void setPause(bool on) override { paused = on; }
    // When takesKeys is on, setting consumed here stops the key before the application's own
    // handling, since the level sees keys first.
    void onKeyEvent(gui_elements::KeyEvent* e) override { e->consumed = takesKeys; }
    int32_t toldSpeed = 1;
    bool paused = false;
    bool takesKeys = false;
};

// The engine (a 1024 x 768 null device, the toolkit), the application with
// its input, the level as the active one, and a strategic scene.
class AppKeys : public testing_support::EngineApplicationTest {
protected:
    // The base setup must succeed first. The input and its keyboard are created so key() has a
    // callback to call. The hooks and activeLevel make SpeedLevel the strategic level. The scene
    // gets a camera for the F9 test, and the message list is emptied so messages() sees only this
    // test's lines.
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(EngineApplicationTest::SetUp());
        ASSERT_EQ(input->create(nullptr), DI_OK);
        ASSERT_EQ(input->createKeyboard(renderWindow), 0);
        appHooks().strategicLevel = [this] { return &level; };
        application->activeLevel = &level;
        application->levelType = LEVEL_STRATEGIC;
        scene = std::make_unique<CSceneManager>(renderDevice);
        scene->createCamera("");
        application->strategicSceneManager = scene.get();
        TMessage::getInstance()->clear();
    }
    // The application's pointer to the scene is cleared before the scene is destroyed. The
    // hack-hotkey cvar and the global wireframeMode are reset because tests change them and they
    // outlive the fixture.
    void TearDown() override
    {
        application->strategicSceneManager = nullptr;
        scene.reset();
        EngineApplicationTest::TearDown();
        cv_d_existHackHotKey->setBool(false);
        wireframeMode = 0;
    }

    // A released key through the input's callback; whether it was consumed.
    bool key(int32_t code, uint32_t modifiers = 0)
    {
        // Only KE_RELEASED events are built, as those are the ones the application acts on. The
        // returned flag is read after the whole chain has seen the event.
        gui_elements::KeyEvent event = keyEvent(gui_elements::KE_RELEASED, code);
        event.modifiers = modifiers;
        input->keyboard.callback(&event);
        return event.consumed;
    }
    void hackKeys(bool on) { application->setFlag(APP_HACK_HOTKEYS, on); }
    // Message texts in index order, so a test can compare the whole list at once.
    std::vector<std::u16string> messages() const
    {
        std::vector<std::u16string> texts;
        for (uint16_t i = 0; i < TMessage::getInstance()->getCount(); ++i) {
            texts.push_back(TMessage::getInstance()->getMessage(i).text);
        }
        return texts;
    }

public:
    // Public so the case lambdas, which get an AppKeys&, can read the scene's drawing switches.
    SpeedLevel level;
    std::unique_ptr<CSceneManager> scene;
};

TEST_F(AppKeys, SpaceAndPauseTogglesThePauseOnlyWithoutModifiers)
{
    // Each case starts unpaused. Only Space or Pause with no modifier pauses, and the level must
    // then be told too.
    const struct {
        int32_t code;
        uint32_t modifiers;
        bool paused;
    } cases[] = {
        { Space, 0, true },
        { Pause, 0, true },
        { Space, kShift, false },
        { Space, kControl, false },
        { Pause, kAlt, false },
    };
    for (const auto& c : cases) {
        application->set_pause(false);
        key(c.code, c.modifiers);
        EXPECT_EQ(application->is_paused(), c.paused) << c.code << " " << c.modifiers;
        EXPECT_EQ(level.paused, c.paused);
    }
    // The key toggles, so a second press ends the pause.
    application->set_pause(false);
    key(Space);
    key(Space);
    EXPECT_FALSE(application->is_paused()) << "a second press ends the pause";
}

TEST_F(AppKeys, KeysTakenOnTheWayNeverReachTheApplication)
{
    // The level consumes the key before the application sees it.
    level.takesKeys = true;
    key(Space);
    EXPECT_FALSE(application->is_paused()) << "the level took the key";
    level.takesKeys = false;

    // A held event is not a release, so it changes nothing.
    gui_elements::KeyEvent held = keyEvent(gui_elements::KE_HELD, Space);
    input->keyboard.callback(&held);
    EXPECT_FALSE(application->is_paused()) << "only released keys (2500) are the application's";
}

TEST_F(AppKeys, KeypadPlusAndMinusStepTheSpeedWithinItsBounds)
{
    // Plain keys step by 1, the exact Shift+Control+Alt chord steps by 10, and a partial chord
    // like Shift+Control acts as plain. Plus only steps while the speed is below 100 and Minus
    // only while it is above -20, and there is no clamp after the step. So 99 with the chord gives
    // 109, 100 stays 100, -19 with the chord gives -29, and -20 with Minus stays -20.
    const struct {
        int32_t start;
        int32_t code;
        uint32_t modifiers;
        int32_t expected;
    } cases[] = {
        { 1, Plus, 0, 2 },
        { 1, Minus, 0, 0 },
        { 1, Plus, kAll, 11 },
        { 1, Plus, kShift | kControl, 2 },
        { 99, Plus, kAll, 109 },
        { 109, Plus, 0, 109 },
        { 100, Plus, 0, 100 },
        { -19, Minus, kAll, -29 },
        { -20, Minus, 0, -20 },
        { -20, Plus, 0, -19 },
    };
    for (const auto& c : cases) {
        application->gameSpeed = c.start;
        level.toldSpeed = c.start;
        key(c.code, c.modifiers);
        EXPECT_EQ(application->gameSpeed, c.expected) << "from " << c.start << " key " << c.code;
        EXPECT_EQ(level.toldSpeed, c.expected) << "the level is told";
    }
    // From 1, Minus lands on 0, which pauses; Plus back to 1 ends the pause.
    application->gameSpeed = 1;
    key(Minus);
    EXPECT_TRUE(application->is_paused()) << "speed 0 pauses";
    key(Plus);
    EXPECT_FALSE(application->is_paused());
}

TEST_F(AppKeys, NoSpeedChangeUnderTheMainMenuOrAModalOverlay)
{
    // The main menu hook alone blocks the speed key. It is unset afterwards so it does not block
    // the later steps.
    appHooks().mainMenuVisible = [] { return true; };
    key(Plus);
    EXPECT_EQ(application->gameSpeed, 1);
    appHooks().mainMenuVisible = nullptr;

    // A modal overlay blocks the key too; once hidden, Plus steps 1 to 2.
    gui_elements::Overlay* overlay = GuiToolkitScope::overlay("dialog");
    overlay->showModal();
    key(Plus);
    EXPECT_EQ(application->gameSpeed, 1);
    overlay->hide();
    key(Plus);
    EXPECT_EQ(application->gameSpeed, 2);
}

TEST_F(AppKeys, EscapeOpensTheGameMenuUnlessTheMainMenuOrADialogHasIt)
{
    bool menuShown = false;
    int creditStops = 0;
    bool battleDialog = false;
    bool mainMenu = false;
    // The hooks stand in for the game menu, battle dialog and main menu, backed by local flags so
    // each step can switch one on.
    appHooks().gameMenuExists = [] { return true; };
    appHooks().gameMenuVisible = [&] { return menuShown; };
    appHooks().showGameMenu = [&](bool show) { menuShown = show; };
    appHooks().battleDialogVisible = [&] { return battleDialog; };
    appHooks().mainMenuExists = [] { return true; };
    appHooks().mainMenuVisible = [&] { return mainMenu; };
    appHooks().stopMainMenuCredits = [&] { ++creditStops; };

    key(Escape);
    EXPECT_TRUE(menuShown);
    key(Escape, kShift);
    EXPECT_FALSE(menuShown) << "Escape works with any modifier";

    // menuShown is already false here, so staying false shows that Escape did not open the menu.
    battleDialog = true;
    key(Escape);
    EXPECT_FALSE(menuShown) << "not over the battle dialog";
    battleDialog = false;

    // Over the main menu, Escape only calls stopMainMenuCredits, once.
    mainMenu = true;
    key(Escape);
    EXPECT_FALSE(menuShown) << "the main menu only ends the credits";
    EXPECT_EQ(creditStops, 1);
}

TEST_F(AppKeys, EscapeSkipsAPlayingVideo)
{
    int skips = 0;
    // With a video playing, Escape goes to skipVideo exactly once.
    appHooks().isVideoPlaying = [] { return true; };
    appHooks().skipVideo = [&] { ++skips; };
    key(Escape);
    EXPECT_EQ(skips, 1);
}

TEST_F(AppKeys, DeveloperKeysNeedTheHackHotkeyFlag)
{
    // Each case names a chord and how its effect shows. Control+Alt D and Shift+Control F12 are
    // both seen through APP_DEVELOPER_HOTKEYS, and both C chords switch debugMode.
    const struct {
        const char* what;
        int32_t code;
        uint32_t modifiers;
        std::function<bool(AppKeys&)> changed;
    } cases[] = {
        { "U: wireframe", U, 0, [](AppKeys&) { return wireframeMode == 1; } },
        { "Shift+Control+Alt U: background update", U, kAll,
            [](AppKeys& t) { return t.application->testFlag(APP_UPDATE_IN_BACKGROUND); } },
        { "Shift+Control D: debug text", D, kShift | kControl,
            [](AppKeys& t) { return t.application->testFlag(APP_DEBUG_TEXT); } },
        { "Control+Alt D: allocation dump", D, kControl | kAlt,
            [](AppKeys& t) { return t.application->testFlag(APP_DEVELOPER_HOTKEYS); } },
        { "Shift+Control C: debug mode", C, kShift | kControl,
            [](AppKeys& t) { return t.application->debugMode; } },
        { "Shift+Control+Alt C: debug mode", C, kAll, [](AppKeys& t) { return t.application->debugMode; } },
        { "F12: the scene's GUI", F12, 0, [](AppKeys& t) { return !t.scene->drawGui; } },
        { "Control F12: the cursor", F12, kControl, [](AppKeys& t) { return !t.scene->drawCursor; } },
        { "Shift+Control F12: developer drawing", F12, kShift | kControl,
            [](AppKeys& t) { return t.application->testFlag(APP_DEVELOPER_HOTKEYS); } },
    };
    for (const bool allowed : { false, true }) {
        for (const auto& c : cases) {
            // Every watched state is reset before each press, so a case sees only its own key's
            // effect. That effect must appear exactly when the hack-hotkey flag is set.
            wireframeMode = 0;
            application->setFlag(APP_UPDATE_IN_BACKGROUND | APP_DEBUG_TEXT | APP_DEVELOPER_HOTKEYS, false);
            application->debugMode = false;
            scene->drawGui = true;
            scene->drawCursor = true;
            hackKeys(allowed);
            key(c.code, c.modifiers);
            EXPECT_EQ(c.changed(*this), allowed) << c.what << (allowed ? " with" : " without") << " the flag";
        }
    }
}

TEST_F(AppKeys, DeveloperKeysSayWhatTheyDid)
{
    hackKeys(true);
    // Shift+Control C twice turns debug mode on and then off, with one message each. Control+Alt D
    // adds the hotkeys message and sets the two allocation cvars checked below.
    key(C, kShift | kControl);
    key(C, kShift | kControl);
    key(D, kControl | kAlt);
    key(U, kAll);
    EXPECT_EQ(messages(),
        (std::vector<std::u16string> {
            u"DebugMode ON", u"DebugMode OFF", u"Hotkeys enabled", u"background update enabled" }));
    // The background-update message is the fourth, at x 10, in colour 0xFFFF7F00, and it repeats
    // until switched off.
    EXPECT_EQ(TMessage::getInstance()->getMessage(3).x, 10);
    EXPECT_EQ(TMessage::getInstance()->getMessage(3).colour, 0xFFFF7F00u);
    EXPECT_TRUE(TMessage::getInstance()->getMessage(3).repeat);
    EXPECT_EQ(cv_d_memStackDepth->intValue(), 14);
    EXPECT_TRUE(cv_i_allocFrameDump->boolValue());
    // The second chord turns background update off and ends its message: no time left and no
    // repeat.
    key(U, kAll);
    EXPECT_FALSE(application->testFlag(APP_UPDATE_IN_BACKGROUND));
    EXPECT_EQ(TMessage::getInstance()->getMessage(3).remaining, 0) << "switching it off ends the message";
    EXPECT_FALSE(TMessage::getInstance()->getMessage(3).repeat);
    // Both cvars are global, so they are put back for later tests.
    cv_d_memStackDepth->setInt(0);
    cv_i_allocFrameDump->setBool(false);
}

TEST_F(AppKeys, ExactModifiersOnly)
{
    hackKeys(true);
    // Shift alone matches none of the chords for U or D, so neither acts.
    key(U, kShift);
    EXPECT_EQ(wireframeMode, 0);
    key(D, kShift);
    EXPECT_FALSE(application->testFlag(APP_DEBUG_TEXT));
    // In the editor level Shift+Control C no longer switches debug mode; the chord with Alt is
    // required there.
    application->levelType = LEVEL_EDITOR;
    key(C, kShift | kControl);
    EXPECT_FALSE(application->debugMode) << "in the editor Alt is needed too";
    application->levelType = LEVEL_STRATEGIC;
    // Plain U twice turns the wireframe on and then off, back to 0.
    key(U);
    key(U);
    EXPECT_EQ(wireframeMode, 0) << "U flips the wireframe back";
}

TEST_F(AppKeys, ShiftF9TogglesTheClipPlanesAndBack)
{
    hackKeys(true);
    CGameCamera* camera = scene->getCamera();
    ASSERT_NE(camera, nullptr);
    // Shift+F9 swaps in near 1 and far 50000, and the second press restores the camera's own 2.5
    // and 900. Plain F9 leaves the far plane alone.
    camera->setNearFar(2.5f, 900.0f);
    key(F9, kShift);
    EXPECT_FLOAT_EQ(camera->getNear(), 1.0f);
    EXPECT_FLOAT_EQ(camera->getFar(), 50000.0f);
    key(F9, kShift);
    EXPECT_FLOAT_EQ(camera->getNear(), 2.5f);
    EXPECT_FLOAT_EQ(camera->getFar(), 900.0f);
    key(F9);
    EXPECT_FLOAT_EQ(camera->getFar(), 900.0f) << "Shift alone";
}

TEST_F(AppKeys, F1IsConsumedEvenWithoutABattle)
{
    // F1 is consumed on its own and with Shift+Control even with no battle to act on, but not with
    // Control alone.
    hackKeys(true);
    EXPECT_TRUE(key(F1));
    EXPECT_TRUE(key(F1, kShift | kControl));
    EXPECT_FALSE(key(F1, kControl));
}

// The file's width and height when it is a 24- or 32-bit Windows bitmap.
bool readBitmapSize(const std::filesystem::path& path, int32_t& width, int32_t& height)
{
    // Reads the 54-byte header and fails on a short read or a missing BM signature. Width sits at
    // offset 18 and height at 22, taken absolute since a negative height marks top-down rows. The
    // file size recorded at offset 2 must equal the size on disk, so a truncated file fails.
    std::ifstream file(path, std::ios::binary);
    std::vector<unsigned char> header(54);
    if (!file.read(reinterpret_cast<char*>(header.data()), 54) || header[0] != 'B' || header[1] != 'M') {
        return false;
    }
    // Little-endian 32-bit value from four header bytes.
    const auto read32 = [&](size_t at) {
        return static_cast<int32_t>(
            header[at] | header[at + 1] << 8 | header[at + 2] << 16 | header[at + 3] << 24);
    };
    width = read32(18);
    height = std::abs(read32(22));
    const uint32_t fileSize = static_cast<uint32_t>(read32(2));
    return fileSize == std::filesystem::file_size(path);
}

TEST_F(AppKeys, PrintScreenWritesTheBackBufferAsABitmap)
{
    // The shot goes into a screenshots folder under the test's temporary directory. It is named
    // screenshot_ with a bmp extension and matches the 1024 x 768 device.
    key(PrintScreen);
    ASSERT_TRUE(std::filesystem::is_directory(temp.path() / "screenshots"));
    std::vector<std::filesystem::path> shots;
    for (const auto& entry : std::filesystem::directory_iterator(temp.path() / "screenshots")) {
        shots.push_back(entry.path());
    }
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(shots[0].filename().string().rfind("screenshot_", 0), 0u);
    EXPECT_EQ(shots[0].extension(), ".bmp");
    int32_t width = 0;
    int32_t height = 0;
    ASSERT_TRUE(readBitmapSize(shots[0], width, height));
    EXPECT_EQ(width, 1024);
    EXPECT_EQ(height, 768);

    // A second press, here with every modifier, adds a second file rather than replacing the
    // first.
    key(PrintScreen, kAll);
    size_t count = 0;
    for ([[maybe_unused]] const auto& entry :
        std::filesystem::directory_iterator(temp.path() / "screenshots")) {
        ++count;
    }
    EXPECT_EQ(count, 2u) << "a second shot never overwrites the first";
}

TEST_F(AppKeys, ScreenshotNamesTakeTheFirstFreeSuffix)
{
    // When the plain name is taken, a digit is appended from 0 upward: 123 gives screenshot_123,
    // then screenshot_1230, then screenshot_1231.
    std::filesystem::create_directory(temp.path() / "screenshots");
    EXPECT_EQ(screenshotFileName(123), ".\\screenshots\\screenshot_123.bmp");
    std::ofstream(temp.path() / "screenshots" / "screenshot_123.bmp") << "x";
    EXPECT_EQ(screenshotFileName(123), ".\\screenshots\\screenshot_1230.bmp");
    std::ofstream(temp.path() / "screenshots" / "screenshot_1230.bmp") << "x";
    EXPECT_EQ(screenshotFileName(123), ".\\screenshots\\screenshot_1231.bmp");
}

// A battle with its own scene; the mouse is over (15, 99, -5) of its map.
struct PickingBattle : testing_support::IdleTacticLevel {
    explicit PickingBattle(CSceneManager* s)
        : scene(s)
    {
    }
    CSceneManager* getSceneManager() const override { return scene; }
    Vector3 getMouseMapPoint() const override { return Vector3(15.0f, 99.0f, -5.0f); }
    CSceneManager* scene;
};

TEST_F(AppKeys, F1PlacesTheDebugEffectOnTheGroundUnderTheMouseAndShiftControlF1ClearsThem)
{
    hackKeys(true);
    ScriptMgr::ScriptManager scripts;
    CScriptClasses classes;
    std::unique_ptr<CSceneManager> battleScene = std::make_unique<CSceneManager>(renderDevice);
    PickingBattle battle(battleScene.get());
    appHooks().tacticLevel = [&]() -> TacticLevelBase* { return &battle; };
    application->levelType = LEVEL_TACTICAL;
    // The effect script for the name Test2, which cv_d_psName is set back to at the end. It builds
    // one sub-system with one emitter.
    std::ofstream(temp.path() / "Test2.lua")
        << "function ps_init(ps) ps:createSubSystem():createEmitter('simple') end";
    auto* particles = dynamic_cast<Scene::ParticleManager*>(battleScene->getParticleManager());
    ASSERT_NE(particles, nullptr);

    // Without the tactical map the picked point keeps its own height.
    EXPECT_TRUE(key(F1));
    ASSERT_EQ(particles->getSystemCount(), 1u);
    EXPECT_EQ(particles->getLiveEffects()[0]->getNode()->getPosition(), Vector3(15.0f, 99.0f, -5.0f));

    // With it, the ground's height there.
    CLandscapeGrid grid;
    // An 11 x 11 grid flat at height 7, so the ground under any point on it is at 7.
    ASSERT_TRUE(grid.setHeights(11, 11, std::vector<float>(121, 7.0f)));
    appHooks().tacticalLandscapeGrid = [&]() -> const CLandscapeGrid* { return &grid; };
    EXPECT_TRUE(key(F1));
    ASSERT_EQ(particles->getSystemCount(), 2u);
    EXPECT_EQ(particles->getLiveEffects()[1]->getNode()->getPosition(), Vector3(15.0f, 7.0f, -5.0f));

    // Shift+Control F1 removes every system.
    EXPECT_TRUE(key(F1, kShift | kControl));
    EXPECT_EQ(particles->getSystemCount(), 0u);

    // An unknown effect name still consumes F1 but places nothing.
    cv_d_psName->setFromString("NoSuchEffect");
    EXPECT_TRUE(key(F1));
    EXPECT_EQ(particles->getSystemCount(), 0u);
    cv_d_psName->setFromString("Test2");
    application->levelType = LEVEL_STRATEGIC;
}

TEST_F(AppKeys, KeysFromTheKeyboardReachTheApplicationWhenTheyComeUp)
{
    input->acquire();
    // Feeds one SDL key event through the platform layer as a keyboard would. pollKeyboard then
    // turns the events into key events for the callback.
    auto press = [](SDL_Scancode scancode, bool down) {
        SDL_Event event {};
        event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.scancode = scancode;
        platform::dispatchInputEvent(event);
    };
    press(SDL_SCANCODE_SPACE, true);
    input->pollKeyboard();
    EXPECT_FALSE(application->is_paused()) << "nothing while the key is down";
    press(SDL_SCANCODE_SPACE, false);
    input->pollKeyboard();
    EXPECT_TRUE(application->is_paused());

    // Down and up within one poll still count as a release, so the speed steps from 1 to 2.
    press(SDL_SCANCODE_KP_PLUS, true);
    press(SDL_SCANCODE_KP_PLUS, false);
    input->pollKeyboard();
    EXPECT_EQ(application->gameSpeed, 2);
    EXPECT_EQ(level.toldSpeed, 2);

    press(SDL_SCANCODE_PRINTSCREEN, true);
    press(SDL_SCANCODE_PRINTSCREEN, false);
    input->pollKeyboard();
    EXPECT_TRUE(std::filesystem::is_directory(temp.path() / "screenshots"));
    EXPECT_FALSE(std::filesystem::is_empty(temp.path() / "screenshots"));
}

} // namespace
