// CConsole: the in-game developer console, a modal overlay "ConsoleOverlay"
// with an output list, an input line and a hint list.
//
// A line confirmed with Enter is either a console variable (shown, or set
// when a value follows its name) or Lua text for the script manager. The
// console keeps a ring of the last 64 recorded lines, a list of the commands
// entered ("consoleCmdListFName") and a log of its output
// ("consoleLogFName"), both in the wide line format of WideLineFile.h and
// both read back at the next start; Tab completes names of console
// variables and Lua globals.
//
// There is at most one console, made at start-up when "showConsole" is set
// and deleted by shutdown; the free print functions below do nothing
// without it. The elements are the GUI manager's: the console only points
// at them and must be deleted before they go. Main thread only.
#pragma once

#include "foundation/script/ScriptFunctions.h"
#include "gui_elements/events/EventListener.h"
#include "platform/CodePage.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace gui_elements {
class CListBoxGuiElement;
struct GuiEvent;
class GuiElement;
class TextBoxGuiElement;
} // namespace gui_elements

class CConsole : public gui_elements::ActionListener,
                 public gui_elements::MouseListener,
                 public gui_elements::KeyListener {
public:
    static constexpr int32_t kHistorySize = 64;
    // The output list keeps this many lines in history mode.
    static constexpr int32_t kMaxOutputLines = 64;
    static constexpr int32_t modeHistory = 0;
    static constexpr int32_t modeCmdList = 1;

    static const char* const OverlayName; // "ConsoleOverlay"

    // Makes the console when "showConsole" is true and there is none yet;
    // returns the console, or null.
    static CConsole* create();
    static CConsole* getInstance();
    // A console exists and is shown.
    static bool isVisible();
    // Deletes the console, which first detaches it from its elements;
    // nothing without one.
    static void destroy();
    // The mode of a name ("modeHistory" 0, "modeCmdList" 1), or -1.
    static int32_t modeFromName(const std::string& name);

    CConsole();
    ~CConsole() override;
    CConsole(const CConsole&) = delete;
    CConsole& operator=(const CConsole&) = delete;

    // Shows the overlay modally with an empty input line that has the keyboard
    // focus, or hides it and clears the focus.
    void toggle();
    // The recorded print: into the history ring and the output list, and
    // with `record` into the log file. Only what the player typed joins the
    // command list (rememberCommand): Up must never offer an output line
    // as a command.
    void addLine(const WString& text, bool record);
    // Puts a typed command at the end of the command list (once) and
    // writes the command file.
    void rememberCommand(const WString& command);
    // Refills the output list from the history (0) or the command list (1);
    // other values leave it empty.
    void setMode(int32_t mode);
    // Appends a line to the output list only.
    void print(const WString& text);

    void actionPerformed(gui_elements::ActionEvent* event) override;
    void mouseClicked(gui_elements::MouseEvent* event) override;
    void keyPressed(gui_elements::KeyEvent* event) override;
    void mouseEntered(gui_elements::MouseEvent*) override { }
    void mouseExited(gui_elements::MouseEvent*) override { }
    void mousePressed(gui_elements::MouseEvent*) override { }
    void mouseReleased(gui_elements::MouseEvent*) override { }
    void keyReleased(gui_elements::KeyEvent*) override { }
    void keyClicked(gui_elements::KeyEvent*) override { }

    // The completions of a narrow text: console variables in name order,
    // then Lua globals with "()"; none for an empty text.
    static std::vector<std::string> collectCandidates(const std::string& text);

    bool isShown() const { return m_visible; }
    int32_t getMode() const { return m_mode; }
    bool isHintShown() const { return m_hintShown; }
    int32_t getHistoryIndex() const { return m_historyIndex; }
    const std::array<WString, kHistorySize>& getHistory() const { return m_history; }
    const std::vector<WString>& getCommandList() const { return m_commandList; }
    gui_elements::TextBoxGuiElement* getInputLine() const { return m_message; }
    gui_elements::CListBoxGuiElement* getOutputList() const { return m_listBox; }
    gui_elements::CListBoxGuiElement* getHintList() const { return m_cmdsHint; }

    // Script functions ("toggle", "print", "printw", "clear", "help", "set_mode").
    void scriptToggle();
    // Any value, as Lua's own print writes it: numbers as "%.14g", nil,
    // booleans, strings and wide strings as their text.
    void scriptPrint(LuaPlus::LuaObject value);
    void scriptPrintW(WString text);
    void scriptClear();
    void scriptHelp();
    void scriptSetMode(std::string name);

private:
    void findElements();
    void layoutElements();
    void loadFiles();
    void attachListeners();
    void detachListeners();
    void runInput();
    void complete();
    // Up (-1) or Down (+1) in the hint list while it shows, else in the output list.
    void stepSelection(int32_t step);
    void removeSelectedCommand();
    void hideHint();
    void setInput(const WString& text);
    WString getInput() const;
    void focusInput();
    void scrollOutputToEnd();
    bool commandListHolds(const WString& text) const;
    void writeLog();
    void writeCommands();
    bool fromInputLine(const gui_elements::GuiEvent& event) const;
    // The script manager's alerts (Lua errors), line by line, as recorded output.
    static void showScriptAlert(const std::string& text);

    gui_elements::TextBoxGuiElement* m_message = nullptr;
    bool m_visible = false;
    std::array<WString, kHistorySize> m_history;
    int32_t m_historyIndex = 0;
    gui_elements::CListBoxGuiElement* m_listBox = nullptr;
    std::vector<WString> m_commandList;
    int32_t m_mode = modeHistory;
    bool m_hintShown = false;
    gui_elements::CListBoxGuiElement* m_cmdsHint = nullptr;
    gui_elements::GuiElement* m_backPanel = nullptr;
    ScriptMgr::ScriptFunctionSet m_functions;
    // Set for a file that is there but could not be read at start.
    bool m_keepLogFile = false;
    bool m_keepCmdFile = false;
};

// Appends a wide line to the console's output list (nothing without a
// console); the line is not recorded.
void consolePrintW(const WString& text);
// consolePrintW of the widened text.
void consolePrint(const std::string& text);
// "Squad not found", for the tactical script functions.
void consolePrintSquadNotFound();
