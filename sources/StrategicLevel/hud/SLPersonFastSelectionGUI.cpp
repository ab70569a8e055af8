/*
 * Drives the fast-selection column. Each SLPortraitButton holds one portrait's GUI elements, found
 * by name when it is built. The panel's refresh, run once per frame, hands the human player's
 * first ten person ids to the buttons in order and hides the rest. A button that gets a new person
 * starts the panel's flash for him when he has skill slots open; the flash marks his button and
 * starts his level-up effect. Flashing buttons step inside refresh by a fixed 1/30 whatever the
 * real frame time, and each phase change swaps the flash frame with the selection frame.
 */
#include "StrategicLevel/hud/SLPersonFastSelectionGUI.h"

#include "StrategicLevel/actors/SLPerson.h"
#include "StrategicLevel/actors/SLPersonAbilities.h"
#include "StrategicLevel/actors/SLPersonManager.h"
#include "StrategicLevel/actors/SLPlayer.h"
#include "StrategicLevel/actors/SLPlayersManager.h"
#include "StrategicLevel/control/CSLSelectHelper.h"
#include "foundation/cvars/CVarCatalogue.h"
#include "gui_elements/elements/GuiElement.h"
#include "gui_elements/manager/GuiManager.h"

namespace {

gui_elements::GuiElement* findPortraitElement(const std::string& name)
{
    gui_elements::GuiManager* gui = gui_elements::GuiManager::getInstance();
    // Null without a GUI manager or a matching element; showElement ignores null, so a button
    // still works with any of its elements missing.
    return gui != nullptr ? gui->findElement(name) : nullptr;
}

void showElement(gui_elements::GuiElement* element, bool on)
{
    if (element == nullptr) {
        return;
    }
    if (on) {
        element->show();
    } else {
        element->hide();
    }
}

SLPlayer* humanPlayer()
{
    SLPlayersManager* players = SLPlayersManager::getInstance();
    return players != nullptr ? players->getMyPlayer() : nullptr;
}

// A commander of ours with skill slots to fill.
bool hasSkillsToChoose(const SLPerson* person)
{
    const SLPlayer* player = person->getPlayer();
    // Only persons in the game who belong to the human player can have skills to choose.
    if (!person->isInGame() || player == nullptr || !player->isMyPlayer()) {
        return false;
    }
    const SLPersonAbilities* abilities = person->getAbilities();
    // When the skill total, queried with an empty profession name, has reached the cvar's cap,
    // nothing more can be chosen.
    if (abilities->getProfessionSkillsCount(std::string()) >= cv_ai_slPersonSkillMax->intValue()) {
        return false;
    }
    int32_t open = 0;
    // Sums the open slots over all professions: counts 3 and 2 with 1 and 2 already added give 2 +
    // 0 = 2, so the result is true.
    for (const SLProfession& profession : abilities->getProfessions()) {
        open += profession.SkillsCount - profession.SkillsAdded;
    }
    return open != 0;
}

} // namespace

SLPortraitButton::SLPortraitButton(const std::string& portraitName)
    : m_portrait(findPortraitElement(portraitName))
    , m_selectionFrame(findPortraitElement(portraitName + kSelectionFrame))
    , m_flashFrame(findPortraitElement(portraitName + kFlashFrame))
{
    showElement(m_selectionFrame, false);
    showElement(m_flashFrame, false);
}

void SLPortraitButton::setPerson(SLPerson* person)
{
    SLPlayer* me = humanPlayer();
    const CSLSelectHelper* selection = me != nullptr ? me->getSelectHelper() : nullptr;
    // Selected only when the human player's select helper has this very person selected; this is
    // worked out again on every call, even when the person is unchanged.
    m_selected = person != nullptr && selection != nullptr && selection->getSelectedPerson() == person;
    showElement(m_selectionFrame, m_selected);
    // The same person again changes only the selection frame, so refresh does not flash someone
    // who stays on the button.
    if (person == m_person) {
        return;
    }
    m_person = person;
    showPortrait(true);
    SLPersonFastSelectionGUI* panel = SLPersonFastSelectionGUI::getInstance();
    if (person != nullptr && panel != nullptr && hasSkillsToChoose(person)) {
        panel->startPersonFlash(person);
    }
}

void SLPortraitButton::startFlash()
{
    m_flashing = true;
    m_endless = true;
    // A start phase of 1.3 is past the 0.3 interval, so the first tick already swaps the frames.
    // The flash is endless, so m_duration is never checked.
    m_interval = kFlashInterval;
    m_phaseTime = kFlashStartPhase;
}

void SLPortraitButton::stopFlash()
{
    m_flashing = false;
    m_endless = false;
    m_flashPhase = false;
    m_duration = 0.0f;
    m_elapsed = 0.0f;
    showElement(m_flashFrame, false);
    // After a flash the selection frame returns to what m_selected says.
    showElement(m_selectionFrame, m_selected);
}

void SLPortraitButton::tick()
{
    m_phaseTime += kFrameStep;
    m_elapsed += kFrameStep;
    // Only flashes that are not endless end by time; startFlash always sets endless, so those
    // flashes run until stopFlash.
    if (!m_endless && m_elapsed > m_duration) {
        stopFlash();
        return;
    }
    // With a 0.3 interval and steps of 1/30 the frames swap about every ten ticks, which is about
    // three times per 30 frames.
    if (m_phaseTime > m_interval) {
        m_flashPhase = !m_flashPhase;
        showElement(m_flashFrame, m_flashPhase);
        showElement(m_selectionFrame, !m_flashPhase);
        m_phaseTime = 0.0f;
    }
}

void SLPortraitButton::showPortrait(bool on)
{
    showElement(m_portrait, on);
}

SLPersonFastSelectionGUI::SLPersonFastSelectionGUI()
    : SLEmptyWindow(kOverlay)
{
    // Portrait names are numbered from 1, that is kPortraitPrefix followed by "1" up to "10".
    for (size_t i = 0; i < kButtons; ++i) {
        m_buttons[i] = std::make_unique<SLPortraitButton>(kPortraitPrefix + std::to_string(i + 1));
        m_buttons[i]->showPortrait(false);
    }
    show();
}

SLPersonFastSelectionGUI::~SLPersonFastSelectionGUI() = default;

void SLPersonFastSelectionGUI::refresh()
{
    const SLPlayer* me = humanPlayer();
    const SLPersonManager* persons = SLPersonManager::getInstance();
    if (me == nullptr || persons == nullptr) {
        return;
    }
    // A copy: a flash started from here may not change the list, but a
    // script hook behind it might.
    const std::vector<int32_t> ids = me->personIds;
    // Buttons past the end of the list are hidden but keep their person and any flash that is
    // running.
    for (size_t i = 0; i < kButtons; ++i) {
        if (i < ids.size()) {
            m_buttons[i]->showPortrait(true);
            // An id the person manager does not know yields null, and setPerson then clears the
            // selection frame.
            m_buttons[i]->setPerson(persons->getPerson(ids[i]));
        } else {
            m_buttons[i]->showPortrait(false);
        }
    }
    // Every flashing button ticks, hidden ones included, after this refresh's assignments.
    for (const auto& button : m_buttons) {
        if (button->isFlashing()) {
            button->tick();
        }
    }
}

SLPortraitButton* SLPersonFastSelectionGUI::findButton(const SLPerson* person) const
{
    for (const auto& button : m_buttons) {
        // A null person never matches, although empty buttons hold null.
        if (person != nullptr && button->getPerson() == person) {
            return button.get();
        }
    }
    return nullptr;
}

void SLPersonFastSelectionGUI::startPersonFlash(SLPerson* person)
{
    if (person == nullptr) {
        return;
    }
    if (SLPortraitButton* button = findButton(person)) {
        button->startFlash();
    }
    // The level-up effect starts even when no button shows the person.
    person->startLevelUpEffect();
}

void SLPersonFastSelectionGUI::stopPersonFlash(const SLPerson* person)
{
    if (SLPortraitButton* button = findButton(person)) {
        button->stopFlash();
    }
}

void SLPersonFastSelectionGUI::stopAllFlashes()
{
    for (const auto& button : m_buttons) {
        button->stopFlash();
    }
}
