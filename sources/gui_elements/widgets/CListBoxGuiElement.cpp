/*
 * Implements a scrolling list box. Items live in m_items, while a pool of row elements made from
 * the item template, only as many as fit the list's height, shows a window of them starting at
 * m_topIndex. Each pass of updateRows binds rows to items both ways (item.rowIndex and
 * m_rowItems), and measureItems first gives every item its height. The scroll bar reports through
 * scrollPerformed, and the list tells it the range back through updateScrollRange. Selection is
 * kept twice, as each item's selected flag and as the ascending list m_selectedItems, and changes
 * are reported to the one action listener.
 */
#include "gui_elements/widgets/CListBoxGuiElement.h"

#include "foundation/text/StringUtils.h"
#include "foundation/text/ValueConversions.h"
#include "gui_elements/events/GuiEvent.h"
#include "gui_elements/text/TextAreaGuiElement.h"
#include "gui_elements/widgets/CPictTextGuiElement.h"
#include "gui_elements/widgets/ScrollBarGuiElement.h"

#include <algorithm>
#include <cmath>

namespace gui_elements {

// The type name the constructor stores in m_typeName, and the name textPartOf and other code
// compare row types against.
const char* const CListBoxGuiElement::TypeName = "ListBox";

namespace {

// Row names: one counter for the whole process, so rows never share a name.
uint32_t s_rowCounter = 0;
// A selection before the first row pass forces that pass once.
bool s_forceRowPass = false;

// Pixels taken off the list width before a selectable multistring caption is wrapped to measure
// its height.
constexpr float kWrapMargin = 5.0f;
// Pixels taken off, besides the scroll bar width, when a caption is split into one item per
// wrapped line.
constexpr float kSplitMargin = 15.0f;
// The height given to the text part while splitting, large enough that the height does not cut
// lines off; in relative metrics it is divided by the viewport height.
constexpr float kSplitHeight = 10000.0f;

// Casts a command's target back to the list box it must be.
CListBoxGuiElement* listBox(StringInterface* target)
{
    return static_cast<CListBoxGuiElement*>(target);
}

const CListBoxGuiElement* listBox(const StringInterface* target)
{
    return static_cast<const CListBoxGuiElement*>(target);
}

// A text attribute of the list whose text form is built on demand (the item
// list, the selection colour), read and written through two plain functions.
class CmdListText final : public ParamCommand {
public:
    using Getter = std::string (*)(const CListBoxGuiElement&);
    using Setter = void (*)(CListBoxGuiElement&, const std::string&);
    // Captureless lambdas convert to these plain function pointers, so each command holds no state
    // of its own.
    CmdListText(Getter getter, Setter setter)
        : m_getter(getter)
        , m_setter(setter)
    {
    }
    std::string doGet(const StringInterface* target) const override { return m_getter(*listBox(target)); }
    void doSet(StringInterface* target, const std::string& value) const override
    {
        m_setter(*listBox(target), value);
    }

private:
    Getter m_getter;
    Setter m_setter;
};

} // namespace

// Borders start off; setBorderEnabled can turn them back on, and updateRows then keeps rows inside
// the border sizes.
CListBoxGuiElement::CListBoxGuiElement(const std::string& name)
    : CContainerHelper(name)
{
    m_typeName = TypeName;
    createWidgetDictionary("CListBoxGuiElement");
    setBorderEnabled(false);
}

// Only detaches listeners: from the list itself, the scroll bar and every row. The rows and the
// scroll bar are child elements and are not destroyed here.
CListBoxGuiElement::~CListBoxGuiElement()
{
    if (m_wheelListener != nullptr) {
        removeMouseMotionListener(m_wheelListener.get());
        m_wheelListener->attachTo(nullptr);
    }
    if (m_scrollBar != nullptr) {
        m_scrollBar->removeScrollListener(this);
    }
    for (GuiElement* row : m_rows) {
        row->removeMouseListener(static_cast<MouseListener*>(this));
        if (m_wheelListener != nullptr) {
            row->removeMouseMotionListener(m_wheelListener.get());
        }
    }
}

// The commands are static, so every list box shares one instance of each; they reach the element
// only through their target argument.
void CListBoxGuiElement::addParameters(ParamDictionary& dictionary)
{
    static const CCmdString<CListBoxGuiElement> cmdScrollBar(
        &CListBoxGuiElement::getScrollBarTemplate, &CListBoxGuiElement::setScrollBarTemplate);
    static const CmdListText cmdItemList([](const CListBoxGuiElement& l) { return l.getItemListText(); },
        [](CListBoxGuiElement& l, const std::string& v) { l.setItemList(v); });
    static const CCmdString<CListBoxGuiElement> cmdItemElement(
        &CListBoxGuiElement::getItemTemplate, &CListBoxGuiElement::setItemTemplate);
    static const CCmdString<CListBoxGuiElement> cmdItemMaterial(
        &CListBoxGuiElement::getItemMaterialName, &CListBoxGuiElement::setItemMaterialName);
    static const CCmdString<CListBoxGuiElement> cmdSelectMaterial(
        &CListBoxGuiElement::getSelectedItemMaterial, &CListBoxGuiElement::setSelectedItemMaterial);
    static const CmdListText cmdSelectColour(
        [](const CListBoxGuiElement& l) { return l.getSelectColourText(); },
        [](CListBoxGuiElement& l, const std::string& v) { l.setSelectColourText(v); });
    static const CCmdBool<CListBoxGuiElement> cmdAlways(
        &CListBoxGuiElement::getAlwaysScrollBar, &CListBoxGuiElement::setAlwaysScrollBar);
    static const CCmdBool<CListBoxGuiElement> cmdMultistring(
        &CListBoxGuiElement::getMultistring, &CListBoxGuiElement::setMultistring);
    static const CCmdBool<CListBoxGuiElement> cmdCanSelect(
        &CListBoxGuiElement::getCanSelectItems, &CListBoxGuiElement::setCanSelectItems);
    static const CCmdFloat<CListBoxGuiElement> cmdInterval(
        &CListBoxGuiElement::getInterval, &CListBoxGuiElement::setInterval);
    static const CCmdFloat<CListBoxGuiElement> cmdIndention(
        &CListBoxGuiElement::getIndention, &CListBoxGuiElement::setIndention);
    static const CCmdFloat<CListBoxGuiElement> cmdBarHeight(
        &CListBoxGuiElement::getScrollbarHeight, &CListBoxGuiElement::setScrollbarHeight);

    dictionary.addParameters({
        { "scroll_bar", "The template name of the scroll bar element to be used to show.", PT_STRING,
            &cmdScrollBar },
        { "item_list", "The list of the items separated by spaces.", PT_STRING, &cmdItemList },
        { "item_element", "Template for list item gui element.", PT_STRING, &cmdItemElement },
        { "item_material", "Material name for display ordinal item.", PT_STRING, &cmdItemMaterial },
        { "select_item_material", "Material name for selected item.", PT_STRING, &cmdSelectMaterial },
        { "select_item_colour", "Colour value for selected item.", PT_STRING, &cmdSelectColour },
        { "always_scrollbar", "Always show the scroll bar.", PT_STRING, &cmdAlways },
        { "multistring", "Show multistring", PT_STRING, &cmdMultistring },
        { "can_select_items", "Set can we select items or no", PT_STRING, &cmdCanSelect },
        { "interval", "", PT_REAL, &cmdInterval },
        { "indention", "", PT_REAL, &cmdIndention },
        { "scrollbar_height", "", PT_REAL, &cmdBarHeight },
    });
}

// --- items ---------------------------------------------------------------

const ListBoxItem* CListBoxGuiElement::getItem(int32_t index) const
{
    // Any negative or too large index yields null, and every per-item accessor below relies on
    // this check.
    if (index < 0 || index >= getItemCount()) {
        return nullptr;
    }
    return &m_items[static_cast<size_t>(index)];
}

// Adds by to every selected index at or after from. For example, selected {2, 5} with an insertion
// at 3 and by 1 becomes {2, 6}.
void CListBoxGuiElement::shiftSelected(size_t from, int32_t by)
{
    for (size_t& index : m_selectedItems) {
        if (index >= from) {
            index = static_cast<size_t>(static_cast<int64_t>(index) + by);
        }
    }
}

// Removes every entry equal to index.
void CListBoxGuiElement::forgetSelected(size_t index)
{
    std::erase(m_selectedItems, index);
}

// The new item takes the list's current item material and default colour, and its default height
// joins m_heightSum straight away.
int32_t CListBoxGuiElement::insertItem(const WString& caption, int32_t position, const WString& tooltip)
{
    ListBoxItem item;
    item.caption = caption;
    item.tooltip = tooltip;
    item.material = m_itemMaterial;
    item.colour = m_defaultItemColour;
    m_heightSum += item.height;
    // A negative or too large position appends the item.
    if (position < 0 || position >= getItemCount()) {
        m_items.push_back(std::move(item));
    } else {
        const auto at = static_cast<size_t>(position);
        shiftSelected(at, 1);
        m_items.insert(m_items.begin() + position, std::move(item));
        // Items after the insertion moved: their rows are bound anew by the next pass.
        unbindRows();
    }
    // These flags make the next row pass measure the items again.
    m_remeasure = true;
    m_itemsChanged = true;
    _positionsOutOfDate();
    // This is the index of the last item, which is the new item only when it was appended.
    return getItemCount() - 1;
}

// insertItem appends here, so the returned index is the new item's.
int32_t CListBoxGuiElement::addPictureItem(
    const WString& caption, const std::string& pictureMaterial, const WString& tooltip)
{
    const int32_t index = insertItem(caption, -1, tooltip);
    m_items[static_cast<size_t>(index)].pictureMaterial = pictureMaterial;
    return index;
}

// Each non-empty line becomes an item. The result is the last index, or -1 when the list stays
// empty.
int32_t CListBoxGuiElement::addItemsFromText(const std::string& text)
{
    for (const WString& piece : splitWide(stringToWide(text), u"\n")) {
        if (!piece.empty()) {
            insertItem(piece, -1, WString());
        }
    }
    return getItemCount() - 1;
}

// Replaces every item with the words of text, split at spaces, tabs and newlines, so a caption
// with a space cannot be given this way. For example, "red green  blue" gives three items, and the
// empty piece between the two spaces is skipped.
void CListBoxGuiElement::setItemList(const std::string& text)
{
    m_remeasure = true;
    clear();
    for (const std::string& piece : split(text, " \t\n")) {
        if (!piece.empty()) {
            insertItem(stringToWide(piece), -1, WString());
        }
    }
    m_topIndex = 0;
    m_lastVisibleIndex = 0;
    updateRows();
}

// Joins the captions with single spaces. Reading this back through setItemList gives the same
// items only if no caption holds whitespace.
std::string CListBoxGuiElement::getItemListText() const
{
    std::string text;
    for (const ListBoxItem& item : m_items) {
        if (!text.empty()) {
            text += ' ';
        }
        text += wideToString(item.caption);
    }
    return text;
}

// Deselecting first restores the row's normal look and sends the deselection action while the
// index is still valid.
void CListBoxGuiElement::removeItem(int32_t index)
{
    if (index < 0 || index >= getItemCount()) {
        return;
    }
    deselect(index);
    // With the top at 4, removing item 6 moves the top to 3.
    if (m_topIndex > 0 && index >= m_topIndex) {
        --m_topIndex;
    }
    // Rows are bound by item index, and the indices after the removed item are about to change.
    unbindRows();
    const auto at = static_cast<size_t>(index);
    m_heightSum -= m_items[at].height;
    // The removed index leaves the selection, and later selected indices move down by one, so {3,
    // 7} minus item 3 becomes {6}.
    forgetSelected(at);
    shiftSelected(at + 1, -1);
    m_items.erase(m_items.begin() + index);
    m_itemsChanged = true;
    // Removing the last item goes through clear, which also destroys every row.
    if (m_items.empty()) {
        clear();
    }
    _positionsOutOfDate();
}

// Resets the items, the selection, the scroll position, the height sum and the hover, and destroys
// all rows. No action is sent.
void CListBoxGuiElement::clear()
{
    m_selectedIndex = -1;
    m_topIndex = 0;
    m_lastVisibleIndex = 0;
    m_items.clear();
    m_selectedItems.clear();
    m_heightSum = 0.0;
    m_hoveredRow = nullptr;
    destroyRowsFrom(0);
}

// An invalid index gives an empty caption.
WString CListBoxGuiElement::getItemCaption(int32_t index) const
{
    const ListBoxItem* item = getItem(index);
    return item != nullptr ? item->caption : WString();
}

// A bound row shows the new caption at once; unbound items get it at their next row pass.
void CListBoxGuiElement::setItemCaption(int32_t index, const WString& caption)
{
    if (getItem(index) == nullptr) {
        return;
    }
    ListBoxItem& item = m_items[static_cast<size_t>(index)];
    item.caption = caption;
    m_itemsChanged = true;
    if (GuiElement* row = rowOf(index)) {
        row->setCaption(caption);
    }
}

// A selected item's row keeps its selected colour, and item.colour returns when the item is
// deselected or redrawn.
void CListBoxGuiElement::setItemColour(int32_t index, const Color& colour)
{
    if (getItem(index) == nullptr) {
        return;
    }
    m_items[static_cast<size_t>(index)].colour = colour;
    GuiElement* row = rowOf(index);
    if (row != nullptr && index != m_selectedIndex) {
        row->setColour(colour);
    }
}

// This colour overrides the list-wide select colour in applySelectedLook; it reaches a row only
// the next time the item is shown selected.
void CListBoxGuiElement::setItemSelectedColour(int32_t index, const Color& colour)
{
    if (getItem(index) == nullptr) {
        return;
    }
    ListBoxItem& item = m_items[static_cast<size_t>(index)];
    item.hasSelectedColour = true;
    item.selectedColour = colour;
}

// An invalid index gives 0, the same as a stored 0.
uint32_t CListBoxGuiElement::getItemData(int32_t index) const
{
    const ListBoxItem* item = getItem(index);
    return item != nullptr ? item->userData : 0;
}

void CListBoxGuiElement::setItemData(int32_t index, uint32_t value)
{
    if (getItem(index) != nullptr) {
        m_items[static_cast<size_t>(index)].userData = value;
    }
}

// An invalid index falls back to the list's item material.
const std::string& CListBoxGuiElement::getItemMaterial(int32_t index) const
{
    const ListBoxItem* item = getItem(index);
    return item != nullptr ? item->material : m_itemMaterial;
}

bool CListBoxGuiElement::isSelected(int32_t index) const
{
    const ListBoxItem* item = getItem(index);
    return item != nullptr && item->selected;
}

// The indices come out ascending, because select inserts them in order.
size_t CListBoxGuiElement::getSelectedIndices(std::vector<int32_t>& indices) const
{
    indices.clear();
    for (size_t index : m_selectedItems) {
        indices.push_back(static_cast<int32_t>(index));
    }
    return indices.size();
}

// Null when the index is invalid or the item is not bound to a row, that is, not shown.
GuiElement* CListBoxGuiElement::rowOf(int32_t index) const
{
    const ListBoxItem* item = getItem(index);
    if (item == nullptr || item->rowIndex < 0 || item->rowIndex >= static_cast<int32_t>(m_rows.size())) {
        return nullptr;
    }
    return m_rows[static_cast<size_t>(item->rowIndex)];
}

// Linear search; -1 for null or for an element that is not one of the rows.
int32_t CListBoxGuiElement::rowIndexOf(const GuiElement* element) const
{
    auto it = std::find(m_rows.begin(), m_rows.end(), element);
    return it == m_rows.end() ? -1 : static_cast<int32_t>(it - m_rows.begin());
}

// One piece sets the list-wide select colour and marks it as given, so select and hover stop
// copying the item's own colour into it. Otherwise the pieces are read as index and colour pairs:
// "2_A_5_B" gives items 2 and 5 the colours A and B, a trailing odd piece is ignored, and a
// non-numeric index reads as 0.
void CListBoxGuiElement::setSelectColourText(const std::string& text)
{
    const std::vector<std::string> pieces = split(text, "_");
    if (pieces.size() == 1) {
        m_selectColour = stringToColor(pieces[0]);
        m_selectColourGiven = true;
        return;
    }
    for (size_t i = 0; i + 1 < pieces.size(); i += 2) {
        const int32_t index = static_cast<int32_t>(std::atoi(pieces[i].c_str()));
        setItemSelectedColour(index, stringToColor(pieces[i + 1]));
    }
}

// Only the list-wide colour is written back, never the per-item colours.
std::string CListBoxGuiElement::getSelectColourText() const
{
    return colorToString(m_selectColour);
}

// Marks the items as changed, so the next measureItems runs in full.
void CListBoxGuiElement::setMultistring(bool on)
{
    m_multistring = on;
    m_itemsChanged = true;
}

void CListBoxGuiElement::setCanSelectItems(bool on)
{
    m_canSelectItems = on;
    m_itemsChanged = true;
}

// The value is truncated to a whole number. Rows are destroyed because only createRows hands the
// indention to a row's text part.
void CListBoxGuiElement::setIndention(float value)
{
    m_indention = static_cast<int32_t>(value);
    destroyRowsFrom(0);
    m_remeasure = true;
    m_itemsChanged = true;
}

// --- rows ----------------------------------------------------------------

GuiElement* CListBoxGuiElement::textPartOf(GuiElement* row) const
{
    // A text area row is its own text part, and a picture-text row gives its inner text part; any
    // other row type has none.
    if (row == nullptr) {
        return nullptr;
    }
    if (row->getTypeName() == TextAreaGuiElement::TypeName) {
        return row;
    }
    if (row->getTypeName() == CPictTextGuiElement::TypeName) {
        return static_cast<CPictTextGuiElement*>(row)->getTextPart();
    }
    return nullptr;
}

// The count is cached for the current height. The row height comes from the first existing row or,
// when there is none, from a probe row made and destroyed at once. For example, a height of 200
// with rows of 24 gives 8 rows; a missing template or a zero row height gives 0.
int32_t CListBoxGuiElement::rowElementsNeeded()
{
    if (m_itemTemplate.empty()) {
        return 0;
    }
    const float height = getHeight();
    if (std::fabs(height - m_cachedHeight) < 0.001f) {
        return m_cachedRowCount;
    }
    m_cachedHeight = height;
    float rowHeight = 0.0f;
    if (!m_rows.empty()) {
        rowHeight = m_rows.front()->getHeight();
    } else if (GuiElement* probe = createWidgetChild(this, m_itemTemplate, "", "RowProbe", nullptr)) {
        rowHeight = probe->getHeight();
        destroyWidgetChild(probe, this);
    }
    m_cachedRowCount = rowHeight <= 0.001f ? 0 : static_cast<int32_t>(height / rowHeight);
    return m_cachedRowCount;
}

// m_rows and m_rowItems always shrink together, so an index into one stays valid for the other.
// Every destroyed row's item is unbound, and the hover is cleared when it points at that row.
void CListBoxGuiElement::destroyRowsFrom(size_t first)
{
    if (first >= m_rows.size()) {
        return;
    }
    for (size_t r = first; r < m_rows.size(); ++r) {
        GuiElement* row = m_rows[r];
        if (m_rowItems[r] >= 0 && m_rowItems[r] < getItemCount()) {
            m_items[static_cast<size_t>(m_rowItems[r])].rowIndex = -1;
        }
        if (row == m_hoveredRow) {
            m_hoveredRow = nullptr;
        }
        row->removeMouseListener(static_cast<MouseListener*>(this));
        if (m_wheelListener != nullptr) {
            row->removeMouseMotionListener(m_wheelListener.get());
        }
        destroyWidgetChild(row, this);
    }
    m_rows.resize(first);
    m_rowItems.resize(first);
    // The next pass measures the rows it makes.
    m_cachedHeight = -1.0f;
}

// Template lists and lists without an item template get no rows. The pool is trimmed or grown to
// the needed count, and a row that cannot be created stops the growth early.
void CListBoxGuiElement::createRows()
{
    if (isTemplate() || m_itemTemplate.empty()) {
        return;
    }
    const auto needed = static_cast<size_t>(std::max(rowElementsNeeded(), 0));
    if (m_rows.size() > needed) {
        destroyRowsFrom(needed);
    }
    while (m_rows.size() < needed) {
        // The process-wide counter gives every row a unique name, which fireAction then reports as
        // the action text.
        GuiElement* row = createWidgetChild(this, m_itemTemplate, "", std::to_string(s_rowCounter++), this);
        if (row == nullptr) {
            break;
        }
        if (row->isContainer()) {
            // The row's children no longer take events, so presses and clicks land on the row,
            // where this list is listening.
            static_cast<GuiContainer*>(row)->setChildrenProcessEvents(false);
        }
        row->addMouseListener(static_cast<MouseListener*>(this));
        if (m_wheelListener != nullptr) {
            row->addMouseMotionListener(m_wheelListener.get());
        }
        if (auto* text = dynamic_cast<TextAreaGuiElement*>(textPartOf(row))) {
            text->indention = m_indention;
            text->setWordWrap(m_multistring);
            text->updateText();
        }
        m_rows.push_back(row);
        m_rowItems.push_back(-1);
    }
    // New rows bring the row height that measureItems needs.
    if (m_remeasure && !m_rows.empty()) {
        measureItems();
    }
}

// Sets each item's height in one of three ways. Without multistring, every item gets the first
// row's height. Selectable multistring items get their wrapped text height. Non-selectable
// multistring captions are split into one item per line.
void CListBoxGuiElement::measureItems()
{
    GuiElement* first = m_rows.front();
    const float rowHeight = first->getHeight();
    const float width = getPixelWidth();
    // Measuring walks every item: only after the items, the width or the row height changed.
    if (!m_itemsChanged && width == m_measuredWidth) {
        bool sameHeight = true;
        // Only the first item's height is compared, because the loop stops after one item.
        for (const ListBoxItem& item : m_items) {
            sameHeight = item.height == rowHeight;
            break;
        }
        if (sameHeight || m_multistring) {
            return;
        }
    }
    m_itemsChanged = false;
    m_measuredWidth = width;
    // The text part is looked up only for multistring lists; null selects the plain row height for
    // every item.
    auto* text = m_multistring ? dynamic_cast<TextAreaGuiElement*>(textPartOf(first)) : nullptr;
    const bool relative = getMetricsMode() != GMM_PIXELS;
    const float viewport = static_cast<float>(std::max(viewportHeight(), 1));
    for (size_t k = 0; k < m_items.size(); ++k) {
        ListBoxItem& item = m_items[k];
        if (text == nullptr) {
            item.height = rowHeight;
        } else if (m_canSelectItems) {
            float w = width - kWrapMargin;
            float h = 0.0f;
            text->layoutText(item.caption, w, h);
            item.height = relative ? h / viewport : h;
        } else {
            // Each wrapped line becomes an item of its own.
            item.height = rowHeight;
            // The first row, stretched so that every line of the caption is laid out;
            // the row pass gives it its own size again.
            const float barWidth = m_scrollBar != nullptr ? m_scrollBar->getPixelWidth() : 0.0f;
            const float w = width - barWidth - kSplitMargin;
            if (text->getMetricsMode() == GMM_PIXELS) {
                text->setDimensions(w, kSplitHeight);
            } else {
                text->setDimensions(
                    w / static_cast<float>(std::max(viewportWidth(), 1)), kSplitHeight / viewport);
            }
            text->setCaption(item.caption);
            text->refreshText();
            const GuiRenderOp& op = text->textRenderOperation();
            if (op.lines.size() > 1) {
                const ListBoxItem pattern = item;
                std::vector<ListBoxItem> copies;
                for (size_t line = 1; line < op.lines.size(); ++line) {
                    ListBoxItem copy = pattern;
                    copy.caption = op.lines[line];
                    copy.selected = false;
                    copy.rowIndex = -1;
                    copies.push_back(std::move(copy));
                }
                item.caption = op.lines[0];
                shiftSelected(k + 1, static_cast<int32_t>(copies.size()));
                m_items.insert(
                    m_items.begin() + static_cast<std::ptrdiff_t>(k) + 1, copies.begin(), copies.end());
                k += copies.size();
            }
        }
    }
    // A row shorter than one character height is not shown; updateRows stops there.
    if (text != nullptr) {
        m_minRowHeight = text->getCharHeight();
    }
    // The sum is rebuilt, since items may have been added and heights changed.
    m_heightSum = 0.0;
    for (const ListBoxItem& item : m_items) {
        m_heightSum += item.height;
    }
}

// Adds one interval for every item, the same spacing updateRows places below each row.
double CListBoxGuiElement::totalItemHeight() const
{
    return m_heightSum + static_cast<double>(m_interval) * static_cast<double>(m_items.size());
}

// Clears both directions of the binding: item.rowIndex and m_rowItems.
void CListBoxGuiElement::unbindRows()
{
    for (size_t r = 0; r < m_rowItems.size(); ++r) {
        const int32_t index = m_rowItems[r];
        if (index >= 0 && index < getItemCount()) {
            m_items[static_cast<size_t>(index)].rowIndex = -1;
        }
        m_rowItems[r] = -1;
    }
}

// Each pass lays out the rows. The wheel listener is made on the first pass that has items, unless
// this is a template. A hidden or zero-height list skips the pass, except once after a selection
// forced it.
void CListBoxGuiElement::updateRows()
{
    if (m_items.empty()) {
        return;
    }
    if (m_wheelListener == nullptr && !isTemplate()) {
        m_wheelListener = std::make_unique<CScrollBarMotionListener>();
        m_wheelListener->attachTo(m_scrollBar);
        addMouseMotionListener(m_wheelListener.get());
    }
    if (s_forceRowPass) {
        s_forceRowPass = false;
    } else if (!testFlag(GEF_VISIBLE) || getHeight() < 0.0001f) {
        return;
    }
    const float listHeight = getHeight();
    float width = getWidth();
    createRows();
    // The scroll bar shows when it is always wanted, when the list is scrolled, or when the items
    // are taller than the list; while it is visible, the rows give up its width.
    if (m_scrollBar != nullptr) {
        if (m_alwaysScrollBar || m_topIndex > 0 || totalItemHeight() > listHeight) {
            m_scrollBar->show();
        } else {
            m_scrollBar->hide();
        }
        if (m_scrollBar->testFlag(GEF_VISIBLE)) {
            width -= m_scrollBar->getWidth();
        }
    }
    // Everything is unbound first, so any row this pass does not reach stays unbound and is hidden
    // below.
    unbindRows();
    const bool border = isBorderEnabled();
    const float left = border ? getLeftBorderSize() : 0.0f;
    const float rowWidth = border ? width - getLeftBorderSize() - getRightBorderSize() : width;
    float y = border ? getTopBorderSize() : 0.0f;
    for (size_t r = 0; r < m_rows.size(); ++r) {
        // A pending scroll is applied before m_topIndex is read, which happens at the first
        // iteration.
        if (m_pendingScroll) {
            m_pendingScroll = false;
            scrollToItem(m_pendingScrollIndex);
        }
        const int32_t i = m_topIndex + static_cast<int32_t>(r);
        if (i >= getItemCount() || listHeight <= y) {
            break;
        }
        ListBoxItem& item = m_items[static_cast<size_t>(i)];
        float h = item.height;
        // A row that does not fit is clipped: with a list height of 100, y at 80 and an item 24
        // high, the row gets 20 less the bottom border.
        if (listHeight - y < h) {
            h = listHeight - y - (border ? getBottomBorderSize() : 0.0f);
        }
        if (h < m_minRowHeight) {
            break;
        }
        m_lastVisibleIndex = i;
        GuiElement* row = m_rows[r];
        row->setDimensions(rowWidth, h);
        row->setPosition(left, y);
        item.rowIndex = static_cast<int32_t>(r);
        m_rowItems[r] = i;
        // The selected look is laid over the normal look, so both must be applied in this order.
        applyItemLook(item, row);
        if (item.selected) {
            applySelectedLook(item, row);
        }
        row->show();
        // The row's own height after setDimensions, plus the interval, sets where the next row
        // starts.
        y += row->getHeight() + m_interval;
    }
    for (size_t r = 0; r < m_rows.size(); ++r) {
        if (m_rowItems[r] < 0) {
            m_rows[r]->hide();
        }
    }
    // A null action tells the listener that the rows were redrawn.
    fireRefresh();
    m_pendingScroll = false;
}

// Restores every part of the normal look, so a row previously showing a selected look or another
// item loses it.
void CListBoxGuiElement::applyItemLook(const ListBoxItem& item, GuiElement* row) const
{
    row->setCaption(item.caption);
    row->setColour(item.colour);
    row->setMaterialName(item.material);
    if (row->getTypeName() == CPictTextGuiElement::TypeName) {
        static_cast<CPictTextGuiElement*>(row)->setPictureMaterial(item.pictureMaterial);
    }
    row->setToolTip(item.tooltip);
}

void CListBoxGuiElement::applySelectedLook(const ListBoxItem& item, GuiElement* row) const
{
    row->setMaterialName(m_selectedItemMaterial);
    row->setColour(item.hasSelectedColour ? item.selectedColour : m_selectColour);
}

// Reads the row back into the item, so a later applyItemLook restores exactly what the row showed
// before selection.
void CListBoxGuiElement::captureItemLook(GuiElement* row, ListBoxItem& item) const
{
    item.colour = row->getColour();
    item.material = row->getMaterialName();
    item.caption = row->getCaption();
    item.tooltip = row->getToolTip();
    if (row->getTypeName() == CPictTextGuiElement::TypeName) {
        item.pictureMaterial = static_cast<CPictTextGuiElement*>(row)->getPictureMaterial();
    }
}

// Places the scroll bar against the right border below the top border. A m_scrollbarHeight of zero
// or more is used as it is, and a negative one gives the full inner height.
void CListBoxGuiElement::layoutChildren()
{
    if (getHeight() < 0.0001f || !testFlag(GEF_VISIBLE)) {
        return;
    }
    if (m_scrollBar != nullptr) {
        m_scrollBar->setPosition(
            getWidth() - m_scrollBar->getWidth() - getRightBorderSize(), getTopBorderSize());
        m_scrollBar->setHeight(m_scrollbarHeight >= 0.0f
                ? m_scrollbarHeight
                : getHeight() - getTopBorderSize() - getBottomBorderSize());
    }
    updateRows();
    updateScrollRange();
}

// Has no effect without a scroll bar.
void CListBoxGuiElement::updateScrollRange()
{
    if (m_scrollBar == nullptr) {
        return;
    }
    uint32_t first = 0;
    uint32_t visible = 0;
    uint32_t total = 0;
    getScrollInfo(first, visible, total);
    m_scrollBar->setRange(total, first, visible);
}

// For example, with 10 items, a top of 3 and a last visible item of 7, the result is first 3,
// visible 5 and total 10. A multistring list adds one to the total when its last item's row runs
// past the bottom.
void CListBoxGuiElement::getScrollInfo(uint32_t& first, uint32_t& visible, uint32_t& total) const
{
    first = static_cast<uint32_t>(std::max(m_topIndex, 0));
    visible = static_cast<uint32_t>(std::max(m_lastVisibleIndex - m_topIndex + 1, 0));
    total = std::max(static_cast<uint32_t>(m_items.size()), visible);
    if (m_multistring && !m_items.empty()) {
        const ListBoxItem& last = m_items.back();
        GuiElement* row = rowOf(getItemCount() - 1);
        if (row != nullptr && getHeight() < row->getTop() + last.height) {
            ++total;
        }
    }
}

void CListBoxGuiElement::scrollPerformed(ScrollEvent* event)
{
    if (event == nullptr) {
        return;
    }
    // value is the scroll position, page is the visible count and range is the total.
    const auto p = static_cast<int64_t>(event->value);
    const auto s = static_cast<int64_t>(event->page);
    const auto c = static_cast<int64_t>(event->range);
    // When the page covers the whole range, the list is shown from the top.
    if (p <= s && s >= c) {
        m_topIndex = 0;
    } else if (p <= c - s) {
        m_topIndex = static_cast<int32_t>(p);
    } else if (m_multistring && !m_items.empty()) {
        GuiElement* row = rowOf(getItemCount() - 1);
        if (row != nullptr && row->getTop() + m_items.back().height > getHeight()) {
            m_topIndex = static_cast<int32_t>(p);
        }
    }
    // The top stays within the items whichever branch ran.
    m_topIndex = std::clamp(m_topIndex, 0, std::max(getItemCount() - 1, 0));
    updateRows();
    updateScrollRange();
}

void CListBoxGuiElement::scrollToItem(int32_t index)
{
    // Nothing moves for index 0, an invalid index, a list with no rows, or an item already in
    // view.
    if (index <= 0 || index >= getItemCount() || m_rows.empty()
        || (m_topIndex <= index && index <= m_lastVisibleIndex)) {
        return;
    }
    // Walks back from the item, summing heights, until the list is full, so the item ends at the
    // bottom. With heights of 20, no interval, a list height of 70 and index 9, the sum passes 70
    // at item 6, so the top becomes 7 and items 7 to 9 show.
    const float listHeight = getHeight();
    m_topIndex = index;
    float sum = 0.0f;
    for (;;) {
        sum += m_items[static_cast<size_t>(m_topIndex)].height + m_interval;
        if (sum > listHeight) {
            // An item taller than the list still shows at the top.
            m_topIndex = std::min(m_topIndex + 1, index);
            break;
        }
        if (m_topIndex == 0) {
            break;
        }
        --m_topIndex;
    }
}

// The scroll happens at the next updateRows, which the geometry dirty flag asks for; invalid
// indices are ignored.
void CListBoxGuiElement::requestScrollTo(int32_t index)
{
    if (index < 0 || index >= getItemCount()) {
        return;
    }
    m_pendingScrollIndex = index;
    m_pendingScroll = true;
    setFlag(GEF_GEOMETRY_DIRTY, true);
}

// --- selection -----------------------------------------------------------

void CListBoxGuiElement::fireAction(GuiElement* row, int32_t button)
{
    // Only the single action listener hears it. The mouse button travels in modifiers, and the
    // text is the row's name, empty when the item has no row.
    if (m_actionListener == nullptr) {
        return;
    }
    ActionEvent action;
    action.id = AE_PERFORMED;
    action.source = static_cast<ActionTarget*>(this);
    action.modifiers = static_cast<uint32_t>(button);
    action.clickCount = 1;
    action.text = row != nullptr ? row->getName() : std::string();
    m_actionListener->actionPerformed(&action);
}

void CListBoxGuiElement::fireRefresh()
{
    if (m_actionListener != nullptr) {
        m_actionListener->actionPerformed(nullptr);
    }
}

// For -1 or an empty list, only m_selectedIndex is reset, and item flags stay as they are. An
// already selected item is left alone, and no action is sent here.
void CListBoxGuiElement::select(int32_t index)
{
    if (m_items.empty() || index == -1) {
        m_selectedIndex = -1;
        return;
    }
    if (getItem(index) == nullptr || m_items[static_cast<size_t>(index)].selected) {
        return;
    }
    // Without rows there is nothing to capture, so a row pass runs now, and the next pass is
    // forced even if the list is hidden.
    if (m_rows.empty()) {
        updateRows();
        s_forceRowPass = true;
    }
    ListBoxItem& item = m_items[static_cast<size_t>(index)];
    GuiElement* row = rowOf(index);
    if (row != nullptr) {
        captureItemLook(row, item);
    }
    // Without a given select colour, the selected look keeps the item's own colour.
    if (!m_selectColourGiven) {
        m_selectColour = item.colour;
    }
    if (row != nullptr) {
        applySelectedLook(item, row);
    }
    item.selected = true;
    const auto at = static_cast<size_t>(index);
    // upper_bound keeps m_selectedItems ascending.
    m_selectedItems.insert(std::upper_bound(m_selectedItems.begin(), m_selectedItems.end(), at), at);
    m_selectedIndex = index;
}

// Sends an action with button 0 for every item it actually deselects, and leaves no index selected
// in m_selectedIndex.
void CListBoxGuiElement::deselect(int32_t index)
{
    if (getItem(index) == nullptr || !m_items[static_cast<size_t>(index)].selected) {
        return;
    }
    ListBoxItem& item = m_items[static_cast<size_t>(index)];
    GuiElement* row = rowOf(index);
    if (row != nullptr) {
        applyItemLook(item, row);
    }
    item.selected = false;
    forgetSelected(static_cast<size_t>(index));
    fireAction(row, 0);
    m_selectedIndex = -1;
}

void CListBoxGuiElement::deselectAll()
{
    // Only the selected items need it; a copy, since deselect edits the list.
    const std::vector<size_t> selected = m_selectedItems;
    for (size_t index : selected) {
        deselect(static_cast<int32_t>(index));
    }
}

// A right click, button 1, on a selected item changes nothing. Otherwise every selected item is
// deselected, each sending its own action, before the new one is selected. The final action is
// sent even for an invalid index, then with empty text.
void CListBoxGuiElement::selectByUser(int32_t index, int32_t button)
{
    // A right click keeps a selected item selected.
    if (!(button == 1 && isSelected(index)) && index >= 0 && index < getItemCount()) {
        deselectAll();
        select(index);
        m_selectedIndex = index;
        requestScrollTo(index);
    }
    fireAction(rowOf(index), button);
}

// For example, with 3 items, 7 becomes 2 and -5 becomes -1, which deselects everything and leaves
// nothing selected. An action is always sent.
void CListBoxGuiElement::setSelectedIndex(int32_t index)
{
    // Any negative index is "nothing selected", never an index of its own.
    const int32_t clamped = std::max(std::min(index, getItemCount() - 1), -1);
    m_selectedIndex = clamped;
    if (clamped < getItemCount()) {
        deselectAll();
        select(clamped);
        requestScrollTo(clamped);
    }
    fireAction(rowOf(clamped), 0);
}

// Ends a hover on another row: that row gets its normal look back, and the current selection is
// applied again through selectByUser, which sends actions.
void CListBoxGuiElement::restoreHover()
{
    GuiElement* selectedRow = rowOf(m_selectedIndex);
    const int32_t hovered = rowIndexOf(m_hoveredRow);
    if (selectedRow == m_hoveredRow || hovered < 0) {
        return;
    }
    const int32_t item = m_rowItems[static_cast<size_t>(hovered)];
    if (item >= 0) {
        applyItemLook(m_items[static_cast<size_t>(item)], m_hoveredRow);
    }
    m_hoveredRow = nullptr;
    selectByUser(m_selectedIndex, 0);
}

// --- mouse ---------------------------------------------------------------

void CListBoxGuiElement::mouseClicked(MouseEvent* event)
{
    // Clears the hover look first; a hovered row that shows no item ends the handling without
    // consuming the event.
    if (event == nullptr) {
        return;
    }
    if (m_hoveredRow != nullptr) {
        const int32_t hovered = rowIndexOf(m_hoveredRow);
        if (hovered < 0 || m_rowItems[static_cast<size_t>(hovered)] < 0) {
            return;
        }
        applyItemLook(m_items[static_cast<size_t>(m_rowItems[static_cast<size_t>(hovered)])], m_hoveredRow);
        m_hoveredRow = nullptr;
    }
    GuiElement* clickedRow = nullptr;
    for (GuiElement* row : m_rows) {
        if (event->source == static_cast<EventTarget*>(row->asPositionTarget())) {
            clickedRow = row;
            break;
        }
    }
    if (m_canSelectItems && clickedRow != nullptr) {
        // Rows are matched to items by walking the bound items from the top until one has no row.
        for (int32_t i = m_topIndex; i < getItemCount(); ++i) {
            GuiElement* row = rowOf(i);
            if (row == nullptr) {
                break;
            }
            if (row == clickedRow) {
                selectByUser(i, event->button);
                break;
            }
        }
    }
    // The mouse listener sees the click as coming from the list, not the row.
    if (m_mouseListener != nullptr) {
        event->source = static_cast<MouseTarget*>(this);
        m_mouseListener->mouseClicked(event);
    }
    if (clickedRow != nullptr) {
        ActionEvent action;
        action.id = AE_PERFORMED;
        action.modifiers = event->modifiers;
        action.clickCount = 1;
        // A container row passes the action to the first child under the cursor, and only to a
        // receiver with its own action listener.
        GuiElement* receiver = clickedRow;
        if (clickedRow->isContainer()) {
            receiver = nullptr;
            for (GuiElement* child : static_cast<GuiContainer*>(clickedRow)->getChildIterator()) {
                if (child->findElementAt(event->x, event->y, false) != nullptr) {
                    receiver = child;
                    break;
                }
            }
        }
        if (receiver != nullptr && receiver->getActionListener() != nullptr) {
            action.source = static_cast<ActionTarget*>(receiver);
            receiver->getActionListener()->actionPerformed(&action);
        }
    }
    // Every click that gets this far is consumed, so it reaches no other element.
    event->consumed = true;
}

void CListBoxGuiElement::mousePressed(MouseEvent* event)
{
    if (event == nullptr) {
        return;
    }
    // Only a double press of button 0 counts as a click here; every press is consumed either way.
    if (event->button == 0 && event->clickCount == 2) {
        mouseClicked(event);
    }
    event->consumed = true;
}

// With hover highlight on, the row under the cursor gets the selected look. While nothing was
// hovered before, the selected row first loses its look, and the previously hovered row gets its
// normal look back.
void CListBoxGuiElement::mouseEntered(MouseEvent* event)
{
    if (!m_hoverHighlight || event == nullptr) {
        return;
    }
    if (m_hoveredRow == nullptr) {
        if (GuiElement* selectedRow = rowOf(m_selectedIndex)) {
            applyItemLook(m_items[static_cast<size_t>(m_selectedIndex)], selectedRow);
        }
    }
    int32_t entered = -1;
    for (size_t r = 0; r < m_rows.size(); ++r) {
        if (event->source == static_cast<EventTarget*>(m_rows[r]->asPositionTarget())) {
            entered = static_cast<int32_t>(r);
            break;
        }
    }
    if (entered < 0) {
        return;
    }
    GuiElement* row = m_rows[static_cast<size_t>(entered)];
    const int32_t item = m_rowItems[static_cast<size_t>(entered)];
    if (item >= 0) {
        ListBoxItem& shown = m_items[static_cast<size_t>(item)];
        if (!m_selectColourGiven) {
            m_selectColour = shown.colour;
        }
        applySelectedLook(shown, row);
    }
    const int32_t previous = rowIndexOf(m_hoveredRow);
    if (previous >= 0 && m_hoveredRow != row && m_rowItems[static_cast<size_t>(previous)] >= 0) {
        applyItemLook(m_items[static_cast<size_t>(m_rowItems[static_cast<size_t>(previous)])], m_hoveredRow);
    }
    m_hoveredRow = row;
}

// --- scroll bar ----------------------------------------------------------

void CListBoxGuiElement::setScrollBarTemplate(const std::string& name)
{
    // The old scroll bar is detached from the list and the wheel listener, and the member cleared,
    // before the bar is destroyed.
    m_scrollBarTemplate = name;
    if (m_scrollBar != nullptr) {
        ScrollBarGuiElement* old = m_scrollBar;
        m_scrollBar = nullptr;
        old->removeScrollListener(this);
        if (m_wheelListener != nullptr) {
            m_wheelListener->attachTo(nullptr);
        }
        destroyWidgetChild(old, this);
    }
    GuiElement* created = createWidgetChild(this, name, "", "ScrollBar", this);
    if (created == nullptr) {
        return;
    }
    m_scrollBar = dynamic_cast<ScrollBarGuiElement*>(created);
    // A created element that is not a scroll bar is destroyed, and the list stays without one.
    if (m_scrollBar == nullptr) {
        // Only a scroll bar can scroll the list.
        destroyWidgetChild(created, this);
        return;
    }
    // A template list keeps the bar but does not listen to it.
    if (isTemplate()) {
        return;
    }
    m_scrollBar->addScrollListener(this);
    if (m_wheelListener != nullptr) {
        m_wheelListener->attachTo(m_scrollBar);
    }
    // Layout places and sizes the new bar.
    runLayout();
}

// Rows go first, while their listeners are still attached; then the wheel listener and the scroll
// bar; and the base class last destroys the remaining children.
void CListBoxGuiElement::destroyChildren()
{
    clear();
    if (m_wheelListener != nullptr) {
        removeMouseMotionListener(m_wheelListener.get());
        m_wheelListener->attachTo(nullptr);
        m_wheelListener.reset();
    }
    if (m_scrollBar != nullptr) {
        ScrollBarGuiElement* old = m_scrollBar;
        m_scrollBar = nullptr;
        old->removeScrollListener(this);
        destroyWidgetChild(old, this);
    }
    CContainerHelper::destroyChildren();
}

} // namespace gui_elements
