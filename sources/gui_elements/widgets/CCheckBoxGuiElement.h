// CCheckBoxGuiElement: a two-state toggle on the picture-text element. The
// picture part shows one material by state (on, off, each highlighted while
// the mouse is over it, and a disabled look), an optional light element
// around it follows the same states, and the text part carries the label.
// A click or a hotkey flips the state and sends an action event whose
// command is the check box's name. Type name "CheckBox", dictionary
// "CCheckBoxGuiElement". Main thread only.
#pragma once

#include "gui_elements/events/EventListener.h"
#include "gui_elements/hotkeys/HotkeyBaseElement.h"
#include "gui_elements/widgets/CPictTextGuiElement.h"

#include <array>
#include <string>

namespace gui_elements {

class CCheckBoxGuiElement : public CPictTextGuiElement,
                            public MouseListener,
                            public KeyListener,
                            public HotkeyBaseElement {
public:
    static const char* const TypeName;
    // A key held shorter than this after its hotkey fired makes a double click.
    static constexpr int32_t kDoubleClickMs = 300;

    // The nine material names, in parameter order.
    enum MaterialSlot {
        OnMaterial,
        OffMaterial,
        OnHighlighted,
        OffHighlighted,
        Disabled,
        OnLight,
        OffLight,
        OnHighlightedLight,
        OffHighlightedLight,
        MaterialSlotCount
    };

    class CmdMaterialSlot;
    class CmdHotkey;
    class CmdCancelOK;
    class CmdAnyKey;

    explicit CCheckBoxGuiElement(const std::string& name);
    ~CCheckBoxGuiElement() override;

    void addBaseParameters() override;
    void destroyChildren() override;
    // The hotkey's display text.
    WString getText() const override;
    // The panel's update, then the geometry once more while it is dirty.
    void _update() override;

    void mouseClicked(MouseEvent* event) override;
    void mouseEntered(MouseEvent* event) override;
    void mouseExited(MouseEvent* event) override;
    void mousePressed(MouseEvent* event) override;
    void mouseReleased(MouseEvent*) override { }
    void keyPressed(KeyEvent* event) override;
    void keyReleased(KeyEvent* event) override;
    void keyClicked(KeyEvent*) override { }

    // Stores the state; with notify, an action event (modifiers and click
    // count of the mouse event, 0 and 1 without one); then the look.
    void setState(bool checked, bool notify, MouseEvent* mouse);
    bool isChecked() const { return m_checked; }
    void setActive(bool active);
    bool isActive() const { return m_active; }
    // Picks the picture's and the light's materials for the state.
    void updateStateMaterial();

    const std::string& getMaterialSlot(MaterialSlot slot) const { return m_materials[slot]; }
    void setMaterialSlot(MaterialSlot slot, const std::string& name);
    // Replaces the light element; an empty name leaves none.
    void setLightElementTemplate(const std::string& name);
    const std::string& getLightElementTemplate() const { return m_lightTemplate; }
    void setLightSize(float size);
    float getLightSize() const { return m_lightSize; }
    GuiElement* getLightElement() const { return m_lightElement; }
    // Only the name: no lighting child is made.
    void setHighlightMaterialName(const std::string& name) { m_lightingMaterialName = name; }

private:
    bool hotkeyMatches(const KeyEvent* event) const;
    void applyLight(const std::string& material);
    void dropLightElement();
    // Delivers a click made by the keyboard.
    void clickByKey(int32_t clicks);

    bool m_hotkeyFired = false;
    bool m_checked = false;
    bool m_active = true;
    std::array<std::string, MaterialSlotCount> m_materials;
    GuiElement* m_lightElement = nullptr;
    std::string m_lightTemplate;
    float m_lightSize = 5.0f;
};

} // namespace gui_elements
