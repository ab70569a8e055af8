/*
 * Implements a single-line text box: a border panel that owns one text-area child built from a
 * template, keeps the caption and caret there, and edits them from key events. Four parameter
 * commands let a dictionary read and write the template, lining type, length limit and digits-only
 * flag. processEvent first lets the base panel handle the event, then routes released, held and
 * typed key events to their handlers. The handlers edit through insertChar, backspace and paste,
 * which change the text with setText and setCaret so the area is refreshed. m_typedKeys links a
 * typed event to the held report that follows it, so one keystroke inserts once.
 */
#include "gui_elements/widgets/TextBoxGuiElement.h"

#include "foundation/text/StringUtils.h"
#include "foundation/text/ValueConversions.h"
#include "gui_elements/events/EventListener.h"
#include "gui_elements/events/GuiEvent.h"
#include "gui_elements/manager/GuiElementFactory.h"
#include "gui_elements/manager/GuiManager.h"
#include "gui_elements/text/TextAreaGuiElement.h"
#include "platform/Clipboard.h"

#include <cstdlib>

namespace gui_elements {

const char* const TextBoxGuiElement::TypeName = "TextBox";

namespace {

// Key codes the box edits with.
enum : int32_t {
    KEY_V = 47,
    KEY_BACKSPACE = 14,
    KEY_ENTER = 28,
    KEY_HOME = 199,
    KEY_LEFT = 203,
    KEY_RIGHT = 205,
    KEY_END = 207,
    KEY_INSERT = 210,
    KEY_DELETE = 211,
};

constexpr int32_t kTypeInteger = 2;
constexpr WChar kNoBreakSpace = 0xA0;

// A key event carries a character only when keyChar is neither 0 nor 0xFFFF. The handlers use this
// to tell text keys from bare control keys.
bool carriesChar(const KeyEvent& key)
{
    return key.keyChar != 0 && key.keyChar != 0xFFFF;
}

// Pasted text keeps letters, digits and signs: Latin, Greek and Cyrillic.
bool pastable(WChar c)
{
    return (c >= 0x21 && c <= 0x2A8) || (c >= 0x386 && c <= 0x4F9);
}

// The static_cast relies on the commands being registered only in this class's dictionary, whose
// targets are text boxes.
TextBoxGuiElement* textBox(StringInterface* target)
{
    return static_cast<TextBoxGuiElement*>(target);
}

const TextBoxGuiElement* textBox(const StringInterface* target)
{
    return static_cast<const TextBoxGuiElement*>(target);
}

} // namespace

class TextBoxGuiElement::CmdTextArea final : public ParamCommand {
public:
    std::string doGet(const StringInterface* target) const override
    {
        return textBox(target)->getTextAreaTemplate();
    }
    void doSet(StringInterface* target, const std::string& value) const override
    {
        // The value is split on tab, newline or space. The first piece names the template and the
        // second, when present, becomes the initial text; an empty value gives an empty template
        // name.
        const std::vector<std::string> pieces = split(value, "\t\n ", 1);
        textBox(target)->setTextAreaTemplate(
            pieces.empty() ? std::string() : pieces[0], pieces.size() > 1 ? pieces[1] : std::string());
    }
};

class TextBoxGuiElement::CmdLiningType final : public ParamCommand {
public:
    std::string doGet(const StringInterface* target) const override
    {
        // Reports "multi" only for lining type 1, and anything else as "single".
        return textBox(target)->getLiningType() == 1 ? "multi" : "single";
    }
    // The box stays single-line.
    void doSet(StringInterface*, const std::string&) const override { }
};

class TextBoxGuiElement::CmdMaxSymbols final : public ParamCommand {
public:
    std::string doGet(const StringInterface* target) const override
    {
        return std::to_string(textBox(target)->getMaxSymbols());
    }
    void doSet(StringInterface* target, const std::string& value) const override
    {
        // atoi turns non-numeric text into 0, which, like any value below 1, leaves the length
        // unlimited.
        textBox(target)->setMaxSymbols(static_cast<int32_t>(std::atoi(value.c_str())));
    }
};

class TextBoxGuiElement::CmdOnlyDigits final : public ParamCommand {
public:
    std::string doGet(const StringInterface* target) const override
    {
        return boolToString(textBox(target)->getOnlyDigits());
    }
    void doSet(StringInterface* target, const std::string& value) const override
    {
        textBox(target)->setOnlyDigits(stringToBool(value));
    }
};

TextBoxGuiElement::TextBoxGuiElement(const std::string& name)
    : BorderPanelGuiElement(name)
{
    m_typeName = TypeName;
    // The parameters are added only when createParamDictionary returns true.
    if (createParamDictionary("TextBoxGuiElement")) {
        TextBoxGuiElement::addBaseParameters();
    }
}

TextBoxGuiElement::~TextBoxGuiElement() = default;

void TextBoxGuiElement::addBaseParameters()
{
    // The commands are function statics because the dictionary keeps pointers to them; one
    // instance serves every text box.
    static const CmdTextArea cmdTextArea;
    static const CmdLiningType cmdType;
    static const CmdMaxSymbols cmdMax;
    static const CmdOnlyDigits cmdDigits;

    BorderPanelGuiElement::addBaseParameters();
    ParamDictionary* dictionary = getParamDictionary();
    if (dictionary == nullptr) {
        return;
    }
    dictionary->addParameter(
        ParameterDef { "text_area", "The template name of the textArea to be used for the text.", PT_STRING },
        &cmdTextArea);
    dictionary->addParameter(
        ParameterDef { "type",
            "The type of the textbox. The textbox can be multistring or singlestring. (multi "
            "and single accordingly)",
            PT_STRING },
        &cmdType);
    dictionary->addParameter(ParameterDef { "max_symbols", "set max symbols in box", kTypeInteger }, &cmdMax);
    dictionary->addParameter(ParameterDef { "only_digits", "set only digits in box", PT_BOOL }, &cmdDigits);
}

// Detaches and destroys the current text area. The pointer is cleared before removal so the box
// never refers to an area that is being destroyed. A template box destroys the area's children and
// frees the area through the factory for its type name. An instance box asks the manager to
// destroy it by name among instances.
void TextBoxGuiElement::dropTextArea()
{
    if (m_textArea == nullptr) {
        return;
    }
    TextAreaGuiElement* old = m_textArea;
    m_textArea = nullptr;
    removeChild(old->getName());
    if (isTemplate()) {
        old->destroyChildren();
        if (GuiManager* manager = GuiManager::getInstance()) {
            if (GuiElementFactory* factory = manager->getFactory(old->getTypeName())) {
                factory->destroyElement(old);
            }
        }
    } else if (GuiManager* manager = GuiManager::getInstance()) {
        manager->destroyElement(old->getName(), ElementMap::Instances);
    }
}

void TextBoxGuiElement::setTextAreaTemplate(const std::string& templateName, const std::string& text)
{
    // The name is kept even when creation fails below, so getTextAreaTemplate still reports what
    // was asked for.
    m_textAreaTemplate = templateName;
    dropTextArea();
    GuiElement* created = createWidgetChild(this, templateName, "", "textArea", nullptr);
    // dynamic_cast rejects a template that builds some other element type. That element is
    // destroyed and the box is left without a text area, so it ignores keys.
    m_textArea = dynamic_cast<TextAreaGuiElement*>(created);
    if (m_textArea == nullptr) {
        // Only a text area can show the text.
        if (created != nullptr) {
            destroyWidgetChild(created, this);
        }
        return;
    }
    m_caption = stringToWide(text);
    m_textArea->setCaption(m_caption);
    // A fresh area starts with the caret before the first character, unlike setCaption, which puts
    // it at the end.
    m_textArea->caretPosition = 0;
    m_textArea->refreshText();
    m_textArea->setCloneable(false);
    addChild(m_textArea);
    layout();
}

// Insets the area by half a space width on each side and fills the full height. For example, a
// space of 8 and a box width of 200 give left 4 and width 192.
void TextBoxGuiElement::layout()
{
    if (m_textArea == nullptr) {
        return;
    }
    const float space = m_textArea->getSpaceWidth();
    m_textArea->setTop(0.0f);
    m_textArea->setLeft(space * 0.5f);
    m_textArea->setWidth(getWidth() - space);
    m_textArea->setHeight(getHeight());
}

void TextBoxGuiElement::updatePositionGeometry()
{
    BorderPanelGuiElement::updatePositionGeometry();
    // Reapplies the inset after every geometry update so the area follows resizes.
    layout();
}

void TextBoxGuiElement::destroyChildren()
{
    // The text area goes through dropTextArea first, so m_textArea is cleared before the base
    // destroys the remaining children.
    dropTextArea();
    BorderPanelGuiElement::destroyChildren();
}

void TextBoxGuiElement::setCaption(const WString& caption)
{
    // Without a text area the caption is only remembered. An area created later does not take it,
    // because setTextAreaTemplate sets its own text.
    m_caption = caption;
    if (m_textArea == nullptr) {
        return;
    }
    m_textArea->setCaption(caption);
    m_textArea->caretPosition = static_cast<int32_t>(caption.size());
    m_textArea->refreshText();
}

WString TextBoxGuiElement::getCaption() const
{
    // Edits change the area's caption, so the area is the source while one exists.
    return m_textArea != nullptr ? m_textArea->getCaption() : m_caption;
}

int32_t TextBoxGuiElement::getCaretPosition() const
{
    return m_textArea != nullptr ? m_textArea->caretPosition : -1;
}

void TextBoxGuiElement::refresh()
{
    if (m_textArea != nullptr) {
        m_textArea->refreshText();
    }
}

// Keeps m_caption in step with the area without refreshing or moving the caret; callers follow it
// with setCaret, which refreshes. Callers in this file reach it only when a text area exists.
void TextBoxGuiElement::setText(const WString& text)
{
    m_caption = text;
    m_textArea->setCaption(text);
}

void TextBoxGuiElement::setCaret(int32_t position)
{
    m_textArea->caretPosition = position;
    refresh();
}

void TextBoxGuiElement::onKeyFocus(bool lost)
{
    if (m_textArea == nullptr) {
        return;
    }
    // The caret is toggled only on a change of state and only when it has a position, and the area
    // is refreshed only then.
    if (!lost && m_textArea->caretPosition >= 0 && !m_textArea->caretShown) {
        m_textArea->caretShown = true;
        refresh();
    } else if (lost && m_textArea->caretShown && m_textArea->caretPosition >= 0) {
        m_textArea->caretShown = false;
        refresh();
    }
}

// Inserts at the caret, clamped to [0, length], and moves the caret past the new character. For
// example, "ab" with caret 1 and 'x' gives "axb" with caret 2. In digits-only mode anything
// outside '0' to '9' is dropped.
void TextBoxGuiElement::insertChar(WChar c)
{
    if (m_textArea == nullptr) {
        return;
    }
    if (m_onlyDigits && (c < u'0' || c > u'9')) {
        return;
    }
    WString text = m_textArea->getCaption();
    // Only an exact length stops typing: a longer text set by code still takes characters.
    if (m_maxSymbols >= 1 && static_cast<int32_t>(text.size()) == m_maxSymbols) {
        return;
    }
    int32_t caret = std::max(m_textArea->caretPosition, 0);
    caret = std::min(caret, static_cast<int32_t>(text.size()));
    text.insert(text.begin() + caret, c);
    setText(text);
    if (caret < static_cast<int32_t>(text.size())) {
        ++caret;
    }
    setCaret(caret);
}

// Removes the character before the caret; for example, "abc" with caret 2 becomes "ac" with caret
// 1. A caret beyond the text also does nothing.
void TextBoxGuiElement::backspace()
{
    if (m_textArea == nullptr) {
        return;
    }
    // At the start there is nothing before the caret to remove.
    const int32_t caret = m_textArea->caretPosition;
    WString text = m_textArea->getCaption();
    if (caret < 1 || caret > static_cast<int32_t>(text.size())) {
        return;
    }
    text.erase(static_cast<size_t>(caret - 1), 1);
    setText(text);
    setCaret(caret - 1);
}

// Each clipboard character goes through insertChar, so the digit filter and the length limit apply
// per character. Once the limit is reached, the rest are rejected. No-break spaces and anything
// outside the pastable ranges, such as ordinary spaces and control characters, are skipped.
void TextBoxGuiElement::paste()
{
    if (m_textArea == nullptr || !platform::clipboardHasText()) {
        return;
    }
    for (WChar c : platform::utf8ToWide(platform::getClipboardText())) {
        if (c != kNoBreakSpace && pastable(c)) {
            insertChar(c);
        }
    }
}

// Reports an AE_PERFORMED action, with the box's name as its text, to the single action listener
// if one is set.
void TextBoxGuiElement::fireEnter()
{
    if (m_actionListener == nullptr) {
        return;
    }
    ActionEvent action;
    action.id = AE_PERFORMED;
    action.source = static_cast<ActionTarget*>(this);
    action.text = m_name;
    m_actionListener->actionPerformed(&action);
}

// Releases do no editing; that happens on held and typed reports. Backspace, Delete and Enter
// releases are consumed, and an Enter release also fires the action for lining type 0. Other
// releases are consumed when they carry a character.
bool TextBoxGuiElement::handleKeyReleased(const KeyEvent& key)
{
    switch (key.keyCode) {
    case KEY_BACKSPACE:
    case KEY_DELETE:
        return true;
    case KEY_ENTER:
        if (m_liningType == 0) {
            fireEnter();
        }
        return true;
    default:
        return carriesChar(key);
    }
}

// Held reports drive caret movement, deletion and paste. Length and caret are read once before the
// switch, so each case works from the state on entry. processEvent calls this only when a text
// area exists.
bool TextBoxGuiElement::handleKeyHeld(const KeyEvent& key)
{
    const int32_t length = static_cast<int32_t>(m_textArea->getCaption().size());
    const int32_t caret = m_textArea->caretPosition;
    const bool shift = (key.modifiers & ME_BTN_SHIFT) != 0;
    const bool ctrl = (key.modifiers & ME_BTN_CTRL) != 0;
    switch (key.keyCode) {
    case KEY_BACKSPACE:
        backspace();
        return true;
    case KEY_ENTER:
        return true;
    case KEY_HOME:
        setCaret(0);
        return true;
    case KEY_LEFT:
        // The caret steps left or right only while it stays within [0, length].
        if (caret >= 1) {
            setCaret(caret - 1);
        }
        return true;
    case KEY_RIGHT:
        if (caret < length) {
            setCaret(caret + 1);
        }
        return true;
    case KEY_END:
        setCaret(length);
        return true;
    case KEY_INSERT:
        // Shift+Insert pastes but leaves the event unconsumed.
        if (shift) {
            paste();
        }
        return false;
    case KEY_DELETE:
        // Ctrl+Delete clears the text. Plain Delete steps right and backspaces, which removes the
        // character after the caret and leaves the caret where it was: "abc" with caret 1 becomes
        // "ac" with caret 1.
        if (ctrl) {
            setText(WString());
            setCaret(0);
        } else if (caret < length) {
            // At the end there is nothing after the caret to remove.
            setCaret(caret + 1);
            backspace();
        }
        return true;
    case KEY_V:
        // Ctrl+V pastes here and is consumed; a V without Ctrl falls through to be inserted as a
        // character.
        if (ctrl) {
            paste();
            return true;
        }
        break;
    default:
        break;
    }
    if (!carriesChar(key)) {
        return false;
    }
    // The first held report of a keystroke already typed is that same
    // keystroke; later ones are the key's repeat.
    if (!m_typedKeys.erase(key.keyCode)) {
        insertChar(static_cast<WChar>(key.keyChar));
    }
    return true;
}

// Inserts the character and remembers the key code, so the held report that follows does not
// insert it a second time.
bool TextBoxGuiElement::handleKeyTyped(const KeyEvent& key)
{
    // Ctrl+V pastes on its held report.
    const bool ctrl = (key.modifiers & ME_BTN_CTRL) != 0;
    if (!carriesChar(key) || (key.keyCode == KEY_V && ctrl)) {
        return false;
    }
    insertChar(static_cast<WChar>(key.keyChar));
    m_typedKeys.insert(key.keyCode);
    return true;
}

void TextBoxGuiElement::processEvent(GuiEvent* event)
{
    if (event == nullptr) {
        return;
    }
    // The base panel sees the event first; whatever it marks consumed gets no editing below.
    BorderPanelGuiElement::processEvent(event);
    auto* key = dynamic_cast<KeyEvent*>(event);
    // The release clears m_typedKeys before any early return, so even a release the box cannot
    // edit on leaves no entry to swallow a later held report.
    if (key != nullptr && event->id == KE_RELEASED) {
        m_typedKeys.erase(key->keyCode);
    }
    if (m_textArea == nullptr || event->consumed || key == nullptr) {
        return;
    }
    if (event->id == KE_RELEASED) {
        key->consumed = handleKeyReleased(*key);
    } else if (event->id == KE_HELD) {
        key->consumed = handleKeyHeld(*key);
    } else if (event->id == KE_TYPED) {
        key->consumed = handleKeyTyped(*key);
    }
    // Only release and held events are passed on to deliverKeyEvent; typed events are not.
    if (event->id == KE_RELEASED || event->id == KE_HELD) {
        deliverKeyEvent(event);
    }
}

} // namespace gui_elements
