// The floating info panels of the map: a person's (its short name, the
// squads of its army and the icons of the skill influences on it), a
// city's (its name, its garrison's squads and its influences' icons) and a
// fortification's (its name and squads). The parts of a panel's element are
// "Name", "Army" and "Icon0" to "Icon3"; an icon's tooltip names the
// influence and the person who put it there. Each keeps the id of its object and finds it again every
// frame, so a panel whose object is gone (a dead person, a game loaded over
// this one) only hides. A panel is shown while its kind's switch is on and
// its object's figure is shown. Main thread only.
#pragma once

#include "StrategicLevel/visuals/SLFishInfoPanel.h"

// The icons of skill influences a panel has room for.
constexpr int32_t kInfoPanelIcons = 4;

class SLPersonInfo : public SLFishInfoPanel {
public:
    static constexpr const char* kOverlay = "SLPersonInfo";
    static constexpr const char* kTemplate = "templ_sl_person_info";

    explicit SLPersonInfo(const SLPerson* person);
    void update() override;
    void updatePosition() override;
    int32_t getPersonId() const { return m_personId; }

private:
    SLPerson* findPerson() const;
    int32_t m_personId;
};

class SLCityInfoPanel : public SLFishInfoPanel {
public:
    static constexpr const char* kOverlay = "SLCityInfo";
    static constexpr const char* kTemplate = "templ_sl_city_info";

    explicit SLCityInfoPanel(const SLCity* city);
    void update() override;
    void updatePosition() override;
    int32_t getCityIndex() const { return m_cityIndex; }

private:
    SLCity* findCity() const;
    int32_t m_cityIndex;
};

class SLFortificationInfo : public SLFishInfoPanel {
public:
    static constexpr const char* kOverlay = "SLFortInfo";
    static constexpr const char* kTemplate = "templ_sl_fort_info";

    explicit SLFortificationInfo(const SLFortification* fortification);
    void update() override;
    void updatePosition() override;
    // The index of the city the fortification belongs to.
    int32_t getCityIndex() const { return m_cityIndex; }

private:
    SLFortification* findFortification() const;
    int32_t m_cityIndex;
};

// The switches of the three kinds: the city info bit of the info-panel
// switches, "sl_IsPersonInfoVisible" and "sl_IsFortInfoVisible".
bool isInfoPanelKindShown(SLFishInfoPanelManager::List list);
