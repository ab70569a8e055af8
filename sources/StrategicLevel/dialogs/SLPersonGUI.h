// SLPersonGUI: the middle panel's page of the person selected on the map.
// So far it holds the person's name and the skills part: one slot per
// skill, lit while the skill is selected and greyed while it reloads or is
// switched off. It follows its person whenever it is refreshed (Update):
// after a skill's state changed and on every day. The middle panel owns
// the one page (getInstance is null without it); the elements come from
// the middle panel's overlay and a missing one is left out. Main thread
// only.
#pragma once

#include "foundation/Singleton.h"
#include "foundation/math/Color.h"

#include <cstdint>
#include <string>

class SLPerson;

class SLPersonGUI : public QCC::Singleton<SLPersonGUI> {
public:
    static constexpr const char* kPage = "sl_middle_panel_person";
    static constexpr const char* kName = "sl_middle_panel_person_name";
    static constexpr const char* kSkillSlot = "sl_person_skills_skill_chbox_";
    static constexpr int32_t kSkillSlots = 6;
    static constexpr Color kSelectedColour { 1.0f, 0.85f, 0.3f, 1.0f };
    static constexpr Color kPlainColour { 0.2f, 0.12f, 0.05f, 1.0f };

    // Hidden, with no person.
    SLPersonGUI();
    ~SLPersonGUI() override;
    SLPersonGUI(const SLPersonGUI&) = delete;
    SLPersonGUI& operator=(const SLPersonGUI&) = delete;

    // The person the page shows; its name is written at once.
    void setPerson(const SLPerson* person);
    // Nothing without a person in the game; else shown and refreshed.
    void show(bool viewOnly);
    void hide();
    // The page follows its person; nothing unless it is shown with a
    // person in the game.
    void Update();

    bool isShown() const { return m_shown; }
    bool isViewOnly() const { return m_viewOnly; }
    int32_t getPersonId() const { return m_personId; }
    // How often the page was filled, for the curious (tests, the console).
    uint32_t getRefreshCount() const { return m_refreshes; }

private:
    SLPerson* findPerson() const;

    int32_t m_personId = -1;
    bool m_shown = false;
    bool m_viewOnly = false;
    uint32_t m_refreshes = 0;
};
