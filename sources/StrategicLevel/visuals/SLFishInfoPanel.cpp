/*
 * Implements the floating info panels, their icon hint and the panel manager. A panel's element is
 * made lazily on its first show from its template and added to the overlay found at construction;
 * placeAbove then projects a map point through the strategic scene. The manager owns the panels in
 * three lists by kind. Each update switches every kind's overlay to match isInfoPanelKindShown,
 * then refreshes the contents, while createMissingPanels fills gaps for cities and fortifications.
 * The icon hint keeps one shared window, created on the first tooltip request and hidden on
 * release.
 */
#include "StrategicLevel/visuals/SLFishInfoPanel.h"

#include "StrategicLevel/actors/SLPerson.h"
#include "StrategicLevel/cities/SLCity.h"
#include "StrategicLevel/cities/SLCityManager.h"
#include "StrategicLevel/cities/SLFortification.h"
#include "StrategicLevel/dialogs/SLFishInfoPanels.h"
#include "app/CTorvane.h"
#include "foundation/log/Log.h"
#include "foundation/profiler/Profiler.h"
#include "gui_elements/elements/GuiElement.h"
#include "gui_elements/manager/GuiManager.h"
#include "gui_elements/overlays/Overlay.h"
#include "gui_elements/overlays/OverlayManager.h"
#include "render/scene/CSceneManager.h"

#include <algorithm>

SLFishInfoPanel::SLFishInfoPanel(
    std::string elementNameIn, const std::string& overlayName, std::string templateNameIn)
    : elementName(std::move(elementNameIn))
    , templateName(std::move(templateNameIn))
    , overlay(findOverlay(overlayName))
{
}

SLFishInfoPanel::~SLFishInfoPanel()
{
    // Without an element nothing was added or created, so there is nothing to undo.
    if (element == nullptr) {
        return;
    }
    if (overlay != nullptr) {
        overlay->remove2D(element);
    }
    if (gui_elements::GuiManager* elements = gui_elements::GuiManager::getInstance()) {
        // The element is destroyed by name, the same name that create passed to the template.
        elements->destroyElement(elementName, gui_elements::ElementMap::Instances);
    }
}

void SLFishInfoPanel::create()
{
    gui_elements::GuiManager* elements = gui_elements::GuiManager::getInstance();
    // Needs the GUI manager and the overlay; an existing element is kept, so a successful create
    // is never repeated.
    if (elements == nullptr || overlay == nullptr || element != nullptr) {
        return;
    }
    // When creation fails the element stays null, so a later show tries again.
    element = elements->createElementFromTemplate(templateName, "", elementName, false);
    if (element == nullptr) {
        logWarning("info panels: no element \"%s\" from the template \"%s\"", elementName.c_str(),
            templateName.c_str());
        return;
    }
    overlay->add2D(element);
}

void SLFishInfoPanel::show()
{
    // A visible element needs no work; a hidden one is shown again without being remade.
    if (element != nullptr && element->isVisible()) {
        return;
    }
    if (element == nullptr) {
        create();
    }
    if (element != nullptr) {
        element->show();
    }
}

void SLFishInfoPanel::hide()
{
    if (element != nullptr && element->isVisible()) {
        element->hide();
    }
}

gui_elements::GuiElement* SLFishInfoPanel::findPart(const char* suffix) const
{
    const gui_elements::GuiManager* elements = gui_elements::GuiManager::getInstance();
    // Children are looked up by full path, e.g. the element "CityPanel_3" with the suffix "Name"
    // gives "CityPanel_3/Name".
    return element != nullptr && elements != nullptr ? elements->findElement(elementName + "/" + suffix)
                                                     : nullptr;
}

void SLFishInfoPanel::placeAbove(const Vector3& point)
{
    // Hidden panels keep their last position.
    if (element == nullptr || !element->isVisible()) {
        return;
    }
    const CTorvane* application = CTorvane::getInstance();
    CSceneManager* scene = application != nullptr ? application->strategicSceneManager : nullptr;
    if (scene == nullptr) {
        return;
    }
    Vector3 screen = scene->worldToScreen(point);
    // The projection is in pixels; a panel in relative metrics takes the
    // share of the viewport.
    const gui_elements::OverlayManager* overlays = gui_elements::OverlayManager::getInstance();
    if (element->getMetricsMode() != gui_elements::GMM_PIXELS && overlays != nullptr
        && overlays->getViewportWidth() > 0 && overlays->getViewportHeight() > 0) {
        screen.x /= static_cast<float>(overlays->getViewportWidth());
        screen.y /= static_cast<float>(overlays->getViewportHeight());
    }
    // Centred horizontally and resting on the point: a 200 x 80 pixel panel over a point projected
    // to (500, 400) goes to (400, 320).
    element->setPosition(screen.x - element->getWidth() * 0.5f, screen.y - element->getHeight());
}

SLSkillInfluenceIconHint::~SLSkillInfluenceIconHint()
{
    gui_elements::GuiManager* elements = gui_elements::GuiManager::getInstance();
    // Without a window nothing was created, and without the GUI manager it cannot be destroyed.
    if (window == nullptr || elements == nullptr) {
        return;
    }
    // The window is detached from whichever overlay holds it before it is destroyed by name.
    if (gui_elements::Overlay* holder = window->getOverlay()) {
        holder->remove2D(window);
    }
    elements->destroyElement(kWindowName, gui_elements::ElementMap::Instances);
}

gui_elements::GuiElement* SLSkillInfluenceIconHint::createToolTip(gui_elements::GuiElement* icon)
{
    // Checked before the window is created, so icons without a text never create it.
    if (icon == nullptr || icon->getToolTip().empty()) {
        return nullptr;
    }
    gui_elements::GuiManager* elements = gui_elements::GuiManager::getInstance();
    if (window == nullptr && elements != nullptr) {
        window = elements->createElementFromTemplate(kTemplate, "", kWindowName, false);
        if (window == nullptr) {
            logWarning("info panels: no hint window from the template \"%s\"", kTemplate);
        }
    }
    if (window == nullptr) {
        return nullptr;
    }
    // The one window is reused for every icon; each request overwrites its caption.
    window->setCaption(icon->getToolTip());
    return window;
}

void SLSkillInfluenceIconHint::releaseToolTip(gui_elements::GuiElement*, gui_elements::GuiElement* shown)
{
    // Only the hint's own window is hidden; a window from elsewhere is left alone.
    if (shown != nullptr && shown == window) {
        window->hide();
    }
}

SLFishInfoPanelManager::SLFishInfoPanelManager()
    : iconHint(std::make_unique<SLSkillInfluenceIconHint>())
{
}

SLFishInfoPanelManager::~SLFishInfoPanelManager()
{
    // The hint and its window go first, then every panel, each destroying its own element.
    iconHint.reset();
    for (auto& list : lists) {
        list.clear();
    }
}

SLFishInfoPanel* SLFishInfoPanelManager::createPersonPanel(const SLPerson* person)
{
    if (person == nullptr || !person->getTableRow()) {
        return nullptr;
    }
    // Duplicates are not checked here; createMissingPanels looks the object up first.
    lists[Persons].push_back(std::make_unique<SLPersonInfo>(person));
    return lists[Persons].back().get();
}

SLFishInfoPanel* SLFishInfoPanelManager::createCityPanel(const SLCity* city)
{
    lists[Cities].push_back(std::make_unique<SLCityInfoPanel>(city));
    return lists[Cities].back().get();
}

SLFishInfoPanel* SLFishInfoPanelManager::createFortificationPanel(const SLFortification* fortification)
{
    lists[Fortifications].push_back(std::make_unique<SLFortificationInfo>(fortification));
    return lists[Fortifications].back().get();
}

void SLFishInfoPanelManager::removePanel(SLFishInfoPanel* panel)
{
    if (panel == nullptr) {
        return;
    }
    // Each list is searched in turn; erasing the unique_ptr deletes the panel, and with it its
    // element.
    for (auto& list : lists) {
        auto it = std::find_if(
            list.begin(), list.end(), [panel](const auto& held) { return held.get() == panel; });
        if (it != list.end()) {
            list.erase(it);
            return;
        }
    }
}

void SLFishInfoPanelManager::update()
{
    PROFILE_SCOPE("SLFishInfoPanelManager::update");
    // Each kind's overlay follows its switch; the windows set-up hides them.
    static const char* const kOverlays[ListCount]
        = { SLCityInfoPanel::kOverlay, SLPersonInfo::kOverlay, SLFortificationInfo::kOverlay };
    // The indexes follow the List enum, so kOverlays must stay in the order cities, persons,
    // fortifications.
    for (int32_t list = 0; list < ListCount; ++list) {
        gui_elements::Overlay* layer = findOverlay(kOverlays[list]);
        const bool on = isInfoPanelKindShown(static_cast<List>(list));
        // An overlay is switched only when its state differs, and a missing overlay is skipped.
        if (layer != nullptr && layer->isShown() != on) {
            if (on) {
                layer->show();
            } else {
                layer->hide();
            }
        }
    }
    // Contents are refreshed after the overlays are switched, for every panel, including those
    // whose overlay is hidden.
    for (auto& list : lists) {
        for (auto& panel : list) {
            panel->update();
        }
    }
}

void SLFishInfoPanelManager::updatePosition()
{
    PROFILE_SCOPE("SLFishInfoPanelManager::updatePosition");
    for (auto& list : lists) {
        for (auto& panel : list) {
            panel->updatePosition();
        }
    }
}

SLFishInfoPanel* SLFishInfoPanelManager::findPersonPanel(int32_t personId) const
{
    for (const auto& panel : lists[Persons]) {
        // The cast holds because the persons list is filled only by createPersonPanel.
        if (static_cast<const SLPersonInfo*>(panel.get())->getPersonId() == personId) {
            return panel.get();
        }
    }
    return nullptr;
}

SLFishInfoPanel* SLFishInfoPanelManager::findCityPanel(int32_t cityIndex) const
{
    for (const auto& panel : lists[Cities]) {
        if (static_cast<const SLCityInfoPanel*>(panel.get())->getCityIndex() == cityIndex) {
            return panel.get();
        }
    }
    return nullptr;
}

SLFishInfoPanel* SLFishInfoPanelManager::findFortificationPanel(int32_t cityIndex) const
{
    for (const auto& panel : lists[Fortifications]) {
        if (static_cast<const SLFortificationInfo*>(panel.get())->getCityIndex() == cityIndex) {
            return panel.get();
        }
    }
    return nullptr;
}

void SLFishInfoPanelManager::createMissingPanels()
{
    // Without a city manager no city panels are made, but fortifications are still checked.
    if (const SLCityManager* cities = SLCityManager::getInstance()) {
        for (const auto& city : cities->getCities()) {
            if (findCityPanel(city->getId()) == nullptr) {
                createCityPanel(city.get());
            }
        }
    }
    for (const SLFortification* fortification : SLFortification::getAll()) {
        // A fortification without a city gets the index -1 and is skipped.
        const int32_t cityIndex
            = fortification->getCity() != nullptr ? fortification->getCity()->getId() : -1;
        // The fortification list is searched by city index, so each city gets one fortification
        // panel; a second fortification of the same city gets none.
        const bool held = std::any_of(
            lists[Fortifications].begin(), lists[Fortifications].end(), [cityIndex](const auto& panel) {
                return static_cast<const SLFortificationInfo*>(panel.get())->getCityIndex() == cityIndex;
            });
        if (cityIndex >= 0 && !held) {
            createFortificationPanel(fortification);
        }
    }
}
