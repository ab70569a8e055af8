// CComboBoxGuiElement: a one-row selector. A text field shows the selected
// item, an expand button sits beside it, and a drop list (a list box) opens
// below the row. Pressing the button or the text field opens or closes the
// list; choosing an item closes it, shows the item's caption and passes the
// list's action event on to the combo box's own action listeners (twice
// for a change: the old item's deselection and the new selection). Type
// name "ComboBox", dictionary "CComboBoxGuiElement", made by its own
// factory. Main thread only.
#pragma once

#include "gui_elements/containers/CContainerHelper.h"
#include "gui_elements/events/EventListener.h"
#include "gui_elements/manager/GuiElementFactory.h"
#include "gui_elements/widgets/BorderPanelGuiElement.h"

#include <string>

namespace gui_elements {

class CListBoxGuiElement;

class CComboBoxGuiElement : public CContainerHelper<BorderPanelGuiElement>,
                            public ActionListener,
                            public MouseListener {
public:
    static const char* const TypeName;

    class Factory final : public GuiElementFactory {
    public:
        GuiElement* createElement(const std::string& name) override { return new CComboBoxGuiElement(name); }
        const std::string& getTypeName() const override;
    };

    explicit CComboBoxGuiElement(const std::string& name);
    ~CComboBoxGuiElement() override;

    void addParameters(ParamDictionary& dictionary) override;
    void destroyChildren() override;
    void layoutChildren() override;
    // Mouse events go first to the parts under the cursor (the open list
    // lies outside the combo box's own rectangle).
    void processEvent(GuiEvent* event) override;
    // Losing the keyboard focus closes the list.
    void onKeyFocus(bool lost) override;
    void actionPerformed(ActionEvent* event) override;
    void mousePressed(MouseEvent* event) override;
    void mouseClicked(MouseEvent*) override { }
    void mouseEntered(MouseEvent*) override { }
    void mouseExited(MouseEvent*) override { }
    void mouseReleased(MouseEvent*) override { }

    void setExpandButtonTemplate(const std::string& name);
    const std::string& getExpandButtonTemplate() const { return m_expandButtonTemplate; }
    void setTextFieldTemplate(const std::string& name);
    const std::string& getTextFieldTemplate() const { return m_textFieldTemplate; }
    // A template name; words after it become the items of the new list,
    // the first one selected. A combo box made from a template gets them too.
    void setListFieldTemplate(const std::string& value);
    const std::string& getListFieldTemplate() const { return m_listFieldTemplate; }
    // The template name, followed by the words of the items when given.
    const std::string& getListFieldText() const { return m_listFieldText; }
    void setExpandButtonWidth(float width);
    float getExpandButtonWidth() const { return m_expandButtonWidth; }
    // The height the combo box keeps and one list row's height.
    void setRowHeight(float height);
    float getHeightValue() const { return getHeight(); }
    void setListRowCountValue(float count);
    float getListRowCountValue() const { return static_cast<float>(m_listRowCount); }

    int32_t getSelectedIndex() const;
    void setSelectedIndex(int32_t index);
    int32_t getItemCount() const;
    WString getItemCaption(int32_t index) const;
    WString getSelectedCaption() const;
    // -1 without a list.
    int32_t addItem(const WString& caption);
    void updateTextField();
    void openList(bool open);
    bool isListOpen() const;

    GuiElement* getExpandButton() const { return m_expandButton; }
    GuiElement* getTextField() const { return m_textField; }
    CListBoxGuiElement* getListField() const { return m_listField; }

private:
    void dropExpandButton();
    void dropTextField();
    void dropListField();

    std::string m_expandButtonTemplate;
    std::string m_textFieldTemplate;
    std::string m_listFieldTemplate;
    std::string m_listFieldText;
    GuiElement* m_expandButton = nullptr;
    GuiElement* m_textField = nullptr;
    CListBoxGuiElement* m_listField = nullptr;
    float m_expandButtonWidth = 0.0f;
    float m_rowHeight = 0.0f;
    int32_t m_listRowCount = 5;
};

} // namespace gui_elements
