/*
 * Tests the Lua bindings that AppScriptFunctions registers, run through a real
 * ScriptMgr::ScriptManager against a CTorvane whose active level is an idle strategic level. The
 * fixture swaps the message-box, widget-text, visibility and long-text callbacks in appHooks() for
 * lambdas that write into box, widgetTexts and boxVisible. Each test runs a chunk with run() and
 * then checks what the hooks captured, or what changed in the application, the GUI or the media
 * objects. Script errors are read from the alerts table that kCollectAlerts installs, not from
 * doString's return value. The destructor restores the saved hooks after the functions, scripts
 * and application are gone.
 */
#include "app/AppScriptFunctions.h"

#include "IdleLevels.h"
#include "app/AppHooks.h"
#include "app/CTorvane.h"
#include "app/console/CConsole.h"
#include "app/media/BackgroundMusic.h"
#include "app/media/MediaCenter.h"
#include "foundation/cvars/CVarCatalogue.h"
#include "foundation/log/Log.h"
#include "foundation/script/ScriptManager.h"
#include "foundation/text/StringUtils.h"
#include "gui_elements/widgets/CListBoxGuiElement.h"
#include "support/GuiTestSupport.h"
#include "support/LuaTestSupport.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

using testing_support::GuiToolkitScope;
using testing_support::ScopedCurrentDirectory;
using testing_support::TempDir;

namespace {

// What the last message-box hook call received. kind stays -1 until a hook runs after a reset,
// which is how ShowMessageBoxes tells that no box was asked for. Only the hyper-text hook fills
// key.
struct Box {
    int32_t kind = -1;
    WString text;
    std::string action;
    std::string key;
};

class ScriptFunctions : public ::testing::Test {
protected:
    // The member initialisers run in declaration order. The temporary folder therefore exists
    // before the current directory moves into it, and the hooks are copied before any of them is
    // replaced. The application gets its level before the scripts and functions are made, so the
    // bindings have something to act on from the first chunk.
    ScriptFunctions()
        : m_folder(m_temp.path())
        , m_savedHooks(appHooks())
    {
        application = std::make_unique<CTorvane>(u"Torvane", 0.0001f);
        application->activeLevel = &level;
        scripts = std::make_unique<ScriptMgr::ScriptManager>();
        // Installs the alerts table whose size run() compares. A non-zero result would mean this
        // helper chunk itself failed.
        EXPECT_EQ(scripts->doString(testing_support::kCollectAlerts), 0);
        functions = std::make_unique<AppScriptFunctions>();
        // FinishTacticLevel is registered by a separate call after construction, which is why it
        // comes last in the order that AreRegisteredInTheirOrder expects.
        functions->registerFinishTacticLevel();
        // These lambdas capture this, so they must not run after the fixture is gone. The
        // destructor puts the saved hooks back for that reason.
        appHooks().showMsgBox = [this](int32_t kind, const WString& text, const std::string& action) {
            box = { kind, text, action, "" };
        };
        // The hyper-text hook passes its title where Box keeps text and its key into key. It
        // returns true to report that a box was shown.
        appHooks().showMsgBoxHT = [this](int32_t kind, const WString& title, const std::string& actions,
                                      const std::string& key, const std::string&) {
            box = { kind, title, actions, key };
            return true;
        };
        appHooks().setMsgBoxHTWidgetText
            = [this](const std::string& name, const WString& text) { widgetTexts.emplace_back(name, text); };
        // Visibility comes from boxVisible, so a test can turn the box on or off without a real
        // box on screen.
        appHooks().msgBoxHTVisible = [this] { return boxVisible; };
        appHooks().msgBoxHTName = [] { return std::string("MsgBoxHT"); };
        // Builds a text from the key and the branch taken. For example, key IDS_Long with title
        // true gives "title of IDS_Long", so a get_text result shows which flag reached the hook.
        appHooks().longText = [](const std::string& key, bool title) {
            return stringToWide((title ? "title of " : "text of ") + key);
        };
    }
    // Tears down in the reverse order of construction: the bindings before the script manager,
    // then the application, and only then the hooks captured at construction.
    ~ScriptFunctions() override
    {
        functions.reset();
        scripts.reset();
        application.reset();
        appHooks() = m_savedHooks;
    }

    // The value the chunk left in "r", or "error: " and the message without its position.
    std::string run(const std::string& chunk)
    {
        LuaPlus::LuaObject alerts = scripts->getGlobal("alerts");
        // A failing chunk adds an entry to alerts instead of returning a value, so the count is
        // taken before the run.
        const size_t before = alerts.getCount();
        // The "r = nil" prefix stops a value left by an earlier chunk from being reported when
        // this chunk sets nothing. A chunk that assigns nothing is then described as "nil ", with
        // the trailing space.
        scripts->doString("r = nil " + chunk);
        if (alerts.getCount() != before) {
            std::string message = testing_support::lastAlert(alerts);
            // For a one-line chunk, the message body starts after "]:1: ". For example, "...]:1:
            // bad argument #2 ..." becomes "bad argument #2 ...". When the marker is absent, the
            // whole message is kept.
            const size_t at = message.find("]:1: ");
            return "error: " + (at == std::string::npos ? message : message.substr(at + 5));
        }
        return testing_support::describeValue(scripts->getGlobal("r"));
    }

    // Declared first so it is destroyed last, after m_folder has moved the current directory back
    // out of it.
    TempDir m_temp;
    ScopedCurrentDirectory m_folder;
    // The hooks as they were before the constructor replaced them.
    AppHooks m_savedHooks;
    // Supplies the overlay manager that gui.overlays() returns, which the overlay bindings act on.
    GuiToolkitScope gui;
    // application->activeLevel points here. Because level is declared before application, it is
    // destroyed after it.
    testing_support::IdleStrategicLevel level;
    std::unique_ptr<CTorvane> application;
    std::unique_ptr<ScriptMgr::ScriptManager> scripts;
    std::unique_ptr<AppScriptFunctions> functions;
    Box box;
    bool boxVisible = false;
    // Every name and text passed to setMsgBoxHTWidgetText, in call order. Tests clear it
    // themselves between calls.
    std::vector<std::pair<std::string, WString>> widgetTexts;
};

} // namespace

// Checks the order of the names first, then that each name is a callable global, so a binding that
// is listed but not exported fails under its own name.
TEST_F(ScriptFunctions, AreRegisteredInTheirOrder)
{
    const std::vector<std::string> expected = { "show_overlay", "hide_overlay", "set_pause", "is_paused",
        "toggle_pause", "show_main_menu", "exit_from_game", "save_visible_overlays", "save_loaded_textures",
        "set_background_enabled", "set_sndfx_enabled", "crash_app", "log_message", "get_string", "get_text",
        "show_msg_box", "show_msg_box_ht", "is_msg_box_ht_visible", "flash_top_msg_box_ht_button",
        "sl_on_skill_success", "quit", "FinishTacticLevel" };
    EXPECT_EQ(functions->getNames(), expected);
    for (const std::string& name : expected) {
        EXPECT_TRUE(scripts->getGlobal(name).isFunction()) << name;
    }
}

// Every function with good arguments, and with each argument of a wrong
// type: the error names the position and the function does not run.
TEST_F(ScriptFunctions, CheckTheirArgumentsInOrder)
{
    // With Panel present, show_overlay and hide_overlay succeed, and only the argument checks
    // decide each case.
    gui.overlays()->create("Panel");
    struct Case {
        const char* chunk;
        const char* expected;
    } cases[] = {
        { "show_overlay('Panel', false) r = true", "boolean true" },
        { "show_overlay(12, false) r = true", "boolean true" }, // a number passes as a string
        { "show_overlay('Panel', 1)", "error: bad argument #2 to `show_overlay' (bad argument)" },
        { "show_overlay('Panel')", "error: bad argument #2 to `show_overlay' (bad argument)" },
        { "show_overlay({}, 1)", "error: bad argument #1 to `show_overlay' (bad argument)" },
        { "hide_overlay('Panel') r = true", "boolean true" },
        { "hide_overlay(nil)", "error: bad argument #1 to `hide_overlay' (bad argument)" },
        { "set_pause(true) r = is_paused()", "boolean true" },
        { "set_pause('true')", "error: bad argument #1 to `set_pause' (bad argument)" },
        { "set_pause(1)", "error: bad argument #1 to `set_pause' (bad argument)" },
        { "set_pause(false) r = toggle_pause()", "boolean true" },
        { "r = toggle_pause(1, 2)", "boolean false" }, // extra arguments are ignored
        { "save_visible_overlays(true)", "error: bad argument #1 to `save_visible_overlays' (bad argument)" },
        { "save_loaded_textures({})", "error: bad argument #1 to `save_loaded_textures' (bad argument)" },
        { "set_background_enabled(0)", "error: bad argument #1 to `set_background_enabled' (bad argument)" },
        { "set_background_enabled(true) r = true", "boolean true" },
        { "set_sndfx_enabled('on')", "error: bad argument #1 to `set_sndfx_enabled' (bad argument)" },
        { "set_sndfx_enabled(false) r = true", "boolean true" },
        { "log_message('anything') log_message(3) r = true", "boolean true" },
        { "log_message(false)", "error: bad argument #1 to `log_message' (bad argument)" },
        { "r = get_string('IDS_Missing')", "wstring IDS_Missing" }, // a missing key is itself, wide
        { "r = get_string(7)", "wstring 7" },
        { "get_string()", "error: bad argument #1 to `get_string' (bad argument)" },
        { "r = get_text('IDS_Long', true)", "wstring title of IDS_Long" },
        { "r = get_text('IDS_Long', false)", "wstring text of IDS_Long" },
        { "get_text('IDS_Long', 'yes')", "error: bad argument #2 to `get_text' (bad argument)" },
        { "get_text(nil, true)", "error: bad argument #1 to `get_text' (bad argument)" },
        { "show_msg_box(nil, 'mbtYesNo', false)", "error: bad argument #3 to `show_msg_box' (bad argument)" },
        { "show_msg_box(nil, true, 'f()')", "error: bad argument #2 to `show_msg_box' (bad argument)" },
        { "show_msg_box_ht(5) show_msg_box_ht() r = true", "boolean true" },
        { "r = is_msg_box_ht_visible()", "boolean false" },
        { "flash_top_msg_box_ht_button('Ok', 1)",
            "error: bad argument #2 to `flash_top_msg_box_ht_button' (bad argument)" },
        { "flash_top_msg_box_ht_button(nil, true)",
            "error: bad argument #1 to `flash_top_msg_box_ht_button' (bad argument)" },
        { "flash_top_msg_box_ht_button('Ok', true) r = true", "boolean true" },
        { "sl_on_skill_success({})", "error: bad argument #1 to `sl_on_skill_success' (bad argument)" },
        { "sl_on_skill_success('Spy') r = true", "boolean true" },
    };
    // All cases share one Lua state, so their order matters. set_pause(false) followed by
    // toggle_pause returns true and leaves the game paused. That is why the next toggle, with
    // extra arguments, returns false.
    for (const Case& c : cases) {
        EXPECT_EQ(run(c.chunk), c.expected) << c.chunk;
    }
}

TEST_F(ScriptFunctions, ReachTheApplication)
{
    gui_elements::Overlay* panel = gui.overlays()->create("Panel");
    // With modal true, the panel becomes the modal overlay, and is_paused then reports that
    // overlay as a pause.
    EXPECT_EQ(run("show_overlay('Panel', true)"), "nil ");
    EXPECT_TRUE(panel->isShown());
    EXPECT_EQ(gui.overlays()->getModalOverlay(), panel);
    EXPECT_EQ(run("r = is_paused()"), "boolean true") << "the modal overlay pauses";
    EXPECT_EQ(run("hide_overlay('Panel')"), "nil ");
    EXPECT_FALSE(panel->isShown());

    EXPECT_EQ(run("exit_from_game()"), "nil ");
    EXPECT_TRUE(application->quitRequested);
    // Cleared so that quit() has to set the flag again by itself.
    application->quitRequested = false;
    EXPECT_EQ(run("quit()"), "nil ");
    EXPECT_TRUE(application->quitRequested);

    // The C++ literal becomes the Lua text '..\\escape.txt', which reaches the function as
    // ..\escape.txt with one backslash. Nothing may then appear in the parent of the temporary
    // folder.
    EXPECT_EQ(run("save_visible_overlays('..\\\\escape.txt')"), "nil ");
    EXPECT_FALSE(std::filesystem::exists(m_temp.path().parent_path() / "escape.txt"));
}

TEST_F(ScriptFunctions, SwitchTheMusicAndTheEffects)
{
    // Created with new and deleted by hand at the end. The chunks are not given this pointer, so
    // the object must stay alive while they run.
    auto* media = new MediaCenter();
    EXPECT_EQ(run("set_background_enabled(false) set_sndfx_enabled(false)"), "nil ");
    EXPECT_FALSE(media->getMusic()->testFlag(BackgroundMusic::kEnabled));
    EXPECT_FALSE(media->areEffectsOn());
    EXPECT_EQ(run("set_background_enabled(true) set_sndfx_enabled(true)"), "nil ");
    EXPECT_TRUE(media->getMusic()->testFlag(BackgroundMusic::kEnabled));
    EXPECT_TRUE(media->areEffectsOn());
    delete media;
}

TEST_F(ScriptFunctions, ShowMessageBoxes)
{
    struct Case {
        const char* chunk;
        int32_t kind;
        WString text;
        std::string action;
    } plain[] = {
        { "show_msg_box(wstring.new('Sure?'), 'mbtYesNo', 'leave()')", 1, u"Sure?", "leave()" },
        { "show_msg_box('Narrow', 'mbtThreeButtons', '')", 2, u"Narrow", "" },
        { "show_msg_box({}, 'other', 'a()')", 0, u"", "a()" },
    };
    // box is reset before each case so that a previous case cannot satisfy the checks. The kind
    // follows the mbt text: mbtYesNo gives 1, mbtThreeButtons gives 2 and any other text gives 0.
    // A table as the text becomes an empty text, and a plain string is widened.
    for (const Case& c : plain) {
        box = {};
        EXPECT_EQ(run(c.chunk), "nil ") << c.chunk;
        EXPECT_EQ(box.kind, c.kind) << c.chunk;
        EXPECT_EQ(box.text, c.text) << c.chunk;
        EXPECT_EQ(box.action, c.action) << c.chunk;
    }

    box = {};
    // args alternates widget names and texts split on '|', so 'city|Paris' sets widget city to
    // Paris. The title becomes the box text, ids becomes the key, and hndl is passed through as
    // the actions.
    EXPECT_EQ(run("show_msg_box_ht({ ids = 'IDS_War', args = wstring.new('city|Paris'), title = "
                  "wstring.new('War'), "
                  "mbt = 'mbtYesNo', hndl = 'yes()|no()' })"),
        "nil ");
    EXPECT_EQ(box.kind, 1);
    EXPECT_EQ(box.text, u"War");
    EXPECT_EQ(box.action, "yes()|no()");
    EXPECT_EQ(box.key, "IDS_War");
    EXPECT_EQ(widgetTexts, (std::vector<std::pair<std::string, WString>> { { "city", u"Paris" } }));

    // Three parts fill nothing; fields of another type count as empty.
    widgetTexts.clear();
    EXPECT_EQ(
        run("show_msg_box_ht({ ids = 'IDS_War', args = wstring.new('a|b|c'), title = 'narrow', mbt = 3 })"),
        "nil ");
    EXPECT_TRUE(widgetTexts.empty());
    EXPECT_EQ(box.kind, 0);
    EXPECT_EQ(box.text, u"");
    // args must be a wide string: a plain Lua string sets nothing, even with an even number of
    // parts.
    EXPECT_EQ(run("show_msg_box_ht({ ids = 'IDS_War', args = 'city|Paris' })"), "nil ");
    EXPECT_TRUE(widgetTexts.empty()) << "a narrow args text is not taken";

    box = {};
    // When ids is not a string, the call returns before any hook runs, so box keeps the -1 left by
    // the reset.
    EXPECT_EQ(run("show_msg_box_ht({ ids = 12 })"), "nil ");
    EXPECT_EQ(box.kind, -1) << "without a string \"ids\" no box is shown";
}

TEST_F(ScriptFunctions, FlashAButtonOfTheBoxOnTop)
{
    // The button is found under the name the msgBoxHTName hook returns, followed by the button
    // name.
    gui_elements::PanelGuiElement* button = GuiToolkitScope::panel("MsgBoxHT/Ok");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(run("flash_top_msg_box_ht_button('Ok', true)"), "nil ");
    // boxVisible is still false here, so the call leaves the button unlit.
    EXPECT_FALSE(button->testFlag(gui_elements::GEF_LIGHTING)) << "no box on screen";

    boxVisible = true;
    EXPECT_EQ(run("r = is_msg_box_ht_visible()"), "boolean true");
    EXPECT_EQ(run("flash_top_msg_box_ht_button('Ok', true)"), "nil ");
    EXPECT_TRUE(button->testFlag(gui_elements::GEF_LIGHTING));
    // Switching on sets the default lighting material, a blink interval of 500 and a duration of
    // 0, the values the binding passes to the button.
    EXPECT_EQ(button->getLightingMaterialName(), "default_lighting_mat");
    EXPECT_EQ(button->getBlinkInterval(), 500u);
    EXPECT_EQ(button->getBlinkDuration(), 0u);
    EXPECT_EQ(
        run("flash_top_msg_box_ht_button('Ok', false) flash_top_msg_box_ht_button('Missing', true)"), "nil ");
    EXPECT_FALSE(button->testFlag(gui_elements::GEF_LIGHTING));
}

TEST_F(ScriptFunctions, FinishTacticLevelOnlyEndsABattle)
{
    // A console with its output list, which hears why.
    GuiToolkitScope::elements()->createAndRegisterElement(
        "GameConsole/ListBox", "ListBox", gui_elements::ElementMap::Instances);
    cv_showConsole->setBool(true);
    CConsole* console = CConsole::create();
    cv_showConsole->setBool(false);
    ASSERT_NE(console, nullptr);
    // On a strategic level the command ends nothing; it writes exactly one line to the console's
    // output list.
    application->levelType = LEVEL_STRATEGIC;
    EXPECT_EQ(run("FinishTacticLevel()"), "nil ");
    gui_elements::CListBoxGuiElement* output = console->getOutputList();
    ASSERT_NE(output, nullptr);
    ASSERT_EQ(output->getItemCount(), 1);
    EXPECT_EQ(output->getItemCaption(0), u"You can use this command only on Tactic Level.");
    // The console came from the static create, so it is released through the static destroy rather
    // than by the fixture.
    CConsole::destroy();
}

TEST_F(ScriptFunctions, CrashAppIsRefusedToTextFromData)
{
    QCC::LogCapture log;
    // doStringRestricted runs the chunk as text from data under the given name. It still returns
    // 0, and the refusal shows only as a warning in the log.
    EXPECT_EQ(scripts->doStringRestricted("crash_app()", "a test save"), 0);
    EXPECT_TRUE(log.contains("crash_app: refused for Lua text from data", "WARNING"));
}

TEST(ScriptFunctionsDeath, CrashAppEndsTheProcess)
{
    // A plain TEST, so the child builds its own script manager and bindings. The threadsafe style
    // re-runs the test binary for the child. The empty pattern accepts any output, so only the
    // process ending counts.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            ScriptMgr::ScriptManager scripts;
            AppScriptFunctions functions;
            scripts.doString("crash_app()");
        },
        "");
}
