// The console on the game's own overlay, driven as a player drives it: keys
// through the overlay manager, Enter in the input line, clicks on the lists;
// with the script manager running its Lua and the files in a temporary folder.
#include "app/console/CConsole.h"

#include "app/input/CDirectInput8.h"

#include "foundation/cvars/CVar.h"
#include "foundation/cvars/CVarCatalogue.h"
#include "foundation/files/MappedFile.h"
#include "foundation/files/WideLineFile.h"
#include "foundation/log/Log.h"
#include "foundation/script/ScriptManager.h"
#include "foundation/text/StringUtils.h"
#include "gui_elements/events/EventDispatcher.h"
#include "gui_elements/widgets/CListBoxGuiElement.h"
#include "gui_elements/widgets/TextBoxGuiElement.h"
#include "platform/DirectInputFeed.h"

#include "support/FontTestSupport.h"
#include "support/GuiTestSupport.h"
#include "support/LuaTestSupport.h"
#include "support/SavedCVar.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using gui_elements::CListBoxGuiElement;
using testing_support::GlyphPagesScope;
using testing_support::GuiToolkitScope;
using testing_support::SavedCVar;
using testing_support::ScopedCurrentDirectory;
using testing_support::TempDir;

namespace {

namespace fs = std::filesystem;

// Key codes handed to testing_support::keyEvent; only kGrave also gets a character in key().
enum : int32_t {
    kEscape = 1,
    kEnter = 28,
    kTab = 15,
    kGrave = 41,
    kUp = 200,
    kDown = 208,
    kDelete = 211,
};

// Relative names, so with the current directory moved into the temporary folder by the fixture,
// both files are made there.
const char* const kLog = "consoleLog.txt";
const char* const kCommands = "consoleCmdList.txt";

// Raw bytes, for an exact comparison with core::encodeWideLines; a missing file gives an empty
// string.
std::string fileBytes(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Decoded lines, so comparisons do not depend on how line ends are encoded.
std::vector<WString> fileLines(const char* path)
{
    std::vector<WString> lines;
    core::readWideLineFile(path, lines);
    return lines;
}

std::vector<WString> items(const CListBoxGuiElement* list)
{
    std::vector<WString> captions;
    for (int32_t i = 0; i < list->getItemCount(); ++i) {
        captions.push_back(list->getItemCaption(i));
    }
    return captions;
}

class ConsoleTest : public ::testing::Test {
protected:
    // Runs after all members are built, so the toolkit, glyph textures and current directory are
    // in place. Every log record raised while parsing the materials and loading Console.overlay
    // counts as a failure. Setting showConsole is what lets create() return a console (see
    // ExistsOnlyWhenWanted).
    void SetUp() override
    {
        ASSERT_TRUE(textures.ready());
        for (const char* folder : { "/Gui/Materials", "/Gui/Overlays" }) {
            gui.vfs->mount(std::string(KELMO_DATA_DIR) + folder, "filesystem");
        }
        gui.materials()->initialise();
        QCC::LogCapture log;
        gui.materials()->parseAllSources(".mat");
        ASSERT_TRUE(gui.overlays()->loadScriptFile("Console.overlay"));
        for (const auto& record : log.records()) {
            ADD_FAILURE() << record.text;
        }
        cv_consoleLogFName->setFromString(kLog);
        cv_consoleCmdListFName->setFromString(kCommands);
        cv_showConsole->setBool(true);
    }

    // Tests may destroy the console themselves or never create one, so this destroy has to cope
    // with having no instance.
    void TearDown() override { CConsole::destroy(); }

    CConsole* start()
    {
        // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that
        // returns a value.
        CConsole* console = CConsole::create();
        EXPECT_NE(console, nullptr);
        return console;
    }

    // A key as input reports it, through the overlay manager.
    bool key(int32_t code, uint32_t modifiers = 0, int32_t id = gui_elements::KE_RELEASED)
    {
        // A release with no modifiers unless asked. The grave key also carries its character, so
        // an input line holding the focus can type it while the console takes the key. The result
        // tells whether any handler consumed the event.
        gui_elements::KeyEvent event = testing_support::keyEvent(id, code);
        event.modifiers = modifiers;
        if (code == kGrave) {
            event.keyChar = u'`';
        }
        gui.overlays()->processEvent(&event);
        return event.consumed;
    }

    // Types the text into the input line and presses Enter.
    void enter(CConsole* console, const WString& text)
    {
        // The caption is set directly rather than typed; callers show the console with toggle()
        // before entering.
        console->getInputLine()->setCaption(text);
        key(kEnter);
    }

    static WString input(const CConsole* console) { return console->getInputLine()->getCaption(); }

    // Declared before folder so the temporary folder exists before the current directory moves
    // into it, and gui is built after the move.
    TempDir dir;
    ScopedCurrentDirectory folder { dir.path() };
    // Not the data folder itself: a console file a game left there is no test's.
    GuiToolkitScope gui { 1024, 768, std::string(KELMO_DATA_DIR) + "/Gui" };
    GlyphPagesScope textures;
    ScriptMgr::ScriptManager scripts;
    SavedCVar savedLog { cv_consoleLogFName };
    SavedCVar savedCommands { cv_consoleCmdListFName };
    SavedCVar savedShow { cv_showConsole };
    SavedCVar savedMode { cv_consoleMode };
};

} // namespace

TEST_F(ConsoleTest, ExistsOnlyWhenWanted)
{
    cv_showConsole->setBool(false);
    EXPECT_EQ(CConsole::create(), nullptr);
    EXPECT_FALSE(CConsole::isVisible());
    // With no console, printing simply returns.
    consolePrintW(u"nobody hears this");

    cv_showConsole->setBool(true);
    CConsole* console = start();
    EXPECT_EQ(CConsole::create(), console) << "one console";
    EXPECT_EQ(CConsole::getInstance(), console);
    CConsole::destroy();
    EXPECT_EQ(CConsole::getInstance(), nullptr);
}

TEST_F(ConsoleTest, FitsItsListsToTheBand)
{
    CConsole* console = start();
    // The band is the top half of a 1024 x 768 screen.
    EXPECT_FLOAT_EQ(console->getOutputList()->getPixelWidth(), 1024.0f);
    // Half of 768 is 384: the output list is 384 - 30 = 354 pixels tall and the input line's top
    // lies 22 pixels above the band's bottom edge, at 362.
    EXPECT_FLOAT_EQ(console->getOutputList()->getPixelHeight(), 384.0f - 30.0f);
    EXPECT_FLOAT_EQ(console->getInputLine()->getPixelLeft(), 0.0f);
    EXPECT_FLOAT_EQ(console->getInputLine()->getPixelTop(), 384.0f - 22.0f);
    EXPECT_FLOAT_EQ(console->getInputLine()->getPixelWidth(), 1024.0f);
    // The hint list stays hidden until Tab finds candidates.
    EXPECT_FALSE(console->getHintList()->isVisible());
}

TEST_F(ConsoleTest, ItsKeyTogglesItFromAnySource)
{
    CConsole* console = start();
    gui_elements::Overlay* overlay = gui.overlays()->getOverlay(CConsole::OverlayName);
    ASSERT_NE(overlay, nullptr);
    gui_elements::EventDispatcher* dispatcher = gui.overlays()->getDispatcher();

    // Another element holds the focus.
    gui_elements::PanelGuiElement* other = GuiToolkitScope::panel("Other", 0.5f, 0.9f, 0.1f, 0.1f);
    // With another panel focused the input line cannot see the key, so the console toggles on the
    // key itself; on showing it becomes the modal overlay, takes the focus and the grave character
    // is not typed.
    dispatcher->setKeyFocus(other->asPositionTarget());
    EXPECT_TRUE(key(kGrave));
    EXPECT_TRUE(CConsole::isVisible());
    EXPECT_TRUE(overlay->isShown());
    EXPECT_EQ(gui.overlays()->getModalOverlay(), overlay);
    EXPECT_EQ(dispatcher->getKeyFocus(), console->getInputLine()->asPositionTarget());
    EXPECT_TRUE(input(console).empty());

    // Now the input line has it: it takes the character, the console the key.
    EXPECT_TRUE(key(kGrave));
    // Hiding clears the key focus, so the game gets its keys back.
    EXPECT_FALSE(CConsole::isVisible());
    EXPECT_FALSE(overlay->isShown());
    EXPECT_EQ(dispatcher->getKeyFocus(), nullptr);

    key(kGrave);
    ASSERT_TRUE(CConsole::isVisible());
    // Escape hides the console as the grave key does.
    EXPECT_TRUE(key(kEscape));
    EXPECT_FALSE(CConsole::isVisible());
    EXPECT_FALSE(key(kEscape)) << "a hidden console leaves Escape to the game";

    // The script function does the same.
    EXPECT_EQ(scripts.doString("toggle()"), 0);
    EXPECT_TRUE(CConsole::isVisible());
}

// Keys as the keyboard reads them, straight into the GUI.
void toOverlays(gui_elements::KeyEvent* event)
{
    gui_elements::OverlayManager::getInstance()->processEvent(event);
}

void sdlKey(SDL_Scancode scancode, bool down)
{
    // Value-initialised, so every field but type, state and scancode is zero.
    SDL_Event event {};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.scancode = scancode;
    platform::dispatchInputEvent(event);
}

// Keys reach the console only when pollKeyboard runs, and "print(" and "1+1)" come from two polls,
// so the expected input shows that no key of either batch is lost. Shifted 9, = and 0 give the
// brackets and the plus; Return in a third poll runs the line, echoing it and printing 2.
TEST_F(ConsoleTest, EveryKeyTypedWithinATickReachesTheInputLine)
{
    platform::WindowSettings settings;
    settings.headless = true;
    // The window is needed by createKeyboard and is destroyed only after the inner block has
    // destroyed the keyboard.
    HWND window = platform::createWindow(settings, DefWindowProcA);
    {
        CDirectInput8 keyboard;
        ASSERT_EQ(keyboard.create(nullptr), DI_OK);
        ASSERT_EQ(keyboard.createKeyboard(window), 0);
        keyboard.acquire();
        // Both callbacks feed the overlays, so key presses and typed characters both reach the
        // GUI.
        keyboard.keyboard.callback = toOverlays;
        keyboard.keyboard.typedCallback = toOverlays;
        CConsole* console = start();
        console->toggle();

        // Each tick's keys go down and up before the tick reads them.
        auto tap = [](SDL_Scancode code, bool shifted) {
            if (shifted) {
                sdlKey(SDL_SCANCODE_LSHIFT, true);
            }
            sdlKey(code, true);
            sdlKey(code, false);
            if (shifted) {
                sdlKey(SDL_SCANCODE_LSHIFT, false);
            }
        };
        for (SDL_Scancode code :
            { SDL_SCANCODE_P, SDL_SCANCODE_R, SDL_SCANCODE_I, SDL_SCANCODE_N, SDL_SCANCODE_T }) {
            tap(code, false);
        }
        tap(SDL_SCANCODE_9, true);
        keyboard.pollKeyboard();
        tap(SDL_SCANCODE_1, false);
        tap(SDL_SCANCODE_EQUALS, true);
        tap(SDL_SCANCODE_1, false);
        tap(SDL_SCANCODE_0, true);
        keyboard.pollKeyboard();
        EXPECT_EQ(input(console), u"print(1+1)");
        tap(SDL_SCANCODE_RETURN, false);
        keyboard.pollKeyboard();
        EXPECT_EQ(items(console->getOutputList()), (std::vector<WString> { u"print(1+1)", u"2" }));
        EXPECT_TRUE(input(console).empty());
    }
    DestroyWindow(window);
}

TEST_F(ConsoleTest, VariablesAreShownAndSet)
{
    // Any integer variable serves; SavedCVar restores its value after the test.
    CVar* variable = cv_g_MemoryForDisableAllGrass;
    SavedCVar saved { variable };
    const std::string name = variable->name;
    CConsole* console = start();
    console->toggle();

    struct Step {
        WString typed;
        int32_t value;
        WString printed;
        WString inputAfter;
    };
    const Step steps[] = {
        { stringToWide(name + " 5"), 5, stringToWide(name + " 5"), u"" },
        // The name alone shows the help and the value, and leaves the input
        // empty: a value put there would have the next typed text appended.
        { stringToWide(name), 5, stringToWide(name + " 5"), u"" },
        // Blanks before the name do not shift the value.
        { stringToWide("   " + name + " \t 42"), 42, stringToWide(name + " 42"), u"" },
        { stringToWide(name + "   7 trailing words"), 7, stringToWide(name + " 7"), u"" },
    };
    for (const Step& step : steps) {
        enter(console, step.typed);
        // The values run 5, still 5 after the query, then 42 and 7, as leading blanks and trailing
        // words are ignored.
        EXPECT_EQ(variable->intValue(), step.value) << wideToString(step.typed);
        const std::vector<WString> shown = items(console->getOutputList());
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown.back(), step.printed);
        EXPECT_EQ(input(console), step.inputAfter);
        // No output row stays selected after Enter.
        EXPECT_EQ(console->getOutputList()->getSelectedIndex(), -1);
    }
    // Index 1 holds the help because the first step added one line, the value, and the query then
    // added the help before the value.
    EXPECT_EQ(items(console->getOutputList())[1], stringToWide(name + " : " + variable->help));
    // The log holds every output line; the command file holds each command in its printed form, so
    // "   name \t 42" is stored as "name 42" and "name   7 trailing words" as "name 7".
    EXPECT_EQ(fileLines(kLog), items(console->getOutputList()));
    // The commands as typed (a set in the form it printed), never an answer.
    EXPECT_EQ(fileLines(kCommands),
        (std::vector<WString> { stringToWide(name + " 5"), stringToWide(name), stringToWide(name + " 42"),
            stringToWide(name + " 7") }));

    // Typing after a query starts a new line.
    enter(console, stringToWide(name));
    console->getInputLine()->setCaption(console->getInputLine()->getCaption() + u"x = 1");
    EXPECT_EQ(input(console), u"x = 1");

    // Blanks alone do nothing at all.
    const int32_t before = console->getOutputList()->getItemCount();
    // Blank-only input adds no output line.
    enter(console, u"  \t ");
    EXPECT_EQ(console->getOutputList()->getItemCount(), before);
}

TEST_F(ConsoleTest, LuaLinesRunAndAreRecordedOnce)
{
    CConsole* console = start();
    console->toggle();
    // An assignment echoes only itself in the output.
    enter(console, u"answer = 40 + 2");
    EXPECT_EQ(scripts.getGlobal("answer").getNumber(), 42.0);
    EXPECT_TRUE(input(console).empty());

    enter(console, u"print(1+1)");
    enter(console, u"print('plain')");
    enter(console, u"printw(wstring.new('wide'))");
    enter(console, u"print(1+1)");
    enter(console, u"print(907.7677)");
    // Each line is echoed before what it prints; the second print(1+1) echoes and prints again
    // though it is recorded as a command once.
    EXPECT_EQ(items(console->getOutputList()),
        (std::vector<WString> { u"answer = 40 + 2", u"print(1+1)", u"2", u"print('plain')", u"plain",
            u"printw(wstring.new('wide'))", u"wide", u"print(1+1)", u"2", u"print(907.7677)", u"907.7677" }));
    // Only what was typed is a command; a printed number is recorded in the
    // log, never offered by Up as a command.
    EXPECT_EQ(console->getCommandList(),
        (std::vector<WString> { u"answer = 40 + 2", u"print(1+1)", u"print('plain')",
            u"printw(wstring.new('wide'))", u"print(907.7677)" }));
    // In history mode the repeated print(1+1) keeps its first place in the command list;
    // command-list mode moves it to the end instead (see
    // CommandListModeKeepsEachCommandOnceAndDeletesWithShiftDelete).
    EXPECT_EQ(fileLines(kCommands), console->getCommandList());
    EXPECT_EQ(fileLines(kLog), items(console->getOutputList()));
    // The lines fill the history from slot 1 in order: echo, echo, "2", echo.
    EXPECT_EQ(console->getHistory()[3], u"2");
    EXPECT_EQ(console->getHistory()[4], u"print('plain')");

    // Every other value prints as Lua's print writes it.
    console->getOutputList()->clear();
    EXPECT_EQ(scripts.doString("print(nil) print(true) print(false) print(wstring.new('Kiel')) print(-0.5) "
                               "print(1e20) print({})"),
        0);
    const std::vector<WString> printed = items(console->getOutputList());
    ASSERT_EQ(printed.size(), 7u);
    EXPECT_EQ(std::vector<WString>(printed.begin(), printed.begin() + 6),
        (std::vector<WString> { u"nil", u"true", u"false", u"Kiel", u"-0.5", u"1e+020" }));
    // A table prints as "table: " followed by an address, so only the prefix is compared.
    EXPECT_EQ(printed[6].rfind(u"table: ", 0), 0u) << wideToString(printed[6]);

    // A wrong argument is a script error.
    EXPECT_EQ(scripts.doString(testing_support::kCollectAlerts), 0);
    // After kCollectAlerts has run, this failing call leaves a message containing "bad argument"
    // in the global alerts.
    EXPECT_NE(scripts.doString("set_mode({})"), 0);
    EXPECT_NE(
        testing_support::lastAlert(scripts.getGlobal("alerts")).find("bad argument"), std::string::npos);
    EXPECT_NE(scripts.doString("printw({})"), 0);
    // An unknown mode name is no script error, and the console stays in history mode.
    EXPECT_EQ(scripts.doString("set_mode('nonsense')"), 0);
    EXPECT_EQ(console->getMode(), CConsole::modeHistory);
}

TEST_F(ConsoleTest, LuaErrorsShowInTheConsoleAsInTheLog)
{
    CConsole* console = start();
    console->toggle();
    // Captured before Enter, so the error written to the log is seen.
    QCC::LogCapture log;
    enter(console, u"no_such_function(1)");
    const std::vector<WString> shown = items(console->getOutputList());
    ASSERT_GE(shown.size(), 2u);
    EXPECT_EQ(shown[0], u"no_such_function(1)");
    EXPECT_NE(wideToString(shown[1]).find("no_such_function"), std::string::npos) << wideToString(shown[1]);
    EXPECT_TRUE(log.contains("no_such_function"));
    // The failing line is still recorded as a command.
    EXPECT_EQ(console->getCommandList(), (std::vector<WString> { u"no_such_function(1)" }));

    // Gone with the console: later errors reach the log alone.
    CConsole::destroy();
    // After destroy the error still reaches the log and doString still reports failure.
    EXPECT_NE(scripts.doString("error('after the console')"), 0);
    EXPECT_TRUE(log.contains("after the console"));
}

TEST_F(ConsoleTest, HelpAndClear)
{
    CConsole* console = start();
    // help() runs with the console hidden; its five lines sit between two rules of 37 dashes.
    ASSERT_EQ(scripts.doString("help()"), 0);
    const WString rule(37, u'-');
    EXPECT_EQ(items(console->getOutputList()),
        (std::vector<WString> { rule, u"help() - commands help", u"toggle() - toggle the console",
            u"clear() - clear history", u"print() - print string or number", u"printw() - print wide string",
            rule }));
    console->addLine(u"kept", true);
    // clear() empties only the output list: the history slot and the log keep their lines.
    ASSERT_EQ(scripts.doString("clear()"), 0);
    EXPECT_EQ(console->getOutputList()->getItemCount(), 0);
    EXPECT_EQ(console->getHistory()[1], u"kept") << "the history stays";
    EXPECT_EQ(fileLines(kLog),
        (std::vector<WString> { rule, u"help() - commands help", u"toggle() - toggle the console",
            u"clear() - clear history", u"print() - print string or number", u"printw() - print wide string",
            rule, u"kept" }))
        << "so does the log";
}

TEST_F(ConsoleTest, TheHistoryRingWrapsAndTheOutputKeeps64Lines)
{
    CConsole* console = start();
    for (int i = 1; i <= 70; ++i) {
        console->addLine(stringToWide("line " + std::to_string(i)), false);
    }
    EXPECT_EQ(console->getHistoryIndex(), 70 % CConsole::kHistorySize);
    EXPECT_EQ(console->getHistory()[0], u"line 64");
    EXPECT_EQ(console->getHistory()[6], u"line 70");
    EXPECT_EQ(console->getHistory()[7], u"line 7");
    CListBoxGuiElement* output = console->getOutputList();
    ASSERT_EQ(output->getItemCount(), 64);
    EXPECT_EQ(output->getItemCaption(0), u"line 7");
    EXPECT_EQ(output->getItemCaption(63), u"line 70");

    for (int i = 0; i < 5; ++i) {
        consolePrintW(u"printed");
    }
    EXPECT_EQ(output->getItemCount(), 69) << "printing alone does not trim";
    // Printed rows are trimmed only when addLine adds a line, so 69 rows stay 69.
    console->addLine(u"line 71", false);
    EXPECT_EQ(output->getItemCount(), 69) << "one line in, one out";

    // Refilled from the ring in slot order, not in the order of recording.
    console->setMode(CConsole::modeHistory);
    ASSERT_EQ(output->getItemCount(), 64);
    EXPECT_EQ(output->getItemCaption(0), u"line 64");
    EXPECT_EQ(output->getItemCaption(7), u"line 71");
    EXPECT_EQ(output->getItemCaption(8), u"line 8");
    // addLine with false writes nothing to the log.
    EXPECT_TRUE(fileLines(kLog).empty()) << "nothing was recorded";
}

TEST_F(ConsoleTest, CommandListModeKeepsEachCommandOnceAndDeletesWithShiftDelete)
{
    CConsole* console = start();
    console->toggle();
    enter(console, u"a = 1");
    enter(console, u"b = 2");
    // Switching by script shows the command list in the output.
    ASSERT_EQ(scripts.doString("set_mode('modeCmdList')"), 0);
    ASSERT_EQ(console->getMode(), CConsole::modeCmdList);
    CListBoxGuiElement* output = console->getOutputList();
    EXPECT_EQ(items(output), (std::vector<WString> { u"a = 1", u"b = 2" }));

    enter(console, u"c = 3");
    enter(console, u"a = 1");
    const std::vector<WString> moved { u"b = 2", u"c = 3", u"a = 1" };
    EXPECT_EQ(items(output), moved) << "entered again, a command moves to the end";
    EXPECT_EQ(console->getCommandList(), moved);
    EXPECT_EQ(fileLines(kCommands), moved);

    // Row 1 is "c = 3".
    output->setSelectedIndex(1);
    struct Press {
        uint32_t modifiers;
        bool taken;
    };
    // Only Shift alone deletes.
    for (const Press& press :
        { Press { 0, true }, Press { gui_elements::ME_BTN_SHIFT | gui_elements::ME_BTN_CTRL, true },
            Press { gui_elements::ME_BTN_SHIFT | gui_elements::ME_BTN_ALT, true } }) {
        // Delete with no modifiers, Shift with Ctrl or Shift with Alt is consumed by the input
        // line yet removes nothing.
        EXPECT_EQ(key(kDelete, press.modifiers), press.taken) << "the input line takes every Delete";
        EXPECT_EQ(console->getCommandList(), moved) << press.modifiers;
    }
    // Shift alone removes "c = 3" from the list, the file and the output, and selects the row
    // before it.
    key(kDelete, gui_elements::ME_BTN_SHIFT);
    const std::vector<WString> left { u"b = 2", u"a = 1" };
    EXPECT_EQ(console->getCommandList(), left);
    EXPECT_EQ(fileLines(kCommands), left);
    EXPECT_EQ(items(output), left);
    EXPECT_EQ(output->getSelectedIndex(), 0);

    // Deleting row 0, "b = 2", leaves "a = 1" selected at row 0.
    key(kDelete, gui_elements::ME_BTN_SHIFT);
    EXPECT_EQ(console->getCommandList(), (std::vector<WString> { u"a = 1" }));
    EXPECT_EQ(output->getSelectedIndex(), 0) << "the first when there is none before";

    // In history mode Shift+Delete leaves the commands alone.
    console->setMode(CConsole::modeHistory);
    output->setSelectedIndex(0);
    key(kDelete, gui_elements::ME_BTN_SHIFT);
    EXPECT_EQ(console->getCommandList(), (std::vector<WString> { u"a = 1" }));
}

TEST_F(ConsoleTest, ShiftDeleteRemovesTheCommandTheRowShows)
{
    CConsole* console = start();
    console->toggle();
    console->setMode(CConsole::modeCmdList);
    // Set before typing, so each command and the printed line join the output as they come.
    enter(console, u"x1 = 1");
    consolePrintW(u"a printed line");
    enter(console, u"x2 = 2");
    CListBoxGuiElement* output = console->getOutputList();
    ASSERT_EQ(items(output), (std::vector<WString> { u"x1 = 1", u"a printed line", u"x2 = 2" }));

    // Row 2 is the second command, which is entry 1 of the command list.
    output->setSelectedIndex(2);
    key(kDelete, gui_elements::ME_BTN_SHIFT);
    EXPECT_EQ(console->getCommandList(), (std::vector<WString> { u"x1 = 1" }));
    EXPECT_EQ(fileLines(kCommands), (std::vector<WString> { u"x1 = 1" }));

    // A printed row is no command: it goes from the list, the commands stay.
    output->setSelectedIndex(1);
    key(kDelete, gui_elements::ME_BTN_SHIFT);
    EXPECT_EQ(console->getCommandList(), (std::vector<WString> { u"x1 = 1" }));
    EXPECT_EQ(items(output), (std::vector<WString> { u"x1 = 1" }));
}

TEST_F(ConsoleTest, TabCompletesVariablesAndGlobals)
{
    // One global function and one global number whose names begin with "g_ticks".
    ASSERT_EQ(scripts.doString("g_ticksHelper = function() end g_ticksBySecNote = 1"), 0);
    CConsole* console = start();
    console->toggle();
    CListBoxGuiElement* hint = console->getHintList();

    console->getInputLine()->setCaption(u"g_ticks");
    EXPECT_TRUE(key(kTab));
    EXPECT_TRUE(console->isHintShown());
    EXPECT_TRUE(hint->isVisible());
    // Besides the two Lua globals a name without parentheses is offered; both globals get "()"
    // though one is a number.
    EXPECT_EQ(
        items(hint), (std::vector<WString> { u"g_ticksBySec", u"g_ticksBySecNote()", u"g_ticksHelper()" }));
    EXPECT_EQ(input(console), u"g_ticks") << "Tab alone changes no text";

    // Up and Down walk the hint list while it shows.
    key(kUp);
    // Up from no selection goes to the last hint and copies it into the input line; Down then
    // wraps from 2 to 0.
    EXPECT_EQ(hint->getSelectedIndex(), 2);
    EXPECT_EQ(input(console), u"g_ticksHelper()");
    key(kDown);
    EXPECT_EQ(hint->getSelectedIndex(), 0);
    EXPECT_EQ(input(console), u"g_ticksBySec");

    // Escape closes the hint first, then the console.
    EXPECT_TRUE(key(kEscape));
    // The first Escape only closes the hint.
    EXPECT_FALSE(console->isHintShown());
    EXPECT_FALSE(hint->isVisible());
    EXPECT_TRUE(CConsole::isVisible());

    for (const WString& text : { WString(u"zzz_nothing"), WString(u"") }) {
        console->getInputLine()->setCaption(text);
        // Neither a text with no match nor an empty text opens the hint or changes the input.
        key(kTab);
        EXPECT_FALSE(console->isHintShown()) << wideToString(text);
        EXPECT_EQ(input(console), text);
    }
    // Lua's own names complete too, each once.
    const std::vector<std::string> candidates = CConsole::collectCandidates("pri");
    // collectCandidates is static and offers Lua's print next to the console's printw.
    EXPECT_NE(std::find(candidates.begin(), candidates.end(), "print()"), candidates.end());
    EXPECT_NE(std::find(candidates.begin(), candidates.end(), "printw()"), candidates.end());
}

TEST_F(ConsoleTest, UpAndDownWrapAroundTheOutput)
{
    CConsole* console = start();
    console->toggle();
    for (const char16_t* line : { u"one", u"two", u"three" }) {
        console->addLine(line, false);
    }
    CListBoxGuiElement* output = console->getOutputList();
    struct Step {
        int32_t code;
        int32_t selected;
    };
    // From no selection Up goes to the last line; from the ends both wrap.
    const Step steps[] = { { kUp, 2 }, { kUp, 1 }, { kUp, 0 }, { kUp, 2 }, { kDown, 0 }, { kDown, 1 } };
    for (const Step& step : steps) {
        // Each key is consumed and copies the selected caption into the input line.
        EXPECT_TRUE(key(step.code));
        EXPECT_EQ(output->getSelectedIndex(), step.selected);
        EXPECT_EQ(input(console), output->getItemCaption(step.selected));
    }
}

TEST_F(ConsoleTest, ClickingALineCopiesItIntoTheInput)
{
    CConsole* console = start();
    console->toggle();
    console->addLine(u"picked", false);
    CListBoxGuiElement* output = console->getOutputList();
    output->setSelectedIndex(0);
    // Clearing the focus first lets the later check show that the click gave it to the input line.
    gui.overlays()->getDispatcher()->setKeyFocus(nullptr);

    gui_elements::MouseEvent click = testing_support::mouseEvent(gui_elements::ME_CLICKED, 0.1f, 0.1f);
    // The source marks the click as coming from the output list.
    click.source = static_cast<gui_elements::MouseTarget*>(output);
    console->mouseClicked(&click);
    EXPECT_EQ(input(console), u"picked");
    EXPECT_EQ(gui.overlays()->getDispatcher()->getKeyFocus(), console->getInputLine()->asPositionTarget());

    console->getInputLine()->setCaption(u"kept");
    click.button = 1;
    console->mouseClicked(&click);
    EXPECT_EQ(input(console), u"kept") << "only the left button";
}

TEST_F(ConsoleTest, FilesCarryTheOutputAndCommandsToTheNextStart)
{
    {
        CConsole* console = start();
        console->toggle();
        enter(console, u"x = 1");
        enter(console, u"print(7)");
        consolePrintW(u"not recorded");
        // The repeated "x = 1" is not added to the commands again.
        enter(console, u"x = 1");
        CConsole::destroy();
    }
    // Each distinct command once, in order of first entry, in exactly the bytes encodeWideLines
    // gives; no ".tmp" file is left beside it.
    EXPECT_EQ(fileBytes(kCommands), core::encodeWideLines({ u"x = 1", u"print(7)" }));
    EXPECT_FALSE(fs::exists(dir.path() / (std::string(kCommands) + ".tmp")));
    const std::vector<WString> log { u"x = 1", u"print(7)", u"7", u"not recorded", u"x = 1" };
    // The log keeps every output line in order, the printed one included.
    EXPECT_EQ(fileLines(kLog), log);

    CConsole* console = start();
    // On the next start the log refills the output and the history, its fifth line in slot 5, and
    // the command file refills the command list.
    EXPECT_EQ(items(console->getOutputList()), log);
    EXPECT_EQ(console->getHistory()[5], u"x = 1");
    EXPECT_EQ(console->getCommandList(), (std::vector<WString> { u"x = 1", u"print(7)" }));
}

TEST_F(ConsoleTest, DamagedFilesLoadWhatTheyHoldWhole)
{
    // A log cut in the middle of a code unit, a command file with a line twice.
    std::string log = core::encodeWideLines({ u"whole", u"cut" });
    // Five bytes are cut off the end of the log.
    log.resize(log.size() - 5);
    std::ofstream(kLog, std::ios::binary) << log;
    std::ofstream(kCommands, std::ios::binary) << core::encodeWideLines({ u"a", u"b", u"a" });
    cv_consoleMode->setFromString("modeCmdList");

    CConsole* console = start();
    EXPECT_EQ(console->getHistory()[1], u"whole");
    EXPECT_EQ(console->getHistory()[2], u"cut");
    // The duplicate "a" loads once.
    EXPECT_EQ(console->getCommandList(), (std::vector<WString> { u"a", u"b" }));
    EXPECT_EQ(console->getMode(), CConsole::modeCmdList) << "the mode of \"consoleMode\"";
    // With consoleMode set before start, the console opens in command-list mode and shows the
    // commands.
    EXPECT_EQ(items(console->getOutputList()), (std::vector<WString> { u"a", u"b" }));
}

TEST_F(ConsoleTest, AFileThatCannotBeReadIsNotWrittenOver)
{
    const std::string log = core::encodeWideLines({ u"from an earlier game" });
    std::ofstream(kLog, std::ios::binary) << log;
    QCC::LogCapture captured;
    {
        // Held while the console starts: its lines cannot be had.
        MappedFile holder((dir.path() / kLog).string(), 0, MappedFile::modeRead);
        ASSERT_TRUE(holder.isOpen());
        start();
    }
    // The unreadable log is reported as a warning.
    EXPECT_TRUE(captured.contains("cannot be read", "WARNING"));
    CConsole* console = CConsole::getInstance();
    ASSERT_NE(console, nullptr);
    console->addLine(u"this game", true);
    console->rememberCommand(u"this game");
    // Later lines are not written to that log, so its bytes from the earlier game survive, while
    // the command file is still written.
    EXPECT_EQ(fileBytes(kLog), log);
    EXPECT_EQ(fileLines(kCommands), (std::vector<WString> { u"this game" }));
}

TEST_F(ConsoleTest, WorksWithoutItsElements)
{
    // Both elements are gone before start; the missing message element is reported as a warning,
    // and recording and toggling still work without them.
    GuiToolkitScope::elements()->destroyElement("GameConsole/Message", gui_elements::ElementMap::Instances);
    GuiToolkitScope::elements()->destroyElement("GameConsole/ListBox", gui_elements::ElementMap::Instances);
    QCC::LogCapture log;
    CConsole* console = start();
    EXPECT_TRUE(log.contains("\"GameConsole/Message\" is missing", "WARNING"));
    console->addLine(u"still recorded", true);
    console->rememberCommand(u"still recorded");
    consolePrintW(u"dropped");
    // The printed line is dropped; only the command reaches a file here.
    EXPECT_EQ(fileLines(kCommands), (std::vector<WString> { u"still recorded" }));
    key(kGrave);
    EXPECT_TRUE(CConsole::isVisible());
    key(kGrave);
    EXPECT_FALSE(CConsole::isVisible());
}
