// ButtonGuiElement: the push button. A panel whose material follows its
// state (up, down, highlighted, disabled), with an optional caption child (a
// text area made from a template), an optional "light" frame element around
// it whose material follows the state too, caption colours per state, a
// keyboard hotkey that clicks it, and an all-in-one mode in which one
// texture holds the four state pictures side by side.
//
// A click reaches the button's action listeners as an action event whose
// command is the button's name. With auto change on (the default) the
// button shows down only while the mouse button is held over it; with it
// off the program sets the pressed state (toggles) and calls updateState.
// The button listens to the overlay manager's key events for its hotkeys
// while it lives. Type name "Button", dictionary "ButtonGuiElement".
// Main thread only.
#pragma once

#include "foundation/math/Color.h"
#include "gui_elements/containers/PanelGuiElement.h"
#include "gui_elements/events/EventListener.h"
#include "gui_elements/events/GuiPressable.h"
#include "gui_elements/hotkeys/HotkeyBaseElement.h"

#include <cstdint>
#include <string>

namespace gui_elements {

class ButtonGuiElement : public PanelGuiElement,
                         public GuiPressable,
                         public KeyListener,
                         public HotkeyBaseElement {
public:
    static const char* const TypeName;
    // The all-in-one frame while the mode is off.
    static constexpr uint8_t kAllInOneOff = 255;

    class CmdButtonDownMaterial;
    class CmdButtonUpMaterial;
    class CmdButtonHiliteUpMaterial;
    class CmdButtonDisabledMaterial;
    class CmdButtonDownMaterialLight;
    class CmdButtonUpMaterialLight;
    class CmdButtonHiliteUpMaterialLight;
    class CmdButtonDisabledMaterialLight;
    class CmdButtonLightSize;
    class CmdButtonLightElementTemplate;
    class CmdCaptionColour;
    class CmdCaptionDisabledColour;
    class CmdCaptionHiliteColour;
    class CmdButtonCaption;
    class CmdAutoChangeMode;
    class CmdHotkey;
    class CmdCancelOK;
    class CmdAnyKey;
    class CmdAllInOne;
    class CmdButtonHighLightMaterial;

    // The materials of a state: the button's own and its light frame's.
    enum State : int32_t { Down = 0, Up = 1, HiliteUp = 2, Disabled = 3 };

    explicit ButtonGuiElement(const std::string& name);
    // Stops listening to keys and to its own mouse events.
    ~ButtonGuiElement() override;

    void addBaseParameters() override;
    // Destroys the caption child and the light element, then the owned children.
    void destroyChildren() override;
    // Flag 0x40; the pressed state is cleared either way; then updateState.
    void setEnabled(bool enabled) override;
    // The panel's update; then the caption child and the auto-border child
    // take the button's size.
    void _update() override;
    // The caption child's text and the button's own caption.
    void setCaption(const WString& caption) override;
    // The caption child's caption when there is one.
    WString getCaption() const override;
    // An all-in-one button shows the quarter of its texture of its state.
    void _updateRenderQueue(GuiRenderQueue& queue) override;
    // The hotkey's display text.
    WString getText() const override;
    // A child named "...AutoBorder" becomes the auto-border child.
    void addChild(GuiElement* element) override;
    void removeChild(const std::string& name) override;
    // Clears the press when the mouse has left (with auto change), delivers,
    // then updateState.
    void processEvent(GuiEvent* event) override;

    // The pressed state follows the mouse only with auto change.
    void mousePressed(MouseEvent* event) override;
    void mouseReleased(MouseEvent* event) override;
    // A key event (id 2500) matching the hotkeys clicks the button, unless
    // the button cannot be used now or a modal overlay of another overlay
    // is open; the event is then consumed.
    void keyPressed(KeyEvent* event) override;
    void keyReleased(KeyEvent*) override { }
    void keyClicked(KeyEvent*) override { }

    // Recomputes the shown state from the pressed, mouse-over and enabled
    // flags and applies materials, caption colour and light material; the
    // children with offset-by-press move one pixel with a state change
    // unless keepChildren.
    void updateState(bool keepChildren);
    // Makes the caption child from a text-area template ("" removes it).
    void setCaptionTemplate(const std::string& templateName, const WString& text);
    // Makes the light frame element from a template ("" removes it).
    void setLightElementTemplate(const std::string& templateName);
    // The light frame's margin around the button, in the button's metrics.
    void setLightSize(float size);

    void setStateMaterial(State state, const std::string& name) { m_materials[state] = name; }
    const std::string& getStateMaterial(State state) const { return m_materials[state]; }
    void setStateLightMaterial(State state, const std::string& name) { m_lightMaterials[state] = name; }
    const std::string& getStateLightMaterial(State state) const { return m_lightMaterials[state]; }
    void setCaptionColour(const Color& colour);
    void setCaptionDisabledColour(const Color& colour);
    void setCaptionHiliteColour(const Color& colour);
    const Color& getCaptionColour() const { return m_captionColour; }
    const Color& getCaptionDisabledColour() const { return m_captionDisabledColour; }
    const Color& getCaptionHiliteColour() const { return m_captionHiliteColour; }
    void setAutoChange(bool on) { m_autoChange = on; }
    bool getAutoChange() const { return m_autoChange; }
    // On: frame 0 and every state material becomes the element's material.
    void setAllInOne(bool on);
    bool isAllInOne() const { return m_allInOneFrame != kAllInOneOff; }
    uint8_t getAllInOneFrame() const { return m_allInOneFrame; }
    bool isDown() const { return m_down; }
    float getLightSize() const { return m_lightSize; }
    const std::string& getLightElementTemplate() const { return m_lightElementTemplate; }
    const std::string& getCaptionTemplate() const { return m_captionTemplate; }
    GuiElement* getCaptionChild() const { return m_captionChild; }
    GuiElement* getLightElement() const { return m_lightElement; }
    GuiElement* getAutoBorderChild() const { return m_autoBorderChild; }

private:
    // Shows the light element with the material, or hides it for "".
    void applyLightMaterial(const std::string& material);
    void setCaptionChildColour(const Color& colour);
    // Moves the children that follow a press by d in both directions.
    void offsetPressedChildren(bool wentDown);

    uint8_t m_allInOneFrame = kAllInOneOff;
    bool m_down = false;
    bool m_autoChange = true;
    std::string m_materials[4];
    std::string m_lightMaterials[4];
    std::string m_lightElementTemplate;
    float m_lightSize = 5.0f;
    Color m_captionColour { 1.0f, 1.0f, 1.0f, 1.0f };
    Color m_captionDisabledColour { 1.0f, 1.0f, 1.0f, 1.0f };
    Color m_captionHiliteColour { 1.0f, 1.0f, 1.0f, 1.0f };
    bool m_captionColourSet = false;
    bool m_captionDisabledColourSet = false;
    bool m_captionHiliteColourSet = false;
    GuiElement* m_captionChild = nullptr;
    GuiElement* m_autoBorderChild = nullptr;
    GuiElement* m_lightElement = nullptr;
    std::string m_captionTemplate;
};

} // namespace gui_elements
