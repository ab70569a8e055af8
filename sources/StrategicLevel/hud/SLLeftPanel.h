// SLLeftPanel: the strategic screen's left panel. So far it carries the
// mini-map panel, CSLMiniMapPanel, which places the strategic map's
// mini-map in the bottom-left corner of the screen, keeps its view frame on
// the camera and switches its four filters (cities, persons, the political
// and the diplomacy underlay). Made by the level's windows set-up, deleted
// by its tear-down. Main thread only.
#pragma once

#include <cstdint>

class SLMiniMap;

class CSLMiniMapPanel {
public:
    enum Filter : int32_t { FilterCities = 0, FilterPersons = 1, FilterZones = 2, FilterRelations = 3 };
    // Pixels between the mini-map and the screen's left and bottom edges.
    static constexpr float kMargin = 8.0f;

    // The strategic map's mini-map, or null without a map or before its
    // render objects exist.
    static SLMiniMap* getMiniMap();

    // Places the mini-map and its view frame after the camera; the first
    // time a mini-map is seen its filters are all put on (the check boxes
    // start checked) and it is repainted.
    void syncWithCamera();
    // A filter switched by the player: the show flag follows; a switched-off
    // icon layer is emptied at once, a switched-on underlay marked out of
    // date; then the mini-map is repainted.
    void setFilter(int32_t filter, bool on);
    bool getFilter(int32_t filter) const;
};

class SLLeftPanel {
public:
    SLLeftPanel();
    CSLMiniMapPanel* getMiniMapPanel() { return &m_miniMapPanel; }

private:
    CSLMiniMapPanel m_miniMapPanel;
};
