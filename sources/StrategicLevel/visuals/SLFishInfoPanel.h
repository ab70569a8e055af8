// Floating info panels over the map figures. SLFishInfoPanel owns one
// interface element made from a template and added to a named overlay; it
// hangs that element over a map point, its bottom edge on the point's
// projection and its middle above it. The concrete panels of persons,
// cities and fortifications (dialogs/SLFishInfoPanels.h) fill it.
// SLFishInfoPanelManager owns every panel in three lists (cities, persons,
// fortifications) and refreshes contents and positions once per rendered
// frame. Main thread only.
#pragma once

#include "foundation/Singleton.h"
#include "foundation/math/Vector3.h"
#include "gui_elements/events/EventListener.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class SLCity;
class SLFortification;
class SLPerson;

namespace gui_elements {
class GuiElement;
class Overlay;
} // namespace gui_elements

class SLFishInfoPanel {
public:
    // Stores the names and looks the overlay up; no element yet.
    SLFishInfoPanel(std::string elementName, const std::string& overlayName, std::string templateName);
    // The element leaves its overlay and is destroyed.
    virtual ~SLFishInfoPanel();
    SLFishInfoPanel(const SLFishInfoPanel&) = delete;
    SLFishInfoPanel& operator=(const SLFishInfoPanel&) = delete;

    // Makes the element from the template and adds it to the overlay.
    virtual void create();
    virtual void updatePosition() = 0;
    // Refills the contents from the object.
    virtual void update() = 0;
    // Creates the element when missing and shows it (nothing when shown).
    virtual void show();
    virtual void hide();

    // While the element is visible: over the projection of the map point.
    void placeAbove(const Vector3& point);

    const std::string& getElementName() const { return elementName; }
    const std::string& getTemplateName() const { return templateName; }
    gui_elements::Overlay* getOverlay() const { return overlay; }
    gui_elements::GuiElement* getElement() const { return element; }
    // A child element "<element name>/<suffix>" of the panel, or null.
    gui_elements::GuiElement* findPart(const char* suffix) const;

protected:
    std::string elementName;
    std::string templateName;
    gui_elements::Overlay* overlay = nullptr;
    gui_elements::GuiElement* element = nullptr;
};

// Tooltips of the skill-influence icons on the panels, drawn like the
// strategic HUD's hint beside the cursor: one window made from the hint's
// template on first use, holding the icon's text (the influence's name and
// the person who put it there). An icon without a text gets the plain
// tooltip.
class SLSkillInfluenceIconHint : public QCC::Singleton<SLSkillInfluenceIconHint>,
                                 public gui_elements::ToolTipListener {
public:
    static constexpr const char* kTemplate = "templ_game_tooltip";
    static constexpr const char* kWindowName = "SLSkillInfluenceIconHint";

    SLSkillInfluenceIconHint() = default;
    // The window goes with the hint.
    ~SLSkillInfluenceIconHint() override;
    SLSkillInfluenceIconHint(const SLSkillInfluenceIconHint&) = delete;
    SLSkillInfluenceIconHint& operator=(const SLSkillInfluenceIconHint&) = delete;

    // The window with the icon's tooltip text; null for an icon without one
    // or when the window cannot be made.
    gui_elements::GuiElement* createToolTip(gui_elements::GuiElement* icon) override;
    // Hides the window.
    void releaseToolTip(gui_elements::GuiElement* icon, gui_elements::GuiElement* window) override;

    gui_elements::GuiElement* getWindow() const { return window; }

private:
    gui_elements::GuiElement* window = nullptr;
};

class SLFishInfoPanelManager : public QCC::Singleton<SLFishInfoPanelManager> {
public:
    enum List { Cities = 0, Persons = 1, Fortifications = 2, ListCount = 3 };

    SLFishInfoPanelManager();
    // Deletes the hint and every panel.
    ~SLFishInfoPanelManager() override;

    // Null for a person without a table row.
    SLFishInfoPanel* createPersonPanel(const SLPerson* person);
    SLFishInfoPanel* createCityPanel(const SLCity* city);
    SLFishInfoPanel* createFortificationPanel(const SLFortification* fortification);
    // Deletes the panel from the first list holding it; null or unknown: nothing.
    void removePanel(SLFishInfoPanel* panel);

    // `update` of every panel, list by list.
    void update();
    // `updatePosition` of every panel, list by list.
    void updatePosition();

    // The panel made for the object, or null.
    SLFishInfoPanel* findPersonPanel(int32_t personId) const;
    SLFishInfoPanel* findCityPanel(int32_t cityIndex) const;
    SLFishInfoPanel* findFortificationPanel(int32_t cityIndex) const;
    // A panel for every city and fortification of the game that has none.
    void createMissingPanels();

    const std::vector<std::unique_ptr<SLFishInfoPanel>>& getPanels(List list) const { return lists[list]; }
    SLSkillInfluenceIconHint* getIconHint() const { return iconHint.get(); }

private:
    std::array<std::vector<std::unique_ptr<SLFishInfoPanel>>, ListCount> lists;
    std::unique_ptr<SLSkillInfluenceIconHint> iconHint;
};
