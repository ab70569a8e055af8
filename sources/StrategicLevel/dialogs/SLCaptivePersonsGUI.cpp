/*
 * Runs the prisoners panel for one nation. open() takes the nation and resets the scroll position,
 * choices and hire offer count, then shows the overlay and panel. Update() then fills the two
 * person panels from m_firstShown through captiveAt() and fillPersonPanel(). Check box clicks
 * reach actionPerformed(), which passes their names to selectChoice() to store one choice per
 * captive id in m_choices. The button carries out every captive's choice and hides the panel, and
 * scrolling calls scrolled(), which moves m_firstShown and refills the panels; hire draws are kept
 * per captive id in m_draws, so a refill reuses a captive's earlier draw.
 */
#include "StrategicLevel/dialogs/SLCaptivePersonsGUI.h"

#include "StrategicLevel/actors/SLPerson.h"
#include "StrategicLevel/actors/SLPersonAbilities.h"
#include "StrategicLevel/actors/SLPersonManager.h"
#include "StrategicLevel/actors/SLPlayer.h"
#include "StrategicLevel/actors/SLPlayersManager.h"
#include "StrategicLevel/diplomacy/CPoliticSystem.h"
#include "StrategicLevel/diplomacy/SLQuestManager.h"
#include "StrategicLevel/level/CStrategicLevel.h"
#include "foundation/attr/AttributeTree.h"
#include "foundation/cvars/CVarCatalogue.h"
#include "foundation/math/RandomTables.h"
#include "gamegui/texts/CStringTable.h"
#include "gui_elements/elements/GuiElement.h"
#include "gui_elements/events/GuiEvent.h"
#include "gui_elements/manager/GuiManager.h"
#include "gui_elements/widgets/CCheckBoxGuiElement.h"
#include "gui_elements/widgets/ScrollBarGuiElement.h"

#include <algorithm>
#include <vector>

namespace {

// Looks an element up by name in the GUI manager; it gives null when there is no manager or no
// such element, so every caller checks the result.
gui_elements::GuiElement* captivesElement(const std::string& name)
{
    gui_elements::GuiManager* gui = gui_elements::GuiManager::getInstance();
    return gui != nullptr ? gui->findElement(name) : nullptr;
}

// Person panel k's element name: k = 1 gives "sl_fate_of_pow_person_panel_1".
std::string personPanelName(int32_t k)
{
    return SLCaptivePersonsGUI::kPersonPanel + std::to_string(k);
}

// A console variable's integer, or the fallback when the variable pointer is null.
int32_t cvarOr(const CVar* variable, int32_t fallback)
{
    return variable != nullptr ? variable->intValue() : fallback;
}

// The number after the last "_" of a name; -1 without one.
int32_t trailingNumber(const std::string& name)
{
    // "sl_fate_of_pow_person_panel_1" gives 1; a name ending in "_", or with any non-digit after
    // the last "_", gives -1.
    const size_t bar = name.rfind('_');
    if (bar == std::string::npos || bar + 1 >= name.size()
        || !std::all_of(name.begin() + static_cast<std::ptrdiff_t>(bar) + 1, name.end(),
            [](char c) { return c >= '0' && c <= '9'; })) {
        return -1;
    }
    return std::stoi(name.substr(bar + 1));
}

bool questsEnabled()
{
    const SLQuestManager* quests = SLQuestManager::getInstance();
    return quests != nullptr && quests->isEnabled();
}

} // namespace

SLCaptivePersonsGUI::SLCaptivePersonsGUI()
{
    // dynamic_cast leaves m_scrollBar null when the element is missing or is not a scroll bar;
    // setScrollRange() and listen() then skip the bar.
    m_scrollBar = dynamic_cast<gui_elements::ScrollBarGuiElement*>(captivesElement(kScrollBar));
    listen(true);
}

SLCaptivePersonsGUI::~SLCaptivePersonsGUI()
{
    // Hides the overlay and panel, then removes this object from every element it listens to, so
    // no element keeps this listener after deletion.
    hide();
    listen(false);
}

void SLCaptivePersonsGUI::listen(bool on)
{
    // Nine names: the button plus the four check boxes of each of the two person panels, such as
    // "sl_fate_of_pow_person_panel_0/pardon_chbox"; names with no element are skipped below.
    std::vector<std::string> names { kButton };
    for (int32_t k = 0; k < kPersonPanels; ++k) {
        for (const char* box : kChoices) {
            names.push_back(personPanelName(k) + "/" + box);
        }
    }
    for (const std::string& name : names) {
        if (gui_elements::GuiElement* element = captivesElement(name)) {
            if (on) {
                element->addActionListener(this);
            } else {
                element->removeActionListener(this);
            }
        }
    }
    // The bar may be gone already when the interface is torn down first.
    if (m_scrollBar != nullptr && captivesElement(kScrollBar) == m_scrollBar) {
        if (on) {
            m_scrollBar->addScrollListener(&m_scrollReceiver);
        } else {
            m_scrollBar->removeScrollListener(&m_scrollReceiver);
        }
    }
}

bool SLCaptivePersonsGUI::isShown() const
{
    const gui_elements::GuiElement* panel = captivesElement(kPanel);
    return panel != nullptr && panel->isVisible();
}

void SLCaptivePersonsGUI::open(SLPlayer* player)
{
    // Refusing here leaves the previous player, choices and scroll position as they were.
    if (questsEnabled() || player == nullptr || player->captiveIds.empty()) {
        return;
    }
    // m_player must be set before setScrollRange() and Update(), which both return early without
    // it; the choices and the hire offer count restart with each opening.
    m_player = player;
    m_firstShown = 0;
    m_choices.clear();
    m_hireOffers = 0;
    setScrollRange();
    showOverlayByName(kOverlay, true);
    // The panel is shown before Update(), which does nothing while isShown() is false.
    if (gui_elements::GuiElement* panel = captivesElement(kPanel)) {
        panel->show();
    }
    Update();
}

void SLCaptivePersonsGUI::hide()
{
    showOverlayByName(kOverlay, false);
    if (gui_elements::GuiElement* panel = captivesElement(kPanel)) {
        panel->hide();
    }
}

void SLCaptivePersonsGUI::setScrollRange()
{
    if (m_scrollBar == nullptr || m_player == nullptr) {
        return;
    }
    // Example: 5 captives and m_firstShown = -1 give setRange(5, 0, 2); 1 captive gives a last
    // value of min(1, 2) = 1; with 0 captives last stays 0 rather than wrapping below zero.
    const auto count = static_cast<uint32_t>(m_player->captiveIds.size());
    const uint32_t last = count > 0 ? count - 1 : 0;
    m_scrollBar->setRange(count, std::min(static_cast<uint32_t>(std::max(m_firstShown, 0)), last),
        std::min<uint32_t>(count, 2));
}

SLPerson* SLCaptivePersonsGUI::captiveAt(int32_t index) const
{
    const SLPersonManager* persons = SLPersonManager::getInstance();
    // Out-of-range indices give null, which fillPersonPanel() turns into a hidden panel: with 3
    // captives and m_firstShown = 2, panel 1 asks for index 3 and is hidden.
    if (m_player == nullptr || persons == nullptr || index < 0
        || index >= static_cast<int32_t>(m_player->captiveIds.size())) {
        return nullptr;
    }
    return persons->getPerson(m_player->captiveIds[static_cast<size_t>(index)]);
}

void SLCaptivePersonsGUI::Update()
{
    if (!isShown() || m_player == nullptr) {
        return;
    }
    // Panel k shows captive m_firstShown + k: after scrolling to 4, panels 0 and 1 show captives 4
    // and 5.
    for (int32_t k = 0; k < kPersonPanels; ++k) {
        SLPerson* captive = captiveAt(m_firstShown + k);
        // Only the captives of the very first refresh draw their numbers.
        if (!m_drawn && captive != nullptr) {
            m_draws[captive->getId()] = frand();
        }
        fillPersonPanel(k, captive);
    }
    m_drawn = true;
    setScrollRange();
}

bool SLCaptivePersonsGUI::hireChanceSucceeds(const SLPlayer* captor, const SLPerson* captive, float draw)
{
    if (captor == nullptr || captive == nullptr) {
        return false;
    }
    const CPoliticSystem* politics = captor->getPoliticSystem();
    const int32_t type = captive->getPoliticType();
    float factor = 0.0f;
    // The factor comes from the first match: the captor's current politics, then conformist, then
    // opportunist; a captive of any other type is never offered hire.
    if (type == politics->getCurrentPolitics()) {
        factor = 0.06f;
    } else if (politics->isConformistType(type)) {
        factor = 0.04f;
    } else if (politics->isOpportunistType(type)) {
        factor = 0.02f;
    } else {
        return false;
    }
    const int32_t levels = captive->getAbilities() != nullptr ? captive->getAbilities()->getLevelsSum() : 0;
    // Example: with ai_slPersonMaxLevel = 10 and a captive whose levels sum to 4, v = 7; under the
    // captor's own politics the chance is 0.42, so draws below 0.42 succeed. Without the variable
    // the maximum counts as 0, giving v = 1 - levels.
    const auto v = static_cast<float>(cvarOr(cv_ai_slPersonMaxLevel, 0) - levels + 1);
    return v * factor > draw;
}

void SLCaptivePersonsGUI::fillPersonPanel(int32_t k, SLPerson* captive)
{
    const std::string panelName = personPanelName(k);
    gui_elements::GuiElement* panel = captivesElement(panelName);
    if (panel == nullptr) {
        return;
    }
    // Past the last captive the panel is hidden and none of its parts are touched.
    if (captive == nullptr) {
        panel->hide();
        return;
    }
    panel->show();
    CStringTable& strings = CStringTable::instance();
    const SLPlayer* nation = captive->getPlayer();
    // A captive that is out of the game, or has no player, is labelled with the IDS_NATION_RUSSIA
    // text instead of its nation's name.
    const WString nationName = captive->isInGame() && nation != nullptr
        ? nation->getNationW()
        : strings.getText("IDS_NATION_RUSSIA");
    if (gui_elements::GuiElement* title = captivesElement(panelName + "/title")) {
        title->setCaption(CStringTable::formatSpecString("IDS_FateOfPOWPersonCaption", captive->getFullName(),
            nationName, strings.getText("IDS_" + CPoliticSystem::getFactionName(captive->getPoliticType()))));
    }
    const Attr::AttributeHandle params = SLPersonAbilities::gameParams();
    const SLPersonAbilities* abilities = captive->getAbilities();
    // There is one slot per unit of the cvar, and none when the variable is missing. A slot beyond
    // the captive's professions, or whose profession has no PersonProfessions entry, keeps the
    // small empty icon and empty text.
    const int32_t professionSlots = cvarOr(cv_ai_slPersonMaxProfessions, 0);
    for (int32_t i = 0; i < professionSlots; ++i) {
        const std::string slot = panelName + "/profession_info_" + std::to_string(i);
        std::string icon = "sl_fate_of_pow_icon_EMPTY_SMALL";
        WString text;
        if (abilities != nullptr && i < static_cast<int32_t>(abilities->getProfessions().size())) {
            const SLProfession& profession = abilities->getProfessions()[static_cast<size_t>(i)];
            const Attr::AttributeHandle& node
                = Attr::findPath(params, "PersonProfessions." + profession.name);
            if (node) {
                icon = "sl_person_skills_" + Attr::getStringValue(Attr::findChild(node, "Icon"), "");
                // The caption is the profession's text followed by a space and its level, so level
                // 3 appends " 3".
                const std::string level = " " + std::to_string(profession.Level);
                text = strings.getText("IDS_Profession_" + profession.name)
                    + WString(level.begin(), level.end());
            }
        }
        if (gui_elements::GuiElement* picture = captivesElement(slot + "/icon")) {
            picture->setMaterialName(icon);
        }
        if (gui_elements::GuiElement* label = captivesElement(slot + "/text")) {
            label->setCaption(text);
        }
    }
    // Skill slots work the same way with the large empty icon and the PersonSkills entries, but
    // have no text.
    const int32_t skillSlots = cvarOr(cv_ai_slPersonSkillMax, 0);
    for (int32_t j = 0; j < skillSlots; ++j) {
        std::string icon = "sl_fate_of_pow_icon_EMPTY_LARGE";
        const SLSkill* skill = abilities != nullptr ? abilities->getSkillByIndex(j) : nullptr;
        if (skill != nullptr) {
            const Attr::AttributeHandle& node = Attr::findPath(params, "PersonSkills." + skill->name);
            if (node) {
                icon = "sl_person_skills_icons_" + Attr::getStringValue(Attr::findChild(node, "Icon"), "");
            }
        }
        if (gui_elements::GuiElement* picture = captivesElement(panelName + "/skill_" + std::to_string(j))) {
            picture->setMaterialName(icon);
        }
    }
    // Checks the stored choice's box (execution when none is stored), which also writes that
    // choice back into m_choices for this captive.
    selectChoice(panelName + "/" + getChoice(captive->getId()));
    if (gui_elements::GuiElement* hire = captivesElement(panelName + "/hire_chbox")) {
        // A captive with no stored draw uses 0, so any positive chance offers hire.
        const auto found = m_draws.find(captive->getId());
        const float draw = found != m_draws.end() ? found->second : 0.0f;
        const int32_t most = cvarOr(cv_ai_slMaxHiredPersons, 10);
        // The limit counts persons already hired plus offers shown so far: with 8 persons, 1 offer
        // and a limit of 10, 9 < 10 shows the box and raises the offers to 2.
        if (hireChanceSucceeds(m_player, captive, draw)
            && static_cast<int32_t>(m_player->personIds.size()) + m_hireOffers < most) {
            hire->show();
            ++m_hireOffers;
        } else {
            hire->hide();
        }
    }
    if (gui_elements::GuiElement* watch = captivesElement(panelName + "/watch_chbox")) {
        // Watch is offered only while the captive's own nation holds at least one city.
        if (nation != nullptr && !nation->getCityIds().empty()) {
            watch->show();
        } else {
            watch->hide();
        }
    }
}

std::string SLCaptivePersonsGUI::getChoice(int32_t personId) const
{
    const auto found = m_choices.find(personId);
    return found != m_choices.end() ? found->second : std::string(kChoices[0]);
}

void SLCaptivePersonsGUI::selectChoice(const std::string& box)
{
    // "sl_fate_of_pow_person_panel_0/pardon_chbox" splits into the panel name and "pardon_chbox";
    // a name without "/" is ignored.
    const size_t slash = box.rfind('/');
    if (slash == std::string::npos) {
        return;
    }
    const std::string panelName = box.substr(0, slash);
    const std::string chosen = box.substr(slash + 1);
    for (const char* name : kChoices) {
        auto* check
            = dynamic_cast<gui_elements::CCheckBoxGuiElement*>(captivesElement(panelName + "/" + name));
        if (check == nullptr) {
            continue;
        }
        const bool on = chosen == name;
        check->setState(on, false, nullptr);
        // The chosen box cannot be unchecked by clicking it again.
        check->setEnabled(!on);
    }
    // The panel's number maps back to its captive, so panel 1 with m_firstShown = 4 is captive 5.
    // The choice is stored only for a known captive and one of the four box names; the boxes above
    // are updated either way.
    const int32_t k = trailingNumber(panelName);
    const SLPerson* captive = k >= 0 ? captiveAt(m_firstShown + k) : nullptr;
    if (captive != nullptr
        && std::find(std::begin(kChoices), std::end(kChoices), chosen) != std::end(kChoices)) {
        m_choices[captive->getId()] = chosen;
    }
}

void SLCaptivePersonsGUI::actionPerformed(gui_elements::ActionEvent* event)
{
    if (event == nullptr || m_player == nullptr) {
        return;
    }
    const std::string& source = event->getActionCommand();
    // Any other source is taken as a check box's full name, as registered in listen().
    if (source != kButton) {
        selectChoice(source);
        return;
    }
    const SLPersonManager* persons = SLPersonManager::getInstance();
    // Loops over a copy of the captive ids, so the loop is not disturbed if pardon, watch, hire or
    // execution change captiveIds.
    for (const int32_t id : std::vector<int32_t>(m_player->captiveIds)) {
        SLPerson* captive = persons != nullptr ? persons->getPerson(id) : nullptr;
        if (captive == nullptr) {
            continue;
        }
        const std::string choice = getChoice(id);
        // Each captive gets its stored choice; without one, getChoice() gives execution, which the
        // final else carries out.
        if (choice == "pardon_chbox") {
            m_player->pardonCaptive(captive);
        } else if (choice == "watch_chbox") {
            m_player->watchCaptive(captive);
        } else if (choice == "hire_chbox") {
            // Before hiring, every skill whose State is set is switched off.
            if (SLPersonAbilities* abilities = captive->getAbilities()) {
                for (int32_t i = 0; i < abilities->getSkillsCount(); ++i) {
                    if (abilities->getSkillByIndex(i)->State) {
                        abilities->setSkillStateByIndex(i, false);
                    }
                }
            }
            m_player->hireCaptive(captive);
        } else {
            m_player->executeCaptive(captive);
        }
    }
    hide();
}

void SLCaptivePersonsGUI::scrolled(uint32_t position)
{
    // The bar's position becomes the first shown index directly; setScrollRange() then clamps what
    // is handed back to the bar.
    m_firstShown = static_cast<int32_t>(position);
    setScrollRange();
    Update();
}

void SLCaptivePersonsGUI::ScrollReceiver::scrollPerformed(gui_elements::ScrollEvent* event)
{
    // A null event is ignored; otherwise its value is forwarded to the owning dialog.
    if (event != nullptr) {
        m_owner.scrolled(event->value);
    }
}
