/*
 * Keeps the middle panel's page, read-only mode, shown person id and city in static fields, so
 * they can be set and read without a panel object. showPage hides the person page for every other
 * page, and PageNone also forgets the person and the city. The panel object owns an SLPersonGUI
 * made at construction, and registers itself as the instance while it lives.
 */
#include "StrategicLevel/hud/SLMiddlePanel.h"

#include "StrategicLevel/actors/SLPersonManager.h"
#include "StrategicLevel/dialogs/SLPersonGUI.h"

SLMiddlePanel* SLMiddlePanel::s_instance = nullptr;
int32_t SLMiddlePanel::s_page = SLMiddlePanel::PageNone;
bool SLMiddlePanel::s_readOnly = false;
int32_t SLMiddlePanel::s_personId = -1;
const SLCity* SLMiddlePanel::s_city = nullptr;
int32_t SLRightPanel::s_mode = SLRightPanel::ModeEmpty;

void SLMiddlePanel::showPage(int32_t page, bool readOnly)
{
    s_page = page;
    s_readOnly = readOnly;
    if (SLPersonGUI* personPage = SLPersonGUI::getInstance(); personPage != nullptr && page != PagePerson) {
        personPage->hide();
    }
    if (page == PageNone) {
        s_personId = -1;
        s_city = nullptr;
    }
}

void SLMiddlePanel::fillPersonPages(const SLPerson* person, bool readOnly)
{
    s_personId = person != nullptr ? person->getId() : -1;
    s_readOnly = readOnly;
    if (SLPersonGUI* personPage = SLPersonGUI::getInstance()) {
        personPage->setPerson(person);
        personPage->show(readOnly);
    }
}

void SLMiddlePanel::fillCityPage(const SLCity* city)
{
    s_city = city;
}

SLMiddlePanel::SLMiddlePanel(const std::string& panelName, const std::string& collapsedName,
    const std::string& showButtonName, const std::string& hideButtonName, float step)
    : CBaseHideShowPanel(panelName, collapsedName, showButtonName, hideButtonName, step)
    , m_personPage(std::make_unique<SLPersonGUI>())
{
    s_instance = this;
}

SLMiddlePanel::~SLMiddlePanel()
{
    // The person page is deleted before the instance pointer is cleared.
    m_personPage.reset();
    if (s_instance == this) {
        s_instance = nullptr;
    }
}
