// SLMiddlePanel: the strategic screen's middle panel, a sliding panel; one
// exists while the strategic interface does (getInstance is null
// otherwise). The message boxes place themselves above it and the main
// bar's "sl_mb_panel". Its pages (city, person, fortification) and the right
// panel's modes are kept here as the selection sets them; their contents
// come with the strategic HUD. Main thread only.
#pragma once

#include "gamegui/panels/CBaseHideShowPanel.h"

#include <cstdint>
#include <memory>

class SLCity;
class SLPerson;
class SLPersonGUI;

class SLMiddlePanel : public CBaseHideShowPanel {
public:
    // The main bar's element whose height the message boxes leave free.
    static constexpr const char* kMainBarPanel = "sl_mb_panel";

    SLMiddlePanel(const std::string& panelName, const std::string& collapsedName,
        const std::string& showButtonName, const std::string& hideButtonName, float step);
    ~SLMiddlePanel() override;

    enum Page : int32_t { PageNone = 0, PageCity = 1, PagePerson = 2, PageFortification = 4 };

    // The panel of the strategic interface, or null.
    static SLMiddlePanel* getInstance() { return s_instance; }

    // The page shown (PageNone hides it), read-only or not.
    static void showPage(int32_t page, bool readOnly);
    static int32_t getPage() { return s_page; }
    static bool isReadOnly() { return s_readOnly; }
    // The person pages and the person panel, filled from the person.
    static void fillPersonPages(const SLPerson* person, bool readOnly);
    // The city page and its info part, from the city.
    static void fillCityPage(const SLCity* city);
    static int32_t getPersonShown() { return s_personId; }
    static const SLCity* getCityShown() { return s_city; }

    SLPersonGUI* getPersonPage() const { return m_personPage.get(); }

private:
    // The person page (page kind 2).
    std::unique_ptr<SLPersonGUI> m_personPage;
    static SLMiddlePanel* s_instance;
    static int32_t s_page;
    static bool s_readOnly;
    static int32_t s_personId;
    static const SLCity* s_city;
};

// SLRightPanel: the order buttons beside the middle panel; its mode says
// which set is up.
class SLRightPanel {
public:
    enum Mode : int32_t { ModeEmpty = 0, ModePerson = 1, ModeCity = 2, ModeFortification = 3 };

    static void setMode(int32_t mode) { s_mode = mode; }
    static int32_t getMode() { return s_mode; }

private:
    static int32_t s_mode;
};
