/*
 * Shows the middle panel's page for one person. The person is kept only as an id and looked up
 * again in SLPersonManager on each call, so a person the manager no longer returns makes show and
 * Update do nothing. setPerson stores the id and writes the name. show records view-only mode,
 * makes the page visible and refreshes it. Update rewrites up to kSkillSlots skill slots from the
 * person's abilities. Elements are found by name through GuiManager every time, and any missing
 * element is skipped.
 */
#include "StrategicLevel/dialogs/SLPersonGUI.h"

#include "StrategicLevel/actors/SLPerson.h"
#include "StrategicLevel/actors/SLPersonAbilities.h"
#include "StrategicLevel/actors/SLPersonManager.h"
#include "foundation/text/StringUtils.h"
#include "gui_elements/elements/GuiElement.h"
#include "gui_elements/manager/GuiManager.h"

namespace {

gui_elements::GuiElement* personPageElement(const std::string& name)
{
    gui_elements::GuiManager* gui = gui_elements::GuiManager::getInstance();
    return gui != nullptr ? gui->findElement(name) : nullptr;
}

void showPageElement(const std::string& name, bool on)
{
    if (gui_elements::GuiElement* element = personPageElement(name)) {
        if (on) {
            element->show();
        } else {
            element->hide();
        }
    }
}

} // namespace

SLPersonGUI::SLPersonGUI()
{
    // The page starts hidden whatever state the overlay was left in.
    showPageElement(kPage, false);
}

SLPersonGUI::~SLPersonGUI()
{
    // Hidden again so the page does not stay on screen after its object is gone.
    showPageElement(kPage, false);
}

SLPerson* SLPersonGUI::findPerson() const
{
    const SLPersonManager* persons = SLPersonManager::getInstance();
    // A negative id, as set by setPerson(nullptr), means no person and skips the lookup.
    return persons != nullptr && m_personId >= 0 ? persons->getPerson(m_personId) : nullptr;
}

void SLPersonGUI::setPerson(const SLPerson* person)
{
    // With a null person the id becomes -1 and the name caption keeps its old text.
    m_personId = person != nullptr ? person->getId() : -1;
    if (gui_elements::GuiElement* name = personPageElement(kName); name != nullptr && person != nullptr) {
        name->setCaption(person->getFullName());
    }
}

void SLPersonGUI::show(bool viewOnly)
{
    const SLPerson* person = findPerson();
    if (person == nullptr || !person->isInGame()) {
        return;
    }
    m_viewOnly = viewOnly;
    m_shown = true;
    showPageElement(kPage, true);
    Update();
}

void SLPersonGUI::hide()
{
    m_viewOnly = false;
    m_shown = false;
    showPageElement(kPage, false);
}

void SLPersonGUI::Update()
{
    const SLPerson* person = findPerson();
    if (!m_shown || person == nullptr || !person->isInGame()) {
        return;
    }
    // Counted only when the page is really filled, past the early return.
    ++m_refreshes;
    const SLPersonAbilities* abilities = person->getAbilities();
    for (int32_t i = 0; i < kSkillSlots; ++i) {
        // Slot names are the prefix plus the index, from "sl_person_skills_skill_chbox_0" to
        // "sl_person_skills_skill_chbox_5" for six slots.
        gui_elements::GuiElement* slot = personPageElement(kSkillSlot + std::to_string(i));
        if (slot == nullptr) {
            continue;
        }
        const SLSkill* skill = abilities->getSkillByIndex(i);
        if (skill == nullptr) {
            slot->hide();
            continue;
        }
        // The caption is only set when it differs, so a daily refresh leaves unchanged slots
        // alone.
        const WString caption = stringToWide(skill->name);
        if (slot->getCaption() != caption) {
            slot->setCaption(caption);
        }
        slot->setColour(skill->State ? kSelectedColour : kPlainColour);
        // A reloading or disabled skill cannot be chosen, and a page shown
        // only for viewing chooses none.
        slot->setEnabled(skill->IsEnabled && !m_viewOnly);
        slot->show();
    }
}
