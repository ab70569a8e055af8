// The fast selection's portraits over the nation fixture (France is the
// human nation): the first ten French commanders on the buttons, the flash
// blinking every 0.3 seconds until stopped, and a commander with a skill
// to choose flashing as he joins his button. Without an interface the
// buttons have no elements; the GL test looks at them.
#include "StrategicLevel/actors/NationsTestSupport.h"

#include "StrategicLevel/actors/SLPerson.h"
#include "StrategicLevel/actors/SLPersonAbilities.h"
#include "StrategicLevel/actors/SLPersonManager.h"
#include "StrategicLevel/actors/SLPlayer.h"
#include "StrategicLevel/hud/SLPersonFastSelectionGUI.h"
#include "foundation/cvars/CVarCatalogue.h"
#include "support/SavedCVar.h"

#include <gtest/gtest.h>

#include <memory>

namespace fast_selection_test {

using namespace nations_test;

// The only profession declared is Leader, which is enough for the commanders.
const char* kLeaderTables = "<root><object name=\"GameParams\"><object name=\"PersonProfessions\">"
                            "<object name=\"Leader\" /></object></object></root>";

class SLPersonFastSelectionGUITest : public NationsTest {
protected:
    void SetUp() override
    {
        NationsTest::SetUp();
        // Up to three professions and a skill maximum of 3, so a leader can have a skill to
        // choose.
        cv_ai_slPersonMaxProfessions->setFromString("3");
        cv_ai_slPersonSkillMax->setFromString("3");
        tables = Attr::parseAttributeXml(kLeaderTables);
        SLPersonAbilities::setGameParams(tables);
        persons = std::make_unique<SLPersonManager>(Attr::nullAttribute());
        // France is the viewing player, so only French commanders get buttons.
        players->setMyPlayerId(kFrance);
        panel = std::make_unique<SLPersonFastSelectionGUI>();
    }

    void TearDown() override
    {
        panel.reset();
        persons.reset();
        SLPersonAbilities::setGameParams(Attr::nullAttribute());
        NationsTest::TearDown();
    }

    // A leader of the nation, listed among its persons.
    SLPerson* leader(int32_t nation, int32_t openSkills = 0)
    {
        // The person must also be in the player's personIds to be listed. SkillsCount sets how
        // many skills are open to choose.
        SLPerson* added = persons->addPerson(nation);
        added->getAbilities()->addProfession("Leader");
        added->getAbilities()->getProfession("Leader")->SkillsCount = openSkills;
        players->getPlayer(nation)->personIds.push_back(added->getId());
        return added;
    }

    Attr::AttributeHandle tables;
    std::unique_ptr<SLPersonManager> persons;
    std::unique_ptr<SLPersonFastSelectionGUI> panel;
    testing_support::SavedCVar maxProfessions { cv_ai_slPersonMaxProfessions };
    testing_support::SavedCVar skillMax { cv_ai_slPersonSkillMax };
};

TEST_F(SLPersonFastSelectionGUITest, TheFirstTenOfOurCommandersTakeTheButtonsInTheirOrder)
{
    // The panel that was built is the one getInstance returns.
    EXPECT_EQ(SLPersonFastSelectionGUI::getInstance(), panel.get());
    std::vector<SLPerson*> ours;
    // Twelve French leaders for ten buttons: the eleventh and twelfth are left out, and the German
    // leader is never listed.
    for (int i = 0; i < 12; ++i) {
        ours.push_back(leader(kFrance));
    }
    const SLPerson* theirs = leader(kGermany);
    panel->refresh();
    for (size_t i = 0; i < SLPersonFastSelectionGUI::kButtons; ++i) {
        EXPECT_EQ(panel->getButton(i)->getPerson(), ours[i]) << i;
    }
    EXPECT_EQ(panel->findButton(ours[10]), nullptr);
    EXPECT_EQ(panel->findButton(theirs), nullptr);
}

TEST_F(SLPersonFastSelectionGUITest, AFlashBlinksEveryThirdOfASecondFromTheNextFrameUntilStopped)
{
    SLPerson* ours = leader(kFrance);
    panel->refresh();
    panel->startPersonFlash(ours);
    SLPortraitButton* button = panel->findButton(ours);
    ASSERT_NE(button, nullptr);
    EXPECT_FLOAT_EQ(button->getInterval(), SLPortraitButton::kFlashInterval);
    std::vector<int> changes;
    bool phase = button->isFlashPhase();
    // Each refresh counts as one frame. The phase flips on the first refresh after the start and
    // then every ten refreshes: 1, 11, 21 and so on.
    for (int frame = 1; frame <= 60; ++frame) {
        panel->refresh();
        if (button->isFlashPhase() != phase) {
            changes.push_back(frame);
            phase = button->isFlashPhase();
        }
    }
    EXPECT_EQ(changes, (std::vector<int> { 1, 11, 21, 31, 41, 51 }));
    EXPECT_TRUE(button->isFlashing());

    panel->stopPersonFlash(ours);
    EXPECT_FALSE(button->isFlashing());
    // Stopping the flash also puts the button back out of its flash phase.
    EXPECT_FALSE(button->isFlashPhase());
    panel->startPersonFlash(ours);
    panel->stopAllFlashes();
    EXPECT_FALSE(button->isFlashing());
}

TEST_F(SLPersonFastSelectionGUITest, ACommanderWithASkillToChooseFlashesAsHeJoinsHisButton)
{
    struct Case {
        int32_t openSkills;
        const char* skillMax;
        bool flashes;
    };
    // The button flashes only with an open skill and a skill maximum above zero: one open skill
    // with a maximum of 3 flashes, no open skill does not, and a maximum of 0 does not.
    const Case cases[] = { { 1, "3", true }, { 0, "3", false }, { 1, "0", false } };
    for (const Case& c : cases) {
        cv_ai_slPersonSkillMax->setFromString(c.skillMax);
        // Clears the list so the new leader takes button 0.
        players->getPlayer(kFrance)->personIds.clear();
        SLPerson* ours = leader(kFrance, c.openSkills);
        panel->refresh();
        ASSERT_EQ(panel->getButton(0)->getPerson(), ours);
        EXPECT_EQ(panel->getButton(0)->isFlashing(), c.flashes) << c.openSkills << " " << c.skillMax;
        // Stops the flash so the next case starts from a button that is not flashing.
        panel->stopAllFlashes();
    }
}

} // namespace fast_selection_test
