/*
 * Places the strategic map's mini-map for the left panel and drives its four show flags. Each call
 * looks the mini-map up again through CStrategicMap, so each one does nothing while there is no
 * map or mini-map. showFlag turns a filter number into the matching show flag, and gives null for
 * any other number. Changes mark the strategic map's political or diplomacy layer as changed, and
 * then the mini-map is asked to repaint.
 */
#include "StrategicLevel/hud/SLLeftPanel.h"

#include "StrategicLevel/hud/SLMiniMap.h"
#include "StrategicLevel/map/CStrategicMap.h"
#include "gui_elements/overlays/OverlayManager.h"

namespace {

// The GUI's own height when no viewport is known yet (tests, headless).
constexpr float kDefaultScreenHeight = 768.0f;

float screenHeight()
{
    const gui_elements::OverlayManager* overlays = gui_elements::OverlayManager::getInstance();
    return overlays != nullptr && overlays->getViewportHeight() > 0
        ? static_cast<float>(overlays->getViewportHeight())
        : kDefaultScreenHeight;
}

bool* showFlag(SLMiniMap& miniMap, int32_t filter)
{
    switch (filter) {
    case CSLMiniMapPanel::FilterCities:
        return &miniMap.showCities;
    case CSLMiniMapPanel::FilterPersons:
        return &miniMap.showPersons;
    case CSLMiniMapPanel::FilterZones:
        return &miniMap.showZones;
    case CSLMiniMapPanel::FilterRelations:
        return &miniMap.showRelations;
    default:
        return nullptr;
    }
}

} // namespace

SLLeftPanel::SLLeftPanel()
{
    m_miniMapPanel.syncWithCamera();
}

SLMiniMap* CSLMiniMapPanel::getMiniMap()
{
    const CStrategicMap* map = CStrategicMap::getInstance();
    return map != nullptr ? map->getMiniMap() : nullptr;
}

void CSLMiniMapPanel::syncWithCamera()
{
    SLMiniMap* miniMap = getMiniMap();
    if (miniMap == nullptr) {
        return;
    }
    // With a 768-pixel viewport the top is 768 - kSize - 8, so the mini-map ends 8 pixels above
    // the bottom edge.
    const float top = screenHeight() - static_cast<float>(SLMiniMap::kSize) - kMargin;
    miniMap->setScreenOrigin(Vector3(kMargin, top, 0.0f));
    // filtersSet is stored on the mini-map, so the filters are forced on once per mini-map rather
    // than once per panel; later panels keep the player's choices.
    if (miniMap->filtersSet) {
        return;
    }
    miniMap->filtersSet = true;
    for (int32_t filter = FilterCities; filter <= FilterRelations; ++filter) {
        *showFlag(*miniMap, filter) = true;
    }
    if (CStrategicMap* map = miniMap->getStrategicMap()) {
        map->setFlag(SLMAP_POLITIC_CHANGED | SLMAP_DIPLOMACY_CHANGED, true);
    }
    miniMap->onMapChanged();
}

void CSLMiniMapPanel::setFilter(int32_t filter, bool on)
{
    SLMiniMap* miniMap = getMiniMap();
    bool* flag = miniMap != nullptr ? showFlag(*miniMap, filter) : nullptr;
    if (flag == nullptr) {
        return;
    }
    *flag = on;
    CStrategicMap* map = miniMap->getStrategicMap();
    // Icon layers are emptied only when they are switched off. Underlays are only marked changed
    // when they are switched on, and only when a strategic map exists.
    if (filter == FilterCities && !on) {
        miniMap->clearLayer(SLMiniMap::kCityLayer);
    } else if (filter == FilterPersons && !on) {
        miniMap->clearLayer(SLMiniMap::kPersonLayer);
    } else if (filter == FilterZones && on && map != nullptr) {
        map->setFlag(SLMAP_POLITIC_CHANGED, true);
    } else if (filter == FilterRelations && on && map != nullptr) {
        map->setFlag(SLMAP_DIPLOMACY_CHANGED, true);
    }
    miniMap->onMapChanged();
}

bool CSLMiniMapPanel::getFilter(int32_t filter) const
{
    SLMiniMap* miniMap = getMiniMap();
    const bool* flag = miniMap != nullptr ? showFlag(*miniMap, filter) : nullptr;
    return flag != nullptr && *flag;
}
