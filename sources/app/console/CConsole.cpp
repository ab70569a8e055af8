/*
 * Runs the in-game console over GUI elements found by name: an input line, an output list, a
 * completion hint list and a back panel, shown and hidden as one overlay. Input that names a CVar
 * sets or shows that variable; any other input runs as Lua. Each recorded line goes into a fixed
 * ring and into the output list, and each new command goes into a list without duplicates. Both
 * the output and the commands are rewritten to files named by CVars unless loading found those
 * files unreadable. The constructor must find the elements before it lays them out, attaches
 * listeners or loads files.
 */
#include "app/console/CConsole.h"

#include "foundation/cvars/CVar.h"
#include "foundation/cvars/CVarCatalogue.h"
#include "foundation/files/WideLineFile.h"
#include "foundation/log/Log.h"
#include "foundation/script/ScriptManager.h"
#include "foundation/text/StringUtils.h"
#include "gui_elements/events/EventDispatcher.h"
#include "gui_elements/events/GuiEvent.h"
#include "gui_elements/manager/GuiManager.h"
#include "gui_elements/overlays/Overlay.h"
#include "gui_elements/overlays/OverlayManager.h"
#include "gui_elements/widgets/CListBoxGuiElement.h"
#include "gui_elements/widgets/TextBoxGuiElement.h"
#include "platform/lua/LuaState.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <unordered_set>

// The overlay that toggle loads, shows and hides.
const char* const CConsole::OverlayName = "ConsoleOverlay";

namespace {

// Set by the constructor and cleared only by the destructor of that same object, so create makes
// at most one console at a time.
CConsole* s_console = nullptr;

// DirectInput key codes the console answers.
enum : int32_t {
    KEY_ESCAPE = 1,
    KEY_TAB = 15,
    KEY_GRAVE = 41, // left of "1"
    KEY_UP = 200,
    KEY_DOWN = 208,
    KEY_DELETE = 211,
};

// Room left under the output list for the input line, in pixels.
constexpr float kInputRoom = 30.0f;

const char* const kHelpRule = "-------------------------------------";
const char* const kHelpLines[] = {
    kHelpRule,
    "help() - commands help",
    "toggle() - toggle the console",
    "clear() - clear history",
    "print() - print string or number",
    "printw() - print wide string",
    kHelpRule,
};

// Separates input tokens, and is skipped over to find where a CVar value starts.
const WString kBlanks = u" \t\n";

gui_elements::OverlayManager* overlays()
{
    return gui_elements::OverlayManager::getInstance();
}

gui_elements::EventDispatcher* dispatcher()
{
    gui_elements::OverlayManager* manager = overlays();
    return manager != nullptr ? manager->getDispatcher() : nullptr;
}

// Warns and returns null both when the element is missing and when there is no GUI manager; every
// member filled from here is null-checked wherever it is used.
gui_elements::GuiElement* findConsoleElement(const char* name)
{
    gui_elements::GuiManager* manager = gui_elements::GuiManager::getInstance();
    gui_elements::GuiElement* element = manager != nullptr ? manager->findElement(name) : nullptr;
    if (element == nullptr) {
        logWarning("console: the element \"%s\" is missing", name);
    }
    return element;
}

// The widget is null both for a missing element and for one of another type; each case logs its
// own warning.
template <class T> T* findConsoleWidget(const char* name)
{
    gui_elements::GuiElement* element = findConsoleElement(name);
    T* widget = dynamic_cast<T*>(element);
    if (element != nullptr && widget == nullptr) {
        logWarning("console: the element \"%s\" is a %s, not a %s", name, element->getTypeName().c_str(),
            T::TypeName);
    }
    return widget;
}

// With a text shorter than the prefix the compared piece is shorter, so the result is false. An
// empty prefix matches everything, which is why collectCandidates refuses empty text.
bool startsWith(const std::string& text, const std::string& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

// Reaches the EventTarget through the MouseTarget base so that it compares equal with a mouse
// event's source. fromInputLine goes through KeyTarget in the same way for key events.
gui_elements::EventTarget* mouseSource(gui_elements::GuiElement* element)
{
    return static_cast<gui_elements::MouseTarget*>(element);
}

} // namespace

// The constructor registers itself in s_console, so the result of new is not kept here. With
// cv_showConsole false this returns null.
CConsole* CConsole::create()
{
    if (s_console == nullptr && cv_showConsole->boolValue()) {
        new CConsole();
    }
    return s_console;
}

CConsole* CConsole::getInstance()
{
    return s_console;
}

bool CConsole::isVisible()
{
    return s_console != nullptr && s_console->m_visible;
}

// Deleting a null console does nothing; the destructor resets s_console.
void CConsole::destroy()
{
    delete s_console;
}

// -1 for an unknown name, so callers keep the current mode.
int32_t CConsole::modeFromName(const std::string& name)
{
    if (name == "modeHistory") {
        return modeHistory;
    }
    if (name == "modeCmdList") {
        return modeCmdList;
    }
    return -1;
}

// s_console is set first so that script alerts and consolePrint reach the console while it is
// still being built. The files are loaded in the starting mode, and the mode from cv_consoleMode
// is applied afterwards; setMode clears and refills the list.
CConsole::CConsole()
{
    s_console = this;
    m_commandList.reserve(100);
    if (ScriptMgr::ScriptManager::getInstance() != nullptr) {
        m_functions.registerFunction("toggle", this, &CConsole::scriptToggle);
        m_functions.registerFunction("print", this, &CConsole::scriptPrint);
        m_functions.registerFunction("printw", this, &CConsole::scriptPrintW);
        m_functions.registerFunction("clear", this, &CConsole::scriptClear);
        m_functions.registerFunction("help", this, &CConsole::scriptHelp);
        m_functions.registerFunction("set_mode", this, &CConsole::scriptSetMode);
        if (LuaPlus::LuaState* state = ScriptMgr::ScriptManager::getInstance()->getState()) {
            // Script alerts reach the static showScriptAlert, which finds the console through
            // s_console.
            state->setAlertListener(&CConsole::showScriptAlert);
        }
    }
    findElements();
    layoutElements();
    attachListeners();
    loadFiles();
    if (gui_elements::OverlayManager* manager = overlays()) {
        manager->addKeyListener(this);
    }
    const int32_t mode = modeFromName(cv_consoleMode->text);
    if (mode >= 0) {
        setMode(mode);
    }
}

CConsole::~CConsole()
{
    // The alert listener and every element listener are removed before s_console is cleared, so
    // nothing keeps pointing at this object.
    if (ScriptMgr::ScriptManager* scripts = ScriptMgr::ScriptManager::getInstance()) {
        if (LuaPlus::LuaState* state = scripts->getState()) {
            state->setAlertListener(nullptr);
        }
    }
    detachListeners();
    if (s_console == this) {
        s_console = nullptr;
    }
}

void CConsole::findElements()
{
    m_backPanel = findConsoleElement("GameConsole/BackPanel");
    m_message = findConsoleWidget<gui_elements::TextBoxGuiElement>("GameConsole/Message");
    m_listBox = findConsoleWidget<gui_elements::CListBoxGuiElement>("GameConsole/ListBox");
    m_cmdsHint = findConsoleWidget<gui_elements::CListBoxGuiElement>("GameConsole/CmdsHint");
    // The hint stays hidden until complete fills it.
    if (m_cmdsHint != nullptr) {
        m_cmdsHint->hide();
    }
}

// Example: a panel with relative size 0.5 by 0.5 on a 1024 by 768 viewport is 512 by 384 pixels. A
// 20-pixel input line then sits at y 364, and the output list is 512 by 354 pixels.
void CConsole::layoutElements()
{
    gui_elements::OverlayManager* manager = overlays();
    if (m_backPanel == nullptr || manager == nullptr) {
        return;
    }
    const auto viewportWidth = static_cast<float>(manager->getViewportWidth());
    const auto viewportHeight = static_cast<float>(manager->getViewportHeight());
    // The back panel is laid out in relative units, the lines in pixels.
    const float width = m_backPanel->getRelativeWidth() * viewportWidth;
    const float height = m_backPanel->getRelativeHeight() * viewportHeight;
    if (m_message != nullptr) {
        m_message->setPosition(0.0f, height - m_message->getHeight());
        m_message->setWidth(width);
    }
    if (m_listBox != nullptr) {
        m_listBox->setDimensions(width, height - kInputRoom);
    }
}

void CConsole::attachListeners()
{
    if (m_message != nullptr) {
        m_message->addActionListener(this);
        m_message->addKeyListener(this);
    }
    if (m_listBox != nullptr) {
        m_listBox->addMouseListener(this);
    }
    if (m_cmdsHint != nullptr) {
        m_cmdsHint->addMouseListener(this);
    }
}

void CConsole::detachListeners()
{
    if (m_message != nullptr) {
        m_message->removeActionListener(this);
        m_message->removeKeyListener(this);
    }
    if (m_listBox != nullptr) {
        m_listBox->removeMouseListener(this);
    }
    if (m_cmdsHint != nullptr) {
        m_cmdsHint->removeMouseListener(this);
    }
    if (gui_elements::OverlayManager* manager = overlays()) {
        manager->removeKeyListener(this);
    }
}

void CConsole::loadFiles()
{
    std::vector<WString> lines;
    // A file that is there but cannot be read is left alone this session
    // rather than replaced by this session's lines alone.
    auto read = [&lines](const std::string& path, bool& keep) {
        const core::LineFileRead result = core::readWideLineFile(path, lines);
        keep = result == core::LineFileRead::unreadable;
        if (keep) {
            logWarning("console: \"%s\" cannot be read; it is not written this session", path.c_str());
        }
        return result == core::LineFileRead::read;
    };
    if (read(cv_consoleLogFName->text, m_keepLogFile)) {
        for (const WString& line : lines) {
            // record is false so that loading does not write the log straight back.
            addLine(line, false);
        }
        scrollOutputToEnd();
    }
    if (read(cv_consoleCmdListFName->text, m_keepCmdFile)) {
        // A set, so that a long file does not take a search per line.
        std::unordered_set<WString> held;
        // Duplicates keep their first position, and each kept line is moved out of the vector.
        for (WString& line : lines) {
            if (held.insert(line).second) {
                m_commandList.push_back(std::move(line));
            }
        }
    }
}

void CConsole::toggle()
{
    gui_elements::Overlay* overlay = overlays() != nullptr ? overlays()->getOverlay(OverlayName) : nullptr;
    gui_elements::EventDispatcher* events = dispatcher();
    // Hiding hides the hint list and gives up key focus. m_hintShown is left as it is.
    if (m_visible) {
        if (overlay != nullptr) {
            overlay->hide();
        }
        m_visible = false;
        if (m_message != nullptr) {
            m_message->onKeyFocus(true);
        }
        // The hint comes back with the console only after the next Tab.
        if (m_cmdsHint != nullptr) {
            m_cmdsHint->hide();
        }
        if (events != nullptr) {
            events->setKeyFocus(nullptr);
        }
        return;
    }
    if (overlay != nullptr) {
        // The overlay is loaded the first time it is shown, and then shown modally with an empty,
        // focused input line.
        if (!overlay->isLoaded()) {
            overlay->load(nullptr, 0);
        }
        overlay->showModal();
    }
    m_visible = true;
    setInput(WString());
    focusInput();
}

// Goes only to the output list: not into the ring, not under the line cap and not written out at
// once. The row is still included the next time writeLog copies the list.
void CConsole::print(const WString& text)
{
    if (m_listBox != nullptr) {
        m_listBox->insertItem(text, -1, WString());
    }
}

void CConsole::addLine(const WString& text, bool record)
{
    // The index moves before the write, so it always names the newest slot. The oldest slot is
    // overwritten once the ring is full.
    m_historyIndex = (m_historyIndex + 1) % kHistorySize;
    m_history[static_cast<size_t>(m_historyIndex)] = text;
    if (m_mode == modeHistory) {
        print(text);
        // One row is dropped per line added, so the list stays at kMaxOutputLines once it reaches
        // that size.
        if (m_listBox != nullptr && m_listBox->getItemCount() > kMaxOutputLines) {
            m_listBox->removeItem(0);
        }
    } else if (m_mode == modeCmdList) {
        // A text equal to a remembered command is taken out of m_commandList and the list is
        // redrawn without it. The text is then printed last. When rememberCommand follows, it
        // appends the text again, so the list order stays the same as the row order.
        auto held = std::find(m_commandList.begin(), m_commandList.end(), text);
        if (held != m_commandList.end()) {
            m_commandList.erase(held);
            if (m_listBox != nullptr) {
                m_listBox->clear();
            }
            for (const WString& command : m_commandList) {
                print(command);
            }
        }
        print(text);
    }
    if (record) {
        writeLog();
    }
}

// Empty and duplicate commands are skipped, and each new command rewrites the whole file.
void CConsole::rememberCommand(const WString& command)
{
    if (command.empty() || commandListHolds(command)) {
        return;
    }
    m_commandList.push_back(command);
    writeCommands();
}

void CConsole::setMode(int32_t mode)
{
    // The mode is stored even without a list, so a later addLine follows it.
    m_mode = mode;
    if (m_listBox == nullptr) {
        return;
    }
    m_listBox->clear();
    if (mode == modeCmdList) {
        for (const WString& command : m_commandList) {
            print(command);
        }
    } else if (mode == modeHistory) {
        // Slot order, which is not the order of recording once the ring wrapped.
        for (const WString& line : m_history) {
            if (!line.empty()) {
                print(line);
            }
        }
    }
    scrollOutputToEnd();
}

void CConsole::actionPerformed(gui_elements::ActionEvent* event)
{
    if (event == nullptr) {
        return;
    }
    // Input that is empty or only blanks returns before the input is cleared.
    event->consumed = true;
    const WString input = getInput();
    const std::vector<WString> tokens = splitWide(input, kBlanks);
    if (tokens.empty()) {
        return;
    }
    const std::string name = wideToString(tokens[0]);
    if (CVar* variable = findCVar(name.c_str())) {
        // Example: for "  fov   90" the name ends at 5 and the value starts at 8, giving "90".
        // Everything after the name, inner blanks included, becomes the value. The recorded
        // command uses the variable's own toString, so it shows the value as stored.
        if (tokens.size() > 1) {
            // The value starts after the name wherever the name stands, so
            // blanks before it do not shift the value.
            const size_t nameEnd = input.find(tokens[0]) + tokens[0].size();
            const size_t valueStart = input.find_first_not_of(kBlanks, nameEnd);
            const std::string value = wideToString(input.substr(valueStart));
            variable->setFromString(value.c_str());
            const WString command = stringToWide(name + " " + variable->toString());
            addLine(command, true);
            rememberCommand(command);
        } else {
            // The answer goes to the output only: a value put into the input
            // line would have the next typed text appended to it.
            addLine(stringToWide(name + " : " + variable->help), true);
            addLine(stringToWide(name + " " + variable->toString()), true);
            rememberCommand(tokens[0]);
        }
    } else {
        runInput();
    }
    setInput(WString());
    scrollOutputToEnd();
    if (m_listBox != nullptr) {
        // With no selection, the next Up starts from the last row.
        m_listBox->setSelectedIndex(-1);
    }
}

void CConsole::runInput()
{
    const WString input = getInput();
    if (input.empty()) {
        return;
    }
    // The command is recorded before it runs, so the script's own output appears below it.
    addLine(input, true);
    rememberCommand(input);
    ScriptMgr::ScriptManager* scripts = ScriptMgr::ScriptManager::getInstance();
    if (scripts == nullptr) {
        return;
    }
    // Lua's own errors are reported by the script manager.
    try {
        scripts->doString(wideToString(input));
    } catch (const std::exception&) {
        addLine(u"cant find this script", true);
    }
}

void CConsole::keyPressed(gui_elements::KeyEvent* event)
{
    if (event == nullptr) {
        return;
    }
    const int32_t code = event->keyCode;
    // The grave key toggles in every state, including while the console is hidden.
    if (code == KEY_GRAVE) {
        event->consumed = true;
        toggle();
        return;
    }
    // While the hint is shown, Escape falls through to the switch and closes only the hint.
    if (code == KEY_ESCAPE && m_visible && !m_hintShown) {
        event->consumed = true;
        toggle();
        return;
    }
    // The input line takes every Delete for itself; Shift+Delete still
    // reaches the command list.
    const bool fromInput = fromInputLine(*event);
    const bool consumed = event->consumed && !(code == KEY_DELETE && fromInput);
    // Keys from other sources are handled only while the hint is shown. This lets Up, Down and Tab
    // work on the hint list.
    if (consumed || !m_visible || (!fromInput && !m_hintShown)) {
        return;
    }
    switch (code) {
    case KEY_ESCAPE:
        hideHint();
        event->consumed = true;
        break;
    case KEY_TAB:
        complete();
        event->consumed = true;
        break;
    case KEY_UP:
        stepSelection(-1);
        event->consumed = true;
        break;
    case KEY_DOWN:
        stepSelection(1);
        event->consumed = true;
        break;
    case KEY_DELETE: {
        constexpr uint32_t kModifiers
            = gui_elements::ME_BTN_SHIFT | gui_elements::ME_BTN_CTRL | gui_elements::ME_BTN_ALT;
        // Shift alone is required: Shift with Ctrl or Alt does nothing.
        if ((event->modifiers & kModifiers) == gui_elements::ME_BTN_SHIFT) {
            event->consumed = true;
            removeSelectedCommand();
        }
        break;
    }
    default:
        break;
    }
}

void CConsole::mouseClicked(gui_elements::MouseEvent* event)
{
    // Only button 0 counts. A click on either list copies its selected row into the input and
    // gives the input the focus again.
    if (event == nullptr || event->button != 0) {
        return;
    }
    for (gui_elements::CListBoxGuiElement* list : { m_listBox, m_cmdsHint }) {
        if (list != nullptr && event->source == mouseSource(list)) {
            setInput(list->getSelectedCaption());
            focusInput();
            return;
        }
    }
}

std::vector<std::string> CConsole::collectCandidates(const std::string& text)
{
    std::vector<std::string> candidates;
    if (text.empty()) {
        return candidates;
    }
    for (int32_t i = 0; i < cvarCount(); ++i) {
        const CVar* variable = cvarAt(i);
        if (variable != nullptr && startsWith(variable->name, text)) {
            candidates.emplace_back(variable->name);
        }
    }
    ScriptMgr::ScriptManager* scripts = ScriptMgr::ScriptManager::getInstance();
    if (scripts == nullptr) {
        return candidates;
    }
    // Any string global that matches is offered with "()" after it, whatever its value is.
    scripts->getGlobals().forEach([&](const LuaPlus::LuaObject& key, const LuaPlus::LuaObject&) {
        if (key.isString() && startsWith(key.getString(), text)) {
            candidates.push_back(key.getString() + "()");
        }
        return true;
    });
    return candidates;
}

void CConsole::complete()
{
    std::vector<std::string> candidates = collectCandidates(wideToString(getInput()));
    if (candidates.empty() || m_cmdsHint == nullptr) {
        return;
    }
    // Sorting groups equal names so that unique can drop the repeats; the hint then lists each
    // name once, in byte order.
    std::sort(candidates.begin(), candidates.end());
    candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
    m_cmdsHint->clear();
    for (const std::string& candidate : candidates) {
        m_cmdsHint->insertItem(stringToWide(candidate), -1, WString());
    }
    m_cmdsHint->show();
    // From now on Up and Down move through the hint list instead of the output list.
    m_hintShown = true;
}

void CConsole::stepSelection(int32_t step)
{
    gui_elements::CListBoxGuiElement* list = m_hintShown ? m_cmdsHint : m_listBox;
    if (list == nullptr || list->getItemCount() == 0) {
        return;
    }
    const int32_t count = list->getItemCount();
    const int32_t selected = list->getSelectedIndex();
    int32_t next = 0;
    // Selection wraps, and a selection out of range counts as none. With 5 rows: Up from -1 or 0
    // goes to 4, Up from 3 goes to 2, Down from -1 or 4 goes to 0.
    if (step < 0) {
        next = selected <= 0 || selected >= count ? count - 1 : selected - 1;
    } else {
        next = selected < 0 || selected >= count - 1 ? 0 : selected + 1;
    }
    list->setSelectedIndex(next);
    setInput(list->getItemCaption(next));
    list->requestScrollTo(next);
}

void CConsole::removeSelectedCommand()
{
    if (m_mode != modeCmdList || m_listBox == nullptr) {
        return;
    }
    const int32_t selected = m_listBox->getSelectedIndex();
    if (selected < 0 || selected >= m_listBox->getItemCount()) {
        return;
    }
    // Lines printed since the list was filled shift the rows against the
    // commands: the command that goes is the one the row shows.
    const WString shown = m_listBox->getItemCaption(selected);
    auto command = m_commandList.end();
    // The row index is tried first and checked against the text; a search by text is the fallback.
    if (static_cast<size_t>(selected) < m_commandList.size()
        && m_commandList[static_cast<size_t>(selected)] == shown) {
        command = m_commandList.begin() + selected;
    } else {
        command = std::find(m_commandList.begin(), m_commandList.end(), shown);
    }
    if (command != m_commandList.end()) {
        m_commandList.erase(command);
        writeCommands();
    }
    // The row is removed even when no command matched. The selection moves up one row, or stays at
    // 0 after the first row is removed.
    m_listBox->removeItem(selected);
    if (m_listBox->getItemCount() > 0) {
        m_listBox->setSelectedIndex(selected > 0 ? selected - 1 : 0);
    }
}

void CConsole::hideHint()
{
    m_hintShown = false;
    if (m_cmdsHint != nullptr) {
        m_cmdsHint->hide();
    }
}

void CConsole::setInput(const WString& text)
{
    if (m_message != nullptr) {
        m_message->setCaption(text);
    }
}

WString CConsole::getInput() const
{
    return m_message != nullptr ? m_message->getCaption() : WString();
}

void CConsole::focusInput()
{
    if (m_message == nullptr) {
        return;
    }
    if (gui_elements::EventDispatcher* events = dispatcher()) {
        events->setKeyFocus(m_message->asPositionTarget());
    }
    m_message->onKeyFocus(false);
}

void CConsole::scrollOutputToEnd()
{
    if (m_listBox != nullptr) {
        m_listBox->requestScrollTo(m_listBox->getItemCount() - 1);
    }
}

bool CConsole::commandListHolds(const WString& text) const
{
    return std::find(m_commandList.begin(), m_commandList.end(), text) != m_commandList.end();
}

void CConsole::writeLog()
{
    // The log is a copy of the output list as it is shown, in any mode, not of the ring.
    if (m_listBox == nullptr || m_keepLogFile) {
        return;
    }
    std::vector<WString> lines;
    lines.reserve(static_cast<size_t>(m_listBox->getItemCount()));
    for (int32_t i = 0; i < m_listBox->getItemCount(); ++i) {
        lines.push_back(m_listBox->getItemCaption(i));
    }
    // A log that cannot be written is skipped; the game goes on.
    (void)core::writeWideLineFile(cv_consoleLogFName->text, lines);
}

void CConsole::writeCommands()
{
    if (m_keepCmdFile) {
        return;
    }
    (void)core::writeWideLineFile(cv_consoleCmdListFName->text, m_commandList);
}

bool CConsole::fromInputLine(const gui_elements::GuiEvent& event) const
{
    return m_message != nullptr
        && event.source
        == static_cast<gui_elements::EventTarget*>(static_cast<gui_elements::KeyTarget*>(m_message));
}

void CConsole::scriptToggle()
{
    toggle();
}

void CConsole::scriptPrint(LuaPlus::LuaObject value)
{
    // Numbers, unlike the other types, go through addLine, so they enter the ring and the log.
    // Every other type is only printed.
    if (value.isString()) {
        consolePrintW(stringToWide(value.getString()));
    } else if (value.isNumber()) {
        // Our Lua's own number text, so 178 prints as 178.
        addLine(stringToWide(value.getString()), true);
    } else if (value.isWString()) {
        consolePrintW(value.getWString());
    } else if (value.isNil()) {
        consolePrintW(u"nil");
    } else if (value.isBoolean()) {
        consolePrintW(value.getBoolean() ? u"true" : u"false");
    } else {
        // Values that are not strings, numbers, nil or booleans print as their type name, a colon
        // and their address.
        char address[32];
        std::snprintf(address, sizeof(address), "%p", value.getPointer());
        consolePrintW(stringToWide(value.getTypeName() + ": " + address));
    }
}

// Static, so it works through s_console and does nothing while there is no console. Pieces left
// empty by the split are skipped.
void CConsole::showScriptAlert(const std::string& text)
{
    CConsole* console = getInstance();
    if (console == nullptr) {
        return;
    }
    for (const std::string& line : split(text, "\r\n")) {
        if (!line.empty()) {
            console->addLine(stringToWide(line), true);
        }
    }
}

void CConsole::scriptPrintW(WString text)
{
    consolePrintW(text);
}

void CConsole::scriptClear()
{
    // Only the rows are cleared. The ring stays, and the next setMode to history prints it again.
    if (m_listBox != nullptr) {
        m_listBox->clear();
    }
}

void CConsole::scriptHelp()
{
    // Printed without being recorded, so help lines reach the log file only through a later
    // writeLog.
    for (const char* line : kHelpLines) {
        consolePrintW(stringToWide(line));
    }
}

void CConsole::scriptSetMode(std::string name)
{
    const int32_t mode = modeFromName(name);
    if (mode >= 0) {
        setMode(mode);
    }
}

void consolePrintW(const WString& text)
{
    // Text is dropped when there is no console.
    if (CConsole* console = CConsole::getInstance()) {
        console->print(text);
    }
}

void consolePrint(const std::string& text)
{
    consolePrintW(stringToWide(text));
}

void consolePrintSquadNotFound()
{
    consolePrintW(u"Squad not found");
}
