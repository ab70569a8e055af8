/*
 * A combo box made of up to three children created from templates: an expand button, a text field
 * and a drop-down list box. Pressing the left mouse button on any of its children toggles the
 * list; choosing an item in the list closes it, copies the selected caption into the text field
 * and passes the list's action event on to the combo box's own listener. Layout places the button
 * at the right, the text field beside it and, while the list is open, the list below them, sized
 * by row height and row count. Each child is registered for mouse or action events on creation and
 * unregistered before it is destroyed.
 */
#include "gui_elements/widgets/CComboBoxGuiElement.h"

#include "foundation/text/StringUtils.h"
#include "gui_elements/events/GuiEvent.h"
#include "gui_elements/widgets/CListBoxGuiElement.h"

#include <algorithm>

namespace gui_elements {

const char* const CComboBoxGuiElement::TypeName = "ComboBox";

const std::string& CComboBoxGuiElement::Factory::getTypeName() const
{
    static const std::string typeName = CComboBoxGuiElement::TypeName;
    return typeName;
}

CComboBoxGuiElement::CComboBoxGuiElement(const std::string& name)
    : CContainerHelper(name)
{
    m_typeName = TypeName;
    // The widget dictionary is created under the combo box's own name, so addParameters fills a
    // dictionary separate from its base's.
    createWidgetDictionary("CComboBoxGuiElement");
}

CComboBoxGuiElement::~CComboBoxGuiElement()
{
    // Only children still held are unregistered; children already dropped were unregistered by
    // their drop method.
    if (m_listField != nullptr) {
        m_listField->removeActionListener(this);
    }
    if (m_textField != nullptr) {
        m_textField->removeActionListener(this);
        m_textField->removeMouseListener(this);
    }
    if (m_expandButton != nullptr) {
        m_expandButton->removeMouseListener(this);
    }
}

void CComboBoxGuiElement::addParameters(ParamDictionary& dictionary)
{
    // Function-local statics: one command per parameter shared by every combo box dictionary.
    static const CCmdString<CComboBoxGuiElement> cmdButton(
        &CComboBoxGuiElement::getExpandButtonTemplate, &CComboBoxGuiElement::setExpandButtonTemplate);
    static const CCmdString<CComboBoxGuiElement> cmdText(
        &CComboBoxGuiElement::getTextFieldTemplate, &CComboBoxGuiElement::setTextFieldTemplate);
    // The getter returns the full text including items, so reading the parameter gives back what
    // was set.
    static const CCmdString<CComboBoxGuiElement> cmdList(
        &CComboBoxGuiElement::getListFieldText, &CComboBoxGuiElement::setListFieldTemplate);
    static const CCmdFloat<CComboBoxGuiElement> cmdButtonWidth(
        &CComboBoxGuiElement::getExpandButtonWidth, &CComboBoxGuiElement::setExpandButtonWidth);
    static const CCmdFloat<CComboBoxGuiElement> cmdHeight(
        &CComboBoxGuiElement::getHeightValue, &CComboBoxGuiElement::setRowHeight);
    static const CCmdFloat<CComboBoxGuiElement> cmdRows(
        &CComboBoxGuiElement::getListRowCountValue, &CComboBoxGuiElement::setListRowCountValue);

    dictionary.addParameters({
        { "expand_button", "The template name of the button to be used to show combo's list.", PT_STRING,
            &cmdButton },
        { "text_field", "The template name of the text area of the combobox.", PT_STRING, &cmdText },
        { "list_field", "The template name of the list area of the combobox.", PT_STRING, &cmdList },
        { "expand_button_width", "The width of the expand button.", PT_REAL, &cmdButtonWidth },
        { "height", "The height of the element. We need to override this command", PT_REAL, &cmdHeight },
        { "list_field_height", "The list field height of the element.", PT_REAL, &cmdRows },
    });
}

void CComboBoxGuiElement::dropExpandButton()
{
    if (m_expandButton == nullptr) {
        return;
    }
    // The member is cleared before destruction so nothing reached during it sees the old button.
    GuiElement* old = m_expandButton;
    m_expandButton = nullptr;
    old->removeMouseListener(this);
    destroyWidgetChild(old, this);
}

void CComboBoxGuiElement::dropTextField()
{
    if (m_textField == nullptr) {
        return;
    }
    GuiElement* old = m_textField;
    m_textField = nullptr;
    old->removeMouseListener(this);
    old->removeActionListener(this);
    destroyWidgetChild(old, this);
}

void CComboBoxGuiElement::dropListField()
{
    if (m_listField == nullptr) {
        return;
    }
    CListBoxGuiElement* old = m_listField;
    m_listField = nullptr;
    old->removeActionListener(this);
    destroyWidgetChild(old, this);
}

void CComboBoxGuiElement::setExpandButtonTemplate(const std::string& name)
{
    m_expandButtonTemplate = name;
    // A template only stores the name; copies made from it create their own children.
    if (isTemplate()) {
        return;
    }
    dropExpandButton();
    // Any previous child is dropped first, so repeated calls never leave two buttons.
    m_expandButton = createWidgetChild(this, name, "", "expandButton", this);
    if (m_expandButton != nullptr) {
        m_expandButton->setCloneable(false);
        m_expandButton->addMouseListener(this);
    }
    runLayout();
}

void CComboBoxGuiElement::setTextFieldTemplate(const std::string& name)
{
    m_textFieldTemplate = name;
    if (isTemplate()) {
        return;
    }
    dropTextField();
    m_textField = createWidgetChild(this, name, "", "textField", this);
    if (m_textField != nullptr) {
        m_textField->setCloneable(false);
        m_textField->addMouseListener(this);
        m_textField->addActionListener(this);
    }
    runLayout();
}

void CComboBoxGuiElement::setListFieldTemplate(const std::string& value)
{
    const std::vector<std::string> pieces = split(value, " \t\n", 1);
    // The first piece names the list template and any second piece holds the items; an empty value
    // gives an empty template name.
    m_listFieldTemplate = pieces.empty() ? std::string() : pieces[0];
    // Kept, so that copies of a template combo box get the items as well.
    m_listFieldText = pieces.size() > 1 ? m_listFieldTemplate + " " + pieces[1] : m_listFieldTemplate;
    if (isTemplate()) {
        return;
    }
    dropListField();
    GuiElement* created = createWidgetChild(this, m_listFieldTemplate, "", "listField", this);
    // The child is made from whatever the template names; anything other than a list box is
    // destroyed at once and the combo box is left without a list.
    m_listField = dynamic_cast<CListBoxGuiElement*>(created);
    if (m_listField == nullptr) {
        // Only a list box can be the drop list.
        destroyWidgetChild(created, this);
        runLayout();
        return;
    }
    m_listField->setCloneable(false);
    // The list starts closed; hover highlighting marks the row under the mouse while it is open.
    m_listField->hide();
    m_listField->addActionListener(this);
    m_listField->setHoverHighlight(true);
    if (pieces.size() > 1) {
        // Words after the template name are the items of the new list.
        m_listField->setItemList(pieces[1]);
        // With items given, the first one is selected and shown in the text field.
        m_listField->setSelectedIndex(0);
        updateTextField();
    }
    runLayout();
}

void CComboBoxGuiElement::setExpandButtonWidth(float width)
{
    m_expandButtonWidth = width;
    runLayout();
}

void CComboBoxGuiElement::setRowHeight(float height)
{
    const bool wasLayingOut = isLayingOut();
    // The laying-out flag is raised around setHeight and then put back to its earlier value, so a
    // call made during layout leaves it raised.
    setLayingOut(true);
    setHeight(height);
    setLayingOut(wasLayingOut);
    m_rowHeight = height;
}

void CComboBoxGuiElement::setListRowCountValue(float count)
{
    runLayout();
    m_listRowCount = static_cast<int32_t>(count);
}

int32_t CComboBoxGuiElement::getSelectedIndex() const
{
    // Without a list the combo box reports no selection (-1) and no items.
    return m_listField != nullptr ? m_listField->getSelectedIndex() : -1;
}

void CComboBoxGuiElement::setSelectedIndex(int32_t index)
{
    if (m_listField == nullptr) {
        return;
    }
    m_listField->setSelectedIndex(index);
    updateTextField();
}

int32_t CComboBoxGuiElement::getItemCount() const
{
    return m_listField != nullptr ? m_listField->getItemCount() : 0;
}

WString CComboBoxGuiElement::getItemCaption(int32_t index) const
{
    return m_listField != nullptr ? m_listField->getItemCaption(index) : WString();
}

WString CComboBoxGuiElement::getSelectedCaption() const
{
    return m_listField != nullptr ? m_listField->getSelectedCaption() : WString();
}

int32_t CComboBoxGuiElement::addItem(const WString& caption)
{
    // Inserting at -1 with an empty second caption; returns the list's result, or -1 without a
    // list.
    return m_listField != nullptr ? m_listField->insertItem(caption, -1, WString()) : -1;
}

void CComboBoxGuiElement::updateTextField()
{
    // A combo box without a text field shows nothing.
    if (m_textField == nullptr || m_listField == nullptr) {
        return;
    }
    m_textField->setCaption(m_listField->getSelectedCaption());
}

bool CComboBoxGuiElement::isListOpen() const
{
    return m_listField != nullptr && m_listField->testFlag(GEF_VISIBLE);
}

void CComboBoxGuiElement::openList(bool open)
{
    if (m_listField == nullptr) {
        return;
    }
    if (open && m_listField->getItemCount() > 0) {
        const int32_t top = m_listField->getTopIndex();
        // When the top row is also the last visible one and is not the first, the list is asked to
        // scroll one row up before it shows.
        if (top == m_listField->getLastVisibleIndex() && top != 0) {
            m_listField->requestScrollTo(top - 1);
        }
        m_listField->show();
        // Only a non-empty list opens; opening with no items closes it instead.
        if (GuiContainer* parent = getParent()) {
            // Added again, it comes to the front of its siblings: the open list lies over them.
            parent->removeChild(m_name);
            parent->addChild(this);
        }
    } else {
        m_listField->hide();
    }
    m_listField->restoreHover();
    runLayout();
}

void CComboBoxGuiElement::layoutChildren()
{
    const float h = m_rowHeight;
    const float b = m_expandButtonWidth;
    const float width = getWidth();
    if (m_listField != nullptr && m_listField->testFlag(GEF_VISIBLE)) {
        // Open list rows are capped by the item count: with row height 20, five rows allowed and
        // three items, the list sits at y 20 and is 60 high.
        const int32_t rows = std::min(m_listRowCount, m_listField->getItemCount());
        m_listField->setPosition(0.0f, h);
        m_listField->setDimensions(width, static_cast<float>(rows) * h);
    } else {
        if (m_listField != nullptr) {
            m_listField->setDimensions(width, h);
        }
        // Closed, the combo box shrinks back to one row.
        if (getHeight() != h) {
            setHeight(h);
        }
    }
    if (m_expandButton != nullptr) {
        m_expandButton->setDimensions(b, h);
        // The button takes the rightmost width b; with width 100 and b 16 it sits at x 84 and the
        // text field gets the remaining 84.
        m_expandButton->setPosition(width - b, 0.0f);
    }
    if (m_textField != nullptr) {
        m_textField->setDimensions(width - b, h);
        m_textField->setPosition(0.0f, 0.0f);
    }
}

void CComboBoxGuiElement::mousePressed(MouseEvent* event)
{
    // Only the left button (0) of an enabled combo box toggles the list.
    if (event == nullptr || event->button != 0 || !isEnabled()) {
        return;
    }
    auto* source = dynamic_cast<GuiElement*>(event->source);
    // The source must be an element whose name begins with the combo box's name.
    if (source == nullptr || source->getName().rfind(m_name, 0) != 0) {
        return;
    }
    if (m_listField != nullptr) {
        openList(!m_listField->testFlag(GEF_VISIBLE));
    }
}

void CComboBoxGuiElement::actionPerformed(ActionEvent* event)
{
    // The list's refresh notice carries no event.
    if (event == nullptr || m_listField == nullptr
        || event->source != static_cast<EventTarget*>(static_cast<ActionTarget*>(m_listField))) {
        return;
    }
    updateTextField();
    m_listField->hide();
    m_listField->restoreHover();
    runLayout();
    if (m_actionListener != nullptr) {
        m_actionListener->actionPerformed(event);
    }
}

void CComboBoxGuiElement::onKeyFocus(bool lost)
{
    // Losing key focus closes an open list without changing the selection.
    if (lost && isListOpen()) {
        m_listField->hide();
        m_listField->restoreHover();
        runLayout();
    }
}

void CComboBoxGuiElement::processEvent(GuiEvent* event)
{
    if (event == nullptr) {
        return;
    }
    // Mouse events go first to every child under the point; the base handles the event only if
    // none of them consumed it.
    switch (event->id) {
    case ME_CLICKED:
    case ME_PRESSED:
    case ME_RELEASED:
    case ME_MOVED:
    case ME_ENTERED:
    case ME_EXITED:
    case ME_DRAGGED: {
        // A child may be destroyed by what it does; walk a copy.
        const ChildList children = getChildIterator();
        for (GuiElement* child : children) {
            if (child->contains(event->x, event->y)) {
                child->processEvent(event);
            }
        }
        break;
    }
    default:
        break;
    }
    if (!event->consumed) {
        CContainerHelper::processEvent(event);
    }
}

void CComboBoxGuiElement::destroyChildren()
{
    // Children are dropped and unregistered before the base destroys the rest, so their pointers
    // are never left dangling.
    dropExpandButton();
    dropTextField();
    dropListField();
    CContainerHelper::destroyChildren();
}

} // namespace gui_elements
