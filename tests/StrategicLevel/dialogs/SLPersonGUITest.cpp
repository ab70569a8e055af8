// The person page over the nation fixture: it is shown only for a person
// in the game and follows him after each change of a skill's state and on
// every day. Without an interface it has no elements; the GL test looks at
// them.
#include "StrategicLevel/actors/NationsTestSupport.h"

#include "StrategicLevel/actors/SLPerson.h"
#include "StrategicLevel/actors/SLPersonAbilities.h"
#include "StrategicLevel/actors/SLPersonManager.h"
#include "StrategicLevel/dialogs/SLPersonGUI.h"
#include "foundation/cvars/CVarCatalogue.h"
#include "support/SavedCVar.h"

#include <gtest/gtest.h>

#include <memory>

namespace person_page_test {

using namespace nations_test;

const char* kRallyTables = "<root><object name=\"GameParams\"><object name=\"PersonProfessions\">"
                           "<object name=\"Leader\" /></object><object name=\"PersonSkills\">"
                           "<object name=\"Rally\"><string name=\"Profession\" value=\"Leader\" /></object>"
                           "</object></object></root>";

class SLPersonGUITest : public NationsTest {
protected:
    void SetUp() override
    {
        NationsTest::SetUp();
        cv_ai_slPersonMaxProfessions->setFromString("3");
        cv_ai_slPersonSkillMax->setFromString("3");
        tables = Attr::parseAttributeXml(kRallyTables);
        SLPersonAbilities::setGameParams(tables);
        persons = std::make_unique<SLPersonManager>(Attr::nullAttribute());
        players->setMyPlayerId(kFrance);
        leader = persons->addPerson(kFrance);
        leader->getAbilities()->addProfession("Leader");
        leader->getAbilities()->addSkill("Leader", "Rally");
    }

    void TearDown() override
    {
        persons.reset();
        SLPersonAbilities::setGameParams(Attr::nullAttribute());
        NationsTest::TearDown();
    }

    Attr::AttributeHandle tables;
    std::unique_ptr<SLPersonManager> persons;
    SLPerson* leader = nullptr;
    testing_support::SavedCVar maxProfessions { cv_ai_slPersonMaxProfessions };
    testing_support::SavedCVar skillMax { cv_ai_slPersonSkillMax };
};

TEST_F(SLPersonGUITest, ThePageShowsOnlyAPersonInTheGame)
{
    SLPersonGUI page;
    EXPECT_EQ(SLPersonGUI::getInstance(), &page);
    page.show(false);
    EXPECT_FALSE(page.isShown());

    SLPerson* idle = persons->addPerson(kFrance);
    idle->setPlayer(nullptr);
    page.setPerson(idle);
    page.show(false);
    EXPECT_FALSE(page.isShown());

    page.setPerson(leader);
    page.show(true);
    EXPECT_TRUE(page.isShown());
    EXPECT_TRUE(page.isViewOnly());
    EXPECT_EQ(page.getRefreshCount(), 1u);
    page.hide();
    EXPECT_FALSE(page.isShown());
    page.Update();
    EXPECT_EQ(page.getRefreshCount(), 1u);
}

TEST_F(SLPersonGUITest, ASkillStateChangeAndEveryDayRefreshTheShownPage)
{
    // No page: the changes go on without it.
    leader->getAbilities()->setSkillState("Rally", true);
    SLPersonGUI page;
    page.setPerson(leader);
    page.show(false);
    const uint32_t shown = page.getRefreshCount();
    leader->getAbilities()->setSkillState("Rally", false);
    leader->getAbilities()->setSkillState("Rally", true);
    EXPECT_EQ(page.getRefreshCount(), shown + 2);
    leader->dailyUpdate(1);
    EXPECT_EQ(page.getRefreshCount(), shown + 3);
    // A skill the person lacks changes nothing.
    leader->getAbilities()->setSkillState("Drill", true);
    EXPECT_EQ(page.getRefreshCount(), shown + 3);
}

} // namespace person_page_test
