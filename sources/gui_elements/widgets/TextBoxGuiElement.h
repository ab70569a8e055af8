// TextBoxGuiElement: the single-line text input (names of saved games,
// players). A border panel holding a text area ("<name>/textArea") made
// from a template, which shows the text and the caret. It takes the key
// focus, edits on key events, pastes from the clipboard, can be limited in
// length or to digits, and fires an action event when Enter is pressed.
// Without a text area it ignores keys and keeps its text as its caption.
// Type name "TextBox", dictionary "TextBoxGuiElement". Main thread only.
#pragma once

#include "gui_elements/widgets/BorderPanelGuiElement.h"

#include <cstdint>
#include <set>
#include <string>

namespace gui_elements {

class TextAreaGuiElement;
struct KeyEvent;

class TextBoxGuiElement : public BorderPanelGuiElement, public KeyTarget {
public:
    static const char* const TypeName;

    class CmdTextArea;
    class CmdLiningType;
    class CmdMaxSymbols;
    class CmdOnlyDigits;

    explicit TextBoxGuiElement(const std::string& name);
    ~TextBoxGuiElement() override;

    void updatePositionGeometry() override;
    void addBaseParameters() override;
    void destroyChildren() override;
    // The caret goes to the end of the new text.
    void setCaption(const WString& caption) override;
    WString getCaption() const override;
    // The element's delivery, then the editing keys.
    void processEvent(GuiEvent* event) override;
    bool acceptsKeys() const override { return true; }
    // The caret shows while the box has the key focus.
    void onKeyFocus(bool lost) override;

    // Replaces the text area by one made from the template, showing the text.
    void setTextAreaTemplate(const std::string& templateName, const std::string& text);
    const std::string& getTextAreaTemplate() const { return m_textAreaTemplate; }
    int32_t getLiningType() const { return m_liningType; }
    // 1 or more limits the length.
    void setMaxSymbols(int32_t count) { m_maxSymbols = count; }
    int32_t getMaxSymbols() const { return m_maxSymbols; }
    void setOnlyDigits(bool on) { m_onlyDigits = on; }
    bool getOnlyDigits() const { return m_onlyDigits; }
    TextAreaGuiElement* getTextArea() const { return m_textArea; }
    // -1 without a text area.
    int32_t getCaretPosition() const;

    // Editing steps, as the keys do them.
    void insertChar(WChar c);
    void backspace();
    void paste();

private:
    void dropTextArea();
    void layout();
    void setText(const WString& text);
    void setCaret(int32_t position);
    void refresh();
    void fireEnter();
    bool handleKeyReleased(const KeyEvent& key);
    bool handleKeyHeld(const KeyEvent& key);
    bool handleKeyTyped(const KeyEvent& key);

    TextAreaGuiElement* m_textArea = nullptr;
    std::string m_textAreaTemplate;
    int32_t m_liningType = 0;
    int32_t m_maxSymbols = -1;
    bool m_onlyDigits = false;
    // Keys typed whose first held report has not come yet.
    std::set<int32_t> m_typedKeys;
};

} // namespace gui_elements
