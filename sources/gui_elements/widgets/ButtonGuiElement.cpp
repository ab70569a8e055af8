/*
 * A panel that works as a clickable button: from its enabled state, whether the mouse is over it
 * and whether it is pressed, it picks its own material, a light element's material and the caption
 * child's colour. Dictionary parameters reach the setters through the command objects below.
 * Colour and enable changes, a write of the up material and every processed event go through
 * updateState, which rebuilds the look. In all-in-one mode one texture holds four frames side by
 * side, and _updateRenderQueue maps the quad to the quarter for the current frame. Matching key
 * presses are turned into a synthetic mouse click.
 */
#include "gui_elements/widgets/ButtonGuiElement.h"

#include "foundation/text/StringUtils.h"
#include "gui_elements/events/GuiEvent.h"
#include "gui_elements/hotkeys/HotkeyParamCommands.h"
#include "gui_elements/overlays/Overlay.h"
#include "gui_elements/overlays/OverlayManager.h"

#include <vector>

namespace gui_elements {

const char* const ButtonGuiElement::TypeName = "Button";

namespace {

// Unchecked downcast: the commands below must only be given a ButtonGuiElement or an object
// derived from it.
ButtonGuiElement* button(StringInterface* target)
{
    return static_cast<ButtonGuiElement*>(target);
}

const ButtonGuiElement* button(const StringInterface* target)
{
    return static_cast<const ButtonGuiElement*>(target);
}

// The name of a state's material or of its light frame's material; writing
// the up material shows it at once.
template <ButtonGuiElement::State state, bool light> class StateMaterialCommand : public ParamCommand {
public:
    std::string doGet(const StringInterface* target) const override
    {
        return light ? button(target)->getStateLightMaterial(state) : button(target)->getStateMaterial(state);
    }
    // Light materials are only stored. The up material is re-applied through updateState(true),
    // which refreshes the look without moving pressed children even if the down state changes.
    void doSet(StringInterface* target, const std::string& value) const override
    {
        if (light) {
            button(target)->setStateLightMaterial(state, value);
            return;
        }
        button(target)->setStateMaterial(state, value);
        if (state == ButtonGuiElement::Up) {
            button(target)->updateState(true);
        }
    }
};

} // namespace

// Each class binds one state and one choice of main or light material at compile time, so a single
// template body serves all eight parameters.
class ButtonGuiElement::CmdButtonDownMaterial final : public StateMaterialCommand<Down, false> { };
class ButtonGuiElement::CmdButtonUpMaterial final : public StateMaterialCommand<Up, false> { };
class ButtonGuiElement::CmdButtonHiliteUpMaterial final : public StateMaterialCommand<HiliteUp, false> { };
class ButtonGuiElement::CmdButtonDisabledMaterial final : public StateMaterialCommand<Disabled, false> { };
class ButtonGuiElement::CmdButtonDownMaterialLight final : public StateMaterialCommand<Down, true> { };
class ButtonGuiElement::CmdButtonUpMaterialLight final : public StateMaterialCommand<Up, true> { };
class ButtonGuiElement::CmdButtonHiliteUpMaterialLight final : public StateMaterialCommand<HiliteUp, true> {
};
class ButtonGuiElement::CmdButtonDisabledMaterialLight final : public StateMaterialCommand<Disabled, true> {
};

class ButtonGuiElement::CmdButtonLightSize final : public CCmdFloat<ButtonGuiElement> {
public:
    CmdButtonLightSize()
        : CCmdFloat(&ButtonGuiElement::getLightSize, &ButtonGuiElement::setLightSize)
    {
    }
};

class ButtonGuiElement::CmdButtonLightElementTemplate final : public CCmdString<ButtonGuiElement> {
public:
    CmdButtonLightElementTemplate()
        : CCmdString(&ButtonGuiElement::getLightElementTemplate, &ButtonGuiElement::setLightElementTemplate)
    {
    }
};

class ButtonGuiElement::CmdCaptionColour final : public CCmdColour<ButtonGuiElement> {
public:
    CmdCaptionColour()
        : CCmdColour(&ButtonGuiElement::getCaptionColour, &ButtonGuiElement::setCaptionColour)
    {
    }
};

class ButtonGuiElement::CmdCaptionDisabledColour final : public CCmdColour<ButtonGuiElement> {
public:
    CmdCaptionDisabledColour()
        : CCmdColour(&ButtonGuiElement::getCaptionDisabledColour, &ButtonGuiElement::setCaptionDisabledColour)
    {
    }
};

class ButtonGuiElement::CmdCaptionHiliteColour final : public CCmdColour<ButtonGuiElement> {
public:
    CmdCaptionHiliteColour()
        : CCmdColour(&ButtonGuiElement::getCaptionHiliteColour, &ButtonGuiElement::setCaptionHiliteColour)
    {
    }
};

// "template text...": the caption template and the caption it shows.
class ButtonGuiElement::CmdButtonCaption final : public ParamCommand {
public:
    // Gives an empty string whenever there is no caption child, even if a template name was stored
    // earlier. With template "Tpl" and caption "OK" the result is "Tpl OK"; with an empty caption
    // it is just "Tpl".
    std::string doGet(const StringInterface* target) const override
    {
        const ButtonGuiElement* b = button(target);
        const GuiElement* child = b->getCaptionChild();
        if (child == nullptr) {
            return std::string();
        }
        const WString caption = child->getCaption();
        return caption.empty() ? b->getCaptionTemplate()
                               : b->getCaptionTemplate() + " " + wideToString(caption);
    }
    void doSet(StringInterface* target, const std::string& value) const override
    {
        // The first word names the template and parts[1], if present, becomes the caption text. An
        // empty value gives an empty template name, which only destroys the current caption child.
        const std::vector<std::string> parts = split(value, "\t\n ", 1);
        const std::string templateName = parts.empty() ? std::string() : parts[0];
        const WString text = parts.size() > 1 ? stringToWide(parts[1]) : WString();
        button(target)->setCaptionTemplate(templateName, text);
    }
};

class ButtonGuiElement::CmdAutoChangeMode final : public CCmdBool<ButtonGuiElement> {
public:
    CmdAutoChangeMode()
        : CCmdBool(&ButtonGuiElement::getAutoChange, &ButtonGuiElement::setAutoChange)
    {
    }
};

class ButtonGuiElement::CmdHotkey final : public HotkeyTextCommand<ButtonGuiElement> { };

class ButtonGuiElement::CmdCancelOK final : public DialogKeyCommand<ButtonGuiElement> { };

class ButtonGuiElement::CmdAnyKey final : public AnyKeyCommand<ButtonGuiElement> { };

class ButtonGuiElement::CmdAllInOne final : public CCmdBool<ButtonGuiElement> {
public:
    CmdAllInOne()
        : CCmdBool(&ButtonGuiElement::isAllInOne, &ButtonGuiElement::setAllInOne)
    {
    }
};

class ButtonGuiElement::CmdButtonHighLightMaterial final : public CCmdString<ButtonGuiElement> {
public:
    CmdButtonHighLightMaterial()
        : CCmdString(&ButtonGuiElement::getLightingMaterialName, &ButtonGuiElement::setLightingMaterial)
    {
    }
};

ButtonGuiElement::ButtonGuiElement(const std::string& name)
    : PanelGuiElement(name)
    , GuiPressable(name)
{
    m_typeName = TypeName;
    // The parameters are registered only when createParamDictionary returns true.
    if (createParamDictionary("ButtonGuiElement")) {
        ButtonGuiElement::addBaseParameters();
    }
    // A hit test never looks into a button's children: the button takes the click.
    setChildrenProcessEvents(false);
    setSound("press", "DefButtonClick");
    setSound("enter", "DefButtonEnter");
    setElement(this);
    addMouseListener(static_cast<GuiPressable*>(this));
    if (OverlayManager* overlays = OverlayManager::getInstance()) {
        overlays->addKeyListener(this);
    }
}

ButtonGuiElement::~ButtonGuiElement()
{
    // Unregisters from the same places the constructor registered with, so neither the manager nor
    // the listener list keeps a pointer to a destroyed button.
    if (OverlayManager* overlays = OverlayManager::getInstance()) {
        overlays->removeKeyListener(this);
    }
    removeMouseListener(static_cast<GuiPressable*>(this));
    setElement(nullptr);
}

void ButtonGuiElement::addBaseParameters()
{
    // Function-local statics are built on the first call and live to program end. The dictionary
    // keeps their addresses, so every button type sharing it uses these same instances.
    static const CmdButtonDownMaterial cmdDown;
    static const CmdButtonUpMaterial cmdUp;
    static const CmdButtonHiliteUpMaterial cmdHiliteUp;
    static const CmdButtonDisabledMaterial cmdDisabled;
    static const CmdButtonDownMaterialLight cmdDownLight;
    static const CmdButtonUpMaterialLight cmdUpLight;
    static const CmdButtonHiliteUpMaterialLight cmdHiliteUpLight;
    static const CmdButtonDisabledMaterialLight cmdDisabledLight;
    static const CmdButtonLightSize cmdLightSize;
    static const CmdButtonLightElementTemplate cmdLightTemplate;
    static const CmdCaptionColour cmdCaptionColour;
    static const CmdCaptionDisabledColour cmdCaptionDisabledColour;
    static const CmdCaptionHiliteColour cmdCaptionHiliteColour;
    static const CmdButtonCaption cmdCaption;
    static const CmdAutoChangeMode cmdAutoChange;
    static const CmdHotkey cmdHotkey;
    static const CmdCancelOK cmdCancelOk;
    static const CmdAnyKey cmdAnyKey;
    static const CmdAllInOne cmdAllInOne;
    static const CmdButtonHighLightMaterial cmdHighlight;

    PanelGuiElement::addBaseParameters();
    ParamDictionary* dictionary = getParamDictionary();
    // With no dictionary there is nowhere to add the button's entries, so only the panel
    // parameters were attempted.
    if (dictionary == nullptr) {
        return;
    }
    dictionary->addParameters({
        { "button_down_material", "The material to use when the button is down.", PT_STRING, &cmdDown },
        { "button_up_material", "The material to use when the button is up.", PT_STRING, &cmdUp },
        { "button_hilite_up_material", "The material to use when the button is highlighted and up.",
            PT_STRING, &cmdHiliteUp },
        { "button_disabled_material", "The material to use when the button is disabled.", PT_STRING,
            &cmdDisabled },
        { "button_down_material_light", "The material to use when the button is down.", PT_STRING,
            &cmdDownLight },
        { "button_up_material_light", "The material to use when the button is up.", PT_STRING, &cmdUpLight },
        { "button_hilite_up_material_light", "The material to use when the button is highlighted and up.",
            PT_STRING, &cmdHiliteUpLight },
        { "button_disabled_material_light", "The material to use when the button is disabled.", PT_STRING,
            &cmdDisabledLight },
        { "button_light_size", "", PT_REAL, &cmdLightSize },
        { "button_light_element_template", "", PT_STRING, &cmdLightTemplate },
        { "caption_colour", "Sets the caption's font colour.", PT_STRING, &cmdCaptionColour },
        { "caption_disabled_colour", "Sets the caption's font colour when the button is disabled.", PT_STRING,
            &cmdCaptionDisabledColour },
        { "caption_hilite_colour", "Sets the caption's font colour when the button is hilite.", PT_STRING,
            &cmdCaptionHiliteColour },
        { "caption", "The text in the middle of the button.", PT_STRING, &cmdCaption },
        { "auto_change", "The button has fixed press state or not.", PT_BOOL, &cmdAutoChange },
        { "hotkey", "hotkey on keypressed", PT_STRING, &cmdHotkey },
        { "cancel_ok", "cancel or ok button", PT_STRING, &cmdCancelOk },
        { "anykey", "set anykey", PT_BOOL, &cmdAnyKey },
        { "allinone", "set all textures materials in one", PT_BOOL, &cmdAllInOne },
        { "highlight_material", "material to use when the button needs to be highlighted", PT_STRING,
            &cmdHighlight },
    });
}

// Each caption colour has a set flag. updateState changes the caption child's colour only for
// colours that were set, so a caption keeps its template colour until one is given.
void ButtonGuiElement::setCaptionColour(const Color& colour)
{
    m_captionColour = colour;
    m_captionColourSet = true;
    updateState(false);
}

void ButtonGuiElement::setCaptionDisabledColour(const Color& colour)
{
    m_captionDisabledColour = colour;
    m_captionDisabledColourSet = true;
    updateState(false);
}

void ButtonGuiElement::setCaptionHiliteColour(const Color& colour)
{
    m_captionHiliteColour = colour;
    m_captionHiliteColourSet = true;
    updateState(false);
}

// Turning the mode on copies the base material into every state slot and starts at frame 0.
// Turning it off only stops the UV remapping; the copied slots stay as they are.
void ButtonGuiElement::setAllInOne(bool on)
{
    if (!on) {
        m_allInOneFrame = kAllInOneOff;
        return;
    }
    m_allInOneFrame = 0;
    for (std::string& material : m_materials) {
        material = m_materialName;
    }
}

void ButtonGuiElement::setCaptionChildColour(const Color& colour)
{
    if (m_captionChild != nullptr) {
        m_captionChild->setColour(colour);
    }
}

// No-op without a light element. An empty material hides the light rather than showing it with a
// blank material.
void ButtonGuiElement::applyLightMaterial(const std::string& material)
{
    if (m_lightElement == nullptr) {
        return;
    }
    if (material.empty()) {
        m_lightElement->hide();
        return;
    }
    m_lightElement->setMaterialName(material);
    m_lightElement->show();
}

// Copies the base material into the slots again before choosing, so a state material written while
// all-in-one is on is overridden by the shared texture.
void ButtonGuiElement::updateState(bool keepChildren)
{
    if (m_allInOneFrame != kAllInOneOff) {
        for (std::string& material : m_materials) {
            material = m_materialName;
        }
    }
    // The copy above still runs while GEF_LIGHTING is set; only the state-driven look is skipped.
    if (testFlag(GEF_LIGHTING)) {
        return; // the blink owns the look
    }
    // Re-lays the light element so it follows the button's current size.
    setLightSize(m_lightSize);

    const bool pressed = getPressed() != 0;
    // With auto_change the button looks down only while pressed and hovered. Without it the press
    // state alone decides, so the button stays down after the mouse leaves.
    const bool down = m_autoChange ? pressed && m_mouseOver : pressed;
    const bool changed = down != m_down;
    m_down = down;

    const bool allInOne = m_allInOneFrame != kAllInOneOff;
    std::string material;
    // Disabled look in priority order: the disabled material with its light; else the base
    // material with the disabled light; else the up material and up light.
    if (!isEnabled()) {
        if (m_captionDisabledColourSet) {
            setCaptionChildColour(m_captionDisabledColour);
        } else if (m_captionColourSet) {
            setCaptionChildColour(m_captionColour);
        }
        std::string light;
        if (!m_materials[Disabled].empty()) {
            material = m_materials[Disabled];
            light = m_lightMaterials[Disabled];
        } else if (!m_lightMaterials[Disabled].empty()) {
            material = m_materialName;
            light = m_lightMaterials[Disabled];
        } else {
            material = m_materials[Up];
            light = m_lightMaterials[Up];
        }
        applyLightMaterial(light);
        if (allInOne) {
            // All-in-one frames: 0 up, 1 down, 2 hover, 3 disabled. Because every slot holds the
            // base material here, frame 3 is used whenever that material is non-empty.
            m_allInOneFrame = m_materials[Disabled].empty() ? 0 : 3;
        }
    } else if (m_mouseOver) {
        if (m_captionHiliteColourSet) {
            setCaptionChildColour(m_captionHiliteColour);
        }
        // Hover uses the down picture while pressed and the hover picture otherwise. If that slot
        // is empty, the fallback below keeps a look for the state.
        const State state = m_down ? Down : HiliteUp;
        material = m_materials[state];
        applyLightMaterial(m_lightMaterials[state]);
        if (allInOne) {
            m_allInOneFrame = m_down ? 1 : 2;
        }
        if (material.empty()) {
            // No highlighted picture: the up one, with the highlighted light if there is one.
            std::string light;
            if (m_down) {
                material = m_materials[Down];
                light = m_lightMaterials[Down];
            } else {
                material = m_materials[Up];
                // Without a hover picture the up picture is shown, with the hover light if one
                // exists and the up light otherwise. All-in-one drops back to frame 0 or 1 to
                // match.
                light
                    = !m_lightMaterials[HiliteUp].empty() ? m_lightMaterials[HiliteUp] : m_lightMaterials[Up];
            }
            applyLightMaterial(light);
            if (allInOne) {
                m_allInOneFrame = m_down ? 1 : 0;
            }
        }
    } else {
        if (m_captionColourSet) {
            setCaptionChildColour(m_captionColour);
        }
        const State state = m_down ? Down : Up;
        material = m_materials[state];
        applyLightMaterial(m_lightMaterials[state]);
        if (allInOne) {
            m_allInOneFrame = m_down ? 1 : 0;
        }
    }
    // An empty result keeps whatever material the panel already has, e.g. hovering a pressed
    // button that has no down material.
    if (!material.empty()) {
        setMaterialName(material);
    }
    // Children move only on an actual change of the down state, so repeated refreshes never shift
    // them twice.
    if (changed && !keepChildren) {
        offsetPressedChildren(m_down);
    }
}

// Moves flagged children by one step while down and back when released. Nothing happens unless the
// button itself has GEF_OFFSET_BY_PRESS.
void ButtonGuiElement::offsetPressedChildren(bool wentDown)
{
    if (!testFlag(GEF_OFFSET_BY_PRESS)) {
        return;
    }
    float step = 1.0f;
    // In relative metrics one pixel is a fraction of the viewport width, e.g. 1280 pixels gives a
    // step of 0.00078125. The same step is used for left and top. A width of zero or less gives no
    // offset.
    if (m_metricsMode != GMM_PIXELS) {
        const int32_t w = viewportWidth();
        if (w <= 0) {
            return;
        }
        step = 1.0f / static_cast<float>(w);
    }
    const float d = wentDown ? step : -step;
    // A copy: moving a child does not change the list, but nothing here must rely on it.
    const ChildList children = m_children;
    for (GuiElement* child : children) {
        // The auto-border frame stays put, as do children without GEF_OFFSET_BY_PRESS.
        if (child == m_autoBorderChild || !child->testFlag(GEF_OFFSET_BY_PRESS)) {
            continue;
        }
        child->setLeft(child->getLeft() + d);
        child->setTop(child->getTop() + d);
    }
}

// Changing the enabled state drops any press, so a button re-enabled later starts up.
void ButtonGuiElement::setEnabled(bool enabled)
{
    PanelGuiElement::setEnabled(enabled);
    setPressed(0);
    updateState(false);
}

// The text goes to both the caption child and the panel; getCaption prefers the child's copy when
// a child exists.
void ButtonGuiElement::setCaption(const WString& caption)
{
    if (m_captionChild != nullptr) {
        m_captionChild->setCaption(caption);
    }
    PanelGuiElement::setCaption(caption);
}

WString ButtonGuiElement::getCaption() const
{
    return m_captionChild != nullptr ? m_captionChild->getCaption() : m_caption;
}

// The text of a button is its hotkey text, not its caption.
WString ButtonGuiElement::getText() const
{
    return getHotkeyTextWide();
}

// Any child whose name ends in "AutoBorder" becomes the frame that _update keeps sized to the
// button; a later one replaces an earlier one.
void ButtonGuiElement::addChild(GuiElement* element)
{
    if (element != nullptr && endsWith(element->getName(), "AutoBorder")) {
        m_autoBorderChild = element;
    }
    PanelGuiElement::addChild(element);
}

void ButtonGuiElement::removeChild(const std::string& name)
{
    // A child the manager destroys leaves through here: drop every pointer to it.
    GuiElement* child = getChild(name);
    // getChild may return null for an unknown name, so the auto-border child is also matched by
    // name.
    if (m_autoBorderChild != nullptr
        && (m_autoBorderChild->getName() == name || m_autoBorderChild == child)) {
        m_autoBorderChild = nullptr;
    }
    if (child != nullptr && child == m_captionChild) {
        m_captionChild = nullptr;
    }
    if (child != nullptr && child == m_lightElement) {
        m_lightElement = nullptr;
    }
    PanelGuiElement::removeChild(name);
}

void ButtonGuiElement::destroyChildren()
{
    // Each pointer is cleared before destroyChild, so nothing reached during destruction finds a
    // pointer to a child being destroyed.
    if (m_captionChild != nullptr) {
        GuiElement* child = m_captionChild;
        m_captionChild = nullptr;
        destroyChild(child, this, this);
    }
    if (m_lightElement != nullptr) {
        GuiElement* light = m_lightElement;
        m_lightElement = nullptr;
        destroyChild(light, this, this);
    }
    PanelGuiElement::destroyChildren();
}

// The old caption child is always destroyed first. An empty name stops there and leaves the stored
// template name unchanged.
void ButtonGuiElement::setCaptionTemplate(const std::string& templateName, const WString& text)
{
    if (m_captionChild != nullptr) {
        GuiElement* child = m_captionChild;
        m_captionChild = nullptr;
        destroyChild(child, this, this);
    }
    if (templateName.empty()) {
        return;
    }
    m_captionChild = createChildFromTemplate(templateName, m_name + "/caption", this, this);
    m_captionTemplate = templateName;
    // Runs even if creation failed, so the text is still stored on the panel.
    setCaption(text);
    if (m_captionChild != nullptr) {
        m_captionChild->setCloneable(false);
        // The caption covers the whole button in the button's own metrics; _update keeps it sized
        // afterwards.
        m_captionChild->setPosition(0.0f, 0.0f);
        m_captionChild->setMetricsMode(m_metricsMode);
        m_captionChild->setDimensions(getWidth(), getHeight());
    }
    updateState(false);
}

void ButtonGuiElement::setLightElementTemplate(const std::string& templateName)
{
    if (m_lightElement != nullptr) {
        GuiElement* light = m_lightElement;
        m_lightElement = nullptr;
        destroyChild(light, this, this);
    }
    if (templateName.empty()) {
        return;
    }
    // The light starts hidden; updateState shows it once a state has a light material. The
    // template name is stored even if creation failed.
    m_lightElement = createChildFromTemplate(templateName, m_name + "/LightElement", this, this);
    if (m_lightElement != nullptr) {
        m_lightElement->hide();
    }
    m_lightElementTemplate = templateName;
    setLightSize(m_lightSize);
}

void ButtonGuiElement::setLightSize(float size)
{
    m_lightSize = size;
    if (m_lightElement == nullptr) {
        return;
    }
    m_lightElement->setCloneable(false);
    m_lightElement->setMetricsMode(m_metricsMode);
    // The light extends by size on every side. For a 100 by 30 button with size 4 it becomes 108
    // by 38 at (-4, -4).
    m_lightElement->setDimensions(getWidth() + 2.0f * size, getHeight() + 2.0f * size);
    m_lightElement->setPosition(-size, -size);
    // Event-transparent, so clicks on the light's overhang are not taken by it.
    m_lightElement->setFlag(GEF_EVENT_TRANSPARENT, true);
}

// After the panel's own update, the caption and auto-border children are stretched to the button's
// current size on every update.
void ButtonGuiElement::_update()
{
    PanelGuiElement::_update();
    if (m_captionChild != nullptr) {
        m_captionChild->setDimensions(getWidth(), getHeight());
    }
    if (m_autoBorderChild != nullptr) {
        m_autoBorderChild->setPosition(0.0f, 0.0f);
        m_autoBorderChild->setDimensions(getWidth(), getHeight());
    }
}

void ButtonGuiElement::_updateRenderQueue(GuiRenderQueue& queue)
{
    std::vector<GuiVertex>& vertices = m_renderOp.vertices;
    // Only frames 0 to 3 remap, and only once the quad has its four vertices. Frame f spans u from
    // f*0.25 to f*0.25+0.25, e.g. frame 2 gives 0.5 to 0.75. The first four vertices get (u0,0),
    // (u0,1), (u1,0), (u1,1), over the full texture height.
    if (m_allInOneFrame <= 3 && vertices.size() >= 4) {
        const float u0 = static_cast<float>(m_allInOneFrame) * 0.25f;
        const float u1 = u0 + 0.25f;
        const float us[4] = { u0, u0, u1, u1 };
        const float vs[4] = { 0.0f, 1.0f, 0.0f, 1.0f };
        for (size_t i = 0; i < 4; ++i) {
            vertices[i].u = us[i];
            vertices[i].v = vs[i];
        }
    }
    PanelGuiElement::_updateRenderQueue(queue);
}

void ButtonGuiElement::processEvent(GuiEvent* event)
{
    // With auto_change, an event arriving while the pointer is outside clears the press before the
    // panel handles it. updateState then refreshes the look for whatever the event changed.
    if (m_autoChange && !m_mouseOver) {
        setPressed(0);
        m_down = false;
    }
    PanelGuiElement::processEvent(event);
    updateState(false);
}

// Mouse presses and releases reach GuiPressable only with auto_change on, so the mouse cannot
// change the press state of a fixed-state button through these handlers.
void ButtonGuiElement::mousePressed(MouseEvent* event)
{
    if (!m_autoChange) {
        return;
    }
    GuiPressable::mousePressed(event);
}

void ButtonGuiElement::mouseReleased(MouseEvent* event)
{
    if (!m_autoChange) {
        return;
    }
    GuiPressable::mouseReleased(event);
}

void ButtonGuiElement::keyPressed(KeyEvent* event)
{
    // Keys are ignored on templates and on hidden, disabled or event-transparent buttons. They are
    // also ignored for buttons with no overlay or whose overlay is not shown, and for events
    // already consumed.
    if (event == nullptr || event->consumed || isTemplate() || !isVisible() || !isEnabled()
        || isEventTransparent() || m_overlay == nullptr || !m_overlay->isShown()) {
        return;
    }
    const OverlayManager* overlays = OverlayManager::getInstance();
    const Overlay* modal = overlays != nullptr ? overlays->getModalOverlay() : nullptr;
    // While another overlay is modal, only buttons on that overlay react to keys.
    if (modal != nullptr && modal != m_overlay) {
        return;
    }
    const uint32_t modifiers = event->modifiers;
    // The key code and the Alt, Ctrl and Shift bits of the event are matched against the button's
    // hotkey setup.
    if (!matches(event->keyCode, (modifiers & ME_BTN_ALT) != 0, (modifiers & ME_BTN_CTRL) != 0,
            (modifiers & ME_BTN_SHIFT) != 0)) {
        return;
    }
    // Clicked as by the mouse, so the action goes out the same way.
    MouseEvent click(static_cast<MouseTarget*>(this), 1);
    fireMouseEvent(&click);
    // Marking the event consumed makes every later button's keyPressed return early, so one key
    // press fires one button.
    event->consumed = true;
}

} // namespace gui_elements
