/*
 * A check box built on the picture-text element: the picture part and an optional light element
 * around it take one of nine material names picked from the checked, active and mouse-over flags.
 * Clicks, double presses and hotkeys all go through setState, which stores the flag, optionally
 * sends one action event to the action listener, and then calls updateStateMaterial to refresh the
 * look. Parameter commands reach the material slots, light size, light template and hotkey
 * settings through the shared parameter dictionary. A non-template check box listens to its own
 * mouse events and to the overlay manager's key events; the destructor and destroyChildren both
 * undo that registration.
 */
#include "gui_elements/widgets/CCheckBoxGuiElement.h"

#include "gui_elements/events/GuiEvent.h"
#include "gui_elements/hotkeys/HotkeyParamCommands.h"
#include "gui_elements/overlays/Overlay.h"
#include "gui_elements/overlays/OverlayManager.h"

namespace gui_elements {

const char* const CCheckBoxGuiElement::TypeName = "CheckBox";

namespace {

// The parameter system hands commands the target as a StringInterface; these casts assume it is a
// check box, which holds because the commands are only registered in this class's dictionary.
CCheckBoxGuiElement* checkBox(StringInterface* target)
{
    return static_cast<CCheckBoxGuiElement*>(target);
}

const CCheckBoxGuiElement* checkBox(const StringInterface* target)
{
    return static_cast<const CCheckBoxGuiElement*>(target);
}

} // namespace

class CCheckBoxGuiElement::CmdMaterialSlot final : public ParamCommand {
public:
    // One command class serves all nine material parameters; each static instance remembers which
    // slot it reads and writes.
    explicit CmdMaterialSlot(MaterialSlot slot)
        : m_slot(slot)
    {
    }
    std::string doGet(const StringInterface* target) const override
    {
        return checkBox(target)->getMaterialSlot(m_slot);
    }
    void doSet(StringInterface* target, const std::string& value) const override
    {
        checkBox(target)->setMaterialSlot(m_slot, value);
    }

private:
    MaterialSlot m_slot;
};

class CCheckBoxGuiElement::CmdHotkey final : public HotkeyTextCommand<CCheckBoxGuiElement> { };

class CCheckBoxGuiElement::CmdCancelOK final : public DialogKeyCommand<CCheckBoxGuiElement> { };

class CCheckBoxGuiElement::CmdAnyKey final : public AnyKeyCommand<CCheckBoxGuiElement> { };

CCheckBoxGuiElement::CCheckBoxGuiElement(const std::string& name)
    : CPictTextGuiElement(name)
{
    m_typeName = TypeName;
    // Only the parts draw.
    setTransparent(true);
    // Parameters are added only by the call that creates the dictionary, so later check boxes
    // share the entries registered by the first one.
    if (createParamDictionary("CCheckBoxGuiElement")) {
        CCheckBoxGuiElement::addBaseParameters();
    }
    // Events stop at the check box instead of passing on to its picture, text or light children.
    setChildrenProcessEvents(false);
    // Template instances take no mouse or key input; only copies made from them do.
    if (!isTemplate()) {
        addMouseListener(static_cast<MouseListener*>(this));
        if (OverlayManager* overlays = OverlayManager::getInstance()) {
            overlays->addKeyListener(this);
        }
    }
}

CCheckBoxGuiElement::~CCheckBoxGuiElement()
{
    removeMouseListener(static_cast<MouseListener*>(this));
    if (OverlayManager* overlays = OverlayManager::getInstance()) {
        overlays->removeKeyListener(this);
    }
}

void CCheckBoxGuiElement::addBaseParameters()
{
    // Function-local statics: one command object per parameter lives for the whole program and
    // every check box dictionary points at it.
    static const CmdMaterialSlot cmdOn(OnMaterial);
    static const CmdMaterialSlot cmdDisabled(Disabled);
    static const CmdMaterialSlot cmdOff(OffMaterial);
    static const CmdMaterialSlot cmdOnHl(OnHighlighted);
    static const CmdMaterialSlot cmdOffHl(OffHighlighted);
    static const CmdMaterialSlot cmdOnLight(OnLight);
    static const CmdMaterialSlot cmdOffLight(OffLight);
    static const CmdMaterialSlot cmdOnHlLight(OnHighlightedLight);
    static const CmdMaterialSlot cmdOffHlLight(OffHighlightedLight);
    static const CCmdFloat<CCheckBoxGuiElement> cmdLightSize(
        &CCheckBoxGuiElement::getLightSize, &CCheckBoxGuiElement::setLightSize);
    static const CCmdString<CCheckBoxGuiElement> cmdLightTemplate(
        &CCheckBoxGuiElement::getLightElementTemplate, &CCheckBoxGuiElement::setLightElementTemplate);
    static const CmdHotkey cmdHotkey;
    static const CmdCancelOK cmdCancelOk;
    static const CmdAnyKey cmdAnyKey;
    static const CCmdString<CCheckBoxGuiElement> cmdHighlight(
        &CCheckBoxGuiElement::getLightingMaterialName, &CCheckBoxGuiElement::setHighlightMaterialName);

    CPictTextGuiElement::addBaseParameters();
    ParamDictionary* dictionary = getParamDictionary();
    // Without a dictionary there is nowhere to register the parameters, so the base ones are the
    // only ones added.
    if (dictionary == nullptr) {
        return;
    }
    dictionary->addParameters({
        { "on_state_material", "Material name to show then the element is on.", PT_STRING, &cmdOn },
        { "state_material_disable", "Material name to show then the element is disable.", PT_STRING,
            &cmdDisabled },
        { "off_state_material", "Material name to show then the element's state is off.", PT_STRING,
            &cmdOff },
        { "on_state_material_hl", "Material name to show then the element is on and hilight.", PT_STRING,
            &cmdOnHl },
        { "off_state_material_hl", "Material name to show then the element's state is off and hilight.",
            PT_STRING, &cmdOffHl },
        { "on_state_material_light", "Material name to show then the element is on.", PT_STRING,
            &cmdOnLight },
        { "off_state_material_light", "Material name to show then the element's state is off.", PT_STRING,
            &cmdOffLight },
        { "on_state_material_hl_light", "Material name to show then the element is on and hilight.",
            PT_STRING, &cmdOnHlLight },
        { "off_state_material_hl_light", "Material name to show then the element's state is off and hilight.",
            PT_STRING, &cmdOffHlLight },
        { "light_size", "Material name to show then the element is on and hilight.", PT_REAL, &cmdLightSize },
        { "light_element_template", "Material name to show then the element's state is off and hilight.",
            PT_STRING, &cmdLightTemplate },
        { "hotkey", "hotkey on keypressed", PT_STRING, &cmdHotkey },
        { "cancel_ok", "cancel or ok button", PT_STRING, &cmdCancelOk },
        { "anykey", "set anykey", PT_BOOL, &cmdAnyKey },
        { "highlight_material", "highlight_material", PT_STRING, &cmdHighlight },
    });
}

void CCheckBoxGuiElement::setMaterialSlot(MaterialSlot slot, const std::string& name)
{
    m_materials[slot] = name;
    // Only a change to the slot now showing is applied at once; a highlighted, disabled or light
    // slot shows at the next updateStateMaterial, for example on mouse enter or exit.
    if ((slot == OnMaterial && m_checked) || (slot == OffMaterial && !m_checked)) {
        updateStateMaterial();
    }
}

WString CCheckBoxGuiElement::getText() const
{
    return getHotkeyTextWide();
}

void CCheckBoxGuiElement::_update()
{
    CPictTextGuiElement::_update();
    // The base update may leave geometry dirty; it is rebuilt here so the parts are placed before
    // drawing.
    if (testFlag(GEF_GEOMETRY_DIRTY)) {
        updatePositionGeometry();
    }
}

void CCheckBoxGuiElement::setState(bool checked, bool notify, MouseEvent* mouse)
{
    m_checked = checked;
    // The state changes even without a listener; the action text is the check box's name, and a
    // key-made or programmatic change without a mouse event reports modifiers 0 and one click.
    if (notify && m_actionListener != nullptr) {
        ActionEvent action;
        action.id = AE_PERFORMED;
        action.source = static_cast<ActionTarget*>(this);
        action.text = m_name;
        action.modifiers = mouse != nullptr ? mouse->modifiers : 0;
        action.clickCount = mouse != nullptr ? mouse->clickCount : 1;
        m_actionListener->actionPerformed(&action);
    }
    updateStateMaterial();
}

void CCheckBoxGuiElement::setActive(bool active)
{
    m_active = active;
    // Activating first puts the on material on the picture; updateStateMaterial then replaces it
    // with the material of the current state.
    if (active && getPicturePart() != nullptr) {
        getPicturePart()->setMaterialName(m_materials[OnMaterial]);
    }
    updateStateMaterial();
}

void CCheckBoxGuiElement::applyLight(const std::string& material)
{
    if (m_lightElement == nullptr) {
        return;
    }
    // An empty material hides the light element, so a state with no light name shows no frame.
    if (material.empty()) {
        m_lightElement->hide();
        return;
    }
    m_lightElement->setMaterialName(material);
    m_lightElement->show();
}

void CCheckBoxGuiElement::updateStateMaterial()
{
    GuiElement* picture = getPicturePart();
    // While inactive, the light element takes the disabled name when one is set, and the picture
    // takes the on material.
    if (!m_active) {
        if (!m_materials[Disabled].empty()) {
            applyLight(m_materials[Disabled]);
        }
        if (picture != nullptr) {
            picture->setMaterialName(m_materials[OnMaterial]);
        }
        return;
    }
    if (picture == nullptr) {
        return;
    }
    // Under the mouse, the highlighted light is applied first; an empty highlighted picture
    // material falls through to the plain materials below, which also reapply the plain light over
    // the highlighted one.
    if (isMouseOver()) {
        applyLight(m_materials[m_checked ? OnHighlightedLight : OffHighlightedLight]);
        const std::string& highlighted = m_materials[m_checked ? OnHighlighted : OffHighlighted];
        if (!highlighted.empty()) {
            picture->setMaterialName(highlighted);
            return;
        }
    }
    applyLight(m_materials[m_checked ? OnLight : OffLight]);
    const std::string& plain = m_materials[m_checked ? OnMaterial : OffMaterial];
    // An empty plain material leaves the picture's current material in place.
    if (!plain.empty()) {
        picture->setMaterialName(plain);
    }
}

void CCheckBoxGuiElement::dropLightElement()
{
    if (m_lightElement == nullptr) {
        return;
    }
    // The member is cleared before the child is destroyed, so nothing reached during the
    // destruction can use the old pointer.
    GuiElement* old = m_lightElement;
    m_lightElement = nullptr;
    destroyChild(old, this, this);
}

void CCheckBoxGuiElement::setLightElementTemplate(const std::string& name)
{
    dropLightElement();
    if (name.empty()) {
        return;
    }
    // The new element is named after the check box with "/LightElement" appended and starts hidden
    // until a state with a light material shows it.
    m_lightElement = createChildFromTemplate(name, m_name + "/LightElement", this, this);
    m_lightTemplate = name;
    if (m_lightElement == nullptr) {
        return;
    }
    m_lightElement->hide();
    // Sizing is applied again so the new element gets the stored margin.
    setLightSize(m_lightSize);
}

void CCheckBoxGuiElement::setLightSize(float size)
{
    m_lightSize = size;
    if (m_lightElement == nullptr) {
        return;
    }
    m_lightElement->setCloneable(false);
    m_lightElement->setMetricsMode(getMetricsMode());
    // The light element grows by the margin on every side and is placed at minus the margin: with
    // size 5 and a 100 by 20 check box it becomes 110 by 30 at (-5, -5).
    m_lightElement->setDimensions(getWidth() + 2.0f * size, getHeight() + 2.0f * size);
    m_lightElement->setPosition(-size, -size);
    // Event-transparent, so mouse input over the frame does not stop at the light element.
    m_lightElement->setFlag(GEF_EVENT_TRANSPARENT, true);
}

void CCheckBoxGuiElement::mouseClicked(MouseEvent* event)
{
    // An inactive check box ignores clicks; an active one flips and notifies with the click's
    // modifiers.
    if (m_active) {
        setState(!m_checked, true, event);
    }
}

void CCheckBoxGuiElement::mousePressed(MouseEvent* event)
{
    // The second press of a double click toggles at once.
    if (m_active && event != nullptr && event->clickCount > 1) {
        setState(!m_checked, true, event);
    }
}

void CCheckBoxGuiElement::mouseEntered(MouseEvent*)
{
    updateStateMaterial();
}

void CCheckBoxGuiElement::mouseExited(MouseEvent*)
{
    updateStateMaterial();
}

bool CCheckBoxGuiElement::hotkeyMatches(const KeyEvent* event) const
{
    // Unlike a button, a check box answers its hotkey under another overlay's modal dialog.
    if (event == nullptr || event->consumed || isTemplate() || !isVisible() || !isEnabled()
        || isEventTransparent() || m_overlay == nullptr || !m_overlay->isShown() || !m_active) {
        return false;
    }
    // The three modifier bits become the alt, ctrl and shift flags the stored hotkey is compared
    // against.
    const uint32_t modifiers = event->modifiers;
    return matches(event->keyCode, (modifiers & ME_BTN_ALT) != 0, (modifiers & ME_BTN_CTRL) != 0,
        (modifiers & ME_BTN_SHIFT) != 0);
}

void CCheckBoxGuiElement::clickByKey(int32_t clicks)
{
    // The key press is turned into a mouse event aimed at the check box, so the mouse handlers
    // perform the toggle.
    MouseEvent click(static_cast<MouseTarget*>(this), clicks);
    fireMouseEvent(&click);
}

void CCheckBoxGuiElement::keyPressed(KeyEvent* event)
{
    if (!hotkeyMatches(event)) {
        return;
    }
    clickByKey(1);
    // Consumed, so other key listeners skip the key; the flag lets the release test for a quick
    // double.
    event->consumed = true;
    m_hotkeyFired = true;
}

void CCheckBoxGuiElement::keyReleased(KeyEvent* event)
{
    // A release of the same hotkey within kDoubleClickMs after its press fired delivers a
    // two-click event; the flag is cleared on every release, so one press gives at most one
    // double.
    if (hotkeyMatches(event) && m_hotkeyFired && event->time < kDoubleClickMs) {
        clickByKey(2);
        event->consumed = true;
    }
    m_hotkeyFired = false;
}

void CCheckBoxGuiElement::destroyChildren()
{
    // Listening stops here as well as in the destructor, so a check box whose children are gone
    // receives no more input.
    removeMouseListener(static_cast<MouseListener*>(this));
    if (OverlayManager* overlays = OverlayManager::getInstance()) {
        overlays->removeKeyListener(this);
    }
    dropLightElement();
    CPictTextGuiElement::destroyChildren();
}

} // namespace gui_elements
