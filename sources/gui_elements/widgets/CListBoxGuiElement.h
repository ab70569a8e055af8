// CListBoxGuiElement: a column of text items with a vertical scroll bar,
// single selection by click, per-item colours and materials, optional
// word-wrapped rows of their own heights, and an action event on every
// change of selection.
//
// All items are kept as records; only as many row elements as fit in the
// list's height exist, and scrolling binds them to other items. Scrolling
// and selecting therefore cost time in the number of visible rows, not in
// the number of items: the list remembers which items are bound to rows
// and which are selected instead of walking every item. Items are measured
// again only after they changed.
//
// After every row pass the action listeners are also called with a null
// event, which they take as a refresh notice. Type name "ListBox",
// dictionary "CListBoxGuiElement". Main thread only.
#pragma once

#include "foundation/math/Color.h"
#include "gui_elements/containers/CContainerHelper.h"
#include "gui_elements/events/EventListener.h"
#include "gui_elements/widgets/BorderPanelGuiElement.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace gui_elements {

class CScrollBarMotionListener;
class ScrollBarGuiElement;

struct ListBoxItem {
    bool selected = false;
    bool hasSelectedColour = false;
    Color colour { 1.0f, 1.0f, 1.0f, 1.0f };
    Color selectedColour { 1.0f, 1.0f, 1.0f, 1.0f };
    std::string material;
    WString caption;
    WString tooltip;
    int32_t rowIndex = -1; // the row showing the item, -1 for none
    float height = -0.1f; // until measured
    std::string pictureMaterial;
    uint32_t userData = 0; // the caller's
};

class CListBoxGuiElement : public CContainerHelper<BorderPanelGuiElement>,
                           public ScrollListener,
                           public MouseListener {
public:
    static const char* const TypeName;

    explicit CListBoxGuiElement(const std::string& name);
    ~CListBoxGuiElement() override;

    void addParameters(ParamDictionary& dictionary) override;
    void destroyChildren() override;
    void layoutChildren() override;
    virtual const std::string& getItemMaterial(int32_t index) const;
    virtual void getScrollInfo(uint32_t& first, uint32_t& visible, uint32_t& total) const;
    // For derived lists; returns its argument.
    virtual int32_t adjustIndex(int32_t index) { return index; }

    void scrollPerformed(ScrollEvent* event) override;
    void mouseClicked(MouseEvent* event) override;
    void mouseEntered(MouseEvent* event) override;
    void mousePressed(MouseEvent* event) override;
    void mouseExited(MouseEvent*) override { }
    void mouseReleased(MouseEvent*) override { }

    // Items. An index out of range is ignored. insertItem appends for a
    // negative position or one past the end; both return count - 1.
    int32_t insertItem(const WString& caption, int32_t position, const WString& tooltip);
    int32_t addPictureItem(
        const WString& caption, const std::string& pictureMaterial, const WString& tooltip);
    // One item per non-empty line.
    int32_t addItemsFromText(const std::string& text);
    // Replaces every item by the blank-separated words of the text.
    void setItemList(const std::string& text);
    std::string getItemListText() const;
    void removeItem(int32_t index);
    void clear();
    int32_t getItemCount() const { return static_cast<int32_t>(m_items.size()); }
    WString getItemCaption(int32_t index) const;
    WString getSelectedCaption() const { return getItemCaption(m_selectedIndex); }
    void setItemCaption(int32_t index, const WString& caption);
    void setItemColour(int32_t index, const Color& colour);
    void setItemSelectedColour(int32_t index, const Color& colour);
    uint32_t getItemData(int32_t index) const;
    void setItemData(int32_t index, uint32_t value);
    bool isSelected(int32_t index) const;
    size_t getSelectedIndices(std::vector<int32_t>& indices) const;
    const ListBoxItem* getItem(int32_t index) const;

    // Selection. Past the end selects the last item; a negative index selects nothing.
    void setSelectedIndex(int32_t index);
    int32_t getSelectedIndex() const { return m_selectedIndex; }
    void selectByUser(int32_t index, int32_t button);
    void deselectAll();
    // Carried out by the next row pass (the geometry is marked dirty).
    void requestScrollTo(int32_t index);
    // Gives the hovered row its normal look back and re-selects the selection.
    void restoreHover();

    void setScrollBarTemplate(const std::string& name);
    const std::string& getScrollBarTemplate() const { return m_scrollBarTemplate; }
    ScrollBarGuiElement* getScrollBar() const { return m_scrollBar; }
    void setItemTemplate(const std::string& name) { m_itemTemplate = name; }
    const std::string& getItemTemplate() const { return m_itemTemplate; }
    void setItemMaterialName(const std::string& name) { m_itemMaterial = name; }
    const std::string& getItemMaterialName() const { return m_itemMaterial; }
    void setSelectedItemMaterial(const std::string& name) { m_selectedItemMaterial = name; }
    const std::string& getSelectedItemMaterial() const { return m_selectedItemMaterial; }
    // One colour for every selected item, or "index_colour_index_colour...".
    void setSelectColourText(const std::string& text);
    std::string getSelectColourText() const;
    const Color& getSelectColour() const { return m_selectColour; }
    void setAlwaysScrollBar(bool on) { m_alwaysScrollBar = on; }
    bool getAlwaysScrollBar() const { return m_alwaysScrollBar; }
    // Both change how the items are measured at the next row pass.
    void setMultistring(bool on);
    bool getMultistring() const { return m_multistring; }
    void setCanSelectItems(bool on);
    bool getCanSelectItems() const { return m_canSelectItems; }
    void setInterval(float value) { m_interval = value; }
    float getInterval() const { return m_interval; }
    // Rebuilds every row.
    void setIndention(float value);
    float getIndention() const { return static_cast<float>(m_indention); }
    void setScrollbarHeight(float value) { m_scrollbarHeight = value; }
    float getScrollbarHeight() const { return m_scrollbarHeight; }
    void setHoverHighlight(bool on) { m_hoverHighlight = on; }
    bool getHoverHighlight() const { return m_hoverHighlight; }

    int32_t getTopIndex() const { return m_topIndex; }
    int32_t getLastVisibleIndex() const { return m_lastVisibleIndex; }
    const std::vector<GuiElement*>& getRows() const { return m_rows; }
    GuiElement* getHoveredRow() const { return m_hoveredRow; }
    // The row showing the item, or null.
    GuiElement* rowOf(int32_t index) const;

    // Binds the rows to the items from the top index on.
    void updateRows();

private:
    void createRows();
    int32_t rowElementsNeeded();
    void destroyRowsFrom(size_t first);
    void measureItems();
    void applyItemLook(const ListBoxItem& item, GuiElement* row) const;
    void applySelectedLook(const ListBoxItem& item, GuiElement* row) const;
    void captureItemLook(GuiElement* row, ListBoxItem& item) const;
    void scrollToItem(int32_t index);
    void select(int32_t index);
    void deselect(int32_t index);
    void fireAction(GuiElement* row, int32_t button);
    void fireRefresh();
    void updateScrollRange();
    int32_t rowIndexOf(const GuiElement* element) const;
    GuiElement* textPartOf(GuiElement* row) const;
    // Unbinds every item bound to a row.
    void unbindRows();
    void forgetSelected(size_t index);
    void shiftSelected(size_t from, int32_t by);
    double totalItemHeight() const;

    std::unique_ptr<CScrollBarMotionListener> m_wheelListener;
    std::string m_scrollBarTemplate;
    ScrollBarGuiElement* m_scrollBar = nullptr;
    float m_interval = 0.0f;
    float m_scrollbarHeight = -1.0f;
    std::vector<GuiElement*> m_rows;
    // The item each row shows, -1 for none.
    std::vector<int32_t> m_rowItems;
    std::vector<ListBoxItem> m_items;
    // Indices of the selected items, in order.
    std::vector<size_t> m_selectedItems;
    // The sum of every item's height.
    double m_heightSum = 0.0;
    int32_t m_topIndex = 0;
    int32_t m_lastVisibleIndex = 0;
    int32_t m_selectedIndex = -1;
    int32_t m_pendingScrollIndex = 0;
    bool m_pendingScroll = false;
    float m_cachedHeight = -1.0f;
    int32_t m_cachedRowCount = 0;
    float m_minRowHeight = -1.0f;
    bool m_hoverHighlight = false;
    GuiElement* m_hoveredRow = nullptr;
    std::string m_itemTemplate;
    std::string m_itemMaterial;
    std::string m_selectedItemMaterial;
    Color m_selectColour { 1.0f, 1.0f, 1.0f, 1.0f };
    Color m_defaultItemColour { 1.0f, 1.0f, 1.0f, 1.0f };
    bool m_selectColourGiven = false;
    bool m_alwaysScrollBar = false;
    bool m_multistring = false;
    bool m_remeasure = false;
    // Items changed since they were last measured, or the width did.
    bool m_itemsChanged = false;
    float m_measuredWidth = -1.0f;
    bool m_canSelectItems = true;
    int32_t m_indention = 0;
};

} // namespace gui_elements
