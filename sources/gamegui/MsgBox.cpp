/*
 * Implements the two modal message boxes on top of GUI elements that scripts have already laid
 * out. A MsgBox reuses the fixed overlay chosen by prefix(): its constructor fills the text, shows
 * only the buttons its kind uses and places the back panel, while its MsgBoxListener keeps the box
 * and the action string alive until a button closes it. A MsgBoxHT copies a template for each box;
 * the first box goes on screen and later ones wait in m_queue until actionPerformed runs the
 * pressed button's Lua and showNext swaps in the front of the queue. The prefix, the current
 * listener, the services and the two flags are file-level state that every static MsgBox call
 * reads.
 */
#include "gamegui/MsgBox.h"

#include "foundation/log/Log.h"
#include "foundation/script/ScriptManager.h"
#include "foundation/text/StringUtils.h"
#include "gamegui/panels/CBaseHideShowPanel.h"
#include "gamegui/texts/ArgStringTable.h"
#include "gamegui/texts/CStringTable.h"
#include "gui_elements/containers/GuiContainer.h"
#include "gui_elements/elements/GuiElement.h"
#include "gui_elements/events/GuiEvent.h"
#include "gui_elements/hypertext/HyperTextGuiElement.h"
#include "gui_elements/manager/GuiManager.h"
#include "gui_elements/overlays/Overlay.h"
#include "gui_elements/overlays/OverlayManager.h"

#include <algorithm>
#include <vector>

// Set only after MsgBox::show has shown the box; cleared by the constructor, onDialogClosed and
// hide.
bool g_msgBoxOpen = false;
// Read by the MsgBox constructor; cleared by ~MsgBox, onDialogClosed and hide, so it forces the
// big layout for one box only.
bool g_msgBoxBig = false;

namespace {

// Texts of this many characters or more take the big layout.
constexpr size_t kBigTextLength = 750;
// The one overlay that holds every MsgBoxHT panel, on screen or queued.
const char* const kHTOverlay = "MsgBoxHT";
// The strategic main bar's panel, whose height the boxes add back.
const char* const kMainBarPanel = "sl_mb_panel";

// A function-local static, so it exists before any setMsgBoxServices call and starts with all four
// hooks empty.
MsgBoxServices& services()
{
    static MsgBoxServices hooks;
    return hooks;
}

// Overwritten by each MsgBox constructor, so getOverlay, hide, getText and getPrefix always refer
// to the box built last.
std::string& prefix()
{
    static std::string name = "MsgBox";
    return name;
}

// The sole long-lived owner of the open box's listener, and through it of the MsgBox itself.
std::shared_ptr<MsgBox::MsgBoxListener>& currentListener()
{
    static std::shared_ptr<MsgBox::MsgBoxListener> listener;
    return listener;
}

// An unset hook counts as "not automatic".
bool automaticMode()
{
    return services().automaticMode && services().automaticMode();
}

void playMessageSound()
{
    if (services().playSound) {
        services().playSound();
    }
}

// Null both when the element is missing and when there is no GuiManager.
gui_elements::GuiElement* findElement(const std::string& name)
{
    gui_elements::GuiManager* manager = gui_elements::GuiManager::getInstance();
    return manager != nullptr ? manager->findElement(name) : nullptr;
}

bool isButton(const gui_elements::GuiElement* element)
{
    return element->getTypeName() == "Button" || element->getTypeName() == "BorderButton";
}

// The buttons of a container, front first.
std::vector<gui_elements::GuiElement*> buttonsOf(gui_elements::GuiElement* element)
{
    // A null element or a non-container gives an empty list.
    std::vector<gui_elements::GuiElement*> buttons;
    auto* container = dynamic_cast<gui_elements::GuiContainer*>(element);
    if (container == nullptr) {
        return buttons;
    }
    for (gui_elements::GuiElement* child : container->getChildIterator()) {
        if (isButton(child)) {
            buttons.push_back(child);
        }
    }
    return buttons;
}

WString captionText(const std::string& key, const std::string& fallbackKey)
{
    // An empty key takes the fallback; kind 2 passes "" as fallback but then does not apply the
    // caption, so such a button keeps the template's text.
    return CStringTable::instance().getText(key.empty() ? fallbackKey : key);
}

// The Lua part written after a button name in "name|lua|name|lua"; runs of
// "|" count as one and empty parts are dropped.
bool findAction(
    const std::string& actions, const std::string& prefixName, const std::string& command, std::string& lua)
{
    // Pairs are read at even indices and a trailing odd part is ignored. Example:
    // "MsgBox/Yes|f()|MsgBox/No|g()" with command "MsgBox/No" fails at i=0, matches at i=2 and
    // yields "g()".
    const std::vector<std::string> parts = split(actions, "|");
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        if (prefixName + parts[i] == command) {
            lua = parts[i + 1];
            return true;
        }
    }
    return false;
}

void runAction(const std::string& lua)
{
    // Without a script manager the action is only logged, never run.
    if (ScriptMgr::ScriptManager* scripts = ScriptMgr::ScriptManager::getInstance()) {
        scripts->doString(lua);
    } else {
        logWarning("Message box: no script manager to run \"%s\"", lua.c_str());
    }
}

const CBaseHideShowPanel* middlePanel(const std::function<const CBaseHideShowPanel*()>& hook)
{
    return hook ? hook() : nullptr;
}

float elementHeight(const gui_elements::GuiElement* element)
{
    return element != nullptr ? element->getHeight() : 0.0f;
}

// The displayed height of the middle panel and, on the strategic screen,
// the main bar panel's height; false when neither middle panel exists.
bool middlePanelHeights(float& panelHeight, float& barHeight)
{
    // Zeroed first so a false return still leaves usable heights of 0.
    panelHeight = 0.0f;
    barHeight = 0.0f;
    // The strategic panel wins when both exist, and only that case adds the main bar's height
    // back.
    if (const CBaseHideShowPanel* strategic = middlePanel(services().strategicMiddlePanel)) {
        panelHeight = elementHeight(strategic->getDisplayedElement());
        barHeight = elementHeight(findElement(kMainBarPanel));
        return true;
    }
    if (const CBaseHideShowPanel* tactical = middlePanel(services().tacticalMiddlePanel)) {
        panelHeight = elementHeight(tactical->getDisplayedElement());
        return true;
    }
    return false;
}

// Centres the box in the screen's width and in its height less the middle
// panel plus the main bar panel.
void placeBox(gui_elements::GuiElement* box, float panelHeight, float barHeight)
{
    // In pixel mode the viewport size is the full extent; otherwise 1.0 stands for the whole
    // screen in relative units.
    const gui_elements::OverlayManager* overlays = gui_elements::OverlayManager::getInstance();
    float width = 1.0f;
    float height = 1.0f;
    if (box->getMetricsMode() == gui_elements::GMM_PIXELS && overlays != nullptr) {
        width = static_cast<float>(overlays->getViewportWidth());
        height = static_cast<float>(overlays->getViewportHeight());
    }
    // Left/top alignment makes the position below the box's top-left corner. Example: viewport
    // 1920x1080, box 400x200, panel 180, bar 40 gives x=(1920-400)/2=760,
    // y=(1080-180+40-200)/2=370.
    box->setHorizontalAlignment(gui_elements::GHA_LEFT);
    box->setVerticalAlignment(gui_elements::GVA_TOP);
    box->setPosition(
        (width - box->getWidth()) * 0.5f, (height - panelHeight + barHeight - box->getHeight()) * 0.5f);
}

} // namespace

void setMsgBoxServices(MsgBoxServices hooks)
{
    // Replaces all four hooks at once; any member left unset in the new struct clears the old
    // hook.
    services() = std::move(hooks);
}

MsgBox::MsgBox(const WString& text, int32_t kind, const std::string& caption1, const std::string& caption2,
    const std::string& caption3)
    : CModalOverlay(1)
{
    // Cleared here and set again by show only once the box is really on screen.
    g_msgBoxOpen = false;
    // Example: a 750-character text, or g_msgBoxBig set, picks "MsgBoxBig"; the choice stays in
    // prefix() for the static calls.
    prefix() = g_msgBoxBig || text.size() >= kBigTextLength ? "MsgBoxBig" : "MsgBox";
    const std::string& name = prefix();
    if (gui_elements::GuiElement* multiString = findElement(name + "/MultiString")) {
        multiString->setCaption(text);
    }
    // Full names of the buttons this kind uses; a name is recorded even when its element is
    // missing or its caption is not set.
    std::vector<std::string> shown;
    const auto caption = [&name, &shown](const char* suffix, const WString& value, bool set) {
        shown.push_back(name + suffix);
        gui_elements::GuiElement* button = findElement(name + suffix);
        if (button != nullptr && set) {
            button->setCaption(value);
        }
    };
    // Any kind other than 0, 1 and 2 records no names, so every button is hidden.
    if (kind == 1) {
        caption("/Yes", captionText(caption1, "IDS_YES"), true);
        caption("/No", captionText(caption2, "IDS_NO"), true);
    } else if (kind == 2) {
        caption("/Button1", captionText(caption1, ""), !caption1.empty());
        caption("/Button2", captionText(caption2, ""), !caption2.empty());
        caption("/Button3", captionText(caption3, ""), !caption3.empty());
    } else if (kind == 0) {
        caption("/OK", captionText(caption1, "IDS_OK"), true);
    }
    gui_elements::GuiElement* backPanel = findElement(name + "/BackPanel");
    // Buttons are matched by their getName against the prefixed names; each shown one is passed to
    // addCloseButton, and the rest are hidden.
    for (gui_elements::GuiElement* button : buttonsOf(backPanel)) {
        if (std::find(shown.begin(), shown.end(), button->getName()) != shown.end()) {
            button->show();
            addCloseButton(button->getName());
        } else {
            button->hide();
        }
    }
    // Placed above a middle panel, the box must not be centred again on show.
    float panelHeight = 0.0f;
    float barHeight = 0.0f;
    // With no back panel or no middle panel the box keeps CModalOverlay's own placement.
    if (backPanel != nullptr && middlePanelHeights(panelHeight, barHeight)) {
        placeBox(backPanel, panelHeight, barHeight);
        setCenterOnShow(0);
    }
}

MsgBox::~MsgBox()
{
    // A box destroyed without closing, such as one refused in show, still clears the flag.
    g_msgBoxBig = false;
}

gui_elements::Overlay* MsgBox::getOverlay() const
{
    const gui_elements::OverlayManager* overlays = gui_elements::OverlayManager::getInstance();
    // Null when the overlay for the current prefix does not exist; show relies on this to refuse
    // the box.
    return overlays != nullptr ? overlays->getOverlay(prefix()) : nullptr;
}

// Building the listener builds the box, so the overlay's elements are filled and prefix() is set
// before show checks anything.
MsgBox::MsgBoxListener::MsgBoxListener(const WString& text, int32_t kind, const std::string& actions,
    const std::string& caption1, const std::string& caption2, const std::string& caption3)
    : m_box(std::make_shared<MsgBox>(text, kind, caption1, caption2, caption3))
    , m_actions(actions)
{
}

bool MsgBox::MsgBoxListener::onDialogClosed(const std::string& command)
{
    // Holds the listener and its box for the rest of the call, since the reset below may drop the
    // last other owner; shared_from_this needs the listener to be owned by a shared_ptr, as show
    // makes it.
    const std::shared_ptr<MsgBoxListener> keep = shared_from_this();
    if (currentListener() == keep) {
        currentListener().reset();
    }
    g_msgBoxOpen = false;
    std::string pressed = command;
    // Maps the big layout's OK, No and Yes to "MsgBox/" names so one action string serves both
    // layouts. Example: "MsgBoxBig/Yes" becomes "MsgBox/Yes". The Button1..Button3 names are not
    // mapped.
    if (pressed == "MsgBoxBig/OK" || pressed == "MsgBoxBig/No" || pressed == "MsgBoxBig/Yes") {
        pressed = "MsgBox/" + pressed.substr(pressed.find('/') + 1);
    }
    std::string lua;
    // Action keys here are full names, hence the empty prefix; an empty command runs nothing.
    if (!pressed.empty() && findAction(m_actions, "", pressed, lua)) {
        runAction(lua);
    }
    g_msgBoxBig = false;
    return true;
}

void MsgBox::show(int32_t kind, const WString& text, const std::string& actions, const std::string& caption1,
    const std::string& caption2, const std::string& caption3)
{
    // A one-button box is dropped before anything is built while automatic mode is on.
    if (kind == 0 && automaticMode()) {
        return;
    }
    // make_shared is required for shared_from_this in onDialogClosed.
    auto listener = std::make_shared<MsgBoxListener>(text, kind, actions, caption1, caption2, caption3);
    MsgBox* box = listener->getBox();
    // On refusal the listener and box die here and the previous current listener stays.
    if (box->getOverlay() == nullptr) {
        logError("Message box: the overlay \"%s\" is missing; the box is not shown", prefix().c_str());
        return;
    }
    // Qualified because this static show hides CModalOverlay's show; the raw listener pointer
    // stays valid because currentListener takes ownership below.
    box->CModalOverlay::show(listener.get(), true);
    g_msgBoxOpen = true;
    playMessageSound();
    // Replacing a previous listener can destroy it and its box if no one else owns them.
    setCurrentListener(std::move(listener));
}

void MsgBox::hide()
{
    const gui_elements::OverlayManager* overlays = gui_elements::OverlayManager::getInstance();
    if (gui_elements::Overlay* overlay = overlays != nullptr ? overlays->getOverlay(prefix()) : nullptr) {
        // The current listener is left in place, so closeWith can still run its action after
        // hiding.
        overlay->hide();
    }
    g_msgBoxBig = false;
    g_msgBoxOpen = false;
}

void MsgBox::closeWith(const std::string& command)
{
    hide();
    // The copy keeps the listener alive while onDialogClosed resets currentListener; with no
    // listener only the hide happens.
    if (const std::shared_ptr<MsgBoxListener> listener = currentListener()) {
        listener->onDialogClosed(command);
    }
}

WString MsgBox::getText()
{
    const gui_elements::GuiElement* multiString = findElement(prefix() + "/MultiString");
    // Empty when the text element is missing.
    return multiString != nullptr ? multiString->getCaption() : WString();
}

void MsgBox::setCurrentListener(std::shared_ptr<MsgBoxListener> listener)
{
    currentListener() = std::move(listener);
}

const std::shared_ptr<MsgBox::MsgBoxListener>& MsgBox::getCurrentListener()
{
    return currentListener();
}

const std::string& MsgBox::getPrefix()
{
    return prefix();
}

MsgBoxHT& MsgBoxHT::instance()
{
    // Prefers the instance getInstance reports; otherwise a function-local one is made on first
    // call.
    if (MsgBoxHT* existing = getInstance()) {
        return *existing;
    }
    static MsgBoxHT boxes;
    return boxes;
}

MsgBoxHT::MsgBoxHT() = default;

MsgBoxHT::~MsgBoxHT()
{
    releaseAll();
}

gui_elements::Overlay* MsgBoxHT::getOverlay()
{
    const gui_elements::OverlayManager* overlays = gui_elements::OverlayManager::getInstance();
    return overlays != nullptr ? overlays->getOverlay(kHTOverlay) : nullptr;
}

gui_elements::HyperTextGuiElement* MsgBoxHT::findHyperTextElement(const Box& box)
{
    auto* panel = dynamic_cast<gui_elements::GuiContainer*>(box.panel);
    // Null when the panel is not a container or its "HyperText" child is not a hypertext element.
    return panel != nullptr ? dynamic_cast<gui_elements::HyperTextGuiElement*>(panel->getChild("HyperText"))
                            : nullptr;
}

void MsgBoxHT::show(const WString& text, const WString& style, int32_t templateKind, int32_t buttonKind,
    const WString& caption, const std::string& actions, const std::string& captionKeys)
{
    if (templateKind != 1 && templateKind != 2) {
        logError("Message box: template kind %d does not exist; the box is not shown", templateKind);
        return;
    }
    gui_elements::GuiManager* manager = gui_elements::GuiManager::getInstance();
    const std::string templateName = templateKind == 1 ? "MsgBoxHTTemplate" : "BigMsgBoxHTTemplate";
    // The unique suffix lets several copies of one template exist at once, one per queued box.
    gui_elements::GuiElement* panel = manager != nullptr
        ? manager->createElementFromTemplate(templateName, "", templateName + generateUniqueName(), false)
        : nullptr;
    if (panel == nullptr) {
        logError("Message box: the template \"%s\" is missing; the box is not shown", templateName.c_str());
        return;
    }
    auto box = std::make_unique<Box>();
    box->panel = panel;
    box->actions = actions;
    box->templateKind = templateKind;
    panel->hide();

    const std::vector<gui_elements::GuiElement*> buttons = buttonsOf(panel);
    // Every button reports to this object; destroyBox removes the listener again.
    for (gui_elements::GuiElement* button : buttons) {
        button->addActionListener(this);
    }
    gui_elements::HyperTextGuiElement* hyperText = findHyperTextElement(*box);
    // An empty text leaves the template's hypertext untouched.
    if (hyperText != nullptr && !text.empty()) {
        ArgStringTable::formatHyperText(
            hyperText, ArgStringText(text), HyperTextStyleTable(style), false, 1.0f, 1.0f, 1.0f, 1.0f);
        hyperText->updateLayout(true);
    }
    for (gui_elements::GuiElement* button : buttons) {
        button->hide();
    }
    // Keys apply by position. Example: "IDS_SAVE,IDS_CANCEL" with button kind 1 captions Yes and
    // No with those; missing keys fall back, for kind 2 to the button's own name.
    const std::vector<std::string> keys = split(captionKeys, ",");
    const auto key = [&keys](size_t index, const std::string& fallback) {
        return index < keys.size() ? keys[index] : fallback;
    };
    const auto showButton = [panel](const char* name, const std::string& textKey) {
        auto* container = dynamic_cast<gui_elements::GuiContainer*>(panel);
        gui_elements::GuiElement* button = container != nullptr ? container->getChild(name) : nullptr;
        if (button != nullptr) {
            button->setCaption(CStringTable::instance().getText(textKey));
            button->setEnabled(true);
            button->show();
        }
    };
    if (buttonKind == 1) {
        showButton("Yes", key(0, "IDS_YES"));
        showButton("No", key(1, "IDS_NO"));
    } else if (buttonKind == 2) {
        showButton("Button1", key(0, "Button1"));
        showButton("Button2", key(1, "Button2"));
        showButton("Button3", key(2, "Button3"));
    } else if (buttonKind == 0) {
        showButton("OK", key(0, "IDS_OK"));
    }
    panel->hide();
    if (auto* container = dynamic_cast<gui_elements::GuiContainer*>(panel)) {
        if (gui_elements::GuiElement* captionElement = container->getChild("Caption")) {
            captionElement->setCaption(caption);
        }
    }
    // Only a box that goes straight on screen is placed now; a queued box is placed when showNext
    // reaches it.
    if (m_current == nullptr) {
        m_current = std::move(box);
        placeAndShow(*m_current);
        if (gui_elements::HyperTextGuiElement* shown = findHyperTextElement(*m_current)) {
            shown->setHCenteringEnabled(true);
            shown->setVCenteringEnabled(true);
        }
    } else {
        m_queue.push_back(std::move(box));
    }
    // Called for queued boxes too, so the overlay is shown either way.
    showOverlay();
}

void MsgBoxHT::showOverlay()
{
    gui_elements::Overlay* overlay = getOverlay();
    gui_elements::OverlayManager* overlays = gui_elements::OverlayManager::getInstance();
    if (overlay == nullptr || overlays == nullptr) {
        return;
    }
    // showModal is used only when this overlay is not already the modal one and has no previous
    // modal recorded; otherwise a plain show.
    if (overlays->getModalOverlay() != overlay && overlay->getPreviousModal() == nullptr) {
        overlay->showModal();
    } else {
        overlay->show();
    }
    m_shown = true;
}

void MsgBoxHT::placeAndShow(Box& box)
{
    // Without a middle panel both heights are 0: centred on the screen.
    float panelHeight = 0.0f;
    float barHeight = 0.0f;
    // Without a middle panel both heights stay 0 and the box is centred on the whole screen.
    middlePanelHeights(panelHeight, barHeight);
    placeBox(box.panel, panelHeight, barHeight);
    box.panel->show();
    if (gui_elements::Overlay* overlay = getOverlay()) {
        // The panel joins the overlay only here, so a queued box is not in the overlay until it is
        // shown.
        overlay->add2D(box.panel);
    }
    if (gui_elements::HyperTextGuiElement* hyperText = findHyperTextElement(box)) {
        hyperText->updateLayout(true);
    }
    playMessageSound();
}

gui_elements::HyperTextGuiElement* MsgBoxHT::getHyperText() const
{
    // Returns the box built last, so a caller right after show can adjust that box whether it went
    // on screen or into the queue.
    if (!m_queue.empty()) {
        return findHyperTextElement(*m_queue.back());
    }
    return m_current != nullptr ? findHyperTextElement(*m_current) : nullptr;
}

std::string MsgBoxHT::getLastBoxName() const
{
    const Box* box = !m_queue.empty() ? m_queue.back().get() : m_current.get();
    return box != nullptr && box->panel != nullptr ? box->panel->getName() : std::string();
}

void MsgBoxHT::setChildEnabled(const std::string& child, bool enabled)
{
    // Same choice of box as getHyperText.
    const Box* box = !m_queue.empty() ? m_queue.back().get() : m_current.get();
    auto* panel = box != nullptr ? dynamic_cast<gui_elements::GuiContainer*>(box->panel) : nullptr;
    if (gui_elements::GuiElement* element = panel != nullptr ? panel->getChild(child) : nullptr) {
        element->setEnabled(enabled);
    }
}

void MsgBoxHT::actionPerformed(gui_elements::ActionEvent* event)
{
    // Events arriving while no box is current are ignored.
    if (event == nullptr || m_current == nullptr) {
        return;
    }
    if (m_queue.empty()) {
        m_shown = false;
    }
    std::string lua;
    // Keys are short names because the panel name plus "/" is prefixed: for a panel "P", command
    // "P/OK" matches key "OK". The action runs while the box is still current, so a show it calls
    // queues its box, and showNext below displays it.
    if (!m_current->actions.empty()
        && findAction(
            m_current->actions, m_current->panel->getName() + "/", event->getActionCommand(), lua)) {
        runAction(lua);
    }
    showNext();
}

void MsgBoxHT::destroyBox(Box& box)
{
    gui_elements::GuiManager* manager = gui_elements::GuiManager::getInstance();
    // When the manager no longer maps the panel's name to this pointer, the element is gone or
    // replaced, so only the pointer is forgotten.
    if (box.panel == nullptr || manager == nullptr
        || manager->findElement(box.panel->getName()) != box.panel) {
        box.panel = nullptr;
        return;
    }
    // Hidden, unhooked and taken off the overlay before the manager destroys the instance.
    box.panel->hide();
    for (gui_elements::GuiElement* button : buttonsOf(box.panel)) {
        button->removeActionListener(this);
    }
    if (gui_elements::Overlay* overlay = getOverlay()) {
        overlay->remove2D(box.panel);
    }
    manager->destroyElement(box.panel->getName(), gui_elements::ElementMap::Instances);
    box.panel = nullptr;
}

void MsgBoxHT::showNext()
{
    // The box on screen is always destroyed first, even when nothing follows it.
    if (m_current != nullptr) {
        destroyBox(*m_current);
        m_current.reset();
    }
    if (m_queue.empty()) {
        m_shown = false;
        if (gui_elements::Overlay* overlay = getOverlay()) {
            overlay->hide();
        }
        return;
    }
    // Boxes come out in the order show queued them.
    m_current = std::move(m_queue.front());
    m_queue.pop_front();
    placeAndShow(*m_current);
    showOverlay();
}

void MsgBoxHT::releaseAll()
{
    // Destroys the current box and every queued one; a second call finds nothing left and only
    // hides the overlay.
    if (m_current != nullptr) {
        destroyBox(*m_current);
        m_current.reset();
    }
    for (std::unique_ptr<Box>& box : m_queue) {
        destroyBox(*box);
    }
    m_queue.clear();
    m_shown = false;
    if (gui_elements::Overlay* overlay = getOverlay()) {
        overlay->hide();
    }
}
